#pragma once

#include "TestDatabase.h"
#include "TestMessages.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QAbstractItemView;
class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;
class QWindow;
class TRibbon;
class TRibbonTab;
class TVeloraProgram;
class TfrmVeloraCollection;
class TfrmVeloraMain;

// The user folder of a test's home, made so that the program starts quietly: no welcome
// dialog, no scheduled update check, and ADatabasePath as the main database of the list.
// Uses the global Settings for the folder's place. False when the folder cannot be made.
bool PrepareQuietMainWindowStart(const QString& ADatabasePath);

// The program as the user starts it: TVeloraProgram makes the globals, opens the
// collection named in Database.ini, shows the main window and takes the termination
// signals, as main() does; a test then drives it only as a user does.
//
// The user's hands deliver mouse and key events to the top-level window (the system's way
// in: the application's event filters, modal blocking, shortcuts, the focus widget), never
// to a widget directly. Each one first checks that the user could reach the target: a click
// on a hidden, disabled, covered or modally blocked widget fails the test with the reason.
//
// The offscreen platform has no window manager: a window that is shown becomes active,
// none does when the active one goes, and a click does not activate. The fixture does
// what a desktop's manager does: the activation goes back to the modal window or the one
// active before, and a click into a window activates it.
//
// A step that opens a modal loop (a menu, a dialog's exec) returns only when the loop
// ends; what the user does inside it is scheduled first with Later().
//
// Its steps are public, so a table of cases can hand the test to a step of its own.
// One per test, on the user-interface thread; the program's globals are freed at TearDown
// (or by EndProgram), in the order main() frees them.
class WholeProgramTest : public ::testing::Test
{
public:
    WholeProgramTest();
    ~WholeProgramTest() override;

    // Copies AKind into the test's database folder, names it the main database and starts
    // the program. Web services only at AServiceUrl on 127.0.0.1 (by default where nobody
    // listens: no update, no refresh). ABeforeStart may change the user folder first
    // (General.ini, Database.ini), with the global Settings set to find it.
    ::testing::AssertionResult StartProgram(TTestDatabase::TKind AKind = TTestDatabase::tdSample,
        const QByteArray& AServiceUrl = "http://127.0.0.1:1",
        const std::function<void(const QString& AUserFolder)>& ABeforeStart = {});
    // StartProgram on a file made elsewhere (a generated collection, say).
    ::testing::AssertionResult StartProgramOn(const QString& ADatabasePath,
        const QByteArray& AServiceUrl = "http://127.0.0.1:1",
        const std::function<void(const QString& AUserFolder)>& ABeforeStart = {});

    // A copy of the sample collection with AGenerated made-up records added as
    // `velora-db generate` adds them; its path. Throws when the copy or the engine fails.
    static QString CopyWithGenerated(qint64 AGenerated);

    // Starts the program as a new user does: the user folder and the default database
    // folder are removed first, so the first-start dialog comes before the main window
    // (and the welcome dialog after it). What the user does in them is scheduled before
    // with WhenShown. ABeforeStart may put files into the new user folder first (a
    // General.ini kept from an earlier installation). FPath is the collection opened.
    ::testing::AssertionResult StartFirstTime(const QByteArray& AServiceUrl = "http://127.0.0.1:1",
        const std::function<void(const QString& AUserFolder)>& ABeforeStart = {});

    // Clicks the Collection group of the navigation pane and waits for its first page.
    TfrmVeloraCollection* OpenCollection();

    // Waits until the main window has closed, then frees the program's objects as main()
    // does after its event loop (General.ini is written then). True when it closed.
    bool EndProgram(int ATimeoutMs = 30000);
    // Sends ASignal to the process as `kill` does.
    void RaiseSignal(int ASignal);

    // --- the user's hands
    // Empty when the user could click AWidget at APos (its own coordinates; default its
    // centre); else why not: hidden, disabled (and by which ancestor), blocked by a modal
    // window, or covered by another widget.
    static QString WhyUnreachable(QWidget* AWidget, QPoint APos = QPoint(-1, -1));
    ::testing::AssertionResult Click(QWidget* AWidget, QPoint APos = QPoint(-1, -1),
        Qt::KeyboardModifiers AModifiers = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton);
    ::testing::AssertionResult DoubleClick(QWidget* AWidget, QPoint APos = QPoint(-1, -1));
    // The mouse moved onto AWidget at APos (default its centre) with no button held, as
    // the user rests it there (what shows under the mouse: tooltips, hover).
    ::testing::AssertionResult MoveMouse(QWidget* AWidget, QPoint APos = QPoint(-1, -1));
    // The wheel turned by ASteps notches over AWidget at its centre (positive: away from
    // the user, up), one event per notch.
    ::testing::AssertionResult Wheel(QWidget* AWidget, int ASteps);
    // Scrolls AIndex into view as a user would, then clicks (or double-clicks) its centre,
    // or the check box the view draws for it. The place is read once the window is
    // active and its layouts have settled: a list that grows a moment later moves its
    // rows, and the click would land on another one.
    ::testing::AssertionResult ClickItem(
        QAbstractItemView* AView, const QModelIndex& AIndex, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
    ::testing::AssertionResult DoubleClickItem(QAbstractItemView* AView, const QModelIndex& AIndex);
    ::testing::AssertionResult ClickCheckBox(QAbstractItemView* AView, const QModelIndex& AIndex);
    // Where the Collection window edits a value in place: a cell of the active table view
    // or a card row of the active card view, or a row of the details pane, which shows
    // the current record.
    enum TCellPlace { cpView, cpDetails };
    // Double-clicks AField of record ARow (the page's row) where APlace says, and waits
    // until its editor is open and takes the keys. AEditor then tells the editor open
    // there, or null once it has closed.
    ::testing::AssertionResult OpenCellEditor(TfrmVeloraCollection* ACollection, TCellPlace APlace, int ARow,
        const QString& AField, std::function<QWidget*()>& AEditor);
    // The line the keys go to in the in-place editor AEditor: the editor itself, or the
    // line of an editable list (the lists of the values in use).
    static QLineEdit* EditorLine(QWidget* AEditor);
    // A key to the focus widget of the active window, through the shortcuts.
    ::testing::AssertionResult Key(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
    // Text typed into the focus widget of the active window.
    ::testing::AssertionResult Type(const QString& AText);
    // Clicks AWidget to give it the focus, then types.
    ::testing::AssertionResult TypeInto(QWidget* AWidget, const QString& AText);

    // The visible tool button that shows AAction in ARibbon (the main window's by default;
    // a dialog's own ribbon otherwise), its tab made active by a click on the tab first.
    // Null (with a failure) when there is none.
    QToolButton* RibbonButtonOf(QAction* AAction, TRibbon* ARibbon = nullptr);
    // Makes ATab the active ribbon tab with a click on it in the tab row.
    ::testing::AssertionResult ClickRibbonTab(TRibbonTab* ATab, TRibbon* ARibbon = nullptr);
    // "Exit" as the user chooses it: the application button, then Exit in the backstage.
    ::testing::AssertionResult ClickExit();
    // Clicks the ribbon button of AAction.
    ::testing::AssertionResult ClickAction(QAction* AAction, TRibbon* ARibbon = nullptr);
    // Opens the drop-down of AButton (its arrow) and clicks AItem in the menu that shows.
    ::testing::AssertionResult ChooseFromMenu(QToolButton* AButton, QAction* AItem);
    // Edit Stamp ▾ › the item whose action is named AItem, on the Collection tab.
    ::testing::AssertionResult ChooseFromEditStamp(const char* AItem);
    // Clicks AItem of a menu that is open.
    ::testing::AssertionResult ClickMenuItem(QMenu* AMenu, QAction* AItem);

    // Runs AStep from the event loop that runs next (a modal loop the next step opens, say).
    void Later(std::function<void()> AStep, int ADelayMs = 0);
    // Polls ACondition while events are processed, up to ATimeoutMs.
    [[nodiscard]] static bool WaitFor(const std::function<bool()>& ACondition, int ATimeoutMs = 30000);
    // The visible top-level widget of type T that is the active modal one, waited for.
    // Not from a Later step whose next step opens the dialog: use WhenShown there.
    template <typename T> T* WaitForModal(int ATimeoutMs = 30000);
    // Runs AStep once ACondition holds, asked from whichever event loop runs (every 10 ms,
    // never blocking it: a wait of the test's own may run it too, before the step that
    // opens a loop); a failure with AWhatFailed after ATimeoutMs, and then AGiveUp (closing
    // what the step would have closed, so the loop that waits for it ends).
    void When(std::function<bool()> ACondition, std::function<void()> AStep, const QString& AWhatFailed,
        int ATimeoutMs = 30000, std::function<void()> AGiveUp = {});
    // Runs AStep on the modal T once it shows (it may still be at its first work behind a
    // loading box: a step that waits for that work must ask for it in its own condition,
    // with When, rather than wait inside), from whichever event loop runs then (a
    // dialog opened from a menu's item runs inside the menu's loop); fails after ATimeoutMs.
    template <typename T> void WhenShown(std::function<void(T&)> AStep, int ATimeoutMs = 30000);

    void TearDown() override;

    static TfrmVeloraMain* MainWindow();
    // The main window's action named AName (its ribbon binds the windows' actions by name).
    static QAction* MainAction(const char* AName);
    // AColumn of record AId as stored in the program's open collection.
    static QVariant Stored(qint64 AId, const QString& AColumn);

    QString FPath; // the collection file the program opened
    std::unique_ptr<TVeloraProgram> FProgram;

private:
    // Starts TVeloraProgram as main() does and waits for its main window to be active.
    ::testing::AssertionResult RunProgramStart(const QByteArray& AServiceUrl);
    static QWidget* ActiveModalWidget();
    static QWindow* ActiveWindowForKeys();

    std::unique_ptr<QObject> FWindowManager;
};

template <typename T> T* WholeProgramTest::WaitForModal(int ATimeoutMs)
{
    T* found = nullptr;
    const bool shown = WaitFor(
        [&found] {
            found = qobject_cast<T*>(ActiveModalWidget());
            return found && found->isVisible();
        },
        ATimeoutMs);
    return shown ? found : nullptr;
}

template <typename T> void WholeProgramTest::WhenShown(std::function<void(T&)> AStep, int ATimeoutMs)
{
    When(
        [] {
            auto* shown = qobject_cast<T*>(ActiveModalWidget());
            return shown && shown->isVisible();
        },
        [AStep] { AStep(*qobject_cast<T*>(ActiveModalWidget())); },
        QStringLiteral("no %1 showed").arg(QString::fromLatin1(T::staticMetaObject.className())), ATimeoutMs);
}

// The program started on the sample collection with its Collection window open, and no
// message recorded yet: where most record flows begin.
class WholeProgramCollectionTest : public WholeProgramTest
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(StartProgram());
        FCollection = OpenCollection();
        ASSERT_NE(FCollection, nullptr);
        TestMessages::Reset();
    }

    // The ID of the page's current record.
    qint64 CurrentId() const;

    TfrmVeloraCollection* FCollection = nullptr;
};
