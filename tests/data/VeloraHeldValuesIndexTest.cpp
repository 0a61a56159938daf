#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraSchemaObjects.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// The held-values index of the program's own on real collection files: its key tells
// which text columns a record holds a value in, and every file the program opens has it.

namespace {

class HeldValuesIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPath = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("held.fdb"));
        FConnection.SetParams(TDMVelora::ConnectionParams(FPath));
        FConnection.Open();
    }
    void TearDown() override { FConnection.Close(); }

    static QString Quoted(const QString& AColumn)
    {
        return AColumn == QLatin1String("SIZE") ? QStringLiteral("\"SIZE\"") : AColumn;
    }

    // The key of the record AId as the index holds it, read through the index.
    qint64 KeyOf(qint64 AId)
    {
        const QString key = VeloraHeldValuesKey();
        return FConnection
            .SelectValue(
                QStringLiteral("SELECT FIRST 1 %1 FROM STM_COLLECTION WHERE %1 >= 0 AND ID = ? ORDER BY %1").arg(key),
                { AId })
            .toLongLong();
    }

    QString FPath;
    TFbConnection FConnection;
};

TEST_F(HeldValuesIndex, ItsKeyHasTheBitOfEachColumnHoldingAValue)
{
    ASSERT_TRUE(VeloraOwnIndexActive(&FConnection, VeloraHeldValuesIndex));
    const QStringList columns = VeloraHeldValueColumns();
    ASSERT_EQ(columns.size(), 20);
    qint64 all = 0;
    for (const QString& column : columns) {
        SCOPED_TRACE(column.toStdString());
        const qint64 bit = VeloraHeldValueBit(column);
        EXPECT_GT(bit, 0);
        EXPECT_EQ(all & bit, 0) << "a bit of its own";
        all |= bit;
        // An empty text is a value; NULL is none.
        for (const QString& value : { QStringLiteral("Red"), QString("") }) {
            FConnection.Execute(
                QStringLiteral("INSERT INTO STM_COLLECTION (NAME, %1) VALUES ('Stamp', ?)").arg(Quoted(column)),
                { value });
            EXPECT_EQ(
                KeyOf(FConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toLongLong()), bit);
        }
    }
    FConnection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES ('Stamp')"));
    const qint64 none = FConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toLongLong();
    EXPECT_EQ(KeyOf(none), 0);
    FConnection.Execute(
        QStringLiteral("UPDATE STM_COLLECTION SET SERIES = 'Birds', PURCHASE_FROM = 'Dealer' WHERE ID = ?"), { none });
    EXPECT_EQ(KeyOf(none),
        VeloraHeldValueBit(QStringLiteral("SERIES")) | VeloraHeldValueBit(QStringLiteral("PURCHASE_FROM")));
    EXPECT_EQ(VeloraHeldValueBit(QStringLiteral("NAME")), 0) << "no bit for a column the groupings do not read";
}

// A file made before the index gets it when opened; one set inactive by another tool is
// built again.
TEST_F(HeldValuesIndex, OpeningAFileMakesItOrBuildsItAgain)
{
    FConnection.Execute(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, SHAPE) VALUES ('Stamp', 'Round')"));
    for (const QString& change : { QStringLiteral("DROP INDEX %1"), QStringLiteral("ALTER INDEX %1 INACTIVE") }) {
        SCOPED_TRACE(change.toStdString());
        FConnection.Execute(change.arg(VeloraHeldValuesIndex));
        EXPECT_FALSE(VeloraOwnIndexActive(&FConnection, VeloraHeldValuesIndex));
        FConnection.Close();
        {
            TTestVelora velora;
            ASSERT_TRUE(velora.DM().SetConnection(FPath));
            EXPECT_TRUE(VeloraOwnIndexActive(velora.DM().ADConnection1, VeloraHeldValuesIndex));
            EXPECT_EQ(EnsureVeloraSchemaObjects(velora.DM().ADConnection1), 0) << "nothing left to make";
            velora.DM().ADConnection2->Close();
            velora.DM().ADConnection1->Close();
        }
        FConnection.Open();
        EXPECT_EQ(KeyOf(FConnection.SelectValue(QStringLiteral("SELECT MAX(ID) FROM STM_COLLECTION")).toLongLong()),
            VeloraHeldValueBit(QStringLiteral("SHAPE")));
    }
}

} // namespace
