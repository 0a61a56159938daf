/*
 * Describes the collection database as data and turns that description into SQL. MakeTables builds
 * the table, column and index definitions once into a function-local static, and every statement
 * builder here reads from it: the creation script for a new file, single table, index and
 * key-trigger statements, and column text sizes. Beside the tables it defines the program's own
 * generators, marking triggers, the computed held-values index and a per-record search-text table
 * kept by a trigger and queried through POSITION. The creation script must run in its order:
 * tables, keys, indexes, generators and key triggers, then seed rows, then foreign keys.
 */
#include "data/VeloraDatabaseSchema.h"

#include "framework/TesCodec.h"
#include "platform/QuotedStr.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Every text column compares and sorts without regard to case, so lists, look-ups and
// groupings treat "Penny Black" and "penny black" as one.
QString Text(int ASize)
{
    // Text(200) gives "VARCHAR(200) CHARACTER SET UTF8 COLLATE UNICODE_CI"; VeloraTextSize later
    // reads the size back from this text.
    return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8 COLLATE UNICODE_CI").arg(ASize);
}

// The key column is NOT NULL, which the primary key added by PrimaryKeySql requires; inserts that
// leave it out get a value from the table's key trigger.
const QString Id = QStringLiteral("INTEGER NOT NULL");
const QString Int = QStringLiteral("INTEGER");
const QString SmallInt = QStringLiteral("SMALLINT");
const QString BigInt = QStringLiteral("BIGINT");
const QString Float = QStringLiteral("FLOAT");
const QString Date = QStringLiteral("DATE");
const QString Timestamp = QStringLiteral("TIMESTAMP");
const QString Blob = QStringLiteral("BLOB SEGMENT SIZE 1");

// Both words are names the engine has used for its own purposes; quoting them keeps
// the DDL valid whatever the engine version reserves.
QString ColumnName(const QString& AName)
{
    // The comparison is exact, so only the upper-case spellings are quoted; a quoted upper-case
    // name is the same identifier as the unquoted one, so SQL that writes C.NAME still finds the
    // column.
    if (AName == QLatin1String("NAME") || AName == QLatin1String("SIZE"))
        return QLatin1Char('"') + AName + QLatin1Char('"');
    return AName;
}

// SortIndexes stay empty here and are set on the returned table afterwards where needed; the
// trigger position defaults to 0.
TVeloraTableDef Table(const QString& AName, const QString& AGenerator, const QString& ATrigger,
    QVector<TVeloraColumnDef> AColumns, QVector<TVeloraIndexDef> AIndexes = {}, int ATriggerPosition = 0)
{
    TVeloraTableDef table;
    table.Name = AName;
    table.Columns = std::move(AColumns);
    table.Indexes = std::move(AIndexes);
    table.Generator = AGenerator;
    table.KeyTrigger = ATrigger;
    table.KeyTriggerPosition = ATriggerPosition;
    return table;
}

// The order of the tables is the order of the creation script: STM_COLLECTION comes before
// STM_STATISTICS, whose count triggers are written on STM_COLLECTION, and all tables exist before
// the foreign keys at the end.
QVector<TVeloraTableDef> MakeTables()
{
    QVector<TVeloraTableDef> tables;

    tables << Table(QStringLiteral("STM_COLLECTION"), QStringLiteral("STM_COLLECTION_ID_GEN"),
        QStringLiteral("BI_STM_COLLECTION_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("NAME"), Text(200) },
            { QStringLiteral("NAME_SORT"), Text(200) },
            { QStringLiteral("COU_ID"), Int },
            { QStringLiteral("COU_NAME"), Text(150) },
            { QStringLiteral("SERIES"), Text(200) },
            { QStringLiteral("SERIES_SORT"), Text(200) },
            { QStringLiteral("ISSUED_YEAR"), Int },
            { QStringLiteral("DENOMINATION"), Text(150) },
            { QStringLiteral("PRINT_RUN"), BigInt },
            { QStringLiteral("COLOR"), Text(150) },
            { QStringLiteral("EMISSION"), Text(150) },
            { QStringLiteral("FORMAT"), Text(150) },
            { QStringLiteral("MICHEL_NUMBER"), Text(20) },
            { QStringLiteral("MICHEL_NUMBER_K"), Int },
            { QStringLiteral("STANLEY_GIBBONS_NUMBER"), Text(20) },
            { QStringLiteral("STANLEY_GIBBONS_NUMBER_K"), Int },
            { QStringLiteral("SCOTT_NUMBER"), Text(20) },
            { QStringLiteral("SCOTT_NUMBER_K"), Int },
            { QStringLiteral("CATALOG_NUMBER"), Text(20) },
            { QStringLiteral("NIMBO_CATALOG_NUMBER"), Text(200) },
            { QStringLiteral("CONDITION"), Text(10) },
            { QStringLiteral("HINGED"), Text(20) },
            { QStringLiteral("GUM_CONDITION"), Text(20) },
            { QStringLiteral("OVERPRINT"), SmallInt },
            { QStringLiteral("UNUSED"), SmallInt },
            { QStringLiteral("ISSUED_DATE"), Date },
            { QStringLiteral("ISSUED_BY"), Text(150) },
            { QStringLiteral("EXPIRY_YEAR"), Int },
            { QStringLiteral("EXPIRY_DATE"), Date },
            { QStringLiteral("PERFORATION"), Text(150) },
            { QStringLiteral("SIZE"), Text(50) },
            { QStringLiteral("SHAPE"), Text(20) },
            { QStringLiteral("MATERIAL"), Text(20) },
            { QStringLiteral("PRINTING_TYPE"), Text(100) },
            { QStringLiteral("PRINTING_BY"), Text(150) },
            { QStringLiteral("WATERMARKED"), SmallInt },
            { QStringLiteral("INDEX_CUSTOM"), Text(30) },
            { QStringLiteral("POSTMARK"), Text(150) },
            { QStringLiteral("POSTMARK_CITY"), Text(150) },
            { QStringLiteral("POSTMARK_DATE"), Date },
            { QStringLiteral("LOCATION_ALBUM"), Text(100) },
            { QStringLiteral("LOCATION_ALBUM_PAGE"), Int },
            { QStringLiteral("LOCATION1"), Text(100) },
            { QStringLiteral("QUANTITY"), Int },
            { QStringLiteral("GROUP_NAME"), Text(100) },
            { QStringLiteral("CUSTOM1"), Text(50) },
            { QStringLiteral("CUSTOM2"), Text(50) },
            { QStringLiteral("PURCHASE_DATE"), Date },
            { QStringLiteral("PURCHASE_VALUE"), Float },
            { QStringLiteral("PURCHASE_QUANTITY"), Int },
            { QStringLiteral("PURCHASE_FROM"), Text(150) },
            { QStringLiteral("SELL_VALUE1"), Float },
            { QStringLiteral("SELL_VALUE2"), Float },
            { QStringLiteral("SELL_VALUE3"), Float },
            { QStringLiteral("DESCRIPTION"), Text(4000) },
            { QStringLiteral("NOTE"), Text(4000) },
            { QStringLiteral("RECORD_ADDED"), Timestamp },
            { QStringLiteral("RECORD_LAST_EDIT"), Timestamp },
            { QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"), Timestamp },
            { QStringLiteral("WEB_LINK1"), Text(150) },
            { QStringLiteral("WEB_LINK2"), Text(150) },
            { QStringLiteral("UNIQUE_NUMBER"), Int },
            // An identifier, not a name: compared byte for byte.
            { QStringLiteral("UNIQUE_GUID"), QStringLiteral("VARCHAR(40)") },
            { QStringLiteral("NIMBO_IMAGE_EXISTS"), SmallInt },
            { QStringLiteral("IMAGE_ID"), Text(10) },
            { QStringLiteral("IMAGE"), Blob },
        },
        {
            { QStringLiteral("IDX_STM_COLLECTION01"), { QStringLiteral("NAME") } },
            { QStringLiteral("IDX_STM_COLLECTION02"), { QStringLiteral("NAME_SORT") } },
            { QStringLiteral("IDX_STM_COLLECTION03"), { QStringLiteral("SERIES") } },
            { QStringLiteral("IDX_STM_COLLECTION04"), { QStringLiteral("SERIES_SORT") } },
            { QStringLiteral("IDX_STM_COLLECTION05"), { QStringLiteral("COU_NAME") } },
            { QStringLiteral("IDX_STM_COLLECTION06"), { QStringLiteral("ISSUED_YEAR") } },
            { QStringLiteral("IDX_STM_COLLECTION07"), { QStringLiteral("NAME"), QStringLiteral("ISSUED_YEAR") } },
            { QStringLiteral("IDX_STM_COLLECTION08"), { QStringLiteral("NAME_SORT"), QStringLiteral("ISSUED_YEAR") } },
            { QStringLiteral("IDX_STM_COLLECTION09"), { QStringLiteral("DENOMINATION") } },
            { QStringLiteral("IDX_STM_COLLECTION10"), { QStringLiteral("PRINT_RUN") } },
            { QStringLiteral("IDX_STM_COLLECTION11"), { QStringLiteral("COLOR") } },
        });
    // The page's order always ends with the ID, so that equal keys keep one order from page
    // to page; these let the engine walk the order (either way, the last page being the
    // first of the reversed order) instead of sorting every record.
    tables.last().SortIndexes = {
        { QStringLiteral("IDX_STM_COLLECTION12"), { QStringLiteral("NAME"), QStringLiteral("ID") } },
        { QStringLiteral("IDX_STM_COLLECTION13"), { QStringLiteral("NAME"), QStringLiteral("ID") }, true },
        { QStringLiteral("IDX_STM_COLLECTION14"), { QStringLiteral("NAME_SORT"), QStringLiteral("ID") } },
        { QStringLiteral("IDX_STM_COLLECTION15"), { QStringLiteral("NAME_SORT"), QStringLiteral("ID") }, true },
        { QStringLiteral("IDX_STM_COLLECTION16"), { QStringLiteral("ID") }, true },
    };

    // Countries and keywords share one shape: the catalogue's rows (SYS 1) and the user's own.
    const QVector<TVeloraColumnDef> lookupColumns {
        { QStringLiteral("ID"), Id },
        { QStringLiteral("NAME"), Text(150) },
        { QStringLiteral("NAME_EN"), Text(150) },
        { QStringLiteral("UNIQUE_NUMBER"), Int },
        { QStringLiteral("SYS"), SmallInt },
    };
    // Countries get a name index; keywords, built from the same columns, get none.
    tables << Table(QStringLiteral("STM_COUNTRY"), QStringLiteral("STM_COUNTRY_ID_GEN"),
        QStringLiteral("BI_STM_COUNTRY_ID"), lookupColumns,
        { { QStringLiteral("IDX_STM_COUNTRY1"), { QStringLiteral("NAME") } } });
    tables << Table(QStringLiteral("STM_KEYWORDS"), QStringLiteral("STM_KEYWORDS_ID_GEN"),
        QStringLiteral("BI_STM_KEYWORDS_ID"), lookupColumns);

    // Links records (COL_ID) to keywords (KEY_ID), one row per pair, indexed from both sides; the
    // script gives this table no foreign key, and the keyword link mark triggers below watch for
    // links to missing records.
    tables << Table(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK_ID_GEN"),
        QStringLiteral("BI_STM_COL_KEY_LINK_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("KEY_ID"), Int },
            { QStringLiteral("COL_ID"), Int },
        },
        {
            { QStringLiteral("IDX_STM_COL_KEY_LINK1"), { QStringLiteral("COL_ID") } },
            { QStringLiteral("IDX_STM_COL_KEY_LINK2"), { QStringLiteral("KEY_ID") } },
        });

    // Pictures of a record, found by COL_ID through their index.
    tables << Table(QStringLiteral("STM_IMAGE"), QStringLiteral("STM_IMAGE_ID_GEN"), QStringLiteral("BI_STM_IMAGE_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("NAME"), Text(150) },
            { QStringLiteral("COL_ID"), Int },
            { QStringLiteral("NOTES"), Text(500) },
            { QStringLiteral("PRIMAR"), SmallInt },
            { QStringLiteral("IMAGE"), Blob },
            { QStringLiteral("POS"), Int },
        },
        { { QStringLiteral("IDX_STM_IMAGE1"), { QStringLiteral("COL_ID") } } });

    // Statuses form a tree through GROUP_ID; the seed rows in VeloraCreationScript fill its first
    // groups and entries.
    tables << Table(QStringLiteral("STM_STATUS"), QStringLiteral("STM_STATUS_ID_GEN"),
        QStringLiteral("BI_STM_STATUS_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("NAME"), Text(150) },
            { QStringLiteral("GROUP_ID"), Int },
            { QStringLiteral("IS_GROUP"), SmallInt },
            { QStringLiteral("POS"), Int },
            { QStringLiteral("SYS"), QStringLiteral("SMALLINT DEFAULT 0") },
            { QStringLiteral("SYS_INDEX"), SmallInt },
            { QStringLiteral("CHECKED"), SmallInt },
        });

    // Links records to statuses; both columns get a foreign key at the end of the script.
    tables << Table(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STM_COL_STA_LINK_ID_GEN"),
        QStringLiteral("BI_STM_COL_STA_LINK_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("COL_ID"), Int },
            { QStringLiteral("STA_ID"), Int },
        },
        {
            { QStringLiteral("IDX_STM_COL_STA_LINK1"), { QStringLiteral("COL_ID") } },
            { QStringLiteral("IDX_STM_COL_STA_LINK2"), { QStringLiteral("STA_ID") } },
        });

    tables << Table(QStringLiteral("STM_CUSTOM_SETTINGS_EXPORT"), QStringLiteral("STM_CUS_SETT_EXP_ID_GEN"),
        QStringLiteral("BI_STM_CUS_SETT_EXP_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("NAME"), Text(150) },
            { QStringLiteral("EXPORT_TYPE"), SmallInt },
            { QStringLiteral("PARAMETERS_CHECKED"), Text(20) },
            { QStringLiteral("DESTINATION_FILE"), Text(4000) },
            { QStringLiteral("FIELDS_EXPORT"), Text(4000) },
            { QStringLiteral("FIELDS_SORT"), Text(4000) },
        });

    // Position 1: the row is seeded with an explicit ID and never inserted again.
    tables << Table(QStringLiteral("STM_STATISTICS"), QStringLiteral("STM_STATISTICS_ID_GEN"),
        QStringLiteral("BI_STM_STATISTICS_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("REC_COUNT"), BigInt },
            { QStringLiteral("COUNTRY_COUNT"), Int },
        },
        {}, 1);

    // Holds one row, seeded by the creation script with DATABASE_VERSION 100 and English lookup
    // languages.
    tables << Table(QStringLiteral("COM_DATABASE"), QStringLiteral("COM_DATABASE_ID_GEN"),
        QStringLiteral("BI_COM_DATABASE_ID"),
        {
            { QStringLiteral("ID"), Id },
            { QStringLiteral("DATABASE_VERSION"), Int },
            { QStringLiteral("DATABASE_LAST_BACKUP"), Date },
            { QStringLiteral("COUNTRY_LANGUAGE"), Text(5) },
            { QStringLiteral("KEYWORDS_LANGUAGE"), Text(5) },
            { QStringLiteral("LOOKUP_LAST_UPDATE"), Date },
        });

    return tables;
}

// Every table MakeTables defines has an ID column, so every one gets the same key.
QString PrimaryKeySql(const TVeloraTableDef& ATable)
{
    return QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (ID);").arg(ATable.Name);
}

// The sort index IDX_STM_COLLECTION13 gives "CREATE DESCENDING INDEX IDX_STM_COLLECTION13 ON
// STM_COLLECTION ("NAME", ID);".
QString IndexSql(const TVeloraTableDef& ATable, const TVeloraIndexDef& AIndex)
{
    QStringList columns;
    for (const QString& column : AIndex.Columns)
        columns << ColumnName(column);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);")
        .arg(AIndex.Descending ? QStringLiteral("DESCENDING ") : QString(), AIndex.Name, ATable.Name,
            columns.join(QStringLiteral(", ")));
}

// The trailing space is kept in the script line.
QString GeneratorSql(const TVeloraTableDef& ATable)
{
    return QStringLiteral("CREATE GENERATOR %1; ").arg(ATable.Generator);
}

// Keeps STM_STATISTICS.REC_COUNT equal to the number of records. Position 1, so the
// key trigger (position 0) has run first.
QString RecordCountTriggerSql(const QString& AName, const QString& AEvent, const QString& AOperator)
{
    // The body holds semicolons, so the statement switches the terminator to ^ and back around it.
    // ("STM_COLLECTION_INS", "INSERT", "+") gives a BEFORE INSERT trigger that runs SET REC_COUNT
    // = REC_COUNT + 1 on row 1.
    return QStringLiteral(
        "SET TERM ^ ; CREATE TRIGGER %1 FOR STM_COLLECTION    ACTIVE BEFORE %2    POSITION 1    AS    "
        "BEGIN      UPDATE STM_STATISTICS      SET REC_COUNT = REC_COUNT %3 1      WHERE ID = 1;    "
        "END^ SET TERM ; ^ ")
        .arg(AName, AEvent, AOperator);
}

// ("FK_STM_COLLECTION1", "STM_COLLECTION", "COU_ID", "STM_COUNTRY") adds a key from
// STM_COLLECTION.COU_ID to STM_COUNTRY.ID.
QString ForeignKeySql(const QString& AName, const QString& ATable, const QString& AColumn, const QString& AMaster)
{
    return QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 FOREIGN KEY (%3) REFERENCES %4 (ID);")
        .arg(ATable, AName, AColumn, AMaster);
}

QString StatusSeedSql(
    const QString& AName, const QString& AGroupId, int AIsGroup, int APos, int ASys, const QString& ASysIndex)
{
    // Only the name is quoted; AGroupId and ASysIndex go in as SQL text, either a number or NULL.
    return QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS, SYS, SYS_INDEX) "
                          "VALUES(%1, %2, %3, %4, %5, %6) ;")
        .arg(QuotedStr(AName), AGroupId)
        .arg(AIsGroup)
        .arg(APos)
        .arg(ASys)
        .arg(ASysIndex);
}

} // namespace

QString VeloraCreateIndexSql(const TVeloraTableDef& ATable, const TVeloraIndexDef& AIndex)
{
    return IndexSql(ATable, AIndex);
}

const QVector<TVeloraTableDef>& VeloraTables()
{
    // Built on the first call and kept for the life of the program, so the references and pointers
    // handed out from it stay valid.
    static const QVector<TVeloraTableDef> tables = MakeTables();
    return tables;
}

const TVeloraTableDef* FindVeloraTable(const QString& ATableName)
{
    // Case is ignored and the first match wins; an unknown name gives nullptr.
    for (const TVeloraTableDef& table : VeloraTables())
        if (table.Name.compare(ATableName, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

int VeloraTextSize(const QString& ATableName, const QString& AColumnName)
{
    const TVeloraTableDef* table = FindVeloraTable(ATableName);
    if (!table)
        return 0;
    // Takes the size of a CHAR or VARCHAR type at the start of the column's type: Text(200) gives
    // 200, "VARCHAR(40)" gives 40, INTEGER gives 0. An unknown table or column also gives 0.
    static const QRegularExpression text(QStringLiteral("^(?:VAR)?CHAR\\((\\d+)\\)"));
    for (const TVeloraColumnDef& column : table->Columns)
        if (column.Name.compare(AColumnName, Qt::CaseInsensitive) == 0) {
            const QRegularExpressionMatch match = text.match(column.SqlType);
            return match.hasMatch() ? match.captured(1).toInt() : 0;
        }
    return 0;
}

QString VeloraCreateTableSql(const TVeloraTableDef& ATable)
{
    QStringList columns;
    for (const TVeloraColumnDef& column : ATable.Columns)
        columns << ColumnName(column.Name) + QLatin1Char(' ') + column.SqlType;
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(ATable.Name, columns.join(QStringLiteral(", ")));
}

QString VeloraKeyTriggerSql(const TVeloraTableDef& ATable)
{
    // ID is filled only when the insert leaves it NULL, so the explicit ID 1 of the statistics
    // seed row is kept; STM_STATISTICS uses position 1, all other tables position 0.
    return QStringLiteral("SET TERM ^ ; CREATE TRIGGER %1 FOR %2    ACTIVE BEFORE INSERT    POSITION %3    AS    BEGIN "
                          "     IF (NEW.ID IS NULL) THEN          NEW.ID = GEN_ID(%4, 1);    END^ SET TERM ; ^ ")
        .arg(ATable.KeyTrigger, ATable.Name)
        .arg(ATable.KeyTriggerPosition)
        .arg(ATable.Generator);
}

QStringList VeloraCreationScript(const QString& AFileName)
{
    QStringList lines;
    // The list holds statement groups one per entry, and the first creates the file with the fixed
    // user, password, page size and UTF8 as the default character set.
    lines << QStringLiteral("CREATE DATABASE ") + QuotedStr(AFileName) + QStringLiteral(" ") + QStringLiteral("USER ")
            + QuotedStr(VeloraDbUserName) + QStringLiteral(" PASSWORD ") + QuotedStr(VeloraDbPassword)
            + QStringLiteral(" ") + QStringLiteral("PAGE_SIZE %1 ").arg(VeloraDbPageSize)
            + QStringLiteral("CHARACTER SET UTF8;");

    for (const TVeloraTableDef& table : VeloraTables()) {
        lines << VeloraCreateTableSql(table);
        QStringList indexes;
        for (const TVeloraIndexDef& index : table.Indexes)
            indexes << IndexSql(table, index);
        // Only STM_COLLECTION joins its key and indexes in one entry; other tables give the key
        // alone and their indexes, when they have any, in the next entry.
        if (table.Name == QLatin1String("STM_COLLECTION")) {
            // The record table's key and its many indexes form one line.
            lines << (QStringList { PrimaryKeySql(table) } + indexes).join(QLatin1Char(' '));
        } else {
            lines << PrimaryKeySql(table);
            if (!indexes.isEmpty())
                lines << indexes.join(QLatin1Char(' '));
        }
        // The generator has to exist before the key trigger that calls GEN_ID on it.
        lines << GeneratorSql(table);
        lines << VeloraKeyTriggerSql(table);
        // Added once STM_STATISTICS exists, because the count triggers update that table;
        // STM_COLLECTION was created earlier in the loop.
        if (table.Name == QLatin1String("STM_STATISTICS")) {
            lines << RecordCountTriggerSql(
                QStringLiteral("STM_COLLECTION_INS"), QStringLiteral("INSERT"), QStringLiteral("+"));
            lines << RecordCountTriggerSql(
                QStringLiteral("STM_COLLECTION_DEL"), QStringLiteral("DELETE"), QStringLiteral("-"));
        }
    }

    lines << QStringLiteral("INSERT INTO COM_DATABASE (DATABASE_VERSION, COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE) "
                            "VALUES(100, 'en', 'en') ;");
    // REC_COUNT starts at 0 to match the empty record table, and the count triggers keep it in
    // step from then on.
    lines << QStringLiteral("INSERT INTO STM_STATISTICS (ID, REC_COUNT, COUNTRY_COUNT) VALUES(1, 0, 0) ;");
    // Inserted in this order they get the IDs 1 to 6; "For replace" names its group 5.
    const QString null = QStringLiteral("NULL");
    // Status is the system group of Have, Wish and Trade (SYS_INDEX 1 to 3); Custom Tags is a user
    // group holding For replace.
    lines << QStringList {
        StatusSeedSql(QStringLiteral("Status"), null, 1, 1, 1, QStringLiteral("0")),
        StatusSeedSql(QStringLiteral("Have"), QStringLiteral("1"), 0, 1, 1, QStringLiteral("1")),
        StatusSeedSql(QStringLiteral("Wish"), QStringLiteral("1"), 0, 2, 1, QStringLiteral("2")),
        StatusSeedSql(QStringLiteral("Trade"), QStringLiteral("1"), 0, 3, 1, QStringLiteral("3")),
        StatusSeedSql(QStringLiteral("Custom Tags"), null, 1, 2, 0, null),
        StatusSeedSql(QStringLiteral("For replace"), QStringLiteral("5"), 0, 1, 0, null),
    }.join(QLatin1Char(' '));

    // The keys come after the seed rows; the seed inserts touch no linked column, so the order
    // only keeps the last constraints apart from the data.
    lines << ForeignKeySql(QStringLiteral("FK_STM_COLLECTION1"), QStringLiteral("STM_COLLECTION"),
        QStringLiteral("COU_ID"), QStringLiteral("STM_COUNTRY"));
    lines << ForeignKeySql(QStringLiteral("FK_STM_COL_STA_LINK1"), QStringLiteral("STM_COL_STA_LINK"),
        QStringLiteral("COL_ID"), QStringLiteral("STM_COLLECTION"));
    lines << ForeignKeySql(QStringLiteral("FK_STM_COL_STA_LINK2"), QStringLiteral("STM_COL_STA_LINK"),
        QStringLiteral("STA_ID"), QStringLiteral("STM_STATUS"));
    return lines;
}

namespace {

// The trigger's body moves AGenerator when ACondition holds (always when it is empty).
TVeloraTriggerDef OwnTrigger(const QString& AName, const QString& ATable, const QString& AEvents, int APosition,
    const QString& AGenerator, const QString& ACondition = QString())
{
    // V only takes the generator's new value, which the trigger never reads.
    const QString move = QStringLiteral("V = GEN_ID(%1, 1);").arg(AGenerator);
    // ("T", "STM_COUNTRY", "UPDATE", 32001, "G") with no condition gives "CREATE OR ALTER TRIGGER
    // T FOR STM_COUNTRY ACTIVE AFTER UPDATE POSITION 32001 AS DECLARE V BIGINT; BEGIN V =
    // GEN_ID(G, 1); END"; with a condition the increment sits inside IF. No terminator switch
    // wraps it, unlike the creation script's triggers.
    return { AName, ATable, AGenerator,
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER %3 POSITION %4 AS DECLARE V BIGINT; BEGIN ")
                .arg(AName, ATable, AEvents)
                .arg(APosition)
            + (ACondition.isEmpty() ? move : QStringLiteral("IF (%1) THEN %2").arg(ACondition, move))
            + QStringLiteral(" END") };
}

QVector<TVeloraTriggerDef> MakeOwnTriggers()
{
    // Positions order the AFTER triggers of a table: the data version at 32000 first, the marks at
    // 32001, and the search text trigger at 32002.
    QVector<TVeloraTriggerDef> triggers;
    // The data version: after every row written to a counted table, last of its triggers.
    for (const QString& table : VeloraDataVersionTables())
        triggers << OwnTrigger(QStringLiteral("TRG_VELORA_DV_") + table, table,
            QStringLiteral("INSERT OR UPDATE OR DELETE"), 32000, VeloraDataVersionGenerator);

    // The keyword link mark. A record that still has keyword links deleted or given another
    // ID (the program's own deletes take the links first, in the same transaction, so they
    // do not move it), and a link written for an ID that no record has (NULL included).
    triggers << OwnTrigger(QStringLiteral("TRG_VELORA_KL_COLLECTION"), QStringLiteral("STM_COLLECTION"),
        QStringLiteral("UPDATE OR DELETE"), 32001, VeloraKeyLinkMarkGenerator,
        QStringLiteral("(DELETING OR NEW.ID IS DISTINCT FROM OLD.ID) AND EXISTS (SELECT 1 FROM STM_COL_KEY_LINK KL "
                       "WHERE KL.COL_ID = OLD.ID)"));
    // A link with COL_ID NULL finds no record, since C.ID = NULL is never true, so it moves the
    // mark.
    triggers << OwnTrigger(QStringLiteral("TRG_VELORA_KL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK"),
        QStringLiteral("INSERT OR UPDATE"), 32001, VeloraKeyLinkMarkGenerator,
        QStringLiteral("NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = NEW.COL_ID)"));

    // The country name mark. A record written with a name that is not its country's (a name
    // without an ID, an ID without a name included), and a country that records name
    // renamed, given another ID or deleted. The program's rename writes the records' names
    // in the same transaction, but whichever goes first sees the other unequal: a rename
    // costs one check.
    triggers << OwnTrigger(QStringLiteral("TRG_VELORA_CN_COLLECTION"), QStringLiteral("STM_COLLECTION"),
        QStringLiteral("INSERT OR UPDATE"), 32001, VeloraCountryNameMarkGenerator,
        QStringLiteral("(INSERTING OR NEW.COU_ID IS DISTINCT FROM OLD.COU_ID OR NEW.COU_NAME IS DISTINCT FROM "
                       "OLD.COU_NAME) AND NOT (")
            + VeloraCountryNameInStepSql(QStringLiteral("NEW")) + QStringLiteral(")"));
    // Moves the mark only when at least one record points to the old ID.
    triggers << OwnTrigger(QStringLiteral("TRG_VELORA_CN_COUNTRY"), QStringLiteral("STM_COUNTRY"),
        QStringLiteral("UPDATE OR DELETE"), 32001, VeloraCountryNameMarkGenerator,
        QStringLiteral("(DELETING OR NEW.ID IS DISTINCT FROM OLD.ID OR NEW.NAME IS DISTINCT FROM OLD.NAME) AND "
                       "EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.COU_ID = OLD.ID)"));
    return triggers;
}

} // namespace

const QStringList& VeloraOwnGenerators()
{
    // The program's own generators, data version and stamp among them, beside the per-table key
    // generators.
    static const QStringList generators { VeloraDataVersionGenerator, VeloraKeyLinkMarkGenerator,
        VeloraKeyLinkCheckedGenerator, VeloraCountryNameMarkGenerator, VeloraCountryNameCheckedGenerator,
        VeloraFileStampGenerator, VeloraObjectsVersionGenerator };
    return generators;
}

const QVector<TVeloraTriggerDef>& VeloraOwnTriggers()
{
    static const QVector<TVeloraTriggerDef> triggers = MakeOwnTriggers();
    return triggers;
}

const QStringList& VeloraHeldValueColumns()
{
    // The columns most collections fill come first: a probe for a column steps through the
    // combinations of the columns above its bit that the records hold.
    static const QStringList columns { QStringLiteral("SERIES"), QStringLiteral("FORMAT"), QStringLiteral("EMISSION"),
        QStringLiteral("COLOR"), QStringLiteral("PERFORATION"), QStringLiteral("PRINTING_TYPE"),
        QStringLiteral("CONDITION"), QStringLiteral("LOCATION_ALBUM"), QStringLiteral("GROUP_NAME"),
        QStringLiteral("LOCATION1"), QStringLiteral("SIZE"), QStringLiteral("SHAPE"), QStringLiteral("MATERIAL"),
        QStringLiteral("PRINTING_BY"), QStringLiteral("POSTMARK"), QStringLiteral("POSTMARK_CITY"),
        QStringLiteral("HINGED"), QStringLiteral("GUM_CONDITION"), QStringLiteral("ISSUED_BY"),
        QStringLiteral("PURCHASE_FROM") };
    return columns;
}

const QString& VeloraHeldValuesKey()
{
    // Each column adds its bit when it is not NULL: the first term gets 1, since the bit is taken
    // before the term is appended. A record holding SERIES and COLOR has the key 1 + 8 = 9; all 20
    // columns make 2^20 - 1, well within BIGINT.
    static const QString key = [] {
        QStringList terms;
        for (const QString& column : VeloraHeldValueColumns())
            terms << QStringLiteral("IIF(%1 IS NULL, 0, %2)").arg(ColumnName(column)).arg(qint64(1) << terms.size());
        return terms.join(QStringLiteral(" + "));
    }();
    return key;
}

qint64 VeloraHeldValueBit(const QString& AColumn)
{
    // Exact, case-sensitive look-up: "COLOR" gives 8, "SIZE" gives 1024, and an unlisted column
    // gives 0.
    const qsizetype position = VeloraHeldValueColumns().indexOf(AColumn);
    return position < 0 ? 0 : qint64(1) << position;
}

const QVector<TVeloraOwnIndexDef>& VeloraOwnIndexes()
{
    // The single own index, an expression index over the held-values key on STM_COLLECTION.
    static const QVector<TVeloraOwnIndexDef> indexes { { VeloraHeldValuesIndex,
        QStringLiteral("CREATE INDEX %1 ON STM_COLLECTION COMPUTED BY (%2)")
            .arg(VeloraHeldValuesIndex, VeloraHeldValuesKey()) } };
    return indexes;
}

const QStringList& VeloraDataVersionTables()
{
    // The tables whose writes move the data version through the TRG_VELORA_DV_ triggers made from
    // this list.
    static const QStringList tables { QStringLiteral("STM_COLLECTION"), QStringLiteral("STM_COL_STA_LINK"),
        QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("STM_COUNTRY"), QStringLiteral("STM_KEYWORDS"),
        QStringLiteral("STM_STATUS") };
    return tables;
}

QString VeloraCountryNameInStepSql(const QString& AAlias)
{
    // Compared as the column compares, so a name differing only in case is in step: the
    // counts show the country's spelling for it either way. A country without a name is
    // out of step too: the counts by ID then need not read the names at all.
    return QStringLiteral("(%1.COU_ID IS NULL AND %1.COU_NAME IS NULL) OR EXISTS (SELECT 1 FROM STM_COUNTRY CT WHERE "
                          "CT.ID = %1.COU_ID AND CT.NAME = %1.COU_NAME)")
        .arg(AAlias);
}

const QVector<TVeloraSearchedField>& VeloraSearchedFields()
{
    // Catalogue numbers are matched anywhere, the other fields from their start. The order here is
    // the order of the values inside each search text.
    static const QVector<TVeloraSearchedField> fields {
        { QStringLiteral("NAME") },
        { QStringLiteral("COU_NAME") },
        { QStringLiteral("SERIES") },
        { QStringLiteral("COLOR") },
        { QStringLiteral("FORMAT") },
        { QStringLiteral("EMISSION") },
        { QStringLiteral("MICHEL_NUMBER"), true },
        { QStringLiteral("STANLEY_GIBBONS_NUMBER"), true },
        { QStringLiteral("SCOTT_NUMBER"), true },
        { QStringLiteral("CATALOG_NUMBER"), true },
        { QStringLiteral("INDEX_CUSTOM") },
        { QStringLiteral("CUSTOM1") },
        { QStringLiteral("CUSTOM2") },
        { QStringLiteral("ID") },
    };
    return fields;
}

QString VeloraSearchedFieldSql(const TVeloraSearchedField& AField, const QString& AAlias)
{
    if (AField.Column == QLatin1String("ID"))
        return QStringLiteral("RIGHT('0000000' || %1.ID, 7)").arg(AAlias);
    return AAlias + QLatin1Char('.') + AField.Column;
}

namespace {

// Marks the start and end of every value inside a search text.
const QString SearchSeparator = QStringLiteral("ASCII_CHAR(1)");
// What a separator inside a value becomes.
const QString SearchSeparatorInValue = QStringLiteral("ASCII_CHAR(2)");
const QString StartsText = QStringLiteral("STARTS_TEXT");
const QString WithinText = QStringLiteral("WITHIN_TEXT");

// The fields matched from their start (AAnywhere false) or anywhere.
QVector<TVeloraSearchedField> SearchedFields(bool AAnywhere)
{
    QVector<TVeloraSearchedField> fields;
    for (const TVeloraSearchedField& field : VeloraSearchedFields())
        if (field.Anywhere == AAnywhere)
            fields << field;
    return fields;
}

// The characters the text of those fields can hold: each value, its separator, the last one.
int SearchTextSize(bool AAnywhere)
{
    // The starts text has 10 fields: 1137 characters of values, 10 separators and the leading one
    // make 1148. The anywhere text has four catalogue numbers of 20 each: 80 + 4 + 1 = 85.
    int size = 1;
    for (const TVeloraSearchedField& field : SearchedFields(AAnywhere))
        size += 1
            + (field.Column == QLatin1String("ID") ? 7
                                                   : VeloraTextSize(QStringLiteral("STM_COLLECTION"), field.Column));
    return size;
}

QString SearchTextType(bool AAnywhere)
{
    // The character set's own collation compares character codes: what UPPER made of
    // each value is compared exactly, not again under a case-insensitive collation.
    return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(SearchTextSize(AAnywhere));
}

// The text of the record aliased AAlias (a table alias, or NEW and OLD in the trigger).
QString SearchTextSql(bool AAnywhere, const QString& AAlias)
{
    // The text starts with a separator and every value ends with one, so each value sits directly
    // after a separator. A NAME of "Penny Black" begins the text as separator, "PENNY BLACK",
    // separator. A separator inside a value becomes ASCII 2, so it cannot look like the start of a
    // value.
    QString text = SearchSeparator;
    for (const TVeloraSearchedField& field : SearchedFields(AAnywhere))
        text += QStringLiteral(" || REPLACE(UPPER(COALESCE(%1, '')), %2, %3) || %2")
                    .arg(VeloraSearchedFieldSql(field, AAlias), SearchSeparator, SearchSeparatorInValue);
    return text;
}

} // namespace

QString VeloraSearchTextTableSql()
{
    // One row per record, keyed by COL_ID, with the two upper-cased texts.
    return QStringLiteral("CREATE TABLE %1 (COL_ID INTEGER NOT NULL, %2 %3, %4 %5, CONSTRAINT PK_%1 PRIMARY KEY "
                          "(COL_ID))")
        .arg(VeloraSearchTextTable, StartsText, SearchTextType(false), WithinText, SearchTextType(true));
}

QString VeloraSearchTextTriggerSql()
{
    // A write that leaves every searched field as it was (a price, a date, a picture) only
    // compares them: character by character (the character set's own collation, where the
    // columns' own would take "a" for "A") and by length (a comparison ignores trailing
    // blanks). Otherwise the record's texts are made and written.
    QStringList changed { QStringLiteral("NEW.ID <> OLD.ID") };
    for (const TVeloraSearchedField& field : VeloraSearchedFields())
        if (field.Column != QLatin1String("ID"))
            changed << QStringLiteral("NEW.%1 COLLATE UTF8 IS DISTINCT FROM OLD.%1 COLLATE UTF8 OR CHAR_LENGTH(NEW.%1) "
                                      "IS DISTINCT FROM CHAR_LENGTH(OLD.%1)")
                           .arg(field.Column);
    QString sql = QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR STM_COLLECTION ACTIVE AFTER INSERT OR UPDATE OR "
                                 "DELETE POSITION 32002 AS ")
                      .arg(VeloraSearchTextTrigger);
    // A deleted record takes its row along; an update that changes no searched field and keeps its
    // ID exits before writing.
    sql += QStringLiteral("BEGIN IF (DELETING) THEN DELETE FROM %1 WHERE COL_ID = OLD.ID; ELSE BEGIN ")
               .arg(VeloraSearchTextTable);
    sql += QStringLiteral("IF (UPDATING) THEN BEGIN IF (NOT (%1)) THEN EXIT; ")
               .arg(changed.join(QStringLiteral(" OR ")));
    sql += QStringLiteral("IF (NEW.ID <> OLD.ID) THEN DELETE FROM %1 WHERE COL_ID = OLD.ID; END ")
               .arg(VeloraSearchTextTable);
    // Writes the row for NEW.ID, replacing one that is already there; this covers inserts, changed
    // fields and the new row after an ID change.
    sql += QStringLiteral(
        "UPDATE OR INSERT INTO %1 (COL_ID, %2, %3) VALUES (NEW.ID, %4, %5) MATCHING (COL_ID); END END")
               .arg(VeloraSearchTextTable, StartsText, WithinText, SearchTextSql(false, QStringLiteral("NEW")),
                   SearchTextSql(true, QStringLiteral("NEW")));
    return sql;
}

QString VeloraSearchTextsOfRecordsSql()
{
    // Builds both texts for every record from the same expressions the trigger uses, so rows built
    // here and rows written by the trigger agree.
    return QStringLiteral("SELECT C.ID AS COL_ID, %1 AS %2, %3 AS %4 FROM STM_COLLECTION C")
        .arg(SearchTextSql(false, QStringLiteral("C")), StartsText, SearchTextSql(true, QStringLiteral("C")),
            WithinText);
}

QString VeloraSearchTextFillSql()
{
    // Expects the table to hold no rows for these records: the primary key on COL_ID refuses a
    // second row for a record.
    return QStringLiteral("INSERT INTO %1 (COL_ID, %2, %3) ").arg(VeloraSearchTextTable, StartsText, WithinText)
        + VeloraSearchTextsOfRecordsSql();
}

QString VeloraSearchTextCondition(const QString& AAlias, const QString& AText)
{
    // An empty text, or one holding either separator character, gives no condition at all.
    if (AText.isEmpty() || AText.contains(QChar(1)) || AText.contains(QChar(2)))
        return QString();
    // POSITION takes every character as itself, so nothing needs escaping. The engine
    // upper-cases the typed text as it did the values; a text of ASCII alone is upper-cased
    // here (a to z, as the engine does) and given as one literal, which the engine does not
    // make anew for every record (a fifth of a pass over a million texts).
    const bool ascii = std::all_of(AText.begin(), AText.end(), [](QChar c) { return c.unicode() < 128; });
    // "penny" gives the literal separator followed by "PENNY" for the starts text, and "PENNY" for
    // the anywhere text. Text with any non-ASCII character is upper-cased by the engine instead.
    const QString starts = ascii
        ? QuotedStr(QChar(1) + AText.toUpper())
        : SearchSeparator + QStringLiteral(" || UPPER(") + QuotedStr(AText) + QStringLiteral(")");
    const QString within
        = ascii ? QuotedStr(AText.toUpper()) : QStringLiteral("UPPER(") + QuotedStr(AText) + QStringLiteral(")");
    // A record matches when either text holds the typed text, at the start of a value or anywhere
    // in a catalogue number.
    return QStringLiteral("((POSITION(%1 IN %2.%3) > 0) OR (POSITION(%4 IN %2.%5) > 0))")
        .arg(starts, AAlias, StartsText, within, WithinText);
}

TLookupSection LookupSectionOfLine(const QString& ADecodedLine)
{
    const QString line = ADecodedLine.trimmed();
    // The line is compared after trimming and with case: "COUNTRY" starts countries, "KEYWORDS"
    // keywords, and anything else is no section.
    if (line == QLatin1String("COUNTRY"))
        return lsCountry;
    if (line == QLatin1String("KEYWORDS"))
        return lsKeywords;
    return lsNone;
}

QString BuildLookupInsert(int ASection, const QString& ADecodedLine)
{
    QString table;
    if (ASection == lsCountry)
        table = QStringLiteral(" STM_COUNTRY ");
    else if (ASection == lsKeywords)
        table = QStringLiteral(" STM_KEYWORDS ");
    else
        return QString();

    // Only the first two fields are read; any further ones are ignored.
    const QStringList fields = ADecodedLine.split(QLatin1Char('|'));
    if (fields.size() < 2)
        return QString();
    const QString number = fields.at(0).trimmed();
    bool isNumber = false;
    number.toInt(&isNumber);
    // The number must read as an integer; its trimmed text goes into the SQL as written.
    if (!isNumber)
        return QString();
    const QString name = UnescapeWebText(fields.at(1)).trimmed();
    if (name.isEmpty())
        return QString();
    const QString quoted = QuotedStr(name);
    // Section lsCountry with the line "12|Penny" gives "INSERT INTO  STM_COUNTRY  (SYS,
    // UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,12,'Penny','Penny');". The same name fills both name
    // columns and SYS 1 marks the row as the catalogue's.
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (")
        + QStringLiteral("1,") + number + QStringLiteral(",") + quoted + QStringLiteral(",") + quoted
        + QStringLiteral(");");
}
