#include "CollectionAddSingleFixture.h"
#include "TestMessages.h"
#include "browse/CollectionLoader.h"
#include "browse/CollectionPaging.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Records added by hand to a full page of the Collection window: they show on the page,
// which keeps its size, and the counts and the page window agree with what it shows.

namespace {

class CollectionPageAdd : public CollectionAddSingle
{
protected:
    static constexpr int PageSize = 5;
    void SetUp() override
    {
        Settings->PageSize = PageSize;
        CollectionAddSingle::SetUp();
    }
    QString NameOfRow(int ARow) const
    {
        return Page()->RowValue(ARow, Page()->FieldByName(QStringLiteral("NAME"))->Index()).toString();
    }
    bool OnPage(const QString& AName) const
    {
        for (int row = 0; row < Page()->RecordCount(); ++row)
            if (NameOfRow(row) == AName)
                return true;
        return false;
    }
};

TEST_F(CollectionPageAdd, AddedRecordsJoinAFullPageThatKeepsItsSize)
{
    const qint64 total = StoredCount();
    ASSERT_GT(total, 2 * PageSize);
    ASSERT_EQ(Page()->RecordCount(), PageSize);
    ASSERT_EQ(FWindow->Loader()->FRecCount, total);

    // Viewed by group: records added without one change nothing the list shows, so
    // nothing loads the page again.
    FWindow->cbViewBy->setCurrentIndex(4);
    emit FWindow->cbViewBy->activated(4);
    ASSERT_TRUE(QTest::qWaitFor([this] { return FWindow->Loader()->FInProgress == 0 && Page()->Active(); }, 30000));
    ASSERT_EQ(FWindow->cbViewBy->currentText(), QStringLiteral("Group"));

    FWindow->acnAddSingle->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->isVisible(); }, 30000));
    Type(FEditor->dbeName, QStringLiteral("Added First"));
    FEditor->acnSaveAndNew->trigger();
    Type(FEditor->dbeName, QStringLiteral("Added Second"));
    // The first is saved and on the page, the second is being typed: the counts are of
    // the stored records.
    EXPECT_EQ(FWindow->Loader()->FRecCount, total + 1);
    EXPECT_EQ(FWindow->Loader()->FRecCountView, PageSize);
    EXPECT_EQ(Page()->RecordCount(), PageSize + 1); // with the row being typed
    EXPECT_TRUE(OnPage(QStringLiteral("Added First")));
    FEditor->acnSaveAndClose->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !FEditor->isVisible() && FWindow->Loader()->FInProgress == 0; }, 30000));

    EXPECT_EQ(StoredCount(), total + 2);
    EXPECT_EQ(Page()->RecordCount(), PageSize);
    EXPECT_TRUE(OnPage(QStringLiteral("Added First")));
    EXPECT_TRUE(OnPage(QStringLiteral("Added Second")));
    EXPECT_FALSE(Page()->UpdatesPending());
    EXPECT_EQ(FWindow->Loader()->FRecCount, total + 2);
    EXPECT_EQ(FWindow->Loader()->FRecCountView, PageSize);
    const TRecordCountTexts texts
        = NumberOfRecordsTexts(true, FWindow->Loader()->FRecCount, FWindow->Loader()->FRecCountView, 0);
    EXPECT_EQ(texts.Panel0, QStringLiteral("Showing %1 of %2 Records").arg(PageSize).arg(total + 2));
    EXPECT_EQ(FWindow->dbeParItemsFrom->value(), 0);
    EXPECT_EQ(FWindow->dbeParItemsTo->value(), PageSize);

    // The next page follows on from this one, full as well.
    QTest::mouseClick(FWindow->btnItemsNext, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return FWindow->Loader()->PageWindow() == TPageWindow { PageSize, 2 * PageSize }
            && !FWindow->Loader()->tmrPaging->isActive() && FWindow->Loader()->FInProgress == 0 && Page()->Active();
        },
        30000));
    EXPECT_EQ(Page()->RecordCount(), PageSize);
    EXPECT_EQ(FWindow->Loader()->FRecCountView, PageSize);
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
}

} // namespace
