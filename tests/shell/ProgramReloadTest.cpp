#include "SettleLayouts.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "browse/ViewByList.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/RibbonButton.h"
#include "shell/FormVeloraDatabaseManage.h"
#include "shell/FormVeloraMain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// What the Collection window shows after it loads again, by the user's choice or for
// another collection: the grid and the view-by list show the row that is current, the
// details pane describes it, and while no page is loaded the pane shows no record.

namespace {

class ProgramReload : public WholeProgramTest
{
protected:
    void SetUp() override
    {
        FSecond = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Second.fdb"));
        ASSERT_TRUE(StartProgramOn(TTestDatabase::Copy(TTestDatabase::tdSample), "http://127.0.0.1:1",
            [this](const QString&) { AddDatabaseToList(FSecond, false); }));
        FCollection = OpenCollection();
        ASSERT_NE(FCollection, nullptr);
        TestMessages::Reset();
    }

    // Pages the scroll bar of AView down with clicks below its handle, as far as it goes.
    ::testing::AssertionResult ScrollToEnd(QAbstractScrollArea* AView)
    {
        QScrollBar* bar = AView->verticalScrollBar();
        if (!WaitFor([bar] { return bar->isVisible() && bar->maximum() > 0; }, 5000))
            return ::testing::AssertionFailure() << AView->objectName().toStdString() << " cannot scroll";
        for (int step = 0; step < 100 && bar->value() < bar->maximum(); ++step) {
            const auto clicked = Click(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 3));
            if (!clicked)
                return clicked;
        }
        if (bar->value() < bar->maximum())
            return ::testing::AssertionFailure() << "the scroll bar does not reach its end";
        return ::testing::AssertionSuccess();
    }

    // Whether the active view of the Collection window shows ARow of the page.
    bool ViewShowsRow(int ARow) const
    {
        const int view = FCollection->ActiveView();
        if (TGridTableView* table = FCollection->TableView(view)) {
            const int top = table->rowViewportPosition(ARow);
            return top >= 0 && top + table->rowHeight(ARow) <= table->viewport()->height() + 1;
        }
        TGridCardView* cards = FCollection->CardView(view);
        const QRect card = cards ? cards->CardRect(ARow) : QRect();
        return card.isValid() && cards->viewport()->rect().intersects(card) && card.top() >= 0;
    }

    // Whether the view-by list shows the row that is current in its list.
    bool ViewByShowsCurrentRow() const
    {
        QTableView* list = FCollection->dbgViewBy;
        const int row = FCollection->FViewByList->tabFilteredBy->CurrentRow();
        const int top = list->rowViewportPosition(row);
        return row >= 0 && top >= 0 && top + list->rowHeight(row) <= list->viewport()->height() + 1;
    }

    // Picks ACaption in the "View by" box, as the user does: the list opened with a click,
    // walked with the arrow keys and the item taken with Enter.
    ::testing::AssertionResult ChooseViewBy(const QString& ACaption)
    {
        QComboBox* combo = FCollection->cbViewBy;
        const int index = combo->findText(ACaption);
        if (index < 0)
            return ::testing::AssertionFailure() << "no item " << ACaption.toStdString();
        auto done = Click(combo);
        if (done && !WaitFor([combo] { return combo->view()->isVisible(); }, 5000))
            done = ::testing::AssertionFailure() << "the list did not open";
        if (done)
            done = Key(Qt::Key_Home);
        for (int item = 0; done && item < index; ++item)
            done = Key(Qt::Key_Down);
        if (done)
            done = Key(Qt::Key_Return);
        if (done && !WaitFor([this, index] {
                return FCollection->cbViewBy->currentIndex() == index && FCollection->Loader()->FInProgress == 0;
            }))
            done = ::testing::AssertionFailure() << "the list was not loaded";
        return done;
    }

    QString CurrentNameYear() const
    {
        TDataSet* page = FCollection->tabCollectionList;
        const QString name = page->FieldByName(QStringLiteral("NAME"))->AsString();
        const QString year = page->FieldByName(QStringLiteral("ISSUED_YEAR"))->AsString();
        return name.isEmpty() ? QString()
            : year.isEmpty()  ? name
                              : name + QStringLiteral(" (") + year + QLatin1Char(')');
    }

    QString FSecond;
    TfrmVeloraCollection* FCollection = nullptr;
};

// A reload goes to the first record of the new page: the view shows it at the top, not
// the rows the user had scrolled to, and the details pane describes the same record.
TEST_F(ProgramReload, AReloadShowsTheFirstRecordInTheViewAndThePane)
{
    const struct
    {
        const char* View;
        int Index;
    } views[] = {
        { "acnCollectionGridViewDetailPicture", cvDetailPicture },
        { "acnCollectionGridViewCardPicture", cvCardPicture },
    };
    const char* const fields[] = { "Series", "Country" };
    for (const auto& view : views) {
        SCOPED_TRACE(view.View);
        if (FCollection->ActiveView() != view.Index) {
            ASSERT_TRUE(ChooseFromMenu(MainWindow()->btnBarSubView, MainAction(view.View)));
        }
        ASSERT_EQ(FCollection->ActiveView(), view.Index);
        for (const char* field : fields) {
            SCOPED_TRACE(field);
            SettleLayouts();
            auto* scrolled = static_cast<QAbstractScrollArea*>(FCollection->ViewWidget(view.Index));
            ASSERT_TRUE(ScrollToEnd(scrolled));
            ASSERT_FALSE(ViewShowsRow(0));
            ASSERT_TRUE(ChooseViewBy(QString::fromLatin1(field)));
            ASSERT_EQ(FCollection->tabCollectionList->CurrentRow(), 0);
            EXPECT_TRUE(WaitFor([this] { return ViewShowsRow(0); }, 5000)) << "the view shows other rows";
            EXPECT_TRUE(WaitFor([this] { return FCollection->dblNameYear->text() == CurrentNameYear(); }, 5000))
                << FCollection->dblNameYear->text().toStdString() << " over " << CurrentNameYear().toStdString();
        }
    }
}

// Another collection opened from Manage Database: while the dialog stays open the details
// pane shows no record of the collection that was closed; afterwards the view-by list of
// the new collection shows its current row, not the place the old list was scrolled to.
TEST_F(ProgramReload, AnotherCollectionShowsItsOwnListAndNoRecordOfTheOldOne)
{
    // A record with a picture is current, and the view-by list is long and scrolled down.
    TDataSet* page = FCollection->tabCollectionList;
    const int image = page->FieldByName(QStringLiteral("IMAGE"))->Index();
    int pictured = -1;
    for (int row = 0; row < page->RecordCount() && pictured < 0; ++row)
        if (!page->RowValue(row, image).isNull())
            pictured = row;
    ASSERT_GE(pictured, 0) << "the sample has no picture";
    if (FCollection->ActiveView() != cvDetailPicture) {
        ASSERT_TRUE(ChooseFromMenu(MainWindow()->btnBarSubView, MainAction("acnCollectionGridViewDetailPicture")));
    }
    TGridTableView* table = FCollection->TableView(cvDetailPicture);
    ASSERT_EQ(FCollection->ActiveView(), cvDetailPicture);
    ASSERT_TRUE(ClickItem(
        table, FCollection->dsCollectionList->index(pictured, page->FieldByName(QStringLiteral("NAME"))->Index())));
    const QImage noPicture = QImage::fromData(FCollection->FMSNoPicture, "JPG").convertToFormat(QImage::Format_RGB32);
    const auto showsNoPicture = [this, noPicture] {
        return FCollection->dbeImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == noPicture;
    };
    ASSERT_TRUE(WaitFor([&] { return page->CurrentRow() == pictured && !showsNoPicture(); }, 5000));
    ASSERT_TRUE(ChooseViewBy(QStringLiteral("Keywords")));
    SettleLayouts();
    ASSERT_TRUE(ScrollToEnd(FCollection->dbgViewBy));
    ASSERT_FALSE(ViewByShowsCurrentRow());

    bool closedPictureShown = false;
    QString closedCaption = QStringLiteral("not looked at");
    WhenShown<TfrmVeloraDatabaseManage>([&](TfrmVeloraDatabaseManage& ADialog) {
        const int second = ADialog.cbDatabaseList->findText(DatabaseListEntry(FSecond));
        EXPECT_GE(second, 0);
        ADialog.cbDatabaseList->setCurrentIndex(second);
        EXPECT_TRUE(Click(ADialog.btnChange));
        EXPECT_TRUE(SameDatabaseFile(DMVelora->ADConnection1->Params().Database, FSecond));
        // What the window behind the dialog shows now.
        closedPictureShown = showsNoPicture();
        closedCaption = FCollection->dblNameYear->text();
        EXPECT_TRUE(Click(ADialog.btnClose));
    });
    ASSERT_TRUE(ClickAction(MainWindow()->acnDatabaseManage));
    EXPECT_TRUE(closedPictureShown) << "the details pane shows the closed collection's picture";
    EXPECT_EQ(closedCaption, QStringLiteral("Name & Year"));

    ASSERT_TRUE(WaitFor([this] {
        return FCollection->Loader()->FDatabaseName == QStringLiteral("Second.fdb")
            && FCollection->Loader()->FInProgress == 0 && FCollection->tabCollectionList->RecordCount() > 0;
    }));
    EXPECT_TRUE(WaitFor([this] { return ViewByShowsCurrentRow(); }, 5000)) << "the view-by list stays scrolled";
    EXPECT_TRUE(WaitFor([this] { return ViewShowsRow(FCollection->tabCollectionList->CurrentRow()); }, 5000));
}

} // namespace
