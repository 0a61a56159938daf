#include "CountsTestCollection.h"
#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionQueryBuilder.h"
#include "browse/VeloraMarkCheck.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraMarks.h"
#include "data/VeloraRecordActions.h"
#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

// The status tree's and the view-by list's counts are read with statements chosen for
// speed on a large collection. On a file with what other tools leave behind (links entered
// twice, keyword links to records that are gone, country IDs without a name and names
// without an ID) they must give the rows of the plain join they replace, counted by
// distinct existing record.

namespace {

class GroupedCountsForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPath = FVelora.OpenCopy();
        FRecords.Fill(*Connection());
    }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // ID -> count of a statement's rows.
    QMap<QString, qint64> Counts(const QString& ASql, const QString& AId = QStringLiteral("ID"),
        const QString& ACount = QStringLiteral("REC_COUNT"))
    {
        TDataSet data;
        data.SetConnection(Connection());
        data.SetSQL(ASql);
        data.Open();
        QMap<QString, qint64> counts;
        const int id = data.FieldByName(AId)->Index();
        const int count = data.FieldByName(ACount)->Index();
        for (int row = 0; row < data.RecordCount(); ++row)
            counts[data.RowValue(row, id).toString()] += data.RowValue(row, count).toLongLong();
        return counts;
    }

    TTestVelora FVelora;
    QString FPath;
    TCountsTestCollection FRecords;
};

TEST_F(GroupedCountsForms, StatusTreeCountsEachRecordOnce)
{
    const QMap<QString, qint64> plain = Counts(QStringLiteral(
        "SELECT STAT.ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_STATUS STAT INNER JOIN STM_COL_STA_LINK LNK ON "
        "(STAT.ID = LNK.STA_ID) INNER JOIN STM_COLLECTION COL ON (COL.ID = LNK.COL_ID) WHERE STAT.IS_GROUP = 0 "
        "GROUP BY STAT.ID"));
    EXPECT_EQ(Counts(StatusListSql()), plain);
    EXPECT_EQ(plain.value(QString::number(FRecords.Have)), 4);

    const QMap<QString, qint64> groups = Counts(QStringLiteral(
        "SELECT STAT.GROUP_ID AS ID, COUNT(*) AS REC_COUNT FROM STM_STATUS STAT WHERE STAT.IS_GROUP = 0 AND STAT.ID IN "
        "(SELECT STA_ID FROM STM_COL_STA_LINK) GROUP BY STAT.GROUP_ID"));
    QStringList expectedGroups = groups.keys();
    QStringList shownGroups = Counts(StatusGroupSql(), QStringLiteral("ID"), QStringLiteral("ID")).keys();
    EXPECT_EQ(shownGroups, expectedGroups);
}

// Each view-by row counts the records its filter selects: a country's records by ID, those
// without a name of their own included; a keyword's existing records once each. Under
// ticked statuses alone the rows are counted from the status links: a record linked twice,
// or to two of the ticked statuses, still counts once.
TEST_F(GroupedCountsForms, ViewByRowsCountTheRecordsTheirFilterSelects)
{
    const struct
    {
        int Index;
        const char* Plain;
    } cases[] = {
        { vbCountry,
            "SELECT CAST(COL.COU_ID AS VARCHAR(10)) AS ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL %1 GROUP BY "
            "COL.COU_ID HAVING COUNT(COL.COU_ID) > 0" },
        { vbKeywords,
            "SELECT CAST(KEW.ID AS VARCHAR(10)) AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_COLLECTION COL "
            "INNER JOIN STM_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) INNER JOIN STM_KEYWORDS KEW ON (LIN.KEY_ID = "
            "KEW.ID) %1 GROUP BY KEW.ID" },
        { vbYearOfIssue,
            "SELECT CAST(ISSUED_YEAR AS VARCHAR(50)) AS ID, COUNT(ISSUED_YEAR) AS REC_COUNT FROM STM_COLLECTION COL %1 "
            "GROUP BY ISSUED_YEAR HAVING COUNT(ISSUED_YEAR) > 0" },
        { vbColor,
            "SELECT COLOR AS ID, COUNT(*) AS REC_COUNT FROM STM_COLLECTION COL %1 GROUP BY COLOR HAVING COUNT(COLOR) > "
            "0" },
    };
    Connection()->Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET ISSUED_YEAR = MOD(ID, 3) + 1990, COLOR = "
                       "CASE MOD(ID, 4) WHEN 0 THEN NULL WHEN 1 THEN '' ELSE 'Red' || MOD(ID, 2) END"));
    // G2 is both had and wished for; G4, without a status, is about ships.
    Connection()->Execute(
        QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"), { FRecords.G2, FRecords.Wish });
    Connection()->Execute(
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), { FRecords.G4, FRecords.Ships });
    const QList<int> linkedOnly[]
        = { { FRecords.Have }, { FRecords.Have, FRecords.Wish }, { FRecords.Wish, FRecords.Trade, FRecords.Have } };
    QStringList wheres = {
        QString(),
        QStringLiteral(" WHERE (COL.ID IN (SELECT COL_ID FROM STM_COL_STA_LINK WHERE STA_ID = %1)) ").arg(FRecords.Wish)
    };
    for (const QList<int>& ids : linkedOnly)
        wheres << QStringLiteral(" WHERE ") + BuildStatusClause(ids);
    for (const QList<int>& ids : { QList<int> { StatusUndefinedId }, QList<int> { FRecords.Have, StatusUndefinedId } })
        wheres << QStringLiteral(" WHERE ") + BuildStatusClause(ids);
    for (const QString& where : std::as_const(wheres))
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.Index) + where.toStdString());
            const QMap<QString, qint64> plain = Counts(QString::fromLatin1(c.Plain).arg(where));
            EXPECT_FALSE(plain.isEmpty());
            EXPECT_EQ(Counts(ViewByListSql(c.Index, where)), plain);
        }
    // Germany: six records, two of them without the name.
    EXPECT_EQ(Counts(ViewByListSql(vbCountry, QString())).value(QString::number(FRecords.Germany)), 6);
    // Birds: four existing records, one of them linked twice.
    EXPECT_EQ(Counts(ViewByListSql(vbKeywords, QString())).value(QString::number(FRecords.Birds)), 4);
    // Had or wished for: G1 (linked twice), G2 (both), G3, G5 of Germany's.
    const QString haveOrWish = QStringLiteral(" WHERE ") + BuildStatusClause({ FRecords.Have, FRecords.Wish });
    EXPECT_EQ(Counts(ViewByListSql(vbCountry, haveOrWish)).value(QString::number(FRecords.Germany)), 4);
    // Ticked statuses alone are counted from their links, not by probing every record.
    for (const auto& c : cases)
        EXPECT_FALSE(ViewByListSql(c.Index, haveOrWish).contains(QStringLiteral("COL.ID IN (SELECT")));
}

// Keyword links have no foreign key. The keywords' rows over the whole collection leave out
// the join with the records only while every link is known to name a record: a file that
// gets the mark for the first time may hold links without their record, a check that finds
// none marks the links whole, and any write that may leave such a link (by whatever tool)
// moves the mark again. Both forms give the rows of the plain join whenever they are used.
TEST_F(GroupedCountsForms, KeywordRowsLeaveOutTheRecordsOnlyWhileEveryLinkHasItsRecord)
{
    TFbConnection* connection = Connection();
    const QMap<QString, qint64> plainBefore = Counts(QStringLiteral(
        "SELECT CAST(KEW.ID AS VARCHAR(10)) AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_COLLECTION COL "
        "INNER JOIN STM_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) INNER JOIN STM_KEYWORDS KEW ON (LIN.KEY_ID = "
        "KEW.ID) GROUP BY KEW.ID"));
    const auto plain = [this] {
        return Counts(QStringLiteral(
            "SELECT CAST(KEW.ID AS VARCHAR(10)) AS ID, COUNT(DISTINCT COL.ID) AS REC_COUNT FROM STM_COLLECTION COL "
            "INNER JOIN STM_COL_KEY_LINK LIN ON (COL.ID = LIN.COL_ID) INNER JOIN STM_KEYWORDS KEW ON (LIN.KEY_ID = "
            "KEW.ID) GROUP BY KEW.ID"));
    };
    const auto shown = [this, connection] {
        return Counts(ViewByListSql(vbKeywords, QString(), VeloraKeyLinksKnownWhole(connection)));
    };
    const auto check = [connection] { return RunVeloraMarkCheck(connection, TVeloraMark::KeyLinks); };
    const QString removeOrphans = QStringLiteral(
        "DELETE FROM STM_COL_KEY_LINK L WHERE NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = L.COL_ID)");

    // A file made before the mark (which may hold links without their record, as this
    // one does) gets it when opened, with the links not known whole.
    const TFbResult triggers = connection->Select(QStringLiteral(
        "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'TRG_VELORA_KL_'"));
    ASSERT_FALSE(triggers.Rows.isEmpty());
    for (const QVector<QVariant>& row : triggers.Rows)
        connection->Execute(QStringLiteral("DROP TRIGGER ") + row.value(0).toString().trimmed());
    for (const QString& generator : { VeloraKeyLinkMarkGenerator, VeloraKeyLinkCheckedGenerator })
        connection->Execute(QStringLiteral("DROP SEQUENCE ") + generator);
    EXPECT_EQ(ReadVeloraKeyLinkMark(connection), -1);
    EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection));
    FVelora.DM().ADConnection2->Close();
    connection->Close();
    ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
    ASSERT_GE(ReadVeloraKeyLinkMark(connection), 0);
    EXPECT_EQ(EnsureVeloraSchemaObjects(connection), 0) << "nothing left to make";
    EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection));
    EXPECT_EQ(shown(), plainBefore);
    EXPECT_EQ(check(), 2);
    EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection)) << "links without their record found";
    EXPECT_NE(Counts(ViewByListSql(vbKeywords, QString(), true)), plainBefore) << "the fast form would count them";

    // Without them, the check on its own attachment marks the links whole.
    connection->Execute(removeOrphans);
    TVeloraMarkCheck& background = *TVeloraMarkCheck::Of(connection);
    EXPECT_FALSE(background.Checked(TVeloraMark::KeyLinks));
    EXPECT_TRUE(QTest::qWaitFor([&background] { return background.Checked(TVeloraMark::KeyLinks); }, 30000));
    EXPECT_EQ(ViewByListSql(vbKeywords, QString(), true),
        ViewByListSql(vbKeywords, QString(), false)
            .replace(QStringLiteral("INNER JOIN STM_COLLECTION COL ON (COL.ID + 0 = LNK.COL_ID + 0) "), QString()));
    EXPECT_EQ(shown(), plain());
    EXPECT_EQ(plain(), plainBefore) << "only links without their record were removed";

    // Writes that cannot leave a link without its record keep the links whole; the
    // program's own delete removes a record's links first.
    int deleted = 0;
    QStringList errors;
    EXPECT_TRUE(DeleteCollectionRecords(*connection, { FRecords.G1 }, deleted, errors).Ok);
    EXPECT_EQ(deleted, 1);
    for (const QString& write : {
             QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = %1").arg(FRecords.G4),
             QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'X', ID = ID WHERE ID = %1").arg(FRecords.A1),
             QStringLiteral("UPDATE STM_COLLECTION SET ID = 900000 WHERE ID = %1").arg(FRecords.G6),
             QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (%1, %2)")
                 .arg(FRecords.U1)
                 .arg(FRecords.Ships),
             QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = %1").arg(FRecords.A2),
         }) {
        connection->Execute(write);
        EXPECT_TRUE(VeloraKeyLinksKnownWhole(connection)) << write.toStdString();
    }
    EXPECT_EQ(shown(), plain());

    // Each write by another tool that may leave a link without its record moves the mark:
    // the join is back, the rows stay right, and the next check finds the link.
    const struct
    {
        const char* Name;
        QString Write;
    } cases[] = {
        // (Status links have a foreign key: they go first.)
        { "a record with keyword links deleted",
            QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = %1").arg(FRecords.G2) },
        { "a record with keyword links given another ID",
            QStringLiteral("UPDATE STM_COLLECTION SET ID = 900001 WHERE ID = %1").arg(FRecords.G3) },
        { "a link to a record that is not there",
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (999990, %1)").arg(FRecords.Birds) },
        { "a link moved to a record that is not there",
            QStringLiteral("UPDATE STM_COL_KEY_LINK SET COL_ID = 999991 WHERE COL_ID = %1").arg(FRecords.N1) },
        { "a link without a record",
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (NULL, %1)").arg(FRecords.Trains) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(VeloraKeyLinksKnownWhole(connection));
        const qint64 mark = ReadVeloraKeyLinkMark(connection);
        connection->Execute(
            QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID IN (%1, %2)").arg(FRecords.G2).arg(FRecords.G3));
        EXPECT_TRUE(VeloraKeyLinksKnownWhole(connection));
        connection->Execute(c.Write);
        EXPECT_GT(ReadVeloraKeyLinkMark(connection), mark);
        EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection));
        EXPECT_TRUE(shown() == plain());
        EXPECT_GT(check(), 0);
        EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection));
        connection->Execute(removeOrphans);
        EXPECT_EQ(check(), 0);
        EXPECT_TRUE(VeloraKeyLinksKnownWhole(connection));
        EXPECT_EQ(shown(), plain());
    }

    // A check that read the mark before a write ends with the two unequal.
    const qint64 before = ReadVeloraKeyLinkMark(connection);
    connection->Execute(
        QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (999992, %1)").arg(FRecords.Birds));
    connection->Execute(removeOrphans);
    EXPECT_EQ(connection->SelectValue(VeloraKeyLinkCheckSql(before)).toLongLong(), 0);
    EXPECT_FALSE(VeloraKeyLinksKnownWhole(connection));
}

} // namespace

namespace {

// The counts by country may group by the country's ID only while every record's country
// name is known to be its country's. The fixture's N1 (a name without an ID) is
// not, nor are G5, G6 and F1 (an ID without a name).
TEST_F(GroupedCountsForms, CountryNamesAreKnownInStepOnlyWhileEveryRecordNamesItsOwnCountry)
{
    TFbConnection* connection = Connection();
    const TVeloraMark countryNames = TVeloraMark::CountryNames;
    const auto check = [connection, countryNames] { return RunVeloraMarkCheck(connection, countryNames); };
    // Gives every record out of step its country's name, or neither without a named country.
    const QString mend = QStringLiteral(
        "UPDATE STM_COLLECTION COL SET COU_NAME = (SELECT CT.NAME FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID), "
        "COU_ID = (SELECT CT.ID FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID AND CT.NAME IS NOT NULL) WHERE NOT "
        "(COL.COU_ID IS NULL AND COL.COU_NAME IS NULL) AND NOT EXISTS (SELECT 1 FROM STM_COUNTRY CT WHERE CT.ID = "
        "COL.COU_ID AND CT.NAME = COL.COU_NAME)");

    // The fixture's writes moved the mark; a file made before the mark gets it when
    // opened, not in step.
    EXPECT_FALSE(VeloraCountryNamesInStep(connection));
    const TFbResult triggers = connection->Select(QStringLiteral(
        "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'TRG_VELORA_CN_'"));
    ASSERT_EQ(triggers.Rows.size(), 2);
    for (const QVector<QVariant>& row : triggers.Rows)
        connection->Execute(QStringLiteral("DROP TRIGGER ") + row.value(0).toString().trimmed());
    connection->Execute(QStringLiteral("DROP SEQUENCE ") + VeloraCountryNameMarkGenerator);
    EXPECT_EQ(ReadVeloraMark(connection, countryNames), -1);
    connection->Execute(mend);
    FVelora.DM().ADConnection2->Close();
    connection->Close();
    ASSERT_TRUE(FVelora.DM().SetConnection(FPath));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadVeloraMark(connection, countryNames) >= 0; }, 30000));
    EXPECT_EQ(EnsureVeloraSchemaObjects(connection), 0) << "nothing left to make";
    EXPECT_FALSE(VeloraCountryNamesInStep(connection)) << "not known before a check";

    // The check on its own attachment finds them in step.
    TVeloraMarkCheck& background = *TVeloraMarkCheck::Of(connection);
    EXPECT_FALSE(background.Checked(countryNames));
    EXPECT_TRUE(QTest::qWaitFor([&] { return background.Checked(countryNames); }, 30000));

    // Writes that keep every name its country's, as the program's own make them (a record
    // saved takes its country's name from the list; only a country no record names is
    // removed), keep the mark.
    for (const QString& write : {
             QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = %1, COU_NAME = 'Austria' WHERE ID = %2")
                 .arg(FRecords.Austria)
                 .arg(FRecords.G4),
             QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = NULL, COU_NAME = NULL WHERE ID = %1").arg(FRecords.G3),
             QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = %1, COU_NAME = 'ITALY' WHERE ID = %2")
                 .arg(FRecords.Italy)
                 .arg(FRecords.G6),
             QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'X', COU_NAME = COU_NAME WHERE ID = %1").arg(FRecords.A1),
             QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_ID, COU_NAME) VALUES ('Y', %1, 'Italy')")
                 .arg(FRecords.Italy),
             QStringLiteral("INSERT INTO STM_COUNTRY (NAME) VALUES ('Spain')"),
             QStringLiteral("UPDATE STM_COUNTRY SET NAME = 'Espana' WHERE NAME = 'Spain'"),
             QStringLiteral("UPDATE STM_COUNTRY SET NAME_EN = 'Austria' WHERE ID = %1").arg(FRecords.Austria),
             QStringLiteral("DELETE FROM STM_COUNTRY WHERE NAME = 'Espana'"),
         }) {
        connection->Execute(write);
        EXPECT_TRUE(VeloraCountryNamesInStep(connection)) << write.toStdString();
    }

    // Each write that may leave a record's name other than its country's moves the mark;
    // the next check finds the record, or none once the names are mended.
    const struct
    {
        const char* Name;
        QStringList Writes;
        qint64 Found;
    } cases[] = {
        { "a record given another country's name",
            { QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Austria' WHERE ID = %1").arg(FRecords.G1) }, 1 },
        { "a record given a name without a country",
            { QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = NULL WHERE ID = %1").arg(FRecords.A2) }, 1 },
        { "a record given a country without its name",
            { QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = NULL WHERE ID = %1").arg(FRecords.A1) }, 1 },
        { "a record given a country without a name",
            { QStringLiteral("INSERT INTO STM_COUNTRY (NAME) VALUES (NULL)"),
                QStringLiteral("UPDATE STM_COLLECTION SET COU_ID = (SELECT MAX(ID) FROM STM_COUNTRY), COU_NAME = NULL "
                               "WHERE ID = %1")
                    .arg(FRecords.U1) },
            1 },
        { "a record written with a name of its own",
            { QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_ID, COU_NAME) VALUES ('Z', %1, 'Prussia')")
                    .arg(FRecords.Germany) },
            1 },
        { "a country that records name renamed",
            { QStringLiteral("UPDATE STM_COUNTRY SET NAME = 'Italia' WHERE ID = %1").arg(FRecords.Italy) }, 4 },
        // The program's rename writes both; whichever goes first moves the mark.
        { "a country and its records renamed",
            { QStringLiteral("UPDATE STM_COUNTRY SET NAME = 'Osterreich' WHERE ID = %1").arg(FRecords.Austria),
                QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Osterreich' WHERE COU_ID = %1")
                    .arg(FRecords.Austria) },
            0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(VeloraCountryNamesInStep(connection));
        const qint64 mark = ReadVeloraMark(connection, countryNames);
        for (const QString& write : c.Writes)
            connection->Execute(write);
        EXPECT_GT(ReadVeloraMark(connection, countryNames), mark);
        EXPECT_FALSE(VeloraCountryNamesInStep(connection));
        EXPECT_EQ(check(), c.Found);
        EXPECT_EQ(VeloraCountryNamesInStep(connection), c.Found == 0);
        connection->Execute(mend);
        EXPECT_EQ(check(), 0);
        EXPECT_TRUE(VeloraCountryNamesInStep(connection));
    }

    // A check that read the mark before a write ends with the two unequal.
    const qint64 before = ReadVeloraMark(connection, countryNames);
    connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Italy' WHERE ID = %1").arg(FRecords.G2));
    connection->Execute(mend);
    EXPECT_EQ(connection->SelectValue(VeloraMarkCheckSql(countryNames, before)).toLongLong(), 0);
    EXPECT_FALSE(VeloraCountryNamesInStep(connection));
}

} // namespace

namespace {

// The marks move when a write runs, before it commits, and a check cannot see what an
// uncommitted write leaves. A check that ran while such a write was open would set the
// checked number over what the write then commits, so the file would pass for sound with a
// link without its record, or a name out of step, in it. Whichever attachment holds the
// write, the program's own or another, a check beside it never takes the file as sound.
TEST_F(GroupedCountsForms, ACheckBesideAnUncommittedWriteNeverTakesTheFileAsSound)
{
    TFbConnection* connection = Connection();
    const QString removeOrphans = QStringLiteral(
        "DELETE FROM STM_COL_KEY_LINK L WHERE NOT EXISTS (SELECT 1 FROM STM_COLLECTION C WHERE C.ID = L.COL_ID)");
    const QString mendNames = QStringLiteral(
        "UPDATE STM_COLLECTION COL SET COU_NAME = (SELECT CT.NAME FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID), "
        "COU_ID = (SELECT CT.ID FROM STM_COUNTRY CT WHERE CT.ID = COL.COU_ID AND CT.NAME IS NOT NULL) WHERE NOT "
        "(COL.COU_ID IS NULL AND COL.COU_NAME IS NULL) AND NOT EXISTS (SELECT 1 FROM STM_COUNTRY CT WHERE CT.ID = "
        "COL.COU_ID AND CT.NAME = COL.COU_NAME)");
    const auto check = [connection](TVeloraMark AMark) { return RunVeloraMarkCheck(connection, AMark); };
    TFbConnection other;
    other.SetParams(connection->Params());
    other.Open();
    const struct
    {
        const char* Name;
        TVeloraMark Mark;
        TFbConnection* Writer;
        QStringList Writes;
        QString Mend;
    } cases[] = {
        { "a keyword link without its record, by another attachment", TVeloraMark::KeyLinks, &other,
            { QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (999990, %1)").arg(FRecords.Birds) },
            removeOrphans },
        { "a record with keyword links deleted by the program", TVeloraMark::KeyLinks, connection,
            { QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID = %1").arg(FRecords.G2),
                QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = %1").arg(FRecords.G2) },
            removeOrphans },
        { "a record named after another country, by another attachment", TVeloraMark::CountryNames, &other,
            { QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Austria' WHERE ID = %1").arg(FRecords.G1) },
            mendNames },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        connection->Execute(c.Mend);
        ASSERT_EQ(check(c.Mark), 0);
        ASSERT_TRUE(VeloraMarkChecked(connection, c.Mark));

        std::unique_ptr<TFbTransaction> write = c.Writer->StartTransaction();
        for (const QString& statement : c.Writes)
            c.Writer->Execute(statement, {}, write.get());
        EXPECT_FALSE(VeloraMarkChecked(connection, c.Mark)) << "the mark moved with the write";
        TVeloraMarkCheck& background = *TVeloraMarkCheck::Of(connection);
        EXPECT_FALSE(background.Checked(c.Mark));
        ASSERT_TRUE(QTest::qWaitFor([&background] { return !background.Running(); }, 30000));
        EXPECT_FALSE(VeloraMarkChecked(connection, c.Mark)) << "checked beside the open write";
        write->Commit();
        EXPECT_FALSE(VeloraMarkChecked(connection, c.Mark)) << "sound, with what the write left";

        // Once it is committed, the next check finds it.
        EXPECT_FALSE(background.Checked(c.Mark));
        ASSERT_TRUE(QTest::qWaitFor([&background] { return !background.Running(); }, 30000));
        EXPECT_FALSE(VeloraMarkChecked(connection, c.Mark));
        EXPECT_GT(check(c.Mark), 0);
    }
    other.Close();
}

} // namespace
