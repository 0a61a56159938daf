#include "SettleLayouts.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "WholeProgramTest.h"
#include "browse/FilterPanel.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraCollectionMultiEdit.h"
#include "collection/FormVeloraCollectionMultiEditTable.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraStatistics.h"
#include "output/StatisticsChart.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonButton.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QAbstractBarSeries>
#include <QAbstractItemView>
#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

// What the user reads in the program's windows at the size they open with: lists that
// open where they belong, texts that are not cut where there is room for them.

namespace {

// A country name of 150 letters, as a user may type into the country list.
QString LongCountryName()
{
    return QStringLiteral("The Federated Island Republic of ") + QString(117, QLatin1Char('a'));
}

class ProgramOpeningSize : public WholeProgramTest
{
protected:
    // Starts the program on a copy of the sample collection that AChange altered first.
    ::testing::AssertionResult StartOnSample(const std::function<void(TFbConnection&)>& AChange)
    {
        const QString path = TTestDatabase::Copy(TTestDatabase::tdSample);
        {
            TFbConnection connection;
            TFbConnectionParams params;
            params.Database = path;
            connection.SetParams(params);
            connection.Open();
            AChange(connection);
            connection.Close();
        }
        return StartProgramOn(path);
    }

    // The main window at the size it opens with on a screen of 1600 by 900, the most
    // common size below the full-size one, before the Collection window is first made.
    static void UseOpeningSize()
    {
        TfrmVeloraMain* main = MainWindow();
        main->showNormal();
        main->resize(DecideWindowLayout(QSize(1600, 900), false, QRect()).ClientSize);
    }
};

// The rows of AList's open view that show whole.
int WholeRowsShown(QAbstractItemView* AList)
{
    int rows = 0;
    const QRect shown = AList->viewport()->rect();
    for (int row = 0; row < AList->model()->rowCount(AList->rootIndex()); ++row) {
        const QRect item = AList->visualRect(AList->model()->index(row, 0, AList->rootIndex()));
        rows += item.isValid() && shown.contains(item) ? 1 : 0;
    }
    return rows;
}

// Clicks ABox and checks the list it opens: fifteen rows, starting at the box's left
// edge and within the screen, however long a name in it; a name too long to show
// whole is told whole in its tooltip. Closes the list again.
void ExpectCountryListOfFifteenRows(WholeProgramTest& ATest, QComboBox* ABox)
{
    ASSERT_NE(ABox, nullptr);
    ASSERT_GT(ABox->count(), 15);
    ASSERT_TRUE(ATest.Click(ABox));
    QAbstractItemView* list = ABox->view();
    ASSERT_TRUE(WholeProgramTest::WaitFor([list] { return list->isVisible(); }, 5000));
    const QRect popup = list->window()->geometry();
    EXPECT_EQ(WholeRowsShown(list), 15);
    EXPECT_EQ(popup.left(), ABox->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_TRUE(ABox->screen()->availableGeometry().contains(popup))
        << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height();
    const int longRow = ABox->findText(LongCountryName());
    ASSERT_GE(longRow, 0);
    EXPECT_EQ(ABox->model()->index(longRow, 0).data(Qt::ToolTipRole).toString(), LongCountryName());
    EXPECT_TRUE(ATest.Key(Qt::Key_Escape));
    EXPECT_TRUE(WholeProgramTest::WaitFor([list] { return !list->isVisible(); }, 5000));
}

TEST_F(ProgramOpeningSize, CountryListsOpenFifteenRowsUnderTheirBox)
{
    ASSERT_TRUE(StartOnSample([](TFbConnection& AConnection) {
        AConnection.Execute(QStringLiteral("UPDATE STM_COUNTRY SET NAME = ? WHERE ID = (SELECT MAX(ID) FROM "
                                           "STM_COUNTRY)"),
            { LongCountryName() });
    }));
    ASSERT_NE(OpenCollection(), nullptr);

    auto* editor = qobject_cast<TfrmVeloraCollectionAddSingle*>(MainWindow()->ResidentEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionEdit")));
    ASSERT_TRUE(WaitFor([editor] { return editor->isVisible() && editor->isActiveWindow(); }));
    {
        SCOPED_TRACE("record editor");
        ExpectCountryListOfFifteenRows(*this, editor->dbeCountry);
    }
    ASSERT_TRUE(ClickAction(editor->acnCancelAndClose, editor->dxRibbon));
    ASSERT_TRUE(WaitFor([editor] { return !editor->isVisible(); }));

    bool checked = false;
    WhenShown<TfrmVeloraCollectionMultiEdit>([this, &checked](TfrmVeloraCollectionMultiEdit& ADialog) {
        SCOPED_TRACE("Multi Edit");
        ExpectCountryListOfFifteenRows(*this, qobject_cast<QComboBox*>(ADialog.Editor(2)));
        checked = true;
        if (!ClickAction(ADialog.acnCancelClose, ADialog.dxRibbon)) {
            ADD_FAILURE() << "Cancel and Close is out of reach";
            ADialog.reject();
        }
    });
    ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditMulti"));
    EXPECT_TRUE(checked);
}

// The details pane at the window's opening size: every page's tab shows beside the
// others, the debug page's too, never behind the tab bar's scroll buttons; the status
// tree of "Keywords / Status" takes the page's room down to its foot and shows every row.
TEST_F(ProgramOpeningSize, DetailsPaneShowsEveryTabAndTheWholeStatusTree)
{
    ASSERT_TRUE(StartProgram());
    UseOpeningSize();
    // A developer's run under a debugger shows the debug page; the Collection window
    // reads it when it is made, at the first visit.
    Settings->IsDebugged = true;
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);

    QTabBar* tabs = collection->PC1->tabBar();
    ASSERT_TRUE(tabs->isTabVisible(collection->PC1->indexOf(collection->tsDebugged)));
    const int statusPage
        = collection->PC1->indexOf(collection->PC1->findChild<QWidget*>(QStringLiteral("tsKeywordsStatus")));
    ASSERT_TRUE(Click(tabs, tabs->tabRect(statusPage).center()));
    QTreeWidget* tree = collection->dbgStatus;
    ASSERT_TRUE(WaitFor([tree] { return tree->isVisible() && tree->topLevelItemCount() > 0; }));
    QWidget* page = collection->PC1->currentWidget();
    auto* box = collection->findChild<QGroupBox*>(QStringLiteral("gbAssignedStatuses"));
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->geometry().bottom(), page->height() - 8) << box->geometry().bottom() << " of " << page->height();
    EXPECT_EQ(tree->verticalScrollBar()->maximum(), 0);

    SettleLayouts();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->isTabVisible(tab)) {
            EXPECT_LE(tabs->tabRect(tab).right(), tabs->width()) << tabs->tabText(tab).toStdString();
        }
    }
    for (QToolButton* scroll : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(scroll->isVisible());
}

// Card Picture at the window's opening size: its captions whole, and a name with its year
// of up to 22 characters (a word or two of everyday length) whole on its two lines. Longer
// ones may be cut with an ellipsis, as the design cuts them.
TEST_F(ProgramOpeningSize, CardPictureShowsItsCaptionsAndShortNamesWhole)
{
    ASSERT_TRUE(StartProgram());
    UseOpeningSize();
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    auto* views = MainWindow()->findChild<TRibbonButton*>(QStringLiteral("btnBarSubView"));
    ASSERT_NE(views, nullptr);
    ASSERT_TRUE(ChooseFromMenu(views, MainAction("acnCollectionGridViewCardPicture")));
    TGridCardView* cards = collection->tvListCardPicture;
    QAbstractItemModel* records = collection->dsCollectionList;
    ASSERT_TRUE(WaitFor([cards, records] { return cards->isVisible() && records->rowCount() > 0; }));

    for (const char* field : { "STATUS_NAME", "NAME_YEAR", "IMAGE" }) {
        const int row = cards->RowIndex(QString::fromLatin1(field));
        ASSERT_GE(row, 0);
        EXPECT_EQ(cards->ShownCaption(QString::fromLatin1(field)), cards->Column(row).Caption) << field;
    }
    const int nameColumn = collection->dsCollectionList->ColumnOf(QStringLiteral("NAME_YEAR"));
    ASSERT_GE(nameColumn, 0);
    int checked = 0;
    for (int row = 0; row < records->rowCount(); ++row) {
        const QString name = records->index(row, nameColumn).data().toString();
        if (name.size() > 22)
            continue;
        ++checked;
        EXPECT_EQ(
            cards->ShownLines(row, QStringLiteral("NAME_YEAR")).join(QLatin1Char(' ')).simplified(), name.simplified());
    }
    EXPECT_GT(checked, 15);
}

// The record card of the multi-edit table lists its own categories and rows, the
// description among the notes, and shows the current record's values in them.
TEST_F(ProgramOpeningSize, MultiEditTableCardListsItsCategoriesAndTheDescription)
{
    const QString description = QStringLiteral("Portrait stamp of the physicist, issued for his centenary.");
    ASSERT_TRUE(StartOnSample([&description](TFbConnection& AConnection) {
        AConnection.Execute(QStringLiteral("UPDATE STM_COLLECTION SET DESCRIPTION = ?"), { description });
    }));
    ASSERT_NE(OpenCollection(), nullptr);

    const QStringList expected = {
        QStringLiteral(
            "General: Name, Country, Series, Year of Issue, Denomination, Print Run, Color, Format, Emission"),
        QStringLiteral("Catalog: Michel No., Stanley G. No., Scott No., Catalog No."),
        QStringLiteral("Size / Shape: Perforation, Size, Shape, Material, Printing Type, Watermark"),
        QStringLiteral("Condition: Condition, Hinged, Gum Condition, Overprint, Unused"),
        QStringLiteral("Postmark: Postmark, Postmark City, Postmark Date"),
        QStringLiteral(
            "Issued / Expiry: Year of Issue, Date of Issue, Issued By, Printed By, Year of Expiry, Date of Expiry"),
        QStringLiteral("Index: Auto Index, Custom Index, Unique No."),
        QStringLiteral("Album: Album, Album Page, Location, Quantity"),
        QStringLiteral("Purchase: Date, Price, Quantity, From"),
        QStringLiteral("Sell: Selling Value 1, Selling Value 2, Selling Value 3"),
        QStringLiteral("Custom: Group, Custom 1, Custom 2"),
        QStringLiteral("Links: Web Link 1, Web Link 2"),
        QStringLiteral("Notes: Description, Note"),
    };
    QStringList shown;
    QString shownDescription;
    WhenShown<TfrmVeloraCollectionMultiEditTable>([&](TfrmVeloraCollectionMultiEditTable& AEditor) {
        QTreeWidget* card = AEditor.vgDetails;
        QTreeWidgetItem* descriptionRow = nullptr;
        for (int category = 0; category < card->topLevelItemCount(); ++category) {
            QTreeWidgetItem* item = card->topLevelItem(category);
            QStringList rows;
            for (int row = 0; row < item->childCount(); ++row) {
                rows << item->child(row)->text(0);
                if (item->child(row)->text(0) == QLatin1String("Description"))
                    descriptionRow = item->child(row);
            }
            shown << item->text(0) + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
        }
        if (descriptionRow) {
            EXPECT_TRUE(WaitFor([descriptionRow] { return !descriptionRow->text(1).isEmpty(); }, 10000));
        }
        shownDescription = descriptionRow ? descriptionRow->text(1) : QString();
        if (!ClickAction(AEditor.acnCancelClose, AEditor.dxRibbon)) {
            ADD_FAILURE() << "Cancel and Close is out of reach";
            AEditor.reject();
        }
    });
    ASSERT_TRUE(ChooseFromEditStamp("acnCollectionEditMultiTable"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shownDescription, description);
}

// The check lists of the open filter panel show each value whole in their open list:
// the list is as wide as its longest value, however narrow the box.
TEST_F(ProgramOpeningSize, FilterCheckListsShowTheirValuesWhole)
{
    ASSERT_TRUE(StartOnSample([](TFbConnection& AConnection) {
        AConnection.Execute(QStringLiteral("UPDATE STM_COLLECTION SET EMISSION = 'Commemorative Anniversary "
                                           "Souvenir Issue' WHERE ID = (SELECT MIN(ID) FROM STM_COLLECTION)"));
    }));
    UseOpeningSize();
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    ASSERT_TRUE(ClickAction(MainAction("acnCollectionAdvancedFilter")));
    ASSERT_TRUE(WaitFor([collection] { return collection->panFilter->IsOpen(); }));

    for (TCheckListDropDown* check : { collection->dbeFilterParStatus, collection->dbeFilterParCheck[0],
             collection->dbeFilterParCheck[1], collection->dbeFilterParCheck[2] }) {
        SCOPED_TRACE(check->objectName().toStdString());
        ASSERT_TRUE(Click(check));
        QAbstractItemView* list = check->view();
        ASSERT_TRUE(WaitFor([list] { return list->isVisible(); }, 5000));
        ASSERT_GT(check->ItemCount(), 1);
        // Each value's row is as wide as the value asks for, and the open list shows the
        // row whole: within the list's window, not cut off at its side.
        QWidget* popup = list->window();
        for (int row = 0; row < check->ItemCount(); ++row) {
            const QModelIndex item = list->model()->index(row, 0);
            QStyleOptionViewItem option;
            option.initFrom(list);
            const QRect rect = list->visualRect(item);
            EXPECT_GE(rect.width(), list->itemDelegateForIndex(item)->sizeHint(option, item).width());
            const QRect shown(list->viewport()->mapTo(popup, rect.topLeft()), rect.size());
            EXPECT_GE(shown.left(), 0);
            EXPECT_LT(shown.right(), popup->width()) << check->Description(row).toStdString();
        }
        EXPECT_TRUE(check->screen()->availableGeometry().contains(list->window()->geometry()));
        EXPECT_TRUE(Key(Qt::Key_Escape));
        EXPECT_TRUE(WaitFor([list] { return !list->isVisible(); }, 5000));
    }
}

// The filter caption beside the page window at the window's opening size: a field with a
// value of everyday length reads whole, however little width the row leaves it.
TEST_F(ProgramOpeningSize, TheFilterCaptionReadsWhole)
{
    ASSERT_TRUE(StartProgram());
    UseOpeningSize();
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    QAbstractItemModel* list = collection->dsViewByChecks;
    QModelIndex germany;
    for (int row = 0; row < list->rowCount() && !germany.isValid(); ++row)
        if (list->index(row, 0).data().toString().startsWith(QLatin1String("Germany  (")))
            germany = list->index(row, 0);
    ASSERT_TRUE(germany.isValid());
    ASSERT_TRUE(ClickCheckBox(collection->dbgViewBy, germany));
    auto* caption = qobject_cast<TElidedLabel*>(collection->labFilterCaption);
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(WaitFor([caption] { return caption->isVisible(); }));
    SettleLayouts();
    EXPECT_EQ(caption->text(), QStringLiteral("Country: Germany"));
    EXPECT_EQ(caption->ShownText(), caption->text()) << caption->width();
}

// Counts the tooltip requests a widget gets: what the program asks for once the mouse
// rests on it.
class TToolTipRequests : public QObject
{
public:
    explicit TToolTipRequests(QWidget* AWidget) { AWidget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override
    {
        Count += AEvent->type() == QEvent::ToolTip ? 1 : 0;
        return false;
    }
};

// Where the mouse rests on the AIndex-th category of the page of AChart: half way up its
// bar, column or the height of its point, in the chart view's viewport.
QPoint CategoryPoint(TStatisticsChart* AChart, int AIndex)
{
    QAbstractSeries* series = AChart->Chart()->series().value(0);
    const double half = AChart->PageCounts().at(AIndex) / 2.0;
    const QPointF value = AChart->Diagram() == sdBar ? QPointF(half, AIndex) : QPointF(AIndex, half);
    const QPointF inChart = AChart->Chart()->mapToPosition(value, series);
    return AChart->ChartView()->mapFromScene(AChart->Chart()->mapToScene(inChart));
}

// Statistics with every one of about 260 groups on one page, one of them named with 150
// letters: the bar, column and line diagrams keep labels that read (whole or cut with
// "…"), the mouse on a category tells its whole name and count, and the pie's legend
// scrolls to its last name.
TEST_F(ProgramOpeningSize, StatisticsLabelsReadAndTheMouseTellsEachName)
{
    ASSERT_TRUE(StartOnSample([](TFbConnection& AConnection) {
        AConnection.Execute(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 250) DO BEGIN "
                           "INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('Stamp', 'Land ' || LPAD(:I, 3, '0')); "
                           "I = I + 1; END END"));
        AConnection.Execute(
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_NAME) VALUES ('Stamp', ?)"), { LongCountryName() });
    }));
    UseOpeningSize();
    ASSERT_TRUE(Click(MainWindow()->NavBar->Group(TfrmVeloraMain::giStatistics)->Button()));
    auto* statistics = qobject_cast<TfrmVeloraStatistics*>(MainWindow()->GroupWindow(TfrmVeloraMain::giStatistics));
    ASSERT_NE(statistics, nullptr);
    TStatisticsChart* chart = statistics->tvStatisticsChart;
    ASSERT_TRUE(WaitFor([chart] { return chart->Items().size() > 250; }));
    // "Max Items per Page: all", the first of the open list, chosen with the keys.
    ASSERT_TRUE(Click(statistics->parItemsPerPage));
    ASSERT_TRUE(Key(Qt::Key_Home));
    ASSERT_TRUE(Key(Qt::Key_Return));
    ASSERT_TRUE(WaitFor([chart] { return chart->CategoriesPerPage() == 0; }));
    int longIndex = -1;
    for (int index = 0; index < chart->Items().size(); ++index)
        if (chart->Items().at(index).Name == LongCountryName())
            longIndex = index;
    ASSERT_GE(longIndex, 0);

    TToolTipRequests requests(chart->ChartView()->viewport());
    for (const char* diagram : { "acnStatisticsBar", "acnStatisticsColumn", "acnStatisticsLine" }) {
        SCOPED_TRACE(diagram);
        ASSERT_TRUE(ClickAction(MainAction(diagram)));
        QCategoryAxis* axis = nullptr;
        for (QAbstractAxis* each : chart->Chart()->axes())
            if (auto* categories = qobject_cast<QCategoryAxis*>(each))
                axis = categories;
        ASSERT_NE(axis, nullptr);
        SettleLayouts();
        EXPECT_TRUE(WaitFor([axis] { return !axis->labelsTruncated(); }, 5000));
        const QStringList shown = chart->ShownAxisLabels();
        ASSERT_EQ(shown.size(), chart->Items().size());
        int readable = 0;
        for (int index = 0; index < shown.size(); ++index) {
            if (shown.at(index).isEmpty())
                continue;
            ++readable;
            const QString& label = shown.at(index);
            const QString& name = chart->Items().at(index).Name;
            EXPECT_LE(label.size(), TStatisticsChart::AxisLabelLength);
            EXPECT_TRUE(label == name || (label.endsWith(QChar(0x2026)) && name.startsWith(label.chopped(1))))
                << label.toStdString();
        }
        EXPECT_GE(readable, 10);

        for (int index : { longIndex, 5 }) {
            QToolTip::hideText();
            const int before = requests.Count;
            ASSERT_TRUE(MoveMouse(chart->ChartView()->viewport(), CategoryPoint(chart, index)));
            ASSERT_TRUE(WaitFor([&requests, before] { return requests.Count > before; }, 5000));
            // It shows, and stays while the mouse rests (a tooltip on its way out still
            // shows for a moment).
            EXPECT_FALSE(WaitFor([] { return !QToolTip::isVisible(); }, 1000)) << "the tooltip went";
            EXPECT_EQ(QToolTip::text(),
                chart->Items().at(index).Name + QStringLiteral(": ") + QString::number(chart->Items().at(index).Count));
        }
    }

    ASSERT_TRUE(ClickAction(MainAction("acnStatisticsPie")));
    QListWidget* legend = chart->lvLegend;
    ASSERT_TRUE(WaitFor([legend] { return legend->isVisible(); }));
    ASSERT_EQ(legend->count(), chart->Items().size());
    QListWidgetItem* last = legend->item(legend->count() - 1);
    EXPECT_FALSE(legend->viewport()->rect().contains(legend->visualItemRect(last)));
    ASSERT_TRUE(Wheel(legend->viewport(), -legend->count()));
    EXPECT_TRUE(WaitFor([legend, last] { return legend->viewport()->rect().contains(legend->visualItemRect(last)); }));
    EXPECT_TRUE(last->toolTip().startsWith(chart->Items().last().Name + QStringLiteral(": ")));
}

} // namespace
