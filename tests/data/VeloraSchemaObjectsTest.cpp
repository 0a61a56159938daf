#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataVersion.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "platform/db/FbConnection.h"

#include <functional>
#include <gtest/gtest.h>

// The program's own generators and triggers in a collection file (the data version and the
// marks): a file keeps what the version of the program that made it wrote there, and a
// later version that changed a trigger must bring it up to date when it opens the file.

namespace {

// A file left by an older version of the program: one of the triggers has the body that
// version gave it (here one that moves nothing), and nothing tells which version it was.
void MakeOlder(TFbConnection* AConnection, const QString& ATrigger, const QString& ATable)
{
    AConnection->Execute(
        QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2 ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000 AS "
                       "BEGIN END")
            .arg(ATrigger, ATable));
    AConnection->Execute(QStringLiteral("DROP SEQUENCE ") + VeloraObjectsVersionGenerator);
}

TEST(VeloraSchemaObjects, AnOlderProgramsTriggerIsReplacedWhenTheFileIsOpened)
{
    const QString orphanLink = QStringLiteral("INSERT INTO STM_COL_KEY_LINK (COL_ID, KEY_ID) VALUES (999999, 1)");
    const struct
    {
        const char* Name;
        QString Trigger;
        QString Table;
        std::function<qint64(TFbConnection*)> Read;
        QString Write; // moves the value through that trigger alone
    } cases[] = {
        { "the data version", QStringLiteral("TRG_VELORA_DV_STM_COL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK"),
            [](TFbConnection* AConnection) { return ReadVeloraDataVersion(AConnection); }, orphanLink },
        { "the keyword link mark", QStringLiteral("TRG_VELORA_KL_KEY_LINK"), QStringLiteral("STM_COL_KEY_LINK"),
            [](TFbConnection* AConnection) { return ReadVeloraMark(AConnection, TVeloraMark::KeyLinks); }, orphanLink },
        { "the country name mark", QStringLiteral("TRG_VELORA_CN_COLLECTION"), QStringLiteral("STM_COLLECTION"),
            [](TFbConnection* AConnection) { return ReadVeloraMark(AConnection, TVeloraMark::CountryNames); },
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('X', 'Nowhere')") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestVelora velora;
        const QString path = velora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("Older.fdb"));
        TFbConnection* connection = velora.DM().ADConnection1;
        ASSERT_TRUE(VeloraMarkChecked(connection, TVeloraMark::KeyLinks)) << "a new file";
        ASSERT_TRUE(VeloraMarkChecked(connection, TVeloraMark::CountryNames)) << "a new file";
        MakeOlder(connection, c.Trigger, c.Table);
        const qint64 left = ReadVeloraDataVersion(connection);
        velora.DM().ADConnection2->Close();
        connection->Close();

        ASSERT_TRUE(velora.DM().SetConnection(path));
        // Writes may have passed the older trigger that this version's would have seen.
        EXPECT_FALSE(VeloraMarkChecked(connection, TVeloraMark::KeyLinks));
        EXPECT_FALSE(VeloraMarkChecked(connection, TVeloraMark::CountryNames));
        EXPECT_GT(ReadVeloraDataVersion(connection), left) << "counts kept for the file as it was are not its";
        const qint64 before = c.Read(connection);
        ASSERT_GE(before, 0);
        connection->Execute(c.Write);
        EXPECT_GT(c.Read(connection), before) << "the trigger is this version's";
    }
}

} // namespace
