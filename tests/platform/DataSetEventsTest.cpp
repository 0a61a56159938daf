#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Who may act on a dataset's events: one owner that may change or veto the row, and any
// number of observers after it.

TEST(DataSetEvents, ObserversFollowTheOwnerAndSeeWhatItChanged)
{
    TDataSet stamps;
    stamps.AddFieldDef(QStringLiteral("NAME"), ftString, 20);
    stamps.CreateDataSet();
    QStringList heard;
    stamps.BeforePost = [&heard](TDataSet& ADataSet) {
        heard << QStringLiteral("owner");
        ADataSet.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Changed"));
    };
    for (const QString& observer : { QStringLiteral("first"), QStringLiteral("second") })
        QObject::connect(&stamps, &TDataSet::EventFired, &stamps, [&heard, &stamps, observer](TDataSetEvent AEvent) {
            if (AEvent == deBeforePost)
                heard << observer + QStringLiteral(" ") + stamps.FieldByName(QStringLiteral("NAME"))->AsString();
        });
    stamps.Append();
    stamps.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Typed"));
    stamps.Post();
    EXPECT_EQ(heard,
        (QStringList { QStringLiteral("owner"), QStringLiteral("first Changed"), QStringLiteral("second Changed") }));
}

// A save collects the lines of failed rows as an observer: the dataset's own reconcile
// handler answers every failure, during the save and after it.
TEST(DataSetEvents, ASaveCollectsFailuresWithoutTakingTheOwnersHandler)
{
    TFbConnectionParams params;
    params.Database = QDir::homePath() + QStringLiteral("/events.fdb");
    QFile::remove(params.Database);
    TFbConnection::CreateDatabase(params);
    TFbConnection connection;
    connection.SetParams(params);
    connection.Open();
    connection.ExecuteScript(QStringLiteral("CREATE TABLE STM_ITEM (ID INTEGER NOT NULL PRIMARY KEY,"
                                            "  NAME VARCHAR(50) NOT NULL);"
                                            "INSERT INTO STM_ITEM (ID, NAME) VALUES (1, 'Penny Black');"));
    TDataSet items;
    items.setObjectName(QStringLiteral("tabItems"));
    items.SetConnection(&connection);
    items.UpdateTableName = QStringLiteral("STM_ITEM");
    items.KeyFields = QStringLiteral("ID");
    items.SetSQL(QStringLiteral("SELECT * FROM STM_ITEM"));
    items.Open();
    int ownerCalls = 0;
    items.OnReconcileError
        = [&ownerCalls](TDataSet&, const QString&, TUpdateStatus, TReconcileAction&) { ++ownerCalls; };
    // Someone else removes the row, so the change cannot find it.
    connection.Execute(QStringLiteral("DELETE FROM STM_ITEM"));
    items.Edit();
    items.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Changed"));
    items.Post();

    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        QStringList lines;
        EXPECT_FALSE(ApplyUpdatesAndCommit(connection, { &items }, lines).Ok);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.at(0).contains(QStringLiteral("tabItems"))) << lines.at(0).toStdString();
        EXPECT_EQ(ownerCalls, save);
    }
    // Outside a save nobody collects, and the owner still answers.
    auto transaction = connection.StartTransaction();
    EXPECT_EQ(items.ApplyUpdates(*transaction, -1), 1);
    transaction->Rollback();
    EXPECT_EQ(ownerCalls, 3);
}
