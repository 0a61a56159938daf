/*
 * Tests bulk delete, clone and keyword-link writes on a copy of the sample collection. SetUp picks
 * the first four records, the first three keywords and one non-group status, then clears all
 * keyword, status and picture links. It gives each of the four records one picture and one status
 * link and sets both edit stamps to fixed old times, so any new stamp stands out. Footprint and
 * KeywordsOf turn a record's rows into short texts for comparison. RecordTotal reads the stored
 * count that each action must keep in step. Each action returns a TSaveResult whose Ok and
 * ErrorText are checked.
 */
#include "data/VeloraRecordActions.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <set>

// Delete, clone and keyword writes of many records on a copy of the sample collection.

namespace {

class RecordActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FVelora.OpenCopy(TTestDatabase::tdSample);
        // ORDER BY ID picks the same records and keywords on every run.
        const TFbResult ids = Db().Select(QStringLiteral("SELECT FIRST 4 ID FROM STM_COLLECTION ORDER BY ID"));
        ASSERT_EQ(ids.Rows.size(), 4);
        for (const auto& row : ids.Rows)
            FRecords << row.at(0).toLongLong();
        const TFbResult keywords = Db().Select(QStringLiteral("SELECT FIRST 3 ID FROM STM_KEYWORDS ORDER BY ID"));
        ASSERT_EQ(keywords.Rows.size(), 3);
        for (const auto& row : keywords.Rows)
            FKeywords << row.at(0).toLongLong();
        // A status with IS_GROUP = 0, so it can be linked to records.
        FStatus = Db().SelectValue(QStringLiteral("SELECT FIRST 1 ID FROM STM_STATUS WHERE IS_GROUP = 0")).toLongLong();
        // A known start: every record of the four has a picture and a status; keywords
        // as each test sets them.
        Db().Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK"));
        Db().Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK"));
        Db().Execute(QStringLiteral("DELETE FROM STM_IMAGE"));
        // Both stamps get fixed old values, so a test can tell which records an action stamped.
        Db().Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = TIMESTAMP '2001-02-03 00:00:00', "
                                    "RECORD_LAST_NIMBO_DATA_EDIT = TIMESTAMP '2001-02-03 04:05:06'"));
        for (int i = 0; i < FRecords.size(); ++i) {
            // The picture bytes differ per record, so a copied picture can be matched to its
            // source.
            Db().Execute(QStringLiteral("INSERT INTO STM_IMAGE (NAME, COL_ID, POS, IMAGE) VALUES (?, ?, 1, ?)"),
                { QStringLiteral("picture %1").arg(i), FRecords.at(i),
                    QByteArray("bytes of ") + QByteArray::number(i) });
            Db().Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"),
                { FRecords.at(i), FStatus });
        }
    }

    // Every statement goes through the first connection of the global DMVelora, opened by
    // OpenCopy.
    TFbConnection& Db() const { return *DMVelora->ADConnection1; }
    void Link(qint64 ARecord, qint64 AKeyword) const
    {
        Db().Execute(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (?, ?)"), { ARecord, AKeyword });
    }
    qint64 Count(const QString& ASql, const QVariantList& AParams = {}) const
    {
        return Db().SelectValue(ASql, AParams).toLongLong();
    }
    // Links, pictures and the record itself as "k<n> i<n> s<n> r<n>".
    QString Footprint(qint64 ARecord) const
    {
        // Each count covers one record's rows. An untouched record with one keyword reads "k1 i1
        // s1 r1", and a fully deleted one reads "k0 i0 s0 r0".
        return QStringLiteral("k%1 i%2 s%3 r%4")
            .arg(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { ARecord }))
            .arg(Count(QStringLiteral("SELECT COUNT(*) FROM STM_IMAGE WHERE COL_ID = ?"), { ARecord }))
            .arg(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE COL_ID = ?"), { ARecord }))
            .arg(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE ID = ?"), { ARecord }));
    }
    // The keyword IDs of a record as positions in FKeywords ("02": the first and the third).
    QString KeywordsOf(qint64 ARecord) const
    {
        // A std::set keeps the positions in ascending order whatever order the rows arrive in, and
        // a keyword not in FKeywords shows as -1.
        std::set<int> positions;
        for (const auto& row :
            Db().Select(QStringLiteral("SELECT KEY_ID FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { ARecord }).Rows)
            positions.insert(int(FKeywords.indexOf(row.at(0).toLongLong())));
        QString text;
        for (int position : positions)
            text += QString::number(position);
        return text;
    }
    // The record count stored in the STM_STATISTICS row with ID 1.
    qint64 RecordTotal() const { return Count(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1")); }

    TTestVelora FVelora;
    QList<qint64> FRecords;
    QList<qint64> FKeywords;
    qint64 FStatus = 0;
};

} // namespace

TEST_F(RecordActions, DeleteTakesTheRecordsWithTheirLinksAndPicturesAndNothingElse)
{
    // Every record gets keyword 0, so the delete must remove key links as well.
    for (qint64 record : FRecords)
        Link(record, FKeywords.at(0));
    const qint64 total = RecordTotal();
    QStringList reconcile;
    int deleted = -1;
    // Twice the same record and one that is gone already.
    const TSaveResult result = DeleteCollectionRecords(
        Db(), { FRecords.at(0), FRecords.at(2), FRecords.at(0), 99999999, FRecords.at(1) }, deleted, reconcile);
    ASSERT_TRUE(result.Ok) << qPrintable(result.ErrorText);
    // The repeated ID and the missing ID are not counted. Only the three distinct existing records
    // count as deleted, and the stored total drops by exactly three.
    EXPECT_EQ(deleted, 3);
    for (int i : { 0, 1, 2 })
        EXPECT_EQ(Footprint(FRecords.at(i)), "k0 i0 s0 r0") << i;
    // The fourth record was not chosen and keeps all its rows.
    EXPECT_EQ(Footprint(FRecords.at(3)), "k1 i1 s1 r1");
    EXPECT_EQ(RecordTotal(), total - 3);
}

TEST_F(RecordActions, AFailedOrStoppedDeleteOfSeveralRecordsChangesNothing)
{
    for (qint64 record : FRecords)
        Link(record, FKeywords.at(1));
    // A real refusal of the engine, on the third record, after two were deleted.
    Db().Execute(QStringLiteral("CREATE EXCEPTION E_KEPT 'This record is kept.'"));
    // The trigger raises the exception only for the third record, so deleting all four fails part
    // way through.
    Db().Execute(QStringLiteral("CREATE TRIGGER T_KEEP FOR STM_COLLECTION BEFORE DELETE AS BEGIN IF (OLD.ID = %1) "
                                "THEN EXCEPTION E_KEPT; END")
                     .arg(FRecords.at(2)));
    const qint64 total = RecordTotal();
    // The first pass is a delete of all four that hits the trigger. The second pass has the stop
    // flag already set for the first two. Both must roll everything back and report no deletions.
    for (bool stopped : { false, true }) {
        std::atomic_bool stop { stopped };
        QStringList reconcile;
        int deleted = -1;
        const QList<qint64> records = stopped ? QList<qint64> { FRecords.at(0), FRecords.at(1) } : FRecords;
        const TSaveResult result = DeleteCollectionRecords(Db(), records, deleted, reconcile, &stop);
        EXPECT_FALSE(result.Ok) << stopped;
        // deleted is 0 even though rows were removed before the failure, because every footprint
        // and the total must come back unchanged.
        EXPECT_EQ(deleted, 0);
        if (!stopped) {
            // The engine's exception message is passed on inside ErrorText.
            EXPECT_TRUE(result.ErrorText.contains("This record is kept.")) << qPrintable(result.ErrorText);
        }
        for (qint64 record : FRecords)
            EXPECT_EQ(Footprint(record), "k1 i1 s1 r1") << stopped;
        EXPECT_EQ(RecordTotal(), total);
    }
}

TEST_F(RecordActions, KeywordsOfManyRecordsAreGivenAndTakenAsChosen)
{
    // Record 0 has keywords 0 and 1, record 1 has 1, record 2 none (record 3 is not chosen).
    struct TCase
    {
        const char* Name;
        QVector<TKeywordLinkChange> Changes; // keyword positions in FKeywords for now
        // Whether each chosen record's existing keyword links are removed before the changes
        // apply.
        bool RemoveExisting;
        QStringList After; // keywords of records 0, 1, 2
        QString Touched; // records stamped
    };
    // A give adds a link where it is missing and a take removes one, and a record is stamped only
    // when its links change. In "give", records 1 and 2 gain keyword 0 and are stamped, while
    // record 0 already had it. In "give twice", only record 2 lacked keyword 1.
    const TCase cases[] = {
        { "give", { { 0, true } }, false, { "01", "01", "0" }, "12" },
        { "take", { { 1, false } }, false, { "0", "", "" }, "012" },
        { "mixed", { { 2, true }, { 0, false } }, false, { "12", "12", "2" }, "012" },
        { "remove and give", { { 2, true } }, true, { "2", "2", "2" }, "012" },
        { "remove only", {}, true, { "", "", "" }, "012" },
        { "give twice", { { 1, true }, { 1, true } }, false, { "01", "1", "1" }, "2" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts again from the same links and stamps.
        Db().Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK"));
        Db().Execute(QStringLiteral("UPDATE STM_COLLECTION SET RECORD_LAST_EDIT = TIMESTAMP '2001-02-03 00:00:00', "
                                    "RECORD_LAST_NIMBO_DATA_EDIT = TIMESTAMP '2001-02-03 04:05:06'"));
        Link(FRecords.at(0), FKeywords.at(0));
        Link(FRecords.at(0), FKeywords.at(1));
        Link(FRecords.at(1), FKeywords.at(1));
        Link(FRecords.at(3), FKeywords.at(0));
        QVector<TKeywordLinkChange> changes;
        // The case stores positions in FKeywords, which are swapped here for real keyword IDs.
        for (const TKeywordLinkChange& change : c.Changes)
            changes.append({ FKeywords.at(int(change.KeywordId)), change.Give });
        const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
        QList<qint64> touched;
        QStringList reconcile;
        // Record 1 is chosen twice: it is written once.
        const TSaveResult result
            = WriteKeywordLinks(Db(), { FRecords.at(0), FRecords.at(1), FRecords.at(2), FRecords.at(1) }, changes,
                c.RemoveExisting, stamp, touched, reconcile);
        ASSERT_TRUE(result.Ok) << qPrintable(result.ErrorText);
        EXPECT_EQ(QStringList({ KeywordsOf(FRecords.at(0)), KeywordsOf(FRecords.at(1)), KeywordsOf(FRecords.at(2)) }),
            c.After);
        EXPECT_EQ(KeywordsOf(FRecords.at(3)), "0");
        QString stamped, reported;
        for (int i = 0; i < 4; ++i) {
            const TFbResult row = Db().Select(
                QStringLiteral("SELECT RECORD_LAST_NIMBO_DATA_EDIT, RECORD_LAST_EDIT FROM STM_COLLECTION WHERE ID = ?"),
                { FRecords.at(i) });
            // A record counts as stamped when its data-edit time equals the given stamp. Its plain
            // edit time must then share that date, while unstamped records keep the old SetUp
            // date.
            const bool isStamped = row.Rows.at(0).at(0).toDateTime() == stamp;
            if (isStamped) {
                stamped += QString::number(i);
                EXPECT_EQ(row.Rows.at(0).at(1).toDateTime().date(), stamp.date());
            } else {
                EXPECT_EQ(row.Rows.at(0).at(1).toDateTime().date(), QDate(2001, 2, 3));
            }
            if (touched.contains(FRecords.at(i)))
                reported += QString::number(i);
        }
        // Both the stamped records and the records reported in touched must match the case.
        EXPECT_EQ(stamped, c.Touched);
        EXPECT_EQ(reported, c.Touched);
    }
}

TEST_F(RecordActions, AFailedKeywordWriteLeavesLinksAndStampsAsTheyWere)
{
    Link(FRecords.at(0), FKeywords.at(0));
    QList<qint64> touched;
    QStringList reconcile;
    // The last argument is called with the write's transaction. Throwing from it must undo the
    // removal and the new link, leave touched empty and return the exception text as ErrorText.
    const TSaveResult result = WriteKeywordLinks(Db(), { FRecords.at(0), FRecords.at(1) },
        { { FKeywords.at(2), true } }, true, QDateTime::currentDateTime(), touched, reconcile, nullptr,
        [](TFbTransaction&) { throw std::runtime_error("The disk is full."); });
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.ErrorText, "The disk is full.");
    EXPECT_TRUE(touched.isEmpty());
    EXPECT_EQ(KeywordsOf(FRecords.at(0)), "0");
    EXPECT_EQ(KeywordsOf(FRecords.at(1)), "");
    // No record's data-edit stamp moved from its SetUp value.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE RECORD_LAST_NIMBO_DATA_EDIT <> "
                                   "TIMESTAMP '2001-02-03 04:05:06'")),
        0);
}

TEST_F(RecordActions, ACloneIsANewRecordWithTheSourcesDataKeywordsAndPictures)
{
    const qint64 source = FRecords.at(1);
    Link(source, FKeywords.at(2));
    Link(source, FKeywords.at(0));
    // A second picture at position 2 makes the clone copy more than one picture.
    Db().Execute(QStringLiteral("INSERT INTO STM_IMAGE (NAME, COL_ID, POS, IMAGE) VALUES ('back', ?, 2, ?)"),
        { source, QByteArray("second picture") });
    // Identity and history values are set on the source to show that the copy does not take them,
    // while the main IMAGE column should be copied.
    Db().Execute(QStringLiteral("UPDATE STM_COLLECTION SET UNIQUE_NUMBER = 4711, UNIQUE_GUID = 'source-guid', "
                                "RECORD_ADDED = TIMESTAMP '1999-01-01 00:00:00', IMAGE = ? WHERE ID = ?"),
        { QByteArray("main picture"), source });
    const qint64 total = RecordTotal();

    QList<qint64> copies;
    QStringList reconcile;
    // The missing ID is skipped, so copies holds one new ID per existing source, the first being
    // the clone of source.
    const TSaveResult result = CloneCollectionRecords(Db(), { source, 99999999, FRecords.at(2) }, copies, reconcile);
    ASSERT_TRUE(result.Ok) << qPrintable(result.ErrorText);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(RecordTotal(), total + 2);
    const qint64 copy = copies.at(0);
    EXPECT_FALSE(FRecords.contains(copy));

    // Every copied column holds the source's value, pictures included.
    QStringList columns;
    // Each column name is quoted as an identifier so that reserved names can be selected, and the
    // copy and source must then give equal rows.
    for (const QString& column : CloneCopiedColumns())
        columns << QLatin1Char('"') + column + QLatin1Char('"');
    const QString select = QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(columns.join(", "));
    EXPECT_EQ(Db().Select(select, { copy }).Rows, Db().Select(select, { source }).Rows);

    const TFbResult own = Db().Select(
        QStringLiteral("SELECT UNIQUE_NUMBER, UNIQUE_GUID, RECORD_ADDED, RECORD_LAST_EDIT FROM STM_COLLECTION WHERE "
                       "ID = ?"),
        { copy });
    // The copy must have a NULL UNIQUE_NUMBER and a non-empty GUID that differs from the source's
    // and from the other copy's. It must also have today's date as RECORD_ADDED and a NULL
    // RECORD_LAST_EDIT.
    EXPECT_TRUE(own.Rows.at(0).at(0).isNull());
    EXPECT_NE(own.Rows.at(0).at(1).toString(), "source-guid");
    EXPECT_FALSE(own.Rows.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(own.Rows.at(0).at(2).toDateTime().date(), QDate::currentDate());
    EXPECT_TRUE(own.Rows.at(0).at(3).isNull());
    EXPECT_NE(Db().SelectValue(QStringLiteral("SELECT UNIQUE_GUID FROM STM_COLLECTION WHERE ID = ?"), { copies.at(1) }),
        own.Rows.at(0).at(1));

    // Keyword links and both pictures are copied, but the status link is not.
    EXPECT_EQ(KeywordsOf(copy), "02");
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK WHERE COL_ID = ?"), { copy }), 0);
    const QString pictures = QStringLiteral("SELECT NAME, POS, IMAGE FROM STM_IMAGE WHERE COL_ID = ? ORDER BY POS");
    EXPECT_EQ(Db().Select(pictures, { copy }).Rows, Db().Select(pictures, { source }).Rows);
    EXPECT_EQ(Db().Select(pictures, { copy }).Rows.size(), 2);
    // The source is untouched.
    EXPECT_EQ(Footprint(source), "k2 i2 s1 r1");
}

TEST(RecordActionsClone, TheCopyKeepsNoIdentityHistoryOrShownStatus)
{
    // Identity, add and edit times and the status columns are left out of a clone. Data columns,
    // including the catalogue data stamp and the main image, are taken.
    for (const char* field : { "ID", "INDEX_AUTO_SHOW", "UNIQUE_NUMBER", "UNIQUE_GUID", "RECORD_ADDED",
             "RECORD_LAST_EDIT", "STATUS_ID", "status_name" })
        EXPECT_FALSE(CloneTakesField(QString::fromLatin1(field))) << field;
    for (const char* field : { "NAME", "COU_ID", "RECORD_LAST_NIMBO_DATA_EDIT", "IMAGE", "NAME_YEAR" })
        EXPECT_TRUE(CloneTakesField(QString::fromLatin1(field))) << field;
}
