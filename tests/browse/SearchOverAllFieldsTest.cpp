#include "TestDatabase.h"
#include "browse/CollectionFields.h"
#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraBackupRestore.h"
#include "data/VeloraDataVersion.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "data/VeloraRecordActions.h"
#include "data/VeloraSchemaObjects.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesResourceString.h"
#include "platform/db/FbConnection.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSet>

#include <gtest/gtest.h>

// Each record's search texts find, after every kind of write, exactly the records that the
// comparison of the fourteen columns finds.

namespace {

// The search over all fields as the program has always written it: each text field
// compared from its start, the catalogue numbers anywhere, the record number from its
// start, every one without regard to case, a typed "%", "_" or "\" taken as itself. Kept
// here word for word as the reference of the records a search must find.
QString ReferenceSearch(const QString& ATyped)
{
    QString text;
    bool escaped = false;
    for (const QChar c : ATyped.trimmed()) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            text += QLatin1Char('\\');
            escaped = true;
        }
        text += c;
    }
    const QString escape = escaped ? QStringLiteral(" ESCAPE '\\'") : QString();
    const QString quoted = QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString a = QStringLiteral(" COLLATE UNICODE_CI LIKE '") + quoted + QStringLiteral("%'") + escape;
    const QString b = QStringLiteral(" COLLATE UNICODE_CI LIKE '%") + quoted + QStringLiteral("%'") + escape;
    return QStringLiteral("((COL.NAME ") + a + QStringLiteral(") OR (COL.COU_NAME ") + a
        + QStringLiteral(") OR (COL.SERIES ") + a + QStringLiteral(") OR (COL.COLOR ") + a
        + QStringLiteral(") OR (COL.FORMAT ") + a + QStringLiteral(") OR (COL.EMISSION ") + a
        + QStringLiteral(") OR (COL.MICHEL_NUMBER ") + b + QStringLiteral(") OR (COL.STANLEY_GIBBONS_NUMBER ") + b
        + QStringLiteral(") OR (COL.SCOTT_NUMBER ") + b + QStringLiteral(") OR (COL.CATALOG_NUMBER ") + b
        + QStringLiteral(") OR (COL.INDEX_CUSTOM ") + a + QStringLiteral(") OR (COL.CUSTOM1 ") + a
        + QStringLiteral(") OR (COL.CUSTOM2 ") + a + QStringLiteral(") OR ((RIGHT('0000000' || COL.ID, 7)) ") + a
        + QStringLiteral(")) ");
}

// The texts hold the fields the search box searches over all fields, each compared as the
// search over that field alone compares it.
TEST(SearchTextFields, AreTheFieldsOfTheSearchBox)
{
    const QVector<const TCollectionField*> fields = SearchableFields();
    ASSERT_EQ(fields.size(), VeloraSearchedFields().size());
    for (int i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields.at(i)->SearchExpression,
            VeloraSearchedFieldSql(VeloraSearchedFields().at(i), QStringLiteral("COL")));
        EXPECT_EQ(fields.at(i)->SearchContains, VeloraSearchedFields().at(i).Anywhere)
            << fields.at(i)->SearchCaption.toStdString();
    }
}

// The search texts of a real collection, opened as the program opens it, against the
// fourteen comparisons over its records, after every kind of write.
class SearchTexts : public ::testing::Test
{
protected:
    void SetUp() override { FPath = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("Texts.fdb")); }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    QList<int> Ids(const QString& ASql) const
    {
        QList<int> ids;
        for (const QVector<QVariant>& row : Connection()->Select(ASql).Rows)
            ids << row.at(0).toInt();
        return ids;
    }
    // Every record has its texts and every text its record, and each of ATexts (with the
    // start of each record's name) finds through them what the comparisons find.
    void ExpectInStep(QStringList ATexts) const
    {
        EXPECT_EQ(Ids(QStringLiteral("SELECT C.ID FROM STM_COLLECTION C WHERE NOT EXISTS (SELECT 1 FROM "
                                     "VELORA_SEARCH_TEXT S WHERE S.COL_ID = C.ID)")),
            QList<int>())
            << "records without texts";
        EXPECT_EQ(Ids(QStringLiteral("SELECT S.COL_ID FROM VELORA_SEARCH_TEXT S WHERE NOT EXISTS (SELECT 1 FROM "
                                     "STM_COLLECTION C WHERE C.ID = S.COL_ID)")),
            QList<int>())
            << "texts without a record";
        for (const QVector<QVariant>& row :
            Connection()->Select(QStringLiteral("SELECT DISTINCT LEFT(NAME, 3) FROM STM_COLLECTION")).Rows)
            ATexts << row.at(0).toString();
        for (const QString& text : ATexts) {
            if (text.trimmed().isEmpty())
                continue;
            EXPECT_EQ(
                Ids(QStringLiteral("SELECT S.COL_ID FROM VELORA_SEARCH_TEXT S WHERE ")
                    + VeloraSearchTextCondition(QStringLiteral("S"), text.trimmed()) + QStringLiteral(" ORDER BY 1")),
                Ids(QStringLiteral("SELECT COL.ID FROM STM_COLLECTION COL WHERE ") + ReferenceSearch(text)
                    + QStringLiteral(" ORDER BY 1")))
                << text.toStdString();
        }
    }
    // The file as a version of the program before the search texts left it.
    void MakeOlder() const
    {
        Connection()->Execute(QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger);
        Connection()->Execute(QStringLiteral("DROP TABLE ") + VeloraSearchTextTable);
    }
    // Closes the file and opens it as the program does; returns whether the box that
    // tells of the texts being written showed meanwhile.
    bool Reopen()
    {
        FVelora.DM().ADConnection2->Close();
        Connection()->Close();
        TBoxWatch watch;
        EXPECT_TRUE(FVelora.DM().SetConnection(FPath));
        EXPECT_TRUE(FVelora.DM().SearchTextsKept());
        return watch.FShown;
    }

    // Notes a box that shows the text of the search texts being written.
    struct TBoxWatch : QObject
    {
        TBoxWatch() { qApp->installEventFilter(this); }
        bool eventFilter(QObject* AObject, QEvent* AEvent) override
        {
            if (AEvent->type() == QEvent::Show)
                if (auto* box = qobject_cast<TfrmVeloraDlgLoadingMsgOnly*>(AObject))
                    FShown = FShown || box->labStatus->text() == TesResourceString::PreparingSearchTexts();
            return false;
        }
        bool FShown = false;
    };

    TTestVelora FVelora;
    QString FPath;
};

TEST_F(SearchTexts, EveryWriteOfARecordKeepsItsTexts)
{
    ASSERT_TRUE(FVelora.DM().SearchTextsKept());
    ExpectInStep({ QStringLiteral("1"), QStringLiteral("A") });
    TFbConnection* connection = Connection();
    const qint64 id = connection->SelectValue(QStringLiteral("SELECT MIN(ID) FROM STM_COLLECTION")).toLongLong();
    const struct
    {
        const char* Name;
        std::function<void()> Write;
        QStringList Texts;
    } writes[] = {
        { "an insert",
            [&] {
                connection->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME, MICHEL_NUMBER) VALUES "
                                                   "(90001, 'Quokka Stamp', 'Q-77')"));
            },
            { "quokka", "q-7", "0090001" } },
        { "a searched field",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Wombat' WHERE ID = 90001")); },
            { "quokka", "wombat" } },
        { "only the width of a letter",
            [&] {
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = ? WHERE ID = 90001"),
                    { QString::fromUtf8("Ｗombat") });
            },
            { "wombat", QString::fromUtf8("ｗombat") } },
        { "a field no search reads",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET QUANTITY = 5 WHERE ID = 90001")); },
            { QString::fromUtf8("ｗombat") } },
        { "another ID",
            [&] { connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET ID = 90002 WHERE ID = 90001")); },
            { "0090001", "0090002" } },
        { "a catalogue number",
            [&] {
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SCOTT_NUMBER = 'ZX9' WHERE ID = 90002"));
            },
            { "x9", "q-7" } },
        { "many records at once",
            [&] {
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Bulk ' || ID, COLOR = NULL"));
            },
            { "bulk", "bulk 1" } },
        { "a write rolled back",
            [&] {
                std::unique_ptr<TFbTransaction> transaction = connection->StartTransaction();
                connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Ghost'"), {}, transaction.get());
                transaction->Rollback();
            },
            { "ghost" } },
        { "a delete", [&] { connection->Execute(QStringLiteral("DELETE FROM STM_COLLECTION WHERE ID = 90002")); },
            { "wombat", "0090002" } },
        { "copies by the program",
            [&] {
                QList<qint64> copies;
                QStringList errors;
                ASSERT_TRUE(CloneCollectionRecords(*connection, { id, id + 1 }, copies, errors).Ok);
                ASSERT_EQ(copies.size(), 2);
            },
            {} },
        { "deletes by the program",
            [&] {
                int deleted = 0;
                QStringList errors;
                ASSERT_TRUE(DeleteCollectionRecords(*connection, { id, id + 2 }, deleted, errors).Ok);
                ASSERT_EQ(deleted, 2);
            },
            {} },
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.Name);
        write.Write();
        ExpectInStep(write.Texts);
    }

    // A backup restored over the collection brings the texts of its records.
    const QString backup = QDir::homePath() + QStringLiteral("/Texts.fbk");
    BackupDatabase(FVelora.DM(), backup);
    connection->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'After the backup'"));
    RestoreDatabase(FVelora.DM(), nullptr, backup);
    EXPECT_TRUE(FVelora.DM().SearchTextsKept());
    ExpectInStep({ "bulk", "after" });
}

// A file from before the search texts gets them at its next open, the records written
// meanwhile included, and nothing counted moves: the kept counts and the marks of the file
// still hold.
TEST_F(SearchTexts, AnOlderFileGetsThemAtItsNextOpenAndKeepsWhatWasCounted)
{
    MakeOlder();
    Connection()->Execute(QStringLiteral("INSERT INTO STM_COLLECTION (ID, NAME) VALUES (90001, 'Written by an older "
                                         "version')"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COLOR = 'Teal' WHERE ID < 10"));
    const TVeloraFileState state = ReadVeloraFileState(Connection());
    ASSERT_TRUE(state.Known());
    ASSERT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::KeyLinks));
    ASSERT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::CountryNames));

    EXPECT_TRUE(Reopen()) << "the box telling what the wait is for";
    ExpectInStep({ "written", "teal" });
    EXPECT_EQ(ReadVeloraFileState(Connection()), state);
    EXPECT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::KeyLinks));
    EXPECT_TRUE(VeloraMarkChecked(Connection(), TVeloraMark::CountryNames));
    EXPECT_FALSE(Reopen()) << "a file that has them opens without writing them again";
}

// Texts that may have missed writes (their trigger lost or switched off, or of another
// version of the program) are all written anew at the next open.
TEST_F(SearchTexts, TextsThatMayHaveMissedWritesAreWrittenAnew)
{
    const struct
    {
        const char* Name;
        QString Change;
    } cases[] = {
        { "the trigger dropped", QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger },
        { "the trigger switched off",
            QStringLiteral("ALTER TRIGGER ") + VeloraSearchTextTrigger + QStringLiteral(" INACTIVE") },
        { "objects of another version", QStringLiteral("DROP SEQUENCE ") + VeloraObjectsVersionGenerator },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Connection()->Execute(c.Change);
        // Writes the texts do not follow, and texts that are wrong.
        Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET NAME = 'Renamed ' || ID WHERE ID < 20"));
        Connection()->Execute(QStringLiteral("UPDATE VELORA_SEARCH_TEXT SET STARTS_TEXT = 'X' WHERE COL_ID > 40"));
        EXPECT_TRUE(Reopen());
        ExpectInStep({ "renamed", "x" });
    }
}

} // namespace
