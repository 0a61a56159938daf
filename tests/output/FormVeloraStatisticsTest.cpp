#include "output/FormVeloraStatistics.h"

#include "FilterPanelChecks.h"
#include "PdfText.h"
#include "QtWarningRecorder.h"
#include "SettleLayouts.h"
#include "TestMessages.h"
#include "ViewByListTestFixture.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/VeloraMarkCheck.h"
#include "browse/ViewByList.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraDatabaseSchema.h"
#include "data/VeloraMarks.h"
#include "framework/TesNavigationPin.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "output/StatisticsChart.h"
#include "platform/db/DataSet.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridTableView.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The Statistics window on the small collection of ViewByListTestFixture: what it counts,
// what the filters and the status tree change, its caption, its options and its chart.

namespace {

std::string Text(const QString& AText)
{
    return AText.toStdString();
}

class StatisticsWindow : public ViewByListTestFixture
{
protected:
    void SetUp() override
    {
        ViewByListTestFixture::SetUp();
        ASSERT_TRUE(PrepareUserFolders(*Settings));
        // Every test starts as a first run: no options or layouts of an earlier test.
        for (const QString& file :
            { Settings->IniGeneralUserSettings, Settings->IniGridUserSettings, Settings->IniGridUserSettingsDefault })
            QFile::remove(file);
        FLists = std::make_unique<TDMVeloraList>(DMVelora);
        DMVeloraList = FLists.get();
        FTemp = std::make_unique<TDMVeloraTemp>();
        DMVeloraTemp = FTemp.get();
        TestMessages::Reset();
    }

    void TearDown() override
    {
        FWindow.reset();
        DMVeloraTemp = nullptr;
        FTemp.reset();
        DMVeloraList = nullptr;
        FLists.reset();
    }

    TfrmVeloraStatistics* Create()
    {
        FWindow = std::make_unique<TfrmVeloraStatistics>();
        FWindow->resize(900, 600);
        FWindow->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return FWindow->FormShown(); }, 30000));
        EXPECT_TRUE(FWindow->tabStatistics->Active());
        return FWindow.get();
    }

    // The chart's categories and counts, "name=count" in the chart's order.
    QString Chart() const
    {
        QStringList items;
        for (const TStatisticsItem& item : FWindow->tvStatisticsChart->Items())
            items << QStringLiteral("%1=%2").arg(item.Name).arg(item.Count);
        return items.join(QStringLiteral(", "));
    }

    void Group(int AIndex)
    {
        FWindow->cbViewBy->setCurrentIndex(AIndex);
        emit FWindow->cbViewBy->activated(AIndex);
    }

    QString CaptionColour() const { return FWindow->labFilterCaption->styleSheet(); }

    std::unique_ptr<TDMVeloraList> FLists;
    std::unique_ptr<TDMVeloraTemp> FTemp;
    std::unique_ptr<TfrmVeloraStatistics> FWindow;
};

} // namespace

TEST_F(StatisticsWindow, FirstLoadCountsByCountryWithTheOptionsOfAFreshStart)
{
    // A thousand more records show the footer's thousands separator.
    Connection()->Execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1000) DO BEGIN "
                       "INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('Stamp', 'Chile'); I = I + "
                       "1; END END"));
    Create();
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(FWindow->cbViewBy->currentText(), QStringLiteral("Country"));
    EXPECT_EQ(FWindow->parSortBy->currentText(), QStringLiteral("by Name"));
    EXPECT_EQ(FWindow->parItemsPerPage->currentText(), QStringLiteral("20"));
    EXPECT_EQ(FWindow->tvStatisticsChart->CategoriesPerPage(), 20);
    EXPECT_EQ(FWindow->tvStatisticsChart->Diagram(), sdBar);
    EXPECT_TRUE(FWindow->acnViewBar->isChecked());
    EXPECT_EQ(FWindow->pcStatistics->currentWidget(), FWindow->tsDiagram);
    EXPECT_EQ(Text(Chart()), "Germany=2, Chile=1000, Austria=2");
    EXPECT_EQ(FWindow->tvStatisticsTable->FooterText(QStringLiteral("REC_COUNT")), QStringLiteral("1,004"));
    // The table reads by value, ascending.
    EXPECT_EQ(FWindow->dsStatistics->index(0, FWindow->dsStatistics->ColumnOf(QStringLiteral("NAME"))).data(),
        QVariant(QStringLiteral("Austria")));
    EXPECT_TRUE(FWindow->LastError().isEmpty());
    EXPECT_EQ(FWindow->DatabaseName(), DMVelora->FDatabaseName);

    Group(sgKeywords);
    EXPECT_EQ(Text(Chart()), "Ships=2, Birds=3");
    FWindow->parSortBy->setCurrentIndex(1);
    EXPECT_EQ(Text(Chart()), "Birds=3, Ships=2");
    EXPECT_EQ(FWindow->tvStatisticsTable->FooterText(QStringLiteral("REC_COUNT")), QStringLiteral("5"));
}

TEST_F(StatisticsWindow, StatusTreeRestrictsTheCountsAndSetsTheCaption)
{
    Create();
    EXPECT_FALSE(FWindow->labFilterCaption->isVisible());
    const int loads = FWindow->LoadCount();
    FWindow->FStatusTree->SetChecked(Have, true);
    // The tree settles for a second before it asks for the reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FWindow->LoadCount() > loads && !FWindow->Loading(); }, 30000));
    EXPECT_EQ(Text(Chart()), "Germany=1, Austria=1");
    EXPECT_TRUE(FWindow->labFilterCaption->isVisible());
    EXPECT_EQ(FWindow->labFilterCaption->text(), QStringLiteral("Status: Have"));
    EXPECT_TRUE(CaptionColour().contains(QStringLiteral("#000080"))) << Text(CaptionColour());

    // An open filter panel is a filter too: the caption turns red.
    FWindow->acnAdvancedFilter->trigger();
    EXPECT_TRUE(FWindow->panFilter->IsOpen());
    EXPECT_TRUE(CaptionColour().contains(QStringLiteral("#ff0000"))) << Text(CaptionColour());
    FWindow->acnAdvancedFilter->trigger();
    EXPECT_TRUE(CaptionColour().contains(QStringLiteral("#000080"))) << Text(CaptionColour());

    // Clear Filter checks "all" again and counts the whole collection.
    FWindow->acnClearFilter->trigger();
    EXPECT_EQ(Text(Chart()), "Germany=2, Austria=2");
    EXPECT_FALSE(FWindow->labFilterCaption->isVisible());
    EXPECT_TRUE(FWindow->FStatusTree->IsChecked(StatusAllId));
}

// The panel opened by its arrow in a Statistics window of the size it has in a main window
// at that window's opening size.
TEST_F(StatisticsWindow, TheOpenPanelShowsWholeDatesACaptionedStatusListAndEvenRows)
{
    TfrmVeloraStatistics* window = Create();
    window->resize(1025, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(window->panFilter->imgbtnFilter, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->panFilter->panFilterParams->isVisible(); }, 5000));
    SettleLayouts();
    FilterPanelChecks::ExpectUsable(window->panFilter);
}

TEST_F(StatisticsWindow, SearchBoxFiltersButItsPlaceholderNever)
{
    Create();
    EXPECT_EQ(FWindow->dbeFilterString->placeholderText(), QStringLiteral("Filter Records"));
    EXPECT_EQ(FWindow->panFilter->dbeFilterFields->itemText(0), QStringLiteral("Filter By All Fields"));
    const struct
    {
        const char* Typed;
        const char* Chart;
    } cases[] = {
        { "Aus", "Austria=2" },
        { "Filter Records", "Germany=2, Austria=2" },
        { "", "Germany=2, Austria=2" },
    };
    for (const auto& c : cases) {
        FWindow->dbeFilterString->setText(QString::fromUtf8(c.Typed));
        FWindow->btnSearchClick();
        EXPECT_EQ(Text(Chart()), c.Chart) << c.Typed;
    }
}

TEST_F(StatisticsWindow, AFailedGroupedQueryShowsItsError)
{
    // The held-values index reads the column too: without it the grouping reads the records.
    Connection()->Execute(QStringLiteral("DROP INDEX ") + VeloraHeldValuesIndex);
    Connection()->Execute(QStringLiteral("ALTER TABLE STM_COLLECTION DROP HINGED"));
    Create();
    Group(20);
    ASSERT_EQ(FWindow->cbViewBy->currentText(), QStringLiteral("Hinged"));
    EXPECT_FALSE(FWindow->tabStatistics->Active());
    EXPECT_TRUE(FWindow->LastError().contains(QStringLiteral("HINGED"))) << Text(FWindow->LastError());
    EXPECT_EQ(TestMessages::LastText(), FWindow->LastError());
    EXPECT_TRUE(FWindow->tvStatisticsChart->Items().isEmpty());
    // The next grouping loads as before.
    Group(sgCountry);
    EXPECT_EQ(Text(Chart()), "Germany=2, Austria=2");
}

TEST_F(StatisticsWindow, OptionsFallBackToDefaultsAndAreSaved)
{
    TIniFile(Settings->IniGeneralUserSettings).WriteString(QStringLiteral("Statistics"), QStringLiteral("SORT"), "1");
    TIniFile(Settings->IniGeneralUserSettings).WriteString(QStringLiteral("Statistics"), QStringLiteral("ITEMS"), "9");
    TIniFile(Settings->IniGeneralUserSettings).WriteString(QStringLiteral("Statistics"), QStringLiteral("VIEW"), "7");
    Create();
    EXPECT_EQ(FWindow->parSortBy->currentIndex(), 1);
    EXPECT_EQ(FWindow->parItemsPerPage->currentIndex(), 2);
    EXPECT_EQ(FWindow->tvStatisticsChart->CategoriesPerPage(), 20);
    EXPECT_EQ(FWindow->tvStatisticsChart->Diagram(), sdBar);
    EXPECT_TRUE(FWindow->acnViewBar->isChecked());

    FWindow->acnViewPie->trigger();
    EXPECT_EQ(FWindow->tvStatisticsChart->Diagram(), sdPie);
    EXPECT_FALSE(FWindow->acnViewBar->isChecked());
    FWindow->parItemsPerPage->setCurrentIndex(0);
    EXPECT_EQ(FWindow->tvStatisticsChart->CategoriesPerPage(), 0);
    FWindow.reset();
    const TIniFile ini(Settings->IniGeneralUserSettings);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Statistics"), QStringLiteral("SORT"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Statistics"), QStringLiteral("ITEMS"), QString()), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Statistics"), QStringLiteral("VIEW"), QString()), QStringLiteral("3"));
}

TEST_F(StatisticsWindow, TwoKeywordsOfOneNameAreTwoBars)
{
    Connection()->Execute(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES ('Birds')"));
    const int second = Value(QStringLiteral("SELECT MAX(ID) FROM STM_KEYWORDS")).toInt();
    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { R4, second } });
    Create();
    Group(sgKeywords);
    EXPECT_EQ(Text(Chart()), "Ships=2, Birds=3, Birds=1");
    for (TStatisticsDiagram diagram : { sdBar, sdColumn, sdLine }) {
        FWindow->tvStatisticsChart->SetDiagram(diagram);
        QCategoryAxis* axis = nullptr;
        for (QAbstractAxis* each : FWindow->tvStatisticsChart->Chart()->axes())
            if (auto* categories = qobject_cast<QCategoryAxis*>(each))
                axis = categories;
        ASSERT_TRUE(axis) << diagram;
        EXPECT_EQ(axis->count(), 3) << diagram;
        EXPECT_EQ(FWindow->tvStatisticsChart->ShownAxisLabels(),
            QStringList({ QStringLiteral("Ships"), QStringLiteral("Birds"), QStringLiteral("Birds") }))
            << diagram;
    }
}

// "Wish" of the system's group and a "Wish" of the user's own group are one bar and one
// row of the table: R2 carries both and counts for each. What the window counts and draws
// is its own; the main window adds nothing to it, so the window alone shows it.
TEST_F(StatisticsWindow, TwoStatusesOfOneNameInTwoGroupsAreOneBar)
{
    const int custom = Value(QStringLiteral("SELECT ID FROM STM_STATUS WHERE IS_GROUP = 1 AND SYS = 0")).toInt();
    Connection()->Execute(QStringLiteral("INSERT INTO STM_STATUS (NAME, GROUP_ID, IS_GROUP, POS, SYS) VALUES "
                                         "('Wish', ?, 0, 1, 0)"),
        { custom });
    const int second = Value(QStringLiteral("SELECT MAX(ID) FROM STM_STATUS")).toInt();
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R4, second }, { R2, second } });
    Create();
    Group(sgStatus);
    EXPECT_EQ(Text(Chart()), "Wish=3, Trade=1, Have=2");
    EXPECT_EQ(FWindow->dsStatistics->rowCount(), 3);
    EXPECT_EQ(FWindow->tvStatisticsTable->FooterText(QStringLiteral("REC_COUNT")), QStringLiteral("6"));
}

// Two counts have a fast form that holds only while the file's mark says so: keywords
// without reading the records while every keyword link is known to have its record, and
// countries by their ID while every record's country name is known to be its country's.
// A write by another tool that breaks it brings the full form back; the window's own
// check, on an attachment of its own, finds what it wrote, keeps the full form, and does
// not run again for it.
TEST_F(StatisticsWindow, FastCountsHoldOnlyWhileTheFileIsKnownInStep)
{
    Create();
    const struct
    {
        const char* Name;
        int Grouping;
        int Other;
        QString FullForm; // in the statement only while the full form counts
        std::string Before;
        std::string After;
        std::function<void()> Write;
    } cases[] = {
        { "a keyword link without its record", sgKeywords, sgCountry, QStringLiteral("STM_COLLECTION"),
            "Ships=2, Birds=3", "Ships=2, Birds=3",
            [this] {
                Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { 999999, K1 } });
            } },
        { "a record named after another country", sgCountry, sgKeywords, QStringLiteral("REC.COU_NAME"),
            "Germany=2, Austria=2", "Germany=1, Austria=3",
            [this] {
                Connection()->Execute(
                    QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Austria' WHERE ID = %1").arg(R3));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto fullForm = [&] { return FWindow->tabStatistics->SQL().contains(c.FullForm); };
        const auto regroup = [&] {
            Group(c.Other);
            Group(c.Grouping);
        };
        Group(c.Grouping);
        EXPECT_FALSE(fullForm()) << "a new collection";
        EXPECT_EQ(Text(Chart()), c.Before);

        c.Write();
        regroup();
        EXPECT_TRUE(fullForm());
        EXPECT_EQ(Text(Chart()), c.After);
        TVeloraMarkCheck* check = TVeloraMarkCheck::Of(Connection());
        EXPECT_TRUE(QTest::qWaitFor([check] { return !check->Running(); }, 30000));
        regroup();
        EXPECT_TRUE(fullForm()) << "the check found what was written";
        EXPECT_FALSE(check->Running());
        EXPECT_EQ(Text(Chart()), c.After);
    }
}

// The Statistics window and the Collection window's view-by list count over one file.
// A check sets the checked number by the mark it read; two checks of one mark running at
// once could push it past the mark, and the file would later pass for sound after writes
// no check has seen. So the file has one checker, whichever window asks, and its checked
// number never passes its mark.
TEST_F(StatisticsWindow, TheFileHasOneCheckWhicheverWindowAsks)
{
    Create();
    TViewByList list(DMVelora);
    list.SetViewByIndex(vbKeywords);
    const auto checkers = [&] {
        QSet<TVeloraMarkCheck*> found;
        for (QObject* owner : std::initializer_list<QObject*> { FWindow.get(), &list, Connection() })
            for (TVeloraMarkCheck* check : owner->findChildren<TVeloraMarkCheck*>())
                found.insert(check);
        return found;
    };
    // Not known sound: each window that counts keywords or countries asks for a check.
    Link(QStringLiteral("STM_COL_KEY_LINK"), QStringLiteral("KEY_ID"), { { 999999, K1 } });
    Connection()->Execute(QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE COL_ID = 999999"));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Austria' WHERE ID = %1").arg(R3));
    Connection()->Execute(QStringLiteral("UPDATE STM_COLLECTION SET COU_NAME = 'Germany' WHERE ID = %1").arg(R3));
    ASSERT_TRUE(list.SetDataSetFilteredBy(false, QString()));
    Group(sgKeywords);
    Group(sgCountry);
    EXPECT_EQ(checkers().size(), 1);
    for (const TVeloraMark mark : { TVeloraMark::KeyLinks, TVeloraMark::CountryNames }) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!list.SetDataSetFilteredBy(false, QString()))
                    return false;
                Group(sgKeywords);
                Group(sgCountry);
                return VeloraMarkChecked(Connection(), mark);
            },
            30000));
        const TVeloraMarkState state = ReadVeloraMarkState(Connection(), mark);
        EXPECT_EQ(state.Checked, state.Mark);
    }
}

TEST_F(StatisticsWindow, CollectionRebuildsReachTheStatusTree)
{
    Create();
    TDataSet* list = FWindow->FStatusTree->tabViewByStatusList;
    auto countOf = [list](int AId) {
        for (int row = 0; row < list->RecordCount(); ++row)
            if (list->RowValue(row, list->FieldByName(QStringLiteral("ID"))->Index()).toInt() == AId)
                return list->RowValue(row, list->FieldByName(QStringLiteral("REC_COUNT"))->Index()).toLongLong();
        return qint64(-1);
    };
    EXPECT_EQ(countOf(Have), 2);
    Link(QStringLiteral("STM_COL_STA_LINK"), QStringLiteral("STA_ID"), { { R4, Have } });
    FWindow->StatusTreeRebuilt();
    EXPECT_EQ(countOf(Have), 3);
}

TEST_F(StatisticsWindow, PrintPreviewShowsTheChartOrTheTable)
{
    Create();
    for (QWidget* page : { FWindow->tsDiagram, FWindow->tsTableView }) {
        FWindow->pcStatistics->setCurrentWidget(page);
        int pages = -1;
        QString name;
        // The preview is modal: it is read and closed from inside its own event loop.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            name = dialog->objectName();
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            dialog->reject();
        });
        FWindow->acnPrintPreview->trigger();
        EXPECT_EQ(pages, 1) << Text(page->objectName());
        EXPECT_EQ(name,
            page == FWindow->tsDiagram ? QStringLiteral("dlgStatisticsPrintPreview")
                                       : QStringLiteral("dlgGridPrintPreview"));
    }
    // The chart's picture on paper is the chart, not an empty page.
    QImage paper(800, 600, QImage::Format_RGB32);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        FWindow->tvStatisticsChart->PaintInto(painter, QRectF(0, 0, 800, 600));
    }
    int inked = 0;
    for (int y = 0; y < paper.height(); y += 4)
        for (int x = 0; x < paper.width(); x += 4)
            inked += paper.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(inked, 200);
}

// The chart alone: pages of categories, their scroll bar, and the wheel over the chart only.
// Grouped every way, filtered by status and by the panel, the window leaves no model
// warning on the console.
TEST_F(StatisticsWindow, UseLeavesNoModelWarnings)
{
    TQtWarningRecorder warnings;
    Create();
    for (int index = 0; index < FWindow->cbViewBy->count(); ++index) {
        Group(index);
        EXPECT_TRUE(QTest::qWaitFor([this] { return FWindow->tabStatistics->Active(); }, 30000));
    }
    QTreeView* tree = FWindow->tlViewByStatus;
    ASSERT_GT(tree->model()->rowCount(), 0);
    tree->setCurrentIndex(tree->model()->index(0, 0));
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Space);
    QTest::keyClicks(FWindow->dbeFilterString, QStringLiteral("a"));
    QTest::keyClick(FWindow->dbeFilterString, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return FWindow->tabStatistics->Active(); }, 30000));
    const QStringList invalid = warnings.Warnings(QStringLiteral("is not valid"));
    EXPECT_TRUE(invalid.isEmpty()) << invalid.size() << " times: " << invalid.value(0).toStdString();
}

// Counts are whole numbers: the value axis marks only whole numbers, each once, also for
// a grouping whose records are few or none (a value axis from 0 to 1 in five steps read
// "0 0 0 1 1 1").
TEST(StatisticsChart, TheCountAxisMarksEachWholeNumberOnce)
{
    TStatisticsChart chart;
    chart.resize(600, 400);
    for (const qint64 highest : { qint64(0), qint64(1), qint64(2), qint64(3), qint64(7), qint64(13), qint64(5000) }) {
        QVector<TStatisticsItem> items;
        if (highest > 0)
            items = { { QStringLiteral("1"), QStringLiteral("One"), highest },
                { QStringLiteral("2"), QStringLiteral("Two"), 1 } };
        chart.SetItems(items);
        for (TStatisticsDiagram diagram : { sdBar, sdColumn, sdLine }) {
            chart.SetDiagram(diagram);
            SCOPED_TRACE(testing::Message() << "highest " << highest << ", diagram " << diagram);
            QValueAxis* axis = nullptr;
            for (QAbstractAxis* each : chart.Chart()->axes())
                if (auto* values = qobject_cast<QValueAxis*>(each))
                    axis = values;
            ASSERT_TRUE(axis);
            EXPECT_GE(axis->max(), double(highest));
            ASSERT_GE(axis->tickCount(), 2);
            const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            for (int tick = 0; tick < axis->tickCount(); ++tick) {
                const double value = axis->min() + tick * step;
                EXPECT_NEAR(value, std::round(value), 1e-9) << "tick " << tick << " of " << axis->tickCount();
            }
        }
    }
}

TEST(StatisticsChart, PagesScrollByBarAndWheelOverTheChartOnly)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* chart = new TStatisticsChart(&window);
    chart->setGeometry(0, 30, 600, 400);
    window.resize(600, 430);
    window.show();
    QVector<TStatisticsItem> items;
    for (int i = 0; i < 25; ++i)
        items.append({ QString::number(i), QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), i + 1 });
    chart->SetItems(items);
    chart->SetCategoriesPerPage(10);
    EXPECT_EQ(chart->PageLabels().size(), 10);
    EXPECT_EQ(chart->PageLabels().first(), QStringLiteral("Item 00"));
    ASSERT_TRUE(chart->ActiveScrollBar());
    EXPECT_EQ(chart->ActiveScrollBar()->orientation(), Qt::Vertical);
    EXPECT_EQ(chart->ActiveScrollBar()->maximum(), 15);

    auto wheel = [](QWidget* ATarget, int ADelta) {
        const QPointF at(ATarget->width() / 2.0, ATarget->height() / 2.0);
        QWheelEvent event(at, ATarget->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(ATarget, &event);
    };
    QWidget* viewport = chart->ChartView()->viewport();
    wheel(viewport, -15); // a touchpad's small step down
    EXPECT_EQ(chart->FirstCategory(), 1);
    wheel(viewport, -120);
    EXPECT_EQ(chart->FirstCategory(), 2);
    EXPECT_EQ(chart->ActiveScrollBar()->value(), 2);
    wheel(viewport, 240);
    EXPECT_EQ(chart->FirstCategory(), 1);
    wheel(other, -120); // elsewhere in the program: the chart stays
    EXPECT_EQ(chart->FirstCategory(), 1);

    chart->ActiveScrollBar()->setValue(15);
    EXPECT_EQ(chart->PageLabels().first(), QStringLiteral("Item 15"));
    EXPECT_EQ(chart->PageLabels().size(), 10);
    chart->SetDiagram(sdColumn);
    EXPECT_EQ(chart->ActiveScrollBar()->orientation(), Qt::Horizontal);
    EXPECT_EQ(chart->FirstCategory(), 15);
    chart->SetCategoriesPerPage(0);
    EXPECT_EQ(chart->ActiveScrollBar(), nullptr);
    EXPECT_EQ(chart->PageLabels().size(), 25);
    EXPECT_EQ(chart->FirstCategory(), 0);
}

namespace {

// The navigation panel at the width of the main window's navigation pane: every choice
// reads whole, and the header carries the pin the Collection window's has.
TEST_F(StatisticsWindow, TheNavigationPanelShowsItsChoicesWholeAndThePin)
{
    TfrmVeloraStatistics* window = Create();
    QWidget* panel = window->NavigationPanel();
    panel->setParent(nullptr);
    panel->resize(196, 600);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    for (QComboBox* combo : { window->cbViewBy, window->parSortBy, window->parItemsPerPage }) {
        SCOPED_TRACE(combo->objectName().toStdString());
        EXPECT_GE(combo->height(), combo->minimumSizeHint().height());
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect field
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int item = 0; item < combo->count(); ++item)
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(item)), field.width())
                << combo->itemText(item).toStdString();
        EXPECT_LE(combo->mapTo(panel, QPoint(combo->width(), 0)).x(), panel->width());
    }
    QLabel* pin = window->imgbtnNavBar;
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isVisible());
    EXPECT_FALSE(pin->pixmap().isNull());
    EXPECT_EQ(pin->toolTip(), QStringLiteral("Pin"));
    EXPECT_EQ(pin->y(), panel->findChild<QLabel*>(QStringLiteral("labNavBarHeader"))->y());
    panel->hide();
    panel->setParent(window);
}

// Sixty groups, all on one page: the pie's neighbouring slices differ, the column labels
// can be read, and a slice or a column tells its name and count under the mouse.
TEST_F(StatisticsWindow, EveryGroupOnOnePageStaysReadable)
{
    Connection()->Execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 60) DO BEGIN "
                       "INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('Stamp', 'Land ' || (100 + :I)); "
                       "I = I + 1; END END"));
    TfrmVeloraStatistics* window = Create();
    window->resize(1025, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->parItemsPerPage->setCurrentIndex(window->parItemsPerPage->findText(QStringLiteral("all")));
    TStatisticsChart* chart = window->tvStatisticsChart;
    ASSERT_GE(chart->PageLabels().size(), 60);

    window->acnViewPie->trigger();
    auto* pie = qobject_cast<QPieSeries*>(chart->Chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    const QList<QPieSlice*> slices = pie->slices();
    for (int i = 0; i < slices.size(); ++i) {
        const QColor a = slices.at(i)->brush().color();
        const QColor b = slices.at((i + 1) % slices.size())->brush().color();
        const int distance = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        EXPECT_GT(distance, 120) << i;
    }

    window->acnViewColumn->trigger();
    SettleLayouts();
    auto* axis = qobject_cast<QCategoryAxis*>(chart->Chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    // Never a row of cut labels, never none: whole ones where they have room.
    EXPECT_TRUE(QTest::qWaitFor([axis] { return !axis->labelsTruncated(); }, 5000));
    EXPECT_TRUE(axis->labelsVisible());
    EXPECT_FALSE(axis->categoriesLabels().isEmpty());

    // The mouse over the third column: the application asks for the tooltip once the mouse
    // rests there, in the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* columns = qobject_cast<QAbstractBarSeries*>(chart->Chart()->series().value(0));
    ASSERT_NE(columns, nullptr);
    const qint64 count = chart->PageCounts().at(2);
    const QPointF inChart = chart->Chart()->mapToPosition(QPointF(2, count / 2.0), columns);
    const QPoint inView = chart->ChartView()->mapFromScene(chart->Chart()->mapToScene(inChart));
    QTest::mouseMove(chart->ChartView()->viewport(), inView);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QToolTip::isVisible()
                && QToolTip::text() == chart->PageLabels().at(2) + QStringLiteral(": ") + QString::number(count);
        },
        5000))
        << QToolTip::text().toStdString();
}

} // namespace

// The table printed from its page: captions atop every page, the counts, their total at
// the end, and everything inside the 12.7 mm margins of the paper.
TEST_F(StatisticsWindow, ThePrintedTableHasCaptionsAndATotalInsideTheMargins)
{
    // Enough countries for two pages.
    Connection()->Execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 90) DO BEGIN "
                       "INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('Stamp', 'Land ' || LPAD(:I, 3, '0')); "
                       "I = I + 1; END END"));
    Create();
    QTabBar* tabs = FWindow->pcStatistics->tabBar();
    QTest::mouseClick(
        tabs, Qt::LeftButton, {}, tabs->tabRect(FWindow->pcStatistics->indexOf(FWindow->tsTableView)).center());
    ASSERT_EQ(FWindow->pcStatistics->currentWidget(), FWindow->tsTableView);
    const QString total = FWindow->tvStatisticsTable->FooterText(QStringLiteral("REC_COUNT"));
    ASSERT_EQ(total, QStringLiteral("94"));

    int previewed = -1;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 30000));
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) {
            preview->updatePreview();
            previewed = preview->pageCount();
        }
        dialog->reject();
    });
    FWindow->acnPrintPreview->trigger();
    const TGridPaginator paginator = FWindow->TablePaginator();
    ASSERT_EQ(previewed, paginator.PageCount());
    ASSERT_EQ(paginator.PageCount(), 2);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("statistics.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(paginator.Print(printer), QString());
    const TPdfText text = ReadPdfText(pdf);
    ASSERT_TRUE(text.Error.isEmpty()) << Text(text.Error);
    ASSERT_EQ(text.Pages.size(), 2u);
    constexpr qreal Margin = 12.7;
    // Words in reading order: line by line, left to right.
    std::vector<TPdfWord> read = text.Words;
    std::stable_sort(read.begin(), read.end(), [](const TPdfWord& ALeft, const TPdfWord& ARight) {
        if (ALeft.Page != ARight.Page)
            return ALeft.Page < ARight.Page;
        if (qAbs(ALeft.Box.top() - ARight.Box.top()) > 1)
            return ALeft.Box.top() < ARight.Box.top();
        return ALeft.Box.left() < ARight.Box.left();
    });
    std::vector<QStringList> words(2);
    for (const TPdfWord& word : read) {
        words[size_t(word.Page)] << word.Text;
        const QSizeF paper = text.Pages[size_t(word.Page)];
        EXPECT_TRUE(QRectF(Margin, Margin, paper.width() - 2 * Margin, paper.height() - 2 * Margin).contains(word.Box))
            << Text(word.Text) << " at " << word.Box.left() << "," << word.Box.top() << " to " << word.Box.right()
            << "," << word.Box.bottom();
        if (word.Text == QLatin1String("Value")) {
            EXPECT_LT(word.Box.left(), Margin + 2) << "the table starts at the left margin";
            EXPECT_LT(word.Box.top(), Margin + 2) << "the captions start at the top margin";
        }
    }
    for (const QStringList& page : words)
        EXPECT_EQ(page.mid(0, 2), (QStringList { "Value", "Count" }));
    EXPECT_EQ(words[1].mid(words[1].size() - 2), (QStringList { "Total", total }));
    EXPECT_EQ(words[0].count(QStringLiteral("Total")) + words[1].count(QStringLiteral("Total")), 1);

    const QImage page = RenderPdfPage(pdf, 0, 72);
    ASSERT_FALSE(page.isNull());
    const int margin = qRound(Margin / 25.4 * 72);
    const QRect inside(margin - 1, margin - 1, page.width() - 2 * margin + 2, page.height() - 2 * margin + 2);
    int outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            outside += qGray(page.pixel(x, y)) < 160 && !inside.contains(x, y) ? 1 : 0;
    EXPECT_EQ(outside, 0) << "inked pixels on the margins";
}
