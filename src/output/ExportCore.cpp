#include "output/ExportCore.h"

#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraDatabaseSchema.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <memory>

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
    if (AName == QLatin1String("STATUS_ID"))
        return QStringLiteral("STA.STA_ID");
    if (AName == QLatin1String("STATUS_NAME"))
        return QStringLiteral("STA.STA_NAME");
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
    // A field of the view that the list does not name gets its own name as caption, so
    // that the header still has one cell per value cell.
    return AName;
}

bool MentionsWord(const QString& AText, const QString& AWord)
{
    return QRegularExpression(QStringLiteral("\\b") + AWord + QStringLiteral("\\b")).match(AText).hasMatch();
}

const QString StatusJoin = QStringLiteral(
    "LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS STA_NAME "
    "FROM STM_COL_STA_LINK LNK INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM STM_STATUS WHERE SYS = 1) STA "
    "ON (LNK.STA_ID = STA.ID) GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) ");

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
    const QString& AOrderBy, int ALimit)
{
    TExportPlan plan;
    QStringList columns { QStringLiteral("COL.ID") };
    bool statusJoin = false;
    for (const QString& field : AFields) {
        if (field.isEmpty() || field == Image)
            continue;
        plan.Fields << field;
        plan.Captions << CaptionOf(field, AList);
        if (field == Keywords) {
            plan.Columns << -1;
            plan.Keywords = true;
            continue;
        }
        const QString expression = ValueExpression(field);
        statusJoin = statusJoin || expression.startsWith(QLatin1String("STA."));
        plan.Columns << int(columns.size());
        columns << expression + QStringLiteral(" AS C") + QString::number(columns.size());
    }
    // The page's ORDER BY may name its computed columns by their aliases.
    for (const QString& name : ComputedNames())
        if (MentionsWord(AOrderBy, name))
            columns << ComputedExpression(name) + QStringLiteral(" AS ") + name;
    statusJoin = statusJoin || MentionsWord(AOrderBy, QStringLiteral("STATUS_ID"))
        || MentionsWord(AOrderBy, QStringLiteral("STATUS_NAME")) || MentionsWord(AOrderBy, QStringLiteral("STA"))
        || MentionsWord(AWhere, QStringLiteral("STA"));

    QString orderBy = AOrderBy.trimmed();
    static const QRegularExpression endsWithId(
        QStringLiteral("\\bCOL\\.ID(\\s+(ASC|DESC))?$"), QRegularExpression::CaseInsensitiveOption);
    if (orderBy.isEmpty())
        orderBy = QStringLiteral("ORDER BY COL.ID");
    else if (!endsWithId.match(orderBy).hasMatch())
        orderBy += QStringLiteral(",COL.ID");

    plan.Sql = QStringLiteral("SELECT ")
        + (ALimit > 0 ? QStringLiteral("FIRST ") + QString::number(ALimit) + QStringLiteral(" ") : QString())
        + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM STM_COLLECTION COL ")
        + (statusJoin ? StatusJoin : QString()) + AWhere.trimmed() + QStringLiteral(" ") + orderBy;
    return plan;
}

QString ExportCellText(const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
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

// Keywords of a batch of records: one query for them all, names in order per record.
QHash<qint64, QString> ReadKeywords(
    TFbConnection& AConnection, TFbTransaction& ATransaction, const QVector<QVector<QVariant>>& ARows)
{
    QStringList ids;
    for (const QVector<QVariant>& row : ARows)
        ids << QString::number(row.at(0).toLongLong());
    QHash<qint64, QString> result;
    if (ids.isEmpty())
        return result;
    const TFbResult names = AConnection.Select(
        QStringLiteral("SELECT LINK.COL_ID, KEYW.NAME FROM STM_KEYWORDS KEYW INNER JOIN STM_COL_KEY_LINK LINK "
                       "ON (KEYW.ID = LINK.KEY_ID) WHERE LINK.COL_ID IN (")
            + ids.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY LINK.COL_ID, KEYW.NAME"),
        {}, &ATransaction);
    for (const QVector<QVariant>& row : names.Rows) {
        QString& text = result[row.at(0).toLongLong()];
        if (!text.isEmpty())
            text += QLatin1Char('|');
        text += row.at(1).toString().trimmed();
    }
    for (QString& text : result)
        text = text.trimmed();
    return result;
}

} // namespace

bool ReadExportRecords(TFbConnection& AConnection, const TExportPlan& APlan,
    const std::function<bool(const QStringList&)>& ASink, const std::atomic_bool* AAbort)
{
    // One read-only transaction for the records and their keywords, so both see the same
    // state of the collection.
    std::unique_ptr<TFbTransaction> transaction = AConnection.StartReadTransaction();
    std::unique_ptr<TFbCursor> cursor = AConnection.OpenCursor(APlan.Sql, {}, transaction.get(), AAbort);
    const int statusNameIndex = APlan.Fields.indexOf(QStringLiteral("STATUS_NAME"));
    const int batchSize = APlan.Keywords ? 1000 : 1;
    QVector<QVector<QVariant>> batch;
    batch.reserve(batchSize);

    const auto flush = [&]() -> bool {
        QHash<qint64, QString> keywords;
        if (APlan.Keywords)
            keywords = ReadKeywords(AConnection, *transaction, batch);
        QStringList cells;
        for (const QVector<QVariant>& row : batch) {
            cells.clear();
            for (int i = 0; i < APlan.Fields.size(); ++i) {
                const int column = APlan.Columns.at(i);
                if (column < 0) {
                    cells << keywords.value(row.at(0).toLongLong());
                    continue;
                }
                QString text = ExportCellText(row.at(column));
                if (i == statusNameIndex)
                    text.replace(QLatin1Char(','), QLatin1Char('/'));
                cells << text;
            }
            if (!ASink(cells))
                return false;
        }
        batch.clear();
        return true;
    };

    QVector<QVariant> row;
    while (cursor->Fetch(row)) {
        batch.append(row);
        if (batch.size() >= batchSize && !flush())
            return false;
        if (AAbort && AAbort->load())
            return false;
    }
    if (cursor->Aborted() || (AAbort && AAbort->load()))
        return false;
    return flush();
}
