/*
 * Checks, without any database, the statement list returned by VeloraCreationScript and the lookup
 * helpers BuildLookupInsert and LookupSectionOfLine. It covers exact trigger texts, the order of
 * each table's statements, which statements share one list entry, how the file name is quoted, and
 * how lookup lines become INSERT statements. KeyTrigger rebuilds an expected key-trigger entry
 * from its parts. IndexOfLineStarting finds an entry by its prefix, so most checks compare
 * positions in the list rather than whole entries.
 */
#include "data/VeloraDatabaseSchema.h"

#include <gtest/gtest.h>

// The script texts below are compared to the letter: other parts of the program and
// existing collection files rely on these exact statements.

namespace {

// Rebuilds a before-insert key trigger entry with the script's exact spacing. For example,
// ("BI_STM_STATUS_ID", "STM_STATUS", "STM_STATUS_ID_GEN", 0) gives "SET TERM ^ ; CREATE TRIGGER
// BI_STM_STATUS_ID FOR STM_STATUS    ACTIVE BEFORE INSERT    POSITION 0" followed by the body. The
// result must match the entry whole for QStringList::indexOf to find it.
QString KeyTrigger(const QString& ATrigger, const QString& ATable, const QString& AGenerator, int APosition)
{
    return QStringLiteral("SET TERM ^ ; CREATE TRIGGER ") + ATrigger + QStringLiteral(" FOR ") + ATable
        + QStringLiteral("    ACTIVE BEFORE INSERT    POSITION ") + QString::number(APosition)
        + QStringLiteral("    AS    BEGIN      IF (NEW.ID IS NULL) THEN          NEW.ID = GEN_ID(") + AGenerator
        + QStringLiteral(", 1);    END^ SET TERM ; ^ ");
}

// Returns the index of the first entry beginning with the prefix, or -1 when none does. Matching
// by prefix lets an entry carry further statements after its first.
int IndexOfLineStarting(const QStringList& ALines, const QString& AStart)
{
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines.at(i).startsWith(AStart))
            return i;
    return -1;
}

} // namespace

TEST(VeloraDatabaseSchema, FirstKeyTriggerReadsExactly)
{
    const QStringList script = VeloraCreationScript(QStringLiteral("/tmp/a.fdb"));
    EXPECT_TRUE(script.contains(QStringLiteral(
        "SET TERM ^ ; CREATE TRIGGER BI_STM_COLLECTION_ID FOR STM_COLLECTION    ACTIVE BEFORE INSERT    POSITION 0    "
        "AS    BEGIN      IF (NEW.ID IS NULL) THEN          NEW.ID = GEN_ID(STM_COLLECTION_ID_GEN, 1);    END^ SET "
        "TERM "
        "; ^ ")));
}

// Walks the tables in creation order. Each CREATE TABLE must follow the previous table's trigger,
// and its primary key must be the very next entry. The generator may come later, after entries
// holding indexes, and the key trigger must directly follow the generator.
TEST(VeloraDatabaseSchema, EveryTableHasItsKeyTriggerInCreationOrder)
{
    struct TCase
    {
        const char* Table;
        const char* Generator;
        const char* Trigger;
        // The trigger position; only the statistics table's key trigger uses 1.
        int Position;
    };
    const TCase cases[] = {
        { "STM_COLLECTION", "STM_COLLECTION_ID_GEN", "BI_STM_COLLECTION_ID", 0 },
        { "STM_COUNTRY", "STM_COUNTRY_ID_GEN", "BI_STM_COUNTRY_ID", 0 },
        { "STM_KEYWORDS", "STM_KEYWORDS_ID_GEN", "BI_STM_KEYWORDS_ID", 0 },
        { "STM_COL_KEY_LINK", "STM_COL_KEY_LINK_ID_GEN", "BI_STM_COL_KEY_LINK_ID", 0 },
        { "STM_IMAGE", "STM_IMAGE_ID_GEN", "BI_STM_IMAGE_ID", 0 },
        { "STM_STATUS", "STM_STATUS_ID_GEN", "BI_STM_STATUS_ID", 0 },
        { "STM_COL_STA_LINK", "STM_COL_STA_LINK_ID_GEN", "BI_STM_COL_STA_LINK_ID", 0 },
        { "STM_CUSTOM_SETTINGS_EXPORT", "STM_CUS_SETT_EXP_ID_GEN", "BI_STM_CUS_SETT_EXP_ID", 0 },
        { "STM_STATISTICS", "STM_STATISTICS_ID_GEN", "BI_STM_STATISTICS_ID", 1 },
        { "COM_DATABASE", "COM_DATABASE_ID_GEN", "BI_COM_DATABASE_ID", 0 },
    };
    const QStringList script = VeloraCreationScript(QStringLiteral("/tmp/a.fdb"));
    // Starting at 0 means the first CREATE TABLE must come after entry 0, which holds the CREATE
    // DATABASE statement.
    int previous = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Table);
        const QString table = QString::fromLatin1(c.Table);
        const int createLine
            = IndexOfLineStarting(script, QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" ("));
        // ASSERT_GT returns from the whole test on failure, so the later tables go unchecked.
        ASSERT_GT(createLine, previous);
        // Table, key (with indexes), [indexes], generator, trigger: all before the next table.
        const int primaryKey = IndexOfLineStarting(
            script, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD PRIMARY KEY (ID);"));
        // indexOf needs a whole entry, so the generator statement must stand alone, trailing space
        // included; a missing entry gives -1, and the check below fails.
        const int generator = script.indexOf(
            QStringLiteral("CREATE GENERATOR ") + QString::fromLatin1(c.Generator) + QStringLiteral("; "));
        const int trigger = script.indexOf(
            KeyTrigger(QString::fromLatin1(c.Trigger), table, QString::fromLatin1(c.Generator), c.Position));
        EXPECT_EQ(primaryKey, createLine + 1);
        EXPECT_GT(generator, primaryKey);
        EXPECT_EQ(trigger, generator + 1);
        // The next table's CREATE TABLE must come after this trigger.
        previous = trigger;
    }
}

TEST(VeloraDatabaseSchema, CreationStatementQuotesTheFileName)
{
    // A single quote in the path is doubled inside the SQL literal and the space is kept; the
    // statement must be the first entry of the script.
    const QStringList script = VeloraCreationScript(QStringLiteral("/home/o'neil/My Stamps.fdb"));
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(script.first(),
        QStringLiteral(
            "CREATE DATABASE '/home/o''neil/My Stamps.fdb' USER 'sysdba' PASSWORD 'masterkey' PAGE_SIZE 16384 "
            "CHARACTER SET UTF8;"));
}

TEST(VeloraDatabaseSchema, LinesThatShareStatementsAndTheirOrder)
{
    const QStringList script = VeloraCreationScript(QStringLiteral("/tmp/a.fdb"));

    // The record table's key and its eleven indexes share one line.
    const int keyLine = IndexOfLineStarting(script, QStringLiteral("ALTER TABLE STM_COLLECTION ADD PRIMARY KEY (ID);"));
    ASSERT_GE(keyLine, 0);
    // Counting the prefix on the key entry requires exactly eleven record-table indexes in that
    // one entry, after the primary key.
    EXPECT_EQ(script.at(keyLine).count(QStringLiteral("CREATE INDEX IDX_STM_COLLECTION")), 11);
    EXPECT_TRUE(script.at(keyLine).contains(
        QStringLiteral("CREATE INDEX IDX_STM_COLLECTION08 ON STM_COLLECTION (NAME_SORT, ISSUED_YEAR);")));
    // Each link table's two indexes share a line.
    EXPECT_TRUE(
        script.contains(QStringLiteral("CREATE INDEX IDX_STM_COL_KEY_LINK1 ON STM_COL_KEY_LINK (COL_ID); CREATE "
                                       "INDEX IDX_STM_COL_KEY_LINK2 ON STM_COL_KEY_LINK (KEY_ID);")));
    EXPECT_TRUE(
        script.contains(QStringLiteral("CREATE INDEX IDX_STM_COL_STA_LINK1 ON STM_COL_STA_LINK (COL_ID); CREATE "
                                       "INDEX IDX_STM_COL_STA_LINK2 ON STM_COL_STA_LINK (STA_ID);")));

    // The record-count triggers come straight after the statistics key trigger.
    const int statisticsTrigger
        = IndexOfLineStarting(script, QStringLiteral("SET TERM ^ ; CREATE TRIGGER BI_STM_STATISTICS_ID"));
    ASSERT_GE(statisticsTrigger, 0);
    // Both record-count triggers sit at position 1 on STM_COLLECTION, after its key trigger at 0,
    // and keep REC_COUNT of statistics row 1 in step with inserts and deletes.
    EXPECT_EQ(script.at(statisticsTrigger + 1),
        QStringLiteral("SET TERM ^ ; CREATE TRIGGER STM_COLLECTION_INS FOR STM_COLLECTION    ACTIVE BEFORE INSERT    "
                       "POSITION 1    AS    BEGIN      UPDATE STM_STATISTICS      SET REC_COUNT = REC_COUNT + 1      "
                       "WHERE ID = 1;    END^ SET TERM ; ^ "));
    EXPECT_EQ(script.at(statisticsTrigger + 2),
        QStringLiteral("SET TERM ^ ; CREATE TRIGGER STM_COLLECTION_DEL FOR STM_COLLECTION    ACTIVE BEFORE DELETE    "
                       "POSITION 1    AS    BEGIN      UPDATE STM_STATISTICS      SET REC_COUNT = REC_COUNT - 1      "
                       "WHERE ID = 1;    END^ SET TERM ; ^ "));

    // Seed rows, then the foreign keys, close the script.
    const int n = script.size();
    // The last six entries are fixed: three seed entries, with all six status rows in one, then
    // the three foreign keys. A statement added at the end would shift every offset checked here.
    ASSERT_GE(n, 6);
    EXPECT_EQ(script.at(n - 6),
        QStringLiteral("INSERT INTO COM_DATABASE (DATABASE_VERSION, COUNTRY_LANGUAGE, KEYWORDS_LANGUAGE) VALUES(100, "
                       "'en', 'en') ;"));
    EXPECT_EQ(script.at(n - 5),
        QStringLiteral("INSERT INTO STM_STATISTICS (ID, REC_COUNT, COUNTRY_COUNT) VALUES(1, 0, 0) ;"));
    EXPECT_EQ(script.at(n - 4).count(QStringLiteral("INSERT INTO STM_STATUS ")), 6);
    EXPECT_TRUE(
        script.at(n - 3).startsWith(QStringLiteral("ALTER TABLE STM_COLLECTION ADD CONSTRAINT FK_STM_COLLECTION1 ")));
    EXPECT_TRUE(script.at(n - 2).startsWith(
        QStringLiteral("ALTER TABLE STM_COL_STA_LINK ADD CONSTRAINT FK_STM_COL_STA_LINK1 ")));
    EXPECT_TRUE(script.at(n - 1).startsWith(
        QStringLiteral("ALTER TABLE STM_COL_STA_LINK ADD CONSTRAINT FK_STM_COL_STA_LINK2 ")));
}

TEST(VeloraDatabaseSchema, BuildLookupInsert)
{
    struct TCase
    {
        int Section;
        const char* Line;
        const char* Expected;
    };
    const TCase cases[] = {
        { lsCountry, "12|Austria",
            "INSERT INTO  STM_COUNTRY  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,12,'Austria','Austria');" },
        { lsKeywords, " 7 | Birds ",
            "INSERT INTO  STM_KEYWORDS  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,7,'Birds','Birds');" },
        // Quotes in a name are doubled; escapes of the catalogue service are resolved.
        { lsCountry, "31|Cote d'Ivoire",
            "INSERT INTO  STM_COUNTRY  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,31,'Cote d''Ivoire','Cote "
            "d''Ivoire');" },
        { lsCountry, "44|\\u00c5land",
            "INSERT INTO  STM_COUNTRY  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES "
            "(1,44,'\xc3\x85land','\xc3\x85land');" },
        // Only the first two fields count.
        { lsKeywords, "3|Ships|extra",
            "INSERT INTO  STM_KEYWORDS  (SYS, UNIQUE_NUMBER, NAME, NAME_EN) VALUES (1,3,'Ships','Ships');" },
        // Lines that cannot make a row give nothing.
        { lsNone, "12|Austria", "" },
        { lsCountry, "Austria", "" },
        { lsCountry, "|Austria", "" },
        { lsCountry, "12|", "" },
        { lsCountry, "1); DELETE FROM STM_COLLECTION; --|X", "" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(BuildLookupInsert(c.Section, QString::fromUtf8(c.Line)), QString::fromUtf8(c.Expected));
    }
}

// Headers match only in upper case, after the surrounding whitespace and a trailing carriage
// return are trimmed; a header word inside an entry line does not count.
TEST(VeloraDatabaseSchema, LookupSectionHeaders)
{
    EXPECT_EQ(LookupSectionOfLine(QStringLiteral("COUNTRY")), lsCountry);
    EXPECT_EQ(LookupSectionOfLine(QStringLiteral("  KEYWORDS \r")), lsKeywords);
    EXPECT_EQ(LookupSectionOfLine(QStringLiteral("Country")), lsNone);
    EXPECT_EQ(LookupSectionOfLine(QStringLiteral("12|COUNTRY")), lsNone);
}
