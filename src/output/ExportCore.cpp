#include "output/ExportCore.h"

#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraDatabaseSchema.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridColumn.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const QString Keywords = QStringLiteral("KEYWORDS");
const QString Image = QStringLiteral("IMAGE");

// The computed columns of the Collection window's page, by the names its views and its
// ORDER BY text use. The year is cast wide enough for any INTEGER: a year of five digits
// must not break the export.
QString ComputedExpression(const QString& AName)
{
    if (AName == QLatin1String("NAME_YEAR"))
        return QStringLiteral("COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(11)), '') "
                              "|| ')'");
    if (AName == QLatin1String("INDEX_AUTO_SHOW"))
        return QStringLiteral("RIGHT('0000000' || COL.ID, 7)");
    // The system statuses of the record, in the engine's list order. LIST gives a text
    // blob, and the engine orders blobs by their internal ID, not by their text: the cast
    // makes a sort on the status follow the names (the few system statuses fit easily).
    if (AName == QLatin1String("STATUS_ID"))
        return QStringLiteral("CAST((SELECT LIST(STA.SYS_INDEX) FROM STM_COL_STA_LINK LNK INNER JOIN STM_STATUS STA ON "
                              "(LNK.STA_ID = STA.ID) WHERE LNK.COL_ID = COL.ID AND STA.SYS = 1) AS VARCHAR(100))");
    if (AName == QLatin1String("STATUS_NAME"))
        return QStringLiteral("CAST((SELECT LIST(STA.NAME) FROM STM_COL_STA_LINK LNK INNER JOIN STM_STATUS STA ON "
                              "(LNK.STA_ID = STA.ID) WHERE LNK.COL_ID = COL.ID AND STA.SYS = 1) AS VARCHAR(1000))");
    return QString();
}

const QStringList& ComputedNames()
{
    static const QStringList names { QStringLiteral("NAME_YEAR"), QStringLiteral("INDEX_AUTO_SHOW"),
        QStringLiteral("STATUS_ID"), QStringLiteral("STATUS_NAME") };
    return names;
}

bool IsCollectionColumn(const QString& AName)
{
    static const QSet<QString> columns = [] {
        QSet<QString> names;
        if (const TVeloraTableDef* table = FindVeloraTable(QStringLiteral("STM_COLLECTION")))
            for (const TVeloraColumnDef& column : table->Columns)
                names.insert(column.Name);
        return names;
    }();
    return columns.contains(AName);
}

// The value a field reads: the country's name for COU_ID, the computed expressions, else
// the column itself.
QString ValueExpression(const QString& AName)
{
    if (AName == QLatin1String("COU_ID"))
        return QStringLiteral("COL.COU_NAME");
    const QString computed = ComputedExpression(AName);
    return computed.isEmpty() ? QStringLiteral("COL.") + AName : computed;
}

bool InList(const QString& AName, const QVector<TExportField>& AList)
{
    for (const TExportField& field : AList)
        if (field.FieldName == AName)
            return true;
    return false;
}

QString CaptionOf(const QString& AName, const QVector<TExportField>& AList)
{
    for (const TExportField& field : AList)
        if (field.FieldName == AName)
            return field.Caption;
    // The views show the country by its name column, which the list knows as COU_ID.
    if (AName == QLatin1String("COU_NAME"))
        return CaptionOf(QStringLiteral("COU_ID"), AList);
    // Another field of the view that the list does not name gets its own name as caption,
    // so that the header still has one cell per value cell.
    return AName;
}

bool MentionsWord(const QString& AText, const QString& AWord)
{
    return QRegularExpression(QStringLiteral("\\b") + AWord + QStringLiteral("\\b")).match(AText).hasMatch();
}

} // namespace

QVector<TExportField> ExportFieldList(TDataSet& AParameters)
{
    QVector<TExportField> list;
    const TBookmark mark = AParameters.GetBookmark();
    AParameters.First();
    while (!AParameters.Eof()) {
        list.append({ AParameters.FieldByName(QStringLiteral("ParameterName"))->AsString(),
            AParameters.FieldByName(QStringLiteral("ParameterFieldName"))->AsString() });
        AParameters.Next();
    }
    AParameters.GotoBookmark(mark);
    return list;
}

QVector<TExportField> ExportFieldList()
{
    if (DMVeloraTemp)
        return ExportFieldList(*DMVeloraTemp->cdsExportFieldParameters);
    TDMVeloraTemp temp;
    return ExportFieldList(*temp.cdsExportFieldParameters);
}

bool IsExportableViewField(const QString& AFieldName)
{
    return AFieldName == Keywords || ComputedNames().contains(AFieldName) || IsCollectionColumn(AFieldName);
}

QString ExportWhereText(TExportItems AItems, const TOutputHandOver& AHandOver)
{
    switch (AItems) {
    case eiAll:
        return QString();
    case eiSelected: {
        if (AHandOver.ItemIDs.isEmpty())
            return QStringLiteral(" WHERE (1 = 0)");
        // The engine takes at most 1500 values in one IN list.
        QStringList lists;
        QStringList ids;
        for (qint64 id : AHandOver.ItemIDs) {
            ids << QString::number(id);
            if (ids.size() == 1500) {
                lists << QStringLiteral("COL.ID IN (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
                ids.clear();
            }
        }
        if (!ids.isEmpty())
            lists << QStringLiteral("COL.ID IN (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
        return QStringLiteral(" WHERE (") + lists.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    case eiMainForm:
    default:
        return AHandOver.MainFilter;
    }
}

qint64 ExportItemCount(TExportItems AItems, const TOutputHandOver& AHandOver)
{
    switch (AItems) {
    case eiAll:
        return AHandOver.AllItems;
    case eiSelected:
        return AHandOver.ItemIDs.size();
    case eiMainForm:
    default:
        return AHandOver.MainFormItems;
    }
}

QStringList CheckedExportFields(const QStringList& ANames, const QVector<TExportField>& AList, bool AViewFields)
{
    QStringList result;
    for (const QString& name : ANames) {
        if (name.isEmpty())
            continue;
        if (InList(name, AList) || (AViewFields && IsExportableViewField(name)))
            result << name;
    }
    return result;
}

QString CustomSortOrderBy(const QStringList& AEntries, const QVector<TExportField>& AList)
{
    static const QString desc = QStringLiteral(" DESC");
    QStringList items;
    for (const QString& entry : AEntries) {
        QString name = entry;
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        const bool descending = name.endsWith(desc);
        if (descending)
            name.chop(desc.size());
        name = name.trimmed();
        if (name.isEmpty() || name == Keywords || name == Image || !InList(name, AList))
            continue;
        const QString computed = ComputedExpression(name);
        items << (computed.isEmpty() ? QStringLiteral("COL.") + name : computed)
                + (descending ? QStringLiteral(" DESC") : QString());
    }
    return items.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + items.join(QLatin1Char(','));
}

QStringList DefaultCustomExportFields()
{
    return { QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("SERIES"), QStringLiteral("ISSUED_YEAR"),
        QStringLiteral("DENOMINATION"), QStringLiteral("PRINT_RUN"), QStringLiteral("COLOR"), QStringLiteral("FORMAT"),
        QStringLiteral("EMISSION"), QStringLiteral("MICHEL_NUMBER"), QStringLiteral("STANLEY_GIBBONS_NUMBER"),
        QStringLiteral("SCOTT_NUMBER"), QStringLiteral("CATALOG_NUMBER") };
}

QStringList DefaultCustomSortFields()
{
    return { QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"), QStringLiteral("NAME") };
}

TExportPlan BuildExportPlan(const QStringList& AFields, const QVector<TExportField>& AList, const QString& AWhere,
    const QString& AOrderBy, int ALimit, bool APicture)
{
    TExportPlan plan;
    plan.AllRecords = ALimit <= 0 && AWhere.trimmed().isEmpty();
    QStringList columns { QStringLiteral("COL.ID") };
    for (const QString& field : AFields) {
        if (field.isEmpty() || field == Image)
            continue;
        plan.Fields << field;
        plan.Captions << CaptionOf(field, AList);
        plan.Listed << (InList(field, AList)
            || (field == QLatin1String("COU_NAME") && InList(QStringLiteral("COU_ID"), AList)));
        if (field == Keywords) {
            plan.Columns << elcKeywords;
            plan.Keywords = true;
            continue;
        }
        if (plan.AllRecords && (field == QLatin1String("STATUS_NAME") || field == QLatin1String("STATUS_ID"))) {
            plan.Columns << (field == QLatin1String("STATUS_NAME") ? elcStatusNames : elcStatusIndexes);
            continue;
        }
        plan.Columns << int(columns.size());
        columns << ValueExpression(field) + QStringLiteral(" AS C") + QString::number(columns.size());
    }
    if (APicture) {
        plan.PictureColumn = int(columns.size());
        columns << QStringLiteral("COL.IMAGE AS C") + QString::number(columns.size());
    }
    // The order is taken over the record IDs and the sort keys only, then each row is
    // looked up by its ID within the same statement: the engine sorts whole rows at the
    // full declared width of every column they use, so sorting the rows themselves would
    // write gigabytes to its sort files. The engine keeps the left side of an outer join as
    // the outer loop, so the rows come in the order of the IDs. The page's ORDER BY may
    // name its computed columns by their aliases.
    QStringList keys { QStringLiteral("COL.ID") };
    for (const QString& name : ComputedNames())
        if (MentionsWord(AOrderBy, name))
            keys << ComputedExpression(name) + QStringLiteral(" AS ") + name;
    QString orderBy = AOrderBy.trimmed();
    static const QRegularExpression endsWithId(
        QStringLiteral("\\bCOL\\.ID(\\s+(ASC|DESC))?$"), QRegularExpression::CaseInsensitiveOption);
    if (orderBy.isEmpty())
        orderBy = QStringLiteral("ORDER BY COL.ID");
    else if (!endsWithId.match(orderBy).hasMatch())
        orderBy += QStringLiteral(",COL.ID");
    const QString order = QStringLiteral("SELECT ")
        + (ALimit > 0 ? QStringLiteral("FIRST ") + QString::number(ALimit) + QStringLiteral(" ") : QString())
        + keys.join(QStringLiteral(", ")) + QStringLiteral(" FROM STM_COLLECTION COL ") + AWhere.trimmed()
        + QStringLiteral(" ") + orderBy;
    plan.Sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + order
        + QStringLiteral(") IDS LEFT JOIN STM_COLLECTION COL ON (COL.ID = IDS.ID)");
    plan.OrderSql = order;
    // Only for the whole collection: a filter or a selection finds its records through the
    // WHERE, and reading every row to keep a few costs more than looking those up (the ID
    // lists of a large selection take the engine seconds to apply, once is enough).
    if (plan.AllRecords) {
        const QString rows = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM STM_COLLECTION COL");
        // An order that an index gives: the engine walks the index and reads each row once
        // on its way, quicker than sorting the IDs and reading the rows apart, and the rows
        // come in order, so nothing has to be put in order after.
        if (OrderWalksAnIndex(orderBy))
            plan.Sql = rows + QStringLiteral(" ") + orderBy;
        else
            plan.RowSql = rows;
    }
    return plan;
}

QString ExportPictureFileName(qint64 AId)
{
    return QString::number(AId).rightJustified(7, QLatin1Char('0')) + QStringLiteral(".jpg");
}

QString ExportCellText(const QVariant& AValue, const QString& ADisplayFormat)
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    if (!ADisplayFormat.isEmpty())
        return GridFormatFloat(ADisplayFormat, AValue.toDouble());
    switch (AValue.typeId()) {
    case QMetaType::QDate:
        return AValue.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return AValue.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(AValue.toByteArray());
    default:
        return AValue.toString();
    }
}

namespace {

// A record's keywords as one text: each name trimmed, after a "|" once the text holds
// something, the whole trimmed at the end (FinishKeywords).
void AppendKeyword(QString& AText, const QString& AName)
{
    if (!AText.isEmpty())
        AText += QLatin1Char('|');
    AText += AName.trimmed();
}

void FinishKeywords(QHash<qint64, QString>& ATexts)
{
    for (QString& text : ATexts)
        text = text.trimmed();
}

// The keywords of a batch of records, names in order per record. AStatement is
// KeywordsSql() prepared; AParams its ExportRowBatch IDs.
QHash<qint64, QString> ReadKeywords(TFbStatement& AStatement, TFbTransaction& ATransaction, const QVariantList& AParams)
{
    QHash<qint64, QString> result;
    const TFbResult names = AStatement.Select(ATransaction, AParams);
    for (const QVector<QVariant>& row : names.Rows)
        AppendKeyword(result[row.at(0).toLongLong()], row.at(1).toString());
    FinishKeywords(result);
    return result;
}

qint64 IdOf(const TFbRow& ARow, int AColumn = 0)
{
    qint64 id = 0;
    if (!ARow.Integer(AColumn, id))
        id = ARow.Value(AColumn).toLongLong();
    return id;
}

// The links of every record to a list of names (keywords, statuses), read once by a
// reader of the whole collection: (record ID, the name's place) for each link whose two
// IDs are set and whose name the list holds (as an inner join keeps them), by record.
// AByPlace orders each record's links by the name's place, else keeps the order they
// came in. Holds 8 bytes per link (IDs are INTEGER).
class TAllLinks
{
public:
    // Reads ANamesSql (ID first) through AName, which keeps each row's name and returns
    // its place, then the links of ALinksSql (record ID, name ID).
    TAllLinks(TFbConnection& AConnection, TFbTransaction& ATransaction, const std::atomic_bool* AAbort,
        const QString& ANamesSql, const std::function<qint32(const TFbRow&)>& AName, const QString& ALinksSql,
        bool AByPlace)
    {
        QHash<qint64, qint32> places; // name ID -> place
        {
            std::unique_ptr<TFbCursor> cursor = AConnection.OpenCursor(ANamesSql, {}, &ATransaction, AAbort);
            TFbRow row;
            while (cursor->Fetch(row))
                places.insert(IdOf(row), AName(row));
        }
        std::unique_ptr<TFbCursor> cursor = AConnection.OpenCursor(ALinksSql, {}, &ATransaction, AAbort);
        TFbRow row;
        while (cursor->Fetch(row)) {
            if (row.IsNull(0) || row.IsNull(1))
                continue;
            const auto place = places.constFind(IdOf(row, 1));
            if (place != places.constEnd())
                FLinks.push_back({ qint32(IdOf(row, 0)), *place });
        }
        if (AByPlace)
            std::sort(FLinks.begin(), FLinks.end());
        else
            std::stable_sort(
                FLinks.begin(), FLinks.end(), [](const TLink& A, const TLink& B) { return A.first < B.first; });
    }
    // The places of ARecord's names, in order, to AVisit.
    template <typename TVisit> void ForEach(qint64 ARecord, TVisit AVisit) const
    {
        auto link = std::lower_bound(FLinks.begin(), FLinks.end(), qint32(ARecord),
            [](const TLink& ALink, qint32 AId) { return ALink.first < AId; });
        for (; link != FLinks.end() && link->first == ARecord; ++link)
            AVisit(link->second);
    }

private:
    using TLink = std::pair<qint32, qint32>; // record ID, name's place
    std::vector<TLink> FLinks;
};

// The keywords of every record: the keywords read once in the engine's order of their
// names, which then gives each record's names in the same order as KeywordsSql(). A
// statement per batch of records costs the engine about as much as the rows themselves;
// this costs a read of the links.
class TAllKeywords
{
public:
    TAllKeywords(TFbConnection& AConnection, TFbTransaction& ATransaction, const std::atomic_bool* AAbort)
        : FLinks(
            AConnection, ATransaction, AAbort,
            QStringLiteral("SELECT KEYW.ID, KEYW.NAME FROM STM_KEYWORDS KEYW ORDER BY KEYW.NAME"),
            [this](const TFbRow& ARow) {
                FNames << ARow.Value(1).toString();
                return qint32(FNames.size() - 1);
            },
            QStringLiteral("SELECT LINK.COL_ID, LINK.KEY_ID FROM STM_COL_KEY_LINK LINK"), true)
    { }
    // What ReadKeywords gives for the records of ABatch.
    QHash<qint64, QString> Of(const std::vector<TFbRow>& ABatch) const
    {
        QHash<qint64, QString> result;
        for (const TFbRow& record : ABatch) {
            const qint64 id = IdOf(record);
            FLinks.ForEach(id, [this, &result, id](qint32 APlace) { AppendKeyword(result[id], FNames.at(APlace)); });
        }
        FinishKeywords(result);
        return result;
    }

private:
    QStringList FNames; // by place; filled while FLinks reads
    TAllLinks FLinks;
};

// The system statuses of every record, as the page's STATUS_NAME and STATUS_ID give them:
// LIST over the record's links, which the engine finds through the links' index on the
// record and so takes in the order they are stored, the order a plain read of the links
// gives too; LIST leaves out a NULL and joins the rest with ",".
class TAllStatuses
{
public:
    TAllStatuses(TFbConnection& AConnection, TFbTransaction& ATransaction, const std::atomic_bool* AAbort)
        : FLinks(
            AConnection, ATransaction, AAbort,
            QStringLiteral("SELECT STA.ID, STA.NAME, STA.SYS_INDEX FROM STM_STATUS STA WHERE STA.SYS = 1"),
            [this](const TFbRow& ARow) {
                FNames << (ARow.IsNull(1) ? std::optional<QString>() : ARow.Value(1).toString());
                FIndexes << (ARow.IsNull(2) ? std::optional<QString>() : QString::number(IdOf(ARow, 2)));
                return qint32(FNames.size() - 1);
            },
            QStringLiteral("SELECT LNK.COL_ID, LNK.STA_ID FROM STM_COL_STA_LINK LNK"), false)
    { }
    // The names and the indexes of the records of ABatch, as LIST gives them.
    void Of(const std::vector<TFbRow>& ABatch, QHash<qint64, QString>& ANames, QHash<qint64, QString>& AIndexes) const
    {
        ANames.clear();
        AIndexes.clear();
        const auto list = [](QHash<qint64, QString>& ATexts, qint64 AId, const std::optional<QString>& AValue) {
            if (!AValue)
                return;
            const auto text = ATexts.find(AId);
            if (text == ATexts.end())
                ATexts.insert(AId, *AValue);
            else
                *text += QLatin1Char(',') + *AValue;
        };
        for (const TFbRow& record : ABatch) {
            const qint64 id = IdOf(record);
            FLinks.ForEach(id, [&](qint32 APlace) {
                list(ANames, id, FNames.at(APlace));
                list(AIndexes, id, FIndexes.at(APlace));
            });
        }
    }

private:
    QVector<std::optional<QString>> FNames; // by place; none for NULL, which LIST leaves out
    QVector<std::optional<QString>> FIndexes;
    TAllLinks FLinks;
};

QString IdMarks()
{
    QStringList marks;
    for (int i = 0; i < ExportRowBatch; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

QString KeywordsSql()
{
    return QStringLiteral("SELECT LINK.COL_ID, KEYW.NAME FROM STM_KEYWORDS KEYW INNER JOIN STM_COL_KEY_LINK LINK "
                          "ON (KEYW.ID = LINK.KEY_ID) WHERE LINK.COL_ID IN (")
        + IdMarks() + QStringLiteral(") ORDER BY LINK.COL_ID, KEYW.NAME");
}

} // namespace

QStringList AllStatusesSql()
{
    return { QStringLiteral("SELECT STA.ID, STA.NAME, STA.SYS_INDEX FROM STM_STATUS STA WHERE STA.SYS = 1"),
        QStringLiteral("SELECT LNK.COL_ID, LNK.STA_ID FROM STM_COL_STA_LINK LNK") };
}

QStringList AllKeywordsSql()
{
    return { QStringLiteral("SELECT KEYW.ID, KEYW.NAME FROM STM_KEYWORDS KEYW ORDER BY KEYW.NAME"),
        QStringLiteral("SELECT LINK.COL_ID, LINK.KEY_ID FROM STM_COL_KEY_LINK LINK") };
}

bool ReadExportRecords(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const QStringList&)>& ASink, const std::atomic_bool* AAbort)
{
    return ReadExportRecords(
        AConnection, APlan, [&ASink](const TExportRecord& ARecord) { return ASink(ARecord.Cells); }, AAbort);
}

namespace {

// What a record yields beyond its row (TExportLinkColumn).
struct TRecordLinks
{
    QString Keywords;
    QString StatusNames;
    QString StatusIndexes;
    const QString& Of(int AColumn) const
    {
        return AColumn == elcStatusNames ? StatusNames : AColumn == elcStatusIndexes ? StatusIndexes : Keywords;
    }
};

// A record as the reader hands it over: its row and its links.
using TRowSink = std::function<bool(qint64 AId, const TFbRow& ARow, const TRecordLinks& ALinks)>;

// The rows of ASql (APlan's columns) with their keywords, in ATransaction.
bool ReadRows(TFbConnection& AConnection, TFbTransaction& ATransaction, const QString& ASql, const TExportPlan& APlan,
    const TRowSink& ASink, const std::atomic_bool* AAbort)
{
    const auto aborted = [AAbort] { return AAbort && AAbort->load(); };
    std::unique_ptr<TFbCursor> cursor = AConnection.OpenCursor(ASql, {}, &ATransaction, AAbort);
    std::unique_ptr<TFbStatement> keywordRows
        = APlan.Keywords && !APlan.AllRecords ? AConnection.Prepare(KeywordsSql(), &ATransaction) : nullptr;
    const std::unique_ptr<TAllKeywords> allKeywords = APlan.Keywords && APlan.AllRecords
        ? std::make_unique<TAllKeywords>(AConnection, ATransaction, AAbort)
        : nullptr;
    const std::unique_ptr<TAllStatuses> allStatuses
        = APlan.Columns.contains(elcStatusNames) || APlan.Columns.contains(elcStatusIndexes)
        ? std::make_unique<TAllStatuses>(AConnection, ATransaction, AAbort)
        : nullptr;

    // A reader thread fetches the rows a batch ahead into a short queue while this thread
    // reads their keywords and hands them over, so the engine's reading and the writing
    // overlap. Each fetch and each keyword read takes the connection's lock; the rows stay
    // packed until the writer reads them, so the reader does little beyond the engine's work.
    using TBatch = std::vector<TFbRow>;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TBatch> queue;
    bool readerDone = false;
    bool stopReader = false;
    std::exception_ptr readerError;
    std::thread reader([&] {
        try {
            TBatch batch;
            batch.reserve(ExportRowBatch);
            TFbRow row;
            const auto push = [&] {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopReader || queue.size() < 8; });
                if (stopReader)
                    return false;
                queue.push_back(std::move(batch));
                batch = TBatch();
                batch.reserve(ExportRowBatch);
                changed.notify_all();
                return true;
            };
            bool more = true;
            while (more && cursor->Fetch(row)) {
                batch.push_back(std::move(row));
                row = TFbRow();
                if (batch.size() == size_t(ExportRowBatch))
                    more = push();
            }
            if (more && !batch.empty())
                push();
        } catch (...) {
            readerError = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex);
        readerDone = true;
        changed.notify_all();
    });
    // Whatever way this function is left, the reader ends before the cursor goes.
    struct TJoin
    {
        std::thread& Thread;
        std::mutex& Mutex;
        std::condition_variable& Changed;
        bool& Stop;
        ~TJoin()
        {
            {
                std::lock_guard<std::mutex> lock(Mutex);
                Stop = true;
            }
            Changed.notify_all();
            Thread.join();
        }
    } join { reader, mutex, changed, stopReader };

    QVariantList params;
    QHash<qint64, QString> statusNames;
    QHash<qint64, QString> statusIndexes;
    TRecordLinks links;
    for (;;) {
        TBatch batch;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return readerDone || !queue.empty(); });
            if (queue.empty()) {
                if (readerError)
                    std::rethrow_exception(readerError);
                break;
            }
            batch = std::move(queue.front());
            queue.pop_front();
            changed.notify_all();
        }
        QHash<qint64, QString> keywords;
        if (keywordRows) {
            params.clear();
            for (int i = 0; i < ExportRowBatch; ++i) // the last batch repeats its last ID
                params << QVariant(IdOf(batch.at(qMin<size_t>(size_t(i), batch.size() - 1))));
            keywords = ReadKeywords(*keywordRows, ATransaction, params);
        } else if (allKeywords) {
            keywords = allKeywords->Of(batch);
        }
        if (allStatuses)
            allStatuses->Of(batch, statusNames, statusIndexes);
        for (const TFbRow& row : batch) {
            const qint64 id = IdOf(row);
            links.Keywords = keywords.value(id);
            links.StatusNames = statusNames.value(id);
            links.StatusIndexes = statusIndexes.value(id);
            if (!ASink(id, row, links) || aborted())
                return false;
        }
    }
    return !cursor->Aborted() && !aborted();
}

QStringList CellFormats(const TExportPlan& APlan)
{
    // Written as the grid shows them: money with two decimals.
    QStringList formats;
    for (const QString& field : APlan.Fields)
        formats << CollectionFieldDisplayFormat(field);
    return formats;
}

bool IsAscii(QByteArrayView AText)
{
    for (const char c : AText)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool ReadExportRecords(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const TExportRecord&)>& ASink, const std::atomic_bool* AAbort)
{
    // One read-only transaction for the rows and their keywords.
    std::unique_ptr<TFbTransaction> transaction = AConnection.StartReadTransaction();
    const QStringList formats = CellFormats(APlan);
    const int statusNameIndex = int(APlan.Fields.indexOf(QStringLiteral("STATUS_NAME")));
    TExportRecord record;
    QStringList& cells = record.Cells;
    return ReadRows(
        AConnection, *transaction, APlan.Sql, APlan,
        [&](qint64 AId, const TFbRow& ARow, const TRecordLinks& ALinks) {
            cells.clear();
            for (int i = 0; i < APlan.Fields.size(); ++i) {
                const int column = APlan.Columns.at(i);
                QString text = column < 0 ? ALinks.Of(column) : ExportCellText(ARow.Value(column), formats.at(i));
                if (i == statusNameIndex)
                    text.replace(QLatin1Char(','), QLatin1Char('/'));
                cells << text;
            }
            record.Id = AId;
            record.Picture.clear();
            if (APlan.PictureColumn >= 0 && !ARow.IsNull(APlan.PictureColumn))
                record.Picture = ARow.Value(APlan.PictureColumn).toByteArray();
            record.HasPicture = !record.Picture.isEmpty();
            return ASink(record);
        },
        AAbort);
}

namespace {

// The records as TExportUtf8Record for ASink.
TRowSink Utf8RecordSink(const TExportPlan& APlan, const std::function<bool(const TExportUtf8Record&)>& ASink)
{
    struct TState
    {
        QStringList Formats;
        int StatusNameIndex = -1;
        TExportUtf8Record Record;
    };
    const auto state = std::make_shared<TState>();
    state->Formats = CellFormats(APlan);
    state->StatusNameIndex = int(APlan.Fields.indexOf(QStringLiteral("STATUS_NAME")));
    state->Record.Cells.resize(APlan.Fields.size());
    return [state, &APlan, &ASink](qint64 AId, const TFbRow& ARow, const TRecordLinks& ALinks) {
        for (int i = 0; i < APlan.Fields.size(); ++i) {
            QByteArray& cell = state->Record.Cells[i];
            const QString& format = state->Formats.at(i);
            const int column = APlan.Columns.at(i);
            QByteArrayView text;
            qint64 number = 0;
            // The bytes ExportCellText(...).toUtf8() gives, without a QVariant and a QString
            // for each value where the bytes are already those: plain text and whole
            // numbers, the bulk of a collection.
            if (column < 0)
                cell = ALinks.Of(column).toUtf8();
            else if (ARow.IsNull(column))
                cell.clear();
            else if (format.isEmpty() && ARow.Text(column, text))
                cell = IsAscii(text) ? QByteArray::fromRawData(text.data(), text.size())
                                     : QString::fromUtf8(text).toUtf8();
            else if (format.isEmpty() && ARow.Integer(column, number))
                cell = QByteArray::number(number);
            else
                cell = ExportCellText(ARow.Value(column), format).toUtf8();
            if (i == state->StatusNameIndex)
                cell.replace(',', '/');
        }
        state->Record.Id = AId;
        return ASink(state->Record);
    };
}

} // namespace

bool ReadExportRecordsUtf8(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const TExportUtf8Record&)>& ASink, const std::atomic_bool* AAbort)
{
    std::unique_ptr<TFbTransaction> transaction = AConnection.StartReadTransaction();
    return ReadRows(AConnection, *transaction, APlan.Sql, APlan, Utf8RecordSink(APlan, ASink), AAbort);
}

bool ReadExportRecordsStored(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<void(const QVector<qint64>&)>& AOrder,
    const std::function<bool(const TExportUtf8Record&)>& ASink, const std::atomic_bool* AAbort)
{
    std::unique_ptr<TFbTransaction> transaction = AConnection.StartReadTransaction(TFbIsolation::Snapshot);
    QVector<qint64> ids;
    {
        std::unique_ptr<TFbCursor> cursor = AConnection.OpenCursor(APlan.OrderSql, {}, transaction.get(), AAbort);
        TFbRow row;
        while (cursor->Fetch(row))
            ids.append(IdOf(row));
        if (cursor->Aborted())
            return false;
    }
    AOrder(ids);
    ids = QVector<qint64>(); // AOrder keeps what it needs
    return ReadRows(AConnection, *transaction, APlan.RowSql, APlan, Utf8RecordSink(APlan, ASink), AAbort);
}
