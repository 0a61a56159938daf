/*
 * Copies an empty collection database before each test, opens it, and checks what the engine's own
 * system tables report against expectations written out by hand. Those expectations cover columns
 * with their types and collations, keys, indexes, foreign keys, generators, triggers, seed rows
 * and text comparison. SetUp makes the copy and connects; TearDown closes the connection. Column
 * and Value are small readers over Select and SelectValue that the test bodies share.
 * DescribeColumns turns one table's system rows into a compact string, which the first test
 * compares with a hand-written list. Several tests also write rows to see the triggers and
 * constraints act as declared.
 */
#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "framework/TesCodec.h"
#include "platform/db/FbConnection.h"

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

// The schema of a new collection as the engine itself reports it, read from its system
// tables. The expected tables below are written out independently of the program's own
// schema declaration, so a mistake there shows up here.

namespace {

class VeloraDatabaseEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests insert and delete rows, so the connection is pointed at the copy held in FPath,
        // never at the tdEmpty template itself.
        FPath = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("engine.fdb"));
        FConnection.SetParams(TDMVelora::ConnectionParams(FPath));
        FConnection.Open();
    }
    // gtest calls TearDown after every test body, even one stopped by a failed ASSERT, so the
    // connection is always closed before the next SetUp.
    void TearDown() override { FConnection.Close(); }

    // Returns the first column of every row as text, in the order the query gives, and an empty
    // list for no rows. Names read from the system tables come padded with spaces to their fixed
    // width, and the trim makes them compare equal to plain names.
    QStringList Column(const QString& ASql, const QVariantList& AParams = {})
    {
        QStringList values;
        for (const QVector<QVariant>& row : FConnection.Select(ASql, AParams).Rows)
            values << row.at(0).toString().trimmed();
        return values;
    }
    // Reads a single scalar as a 64-bit integer for counts and IDs; a null value converts to 0 by
    // QVariant's rules.
    qlonglong Value(const QString& ASql) { return FConnection.SelectValue(ASql).toLongLong(); }

    QString FPath;
    // Shared by the helpers and every test body; opened in SetUp, so queries may run at once.
    TFbConnection FConnection;
};

// One column as "NAME type": V<n> text with UNICODE_CI, U<n> text with the plain UTF8
// collation, I, S, B(igint), F(loat), D(ate), T(imestamp), BLOB; "!" for NOT NULL and
// "=x" for a default.
QString DescribeColumns(TFbConnection& AConnection, const QString& ATable)
{
    // Joins each column of the table to its domain in RDB$FIELDS for type, length, subtype and
    // segment size. The LEFT JOINs find the character set and collation, which non-text columns
    // lack, so those come back null there. The column's own collation wins over the domain's
    // through COALESCE. The default source is cast to VARCHAR so it arrives as text, and the field
    // position order makes the output follow declaration order.
    const TFbResult result = AConnection.Select(
        QStringLiteral(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_SUB_TYPE, "
            "F.RDB$SEGMENT_LENGTH, RF.RDB$NULL_FLAG, TRIM(CS.RDB$CHARACTER_SET_NAME), TRIM(CO.RDB$COLLATION_NAME), "
            "CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(100)) "
            "FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
            "LEFT JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
            "  AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID) "
            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
        { ATable });
    // Collects one "NAME type" entry per column; an unknown table name leaves it empty and the
    // function returns an empty string.
    QStringList columns;
    for (const QVector<QVariant>& row : result.Rows) {
        QString type;
        // Maps the engine's numeric field type to the letter used in the expected strings. Any
        // type not listed is written as "type n", so a mismatch shows the code in the failure
        // instead of a wrong letter.
        switch (row.at(1).toInt()) {
        case 7:
            type = QStringLiteral("S");
            break;
        case 8:
            type = QStringLiteral("I");
            break;
        case 10:
            type = QStringLiteral("F");
            break;
        case 12:
            type = QStringLiteral("D");
            break;
        case 16:
            type = QStringLiteral("B");
            break;
        case 35:
            type = QStringLiteral("T");
            break;
        case 37:
            // Text columns are told apart by character set first, then by collation. UTF8 with
            // UNICODE_CI gives V plus the character length, and UTF8 with its own collation gives
            // U; a 40-character UTF8 column with that collation reads U40. Any other set or
            // collation is written out by name, so the comparison fails with a readable
            // difference.
            if (row.at(6).toString() != QLatin1String("UTF8"))
                type = QStringLiteral("charset ") + row.at(6).toString();
            else if (row.at(7).toString() == QLatin1String("UNICODE_CI"))
                type = QStringLiteral("V") + row.at(2).toString();
            else if (row.at(7).toString() == QLatin1String("UTF8"))
                type = QStringLiteral("U") + row.at(2).toString();
            else
                type = QStringLiteral("collation ") + row.at(7).toString();
            break;
        case 261:
            type = QStringLiteral("BLOB");
            // A blob reads as plain BLOB only for subtype 0 with segment length 1. Anything else
            // appends both numbers: subtype 1 with segment 80 gives "BLOB sub_type 1 segment 80".
            if (row.at(3).toInt() != 0 || row.at(4).toInt() != 1)
                type += QStringLiteral(" sub_type %1 segment %2").arg(row.at(3).toInt()).arg(row.at(4).toInt());
            break;
        default:
            type = QStringLiteral("type ") + row.at(1).toString();
        }
        // RDB$NULL_FLAG of 1 marks NOT NULL; a null flag converts to 0 and adds nothing.
        if (row.at(5).toInt() == 1)
            type += QLatin1Char('!');
        // The stored default source begins with the keyword DEFAULT and a space; dropping that
        // prefix leaves the value, so "DEFAULT 0" becomes "=0", as STM_STATUS.SYS expects.
        const QString defaultSource = row.at(8).toString().trimmed();
        if (!defaultSource.isEmpty())
            type += QLatin1Char('=') + defaultSource.mid(QStringLiteral("DEFAULT ").length()).trimmed();
        columns << row.at(0).toString() + QLatin1Char(' ') + type;
    }
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Describes every listed table and compares it with its column list. Then the set of all user
// tables must equal exactly the listed ones, so an extra or missing table fails too. Finally it
// checks the page size, default character set and dialect of the database itself.
TEST_F(VeloraDatabaseEngine, TablesAndColumns)
{
    struct TCase
    {
        const char* Table;
        const char* Columns;
    };
    const TCase cases[] = {
        { "STM_COLLECTION",
            "ID I!, NAME V200, NAME_SORT V200, COU_ID I, COU_NAME V150, SERIES V200, SERIES_SORT V200, ISSUED_YEAR I, "
            "DENOMINATION V150, PRINT_RUN B, COLOR V150, EMISSION V150, FORMAT V150, MICHEL_NUMBER V20, "
            "MICHEL_NUMBER_K I, STANLEY_GIBBONS_NUMBER V20, STANLEY_GIBBONS_NUMBER_K I, SCOTT_NUMBER V20, "
            "SCOTT_NUMBER_K I, CATALOG_NUMBER V20, NIMBO_CATALOG_NUMBER V200, CONDITION V10, HINGED V20, "
            "GUM_CONDITION V20, OVERPRINT S, UNUSED S, ISSUED_DATE D, ISSUED_BY V150, EXPIRY_YEAR I, EXPIRY_DATE D, "
            "PERFORATION V150, SIZE V50, SHAPE V20, MATERIAL V20, PRINTING_TYPE V100, PRINTING_BY V150, "
            "WATERMARKED S, INDEX_CUSTOM V30, POSTMARK V150, POSTMARK_CITY V150, POSTMARK_DATE D, "
            "LOCATION_ALBUM V100, LOCATION_ALBUM_PAGE I, LOCATION1 V100, QUANTITY I, GROUP_NAME V100, CUSTOM1 V50, "
            "CUSTOM2 V50, PURCHASE_DATE D, PURCHASE_VALUE F, PURCHASE_QUANTITY I, PURCHASE_FROM V150, "
            "SELL_VALUE1 F, SELL_VALUE2 F, SELL_VALUE3 F, DESCRIPTION V4000, NOTE V4000, RECORD_ADDED T, "
            "RECORD_LAST_EDIT T, RECORD_LAST_NIMBO_DATA_EDIT T, WEB_LINK1 V150, WEB_LINK2 V150, UNIQUE_NUMBER I, "
            "UNIQUE_GUID U40, NIMBO_IMAGE_EXISTS S, IMAGE_ID V10, IMAGE BLOB" },
        { "STM_COUNTRY", "ID I!, NAME V150, NAME_EN V150, UNIQUE_NUMBER I, SYS S" },
        { "STM_KEYWORDS", "ID I!, NAME V150, NAME_EN V150, UNIQUE_NUMBER I, SYS S" },
        { "STM_COL_KEY_LINK", "ID I!, KEY_ID I, COL_ID I" },
        { "STM_IMAGE", "ID I!, NAME V150, COL_ID I, NOTES V500, PRIMAR S, IMAGE BLOB, POS I" },
        { "STM_STATUS", "ID I!, NAME V150, GROUP_ID I, IS_GROUP S, POS I, SYS S=0, SYS_INDEX S, CHECKED S" },
        { "STM_COL_STA_LINK", "ID I!, COL_ID I, STA_ID I" },
        { "STM_CUSTOM_SETTINGS_EXPORT",
            "ID I!, NAME V150, EXPORT_TYPE S, PARAMETERS_CHECKED V20, DESTINATION_FILE V4000, FIELDS_EXPORT V4000, "
            "FIELDS_SORT V4000" },
        { "STM_STATISTICS", "ID I!, REC_COUNT B, COUNTRY_COUNT I" },
        { "COM_DATABASE",
            "ID I!, DATABASE_VERSION I, DATABASE_LAST_BACKUP D, COUNTRY_LANGUAGE V5, KEYWORDS_LANGUAGE V5, "
            "LOOKUP_LAST_UPDATE D" },
        // The program's own: each record's search texts, compared character by character.
        { "VELORA_SEARCH_TEXT", "COL_ID I!, STARTS_TEXT U1148, WITHIN_TEXT U85" },
    };
    QStringList expectedTables;
    for (const TCase& c : cases) {
        // All tables share one EXPECT_EQ, so the trace names the table whose description differed.
        SCOPED_TRACE(c.Table);
        expectedTables << QString::fromLatin1(c.Table);
        EXPECT_EQ(DescribeColumns(FConnection, QString::fromLatin1(c.Table)), QString::fromLatin1(c.Columns));
    }
    // Relations with a system flag are the engine's own; COALESCE treats a null flag as a user
    // table. The query returns names in sorted order, so the expected list is sorted before the
    // comparison.
    QStringList tables = Column(QStringLiteral(
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    expectedTables.sort();
    EXPECT_EQ(tables, expectedTables);

    // Matches the PAGE_SIZE written into the CREATE DATABASE statement of the creation script.
    EXPECT_EQ(Value(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), 16384);
    // RDB$DATABASE has a single row, and its character set is the database's default for text.
    EXPECT_EQ(Column(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")), QStringList { "UTF8" });
    EXPECT_EQ(Value(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")), 3);
}

// Reads primary keys, the IDX_ indexes and the foreign keys from the system tables and compares
// each as a list of formatted strings.
TEST_F(VeloraDatabaseEngine, KeysIndexesAndForeignKeys)
{
    // Every table's primary key is on ID; the search texts' on their record's.
    EXPECT_EQ(Column(QStringLiteral("SELECT TRIM(RC.RDB$RELATION_NAME) || '(' || TRIM(S.RDB$FIELD_NAME) || ')' FROM "
                                    "RDB$RELATION_CONSTRAINTS RC "
                                    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                                    "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY 1")),
        QStringList({ "COM_DATABASE(ID)", "STM_COLLECTION(ID)", "STM_COL_KEY_LINK(ID)", "STM_COL_STA_LINK(ID)",
            "STM_COUNTRY(ID)", "STM_CUSTOM_SETTINGS_EXPORT(ID)", "STM_IMAGE(ID)", "STM_KEYWORDS(ID)",
            "STM_STATISTICS(ID)", "STM_STATUS(ID)", "VELORA_SEARCH_TEXT(COL_ID)" }));

    // The named indexes: not unique, columns in order; the sort indexes made after the
    // creation script walk the name and the record ID either way.
    const TFbResult indexes = FConnection.Select(
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), TRIM(S.RDB$FIELD_NAME), "
                       "COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0) FROM RDB$INDICES I "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                       "WHERE I.RDB$INDEX_NAME STARTING WITH 'IDX_' ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"));
    // described holds one entry per index, grown column by column; descending holds the names of
    // indexes whose type is 1.
    QStringList described;
    QSet<QString> descending;
    for (const QVector<QVariant>& row : indexes.Rows) {
        const QString head = row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString();
        // Rows come ordered by index name, then segment position, so the rows of a compound index
        // arrive one after another with the same head. Each further column is inserted just before
        // the closing parenthesis: (IDX_STM_COLLECTION07, NAME) then (IDX_STM_COLLECTION07,
        // ISSUED_YEAR) turns "STM_COLLECTION(NAME)" into "STM_COLLECTION(NAME,ISSUED_YEAR)".
        if (!described.isEmpty() && described.last().startsWith(head + QLatin1Char('(')))
            described.last().insert(described.last().length() - 1, QLatin1Char(',') + row.at(2).toString());
        else
            described << head + QLatin1Char('(') + row.at(2).toString() + QLatin1Char(')');
        // Checked once per segment row, so a unique compound index is reported once for each of
        // its columns.
        EXPECT_EQ(row.at(3).toInt(), 0) << row.at(0).toString().toStdString() << " is unique";
        // An index type of 1 counts as descending; COALESCE turns a null type into 0, ascending.
        if (row.at(4).toInt() == 1)
            descending << row.at(0).toString();
    }
    EXPECT_EQ(descending, QSet<QString>({ "IDX_STM_COLLECTION13", "IDX_STM_COLLECTION15", "IDX_STM_COLLECTION16" }));
    EXPECT_EQ(described,
        QStringList({ "IDX_STM_COLLECTION01 STM_COLLECTION(NAME)", "IDX_STM_COLLECTION02 STM_COLLECTION(NAME_SORT)",
            "IDX_STM_COLLECTION03 STM_COLLECTION(SERIES)", "IDX_STM_COLLECTION04 STM_COLLECTION(SERIES_SORT)",
            "IDX_STM_COLLECTION05 STM_COLLECTION(COU_NAME)", "IDX_STM_COLLECTION06 STM_COLLECTION(ISSUED_YEAR)",
            "IDX_STM_COLLECTION07 STM_COLLECTION(NAME,ISSUED_YEAR)",
            "IDX_STM_COLLECTION08 STM_COLLECTION(NAME_SORT,ISSUED_YEAR)",
            "IDX_STM_COLLECTION09 STM_COLLECTION(DENOMINATION)", "IDX_STM_COLLECTION10 STM_COLLECTION(PRINT_RUN)",
            "IDX_STM_COLLECTION11 STM_COLLECTION(COLOR)", "IDX_STM_COLLECTION12 STM_COLLECTION(NAME,ID)",
            "IDX_STM_COLLECTION13 STM_COLLECTION(NAME,ID)", "IDX_STM_COLLECTION14 STM_COLLECTION(NAME_SORT,ID)",
            "IDX_STM_COLLECTION15 STM_COLLECTION(NAME_SORT,ID)", "IDX_STM_COLLECTION16 STM_COLLECTION(ID)",
            "IDX_STM_COL_KEY_LINK1 STM_COL_KEY_LINK(COL_ID)", "IDX_STM_COL_KEY_LINK2 STM_COL_KEY_LINK(KEY_ID)",
            "IDX_STM_COL_STA_LINK1 STM_COL_STA_LINK(COL_ID)", "IDX_STM_COL_STA_LINK2 STM_COL_STA_LINK(STA_ID)",
            "IDX_STM_COUNTRY1 STM_COUNTRY(NAME)", "IDX_STM_IMAGE1 STM_IMAGE(COL_ID)" }));

    // Foreign keys without actions: a referenced row cannot go while rows point to it.
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT TRIM(RC.RDB$CONSTRAINT_NAME) || ' ' || TRIM(RC.RDB$RELATION_NAME) || '(' || TRIM(S.RDB$FIELD_NAME) "
            "|| ') -> ' || TRIM(M.RDB$RELATION_NAME) || ' ' || TRIM(R.RDB$UPDATE_RULE) || ' ' || "
            "TRIM(R.RDB$DELETE_RULE) "
            "FROM RDB$REF_CONSTRAINTS R "
            "JOIN RDB$RELATION_CONSTRAINTS RC ON RC.RDB$CONSTRAINT_NAME = R.RDB$CONSTRAINT_NAME "
            "JOIN RDB$RELATION_CONSTRAINTS M ON M.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ "
            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME ORDER BY 1")),
        QStringList({ "FK_STM_COLLECTION1 STM_COLLECTION(COU_ID) -> STM_COUNTRY RESTRICT RESTRICT",
            "FK_STM_COL_STA_LINK1 STM_COL_STA_LINK(COL_ID) -> STM_COLLECTION RESTRICT RESTRICT",
            "FK_STM_COL_STA_LINK2 STM_COL_STA_LINK(STA_ID) -> STM_STATUS RESTRICT RESTRICT" }));
}

TEST_F(VeloraDatabaseEngine, GeneratorsAndTriggers)
{
    // User generators have a null or zero system flag; the list holds both the table key
    // generators and the GEN_VELORA_ ones.
    EXPECT_EQ(Column(QStringLiteral(
                  "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
        QStringList({ "COM_DATABASE_ID_GEN", "GEN_VELORA_COUNTRY_NAME_CHECKED", "GEN_VELORA_COUNTRY_NAME_MARK",
            "GEN_VELORA_DATA_VERSION", "GEN_VELORA_FILE_STAMP", "GEN_VELORA_KEY_LINK_CHECKED",
            "GEN_VELORA_KEY_LINK_MARK", "GEN_VELORA_OBJECTS_VERSION", "STM_COLLECTION_ID_GEN",
            "STM_COL_KEY_LINK_ID_GEN", "STM_COL_STA_LINK_ID_GEN", "STM_COUNTRY_ID_GEN", "STM_CUS_SETT_EXP_ID_GEN",
            "STM_IMAGE_ID_GEN", "STM_KEYWORDS_ID_GEN", "STM_STATISTICS_ID_GEN", "STM_STATUS_ID_GEN" }));

    // Name, table, kind (1 before insert, 2 before delete... as the engine numbers them),
    // position, active.
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' || "
            "RDB$TRIGGER_SEQUENCE || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")),
        QStringList({ "BI_COM_DATABASE_ID COM_DATABASE 1 0 0", "BI_STM_COLLECTION_ID STM_COLLECTION 1 0 0",
            "BI_STM_COL_KEY_LINK_ID STM_COL_KEY_LINK 1 0 0", "BI_STM_COL_STA_LINK_ID STM_COL_STA_LINK 1 0 0",
            "BI_STM_COUNTRY_ID STM_COUNTRY 1 0 0", "BI_STM_CUS_SETT_EXP_ID STM_CUSTOM_SETTINGS_EXPORT 1 0 0",
            "BI_STM_IMAGE_ID STM_IMAGE 1 0 0", "BI_STM_KEYWORDS_ID STM_KEYWORDS 1 0 0",
            "BI_STM_STATISTICS_ID STM_STATISTICS 1 1 0", "BI_STM_STATUS_ID STM_STATUS 1 0 0",
            "STM_COLLECTION_DEL STM_COLLECTION 5 1 0", "STM_COLLECTION_INS STM_COLLECTION 1 1 0",
            "TRG_VELORA_CN_COLLECTION STM_COLLECTION 18 32001 0", "TRG_VELORA_CN_COUNTRY STM_COUNTRY 28 32001 0",
            // The data version: after insert, update or delete (114), last of all.
            "TRG_VELORA_DV_STM_COLLECTION STM_COLLECTION 114 32000 0",
            "TRG_VELORA_DV_STM_COL_KEY_LINK STM_COL_KEY_LINK 114 32000 0",
            "TRG_VELORA_DV_STM_COL_STA_LINK STM_COL_STA_LINK 114 32000 0",
            "TRG_VELORA_DV_STM_COUNTRY STM_COUNTRY 114 32000 0", "TRG_VELORA_DV_STM_KEYWORDS STM_KEYWORDS 114 32000 0",
            "TRG_VELORA_DV_STM_STATUS STM_STATUS 114 32000 0",
            // Whether every keyword link has its record: after update or delete (28) of a
            // record, after insert or update (18) of a link.
            "TRG_VELORA_KL_COLLECTION STM_COLLECTION 28 32001 0", "TRG_VELORA_KL_KEY_LINK STM_COL_KEY_LINK 18 32001 0",
            // The search texts: after every write of a record, after the others.
            "TRG_VELORA_SEARCH_TEXT STM_COLLECTION 114 32002 0" }));

    // The stored source runs from AS to END with the creation script's spacing intact. It must
    // therefore equal the tail of the key-trigger text the schema test rebuilds, and any change to
    // that spacing shows here.
    EXPECT_EQ(FConnection
                  .SelectValue(QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                              "'BI_STM_COLLECTION_ID'"))
                  .toString(),
        QStringLiteral(
            "AS    BEGIN      IF (NEW.ID IS NULL) THEN          NEW.ID = GEN_ID(STM_COLLECTION_ID_GEN, 1);    "
            "END"));
}

// Checks the fixed rows the creation script inserts. It then counts the entries per section of the
// lookup resource file and requires as many country and keyword rows, all marked as system rows.
TEST_F(VeloraDatabaseEngine, SeedRows)
{
    // Nullable columns are coalesced to "-" because concatenating a null yields null for the whole
    // row. The top Status group has no GROUP_ID and reads "1|Status|-|1|1|1|0|-".
    EXPECT_EQ(Column(QStringLiteral("SELECT ID || '|' || NAME || '|' || COALESCE(CAST(GROUP_ID AS VARCHAR(10)), '-') "
                                    "|| '|' || IS_GROUP || '|' || POS || '|' || "
                                    "SYS || '|' || COALESCE(CAST(SYS_INDEX AS VARCHAR(10)), '-') || '|' || "
                                    "COALESCE(CAST(CHECKED AS VARCHAR(10)), '-') FROM STM_STATUS ORDER BY ID")),
        QStringList({ "1|Status|-|1|1|1|0|-", "2|Have|1|0|1|1|1|-", "3|Wish|1|0|2|1|2|-", "4|Trade|1|0|3|1|3|-",
            "5|Custom Tags|-|1|2|0|-|-", "6|For replace|5|0|1|0|-|-" }));
    EXPECT_EQ(
        Column(QStringLiteral(
            "SELECT ID || '|' || DATABASE_VERSION || '|' || COUNTRY_LANGUAGE || '|' || KEYWORDS_LANGUAGE || '|' || "
            "COALESCE(CAST(DATABASE_LAST_BACKUP AS VARCHAR(20)), '-') || '|' || COALESCE(CAST(LOOKUP_LAST_UPDATE AS "
            "VARCHAR(20)), '-') FROM COM_DATABASE")),
        QStringList { "1|100|en|en|-|-" });
    EXPECT_EQ(Column(QStringLiteral("SELECT ID || '|' || REC_COUNT || '|' || COUNTRY_COUNT FROM STM_STATISTICS")),
        QStringList { "1|0|0" });

    // Countries and keywords are the lookup file's, all system rows with the English name.
    int countries = 0;
    int keywords = 0;
    // Each line of the resource file passes through DecodeRadix64 before it is matched as a header
    // or an entry.
    QFile file(TTestDatabase::ResourceFolder() + QStringLiteral("/DatabaseInfo.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream stream(&file);
    // Points at the counter of the current section and stays null until the first header. A line
    // with "|" is counted only after a header, and a header line switches the target without being
    // counted.
    int* section = nullptr;
    while (!stream.atEnd()) {
        const QString line = DecodeRadix64(stream.readLine()).trimmed();
        if (line == QLatin1String("COUNTRY"))
            section = &countries;
        else if (line == QLatin1String("KEYWORDS"))
            section = &keywords;
        else if (section && line.contains(QLatin1Char('|')))
            ++*section;
    }
    // Without these bounds, a file that decodes to no entries would give 0 on both sides, and the
    // count checks below would still pass.
    ASSERT_GT(countries, 100);
    ASSERT_GT(keywords, 10);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")), countries);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_KEYWORDS")), keywords);
    // For each lookup table, the rows that are system rows with a non-empty NAME, a NAME_EN equal
    // to NAME and a UNIQUE_NUMBER must number as many as all rows, so every row meets all four
    // conditions.
    for (const char* table : { "STM_COUNTRY", "STM_KEYWORDS" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SYS = 1 AND NAME_EN = NAME AND NAME <> '' "
                                       "AND UNIQUE_NUMBER IS NOT NULL")
                            .arg(QLatin1String(table))),
            Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")), 0);
}

// The before-insert key trigger fills a null ID from the table's generator. The record-count
// triggers raise and lower STM_STATISTICS.REC_COUNT on insert and delete.
TEST_F(VeloraDatabaseEngine, KeyTriggersAndRecordCount)
{
    // Builds the INSERT by concatenation, so the values are passed as SQL literals.
    const auto insert = [this](const QString& AValues) {
        FConnection.Execute(
            QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME) VALUES (") + AValues + QStringLiteral(")"));
    };
    insert(QStringLiteral("NULL, 'First'"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM STM_COLLECTION WHERE NAME = 'First'")), 1);
    // An explicit ID is kept and the generator does not move.
    insert(QStringLiteral("100, 'Explicit'"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM STM_COLLECTION WHERE NAME = 'Explicit'")), 100);
    // The generator gave 1 to the first row and was not advanced by the explicit 100, so the next
    // null ID becomes 2.
    insert(QStringLiteral("NULL, 'Third'"));
    EXPECT_EQ(Value(QStringLiteral("SELECT ID FROM STM_COLLECTION WHERE NAME = 'Third'")), 2);

    // Three inserts raised the seeded 0 to 3, the row with an explicit ID included; deleting that
    // row lowers the count to 2.
    EXPECT_EQ(Value(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1")), 3);
    FConnection.Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = 100"));
    EXPECT_EQ(Value(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1")), 2);
}

// Sets up one row behind each foreign key. Every refused statement must raise the foreign-key GDS
// code, and the tables without foreign keys keep rows that point to a deleted record.
TEST_F(VeloraDatabaseEngine, ForeignKeys)
{
    // MIN(ID) picks any seeded country and keyword; both tables are filled by the creation script,
    // as SeedRows checks.
    const qlonglong country = Value(QStringLiteral("SELECT MIN(ID) FROM STM_COUNTRY"));
    const qlonglong keyword = Value(QStringLiteral("SELECT MIN(ID) FROM STM_KEYWORDS"));
    FConnection.Execute(
        QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, COU_ID) VALUES (1, 'A', ?)"), { country });
    FConnection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME) VALUES (2, 'B')"));
    // Status 2 is a seeded row, so this link is valid; record 1 is now referenced by a status
    // link, and the country by record 1.
    FConnection.Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (1, 2)"));
    FConnection.Execute(QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (2, ?)"), { keyword });
    FConnection.Execute(QStringLiteral("INSERT INTO STM_IMAGE (COL_ID, NAME) VALUES (2, 'Back')"));

    // Each statement breaks one foreign key. It deletes record 1, which a status link names; the
    // country record 1 uses; or status 2, which is linked. Or it inserts a link to a missing
    // record 99, or a record pointing to country -5. Only the country delete contains %1; replace
    // leaves the others unchanged.
    for (const char* sql : { "DELETE FROM STM_COLLECTION WHERE ID = 1", "DELETE FROM STM_COUNTRY WHERE ID = %1",
             "DELETE FROM STM_STATUS WHERE ID = 2", "INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (99, 2)",
             "INSERT INTO STM_COLLECTION (ID, NAME, COU_ID) VALUES (3, 'C', -5)" }) {
        SCOPED_TRACE(sql);
        try {
            FConnection.Execute(QString::fromLatin1(sql).replace(QStringLiteral("%1"), QString::number(country)));
            // ADD_FAILURE records the failure but does not leave the loop, so every statement is
            // tried.
            ADD_FAILURE() << "not refused";
        } catch (const EFbError& e) {
            EXPECT_TRUE(e.HasGdsCode(FbGds::ForeignKey)) << e.what();
        }
    }
    // Keyword links and further pictures have no foreign key: they stay behind.
    FConnection.Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = 2"));
    // Deleting a keyword that a link still names is accepted, since STM_COL_KEY_LINK has no
    // foreign key to STM_KEYWORDS.
    FConnection.Execute(QStringLiteral("DELETE FROM STM_KEYWORDS WHERE ID = ?"), { keyword });
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = 2")), 1);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = 2")), 1);
}

// NAME uses the UNICODE_CI collation, so equality, grouping and ordering ignore case; UNIQUE_GUID
// uses plain UTF8 and compares exactly.
TEST_F(VeloraDatabaseEngine, TextComparesWithoutCaseButGuidExactly)
{
    int id = 1;
    // IDs 1 to 6 are given explicitly. The first three names differ only in case, and each GUID is
    // "{ABC-n}" with its own ID.
    for (const char* name : { "penny black", "Penny Black", "PENNY BLACK", "Zebra", "apple", "\xc3\x84rmel" }) {
        FConnection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, UNIQUE_GUID) VALUES (?, ?, ?)"),
            { id, QString::fromUtf8(name), QStringLiteral("{ABC-%1}").arg(id) });
        ++id;
    }
    // All three case variants equal the literal in yet another mixture of cases.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE NAME = 'Penny black'")), 3);
    EXPECT_EQ(Value(QString::fromUtf8("SELECT COUNT(*) FROM STM_COLLECTION WHERE NAME = '\xc3\xa4rmel'")), 1);
    // GROUP BY folds the three variants into one group of 3, and the other three names stand
    // alone, so sorting by count descending gives 3, 1, 1, 1.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION GROUP BY NAME ORDER BY 1 DESC")),
        QStringList({ "3", "1", "1", "1" }));
    const QStringList ordered
        = Column(QStringLiteral("SELECT NAME FROM STM_COLLECTION WHERE ID IN (4, 5, 6) ORDER BY NAME"));
    // Ordering ignores case, so lowercase "apple" comes before "Zebra", although a binary order
    // would put the capital letter first.
    EXPECT_EQ(ordered, QStringList({ "apple", QString::fromUtf8("\xc3\x84rmel"), "Zebra" }));

    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE UNIQUE_GUID = '{ABC-1}'")), 1);
    // The same GUID in lower case finds nothing: the plain UTF8 collation compares exactly.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE UNIQUE_GUID = '{abc-1}'")), 0);
}

// The size an editor stops at is what the engine holds for the column: every text column of
// every table, in characters; 0 for any other column, and for a name no table has. The
// search texts are no table an editor writes.
TEST_F(VeloraDatabaseEngine, TextSizesAreTheEnginesCharacterLengths)
{
    // Lists every column of every user table, leaving out the engine's own relations by their
    // prefixes and the search-text table by name.
    const TFbResult result = FConnection.Select(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RF.RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
        "AND RF.RDB$RELATION_NAME NOT STARTING WITH 'SEC$' AND RF.RDB$RELATION_NAME <> 'VELORA_SEARCH_TEXT'"));
    int texts = 0;
    for (const QVector<QVariant>& row : result.Rows) {
        const QString table = row.at(0).toString();
        const QString column = row.at(1).toString();
        const bool text = row.at(2).toInt() == 37 || row.at(2).toInt() == 14; // VARCHAR, CHAR
        texts += text ? 1 : 0;
        // Text columns must report the engine's RDB$CHARACTER_LENGTH:
        // STM_COLLECTION.CATALOG_NUMBER, declared V20, gives 20. Numeric, date and blob columns
        // must give 0.
        EXPECT_EQ(VeloraTextSize(table, column), text ? row.at(3).toInt() : 0) << (table + '.' + column).toStdString();
    }
    // Makes sure the query returned the text columns, so the loop cannot pass with almost nothing
    // checked.
    EXPECT_GT(texts, 50);
    // The column name is given in lower case and must still find CATALOG_NUMBER.
    EXPECT_EQ(VeloraTextSize(QStringLiteral("STM_COLLECTION"), QStringLiteral("catalog_number")), 20);
    EXPECT_EQ(VeloraTextSize(QStringLiteral("STM_COLLECTION"), QStringLiteral("NO_SUCH_COLUMN")), 0);
    EXPECT_EQ(VeloraTextSize(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("NAME")), 0);
}
