#include "browse/CollectionQueryBuilder.h"

#include "browse/CollectionFields.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "framework/TesFunctions.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString Head(const QString& AIdExpr, const QString& ACountExpr, const QString& ANameExpr, const QString& AFrom)
{
    return QStringLiteral("SELECT   0 AS CHECKED,   1 AS SORT,   ") + AIdExpr + QStringLiteral(" AS ID,   COUNT(")
        + ACountExpr + QStringLiteral(") AS REC_COUNT,   ") + ANameExpr + QStringLiteral(" AS NAME FROM   ") + AFrom;
}

const QRegularExpression& PlainColumnName()
{
    static const QRegularExpression expression(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    return expression;
}

const QString StaLinkIn = QStringLiteral(" (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (");
const QString NoStatus = QStringLiteral(" (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK))) ");
const QString OrNoStatus = QStringLiteral(" OR (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK)))) ");
const QString KeyLinkIn = QStringLiteral(" (COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK WHERE KEY_ID IN (");
const QString NoKeyword = QStringLiteral(" (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK))) ");
const QString OrNoKeyword = QStringLiteral(" OR (NOT(COL.ID IN (SELECT COL_ID FROM STM_COL_KEY_LINK)))) ");

QString JoinIds(const QList<int>& AIds)
{
    QStringList items;
    for (int id : AIds)
        items << QString::number(id);
    return items.join(QLatin1Char(','));
}

// Country and keyword IDs go into the statement unquoted; only integers may pass.
bool IsIntegerText(const QString& AText)
{
    bool ok = false;
    AText.toLongLong(&ok);
    return ok;
}

QString YearColumn(int AItem)
{
    return AItem == 1 ? QStringLiteral(" COL.EXPIRY_YEAR ") : QStringLiteral(" COL.ISSUED_YEAR ");
}

QString DateColumn(int AItem)
{
    switch (AItem) {
    case 1:
        return QStringLiteral(" COL.EXPIRY_DATE ");
    case 2:
        return QStringLiteral(" COL.POSTMARK_DATE ");
    case 3:
        return QStringLiteral(" COL.PURCHASE_DATE ");
    case 4:
        return QStringLiteral(" COL.RECORD_ADDED ");
    case 5:
        return QStringLiteral(" COL.RECORD_LAST_EDIT ");
    default:
        return QStringLiteral(" COL.ISSUED_DATE ");
    }
}

QString Equals(const QString& AColumn, const QString& AText)
{
    return QStringLiteral(" (") + AColumn + QStringLiteral(" = ") + QuotedStr(AText) + QStringLiteral(") ");
}

QString Between(const QString& AColumn, const QString& AFrom, const QString& ATo)
{
    return QStringLiteral(" (") + AColumn + QStringLiteral(" BETWEEN ") + QuotedStr(AFrom) + QStringLiteral(" AND ")
        + QuotedStr(ATo) + QStringLiteral(") ");
}

QString YearItem(const TCollectionFilterState& AState)
{
    const QString from = AState.YearFrom.trimmed();
    const QString to = AState.YearTo.trimmed();
    const QString column = YearColumn(AState.YearColumn);
    if (!from.isEmpty() && !to.isEmpty()) {
        if (to.toLongLong() > from.toLongLong())
            return Between(column, from, to);
        if (to == from)
            return Equals(column, from);
        return Between(column, to, from);
    }
    if (!from.isEmpty())
        return Equals(column, from);
    if (!to.isEmpty())
        return Equals(column, to);
    return QString();
}

QStringList DateItems(const TCollectionFilterState& AState)
{
    const QString date1 = AState.Date1.trimmed();
    const QString date2 = AState.Date2.trimmed();
    if (!date1.isEmpty() && !date2.isEmpty() && AState.DateColumn1 == AState.DateColumn2)
        return { Between(DateColumn(AState.DateColumn1), date1, date2) };
    QStringList items;
    if (!date1.isEmpty())
        items << Equals(DateColumn(AState.DateColumn1), date1);
    if (!date2.isEmpty())
        items << Equals(DateColumn(AState.DateColumn2), date2);
    return items;
}

// Whether AExpression is a plain column of the collection ("COL.NAME" or "NAME") whose own
// collation already compares without regard to case in the open file.
bool CaseInsensitiveColumn(const QString& AExpression)
{
    QString column = AExpression.trimmed();
    if (column.startsWith(QLatin1String("COL.")))
        column = column.mid(4);
    return DMVelora && PlainColumnName().match(column).hasMatch() && DMVelora->ColumnIsCaseInsensitive(column);
}

// " COLLATE UNICODE_CI LIKE " and the quoted pattern of a typed text between APrefix and
// ASuffix ("%" or nothing), for the searched expression AExpression. A column that is
// case-insensitive by its own collation is compared as it is: an added COLLATE would keep
// the engine off the column's index, and a begins-with search on the name is then a scan
// of every record. A "%" or "_" the user typed matches itself: it is escaped, and the
// ESCAPE clause follows only then, so ordinary texts keep their plain form.
QString LikeTyped(const QString& AExpression, const QString& APrefix, const QString& AText, const QString& ASuffix,
    bool ATrim = false)
{
    QString text;
    bool escaped = false;
    for (const QChar c : AText) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            text += QLatin1Char('\\');
            escaped = true;
        }
        text += c;
    }
    QString pattern = APrefix + text + ASuffix;
    if (ATrim)
        pattern = pattern.trimmed();
    QString result
        = (CaseInsensitiveColumn(AExpression) ? QStringLiteral(" LIKE ") : QStringLiteral(" COLLATE UNICODE_CI LIKE "))
        + QuotedStr(pattern);
    if (escaped)
        result += QStringLiteral(" ESCAPE '\\'");
    return result;
}

bool IsCatalogNumberParameter(const QString& AName)
{
    return AName == QLatin1String("Michel No.") || AName == QLatin1String("Stanley G. No.")
        || AName == QLatin1String("Scott No.") || AName == QLatin1String("Catalog No.");
}

QString QuickFilterItem(const TQuickFilterRow& ARow)
{
    const bool fromText = ARow.TextVisible && !ARow.Text.trimmed().isEmpty();
    const bool fromCheck = !fromText && ARow.CheckVisible && !ARow.CheckText.trimmed().isEmpty();
    if (!ARow.IsParameter || (!fromText && !fromCheck))
        return QString();
    const QString& field = ARow.ParameterFieldName;
    if (fromText) {
        const QString like = IsCatalogNumberParameter(ARow.ParameterName)
            ? LikeTyped(field, QStringLiteral("%"), ARow.Text, QStringLiteral("%"), true)
            : LikeTyped(field, QString(), ARow.Text, QStringLiteral("%"), true);
        return QStringLiteral(" (") + field + like + QStringLiteral(") ");
    }

    const bool byId = ARow.ParameterName == QLatin1String("Country") || ARow.ParameterName == QLatin1String("Keyword");
    QStringList values;
    for (const QString& value : ARow.CheckValues) {
        if (!byId)
            values << QuotedStr(value);
        else if (IsIntegerText(value.trimmed()))
            values << value.trimmed();
    }
    if (values.isEmpty())
        return QString();
    const QString list = values.join(QLatin1Char(','));
    if (ARow.ParameterName == QLatin1String("Country"))
        return QStringLiteral(" (COL.COU_ID IN (") + list + QStringLiteral(")) ");
    if (ARow.ParameterName == QLatin1String("Keyword"))
        return QStringLiteral(" (COL.ID IN ")
            + QStringLiteral("(SELECT    COL_ID FROM    STM_COL_KEY_LINK K_LINK  WHERE    (KEY_ID IN (") + list
            + QStringLiteral("))) ") + QStringLiteral(")");
    return QStringLiteral(" (") + field + QStringLiteral(" IN (") + list + QStringLiteral(")) ");
}

} // namespace

QString BuildStatusClause(const QList<int>& ACheckedStatusIds)
{
    if (ACheckedStatusIds.contains(StatusAllId))
        return QString();
    QList<int> ids;
    bool undefined = false;
    for (int id : ACheckedStatusIds) {
        if (id == StatusUndefinedId)
            undefined = true;
        else
            ids << id;
    }
    if (!ids.isEmpty()) {
        const QString clause = StaLinkIn + JoinIds(ids) + QStringLiteral("))) ");
        return undefined ? QStringLiteral(" (") + clause + OrNoStatus : clause;
    }
    return undefined ? NoStatus : QString();
}

QString ViewByColumn(int AViewByIndex)
{
    const TCollectionField* field = GroupableField(AViewByIndex);
    if (!field || field->Column.isEmpty())
        return QString();
    return QStringLiteral("COL.") + field->Column;
}

QString BuildViewByClause(int AViewByIndex, const QVector<TViewByCheck>& AChecks)
{
    const TCollectionField* field = GroupableField(AViewByIndex);
    if (!field)
        return QString();
    QStringList list;
    bool undefined = false;
    for (const TViewByCheck& check : AChecks) {
        if (check.IsAll())
            return QString();
        if (check.IsUndefined()) {
            undefined = true;
            continue;
        }
        if (field->GroupKind == gkCountry || field->GroupKind == gkKeywords) {
            if (IsIntegerText(check.Id.trimmed()))
                list << check.Id.trimmed();
        } else if (field->GroupKind == gkValue) {
            // The row of empty texts keeps exactly the empty texts it counts; the records
            // without a value are the undefined row's.
            list << QuotedStr(check.Id);
        } else if (check.Id.isEmpty()) {
            // No year row is empty: such a check stands for the records without a year.
            undefined = true;
        } else if (IsIntegerText(check.Id.trimmed())) {
            // A year compared as a number, so that its index answers; no other text can
            // be a year.
            list << QuotedStr(check.Id.trimmed());
        }
    }
    if (field->GroupKind == gkKeywords) {
        if (list.isEmpty())
            return undefined ? NoKeyword : QString();
        const QString clause = KeyLinkIn + list.join(QLatin1Char(',')) + QStringLiteral("))) ");
        return undefined ? QStringLiteral(" (") + clause + OrNoKeyword : clause;
    }
    // A missing text value and an empty one are both "undefined"; a number is only missing.
    const QString empty = QStringLiteral("''");
    if (undefined && field->GroupKind == gkValue && !list.contains(empty))
        list << empty;
    if (list.isEmpty() && !undefined)
        return QString();
    const QString column = ViewByColumn(AViewByIndex);
    QStringList items;
    if (!list.isEmpty())
        items << column + QStringLiteral(" IN (") + list.join(QLatin1Char(',')) + QStringLiteral(")");
    if (undefined)
        items << column + QStringLiteral(" IS NULL");
    return QStringLiteral(" (") + items.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

QString BuildViewByClauseWithCoalesce(int AViewByIndex, const QVector<TViewByCheck>& AChecks)
{
    if (AViewByIndex < 0 || AViewByIndex > vbLast)
        return QString();
    QStringList list;
    bool undefinedKeywords = false;
    for (const TViewByCheck& check : AChecks) {
        if (check.IsAll())
            return QString();
        if (check.IsUndefined()) {
            if (AViewByIndex == vbCountry)
                list << QStringLiteral("-1");
            else if (AViewByIndex == vbKeywords)
                undefinedKeywords = true;
            else
                list << QStringLiteral("''");
            continue;
        }
        if (AViewByIndex == vbCountry || AViewByIndex == vbKeywords) {
            if (IsIntegerText(check.Id.trimmed()))
                list << check.Id.trimmed();
        } else {
            list << QuotedStr(check.Id);
        }
    }
    if (list.isEmpty())
        return undefinedKeywords ? NoKeyword : QString();
    const QString items = list.join(QLatin1Char(','));
    if (AViewByIndex == vbCountry)
        return QStringLiteral(" (COALESCE(") + ViewByColumn(vbCountry) + QStringLiteral(", -1) IN (") + items
            + QStringLiteral(")) ");
    if (AViewByIndex == vbKeywords) {
        const QString clause = KeyLinkIn + items + QStringLiteral("))) ");
        return undefinedKeywords ? QStringLiteral(" (") + clause + OrNoKeyword : clause;
    }
    return QStringLiteral(" (COALESCE(") + ViewByColumn(AViewByIndex) + QStringLiteral(", '') IN (") + items
        + QStringLiteral(")) ");
}

QString BuildFieldListClause(const TCollectionFilterState& AState)
{
    QStringList items;
    const QString year = YearItem(AState);
    if (!year.isEmpty())
        items << year;
    items << DateItems(AState);
    for (const TQuickFilterRow& row : AState.QuickFilter) {
        const QString item = QuickFilterItem(row);
        if (!item.isEmpty())
            items << item;
    }
    return items.join(QStringLiteral(" AND "));
}

QString BuildStatusFilterClause(const QList<int>& AStatusIds)
{
    if (AStatusIds.isEmpty())
        return QString();
    return StaLinkIn + JoinIds(AStatusIds) + QStringLiteral("))) ");
}

QString BuildSearchClause(const QString& AText, const QString& APlaceholder, int AField)
{
    const QString text = AText.trimmed();
    if (text.isEmpty() || text == APlaceholder || AField < 0 || (AField > 0 && !SearchableField(AField)))
        return QString();
    auto pattern = [&](const TCollectionField* AField) {
        return AField->SearchContains
            ? LikeTyped(AField->SearchExpression, QStringLiteral("%"), text, QStringLiteral("%"))
            : LikeTyped(AField->SearchExpression, QString(), text, QStringLiteral("%"));
    };
    if (AField > 0) {
        const TCollectionField* field = SearchableField(AField);
        return QStringLiteral(" (") + field->SearchExpression + QStringLiteral(" ") + pattern(field)
            + QStringLiteral(") ");
    }
    // Every field, each in parentheses; an expression (not a plain column) in a pair of its own.
    QStringList items;
    for (const TCollectionField* field : SearchableFields()) {
        const QString& searched = field->SearchExpression;
        const bool plain = searched.startsWith(QStringLiteral("COL."))
            && PlainColumnName().match(searched.mid(QStringLiteral("COL.").size())).hasMatch();
        const QString expression
            = plain ? field->SearchExpression : QStringLiteral("(") + field->SearchExpression + QStringLiteral(")");
        items << QStringLiteral("(") + expression + QStringLiteral(" ") + pattern(field) + QStringLiteral(")");
    }
    return QStringLiteral("(") + items.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
}

// The links are joined to their records to drop links whose record is gone and to apply
// AWhere. Without a WHERE text every record is read anyway: the join then hashes the
// links ("+ 0" on both sides keeps it off the indexes) and reads the collection once in
// file order, instead of looking up and decompressing a record for each of a million
// links. A WHERE text may be selective (a name through its index): there the records it
// keeps look up their links.
QString BuildLinkGroupCountsSql(const QString& AColumnsHead, bool ATextIds, const QString& ALinkTable,
    const QString& AKeyColumn, const QString& ANamedTable, bool AJoinRecords, const QString& AWhere)
{
    const bool filtered = !AWhere.trimmed().isEmpty();
    QString join;
    if (filtered)
        join = QStringLiteral("INNER JOIN STM_COLLECTION COL ON (COL.ID = LNK.COL_ID) ");
    else if (AJoinRecords)
        join = QStringLiteral("INNER JOIN STM_COLLECTION COL ON (COL.ID + 0 = LNK.COL_ID + 0) ");
    return QStringLiteral("SELECT   ") + AColumnsHead
        + (ATextIds ? QStringLiteral("CAST(NAMED.ID AS VARCHAR(10))") : QStringLiteral("NAMED.ID"))
        + QStringLiteral(" AS ID,   GRP.REC_COUNT AS REC_COUNT,   NAMED.NAME AS NAME FROM   (SELECT LNK.%1 + 0 AS "
                         "KEY_ID, COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM %2 LNK ")
              .arg(AKeyColumn, ALinkTable)
        + join + AWhere
        + QStringLiteral("GROUP BY 1) GRP   INNER JOIN %1 NAMED ON (NAMED.ID = GRP.KEY_ID) WHERE NAMED.NAME IS NOT "
                         "NULL ")
              .arg(ANamedTable);
}

QString BuildIntegerGroupCountsSql(const QString& AColumnsHead, const QString& AColumn, const QString& AWhere)
{
    return QStringLiteral("SELECT   ") + AColumnsHead
        + QStringLiteral("CAST(GRP.KEY_VALUE AS VARCHAR(50)) AS ID,   GRP.REC_COUNT AS REC_COUNT,   "
                         "CAST(GRP.KEY_VALUE AS VARCHAR(50)) AS NAME FROM   (SELECT %1 + 0 AS KEY_VALUE, COUNT(%1) AS "
                         "REC_COUNT FROM STM_COLLECTION COL ")
              .arg(AColumn)
        + AWhere + QStringLiteral("GROUP BY 1) GRP WHERE GRP.REC_COUNT > 0 ");
}

// Values up to this many bytes are grouped by their bytes; longer ones by their record.
constexpr int ShortTextBytes = 64;
// The probes of the held-values index one grouping may take before it reads the records
// all the same (the engine allows 1024 steps of recursion).
constexpr int HeldValueProbes = 1000;

QString BuildTextGroupCountsSql(
    const QString& AColumnsHead, const QString& AColumn, const QString& AWhere, bool AHeldValuesIndexed)
{
    // A column no record holds a value in: the records are read only when a walk through
    // the held-values index finds one whose key has the column's bit. Each probe takes the
    // lowest key from a bound on, through the index; a key without the bit sends the next
    // probe to the next key above it that has the bit. The walk thus steps only through the
    // combinations of the columns above the bit that the records hold, and stops at the
    // first key with the bit.
    const qint64 bit = AHeldValuesIndexed ? VeloraHeldValueBit(AColumn) : 0;
    QString probe;
    QString records = QStringLiteral("STM_COLLECTION COL ");
    if (bit > 0) {
        const QString& key = VeloraHeldValuesKey();
        probe = QStringLiteral("WITH RECURSIVE PRB (MASK, STEP) AS (SELECT (SELECT FIRST 1 %1 FROM STM_COLLECTION "
                               "WHERE %1 >= %2 ORDER BY %1), 1 FROM RDB$DATABASE UNION ALL SELECT (SELECT FIRST 1 %1 "
                               "FROM STM_COLLECTION WHERE %1 >= BIN_OR(PRB.MASK, %3) + 1 ORDER BY %1), PRB.STEP + 1 "
                               "FROM PRB WHERE BIN_AND(PRB.MASK, %2) = 0 AND PRB.STEP < %4) ")
                    .arg(key)
                    .arg(bit)
                    .arg(bit - 1)
                    .arg(HeldValueProbes);
        // The outer join reads the records only for the row the walk gives (an inner join
        // may be planned the other way round); the WHERE text still reaches their indexes.
        records = QStringLiteral("(SELECT FIRST 1 1 AS HELD FROM PRB WHERE BIN_AND(PRB.MASK, %1) <> 0 OR PRB.STEP >= "
                                 "%2) HLD LEFT JOIN STM_COLLECTION COL ON (1 = 1) ")
                      .arg(bit)
                      .arg(HeldValueProbes);
    }
    const QString where = WhereAnd(AWhere, QStringLiteral("(COL.%1 IS NOT NULL)").arg(AColumn));
    // Grouped first by the bytes, a narrow key the engine compares as it is, where the
    // column's collation builds a wide key for every record; a longer value by its record,
    // read again afterwards. The union hands the sort only these two columns: a sort over
    // the table itself carries every column it reads at its declared width. The few groups
    // are then counted by their whole bytes (SPL: one row a spelling) and merged under the
    // column's collation (GRP); each shows the spelling the most records hold, of equally
    // many the first by bytes (the count, turned round so that more comes first, leads the
    // bytes the least of which is taken).
    const int bytes = qMax(1, VeloraTextSize(QStringLiteral("STM_COLLECTION"), AColumn)) * 4;
    return probe + QStringLiteral("SELECT   ") + AColumnsHead
        + QStringLiteral(
            "GRP.NAME AS ID,   GRP.REC_COUNT AS REC_COUNT,   GRP.NAME AS NAME FROM   (SELECT CAST(CAST(SUBSTRING("
            "MIN(SPL.SPELLING) FROM 19) AS VARCHAR(%3) CHARACTER SET UTF8) AS TYPE OF COLUMN STM_COLLECTION.%1) AS "
            "NAME, SUM(SPL.REC_COUNT) AS REC_COUNT FROM (SELECT CAST(CAST(VAL.BYTES AS VARCHAR(%3) CHARACTER SET UTF8) "
            "AS TYPE OF COLUMN STM_COLLECTION.%1) AS NAME, SUM(VAL.REC_COUNT) AS REC_COUNT, CAST(LPAD(CAST("
            "999999999999999999 - SUM(VAL.REC_COUNT) AS VARCHAR(18)), 18, '0') AS VARCHAR(18) CHARACTER SET OCTETS) "
            "|| VAL.BYTES AS SPELLING FROM (SELECT COALESCE(BYT.BYTES, CAST(REC.%1 AS VARCHAR(%3) CHARACTER SET "
            "OCTETS)) AS BYTES, BYT.REC_COUNT FROM (SELECT LST.BYTES, LST.REC_ID, COUNT(*) AS REC_COUNT FROM (SELECT "
            "CASE WHEN OCTET_LENGTH(COL.%1) <= %2 THEN CAST(COL.%1 AS VARCHAR(%2) CHARACTER SET OCTETS) END AS BYTES, "
            "CASE WHEN OCTET_LENGTH(COL.%1) > %2 THEN COL.ID END AS REC_ID FROM ")
              .arg(AColumn)
              .arg(ShortTextBytes)
              .arg(bytes)
        + records + where
        + QStringLiteral("UNION ALL SELECT NULL, NULL FROM RDB$DATABASE WHERE 1 = 0) LST GROUP BY 1, 2) BYT LEFT JOIN "
                         "STM_COLLECTION REC ON (REC.ID = BYT.REC_ID)) VAL GROUP BY VAL.BYTES) SPL GROUP BY SPL.NAME) "
                         "GRP ");
}

QString BuildMainFilter(const TCollectionFilterState& AState)
{
    // The builder's text is enclosed, so that an OR or NOT of it cannot reach the other
    // groups.
    const QString builder = AState.FilterBuilderEnabled && !AState.FilterBuilderText.trimmed().isEmpty()
        ? QStringLiteral("(") + AState.FilterBuilderText.trimmed() + QStringLiteral(")")
        : QString();
    const QString groups[] = {
        BuildStatusClause(AState.CheckedStatusIds),
        BuildViewByClause(AState.ViewByIndex, AState.ViewByChecks),
        BuildFieldListClause(AState),
        BuildStatusFilterClause(AState.StatusFilterIds),
        BuildSearchClause(AState.SearchText, AState.SearchPlaceholder, AState.SearchField),
        builder,
    };
    QString result;
    for (const QString& group : groups) {
        if (group.trimmed().isEmpty())
            continue;
        result += (result.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + group;
    }
    return result;
}

bool IsComputedSortColumn(const QString& AName)
{
    return AName == QLatin1String("NAME_YEAR") || AName == QLatin1String("INDEX_AUTO_SHOW")
        || AName == QLatin1String("STATUS_ID") || AName == QLatin1String("STATUS_NAME");
}

QString BuildOrderBy(const QStringList& ASortFields, const QStringList& ADescFields)
{
    QString result;
    for (const QString& field : ASortFields) {
        const QString key = field.trimmed().toUpper();
        if (!PlainColumnName().match(key).hasMatch())
            continue;
        QString item = IsComputedSortColumn(key) ? key : QStringLiteral("COL.") + key;
        if (ADescFields.contains(key, Qt::CaseInsensitive))
            item += QStringLiteral(" DESC ");
        result += (result.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(",")) + item;
    }
    return result;
}

QString BuildCountSql(const QString& AWhere)
{
    return QStringLiteral("SELECT   COUNT(COL.ID) AS REC_COUNT FROM   STM_COLLECTION COL ") + AWhere;
}

namespace {

// The search texts, with their records when AWithRecords. The texts lead: "+ 0" keeps the
// engine from reading every record first and looking up its texts, so only the matches'
// records are fetched, each by its key.
QString SearchTextsFrom(bool AWithRecords)
{
    return VeloraSearchTextTable
        + (AWithRecords ? QStringLiteral(" S INNER JOIN STM_COLLECTION COL ON (COL.ID = S.COL_ID + 0) ")
                        : QStringLiteral(" S "));
}

// AWhere (empty, or " WHERE " and its groups) and the search's match.
} // namespace

TSearchTextFilter BuildSearchTextFilter(const TCollectionFilterState& AState)
{
    if (!AState.SearchTextsKept || AState.SearchField != 0
        || BuildSearchClause(AState.SearchText, AState.SearchPlaceholder, 0).isEmpty())
        return {};
    const QString match = VeloraSearchTextCondition(QStringLiteral("S"), AState.SearchText.trimmed());
    if (match.isEmpty())
        return {};
    TCollectionFilterState others = AState;
    others.SearchText.clear();
    return { match, BuildMainFilter(others) };
}

QString BuildSearchSampleSql(const QString& AMatch, const QString& APageOrderBy)
{
    // One arg() for all: the match holds typed text, which may read "%2".
    return QStringLiteral("SELECT COUNT(*) AS SAMPLED, SUM(IIF(%1, 1, 0)) AS MATCHED, (SELECT REC_COUNT FROM "
                          "STM_STATISTICS WHERE ID = 1) AS TOTAL FROM (SELECT FIRST %2 COL.ID FROM STM_COLLECTION COL "
                          "%3) WALK INNER JOIN %4 S ON (S.COL_ID = WALK.ID)")
        .arg(AMatch, QString::number(SearchSampleSize), APageOrderBy.trimmed(), VeloraSearchTextTable);
}

QString BuildStateCountSql(const TCollectionFilterState& AState)
{
    const TSearchTextFilter search = BuildSearchTextFilter(AState);
    if (!search.Match.isEmpty())
        return QStringLiteral("SELECT COUNT(*) AS REC_COUNT FROM ")
            + SearchTextsFrom(!search.OtherWhere.trimmed().isEmpty()) + WhereAnd(search.OtherWhere, search.Match);
    const QString where = BuildMainFilter(AState);
    const QString status = BuildStatusClause(AState.CheckedStatusIds);
    QList<int> ids;
    for (int id : AState.CheckedStatusIds)
        if (id != StatusUndefinedId && id != StatusAllId)
            ids << id;
    // Only statuses filter, "undefined" not among them: the records are those the links
    // name (every link names a record), found through the index on the status.
    if (!status.isEmpty() && where == QStringLiteral(" WHERE ") + status
        && ids.size() == AState.CheckedStatusIds.size())
        return QStringLiteral(
                   "SELECT COUNT(DISTINCT LNK.COL_ID) AS REC_COUNT FROM STM_COL_STA_LINK LNK WHERE LNK.STA_ID "
                   "IN (")
            + JoinIds(ids) + QStringLiteral(")");
    return BuildCountSql(where);
}

QString BuildPagingText(int AFrom, int ATo)
{
    return QStringLiteral("FIRST ") + QString::number(ATo - AFrom) + QStringLiteral(" SKIP ") + QString::number(AFrom);
}

QString BuildPageOrderBy(const QString& AOrderBy, const QStringList& ASortFields, const QStringList& ADescFields)
{
    QStringList keys;
    bool ascending = false;
    bool descending = false;
    for (const QString& field : ASortFields) {
        const QString key = field.trimmed().toUpper();
        if (!PlainColumnName().match(key).hasMatch())
            continue;
        if (key == QLatin1String("ID"))
            return AOrderBy;
        keys << key;
        const bool down = ADescFields.contains(key, Qt::CaseInsensitive);
        descending = descending || down;
        ascending = ascending || !down;
    }
    const TVeloraTableDef* table = FindVeloraTable(QStringLiteral("STM_COLLECTION"));
    if (table && !keys.isEmpty() && ascending != descending) {
        // An index that holds the keys and then the ID, all one way: the engine walks it, and
        // equal keys keep one order from page to page.
        const QStringList withId = keys + QStringList { QStringLiteral("ID") };
        for (const TVeloraIndexDef& index : table->SortIndexes)
            if (index.Descending == descending && index.Columns.mid(0, withId.size()) == withId)
                return AOrderBy + (descending ? QStringLiteral(",COL.ID DESC ") : QStringLiteral(",COL.ID"));
        if (ascending)
            for (const TVeloraIndexDef& index : table->Indexes)
                if (index.Columns.mid(0, keys.size()) == keys)
                    return AOrderBy;
    }
    if (AOrderBy.trimmed().isEmpty())
        return QStringLiteral(" ORDER BY COL.ID");
    return AOrderBy + QStringLiteral(",COL.ID");
}

QString BuildReversedOrderBy(const QString& APageOrderBy)
{
    const QString head = QStringLiteral(" ORDER BY ");
    if (!APageOrderBy.startsWith(head))
        return QString();
    QStringList items = APageOrderBy.mid(head.size()).split(QLatin1Char(','));
    const QString last = items.last().trimmed();
    if (last != QLatin1String("COL.ID") && last != QLatin1String("COL.ID DESC"))
        return QString();
    for (QString& item : items) {
        const QString key = item.trimmed();
        item = key.endsWith(QLatin1String(" DESC")) ? key.left(key.size() - 5) : key + QStringLiteral(" DESC ");
    }
    return head + items.join(QLatin1Char(','));
}

namespace {

enum TPageOrderKind {
    pokWalked, // no order, or an index the engine walks in that order
    pokSorted, // plain columns that only a sort puts in order
    pokComputed // a column the page computes (STATUS_NAME, ...)
};

TPageOrderKind PageOrderKind(const QString& APageOrderBy)
{
    const QString head = QStringLiteral("ORDER BY ");
    const QString orderBy = APageOrderBy.trimmed();
    if (orderBy.isEmpty())
        return pokWalked;
    if (!orderBy.startsWith(head))
        return pokComputed;
    QStringList columns;
    int descending = 0;
    const QStringList items = orderBy.mid(head.size()).split(QLatin1Char(','));
    for (const QString& item : items) {
        QString key = item.trimmed();
        if (key.endsWith(QLatin1String(" DESC"))) {
            key = key.left(key.size() - 5).trimmed();
            ++descending;
        }
        if (!key.startsWith(QLatin1String("COL.")) || !PlainColumnName().match(key.mid(4)).hasMatch())
            return pokComputed;
        columns << key.mid(4);
    }
    if (descending != 0 && descending != columns.size())
        return pokSorted;
    if (descending == 0 && columns == QStringList { QStringLiteral("ID") })
        return pokWalked; // the primary key
    const TVeloraTableDef* table = FindVeloraTable(QStringLiteral("STM_COLLECTION"));
    if (!table)
        return pokSorted;
    const auto leads = [&](const TVeloraIndexDef& AIndex) {
        return AIndex.Descending == (descending != 0) && AIndex.Columns.mid(0, columns.size()) == columns;
    };
    return std::any_of(table->SortIndexes.begin(), table->SortIndexes.end(), leads)
            || std::any_of(table->Indexes.begin(), table->Indexes.end(), leads)
        ? pokWalked
        : pokSorted;
}

} // namespace

QString WhereAnd(const QString& AWhere, const QString& ACondition)
{
    return (AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : AWhere + QStringLiteral(" AND ")) + ACondition
        + QStringLiteral(" ");
}

bool OrderWalksAnIndex(const QString& AOrderBy)
{
    return PageOrderKind(AOrderBy) == pokWalked;
}

bool SearchPageFromMatches(qint64 ASampled, qint64 ASampleMatches, qint64 ATotal, qint64 ARecordsNeeded)
{
    if (ASampled <= 0)
        return true;
    const double total = double(std::max(ATotal, ASampled));
    const double share = double(ASampleMatches) / double(ASampled);
    const double walked = share > 0 ? std::min(total, double(ARecordsNeeded) / share) : total;
    return total / 10 + share * total < walked;
}

QString BuildPageSql(
    const QString& APagingText, const QString& AWhere, const QString& APageOrderBy, const QString& ASearchMatch)
{
    const bool searched = !ASearchMatch.isEmpty();
    const QString from = searched ? SearchTextsFrom(true) : QStringLiteral("STM_COLLECTION COL ");
    const QString where = searched ? WhereAnd(AWhere, ASearchMatch) : AWhere;
    // The year is cast to a text wide enough for any INTEGER, sign included.
    const QString computed
        = QStringLiteral("  COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS VARCHAR(11)), '') || "
                         "')' AS NAME_YEAR, ")
        + QStringLiteral("  RIGHT('0000000' || COL.ID, 7) AS INDEX_AUTO_SHOW, ");
    const QString newSort = QStringLiteral("CAST(0 AS INT) AS NEW_SORT ");
    TPageOrderKind kind = PageOrderKind(APageOrderBy);
    // The matches of a search are found in the texts, not in the order of an index.
    if (searched && kind == pokWalked)
        kind = pokSorted;
    if (kind == pokComputed)
        // Sorted by the statuses themselves: they are joined to every record before the sort.
        return QStringLiteral("SELECT ") + APagingText + QStringLiteral("  COL.*, ") + computed
            + QStringLiteral("STA.STA_ID AS STATUS_ID, STA.STA_NAME AS STATUS_NAME, ") + newSort
            + QStringLiteral("FROM   ") + from
            + QStringLiteral("  LEFT OUTER JOIN (SELECT LNK.COL_ID, LIST(STA.SYS_INDEX) AS STA_ID, LIST(STA.NAME) AS "
                             "STA_NAME ")
            + QStringLiteral("                  FROM STM_COL_STA_LINK LNK INNER JOIN (SELECT ID, SYS_INDEX, NAME FROM "
                             "STM_STATUS WHERE SYS = 1) STA ON (LNK.STA_ID = STA.ID) ")
            + QStringLiteral("                  GROUP BY LNK.COL_ID) AS STA ON (STA.COL_ID = COL.ID) ") + where
            + QStringLiteral(" ") + APageOrderBy;

    // The statuses of the page's records alone, each read through the links' index on the
    // record. A join to the statuses of all records would make the engine sort every match
    // of a filter where it could have walked the sort's index and stopped after one page.
    const auto statuses = [](const QString& AColumn, const QString& AAlias) {
        return QStringLiteral("(SELECT LIST(S.%1) FROM STM_COL_STA_LINK L INNER JOIN STM_STATUS S ON (S.ID = "
                              "L.STA_ID) WHERE (L.COL_ID = COL.ID) AND (S.SYS = 1)) AS %2, ")
            .arg(AColumn, AAlias);
    };
    const QString columns = QStringLiteral("  COL.*, ") + computed
        + statuses(QStringLiteral("SYS_INDEX"), QStringLiteral("STATUS_ID"))
        + statuses(QStringLiteral("NAME"), QStringLiteral("STATUS_NAME")) + newSort;
    if (kind == pokWalked)
        return QStringLiteral("SELECT ") + APagingText + columns + QStringLiteral("FROM   ") + from + where
            + QStringLiteral(" ") + APageOrderBy;
    // A sort the engine must make carries only the keys and the ID; the page's rows are read
    // after it, for its records alone.
    return QStringLiteral("SELECT ") + columns + QStringLiteral("FROM   (SELECT ") + APagingText
        + QStringLiteral(" COL.ID FROM ") + from + where + QStringLiteral(" ") + APageOrderBy
        + QStringLiteral(") PAGE INNER JOIN STM_COLLECTION COL ON (COL.ID = PAGE.ID) ") + APageOrderBy;
}

QString SortKeyOfField(const QString& AFieldName, const TSortSettings& ASettings)
{
    if (ASettings.SortCatalogNoAsInteger
        && (AFieldName == QLatin1String("MICHEL_NUMBER") || AFieldName == QLatin1String("STANLEY_GIBBONS_NUMBER")
            || AFieldName == QLatin1String("SCOTT_NUMBER")))
        return AFieldName + QStringLiteral("_K");
    if (ASettings.SortName && AFieldName == QLatin1String("NAME"))
        return QStringLiteral("NAME_SORT");
    if (ASettings.SortSeries && AFieldName == QLatin1String("SERIES"))
        return QStringLiteral("SERIES_SORT");
    return AFieldName;
}

namespace {

// The statuses of AWhere when it is " WHERE " and the status tree's clause for statuses
// alone ("undefined" not among them); empty for any other text.
QList<int> LinkedStatusesOfWhere(const QString& AWhere)
{
    static const QRegularExpression Ids(QStringLiteral("STA_ID IN \\(([0-9]+(?:,[0-9]+)*)\\)"));
    const QRegularExpressionMatch Match = Ids.match(AWhere);
    if (!Match.hasMatch())
        return {};
    QList<int> Result;
    for (const QString& Id : Match.captured(1).split(QLatin1Char(',')))
        Result << Id.toInt();
    if (QStringLiteral(" WHERE ") + BuildStatusClause(Result) != AWhere)
        return {};
    return Result;
}

// The IDs of the records linked to one of AStatusIds, each once, as the table SLNK: read
// through the links' index on the status. Every link names a record that exists (foreign
// key), so these are the records the status clause keeps.
QString StatusRecordIds(const QList<int>& AStatusIds)
{
    return QStringLiteral("(SELECT DISTINCT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID IN (") + JoinIds(AStatusIds)
        + QStringLiteral(")) SLNK ");
}

// What follows "STM_COLLECTION COL " to keep the records linked to one of AStatusIds: only
// they are fetched, by ID, where the status clause probes the links for every record of
// the collection.
QString StatusRecordsJoin(const QList<int>& AStatusIds)
{
    return QStringLiteral("INNER JOIN ") + StatusRecordIds(AStatusIds) + QStringLiteral("ON (SLNK.COL_ID = COL.ID) ");
}

} // namespace

QString ViewByListSql(int AIndex, const QString& AWhere, bool AKeyLinksWhole)
{
    const QString ConstantColumns = QStringLiteral("0 AS CHECKED,   1 AS SORT,   ");
    const QString Collection = QStringLiteral("STM_COLLECTION COL ");
    const TCollectionField* Field = GroupableField(AIndex);
    if (!Field)
        return QString();
    // Under ticked statuses the records come from the status links; any other filter
    // (no status, or "undefined" among them) is applied to every record.
    const QList<int> Linked = LinkedStatusesOfWhere(AWhere);
    const QString Restrict = Linked.isEmpty() ? AWhere : StatusRecordsJoin(Linked);
    switch (Field->GroupKind) {
    case gkCountry:
        // Grouped by the integer ID ("+ 0" sorts it rather than walking its index record by
        // record), the names joined to the few groups afterwards: grouping by the wide,
        // collated name sorts a million keys. Records with an ID but no name of their own
        // count with their ID, which is what filters them.
        return QStringLiteral("SELECT   ") + ConstantColumns
            + QStringLiteral("CAST(GRP.COU_ID AS VARCHAR(10)) AS ID,   GRP.REC_COUNT AS REC_COUNT,   COU.NAME AS NAME "
                             "FROM   (SELECT COL.COU_ID + 0 AS COU_ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL ")
            + Restrict
            + QStringLiteral("GROUP BY 1) GRP LEFT OUTER JOIN STM_COUNTRY COU ON (COU.ID = GRP.COU_ID) WHERE "
                             "(GRP.COU_ID IS NOT NULL) ");
    case gkYear:
        return BuildIntegerGroupCountsSql(ConstantColumns, Field->Column, Restrict);
    case gkKeywords:
        if (!Linked.isEmpty())
            // The keyword links of the status's records: those records exist, so the
            // collection itself is not read at all.
            return BuildLinkGroupCountsSql(ConstantColumns, true,
                QStringLiteral("(SELECT KLNK.COL_ID, KLNK.KEY_ID FROM STM_COL_KEY_LINK KLNK INNER JOIN ")
                    + StatusRecordIds(Linked) + QStringLiteral("ON (SLNK.COL_ID = KLNK.COL_ID))"),
                QStringLiteral("KEY_ID"), QStringLiteral("STM_KEYWORDS"), false, QString());
        return BuildLinkGroupCountsSql(ConstantColumns, true, QStringLiteral("STM_COL_KEY_LINK"),
            QStringLiteral("KEY_ID"), QStringLiteral("STM_KEYWORDS"), !AKeyLinksWhole, AWhere);
    case gkValue:
        break;
    }
    const QString Column = Field->Column;
    return Head(Column, Column, Column, Collection) + Restrict + QStringLiteral("GROUP BY ") + QStringLiteral("  ")
        + Column + QStringLiteral(" ") + QStringLiteral("HAVING ") + QStringLiteral("  COUNT(") + Column
        + QStringLiteral(") > 0 ");
}

// The groups that hold a status some record carries. Asked per status through the links'
// index: grouping every link row to learn which statuses occur reads them all.
QString StatusGroupSql()
{
    return QStringLiteral("SELECT    STAT.* FROM    STM_STATUS AS STAT WHERE    (STAT.IS_GROUP = 1) AND    (STAT.ID IN "
                          "(SELECT GROUP_ID FROM STM_STATUS WHERE (IS_GROUP = 0) AND (EXISTS (SELECT 1 FROM "
                          "STM_COL_STA_LINK LNK WHERE LNK.STA_ID = STM_STATUS.ID)))) ORDER BY    STAT.POS ");
}

// Each status's records counted through the links' index on the status, one status at a
// time, instead of joining and grouping every link row. A record linked twice to one
// status counts once, as the status filter shows it once; the links have a foreign key to
// their record, so every linked record exists.
QString StatusListSql()
{
    return QStringLiteral(
        "SELECT    STAT.ID, STAT.NAME, STAT.GROUP_ID, STAT.POS, STAT.CHECKED, STAT.REC_COUNT,    STAT.NAME || ' (' || "
        "CAST(STAT.REC_COUNT AS VARCHAR(10)) || ')' AS NAME_SHOW FROM    (SELECT STA.ID, STA.NAME, STA.GROUP_ID, "
        "STA.POS, STA.CHECKED, (SELECT COUNT(DISTINCT LNK.COL_ID) FROM STM_COL_STA_LINK LNK WHERE LNK.STA_ID = "
        "STA.ID) AS REC_COUNT FROM STM_STATUS STA WHERE (STA.IS_GROUP = 0)) AS STAT WHERE    (STAT.REC_COUNT > 0) "
        "ORDER BY    STAT.GROUP_ID, STAT.POS ");
}
