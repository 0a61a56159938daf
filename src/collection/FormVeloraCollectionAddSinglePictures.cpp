// The record editor's pictures and keyword links: changes kept in the record and its
// cached lists until the save.

#include "collection/FormVeloraAddPictureFromDevice.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraMultiSelectKeywords.h"
#include "collection/RecordPictureList.h"
#include "data/DataModuleVelora.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScopeGuard>

// Every picture action of the record editor goes through ChangePictures. Each action first checks
// its own precondition, then passes a lambda that works on a TRecordPictureList built over the
// record dataset and the tabImages list. On success the images-changed mark is set and both the
// main picture band and the current picture are redrawn. On an exception the error is shown and
// the views are redrawn, but the mark is not set. The keyword actions edit the tabKeywordsAlready
// list in place and set the keywords-changed mark that SaveRecord reads. UpdatePictureActions
// enables or disables the actions by whether the lists hold rows.
bool TfrmVeloraCollectionAddSingle::ChangePictures(const std::function<void(TRecordPictureList&)>& AChange)
{
    // A record that is being inserted may take pictures while still empty; a browsed empty dataset
    // may not.
    if (!FDataSet || !FDataSet->Active() || !tabImages->Active()
        || (FDataSet->IsEmpty() && FDataSet->State() != dsInsert))
        return false;
    CommitEdits();
    TRecordPictureList pictures(FDataSet, tabImages);
    try {
        // ownMove lives only while AChange runs, so it has ended before the views are redrawn on
        // either path.
        const TOwnMove ownMove(this);
        AChange(pictures);
    } catch (const std::exception& E) {
        // The pictures are as they were before the action.
        TMessageService::Error(
            TesResourceString::PostingDataError(objectName(), tabImages->Name(), QString::fromUtf8(E.what())), this);
        // The views are redrawn even on failure, so they match what the list holds now.
        ShowMainPicture();
        ShowCurrentPicture();
        return false;
    }
    // SaveRecord counts this mark as a change, and with a non-empty IMAGE it can lead to the
    // catalogue change stamp.
    FbImagesChanged = true;
    ShowMainPicture();
    ShowCurrentPicture();
    return true;
}

bool TfrmVeloraCollectionAddSingle::AddMainPicture(const QByteArray& AJpeg)
{
    // An empty array is refused before ChangePictures, so a failed read never sets the images
    // mark.
    if (AJpeg.isEmpty())
        return false;
    return ChangePictures([&](TRecordPictureList& APictures) { APictures.AddMain(AJpeg); });
}

bool TfrmVeloraCollectionAddSingle::AppendPicture(const QByteArray& AJpeg)
{
    if (AJpeg.isEmpty())
        return false;
    return ChangePictures([&](TRecordPictureList& APictures) { APictures.Append(AJpeg); });
}

QByteArray TfrmVeloraCollectionAddSingle::ReadPictureFile(const QString& APath)
{
    // Read errors become a message plus an empty array, and callers test for empty rather than
    // catching.
    try {
        return ReadJpegPictureFile(APath);
    } catch (const std::exception& E) {
        TMessageService::Error(QString::fromUtf8(E.what()), this);
        return QByteArray();
    }
}

void TfrmVeloraCollectionAddSingle::RemoveMainPicture()
{
    // No picture at all: nothing to remove, and no change to save.
    if (!FDataSet || !FDataSet->Active() || !tabImages->Active()
        || (!TRecordPictureList(FDataSet, tabImages).HasMain() && tabImages->IsEmpty()))
        return;
    ChangePictures([](TRecordPictureList& APictures) { APictures.RemoveMain(); });
}

void TfrmVeloraCollectionAddSingle::RemoveCurrentPicture()
{
    // Removing the current picture needs a current row; the same rule gates the move actions and
    // UpdatePictureActions.
    if (!tabImages->Active() || tabImages->IsEmpty())
        return;
    ChangePictures([](TRecordPictureList& APictures) { APictures.RemoveCurrent(); });
}

void TfrmVeloraCollectionAddSingle::MovePicture(TPictureMove AMove)
{
    if (!tabImages->Active() || tabImages->IsEmpty())
        return;
    // A move that does nothing is no change.
    const int count = tabImages->RecordCount();
    const QList<TBookmark> order = TRecordPictureList(FDataSet, tabImages).Order();
    // The position is 1-based: a current picture third in Order gives indexOf 2, so from is 3. A
    // bookmark missing from the order gives -1 + 1 = 0.
    const int from = int(order.indexOf(tabImages->GetBookmark())) + 1;
    // A target of 0 is taken as no move, so neither ChangePictures nor the images mark is touched.
    if (PictureMoveTarget(AMove, from, count) == 0)
        return;
    ChangePictures([AMove](TRecordPictureList& APictures) { APictures.MoveCurrent(AMove); });
}

void TfrmVeloraCollectionAddSingle::acnAddImageFromFileExecute()
{
    const QString path = FOnChoosePictureFile();
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    const QByteArray jpeg = ReadPictureFile(path);
    // A picture taken from a file becomes the main picture; acnAddPictureFile2Execute appends
    // instead.
    if (!jpeg.isEmpty())
        AddMainPicture(jpeg);
}

void TfrmVeloraCollectionAddSingle::acnAddImageFromDeviceExecute()
{
    QByteArray jpeg;
    if (TakePictureFromDevice(this, jpeg))
        AddMainPicture(jpeg);
}

void TfrmVeloraCollectionAddSingle::acnAddPictureFile2Execute()
{
    const QString path = FOnChoosePictureFile();
    if (path.isEmpty())
        return;
    const QByteArray jpeg = ReadPictureFile(path);
    if (!jpeg.isEmpty())
        AppendPicture(jpeg);
}

void TfrmVeloraCollectionAddSingle::ShowMainPicture()
{
    QImage picture;
    try {
        LoadPictureFromBlob(FDataSet ? FDataSet->FindField(QStringLiteral("IMAGE")) : nullptr, picture);
    } catch (const EInvalidGraphic&) {
        // A stored picture this system cannot show: the band stays empty.
        picture = QImage();
    }
    // A null image clears the band; otherwise the image is scaled to the label size with its
    // aspect ratio kept.
    dbeImage->setPixmap(picture.isNull()
            ? QPixmap()
            : QPixmap::fromImage(picture.scaled(dbeImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TfrmVeloraCollectionAddSingle::MainPictureClick()
{
    const TField* picture = FDataSet ? FDataSet->FindField(QStringLiteral("IMAGE")) : nullptr;
    // With no IMAGE field or a null value, no dialog opens.
    if (!picture || picture->IsNull())
        return;
    ShowPictureDialog(picture, FieldText(FDataSet, "NAME_YEAR"), this);
}

void TfrmVeloraCollectionAddSingle::ShowCurrentPicture()
{
    QImage picture;
    // With no rows the label is cleared rather than left on the picture that was shown before.
    if (tabImages->Active() && !tabImages->IsEmpty()) {
        try {
            LoadPictureFromBlob(tabImages->FindField(QStringLiteral("IMAGE")), picture);
        } catch (const EInvalidGraphic&) {
            picture = QImage();
        }
    }
    imgPicture->setPixmap(picture.isNull()
            ? QPixmap()
            : QPixmap::fromImage(picture.scaled(imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Every redraw ends here, so each picture change also refreshes which actions are enabled.
    UpdatePictureActions();
}

void TfrmVeloraCollectionAddSingle::UpdatePictureActions()
{
    const bool any = tabImages->Active() && !tabImages->IsEmpty();
    // All five per-picture actions share the single rule that at least one row exists.
    for (QAction* action : { acnRemovePicture2, acnPictureFirst, acnPictureUp, acnPictureDown, acnPictureLast })
        action->setEnabled(any);
    acnKeywordsRemove->setEnabled(tabKeywordsAlready->Active() && !tabKeywordsAlready->IsEmpty());
}

// ---------------------------------------------------------------------------------------

void TfrmVeloraCollectionAddSingle::acnKeywordsRemoveExecute()
{
    if (!tabKeywordsAlready->Active() || tabKeywordsAlready->IsEmpty())
        return;
    // A pending edit is posted first, so Delete works on a row in browse state.
    if (tabKeywordsAlready->Editing())
        tabKeywordsAlready->Post();
    tabKeywordsAlready->Delete();
    FbKeywordsChanged = true;
    UpdatePictureActions();
}

void TfrmVeloraCollectionAddSingle::acnKeywordsAddExecute()
{
    if (!tabKeywordsAlready->Active() || !DMVelora || !FDataSet || !FDataSet->Active())
        return;
    // Leaves edit state before the list is scanned and read.
    tabKeywordsAlready->CheckBrowseMode();
    // The current KEY_ID is remembered so the cursor can come back to it after the list is
    // rebuilt.
    const QVariant current = tabKeywordsAlready->IsEmpty()
        ? QVariant()
        : tabKeywordsAlready->FieldByName(QStringLiteral("KEY_ID"))->AsVariant();
    QStringList ids;
    {
        const TDisableControlsScope off(tabKeywordsAlready);
        for (tabKeywordsAlready->First(); !tabKeywordsAlready->Eof(); tabKeywordsAlready->Next())
            ids << tabKeywordsAlready->FieldByName(QStringLiteral("KEY_ID"))->AsString().trimmed();
    }
    // The picker receives the current keyword ids by pointer as its starting selection.
    TfrmVeloraMultiSelectKeywords picker(DMVelora->ADConnection1, &ids, 0, this);
    // A cancelled picker leaves the list and the keywords mark untouched.
    if (!FOnPickKeywords(picker))
        return;

    const QVariant recordId = FDataSet->FieldByName(QStringLiteral("ID"))->AsVariant();
    {
        const TDisableControlsScope off(tabKeywordsAlready);
        // The links of keywords that stay chosen go and come again; the save writes both.
        while (!tabKeywordsAlready->IsEmpty()) {
            tabKeywordsAlready->First();
            tabKeywordsAlready->Delete();
        }
        QList<qint64> added;
        for (const TKeywordPick& pick : picker.Chosen()) {
            // Duplicate picks are skipped: id 7 chosen twice gives one row.
            if (added.contains(pick.Id))
                continue;
            added << pick.Id;
            tabKeywordsAlready->Append();
            tabKeywordsAlready->FieldByName(QStringLiteral("KEY_ID"))->SetValue(pick.Id);
            tabKeywordsAlready->FieldByName(QStringLiteral("KEY_NAME"))->SetValue(pick.Name);
            tabKeywordsAlready->FieldByName(QStringLiteral("COL_ID"))->SetValue(recordId);
            tabKeywordsAlready->Post();
        }
        // The cursor returns to the previous keyword if it is still chosen, otherwise to the first
        // row.
        if (current.isNull() || !tabKeywordsAlready->Locate(QStringLiteral("KEY_ID"), current))
            tabKeywordsAlready->First();
    }
    FbKeywordsChanged = true;
    UpdatePictureActions();
}

void TfrmVeloraCollectionAddSingle::acnKeywordsEditExecute()
{
    // Without a main window nothing opens.
    if (VeloraMainWindow)
        VeloraMainWindow->OpenListEditor(leKeywords);
}
