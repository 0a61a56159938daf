/*
 * Keeps a record's main picture (the record's IMAGE field) and its further pictures (rows of a
 * second dataset ordered by POS) consistent while pictures are added, removed and reordered. Each
 * public change first takes a snapshot of the main picture and of every list row, sorted by stored
 * position, then runs inside Guard, which on any exception restores that snapshot and raises
 * again. The changes work on the bookmarks of the snapshot's order and end with Renumber, which
 * writes POS 1, 2, ... in that order. The free functions check and shrink a JPEG file and work out
 * where a move sends a picture.
 */
#include "collection/RecordPictureList.h"

#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString Pos = QStringLiteral("POS");
const QString Image = QStringLiteral("IMAGE");

// Two nulls are equal and a null never equals a non-null value, whatever their variant types;
// otherwise the QVariant comparison decides.
bool SameValue(const QVariant& A, const QVariant& B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    return A == B;
}

} // namespace

// The file is opened only to check its first 64 bytes; it is closed before ShrinkJpegToStream is
// given the path, so the check never changes the record.
QByteArray ReadJpegPictureFile(const QString& APath)
{
    const QString name = QFileInfo(APath).fileName();
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidGraphic(TesResourceString::PictureFileUnreadable(name, file.errorString()));
    // The dialog offers JPEG files; a file named so that holds something else is refused
    // before anything changes.
    TGraphicClass kind = TGraphicClass::gcNone;
    if (!DetectGraphicClass(file.read(64), kind) || kind != TGraphicClass::gcJpeg)
        throw EInvalidGraphic(TesResourceString::PictureFileNotJpeg(name));
    file.close();
    QByteArray stream;
    ShrinkJpegToStream(APath, stream);
    return stream;
}

// Positions outside 1..ACount give 0. Example with ACount 3: pmUp from 2 gives 1, pmFirst or pmUp
// from 1 gives -1 (swap with the main picture), pmDown from 3 and pmLast from 3 give 0, and pmLast
// from 1 gives 3.
int PictureMoveTarget(TPictureMove AMove, int APos, int ACount)
{
    if (APos < 1 || APos > ACount)
        return 0;
    switch (AMove) {
    case pmFirst:
        return APos == 1 ? -1 : 1;
    case pmUp:
        return APos == 1 ? -1 : APos - 1;
    case pmDown:
        return APos < ACount ? APos + 1 : 0;
    case pmLast:
        return APos < ACount ? ACount : 0;
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

TRecordPictureList::TRecordPictureList(TDataSet* ARecord, TDataSet* AList)
    : FRecord(ARecord)
    , FList(AList)
{ }

bool TRecordPictureList::HasMain() const
{
    // An IMAGE field that is present but null or zero bytes long counts as no main picture.
    const TField* main = FRecord->FindField(Image);
    return main && !main->IsNull() && !main->AsBytes().isEmpty();
}

QList<TBookmark> TRecordPictureList::TSnapshot::Order() const
{
    QList<TBookmark> result;
    for (const TRowCopy& row : Rows)
        result << row.Mark;
    return result;
}

QList<TBookmark> TRecordPictureList::Order() const
{
    return Take().Order();
}

QList<TBookmark> TRecordPictureList::Marks() const
{
    // The cursor is the only way through the rows; it goes back where it was.
    QList<TBookmark> marks;
    const TDisableControlsScope off(FList);
    const TBookmark current = FList->GetBookmark();
    for (FList->First(); !FList->Eof(); FList->Next())
        marks << FList->GetBookmark();
    // A bookmark of 0 is taken as no current row, and then the cursor is left at the end of the
    // walk.
    if (current != 0)
        FList->GotoBookmark(current);
    return marks;
}

TRecordPictureList::TSnapshot TRecordPictureList::Take() const
{
    TSnapshot snapshot;
    // Main stays an invalid QVariant when the record has no IMAGE field.
    if (const TField* main = FRecord->FindField(Image))
        snapshot.Main = main->AsVariant();
    // The walk leaves the current row where it was.
    const TDisableControlsScope off(FList);
    const TBookmark current = FList->GetBookmark();
    // Marks() finishes its own walk before this loop moves the cursor, so every bookmark is known
    // before any row is copied.
    for (const TBookmark mark : Marks()) {
        FList->GotoBookmark(mark);
        snapshot.Rows << TRowCopy { mark, FList->FieldByName(Pos)->AsVariant(),
            FList->FieldByName(Image)->AsVariant() };
    }
    if (current != 0)
        FList->GotoBookmark(current);
    // Stored positions may have gaps or twins: the order they give is kept, ties in the
    // order the list shows them.
    std::stable_sort(snapshot.Rows.begin(), snapshot.Rows.end(), [](const TRowCopy& A, const TRowCopy& B) {
        // Rows with a null POS sort before all numbered rows; e.g. stored POS 7, null, 3, 3 come
        // out as null, 3, 3, 7, the two 3s in list order.
        if (A.Pos.isNull() != B.Pos.isNull())
            return A.Pos.isNull();
        return A.Pos.toLongLong() < B.Pos.toLongLong();
    });
    return snapshot;
}

void TRecordPictureList::Restore(const TSnapshot& ASnapshot)
{
    // The main picture first: whatever else goes wrong, it is back.
    if (TField* main = FRecord->FindField(Image); main && !SameValue(main->AsVariant(), ASnapshot.Main)) {
        EditRecord();
        main->SetValue(ASnapshot.Main);
    }
    // A pending list edit is dropped before rows are deleted or rewritten, since the snapshot
    // holds only posted values.
    if (FList->Editing())
        FList->Cancel();
    const QList<TBookmark> known = ASnapshot.Order();
    // Rows not among the snapshot's bookmarks were added by the failed change and are deleted.
    for (const TBookmark mark : Marks())
        if (!known.contains(mark) && FList->GotoBookmark(mark))
            FList->Delete();
    // Rows the snapshot knows but that are gone are skipped; for the others, only a changed POS or
    // IMAGE is written, in one Edit and Post per row.
    for (const TRowCopy& row : ASnapshot.Rows) {
        if (!FList->GotoBookmark(row.Mark))
            continue;
        const bool posDiffers = !SameValue(FList->FieldByName(Pos)->AsVariant(), row.Pos);
        const bool imageDiffers = !SameValue(FList->FieldByName(Image)->AsVariant(), row.Image);
        if (!posDiffers && !imageDiffers)
            continue;
        FList->Edit();
        if (posDiffers)
            FList->FieldByName(Pos)->SetValue(row.Pos);
        if (imageDiffers)
            FList->FieldByName(Image)->SetValue(row.Image);
        FList->Post();
    }
}

template <typename F> void TRecordPictureList::Guard(const TSnapshot& ASnapshot, F AChange)
{
    // The controls stay disabled through the restore as well; the bare throw passes the original
    // exception on unchanged.
    TDisableControlsScope off(FList);
    try {
        AChange();
    } catch (...) {
        try {
            Restore(ASnapshot);
        } catch (...) {
            // The first failure is the one to tell; the main picture was put back first.
        }
        throw;
    }
}

void TRecordPictureList::EditRecord()
{
    if (!FRecord->Editing())
        FRecord->Edit();
}

void TRecordPictureList::SetMain(const QVariant& AImage)
{
    EditRecord();
    FRecord->FieldByName(Image)->SetValue(AImage);
}

TBookmark TRecordPictureList::InsertRow(const QVariant& AImage)
{
    // The row is linked to the record through COL_ID only when both COL_ID and the record's ID
    // field exist, and PRIMAR is set to 0 when present.
    FList->Append();
    if (TField* owner = FList->FindField(QStringLiteral("COL_ID")))
        if (const TField* id = FRecord->FindField(QStringLiteral("ID")))
            owner->SetValue(id->AsVariant());
    if (TField* primary = FList->FindField(QStringLiteral("PRIMAR")))
        primary->SetValue(0);
    FList->FieldByName(Image)->SetValue(AImage);
    // The record count is only a first POS; every caller runs Renumber afterwards with the row in
    // its intended place.
    FList->FieldByName(Pos)->SetValue(FList->RecordCount());
    FList->Post();
    // The bookmark is taken after Post, so it names the posted row.
    return FList->GetBookmark();
}

void TRecordPictureList::GotoRow(TBookmark AMark)
{
    if (!FList->GotoBookmark(AMark))
        throw EDataSetError(QStringLiteral("%1: The picture row is gone.").arg(FList->Name()));
}

void TRecordPictureList::SetRow(TBookmark AMark, const QString& AField, const QVariant& AValue)
{
    GotoRow(AMark);
    FList->Edit();
    FList->FieldByName(AField)->SetValue(AValue);
    FList->Post();
}

// Example: order [b, a, c] with stored POS b 2, a 1, c 3 writes b to 1 and a to 2 and leaves c
// alone. Rows already holding their position are not edited, so an unchanged order posts nothing.
void TRecordPictureList::Renumber(const QList<TBookmark>& AOrder)
{
    for (int i = 0; i < AOrder.size(); ++i) {
        GotoRow(AOrder.at(i));
        const TField* pos = FList->FieldByName(Pos);
        if (!pos->IsNull() && pos->AsLargeInt() == i + 1)
            continue;
        SetRow(AOrder.at(i), Pos, i + 1);
    }
}

void TRecordPictureList::PromoteFirst(const TSnapshot& ASnapshot, QList<TBookmark>& AOrder)
{
    const TBookmark first = AOrder.takeFirst();
    // AOrder comes from the snapshot's order, so the snapshot's first row is the row just taken
    // from AOrder; both must be non-empty.
    SetMain(ASnapshot.Rows.first().Image);
    Renumber(AOrder);
    GotoRow(first);
    // The row is deleted only after the main picture is set and the others renumbered, so a
    // failure earlier leaves the row for Restore.
    FList->Delete();
}

void TRecordPictureList::AddMain(const QByteArray& AJpeg)
{
    const TSnapshot snapshot = Take();
    Guard(snapshot, [&] {
        QList<TBookmark> order = snapshot.Order();
        // An existing main picture becomes a new row put first in the order; afterwards further
        // picture 1, when there is one, is the list's current row.
        if (HasMain()) {
            order.prepend(InsertRow(snapshot.Main));
            Renumber(order);
        }
        SetMain(AJpeg);
        if (!order.isEmpty())
            FList->GotoBookmark(order.first());
    });
}

void TRecordPictureList::Append(const QByteArray& AJpeg)
{
    const TSnapshot snapshot = Take();
    Guard(snapshot, [&] {
        QList<TBookmark> order = snapshot.Order();
        // The new row goes last in the order whatever POS InsertRow gave it, and becomes the
        // current row.
        order << InsertRow(AJpeg);
        Renumber(order);
        FList->GotoBookmark(order.last());
    });
}

void TRecordPictureList::RemoveMain()
{
    const TSnapshot snapshot = Take();
    Guard(snapshot, [&] {
        // With no further pictures the main picture is only cleared; otherwise picture 1 moves up
        // and the next row becomes current.
        if (snapshot.Rows.isEmpty()) {
            SetMain(QVariant());
            return;
        }
        QList<TBookmark> order = snapshot.Order();
        PromoteFirst(snapshot, order);
        if (!order.isEmpty())
            FList->GotoBookmark(order.first());
    });
}

bool TRecordPictureList::TakeCurrent(TBookmark& ACurrent)
{
    if (FList->IsEmpty())
        return false;
    // Posting a pending edit first lets the snapshot taken next hold what the user last typed.
    if (FList->Editing())
        FList->Post();
    ACurrent = FList->GetBookmark();
    return true;
}

bool TRecordPictureList::RemoveCurrent()
{
    TBookmark current = 0;
    if (!TakeCurrent(current))
        return false;
    const TSnapshot snapshot = Take();
    Guard(snapshot, [&] {
        QList<TBookmark> order = snapshot.Order();
        order.removeAll(current);
        // The rows left are renumbered without the current one before it is deleted, so the delete
        // is the last step.
        Renumber(order);
        GotoRow(current);
        FList->Delete();
    });
    return true;
}

bool TRecordPictureList::MoveCurrent(TPictureMove AMove)
{
    TBookmark current = 0;
    if (!TakeCurrent(current))
        return false;
    const TSnapshot snapshot = Take();
    QList<TBookmark> order = snapshot.Order();
    // indexOf gives -1 when the current row is not in the snapshot, so from becomes 0, the target
    // 0, and nothing changes.
    const int from = int(order.indexOf(current)) + 1;
    const int to = PictureMoveTarget(AMove, from, int(order.size()));
    if (to == 0)
        return false;
    Guard(snapshot, [&] {
        if (to < 0 && !HasMain()) {
            // Nothing to change places with: further picture 1 becomes the main picture.
            PromoteFirst(snapshot, order);
            return;
        }
        if (to < 0) {
            // Further picture 1 and the main picture change places.
            const QVariant oldMain = snapshot.Main;
            // The old main picture, null or not, goes into row 1's IMAGE.
            SetMain(snapshot.Rows.first().Image);
            SetRow(order.first(), Image, oldMain);
            Renumber(order);
            FList->GotoBookmark(order.first());
            return;
        }
        // Example: [a, b, c, d] with d moved from 4 to 2 becomes [a, d, b, c], then POS 1 to 4 in
        // that order.
        order.move(from - 1, to - 1);
        Renumber(order);
        FList->GotoBookmark(current);
    });
    return true;
}
