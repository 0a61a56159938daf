/*
 * Implements the fields and the core of the dataset: defining fields, opening and closing, reading
 * and writing values, moving the cursor, editing and the change log, and holding back model
 * signals while controls are disabled. A field read goes through ReadValue, which picks the
 * filter's candidate row, the edit buffer or the current visible row. A write is converted by
 * ConvertValue and lands in the edit buffer until Post copies it into the row and logs the change.
 * FRows owns every row, while FView and FChangeLog hold raw pointers into it, so a row must leave
 * both before RemoveFromStore destroys it. Writes need Edit, Append or Insert first, and Post or
 * Cancel ends that state.
 */
#include "platform/db/DataSet.h"

#include "platform/TextCharacters.h"
#include "platform/db/ZonelessDateTime.h"

#include <algorithm>

QString UpdateKindName(TUpdateStatus AStatus)
{
    switch (AStatus) {
    case usUnmodified:
        return QStringLiteral("rsUnchanged");
    case usModified:
        return QStringLiteral("rsModified");
    case usInserted:
        return QStringLiteral("rsInserted");
    case usDeleted:
        return QStringLiteral("rsDeleted");
    }
    // Reached only for a value outside the enum's cases.
    return QStringLiteral("rsUnchanged");
}

QString ReconcileLine(const QString& ADataSetName, TUpdateStatus AUpdateKind, const QString& AErrorText)
{
    // Example: ("Orders", usModified, "x") gives "DataSet: Orders, UpdateKind: rsModified, " then
    // a line break, then "Error Message: x".
    return QStringLiteral("DataSet: ") + ADataSetName + QStringLiteral(", ") + QStringLiteral("UpdateKind: ")
        + UpdateKindName(AUpdateKind) + QStringLiteral(", ") + QLatin1Char('\n') + QStringLiteral("Error Message: ")
        + AErrorText;
}

// ---------------------------------------------------------------------------
// TField

TField::TField(TDataSet* ADataSet, const QString& AName, TFieldType AType, int ASize, int AIndex)
    : FDataSet(ADataSet)
    , FFieldName(AName)
    , FDataType(AType)
    , FSize(ASize)
    , FIndex(AIndex)
{ }

void TField::SetDisplayOnly(bool AValue)
{
    FDisplayOnly = AValue;
    // Clearing the provider flags also drops the column from the written columns and the WHERE
    // columns.
    if (AValue)
        FProviderFlags = 0;
}

QVariant TField::AsVariant() const
{
    // The value depends on the dataset's cursor and state, not on the field, so the same field
    // reads a different row after a move.
    return FDataSet->ReadValue(FIndex);
}

QString TField::AsString() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return QString();
    switch (FDataType) {
    case ftDate:
        return v.toDate().toString(Qt::ISODate);
    case ftDateTime:
        // Seconds precision with a space, not the ISO "T"; booleans read "True"/"False", and blob
        // bytes are decoded as UTF-8.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ftBoolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ftBlob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

int TField::AsInteger() const
{
    return AsVariant().toInt();
}

qlonglong TField::AsLargeInt() const
{
    return AsVariant().toLongLong();
}

double TField::AsFloat() const
{
    return AsVariant().toDouble();
}

bool TField::AsBoolean() const
{
    return AsVariant().toBool();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return QDateTime();
    // Date-only and time-only values become full datetimes; a time is placed on the fixed date
    // 1899-12-30.
    if (FDataType == ftDate)
        return ZonelessDateTime(v.toDate());
    if (FDataType == ftTime)
        return ZonelessDateTime(QDate(1899, 12, 30), v.toTime());
    return ZonelessDateTime(v);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    // Non-blob values are turned into text first, so a memo or a number comes back as its UTF-8
    // text.
    return FDataType == ftBlob ? v.toByteArray() : v.toString().toUtf8();
}

bool TField::IsNull() const
{
    return AsVariant().isNull();
}

QVariant TField::OldValue() const
{
    // While the filter predicate runs, the candidate row is read instead of the cursor row.
    const TDataSet::TRow* row = FDataSet->FFilterRow ? FDataSet->FFilterRow : FDataSet->CurrentRecord();
    if (!row || row->Status == usInserted)
        return QVariant();
    return row->Original.value(FIndex);
}

void TField::SetValue(const QVariant& AValue)
{
    FDataSet->WriteValue(this, AValue);
}

// ---------------------------------------------------------------------------
// TDataSet: fields and life cycle

TDataSet::TDataSet(QObject* AParent)
    : QObject(AParent)
{ }

TDataSet::~TDataSet() = default;

TField* TDataSet::AddFieldDef(const QString& AName, TFieldType AType, int ASize, bool ARequired)
{
    if (Active())
        throw EDataSetError(QStringLiteral("%1: Cannot add the field '%2' to an open dataset.").arg(Name(), AName));
    if (FindField(AName))
        throw EDataSetError(QStringLiteral("%1: Duplicate field name '%2'.").arg(Name(), AName));
    // The new field's index is the field count before it, so it matches its position in every
    // row's value vectors.
    FFields.push_back(std::unique_ptr<TField>(new TField(this, AName, AType, ASize, int(FFields.size()))));
    FFields.back()->SetRequired(ARequired);
    if (AType == ftBlob)
        FFields.back()->SetProviderFlags(pfInUpdate);
    // Existing rows of a closed in-memory table get an empty value for the new column.
    for (auto& row : FRows) {
        // Keeps every row's vectors one entry per field; the new column starts null.
        row->Original.append(QVariant());
        row->Current.append(QVariant());
    }
    return FFields.back().get();
}

void TDataSet::ClearFieldDefs()
{
    if (Active())
        Close();
    FFields.clear();
    FRows.clear();
    FChangeLog.clear();
    FView.clear();
    // After this an in-memory table needs CreateDataSet again before Open will accept it.
    FTableCreated = false;
}

TField* TDataSet::FindField(const QString& AName) const
{
    for (const auto& field : FFields) {
        if (field->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& AName) const
{
    TField* field = FindField(AName);
    if (!field)
        throw EDataSetError(QStringLiteral("%1: Field '%2' not found.").arg(Name(), AName));
    return field;
}

void TDataSet::CreateDataSet()
{
    if (Active())
        Close();
    if (FFields.empty())
        throw EDataSetError(QStringLiteral("%1: Cannot create a table without fields.").arg(Name()));
    FRows.clear();
    FChangeLog.clear();
    // Not a query, so Close keeps these rows and fields for the next Open.
    FIsQuery = false;
    FTableCreated = true;
    Open();
}

void TDataSet::Open()
{
    if (Active())
        return;
    // Non-blank SQL on a dataset without a created table means a query: every row is fetched on
    // this thread.
    if (!FSQL.trimmed().isEmpty() && !FTableCreated) {
        AdoptResult(Fetch(FConnection, FSQL, Params));
        return;
    }
    if (!FTableCreated)
        throw EDataSetError(
            QStringLiteral("%1: There is neither an SQL text nor a created table to open.").arg(Name()));
    try {
        ResolveIndex(FIndexName);
    } catch (const EDataSetError&) {
        // An index over fields the table no longer has is dropped, not fatal.
        ResolveIndex(QString());
    }
    // Asked once so the Begin and End signals always come as a pair; while controls are disabled
    // this only records a pending reset.
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    FState = dsBrowse;
    FCurrent = -1;
    // Bookmark 0 names no row, since ids start at 1, so no row is kept current here; FinishOpen
    // picks the first.
    RebuildView(0);
    if (notify)
        emit EndResetRows();
    FinishOpen();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    Fire(BeforeClose, deBeforeClose);
    // An unposted edit or insert is discarded, not posted, and BeforeClose has already run with it
    // pending.
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    FState = dsInactive;
    FView.clear();
    FCurrent = -1;
    FEof = FBof = true;
    if (FIsQuery) {
        FRows.clear();
        FChangeLog.clear();
        // A query's TField pointers are destroyed here; Open makes new ones.
        FFields.clear();
    }
    if (notify)
        emit EndResetRows();
    Fire(AfterClose, deAfterClose);
}

void TDataSet::EmptyDataSet()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        Cancel();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    FRows.clear();
    // The change log goes too, so the removed rows never become pending deletes.
    FChangeLog.clear();
    FView.clear();
    FCurrent = -1;
    FEof = FBof = true;
    if (notify)
        emit EndResetRows();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset.").arg(Name()));
}

// ---------------------------------------------------------------------------
// Values

QVariant TDataSet::ReadValue(int AField) const
{
    // Precedence: the filter's candidate row, then no current row (null), then the edit buffer,
    // then the visible row.
    if (FFilterRow)
        return FFilterRow->Current.value(AField);
    if (FCurrent < 0)
        return QVariant();
    if (FState == dsEdit || FState == dsInsert)
        return FEditBuffer.value(AField);
    return FView[FCurrent]->Current.value(AField);
}

QVariant TDataSet::ConvertValue(const TField* AField, const QVariant& AValue) const
{
    // Null and invalid inputs both become a null value, whatever the field type.
    if (AValue.isNull() || !AValue.isValid())
        return QVariant();
    const bool textual = AValue.typeId() == QMetaType::QString;
    // A null text is no value at all; an empty one is a value for text fields only.
    if (textual && AValue.toString().isNull())
        return QVariant();
    // An empty text clears a non-text field: "" into an integer field stores null, while "abc"
    // throws below.
    if (textual && AValue.toString().isEmpty() && AField->DataType() != ftString && AField->DataType() != ftMemo)
        return QVariant();
    bool ok = true;
    QVariant result;
    switch (AField->DataType()) {
    case ftString:
    case ftMemo:
    // Unknown types are kept as text.
    case ftUnknown: {
        QString text = AValue.toString();
        // The size counts characters, as the column does.
        if (AField->TruncateToSize() && AField->Size() > 0)
            text = LeftCharacters(text, AField->Size());
        return text;
    }
    case ftInteger:
        result = AValue.toInt(&ok);
        break;
    case ftLargeInt:
        result = AValue.toLongLong(&ok);
        break;
    case ftFloat:
        result = AValue.toDouble(&ok);
        break;
    case ftBoolean:
        // No failure check here: every value converts to some boolean.
        result = AValue.toBool();
        break;
    case ftDate:
        result = AValue.toDate();
        ok = result.toDate().isValid();
        break;
    case ftTime:
        result = AValue.toTime();
        ok = result.toTime().isValid();
        break;
    case ftDateTime:
        result = ZonelessDateTime(AValue);
        ok = result.toDateTime().isValid();
        break;
    case ftBlob:
        result = AValue.toByteArray();
        break;
    }
    if (!ok)
        throw EDataSetError(QStringLiteral("%1: '%2' is not a valid value for the field '%3'.")
                                .arg(Name(), AValue.toString(), AField->FieldName()));
    return result;
}

void TDataSet::WriteValue(TField* AField, const QVariant& AValue)
{
    CheckActive();
    const QVariant value = ConvertValue(AField, AValue);
    const int f = AField->Index();
    // A display-only field skips the read-only and edit-state checks and may be set in browse
    // state.
    if (AField->DisplayOnly()) {
        if (FState == dsEdit || FState == dsInsert) {
            FEditBuffer[f] = value;
        } else {
            TRow* row = CurrentRecord();
            if (!row)
                throw EDataSetError(
                    QStringLiteral("%1: There is no current row to set '%2' on.").arg(Name(), AField->FieldName()));
            row->Current[f] = value;
            // An unchanged row must not look changed because of a computed column.
            if (row->Status == usUnmodified)
                row->Original[f] = value;
        }
        if (NotifyingValues())
            emit RowChanged(FCurrent);
        return;
    }
    if (AField->ReadOnly())
        throw EDataSetError(QStringLiteral("%1: Field '%2' cannot be modified.").arg(Name(), AField->FieldName()));
    if (FState != dsEdit && FState != dsInsert)
        throw EDataSetError(QStringLiteral("%1: Dataset not in edit or insert mode.").arg(Name()));
    FEditBuffer[f] = value;
    if (NotifyingValues())
        emit RowChanged(FCurrent);
}

QVariant TDataSet::RowValue(int ARow, int AField) const
{
    if (ARow < 0 || ARow >= int(FView.size()) || AField < 0 || AField >= FieldCount())
        return QVariant();
    // The row being edited shows its unposted values in the views.
    if (ARow == FCurrent && (FState == dsEdit || FState == dsInsert))
        return FEditBuffer.value(AField);
    return FView[ARow]->Current.value(AField);
}

TUpdateStatus TDataSet::RowStatus(int ARow) const
{
    if (ARow < 0 || ARow >= int(FView.size()))
        return usUnmodified;
    return FView[ARow]->Status;
}

void TDataSet::SetRowValue(int ARow, int AField, const QVariant& AValue)
{
    CheckActive();
    if (ARow < 0 || ARow >= int(FView.size()) || AField < 0 || AField >= FieldCount())
        throw EDataSetError(QStringLiteral("%1: No row %2 or field %3.").arg(Name()).arg(ARow).arg(AField));
    TField* field = Fields(AField);
    // SetRecNo goes through CheckBrowseMode, so a pending edit on another row is posted before
    // moving.
    if (ARow != FCurrent)
        SetRecNo(ARow + 1);
    // A write in an edit already under way stays unposted; otherwise this call makes one
    // edit-write-post round.
    if (field->DisplayOnly() || FState == dsEdit || FState == dsInsert) {
        field->SetValue(AValue);
        return;
    }
    Edit();
    try {
        field->SetValue(AValue);
        Post();
    } catch (...) {
        // Any failure, a post veto included, drops the edit so the row never stays in edit state.
        Cancel();
        throw;
    }
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    const TRow* row = FFilterRow ? FFilterRow : CurrentRecord();
    return row ? row->Status : usUnmodified;
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::SetCurrent(int AIndex, bool AScrolled)
{
    // Only a real move emits CurrentRowChanged; callers that must always signal set FCurrent to -1
    // first.
    const bool moved = AIndex != FCurrent;
    FCurrent = AIndex;
    // Moving is no change of the rows: while detached it is told once at the end.
    if (moved && FDisableCount == 0)
        emit CurrentRowChanged(FCurrent);
    if (AScrolled)
        DoScroll();
}

void TDataSet::DoScroll()
{
    Fire(AfterScroll, deAfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    // A pending edit or insert is posted before every move, and a failed post throws before the
    // cursor moves.
    CheckBrowseMode();
    SetCurrent(FView.empty() ? -1 : 0, true);
    FBof = true;
    FEof = FView.empty();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    // On an empty view this sets the current row to -1.
    SetCurrent(int(FView.size()) - 1, true);
    FEof = true;
    FBof = FView.empty();
}

void TDataSet::Next()
{
    CheckActive();
    CheckBrowseMode();
    if (FCurrent + 1 < int(FView.size())) {
        FBof = false;
        FEof = false;
        SetCurrent(FCurrent + 1, true);
    } else {
        // At the last row the cursor stays and only Eof is set; Prior mirrors this with Bof.
        FEof = true;
    }
}

void TDataSet::Prior()
{
    CheckActive();
    CheckBrowseMode();
    if (FCurrent > 0) {
        FBof = false;
        FEof = false;
        SetCurrent(FCurrent - 1, true);
    } else {
        FBof = true;
    }
}

void TDataSet::SetRecNo(int AValue)
{
    CheckActive();
    CheckBrowseMode();
    // RecNo counts from 1: SetRecNo(1) makes view row 0 current.
    if (AValue < 1 || AValue > int(FView.size()))
        throw EDataSetError(QStringLiteral("%1: There is no row %2.").arg(Name()).arg(AValue));
    FBof = FEof = false;
    SetCurrent(AValue - 1, true);
}

bool TDataSet::Locate(const QString& AFields, const QVariantList& AValues, TLocateOptions AOptions)
{
    CheckActive();
    const QStringList names = SplitFieldList(AFields);
    if (names.isEmpty() || names.size() != AValues.size())
        throw EDataSetError(QStringLiteral("%1: Locate needs one value per field.").arg(Name()));
    QVector<TField*> fields;
    QVector<QVariant> wanted;
    for (int i = 0; i < names.size(); ++i) {
        TField* field = FieldByName(names[i]);
        fields << field;
        const bool text = field->DataType() == ftString || field->DataType() == ftMemo;
        // Text keys are compared as given, never truncated; other keys go through ConvertValue, so
        // "5" matches an integer 5 and a bad value throws.
        wanted << (text ? (AValues[i].isNull() ? QVariant() : QVariant(AValues[i].toString()))
                        : ConvertValue(field, AValues[i]));
    }
    // Field names and values are checked before a pending edit is posted.
    CheckBrowseMode();
    const Qt::CaseSensitivity cs = (AOptions & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int r = 0; r < int(FView.size()); ++r) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant& have = FView[r]->Current[fields[i]->Index()];
            if (have.isNull() || wanted[i].isNull()) {
                // A null matches only a null.
                match = have.isNull() && wanted[i].isNull();
            } else if (fields[i]->DataType() == ftString || fields[i]->DataType() == ftMemo) {
                const QString haveText = have.toString();
                const QString wantedText = wanted[i].toString();
                // Partial key is a prefix match: "Sm" finds "Smith".
                match = (AOptions & loPartialKey) ? haveText.startsWith(wantedText, cs)
                                                  : haveText.compare(wantedText, cs) == 0;
            } else {
                match = CompareFieldValues(fields[i]->DataType(), have, wanted[i]) == 0;
            }
        }
        // The first match in view order wins; with none the position is left alone.
        if (match) {
            FBof = FEof = false;
            SetCurrent(r, true);
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const
{
    const TRow* row = CurrentRecord();
    // Row ids start at 1, so 0 always means no current row.
    return row ? row->Id : 0;
}

bool TDataSet::BookmarkValid(TBookmark ABookmark) const
{
    return ABookmark != 0
        && std::any_of(FView.begin(), FView.end(), [ABookmark](const TRow* r) { return r->Id == ABookmark; });
}

bool TDataSet::GotoBookmark(TBookmark ABookmark)
{
    CheckActive();
    CheckBrowseMode();
    // Only visible rows are searched, so a filtered-out row gives false.
    for (int r = 0; r < int(FView.size()); ++r) {
        if (FView[r]->Id == ABookmark) {
            FBof = FEof = false;
            SetCurrent(r, true);
            return true;
        }
    }
    return false;
}

int TDataSet::ViewIndexOf(const TRow* ARow) const
{
    const auto it = std::find(FView.begin(), FView.end(), ARow);
    return it == FView.end() ? -1 : int(it - FView.begin());
}

// ---------------------------------------------------------------------------
// Editing

TDataSet::TRow* TDataSet::NewRow()
{
    auto row = std::make_unique<TRow>();
    row->Original.resize(FieldCount());
    row->Current.resize(FieldCount());
    // Ids are never reused within the dataset, which keeps old bookmarks from naming a new row.
    row->Id = FNextId++;
    TRow* result = row.get();
    FRows.push_back(std::move(row));
    return result;
}

void TDataSet::RenumberOrder()
{
    qint64 order = 0;
    for (auto& row : FRows)
        row->Order = order++;
}

void TDataSet::Append()
{
    StartInsert(-1);
}

void TDataSet::Insert()
{
    StartInsert(FCurrent);
}

void TDataSet::StartInsert(int AViewPos)
{
    CheckActive();
    CheckBrowseMode();
    // A failed generator call must leave no half-made row behind.
    QVariant generated;
    const TField* autoInc = GeneratorName.isEmpty() ? nullptr : FindField(AutoIncField);
    // The generator is asked before any row exists, so a failure leaves the store and view
    // untouched.
    if (autoInc)
        generated = ConvertValue(autoInc, FetchGeneratorValue());

    // Insert on an empty view, where FCurrent is -1, becomes an append.
    const TRow* before = (AViewPos >= 0 && AViewPos < int(FView.size())) ? FView[AViewPos] : nullptr;
    TRow* row = NewRow();
    if (before) {
        auto self = std::move(FRows.back());
        FRows.pop_back();
        // The new row is moved in the store to just before the row it is inserted ahead of, and
        // every Order is renumbered.
        auto at = std::find_if(FRows.begin(), FRows.end(), [before](const auto& r) { return r.get() == before; });
        FRows.insert(at, std::move(self));
        RenumberOrder();
    } else {
        // Appending is the bulk case (imports): no renumbering of the rows before.
        row->Order = FRows.size() > 1 ? FRows[FRows.size() - 2]->Order + 1 : 0;
    }
    row->Status = usInserted;
    if (autoInc)
        row->Current[autoInc->Index()] = generated;

    const int pos = before ? AViewPos : int(FView.size());
    const bool notify = Notifying();
    if (notify)
        emit BeginInsertRow(pos);
    FView.insert(FView.begin() + pos, row);
    if (notify)
        emit EndInsertRow();
    FEditBuffer = row->Current;
    FState = dsInsert;
    FBof = FEof = false;
    // Forces CurrentRowChanged even when pos equals the old current row, as with Insert.
    FCurrent = -1;
    SetCurrent(pos, false);
    // OnNewRecord sees the edit buffer with the generated key already in it.
    Fire(OnNewRecord, deOnNewRecord);
    Fire(AfterInsert, deAfterInsert);
    DoScroll();
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    // Edit on an empty view starts an insert instead.
    if (FView.empty()) {
        Append();
        return;
    }
    // A BeforeEdit handler that throws leaves the dataset in browse state.
    Fire(BeforeEdit, deBeforeEdit);
    FEditBuffer = CurrentRecord()->Current;
    FState = dsEdit;
}

void TDataSet::CheckBrowseMode()
{
    if (FState == dsEdit || FState == dsInsert)
        Post();
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    // BeforePost runs before the required check, so its handler may still fill required values.
    Fire(BeforePost, deBeforePost);
    for (const auto& field : FFields) {
        if (field->Required() && !field->DisplayOnly() && FEditBuffer[field->Index()].isNull())
            throw EDataSetError(QStringLiteral("%1: Field '%2' must have a value.").arg(Name(), field->FieldName()));
    }
    TRow* row = CurrentRecord();
    bool dataChanged = false;
    for (const auto& field : FFields) {
        const int f = field->Index();
        // Only data columns count: a changed computed column alone does not make the row modified.
        if (!field->DisplayOnly() && FEditBuffer[f] != row->Current[f])
            dataChanged = true;
    }
    row->Current = FEditBuffer;
    if (FState == dsInsert) {
        // An insert is always logged, even with no values set.
        LogChange(row);
    } else if (dataChanged) {
        // An inserted row keeps its inserted state through later edits.
        if (row->Status == usUnmodified)
            row->Status = usModified;
        LogChange(row);
    }
    // Computed values of an unchanged row are copied to Original so it still has no differences.
    if (row->Status == usUnmodified) {
        for (const auto& field : FFields) {
            if (field->DisplayOnly())
                row->Original[field->Index()] = row->Current[field->Index()];
        }
    }
    FState = dsBrowse;
    FEditBuffer.clear();
    if (NotifyingValues())
        emit RowChanged(FCurrent);
    // Reposition is called only after the state is back to browse.
    Reposition(row);
    Fire(AfterPost, deAfterPost);
}

void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    TRow* row = CurrentRecord();
    const TDataSetState was = FState;
    FState = dsBrowse;
    FEditBuffer.clear();
    // A cancelled insert disappears from the view and the store, and the neighbouring row becomes
    // current.
    if (was == dsInsert) {
        const int pos = FCurrent;
        RemoveViewRow(pos);
        RemoveFromStore(row);
        SetCurrentNear(pos, false);
    } else if (NotifyingValues()) {
        // An edit keeps its row; the views only need to redraw the discarded values.
        emit RowChanged(FCurrent);
    }
    Fire(AfterCancel, deAfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    // Unposted edits are discarded before the delete, not posted.
    if (FState == dsEdit)
        Cancel();
    TRow* row = CurrentRecord();
    if (!row)
        throw EDataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset.").arg(Name()));
    // A BeforeDelete handler that throws stops the delete with the row untouched.
    Fire(BeforeDelete, deBeforeDelete);
    const int pos = FCurrent;
    RemoveViewRow(pos);
    if (row->Status == usInserted) {
        // Never written: it simply disappears.
        UnlogChange(row);
        RemoveFromStore(row);
    } else {
        row->Status = usDeleted;
        // The delete happens now, after any change logged earlier.
        UnlogChange(row);
        LogChange(row);
    }
    SetCurrentNear(pos, false);
    Fire(AfterDelete, deAfterDelete);
    DoScroll();
}

bool TDataSet::ForgetRow(int APos)
{
    CheckActive();
    if (APos < 0 || APos >= int(FView.size()))
        throw EDataSetError(QStringLiteral("%1: There is no row %2.").arg(Name()).arg(APos));
    TRow* row = FView[size_t(APos)];
    // A logged row or the row being edited stays, because dropping it would lose a pending change.
    if (row->Logged || (APos == FCurrent && FState != dsBrowse))
        return false;
    const int current = FCurrent;
    RemoveViewRow(APos);
    RemoveFromStore(row);
    // The current row keeps being current: rows after APos shift down by one, and a forgotten
    // current row gives way to its neighbour.
    if (current == APos)
        SetCurrentNear(APos, true);
    else if (current > APos)
        SetCurrent(current - 1, false);
    return true;
}

void TDataSet::RemoveViewRow(int APos)
{
    const bool notify = Notifying();
    // The model is told before and after the erase so its row numbers match FView throughout.
    if (notify)
        emit BeginRemoveRow(APos);
    FView.erase(FView.begin() + APos);
    if (notify)
        emit EndRemoveRow();
}

void TDataSet::SetCurrentNear(int APos, bool AScrolled)
{
    // Reset to -1 so the signal always fires. Example: three rows and the last one removed leaves
    // two, and row 1 becomes current.
    FCurrent = -1;
    SetCurrent(FView.empty() ? -1 : std::min(APos, int(FView.size()) - 1), AScrolled);
    FEof = FBof = FView.empty();
}

void TDataSet::RemoveFromStore(TRow* ARow)
{
    const auto it = std::find_if(FRows.begin(), FRows.end(), [ARow](const auto& r) { return r.get() == ARow; });
    // This destroys the row; it must already be out of the view and the change log.
    if (it != FRows.end())
        FRows.erase(it);
}

void TDataSet::LogChange(TRow* ARow)
{
    // A row is logged once, so the log keeps the order of each row's first change.
    if (ARow->Logged)
        return;
    ARow->Logged = true;
    FChangeLog.push_back(ARow);
}

void TDataSet::UnlogChange(TRow* ARow)
{
    if (!ARow->Logged)
        return;
    ARow->Logged = false;
    FChangeLog.erase(std::remove(FChangeLog.begin(), FChangeLog.end(), ARow), FChangeLog.end());
}

// ---------------------------------------------------------------------------
// Controls

bool TDataSet::Notifying()
{
    if (FDisableCount > 0) {
        // Asking has a side effect: call it only where a row notification would really be emitted.
        FResetPending = true;
        return false;
    }
    return true;
}

bool TDataSet::NotifyingValues()
{
    if (FDisableCount > 0) {
        FValuesPending = true;
        return false;
    }
    return true;
}

void TDataSet::DisableControls()
{
    // Only the outermost call clears the pending flags and tells the views.
    if (FDisableCount++ == 0) {
        FResetPending = false;
        FValuesPending = false;
        emit ControlsFrozen();
    }
}

void TDataSet::EnableControls()
{
    // An unbalanced extra call is ignored.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    // Whatever changed while detached, the views catch up with one reset. A mere walk
    // over the rows changed nothing, and a reset would cost the views their selection.
    const bool values = FValuesPending;
    FValuesPending = false;
    // A pending reset covers value changes too, so RowChanged is not sent after one.
    if (FResetPending) {
        FResetPending = false;
        emit BeginResetRows();
        emit EndResetRows();
    } else {
        emit ControlsThawed();
        // The same rows in the same order: a reset would cost the views their current row
        // and selection, which the user made and a refresh of values must leave alone.
        if (values)
            emit RowChanged(-1);
    }
    // Sent at every outermost enable, because moves while disabled emitted nothing.
    emit CurrentRowChanged(FCurrent);
}

void TDataSet::FinishOpen()
{
    FCurrent = -1;
    // FCurrent is set to -1 first so the current row is always announced, then AfterOpen runs
    // before AfterScroll.
    SetCurrent(FView.empty() ? -1 : 0, false);
    FBof = true;
    FEof = FView.empty();
    Fire(AfterOpen, deAfterOpen);
    DoScroll();
}
