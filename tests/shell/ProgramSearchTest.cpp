#include "BusyBoxWatch.h"
#include "WholeProgramTest.h"
#include "browse/CollectionLoader.h"
#include "browse/CollectionQueryBuilder.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDatabaseSchema.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

// A search over all fields as the user makes it, in a collection that an older version of
// the program left: the program gives the file its search texts at start, behind a box
// that says what the wait is for, and each search typed into the box shows the page and
// the count of the records the fourteen comparisons of the WHERE keep.

namespace {

class ProgramSearch : public WholeProgramTest
{
};

TEST_F(ProgramSearch, AnOlderCollectionIsSearchedThroughTheTextsItGetsAtStart)
{
    QString path;
    ASSERT_NO_THROW(path = CopyWithGenerated(3000));
    {
        TFbConnection older;
        older.SetParams(TDMVelora::ConnectionParams(path));
        older.Open();
        older.Execute(QStringLiteral("DROP TRIGGER ") + VeloraSearchTextTrigger);
        older.Execute(QStringLiteral("DROP TABLE ") + VeloraSearchTextTable);
        older.Execute(QStringLiteral("UPDATE STM_COLLECTION SET CUSTOM1 = 'Written ' || ID WHERE ID < 30"));
        older.Close();
    }
    TBusyBoxWatch watch(TesResourceString::PreparingSearchTexts());
    ASSERT_TRUE(StartProgramOn(path));
    EXPECT_TRUE(watch.Shown());
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(DMVelora->SearchTextsKept());

    TFbConnection* connection = DMVelora->ADConnection1;
    // Found by name; by a start no field has; by a letter that starts half of them; by a
    // value written by the older version.
    for (const char* typed : { "penny", "zzq", "s", "written 1" }) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Click(collection->dbeFilterString));
        ASSERT_TRUE(Key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(Type(QString::fromLatin1(typed)));
        ASSERT_TRUE(Key(Qt::Key_Return));
        ASSERT_TRUE(WaitFor([collection] {
            return !collection->Loader()->LoadPending() && !collection->Loader()->Counting()
                && collection->Loader()->FRecCount >= 0;
        }));
        // The WHERE the window hands to exports and reports keeps the fourteen comparisons.
        const QString where = collection->Loader()->MainFilter();
        ASSERT_TRUE(where.contains(QStringLiteral("COL.CATALOG_NUMBER"))) << where.toStdString();
        EXPECT_EQ(collection->Loader()->FRecCount, connection->SelectValue(BuildCountSql(where)).toLongLong());
        QSet<int> expected;
        for (const QVector<QVariant>& row :
            connection
                ->Select(QStringLiteral("SELECT FIRST 1000 COL.ID FROM STM_COLLECTION COL ") + where
                    + QStringLiteral(" ORDER BY COL.NAME, COL.ID"))
                .Rows)
            expected << row.at(0).toInt();
        QSet<int> shown;
        TDataSet* page = collection->tabCollectionList;
        const int id = page->FieldByName(QStringLiteral("ID"))->Index();
        for (int row = 0; row < page->RecordCount(); ++row)
            shown << page->RowValue(row, id).toInt();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(expected.isEmpty(), QLatin1String(typed) == QLatin1String("zzq"));
    }
}

} // namespace
