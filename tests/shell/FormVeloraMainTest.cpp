/*
 * Drives the main window against a real collection database and real INI files in the test's home.
 * Each test starts from the fixture's SetUp, changes INI keys or Settings where it needs them,
 * then builds the window with Create, and acts on it through its actions, combos, timers and group
 * windows. Modal dialogs are answered from zero-delay timers that run inside their own event
 * loops, and queued TestMessages answers stand in for the user. The helpers at the top grab a
 * region of the window and score how far its most contrasting pixel stands out from its commonest
 * colour, for the colour-scheme test.
 */
#include "shell/FormVeloraMain.h"

#include "HeldDatabase.h"
#include "MainWindowTestHome.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "collection/CollectionViewColumns.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraListStatus.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesBusyScope.h"
#include "framework/TesFolders.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "output/FormVeloraStatistics.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/Ribbon.h"
#include "shell/FormVeloraDlgAbout.h"
#include "shell/FormVeloraHome.h"
#include "shell/VeloraStartup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// The main window on a real collection database, with real INI files in the test's home.

namespace {

// Every test builds its own window through Create after SetUp has prepared the database. FWindow,
// FPath, FVelora and the window's teardown come from MainWindowTest.
class MainWindow : public MainWindowTest
{
protected:
    // An ASSERT inside SetUp ends the test before its body runs, so no test body runs without a
    // prepared database.
    void SetUp() override { ASSERT_TRUE(PrepareMainWindow()); }

    // The base teardown runs first, then ForgetProgramEndRequest. This keeps an end request raised
    // by a test, such as one made through CloseProgramOnRequest, from being left behind for the
    // test that runs next.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        ForgetProgramEndRequest();
    }

    // Tests write INI keys or Settings before calling this, so the window is built on those
    // values.
    TfrmVeloraMain* Create() { return CreateMainWindow(); }

    // Gives null until the Statistics group has been shown once, because GroupWindow gives null
    // for a group not yet built and qobject_cast of null is null.
    TfrmVeloraStatistics* Statistics() const
    {
        return qobject_cast<TfrmVeloraStatistics*>(FWindow->GroupWindow(TfrmVeloraMain::giStatistics));
    }

    // Shows the Statistics group and waits for its first load.
    TfrmVeloraStatistics* ShowStatistics()
    {
        // Setting the active group is what creates and shows the Statistics window. The wait then
        // holds until that window reports FormShown.
        FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giStatistics);
        // This is an EXPECT rather than an ASSERT because the helper returns a value. On a timeout
        // it still returns whatever Statistics() gives, possibly null, and the callers ASSERT_TRUE
        // on that result.
        EXPECT_TRUE(QTest::qWaitFor([this] { return Statistics() && Statistics()->FormShown(); }, 30000));
        return Statistics();
    }

    // Compares the item data as exact strings and does not test whether two paths name the same
    // file. It gives -1 when no item matches.
    int ComboIndexOf(QComboBox* ACombo, const QString& APath) const
    {
        for (int index = 0; index < ACombo->count(); ++index)
            if (ACombo->itemData(index).toString() == APath)
                return index;
        return -1;
    }

    // Plain concatenation, so UserStuffPath has to end with a separator.
    QString GeneralIni() const { return Settings->UserStuffPath + QStringLiteral("General.ini"); }

    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare equal.
    static QByteArray FileBytes(const QString& AFileName)
    {
        QFile file(AFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Relative luminance: each sRGB channel is made linear, then weighted green-heavy. For a channel
// of 0.5, (0.555/1.055)^2.4 gives about 0.214. White gives 1 and black gives 0.
double Luminance(const QColor& AColor)
{
    auto channel
        = [](double AValue) { return AValue <= 0.03928 ? AValue / 12.92 : std::pow((AValue + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(AColor.redF()) + 0.7152 * channel(AColor.greenF()) + 0.0722 * channel(AColor.blueF());
}

// The highest contrast ratio between the commonest colour of a region (its background)
// and any other pixel in it: text or a picture that can be read stands out by 3 or more.
double BestContrast(const QImage& AImage)
{
    // Counts every pixel colour exactly, including alpha, so antialiased edge pixels count as
    // colours of their own.
    QHash<QRgb, int> counts;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            ++counts[AImage.pixel(x, y)];
    // The starting key 0 is fully transparent black. counts.value gives 0 for a key that is
    // absent, so the first colour found replaces it. On a tie, hash iteration order decides.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    const double backgroundLuminance = Luminance(QColor(background));
    // Starting at 1.0 means a region of a single colour scores 1, the ratio of a colour to itself.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double luminance = Luminance(QColor(it.key()));
        // Ratio of the lighter colour to the darker, each offset by 0.05. Black text on a white
        // background gives (1+0.05)/(0+0.05) = 21.
        const double ratio
            = (qMax(luminance, backgroundLuminance) + 0.05) / (qMin(luminance, backgroundLuminance) + 0.05);
        best = qMax(best, ratio);
    }
    return best;
}

// A part of AWidget as the window shows it, with whatever lies behind the widget.
QImage AsShown(QWidget* AWidget, const QRect& ARect)
{
    // The grab is taken from the top-level window rather than from the widget itself. That way a
    // parent's background painted behind a transparent widget is part of the image.
    QWidget* window = AWidget->window();
    return window->grab(QRect(AWidget->mapTo(window, ARect.topLeft()), ARect.size())).toImage();
}

} // namespace

// The steps come back to Collection three times, to check that the same widget is reused each time
// and never rebuilt.
TEST_F(MainWindow, TabHostKeepsOneWindowPerGroupAndShowsOnlyItsRibbonTab)
{
    Create();
    struct TStep
    {
        int Group;
        // A pointer to a member, so each step names which of the window's ribbon tabs should be
        // the active one.
        TRibbonTab* TfrmVeloraMain::*Tab;
    };
    const TStep steps[] = { { TfrmVeloraMain::giCollection, &TfrmVeloraMain::rtModulCollections },
        { TfrmVeloraMain::giHome, &TfrmVeloraMain::rtModulHome },
        { TfrmVeloraMain::giCollection, &TfrmVeloraMain::rtModulCollections },
        { TfrmVeloraMain::giStatistics, &TfrmVeloraMain::rtModulStatistics },
        { TfrmVeloraMain::giCollection, &TfrmVeloraMain::rtModulCollections } };
    QWidget* firstCollection = nullptr;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Group);
        FWindow->NavBar->SetActiveGroupIndex(step.Group);
        QWidget* window = FWindow->GroupWindow(step.Group);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // Group windows live inside pages of pcForms, so it is the window's parent that has to be
        // the current page.
        EXPECT_EQ(FWindow->pcForms->currentWidget(), window->parentWidget());
        if (step.Group == TfrmVeloraMain::giCollection) {
            if (!firstCollection)
                firstCollection = window;
            EXPECT_EQ(window, firstCollection);
        }
        // Only the active group's tab and the Data tab.
        for (TRibbonTab* tab : FWindow->Ribbon->Tabs())
            EXPECT_EQ(FWindow->Ribbon->IsTabVisible(tab), tab == FWindow->*step.Tab || tab == FWindow->rtData)
                << tab->objectName().toStdString();
        EXPECT_EQ(FWindow->Ribbon->ActiveTab(), FWindow->*step.Tab);
        // Export is enabled only while the Collection group is active.
        EXPECT_EQ(FWindow->btnSubExportData->isEnabled(), step.Group == TfrmVeloraMain::giCollection);
        // Ctrl+Alt+E belongs to the Collection window's Edit Stamp while its group is active.
        EXPECT_EQ(FWindow->acnExit->shortcut().isEmpty(), step.Group == TfrmVeloraMain::giCollection);
        // Home exposes its panel as pnlNavBar. The other groups give theirs through
        // ITesGroupWindow; a window not implementing it would make dynamic_cast give null and the
        // call would crash.
        QWidget* panel = step.Group == TfrmVeloraMain::giHome
            ? qobject_cast<TfrmVeloraHome*>(window)->pnlNavBar
            : dynamic_cast<ITesGroupWindow*>(window)->NavigationPanel();
        EXPECT_EQ(FWindow->NavBar->ActiveGroup()->Panel(), panel);
        EXPECT_TRUE(panel->isVisibleTo(FWindow));
    }
    // Three pages, one for each distinct group visited. A fourth page would mean a group window
    // had been created twice.
    EXPECT_EQ(FWindow->pcForms->count(), 3);
}

// The refresh is made while Statistics is active and counts as exactly one more load. A second
// refresh while Collection is active leaves the Statistics count where it was.
TEST_F(MainWindow, RefreshReloadsOnlyTheActiveWindow)
{
    Create();
    ASSERT_TRUE(ShowStatistics());
    const int loads = Statistics()->LoadCount();
    FWindow->RefreshActiveForm();
    FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    EXPECT_EQ(Statistics()->LoadCount(), loads + 1);
    FWindow->RefreshActiveForm();
    EXPECT_EQ(Statistics()->LoadCount(), loads + 1);
}

TEST_F(MainWindow, TheDataActionsOpenTheListEditors)
{
    // The list module lives on the stack and is published through the global. TReset is declared
    // after it, so it is destroyed first and clears the global before the module goes away.
    TDMVeloraList lists(DMVelora);
    DMVeloraList = &lists;
    struct TReset
    {
        ~TReset() { DMVeloraList = nullptr; }
    } reset;
    // Opens the start lookups before the window exists, as the program does at start.
    lists.SetDataSetApplicationStart();
    Create();
    TestMessages::Reset();
    const struct
    {
        QAction* TfrmVeloraMain::*Action;
        const char* Editor;
        const char* Caption;
    } Cases[] = {
        { &TfrmVeloraMain::acnDataCountry, "frmVeloraListCountry", "Country" },
        { &TfrmVeloraMain::acnDataKeywords, "frmVeloraListKeywords", "Keywords" },
        { &TfrmVeloraMain::acnDataStatus, "frmVeloraListStatus", "Edit Statuses" },
    };
    for (const auto& Case : Cases) {
        QString shown, caption;
        // Runs inside the modal editor's own event loop, which trigger() starts. If no modal
        // shows, shown stays empty and the expectations below fail. An editor with no btnCancel
        // child would crash here.
        QTimer::singleShot(0, [&shown, &caption] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName();
                caption = modal->windowTitle();
                modal->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            }
        });
        (FWindow->*Case.Action)->trigger();
        EXPECT_EQ(shown, QString::fromUtf8(Case.Editor));
        EXPECT_EQ(caption, QString::fromUtf8(Case.Caption));
    }
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();

    // A saved status change reaches the list of system statuses (their group is one).
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TfrmVeloraListStatus*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editor->tabStatusGroup->Locate(QStringLiteral("NAME"), QStringLiteral("Status"));
        editor->tabStatusGroup->Edit();
        editor->tabStatusGroup->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Mine"));
        editor->tabStatusGroup->Post();
        editor->btnSaveExitClick();
    });
    FWindow->acnDataStatus->trigger();
    EXPECT_TRUE(lists.tabStatusSys->Locate(QStringLiteral("NAME"), QStringLiteral("Mine")));
}

TEST_F(MainWindow, DatabaseComboOpensAPathWithApostrophes)
{
    // The apostrophes in the file name check that the path is quoted wherever it is used when the
    // file is opened.
    const QString other = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("O'Brien's - 'best'.fdb"));
    AddDatabaseToList(other, false);
    Create();
    ASSERT_TRUE(ShowStatistics());
    const int loads = Statistics()->LoadCount();
    QComboBox* combo = FWindow->cbDatabaseList;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentData().toString(), FPath);
    const int index = ComboIndexOf(combo, other);
    ASSERT_GE(index, 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user picks. The
    // signal is therefore emitted by hand to follow the user's path.
    combo->setCurrentIndex(index);
    emit combo->activated(index);

    EXPECT_EQ(DMVelora->ADConnection1->Params().Database, other);
    EXPECT_EQ(
        FWindow->labCurrentDatabase->text(), TesResourceString::CurrentDatabaseLabel(QFileInfo(other).fileName()));
    for (QComboBox* each : { FWindow->cbDatabaseList, FWindow->cbEditDatabaseList }) {
        EXPECT_EQ(each->currentData().toString(), other);
        EXPECT_EQ(each->currentIndex(), 0); // the main database comes first
    }
    // The active window counts the other database's records.
    EXPECT_EQ(Statistics()->LoadCount(), loads + 1);
    EXPECT_EQ(Statistics()->DatabaseName(), DMVelora->FDatabaseName);
    EXPECT_TRUE(FWindow->Ribbon->IsTabVisible(FWindow->rtModulStatistics));
}

// 20000 bytes of 'x' make a file that the engine cannot open as a database.
TEST_F(MainWindow, AFailedChangeLeavesLabelCombosAndConnectionInAgreement)
{
    QFile garbage(TTestDatabase::DefaultFolder() + QStringLiteral("/Broken.fdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(20000, 'x'));
    garbage.close();
    AddDatabaseToList(garbage.fileName(), false);
    Create();
    ASSERT_TRUE(ShowStatistics());
    const int loads = Statistics()->LoadCount();
    const QString label = FWindow->labCurrentDatabase->text();
    FWindow->cbEditDatabaseList->setCurrentIndex(ComboIndexOf(FWindow->cbEditDatabaseList, garbage.fileName()));
    // The attempt goes through the Edit combo and its Open button. Afterwards the connection, the
    // label, both combos, the stored DatabaseName and the Statistics load count must all be
    // unchanged.
    FWindow->btnEditOpen->click();

    EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::ErrorAtOpeningDatabase()));
    ASSERT_TRUE(DMVelora->ADConnection1->Connected());
    EXPECT_EQ(DMVelora->ADConnection1->Params().Database, FPath);
    EXPECT_EQ(FWindow->labCurrentDatabase->text(), label);
    for (QComboBox* each : { FWindow->cbDatabaseList, FWindow->cbEditDatabaseList })
        EXPECT_EQ(each->currentData().toString(), FPath);
    EXPECT_EQ(TIniFile(Settings->IniDatabaseUserSettings)
                  .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString()),
        FPath);
    EXPECT_EQ(Statistics()->LoadCount(), loads);
}

TEST_F(MainWindow, AChangedDatabaseGetsItsStartLookupsReopened)
{
    TDMVeloraList lists(DMVelora);
    DMVeloraList = &lists;
    struct TReset
    {
        ~TReset() { DMVeloraList = nullptr; }
    } reset;
    lists.SetDataSetApplicationStart();
    const QString other = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Other.fdb"));
    AddDatabaseToList(other, false);
    Create();

    // Switching to a copy of the sample database. The country lookup must be open again and hold
    // as many rows as the new file's STM_COUNTRY, which is more than zero.
    ASSERT_TRUE(FWindow->ChangeDatabase(other));
    TDataSet* countries = lists.List(TDMVeloraList::llCountry);
    ASSERT_TRUE(countries->Active());
    EXPECT_EQ(countries->RecordCount(),
        DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT COUNT(*) FROM STM_COUNTRY")).toInt());
    EXPECT_GT(countries->RecordCount(), 0);
}

TEST_F(MainWindow, NoDatabaseChangeWhileDownloading)
{
    const QString other = TTestDatabase::Copy(TTestDatabase::tdEmpty, QStringLiteral("Other.fdb"));
    AddDatabaseToList(other, false);
    Create();
    // The on-show timer's handler is called directly instead of waiting for the timer to fire.
    FWindow->tmrOnShowTimer();
    // A visible download panel is taken as a download in progress, so the switch is refused with a
    // message and the combo goes back to FPath.
    FWindow->panNimboProgress->show();
    QComboBox* combo = FWindow->cbDatabaseList;
    const int index = ComboIndexOf(combo, other);
    combo->setCurrentIndex(index);
    emit combo->activated(index);

    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CannotManageDatabaseWhileDownloading());
    EXPECT_EQ(DMVelora->ADConnection1->Params().Database, FPath);
    EXPECT_EQ(combo->currentData().toString(), FPath);
}

TEST_F(MainWindow, NothingClosesOrSwitchesWhileABusyScopeRuns)
{
    // With the close question turned off, only the busy scope can stop close() here.
    Settings->ConformationCloseApplication = false;
    Create();
    {
        // While the scope lives, close() is refused and a group switch is ignored. Statistics is
        // not even created. Once the scope ends, close() goes through.
        TBusyScope busy(FWindow);
        EXPECT_FALSE(FWindow->close());
        FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giStatistics);
        EXPECT_EQ(FWindow->NavBar->ActiveGroupIndex(), TfrmVeloraMain::giHome);
        EXPECT_EQ(FWindow->GroupWindow(TfrmVeloraMain::giStatistics), nullptr);
    }
    EXPECT_TRUE(FWindow->close());
}

TEST_F(MainWindow, CloseQuestionNoKeepsEverythingYesSavesGeneralIni)
{
    TIniFile(GeneralIni()).WriteBool(QStringLiteral("Main"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), true);
    Create();
    FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giStatistics);
    const QByteArray before = FileBytes(GeneralIni());

    // The queued No answers the close question. The byte-for-byte comparison then shows that a
    // refused close writes nothing to General.ini.
    TestMessages::Queue(mrNo);
    EXPECT_FALSE(FWindow->close());
    EXPECT_EQ(TestMessages::LastText(), TesResourceString::CloseApplicationQuestion());
    EXPECT_TRUE(FWindow->isVisible());
    EXPECT_EQ(FileBytes(GeneralIni()), before);

    TestMessages::Queue(mrYes);
    EXPECT_TRUE(FWindow->close());
    delete FWindow.data();
    EXPECT_EQ(frmVeloraMain, nullptr);
    TIniFile ini(GeneralIni());
    // START_MODULE is read back as 2 after Statistics was the active group. FIRTS_RUN is read with
    // a default of true, so false proves the value was written.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("START_MODULE"), -1), 2);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), true));
}

TEST_F(MainWindow, WelcomeDialogOnTheFirstRunOnly)
{
    TIniFile(GeneralIni()).WriteBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), true);
    Create();
    QString shown;
    // The dialog is modal: look at it and close it from the event loop it runs.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    // Calling the handler directly makes the welcome dialog's modal loop run inside this call.
    FWindow->tmrOnShowTimer();
    EXPECT_EQ(shown, QStringLiteral("frmVeloraDlgFirstStart"));
    EXPECT_TRUE(FWindow->isVisible());

    delete FWindow.data();
    EXPECT_FALSE(TIniFile(GeneralIni()).ReadBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), true));
    // The next run shows no welcome.
    Create();
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName() : QString();
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    FWindow->tmrOnShowTimer();
    // On the second run no modal loop is opened, so the zero timer only fires here. It then finds
    // no modal widget and leaves shown empty.
    QApplication::processEvents();
    EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
}

TEST_F(MainWindow, AboutPageNamesTheEngineVersionTheEngineReports)
{
    // Set before Create so that the backstage labels are built from it.
    Settings->AppVersionShow = TesResourceString::ProductVersionShow();
    Create();
    FWindow->tmrOnShowTimer();
    // The engine is asked for its version directly, so the label is checked against the engine
    // actually running.
    const QString engine
        = DMVelora->ADConnection1
              ->SelectValue(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"))
              .toString();
    ASSERT_FALSE(engine.isEmpty());
    EXPECT_EQ(FWindow->labAboutEngine->text(),
        QStringLiteral("Database powered by Firebird Database Engine v%1 Embedded.").arg(engine));
    EXPECT_EQ(FWindow->labAboutApp->text(), QStringLiteral("Velora 2014"));
    EXPECT_EQ(FWindow->labVersion1->text(), QStringLiteral("2014 - 1.0 build 17"));
}

// A logout or `kill` while a dialog is open and the close question is on: the dialog is
// cancelled, the main window closes without asking, and it waits for long work first.
TEST_F(MainWindow, ARequestToEndCancelsTheDialogAndClosesWithoutAsking)
{
    TIniFile(GeneralIni()).WriteBool(QStringLiteral("Main"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), true);
    Create();
    ASSERT_TRUE(Settings->ConformationCloseApplication);
    TestMessages::Reset();

    {
        // A stack dialog run with exec() makes a nested event loop. The end request made at zero
        // delay has to reject it.
        QDialog dialog(FWindow);
        dialog.setObjectName(QStringLiteral("dlgOpen"));
        // Held in a unique_ptr so that the 300 ms timer can end the busy scope from inside the
        // dialog's loop.
        auto busy = std::make_unique<TBusyScope>(FWindow);
        QTimer::singleShot(0, &CloseProgramOnRequest);
        // The long work ends while the request waits for it.
        QTimer::singleShot(300, [&busy] { busy.reset(); });
        // The 100 ms check falls while the busy scope still lives, so the window must still be
        // shown then: the request waits for long work to end.
        QTimer::singleShot(100, [this] { EXPECT_TRUE(FWindow->isVisible()) << "closed during long work"; });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    // The close itself can come after the dialog returns, so the test waits for the window to
    // hide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->isVisible(); }, 30000)) << "the window did not close";
    EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
    delete FWindow.data();
    // General.ini exists after the window is deleted, meaning the settings were written on this
    // way out too.
    EXPECT_TRUE(QFile::exists(GeneralIni()));
}

TEST_F(MainWindow, TheStatisticsWindowClearsTheStatusLineOfTheWindowBefore)
{
    Create();
    // Panels 0 and 1 are filled first, so that empty text after showing Statistics shows the
    // panels were cleared.
    FWindow->SetStatusBarText(0, QStringLiteral("Showing 1000 of 5000 Records"));
    FWindow->SetStatusBarText(1, QStringLiteral("1 selected"));
    ASSERT_TRUE(ShowStatistics());
    EXPECT_EQ(FWindow->StatusBarPanel[0]->text(), QString());
    EXPECT_EQ(FWindow->StatusBarPanel[1]->text(), QString());
}

// Starting on a file that is no collection: nothing is open, and the label and Home say so
// (naming the file the program tried, never as the current one); the combos offer no entry
// as the open one.
TEST_F(MainWindow, AGarbageStartDatabaseIsNamedButNotOfferedAsOpen)
{
    QFile garbage(TTestDatabase::DefaultFolder() + QStringLiteral("/Broken.fdb"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(20000, 'x'));
    garbage.close();
    AddDatabaseToList(garbage.fileName(), true);
    // Both connections are closed first so that SetConnection starts from nothing, as at program
    // start. It fails on the broken file and reports the open error.
    DMVelora->ADConnection2->Close();
    DMVelora->ADConnection1->Close();
    ASSERT_FALSE(DMVelora->SetConnection(QString()));
    EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::ErrorAtOpeningDatabase()));

    Create();
    EXPECT_EQ(
        FWindow->labCurrentDatabase->text(), TesResourceString::DatabaseNotOpenLabel(QStringLiteral("Broken.fdb")));
    auto* home = qobject_cast<TfrmVeloraHome*>(FWindow->GroupWindow(TfrmVeloraMain::giHome));
    ASSERT_NE(home, nullptr);
    // Home fills its labels only after it has finished showing, so the test waits for FFormShow
    // before reading them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->FFormShow; }, 30000)) << "Home never finished showing";
    EXPECT_EQ(
        home->labDatabaseNameValue->text(), TesResourceString::DatabaseNotOpenLabel(QStringLiteral("Broken.fdb")));
    EXPECT_EQ(home->labDatabaseSizeValue->text(), QString());
    EXPECT_EQ(home->labLastBackupValue->text(), QStringLiteral("Never"));
    for (QComboBox* combo : { FWindow->cbDatabaseList, FWindow->cbEditDatabaseList }) {
        SCOPED_TRACE(combo->objectName().toStdString());
        EXPECT_GE(combo->count(), 2);
        // Index -1 with a placeholder means neither combo presents any file as the open one,
        // although both still list at least two entries.
        EXPECT_EQ(combo->currentIndex(), -1);
        EXPECT_EQ(combo->placeholderText(), TesResourceString::NoDatabaseOpen());
    }

    // Opening a real collection from the list puts everything right.
    ASSERT_TRUE(FWindow->ChangeDatabase(FPath));
    EXPECT_EQ(
        FWindow->labCurrentDatabase->text(), TesResourceString::CurrentDatabaseLabel(QStringLiteral("Velora.fdb")));
    for (QComboBox* combo : { FWindow->cbDatabaseList, FWindow->cbEditDatabaseList })
        EXPECT_EQ(combo->currentData().toString(), FPath);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return home->labDatabaseNameValue->text() == QStringLiteral("Velora.fdb"); }, 30000))
        << home->labDatabaseNameValue->text().toStdString();
}

// A second program started on a collection the first one holds: the file cannot be opened,
// so neither the label nor Home name it as current, and no record action is offered.
TEST_F(MainWindow, ACollectionHeldByAnotherProgramIsNotNamedAsCurrentAndOffersNoRecordActions)
{
    const QString held = TTestDatabase::Copy(TTestDatabase::tdSample, QStringLiteral("Held.fdb"));
    // THeldDatabase keeps the file opened for as long as the test lives, so the program's own open
    // attempt fails on it.
    THeldDatabase other(held);
    AddDatabaseToList(held, true);
    DMVelora->ADConnection2->Close();
    DMVelora->ADConnection1->Close();
    ASSERT_FALSE(DMVelora->SetConnection(QString()));
    EXPECT_TRUE(TestMessages::LastText().startsWith(TesResourceString::ErrorAtOpeningDatabase()));

    Create();
    const QString notOpen = TesResourceString::DatabaseNotOpenLabel(QStringLiteral("Held.fdb"));
    EXPECT_EQ(FWindow->labCurrentDatabase->text(), notOpen);
    auto* home = qobject_cast<TfrmVeloraHome*>(FWindow->GroupWindow(TfrmVeloraMain::giHome));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->FFormShow; }, 30000)) << "Home never finished showing";
    EXPECT_EQ(home->labDatabaseNameValue->text(), notOpen);
    // The five record actions are looked up by object name and must all be disabled while no
    // collection is open.
    for (const char* name : { "acnCollectionAdd", "acnCollectionClone", "acnCollectionEdit", "acnCollectionDelete",
             "acnCollectionEditMulti" }) {
        QAction* action = FWindow->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
    }
}

// The drop-down of the views shows the one in use; the picture sizes mean nothing to the
// Detail view, so their drop-down is disabled there.
TEST_F(MainWindow, TheViewButtonShowsTheChosenViewAndImageSizeFollowsIt)
{
    Create();
    FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
    auto* viewButton = FWindow->findChild<QToolButton*>(QStringLiteral("btnBarSubView"));
    auto* sizeButton = FWindow->findChild<QToolButton*>(QStringLiteral("btnSubCollectionPictureSize"));
    ASSERT_NE(viewButton, nullptr);
    ASSERT_NE(sizeButton, nullptr);
    // From the start, the view the Collection window opened with.
    QString startView;
    // The checked view action tells which view the Collection window opened with. The view button
    // has to show that same caption.
    for (const char* name : { "acnCollectionGridViewDetail", "acnCollectionGridViewDetailPicture",
             "acnCollectionGridViewCardDetailPicture", "acnCollectionGridViewCardPicture" }) {
        if (FWindow->FAreaActions.value(QLatin1String(name))->isChecked())
            startView = FWindow->FAreaActions.value(QLatin1String(name))->text();
    }
    EXPECT_FALSE(startView.isEmpty());
    EXPECT_EQ(viewButton->text(), startView);
    const struct
    {
        const char* Action;
        const char* Caption;
        bool Sizes;
    } cases[] = {
        { "acnCollectionGridViewCardPicture", "Card Image", true },
        { "acnCollectionGridViewDetail", "Detail", false },
        { "acnCollectionGridViewCardDetailPicture", "Card Detail", true },
        { "acnCollectionGridViewDetailPicture", "Detail and Image", true },
    };
    QList<QImage> pictures;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        QAction* view = FWindow->FAreaActions.value(QLatin1String(c.Action));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isEnabled());
        // Each trigger must set the button caption, copy the action's icon at 32x32, give an icon
        // not seen for an earlier view, and enable the size drop-down for every view except
        // Detail.
        view->trigger();
        EXPECT_EQ(viewButton->text(), QLatin1String(c.Caption));
        const QImage shown = viewButton->icon().pixmap(32, 32).toImage();
        EXPECT_FALSE(shown.isNull());
        EXPECT_EQ(shown, view->icon().pixmap(32, 32).toImage());
        EXPECT_FALSE(pictures.contains(shown)) << "each view has a picture of its own";
        pictures << shown;
        EXPECT_EQ(sizeButton->isEnabled(), c.Sizes);
    }
}

TEST_F(MainWindow, TheHomeNavigationHeaderSitsAtTheTopOfThePane)
{
    Create();
    auto* home = qobject_cast<TfrmVeloraHome*>(FWindow->GroupWindow(TfrmVeloraMain::giHome));
    ASSERT_NE(home, nullptr);
    // A NavBar taller than 300 makes the check below meaningful: a header near the top cannot pass
    // just because the pane is short.
    ASSERT_GT(FWindow->NavBar->height(), 300);
    const int top = home->labNavBarHeader->mapTo(FWindow->NavBar, QPoint(0, 0)).y();
    // The header's top edge, mapped into NavBar coordinates, has to be within two header heights
    // of the top.
    EXPECT_LT(top, 2 * home->labNavBarHeader->height()) << "header at " << top << " of " << FWindow->NavBar->height();
}

TEST_F(MainWindow, TheAboutBoxAndTheBackstageShowTheSameEngineLine)
{
    Create();
    FWindow->tmrOnShowTimer();
    const QString engine
        = DMVelora->ADConnection1
              ->SelectValue(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"))
              .toString();
    TfrmVeloraDlgAbout about(FWindow);
    // The about box and the backstage must show the very same text, and that text must include the
    // engine version surrounded by spaces.
    EXPECT_EQ(about.cxLabel15->text(), FWindow->labAboutEngine->text());
    EXPECT_TRUE(about.cxLabel15->text().contains(QStringLiteral(" v%1 ").arg(engine)))
        << about.cxLabel15->text().toStdString();

    // Without an open database both keep the version the engine told last.
    DMVelora->ADConnection2->Close();
    // With both connections closed no engine can be asked. A new about box has to repeat the text
    // it showed last.
    DMVelora->ADConnection1->Close();
    TfrmVeloraDlgAbout later(FWindow);
    EXPECT_EQ(later.cxLabel15->text(), about.cxLabel15->text());
}

// In the black schemes the frame is dark: what stands on it must still be readable, and
// the dialogs take the scheme's colours as the main window does.
TEST_F(MainWindow, BlackSchemesKeepTheFrameReadableAndDialogsFollowTheScheme)
{
    Create();
    FWindow->tmrOnShowTimer();
    auto* quickBar = FWindow->findChild<QToolBar*>(QStringLiteral("tbQuickBar"));
    ASSERT_NE(quickBar, nullptr);
    QWidget* manage = quickBar->widgetForAction(FWindow->acnDatabaseManage);
    ASSERT_NE(manage, nullptr);
    auto* tabs = FWindow->Ribbon->findChild<QTabBar*>(QStringLiteral("RibbonTabBar"));
    ASSERT_NE(tabs, nullptr);
    auto* settingsButton = FWindow->BackstageView->findChild<QToolButton*>(QStringLiteral("btnEditSettings"));
    ASSERT_NE(settingsButton, nullptr);
    for (const QString& scheme :
        { QStringLiteral("Office2007Black"), QStringLiteral("Office2010Black"), QStringLiteral("Office2010Blue") }) {
        SCOPED_TRACE(scheme.toStdString());
        // The second argument is four characters from index 6 of the scheme name.
        // "Office2007Black" gives "2007" and "Office2010Blue" gives "2010".
        FWindow->PreviewSkin(scheme, scheme.mid(6, 4));
        QApplication::processEvents();
        // The caption beside the picture.
        auto* manageButton = qobject_cast<QToolButton*>(manage);
        ASSERT_NE(manageButton, nullptr);
        // Skips the icon and a 6-pixel gap, so only the caption area of the quick-access button is
        // scored.
        const int captionLeft = manageButton->iconSize().width() + 6;
        EXPECT_GE(
            BestContrast(AsShown(manage, QRect(captionLeft, 0, manage->width() - captionLeft, manage->height()))), 3.0)
            << "quick-access text";
        int inactive = 0;
        // Finds the first tab that is visible and not current. The assert below fails if there is
        // none.
        while (inactive < tabs->count() && (inactive == tabs->currentIndex() || !tabs->isTabVisible(inactive)))
            ++inactive;
        ASSERT_LT(inactive, tabs->count());
        EXPECT_GE(BestContrast(AsShown(tabs, tabs->tabRect(inactive))), 3.0) << "inactive tab text";
        FWindow->BackstageView->Popup();
        QApplication::processEvents();
        // The icon plus an 8-pixel margin, so the background around the Settings picture is part
        // of the grab.
        const QRect picture(QPoint(0, 0), settingsButton->iconSize() + QSize(8, 8));
        EXPECT_GE(BestContrast(AsShown(settingsButton, picture)), 3.0) << "backstage Settings picture";
        FWindow->BackstageView->CloseUp();

        QDialog dialog(FWindow);
        // A new dialog parented to the window must pick up the scheme's client background and text
        // colours in its palette.
        EXPECT_EQ(dialog.palette().color(QPalette::Window), ColorSchemeByName(scheme).ClientBackground);
        EXPECT_EQ(dialog.palette().color(QPalette::WindowText), ColorSchemeByName(scheme).Text);
    }
}

// A name typed into a cell of the Collection window and not yet handed over when the
// program closes, by "Exit" or on a request to end, is saved, never dropped.
TEST_F(MainWindow, ACellBeingEditedIsSavedWhenTheProgramCloses)
{
    // Two ways out: the Exit action and the end request used on a logout. Each round uses a fresh
    // copy of the sample database and a fresh window.
    const std::function<void(TfrmVeloraMain*)> closes[] = {
        [](TfrmVeloraMain* AWindow) { AWindow->acnExit->trigger(); },
        [](TfrmVeloraMain*) { CloseProgramOnRequest(); },
    };
    int round = 0;
    for (const auto& close : closes) {
        SCOPED_TRACE(round);
        const QString typed = QStringLiteral("Kept on close %1").arg(++round);
        FPath = FVelora.OpenCopy(TTestDatabase::tdSample, QStringLiteral("Edited%1.fdb").arg(round));
        TIniFile general(Settings->UserStuffPath + QStringLiteral("General.ini"));
        // Written before Create so that the new window reads them. The double-click edit setting
        // makes the cell editable in place, and the close question is turned off so that nothing
        // asks.
        general.WriteBool(QStringLiteral("Main"), QStringLiteral("MAIN_DATASET_STATUS_EDIT"), true);
        general.WriteBool(QStringLiteral("Main"), QStringLiteral("MAIN_DATASET_DBLCLICK_TABLE_EDIT"), true);
        general.WriteBool(QStringLiteral("Main"), QStringLiteral("CONFORMATION_CLOSE_APPLICATION"), false);
        Create();
        FWindow->NavBar->SetActiveGroupIndex(TfrmVeloraMain::giCollection);
        auto* collection = qobject_cast<TfrmVeloraCollection*>(FWindow->GroupWindow(TfrmVeloraMain::giCollection));
        ASSERT_NE(collection, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([collection] { return collection->tabCollectionList->RecordCount() > 0; }, 30000));
        collection->SetActiveView(cvDetail);
        TDataSet* list = collection->tabCollectionList;
        const qint64 id = list->RowValue(0, list->FieldByName(QStringLiteral("ID"))->Index()).toLongLong();

        const QModelIndex cell
            = collection->dsCollectionList->index(0, collection->dsCollectionList->ColumnOf(QStringLiteral("NAME")));
        collection->tvListDetails->setCurrentIndex(cell);
        // The double-click handler is given the first chance to open the editor. If it leaves no
        // editor widget in the cell, edit() opens one.
        collection->tvListOnDblClick(cvDetail, 0, QStringLiteral("NAME"), Qt::NoModifier);
        if (!collection->tvListDetails->indexWidget(cell))
            collection->tvListDetails->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(collection->tvListDetails->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // Text is set in the line edit but never committed. Only the program's own close path can
        // hand it to the dataset and the file.
        editor->setText(typed);

        close(FWindow);
        // An end request closes the window later than the call returns, so the test waits for it
        // to hide before reading the stored name.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FWindow->isVisible(); }, 30000)) << "the window did not close";
        EXPECT_EQ(
            DMVelora->ADConnection1->SelectValue(QStringLiteral("SELECT NAME FROM STM_COLLECTION WHERE ID = ?"), { id })
                .toString(),
            typed);
        EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
        delete FWindow.data();
        // Deleting the window and clearing the end request leaves the next round free to start a
        // window again.
        ForgetProgramEndRequest();
    }
}
