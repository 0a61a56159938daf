/*
 * Drives the whole program in a test. It prepares a user folder and a database copy, starts
 * TVeloraProgram, and then acts on its windows only through mouse, wheel and key events sent to
 * the window that would get them. Each input helper first asks WhyUnreachable whether the target
 * is shown, enabled, not blocked by a modal window and not covered. It returns a gtest
 * AssertionResult that says why an action was refused. TWindowManagerStandIn is made at the first
 * start and dropped in TearDown, and it hands activation on when the active window goes. Waiting
 * is either blocking (WaitFor) or timer-driven (When, Later), the latter where a menu runs its own
 * event loop.
 */
#include "WholeProgramTest.h"

#include "ItemViewClicks.h"
#include "SettleLayouts.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraGenerateCollection.h"
#include "framework/TesFolders.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonTab.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraProgram.h"
#include "shell/VeloraStartup.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <csignal>

// Works on the global Settings, which the caller must set first. Returns false only when
// ForceUserStuffPath fails; otherwise it writes the two General.ini keys, points the database
// settings at Database.ini and adds ADatabasePath to the database list.
bool PrepareQuietMainWindowStart(const QString& ADatabasePath)
{
    if (!ForceUserStuffPath(*Settings))
        return false;
    TIniFile general(Settings->UserStuffPath + QStringLiteral("General.ini"));
    general.WriteBool(QStringLiteral("Main"), QStringLiteral("FIRTS_RUN"), false);
    general.WriteInteger(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE"), 4);
    Settings->IniDatabaseUserSettings = Settings->UserStuffPath + QStringLiteral("Database.ini");
    AddDatabaseToList(ADatabasePath, true);
    return true;
}

namespace {

// The class name plus the object name, or the window title when the object has no name, e.g.
// "QToolButton 'btnEditExit'"; "(none)" for null.
QString NameOf(const QWidget* AWidget)
{
    if (!AWidget)
        return QStringLiteral("(none)");
    const QString name = AWidget->objectName();
    return QStringLiteral("%1 '%2'").arg(
        QString::fromLatin1(AWidget->metaObject()->className()), name.isEmpty() ? AWidget->windowTitle() : name);
}

// Whether the top-level AWindow is ATop or a window opened over it (its parent chain).
bool IsWithin(const QWidget* AWindow, const QWidget* ATop)
{
    // Each step goes to the window of the parent widget, so a dialog opened over a dialog opened
    // over ATop is reached in two steps.
    for (const QWidget* window = AWindow; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr)
        if (window == ATop)
            return true;
    return false;
}

// The modal window that keeps a click from AWindow, or null.
QWidget* ModalBlocking(const QWidget* AWindow)
{
    // Skips AWindow itself, hidden and non-modal windows, and any modal window that AWindow was
    // opened over. An application-modal window blocks every other window, and a window-modal one
    // only windows in its own parent chain.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == AWindow || !top->isVisible() || top->windowModality() == Qt::NonModal)
            continue;
        if (IsWithin(AWindow, top))
            continue;
        if (top->windowModality() == Qt::ApplicationModal || IsWithin(top, AWindow))
            return top;
    }
    return nullptr;
}

// A click into a window that is not the active one makes it active first, as a desktop's
// window manager does (the offscreen platform has none). A click while a menu is open
// only closes the menu; a window that takes no focus takes the click without it.
::testing::AssertionResult ActivateOnClick(QWidget* AWindow)
{
    // Nothing to do when AWindow is already active, while a popup is open, or when AWindow is
    // itself a popup or takes no focus.
    if (QApplication::activeWindow() == AWindow || QApplication::activePopupWidget()
        || AWindow->windowType() == Qt::Popup || AWindow->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return ::testing::AssertionSuccess();
    AWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(AWindow))
        return ::testing::AssertionFailure() << NameOf(AWindow).toStdString() << " does not become active on a click";
    return ::testing::AssertionSuccess();
}

QPoint CentreIfUnset(const QWidget* AWidget, QPoint APos)
{
    // QPoint(-1, -1) is the helpers' "unset" value and means the centre of the widget. Any other
    // point is in the widget's own coordinates.
    return APos == QPoint(-1, -1) ? AWidget->rect().center() : APos;
}

// The view's window active and its layouts settled, so that the place of an item read
// next is where the click lands; AIndex still names a row afterwards.
::testing::AssertionResult ItemViewReady(QAbstractItemView* AView, const QPersistentModelIndex& AIndex)
{
    // AIndex is persistent, so a row removed while the layouts settle makes it invalid, which is
    // checked again after SettleLayouts.
    if (!AView || !AIndex.isValid())
        return ::testing::AssertionFailure() << "no item to click";
    if (auto activated = ActivateOnClick(AView->window()); !activated)
        return activated;
    SettleLayouts();
    if (!AIndex.isValid())
        return ::testing::AssertionFailure() << "the item went while the window settled";
    return ::testing::AssertionSuccess();
}

// Gives the activation back when the active window goes, as a window manager does: to
// the modal window on top, else to the last window active before that is still shown,
// else to the main window. A window deleted while active clears the focus window without
// a signal, so the state is looked at on a short timer as well.
class TWindowManagerStandIn : public QObject
{
public:
    TWindowManagerStandIn()
    {
        // focusWindowChanged records the order of activation, and the 20 ms timer catches a focus
        // window cleared without that signal.
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &TWindowManagerStandIn::FocusWindowChanged);
        connect(&FTimer, &QTimer::timeout, this, &TWindowManagerStandIn::ActivateNext);
        FTimer.start(20);
    }

private:
    void FocusWindowChanged(QWindow* AWindow)
    {
        if (AWindow) {
            // Remove, then append: each window is listed once, with the most recently active last.
            FActive.removeAll(AWindow);
            FActive.append(AWindow);
        }
    }

    void ActivateNext()
    {
        // Does nothing while some window has the focus.
        if (QGuiApplication::focusWindow())
            return;
        QWindow* next = nullptr;
        if (QWidget* modal = QApplication::activeModalWidget())
            next = modal->windowHandle();
        // Searches from the most recent backwards. Entries whose window was deleted read null
        // through QPointer and are skipped.
        for (int i = int(FActive.size()) - 1; !next && i >= 0; --i)
            if (FActive[i] && FActive[i]->isVisible())
                next = FActive[i];
        if (!next && frmVeloraMain)
            next = frmVeloraMain->windowHandle();
        // The main window may be hidden too, so even the last choice is checked before it is
        // activated.
        if (next && next->isVisible())
            next->requestActivate();
    }

    QTimer FTimer;
    QList<QPointer<QWindow>> FActive;
};

} // namespace

WholeProgramTest::WholeProgramTest() = default;
WholeProgramTest::~WholeProgramTest() = default;

QWidget* WholeProgramTest::ActiveModalWidget()
{
    return QApplication::activeModalWidget();
}

TfrmVeloraMain* WholeProgramTest::MainWindow()
{
    return frmVeloraMain;
}

QAction* WholeProgramTest::MainAction(const char* AName)
{
    // Null while there is no main window; otherwise the main window's child QAction with that
    // object name.
    return MainWindow() ? MainWindow()->findChild<QAction*>(QString::fromLatin1(AName)) : nullptr;
}

QVariant WholeProgramTest::Stored(qint64 AId, const QString& AColumn)
{
    // Reads the stored value straight from the database through DMVelora's connection, not from
    // any view. AColumn goes into the SQL text unquoted.
    return DMVelora->ADConnection1->SelectValue(
        QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE ID = ?").arg(AColumn), { AId });
}

::testing::AssertionResult WholeProgramTest::StartProgram(TTestDatabase::TKind AKind, const QByteArray& AServiceUrl,
    const std::function<void(const QString& AUserFolder)>& ABeforeStart)
{
    QString path;
    try {
        path = TTestDatabase::Copy(AKind);
    } catch (const std::exception& e) {
        // A failed copy throws, and the exception becomes a failed assertion.
        return ::testing::AssertionFailure() << e.what();
    }
    return StartProgramOn(path, AServiceUrl, ABeforeStart);
}

::testing::AssertionResult WholeProgramTest::StartProgramOn(const QString& ADatabasePath, const QByteArray& AServiceUrl,
    const std::function<void(const QString& AUserFolder)>& ABeforeStart)
{
    // A TSettings on the stack stands in as the global only while the user folder is prepared. The
    // global is cleared before the program starts, so the program finds the folder as on a normal
    // start. ABeforeStart runs only when preparation succeeded, and it gets UserStuffPath.
    FPath = ADatabasePath;
    SetVeloraResourceFolder(TTestDatabase::ResourceFolder());
    {
        // The user folder as the program will find it, prepared before it starts.
        TSettings settings;
        Settings = &settings;
        const bool prepared = PrepareQuietMainWindowStart(ADatabasePath);
        if (prepared && ABeforeStart)
            ABeforeStart(settings.UserStuffPath);
        Settings = nullptr;
        if (!prepared)
            return ::testing::AssertionFailure() << "the user folder cannot be made";
    }
    return RunProgramStart(AServiceUrl);
}

::testing::AssertionResult WholeProgramTest::StartFirstTime(
    const QByteArray& AServiceUrl, const std::function<void(const QString& AUserFolder)>& ABeforeStart)
{
    // Removes the user folder and the default database folder, so the program starts as for a new
    // user. ABeforeStart, if given, gets a freshly made user folder with a trailing slash.
    const QString userFolder = GetMyDocumentsFolder() + QStringLiteral("/Velora");
    for (const QString& folder : { userFolder, TTestDatabase::DefaultFolder() })
        if (!QDir(folder).removeRecursively())
            return ::testing::AssertionFailure() << "cannot remove " << folder.toStdString();
    if (ABeforeStart) {
        if (!QDir().mkpath(userFolder))
            return ::testing::AssertionFailure() << "the user folder cannot be made";
        ABeforeStart(userFolder + QLatin1Char('/'));
    }
    ::testing::AssertionResult started = RunProgramStart(AServiceUrl);
    if (started && DMVelora)
        FPath = DMVelora->ADConnection1->Params().Database;
    return started;
}

::testing::AssertionResult WholeProgramTest::RunProgramStart(const QByteArray& AServiceUrl)
{
    qputenv("VELORA_SERVICE_URL", AServiceUrl);
    SetVeloraResourceFolder(TTestDatabase::ResourceFolder());
    if (!FWindowManager)
        FWindowManager = std::make_unique<TWindowManagerStandIn>();
    FProgram = std::make_unique<TVeloraProgram>();
    int exitCode = 0;
    if (!FProgram->Start(exitCode))
        return ::testing::AssertionFailure() << "the program ended at its start with " << exitCode;
    TfrmVeloraMain* main = MainWindow();
    // The main window must be exposed and then made active, failing at whichever step does not
    // happen.
    if (!main || !QTest::qWaitForWindowExposed(main))
        return ::testing::AssertionFailure() << "the main window did not show";
    // Focus moves as on a desktop: the window the program shows is the active one.
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main))
        return ::testing::AssertionFailure() << "the main window did not become active";
    return ::testing::AssertionSuccess();
}

// A sample copy extended by GenerateCollection with Count = AGenerated on a connection of its own.
// That connection is closed before the path is returned, so the program opens the file itself.
QString WholeProgramTest::CopyWithGenerated(qint64 AGenerated)
{
    const QString path = TTestDatabase::Copy(TTestDatabase::tdSample);
    TFbConnection connection;
    connection.SetParams(TDMVelora::ConnectionParams(path));
    connection.Open();
    TGenerateCollectionOptions options;
    options.Count = AGenerated;
    GenerateCollection(&connection, options);
    connection.Close();
    return path;
}

TfrmVeloraCollection* WholeProgramTest::OpenCollection()
{
    TfrmVeloraMain* main = MainWindow();
    if (!main)
        return nullptr;
    TNavigationGroup* group = main->NavBar->Group(TfrmVeloraMain::giCollection);
    if (!group)
        return nullptr;
    // The group button is clicked only when the Collection group is not active yet, since a click
    // on it is not needed otherwise.
    if (main->NavBar->ActiveGroup() != group) {
        const auto clicked = Click(group->Button());
        EXPECT_TRUE(clicked);
        if (!clicked)
            return nullptr;
    }
    auto* collection = qobject_cast<TfrmVeloraCollection*>(main->GroupWindow(TfrmVeloraMain::giCollection));
    if (!collection)
        return nullptr;
    // The window is ready once it is visible, its list has at least one record and its loader has
    // nothing in progress. Failures are recorded here and the caller gets null.
    if (!WaitFor([collection] {
            return collection->isVisible() && collection->tabCollectionList->RecordCount() > 0
                && collection->Loader()->FInProgress == 0;
        })) {
        ADD_FAILURE() << "the Collection window's first page did not come";
        return nullptr;
    }
    return collection;
}

bool WholeProgramTest::EndProgram(int ATimeoutMs)
{
    TfrmVeloraMain* main = MainWindow();
    // No main window counts as closed. FProgram is destroyed only once the window has gone, so a
    // window still shown keeps the program alive.
    const bool closed = !main || WaitFor([main] { return !main->isVisible(); }, ATimeoutMs);
    if (closed)
        FProgram.reset();
    return closed;
}

void WholeProgramTest::RaiseSignal(int ASignal)
{
    // ASSERT_EQ in a void function: a failure returns from this helper only.
    ASSERT_EQ(std::raise(ASignal), 0);
}

void WholeProgramTest::TearDown()
{
    // A test that failed halfway may leave a dialog open; the program ends as on a kill.
    if (FProgram && QApplication::activeModalWidget())
        CloseProgramOnRequest();
    FProgram.reset();
    FWindowManager.reset();
    ForgetProgramEndRequest();
}

// Checks in order whether the widget exists, is visible and enabled, is not blocked by a modal
// window, whether the point lies inside its window, and whether childAt there finds the widget or
// one of its children. An empty string means the widget can be reached.
QString WholeProgramTest::WhyUnreachable(QWidget* AWidget, QPoint APos)
{
    if (!AWidget)
        return QStringLiteral("there is no widget");
    if (!AWidget->isVisible())
        return NameOf(AWidget) + QStringLiteral(" is hidden");
    if (!AWidget->isEnabled()) {
        // Walks from the widget up to its window and keeps the outermost disabled widget, so the
        // message names the one that disables the rest.
        const QWidget* disabled = AWidget;
        for (const QWidget* w = AWidget; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (!w->isEnabledTo(nullptr) || w->testAttribute(Qt::WA_Disabled))
                disabled = w;
        // A window whose parent window is disabled is disabled too.
        for (const QWidget* w = AWidget->window(); w && !disabled->testAttribute(Qt::WA_Disabled);
             w = w->parentWidget())
            if (w->testAttribute(Qt::WA_Disabled))
                disabled = w;
        return NameOf(AWidget) + QStringLiteral(" is disabled (by %1)").arg(NameOf(disabled));
    }
    QWidget* window = AWidget->window();
    if (QWidget* modal = ModalBlocking(window))
        return NameOf(AWidget) + QStringLiteral(" in %1 is blocked by the modal %2").arg(NameOf(window), NameOf(modal));
    // Maps the unset point to the widget's centre; a point mapped outside the window, e.g. a
    // widget scrolled away, cannot be clicked.
    const QPoint inWindow = AWidget->mapTo(window, CentreIfUnset(AWidget, APos));
    if (!window->rect().contains(inWindow))
        return NameOf(AWidget) + QStringLiteral(" is outside its window");
    // childAt gives null over the window's own area, and then the window itself is what the click
    // hits.
    QWidget* hit = window->childAt(inWindow);
    if (!hit)
        hit = window;
    if (hit != AWidget && !AWidget->isAncestorOf(hit))
        return NameOf(AWidget) + QStringLiteral(" is covered by ") + NameOf(hit);
    return QString();
}

::testing::AssertionResult WholeProgramTest::Click(
    QWidget* AWidget, QPoint APos, Qt::KeyboardModifiers AModifiers, Qt::MouseButton AButton)
{
    const QString why = WhyUnreachable(AWidget, APos);
    if (!why.isEmpty())
        return ::testing::AssertionFailure() << "cannot click: " << why.toStdString();
    QWidget* window = AWidget->window();
    // The window is activated first, as a desktop click would do. The click then goes to its
    // QWindow at the mapped point, and Qt delivers it to whatever widget lies there.
    if (auto activated = ActivateOnClick(window); !activated)
        return activated;
    QTest::mouseClick(
        window->windowHandle(), AButton, AModifiers, AWidget->mapTo(window, CentreIfUnset(AWidget, APos)));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::DoubleClick(QWidget* AWidget, QPoint APos)
{
    const QString why = WhyUnreachable(AWidget, APos);
    if (!why.isEmpty())
        return ::testing::AssertionFailure() << "cannot double-click: " << why.toStdString();
    QWidget* window = AWidget->window();
    if (auto activated = ActivateOnClick(window); !activated)
        return activated;
    const QPoint pos = AWidget->mapTo(window, CentreIfUnset(AWidget, APos));
    // A double click is a click and a second press within the interval.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::MoveMouse(QWidget* AWidget, QPoint APos)
{
    const QString why = WhyUnreachable(AWidget, APos);
    if (!why.isEmpty())
        return ::testing::AssertionFailure() << "cannot move the mouse there: " << why.toStdString();
    QWidget* window = AWidget->window();
    // Unlike the clicks, a mouse move does not activate the window.
    QTest::mouseMove(window->windowHandle(), AWidget->mapTo(window, CentreIfUnset(AWidget, APos)));
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::Wheel(QWidget* AWidget, int ASteps)
{
    // Always at the widget's centre. Each step sends one event of 120 units, one wheel notch,
    // positive for positive ASteps, so zero steps send nothing.
    const QString why = WhyUnreachable(AWidget);
    if (!why.isEmpty())
        return ::testing::AssertionFailure() << "cannot turn the wheel there: " << why.toStdString();
    QWidget* window = AWidget->window();
    const QPointF local = AWidget->mapTo(window, CentreIfUnset(AWidget, QPoint(-1, -1)));
    const QPointF global = window->mapToGlobal(local);
    // To the window, which finds the widget under the wheel as the system's events do.
    for (int step = 0; step < std::abs(ASteps); ++step) {
        QWheelEvent wheel(local, global, QPoint(), QPoint(0, ASteps > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window->windowHandle(), &wheel);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::ClickItem(
    QAbstractItemView* AView, const QModelIndex& AIndex, Qt::KeyboardModifiers AModifiers)
{
    const QPersistentModelIndex index(AIndex);
    if (auto ready = ItemViewReady(AView, index); !ready)
        return ready;
    // Scrolls first, so the item's visualRect lies inside the viewport when it is read.
    AView->scrollTo(index);
    return Click(AView->viewport(), AView->visualRect(index).center(), AModifiers);
}

::testing::AssertionResult WholeProgramTest::DoubleClickItem(QAbstractItemView* AView, const QModelIndex& AIndex)
{
    const QPersistentModelIndex index(AIndex);
    if (auto ready = ItemViewReady(AView, index); !ready)
        return ready;
    AView->scrollTo(index);
    return DoubleClick(AView->viewport(), AView->visualRect(index).center());
}

::testing::AssertionResult WholeProgramTest::ClickCheckBox(QAbstractItemView* AView, const QModelIndex& AIndex)
{
    const QPersistentModelIndex index(AIndex);
    if (auto ready = ItemViewReady(AView, index); !ready)
        return ready;
    const QPoint box = CheckBoxCentre(AView, index);
    // A point of (-1, -1) from CheckBoxCentre is taken to mean the view draws no box for the item.
    if (box == QPoint(-1, -1))
        return ::testing::AssertionFailure()
            << "the view draws no check box for " << index.data().toString().toStdString();
    return Click(AView->viewport(), box);
}

::testing::AssertionResult WholeProgramTest::OpenCellEditor(TfrmVeloraCollection* ACollection, TCellPlace APlace,
    int ARow, const QString& AField, std::function<QWidget*()>& AEditor)
{
    // Double-clicks the field in the details pane, the table or the card view, whichever applies.
    // AEditor is set to a getter because the editor only exists after the double click; the same
    // getter is then polled to see it open and take the focus.
    if (!ACollection)
        return ::testing::AssertionFailure() << "no Collection window";
    // A user double-clicks a view that has found its place: a view just switched to still
    // has its layout to come, and a card view that is resized closes its editor.
    if (auto activated = ActivateOnClick(ACollection->window()); !activated)
        return activated;
    SettleLayouts();
    const std::string field = AField.toStdString();
    ::testing::AssertionResult clicked = ::testing::AssertionFailure();
    if (APlace == cpDetails) {
        TPropertyGrid* details = ACollection->vgDetails;
        // The details pane must show row ARow first, and its row item is found by the name
        // "vgDetails" plus AField.
        if (!WaitFor([details, ARow] { return details->ModelRow() == ARow; }, 10000))
            return ::testing::AssertionFailure() << "the details pane does not show row " << ARow;
        QTreeWidgetItem* item = details->RowItem(QStringLiteral("vgDetails") + AField);
        if (!item)
            return ::testing::AssertionFailure() << "the details pane has no row " << field;
        details->scrollToItem(item);
        AEditor = [details] { return details->ActiveEditor(); };
        clicked = DoubleClick(details->viewport(), details->visualItemRect(item).center());
    } else if (TGridTableView* table = ACollection->TableView(ACollection->ActiveView())) {
        // The column comes from dsCollectionList by field name, and an unknown field gives an
        // invalid index.
        const QModelIndex cell
            = ACollection->dsCollectionList->index(ARow, ACollection->dsCollectionList->ColumnOf(AField));
        if (!cell.isValid())
            return ::testing::AssertionFailure() << "the table has no cell " << field << " in row " << ARow;
        AEditor = [table, cell] { return table->indexWidget(cell); };
        clicked = DoubleClickItem(table, cell);
    } else if (TGridCardView* cards = ACollection->CardView(ACollection->ActiveView())) {
        // Scrolls first, so CardRowRect gives a place inside the viewport; an empty rectangle
        // means the card shows no such field.
        cards->ScrollToRow(ARow);
        const QRect place = cards->CardRowRect(ARow, AField);
        if (place.isEmpty())
            return ::testing::AssertionFailure() << "the card shows no " << field;
        AEditor = [cards] { return cards->ActiveEditor(); };
        clicked = DoubleClick(cards->viewport(), place.center());
    } else {
        return ::testing::AssertionFailure() << "the active view edits nothing in place";
    }
    if (!clicked)
        return clicked;
    if (!WaitFor([&AEditor] { return AEditor() != nullptr; }, 10000))
        return ::testing::AssertionFailure() << "no editor opened on " << field;
    // The editor counts as taking keys when it or one of its children has the focus.
    if (!WaitFor(
            [&AEditor] {
                QWidget* editor = AEditor();
                return editor && (editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget()));
            },
            10000))
        return ::testing::AssertionFailure() << "the editor of " << field << " does not take the keys";
    return ::testing::AssertionSuccess();
}

QLineEdit* WholeProgramTest::EditorLine(QWidget* AEditor)
{
    // For a combo box its line edit, which Qt gives as null for a non-editable combo; otherwise
    // the widget as a QLineEdit, or null.
    if (auto* combo = qobject_cast<QComboBox*>(AEditor))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(AEditor);
}

QWindow* WholeProgramTest::ActiveWindowForKeys()
{
    // A window that just went gives the activation on a moment later, as on a desktop.
    return WaitFor([] { return QGuiApplication::focusWindow() != nullptr; }, 5000) ? QGuiApplication::focusWindow()
                                                                                   : nullptr;
}

::testing::AssertionResult WholeProgramTest::Key(int AKey, Qt::KeyboardModifiers AModifiers)
{
    QWindow* window = ActiveWindowForKeys();
    if (!window)
        return ::testing::AssertionFailure() << "no window is active to take the key";
    // Sent to the focus window, which hands the key to its focus widget.
    QTest::keyClick(window, Qt::Key(AKey), AModifiers);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::Type(const QString& AText)
{
    // The active window is looked up again for each character, so typing follows a dialog that
    // opens midway.
    for (const QChar ch : AText) {
        QWindow* window = ActiveWindowForKeys();
        if (!window)
            return ::testing::AssertionFailure() << "no window is active to take the text";
        const char latin = ch.toLatin1();
        // Characters below 0x80 get their key code from asciiToKey; others go as Key_unknown with
        // only their text.
        const Qt::Key key = ch.unicode() < 0x80 ? QTest::asciiToKey(latin) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, window, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, key, QString(ch), Qt::NoModifier);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::TypeInto(QWidget* AWidget, const QString& AText)
{
    // Clicks the widget only when it lacks the focus. A null AWidget types into whatever has the
    // focus.
    if (AWidget && !AWidget->hasFocus()) {
        const auto clicked = Click(AWidget);
        if (!clicked)
            return clicked;
        if (!WaitFor([AWidget] { return AWidget->hasFocus(); }, 5000))
            return ::testing::AssertionFailure() << NameOf(AWidget).toStdString() << " does not take the focus";
    }
    return Type(AText);
}

QToolButton* WholeProgramTest::RibbonButtonOf(QAction* AAction, TRibbon* ARibbon)
{
    // Without ARibbon, the main window's ribbon.
    TRibbon* ribbon = ARibbon ? ARibbon : MainWindow() ? MainWindow()->Ribbon : nullptr;
    if (!ribbon || !AAction)
        return nullptr;
    // A button outside the tabs (the quick-access bar) or on the active tab is there now.
    for (QToolButton* button : ribbon->findChildren<QToolButton*>())
        if (button->defaultAction() == AAction && button->isVisible())
            return button;
    // Then the visible tabs are searched, and the tab holding the button is clicked when it is not
    // the active one. Failures are recorded here because the caller only sees null.
    for (TRibbonTab* tab : ribbon->Tabs()) {
        if (!ribbon->IsTabVisible(tab))
            continue;
        for (QToolButton* button : tab->findChildren<QToolButton*>()) {
            if (button->defaultAction() != AAction)
                continue;
            if (ribbon->ActiveTab() != tab) {
                const auto clicked = ClickRibbonTab(tab, ribbon);
                if (!clicked) {
                    ADD_FAILURE() << clicked.message();
                    return nullptr;
                }
                if (!WaitFor([button] { return button->isVisible(); }, 5000)) {
                    ADD_FAILURE() << "the tab shows no button for " << AAction->objectName().toStdString();
                    return nullptr;
                }
            }
            return button;
        }
    }
    ADD_FAILURE() << "no ribbon button shows " << AAction->objectName().toStdString();
    return nullptr;
}

::testing::AssertionResult WholeProgramTest::ClickRibbonTab(TRibbonTab* ATab, TRibbon* ARibbon)
{
    TRibbon* ribbon = ARibbon ? ARibbon : MainWindow() ? MainWindow()->Ribbon : nullptr;
    if (!ribbon || !ATab)
        return ::testing::AssertionFailure() << "no ribbon tab";
    if (ribbon->ActiveTab() == ATab)
        return ::testing::AssertionSuccess();
    // The tab's place in Tabs() is taken as its index in the tab bar named "RibbonTabBar".
    auto* tabs = ribbon->findChild<QTabBar*>(QStringLiteral("RibbonTabBar"));
    const int index = tabs ? int(ribbon->Tabs().indexOf(ATab)) : -1;
    if (index < 0 || !tabs->isTabVisible(index))
        return ::testing::AssertionFailure() << "no tab shows " << ATab->objectName().toStdString();
    const auto clicked = Click(tabs, tabs->tabRect(index).center());
    if (!clicked)
        return clicked;
    if (!WaitFor([ribbon, ATab] { return ribbon->ActiveTab() == ATab; }, 5000))
        return ::testing::AssertionFailure() << "the click did not open " << ATab->objectName().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult WholeProgramTest::ClickExit()
{
    TfrmVeloraMain* main = MainWindow();
    if (!main)
        return ::testing::AssertionFailure() << "no main window";
    // The application button opens the backstage, whose Exit button must show within 5 s before it
    // is clicked.
    if (auto clicked = Click(main->Ribbon->ApplicationButton()); !clicked)
        return clicked;
    auto* button = main->BackstageView->findChild<QToolButton*>(QStringLiteral("btnEditExit"));
    if (!button)
        return ::testing::AssertionFailure() << "the backstage has no Exit";
    if (!WaitFor([button] { return button->isVisible(); }, 5000))
        return ::testing::AssertionFailure() << "Exit does not show";
    return Click(button);
}

::testing::AssertionResult WholeProgramTest::ClickAction(QAction* AAction, TRibbon* ARibbon)
{
    QToolButton* button = RibbonButtonOf(AAction, ARibbon);
    if (!button)
        return ::testing::AssertionFailure() << "no button for the action";
    return Click(button);
}

::testing::AssertionResult WholeProgramTest::ChooseFromEditStamp(const char* AItem)
{
    // The Edit Stamp drop-down is the ribbon button of acnCollectionEdit, and AItem names an
    // action of its menu.
    QToolButton* button = RibbonButtonOf(MainAction("acnCollectionEdit"));
    if (!button)
        return ::testing::AssertionFailure() << "no Edit Stamp button";
    return ChooseFromMenu(button, MainAction(AItem));
}

::testing::AssertionResult WholeProgramTest::ClickMenuItem(QMenu* AMenu, QAction* AItem)
{
    // Refuses a null, unopened, absent or disabled item before clicking the item's centre.
    if (!AMenu || !AItem)
        return ::testing::AssertionFailure() << "no menu item to click";
    if (!WaitFor([AMenu] { return AMenu->isVisible(); }, 5000))
        return ::testing::AssertionFailure() << "the menu did not open";
    const QRect place = AMenu->actionGeometry(AItem);
    if (place.isEmpty())
        return ::testing::AssertionFailure() << "the menu does not show " << AItem->text().toStdString();
    if (!AItem->isEnabled())
        return ::testing::AssertionFailure() << "the menu item " << AItem->text().toStdString() << " is disabled";
    return Click(AMenu, place.center());
}

::testing::AssertionResult WholeProgramTest::ChooseFromMenu(QToolButton* AButton, QAction* AItem)
{
    if (!AButton || !AButton->menu())
        return ::testing::AssertionFailure() << "no drop-down button";
    QMenu* menu = AButton->menu();
    // Making the window active runs the event loop, which must not run the menu's step
    // before the click that opens the menu: it is done first.
    if (auto activated = ActivateOnClick(AButton->window()); !activated)
        return activated;
    // The menu runs its own loop from the click that opens it: the item is clicked there.
    auto result = std::make_shared<::testing::AssertionResult>(::testing::AssertionFailure() << "the menu never ran");
    // Scheduled before the click because the click that opens the menu does not return until the
    // menu closes. This step runs inside the menu's loop. The result is shared, so it stays valid
    // whenever the step runs.
    When([menu] { return menu->isVisible(); },
        [this, menu, AItem, result] {
            *result = ClickMenuItem(menu, AItem);
            // A click that could not be made closes the menu, so the step that opened it ends.
            if (!*result)
                menu->close();
        },
        QStringLiteral("the menu did not open"), 5000);
    QPoint arrow(-1, -1);
    // A split button opens its menu only from the arrow part, whose rectangle the style gives.
    // Other buttons are clicked at their centre.
    if (AButton->popupMode() == QToolButton::MenuButtonPopup) {
        QStyleOptionToolButton option;
        option.initFrom(AButton);
        option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        option.features = QStyleOptionToolButton::MenuButtonPopup;
        arrow = AButton->style()
                    ->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, AButton)
                    .center();
    }
    const auto clicked = Click(AButton, arrow);
    if (!clicked)
        return clicked;
    // The menu closes either through the item's click or through the step's close on failure.
    if (!WaitFor([menu] { return !menu->isVisible(); }, 5000))
        return ::testing::AssertionFailure() << "the menu stayed open";
    return *result;
}

// Polls ACondition from timers every 10 ms without blocking, starting through Later with its
// default delay. AStep runs once the condition holds. At the deadline a failure is recorded and
// AGiveUp runs, if given.
void WholeProgramTest::When(std::function<bool()> ACondition, std::function<void()> AStep, const QString& AWhatFailed,
    int ATimeoutMs, std::function<void()> AGiveUp)
{
    auto deadline = std::make_shared<QDeadlineTimer>(ATimeoutMs);
    auto poll = std::make_shared<std::function<void()>>();
    // The poll holds only a weak reference to itself, while each pending timer holds a strong one.
    // The function therefore lives exactly as long as polling goes on, with no reference cycle.
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [this, deadline, self, ACondition, AStep, AWhatFailed, AGiveUp] {
        if (ACondition())
            return AStep();
        if (deadline->hasExpired()) {
            ADD_FAILURE() << AWhatFailed.toStdString();
            if (AGiveUp)
                AGiveUp();
            return;
        }
        if (auto again = self.lock())
            Later([again] { (*again)(); }, 10);
    };
    Later([poll] { (*poll)(); });
}

void WholeProgramTest::Later(std::function<void()> AStep, int ADelayMs)
{
    // With qApp as the context the step runs in the main event loop, and it is dropped if the
    // application object goes first.
    QTimer::singleShot(ADelayMs, qApp, std::move(AStep));
}

bool WholeProgramTest::WaitFor(const std::function<bool()>& ACondition, int ATimeoutMs)
{
    // Blocks while processing events, and returns whether ACondition became true within
    // ATimeoutMs.
    return QTest::qWaitFor(ACondition, ATimeoutMs);
}

qint64 WholeProgramCollectionTest::CurrentId() const
{
    // The ID of the list's current row, read as a 64-bit value. FCollection must already be set.
    return FCollection->tabCollectionList->FieldByName(QStringLiteral("ID"))->AsLargeInt();
}
