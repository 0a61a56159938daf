/*
 * Builds the view-by list and the rules around it. Free functions describe the groupable fields,
 * tell the added rows from value rows by SORT, keep "all" exclusive among the checks and compose
 * the filter caption and its colour. TViewByList fills tabFilteredBy either at once
 * (SetDataSetFilteredBy, counts through TCountsCache) or later (SetDataSetFilteredByLater, counts
 * fetched by TLaterCounts); both go through Rebuild, which sets the statement, calls the given
 * opener, records the columns, appends "(all)" and "(undefined)" and restores the checks. A check
 * change only records the row and restarts the single-shot timer; on its timeout SetViewByChecks
 * applies ApplyAllExclusive and ReloadRequested follows when the rule asks. The unfiltered country
 * list also stores its row count in the statistics row.
 */
#include "browse/ViewByList.h"

#include "browse/CheckedRowsKeeper.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/CountsCache.h"
#include "browse/LaterCounts.h"
#include "browse/VeloraMarkCheck.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace {

// The IDs of the two rows Rebuild appends; since a value may carry the same text, rows are always
// matched by SORT and ID together.
const QString AllId = QStringLiteral("all");
const QString UndefinedId = QStringLiteral("undefined");
// Local index on SORT, then NAME; Rebuild drops it before each open and adds it again after the
// two extra rows are appended.
const QString ListIndexName = QStringLiteral("SortName");

// A blank or all-space clause gives no WHERE at all; e.g. "  " gives an empty string, "X=1" gives
// " WHERE X=1".
QString WhereOfStatusClause(const QString& AStatusClause)
{
    return AStatusClause.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + AStatusClause;
}

} // namespace

// Built once, on the first call, from GroupableFields in their order; every later call returns the
// same vector.
const QVector<TViewByField>& ViewByFields()
{
    static const QVector<TViewByField> Fields = [] {
        QVector<TViewByField> Result;
        for (const TCollectionField* Field : GroupableFields())
            Result.push_back({ Field->ViewByIndex, Field->Caption, Field->Column });
        return Result;
    }();
    return Fields;
}

QStringList ViewByCaptions()
{
    QStringList Captions;
    for (const TViewByField& Field : ViewByFields())
        Captions << Field.Caption;
    return Captions;
}

// Returns the Index stored with the field, not its position in the list; an empty caption never
// matches, even a field with an empty caption.
int ViewByIndexOf(const QString& ACaption)
{
    for (const TViewByField& Field : ViewByFields())
        if (!ACaption.isEmpty() && Field.Caption == ACaption)
            return Field.Index;
    return -1;
}

// A field with an empty Column never matches, so an empty AColumn gives -1; the compare ignores
// case, so "abc" and "ABC" find the same field.
int ViewByIndexOfColumn(const QString& AColumn)
{
    for (const TViewByField& Field : ViewByFields())
        if (!Field.Column.isEmpty() && Field.Column.compare(AColumn, Qt::CaseInsensitive) == 0)
            return Field.Index;
    return -1;
}

// Any SORT other than the two reserved values is a value row.
TCheckRowKind ViewByRowKind(int ASort)
{
    if (ASort == ViewBySortAll)
        return crkAll;
    if (ASort == ViewBySortUndefined)
        return crkUndefined;
    return crkValue;
}

// AChecks is a copy, edited in place and handed back in Result.Checks; only the first "all" row
// found counts.
TCheckRules ApplyAllExclusive(const QVector<TCheckRowKind>& AKinds, QVector<bool> AChecks, int AChanged)
{
    TCheckRules Result;
    // Rows past the shorter of the two vectors are left out of the rule and out of Result.Checks.
    const int Count = qMin(AKinds.size(), AChecks.size());
    int AllRow = -1;
    for (int I = 0; I < Count; ++I)
        if (AKinds.at(I) == crkAll) {
            AllRow = I;
            break;
        }
    // An out-of-range AChanged, such as -1 when the changed row is no longer in the list, returns
    // the checks as given with Reload false.
    if (AChanged < 0 || AChanged >= Count) {
        Result.Checks = AChecks;
        return Result;
    }
    // Example with rows [all, A, B]: the user unchecks "all" while A is checked, giving [false,
    // true, false]; "all" is set back to true, A is cleared and Reload is true. Had nothing else
    // been checked, Reload would stay false.
    if (AChanged == AllRow) {
        // "all" stays checked whichever way the user clicked it; it clears the others.
        AChecks[AllRow] = true;
        for (int I = 0; I < Count; ++I)
            if (I != AllRow && AChecks.at(I)) {
                AChecks[I] = false;
                Result.Reload = true;
            }
    } else if (AChecks.at(AChanged)) {
        if (AllRow >= 0)
            AChecks[AllRow] = false;
        Result.Reload = true;
    } else {
        bool Any = false;
        for (int I = 0; I < Count; ++I)
            Any = Any || AChecks.at(I);
        if (!Any && AllRow >= 0)
            AChecks[AllRow] = true;
        Result.Reload = true;
    }
    Result.Checks = AChecks;
    return Result;
}

namespace {
// The part of one list: empty when "all" is checked or nothing is.
QString CaptionPart(const QString& ATitle, const QVector<TCheckedRow>& ARows)
{
    // Stops at the first checked "all" row, so a list with "all" checked gives no part even when
    // values are checked too.
    QStringList Names;
    for (const TCheckedRow& Row : ARows) {
        if (Row.Kind == crkAll)
            return QString();
        // The undefined row is named by its ID, not by its NAME column.
        Names << (Row.Kind == crkUndefined ? UndefinedId : Row.Name);
    }
    if (Names.isEmpty())
        return QString();
    return ATitle + QStringLiteral(": ") + Names.join(QStringLiteral(", "));
}
} // namespace

TFilterCaption BuildFilterCaption(
    const QVector<TCheckedRow>& AStatusRows, const QString& AViewByCaption, const QVector<TCheckedRow>& AViewByRows)
{
    TFilterCaption Result;
    const QString StatusPart = CaptionPart(QStringLiteral("Status"), AStatusRows).trimmed();
    const QString ViewByPart = CaptionPart(AViewByCaption, AViewByRows).trimmed();
    // Both parts are joined by "; ", e.g. "Status: Have; Country: Austria"; with one part empty
    // the other stands alone.
    if (!StatusPart.isEmpty() && !ViewByPart.isEmpty())
        Result.Caption = StatusPart + QStringLiteral("; ") + ViewByPart;
    else
        Result.Caption = StatusPart.isEmpty() ? ViewByPart : StatusPart;
    Result.Visible = !Result.Caption.isEmpty();
    // The hint carries only the view-by part, and only while the caption is shown.
    if (Result.Visible)
        Result.Hint = ViewByPart;
    return Result;
}

QColor FilterCaptionColor(bool AMainFilterActive, int AFilterPanelHeight, bool AFirstFillWhite)
{
    // Navy needs all three: no main filter, the panel at exactly its collapsed height, and
    // AFirstFillWhite; any one failing gives red.
    if (AMainFilterActive || AFilterPanelHeight != FilterPanelCollapsedHeight || !AFirstFillWhite)
        return QColor(Qt::red);
    return QColor(0, 0, 128); // navy
}

int StatusGroupOpenHeight(int ADotsPerInch)
{
    // Only exactly 120 dots per inch gets the taller box; 96 or 144 both give 215.
    return ADotsPerInch == 120 ? 224 : 215;
}

// ---------------------------------------------------------------------------------------

TViewByList::TViewByList(TDMVelora* ADMVelora, QObject* AParent)
    : QObject(AParent)
    , tabFilteredBy(new TDataSet(this))
    , tmrViewByList(new QTimer(this))
    , FDMVelora(ADMVelora)
{
    tabFilteredBy->setObjectName(QStringLiteral("tabFilteredBy"));
    tmrViewByList->setObjectName(QStringLiteral("tmrViewByList"));
    // The connection may be null here; TLaterCounts is made either way, so FLater is never null.
    FLater = new TLaterCounts(FDMVelora ? FDMVelora->ADConnection1 : nullptr, this);
    // Every CheckChanged restarts it, so a burst of clicks leads to a single SetViewByChecks 1000
    // ms after the last one.
    tmrViewByList->setSingleShot(true);
    tmrViewByList->setInterval(1000);
    connect(tmrViewByList, &QTimer::timeout, this, &TViewByList::OnTimer);
}

QString TViewByList::DisplayText(const QString& AName, const QVariant& ARecCount)
{
    // A null, zero or negative count shows the name alone; e.g. "Austria" with 12 gives "Austria
    // (12)".
    if (!ARecCount.isNull() && ARecCount.toLongLong() > 0)
        return AName + QStringLiteral("  (") + QString::number(ARecCount.toLongLong()) + QLatin1Char(')');
    return AName;
}

void TViewByList::AppendRow(const QString& AId, int ASort, const QString& AName, int AChecked, qint64 ACount)
{
    // The fields are set between Append and Post; ACount defaults to 0, so the two added rows show
    // no count.
    tabFilteredBy->Append();
    tabFilteredBy->FieldByName(QStringLiteral("ID"))->SetAsString(AId);
    tabFilteredBy->FieldByName(QStringLiteral("SORT"))->SetAsInteger(ASort);
    tabFilteredBy->FieldByName(QStringLiteral("REC_COUNT"))->SetAsLargeInt(ACount);
    tabFilteredBy->FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
    tabFilteredBy->FieldByName(QStringLiteral("CHECKED"))->SetAsInteger(AChecked);
    tabFilteredBy->Post();
}

bool TViewByList::LocateRow(const QString& AId, int ASort)
{
    // A linear scan for the row whose SORT and ID both match; SetRecNo is one-based, hence Row +
    // 1, and the found row becomes current.
    if (!tabFilteredBy->Active())
        return false;
    const int IdField = tabFilteredBy->FieldByName(QStringLiteral("ID"))->Index();
    const int SortField = tabFilteredBy->FieldByName(QStringLiteral("SORT"))->Index();
    for (int Row = 0; Row < tabFilteredBy->RecordCount(); ++Row) {
        if (tabFilteredBy->RowValue(Row, SortField).toInt() == ASort
            && tabFilteredBy->RowValue(Row, IdField).toString() == AId) {
            tabFilteredBy->SetRecNo(Row + 1);
            return true;
        }
    }
    return false;
}

bool TViewByList::SetDataSetFilteredBy(bool ALocate, const QString& AStatusClause, TfrmVeloraDlgLoading* ADialog)
{
    TFbConnection* Connection = FDMVelora ? FDMVelora->ADConnection1 : nullptr;
    // Without a live connection the list is left exactly as it is and true is returned.
    if (!Connection || !Connection->Connected())
        return true;
    // Whatever a background fetch brings now is older than this list.
    FLater->Cancel(false);
    // The counts of unchanged data come from the cache; new ones are fetched on a worker.
    return Rebuild(ALocate, AStatusClause, [this, ADialog] { FCounts.OpenDataSet(tabFilteredBy, ADialog); });
}

bool TViewByList::SetDataSetFilteredByLater(bool ALocate, const QString& AStatusClause)
{
    TFbConnection* Connection = FDMVelora ? FDMVelora->ADConnection1 : nullptr;
    if (!Connection || !Connection->Connected())
        return true;
    // An empty statement, or one whose counts FLater still keeps, needs no worker, so the
    // immediate path builds the list.
    const QString Sql = ListSql(AStatusClause);
    if (Sql.isEmpty())
        return SetDataSetFilteredBy(ALocate, AStatusClause);
    if (FLater->Kept({ Sql }))
        return SetDataSetFilteredBy(ALocate, AStatusClause);
    FLater->Cancel(false);
    // With ALocate the field is unchanged and the old rows stay until the counts arrive; only for
    // another field is an interim list made, using FColumns from the last open so the column
    // layout matches.
    if (!ALocate && tabFilteredBy->Active()) {
        // Another field: its values come with the counts; until then "(all)" alone, so
        // that nothing of the old field filters the page.
        TDataSetFetch Empty;
        Empty.Columns = FColumns;
        // FInterim keeps the interim Rebuild from writing a country count of zero rows; the catch
        // clears it before rethrowing, so a failed open does not leave it set.
        FInterim = true;
        try {
            // Empty is captured by reference; AOpen runs inside this Rebuild call, while Empty is
            // still in scope.
            Rebuild(false, AStatusClause, [this, &Empty] { tabFilteredBy->AdoptResult(Empty); });
        } catch (...) {
            FInterim = false;
            throw;
        }
        FInterim = false;
    }
    FLater->Start(
        { Sql },
        [this, AStatusClause](const QVector<TDataSetFetch>& AFetches) {
            // value(0) gives an empty fetch when the vector came back empty.
            const TDataSetFetch Fetch = AFetches.value(0);
            // The checks the user has now, which may have changed while the count ran.
            bool Kept = true;
            try {
                // ALocate true here, so the checks the user made while the count ran are carried
                // over into the new rows.
                Kept = Rebuild(true, AStatusClause, [this, &Fetch] { tabFilteredBy->AdoptResult(Fetch); });
            } catch (const std::exception& e) {
                emit CountsFailed(QString::fromUtf8(e.what()));
                return;
            }
            emit CountsArrived(Kept);
        },
        [this](const QString& AMessage) { emit CountsFailed(AMessage); });
    return true;
}

QString TViewByList::ListSql(const QString& AStatusClause)
{
    const QString Where = WhereOfStatusClause(AStatusClause);
    // Only the keywords' rows over the whole collection read the records for nothing but
    // leaving out links without their record.
    const bool Whole = FViewByIndex == vbKeywords && Where.trimmed().isEmpty()
        && TVeloraMarkCheck::Checked(FDMVelora ? FDMVelora->ADConnection1 : nullptr, TVeloraMark::KeyLinks);
    return ViewByListSql(FViewByIndex, Where, Whole);
}

bool TViewByList::CountsPending() const
{
    return FLater->Running();
}

bool TViewByList::Rebuild(bool ALocate, const QString& AStatusClause, const std::function<void()>& AOpen)
{
    // Callers reach this only after finding a connected connection, so FDMVelora is set here.
    TFbConnection* Connection = FDMVelora->ADConnection1;
    TDisableControlsScope Controls(tabFilteredBy);
    // A value is told by its SORT and its ID together: a value may well read "all".
    TCheckedRowsKeeper Checks(tabFilteredBy, ALocate, QString::number(ViewBySortAll) + QLatin1Char('|') + AllId,
        [](const TDataSet& AList, int ARow) {
            return AList.RowValue(ARow, AList.FieldByName(QStringLiteral("SORT"))->Index()).toString()
                + QLatin1Char('|') + AList.RowValue(ARow, AList.FieldByName(QStringLiteral("ID"))->Index()).toString();
        });

    const QString Clause = AStatusClause.trimmed();

    // Closed and stripped of its index before the new statement, because the index is added again
    // only after the two extra rows are appended.
    tabFilteredBy->Close();
    tabFilteredBy->SetIndexName(QString());
    if (tabFilteredBy->HasIndex(ListIndexName))
        tabFilteredBy->DeleteIndex(ListIndexName);
    // The list is never written back; the update table only names where the rows come from.
    tabFilteredBy->UpdateTableName = QStringLiteral("STM_COLLECTION");
    tabFilteredBy->KeyFields = QStringLiteral("ID");
    tabFilteredBy->GeneratorName.clear();
    tabFilteredBy->SetConnection(Connection);
    tabFilteredBy->SetSQL(ListSql(AStatusClause));
    // With no statement the list stays closed and true is returned, without calling AOpen or
    // restoring any check.
    if (tabFilteredBy->SQL().isEmpty())
        return true;

    AOpen();
    // Recorded after every open so that an interim list for another field gets the same columns.
    FColumns.clear();
    for (int Index = 0; Index < tabFilteredBy->FieldCount(); ++Index) {
        const TField* Field = tabFilteredBy->Fields(Index);
        TDataSetFetch::TColumn Column;
        Column.Name = Field->FieldName();
        Column.Type = Field->DataType();
        Column.Size = Field->Size();
        FColumns << Column;
    }
    // Each of these five fields must be in the result, as FieldByName is used on it without a
    // check.
    for (const char* Name : { "SORT", "ID", "REC_COUNT", "NAME", "CHECKED" }) {
        TField* Field = tabFilteredBy->FieldByName(QString::fromLatin1(Name));
        Field->SetProviderFlags(0);
        Field->SetDisplayOnly(true);
    }

    // The Home tab shows how many countries the collection holds. A list narrowed by the
    // status tree would understate it, so only the unfiltered list is counted.
    if (FViewByIndex == 0 && Clause.isEmpty() && !FInterim)
        WriteCountryCount(tabFilteredBy->RecordCount());

    // Appended after the fetched rows, "(all)" checked and "(undefined)" not; Checks.Restore runs
    // last, over these defaults.
    AppendRow(AllId, ViewBySortAll, QStringLiteral("(") + AllId + QStringLiteral(")"), 1);
    AppendRow(UndefinedId, ViewBySortUndefined, QStringLiteral("(") + UndefinedId + QStringLiteral(")"), 0);
    tabFilteredBy->AddIndex(ListIndexName, QStringLiteral("SORT;NAME"));
    tabFilteredBy->SetIndexName(ListIndexName);

    return Checks.Restore();
}

void TViewByList::WriteCountryCount(int ACount)
{
    TDataSet* Statistics = FDMVelora->tabStatistics;
    // Nothing happens while the statistics row is closed or empty, and an unchanged stored value
    // skips the edit and the commit.
    if (!Statistics || !Statistics->Active() || Statistics->IsEmpty())
        return;
    TField* Field = Statistics->FindField(QStringLiteral("COUNTRY_COUNT"));
    if (!Field || (!Field->IsNull() && Field->AsInteger() == ACount))
        return;
    // The count is a convenience for the Home tab: failing to store it must not stop the
    // list from loading, so its failure is only logged and the row keeps its stored value.
    try {
        Statistics->Edit();
        Field->SetAsInteger(ACount);
        Statistics->Post();
        QStringList Errors;
        // No list counts this row: the counts kept so far (the ones just read among them)
        // still hold after it, and a run that ends now leaves them to the next start.
        const quint64 Before = TFbConnection::DataVersion();
        const TSaveResult Saved = ApplyUpdatesAndCommit(*FDMVelora->ADConnection1, { Statistics }, Errors);
        if (Saved.Ok) {
            TCountsCache::KeepAcrossCommit(Before);
        } else {
            // A failed commit is undone in the data set, so the row shows its stored value again.
            Statistics->CancelUpdates();
            qWarning() << "COUNTRY_COUNT not stored:" << Saved.ErrorText;
        }
    } catch (const std::exception& E) {
        // Cancel drops an edit still open and CancelUpdates drops one already posted; either point
        // may have thrown.
        Statistics->Cancel();
        Statistics->CancelUpdates();
        qWarning() << "COUNTRY_COUNT not stored:" << E.what();
    }
}

void TViewByList::CheckChanged(const QString& AId, int ASort)
{
    // Only the last changed row is kept: of several clicks within a second, the rule later runs
    // for the last one alone.
    FChangedId = AId;
    FChangedSort = ASort;
    tmrViewByList->start();
}

void TViewByList::SetChecked(const QString& AId, int ASort, bool AChecked)
{
    // An unknown row changes nothing and does not restart the timer; a found row becomes current.
    if (!LocateRow(AId, ASort))
        return;
    tabFilteredBy->FieldByName(QStringLiteral("CHECKED"))->SetAsInteger(AChecked ? 1 : 0);
    CheckChanged(AId, ASort);
}

bool TViewByList::SetViewByChecks()
{
    if (!tabFilteredBy->Active())
        return false;
    TDisableControlsScope Controls(tabFilteredBy);
    const int SortField = tabFilteredBy->FieldByName(QStringLiteral("SORT"))->Index();
    const int IdField = tabFilteredBy->FieldByName(QStringLiteral("ID"))->Index();
    const int CheckedField = tabFilteredBy->FieldByName(QStringLiteral("CHECKED"))->Index();
    QVector<TCheckRowKind> Kinds;
    QVector<bool> Checks;
    int Changed = -1;
    // Changed stays -1 when the remembered row is gone, e.g. after a rebuild; ApplyAllExclusive
    // then changes nothing and asks for no reload.
    for (int Row = 0; Row < tabFilteredBy->RecordCount(); ++Row) {
        const int Sort = tabFilteredBy->RowValue(Row, SortField).toInt();
        Kinds << ViewByRowKind(Sort);
        Checks << (tabFilteredBy->RowValue(Row, CheckedField).toInt() == 1);
        if (Sort == FChangedSort && tabFilteredBy->RowValue(Row, IdField).toString() == FChangedId)
            Changed = Row;
    }
    const TCheckRules Rules = ApplyAllExclusive(Kinds, Checks, Changed);
    // Only rows whose check differs from the rule's result are written.
    for (int Row = 0; Row < Rules.Checks.size(); ++Row)
        if (Rules.Checks.at(Row) != Checks.at(Row))
            tabFilteredBy->SetRowValue(Row, CheckedField, Rules.Checks.at(Row) ? 1 : 0);
    if (Changed >= 0)
        tabFilteredBy->SetRecNo(Changed + 1);
    return Rules.Reload;
}

void TViewByList::OnTimer()
{
    tmrViewByList->stop();
    if (SetViewByChecks())
        emit ReloadRequested();
}

bool TViewByList::SelectionActive() const
{
    // A closed list is no selection; an open list with nothing checked counts as one, since only a
    // checked "all" row returns false.
    if (!tabFilteredBy->Active())
        return false;
    for (const TCheckedRow& Row : CheckedRows())
        if (Row.Kind == crkAll)
            return false;
    return true;
}

QVector<TCheckedRow> TViewByList::CheckedRows() const
{
    QVector<TCheckedRow> Rows;
    if (!tabFilteredBy->Active())
        return Rows;
    const int SortField = tabFilteredBy->FieldByName(QStringLiteral("SORT"))->Index();
    const int NameField = tabFilteredBy->FieldByName(QStringLiteral("NAME"))->Index();
    const int CheckedField = tabFilteredBy->FieldByName(QStringLiteral("CHECKED"))->Index();
    // Only rows whose CHECKED is exactly 1 count; NAME is taken as stored, so the undefined row
    // gives its NAME, not its ID.
    for (int Row = 0; Row < tabFilteredBy->RecordCount(); ++Row)
        if (tabFilteredBy->RowValue(Row, CheckedField).toInt() == 1)
            Rows << TCheckedRow { ViewByRowKind(tabFilteredBy->RowValue(Row, SortField).toInt()),
                tabFilteredBy->RowValue(Row, NameField).toString() };
    return Rows;
}
