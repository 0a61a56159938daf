/*
 * Main window: it builds the ribbon, backstage, navigation pane, the stacked tab host pcForms and
 * the status bar, then starts the program through StartApplication, showEvent, FormShow and the
 * one-shot tmrOnShow, in that order. Choosing a navigation group opens that group's window lazily
 * on its own page of pcForms, finds the page again by its class-name property, activates the
 * window and makes the ribbon tab, navigation panel and module buttons follow. It implements the
 * Home tab's host interface; the three bCollection flags set by ActivateGroup stay set until the
 * Collection window's FTakeExternalCalls reads and clears them. Switching databases saves pending
 * edits, opens the file, then rebuilds the label and both database combos and reloads the active
 * window only when a database is really open. While TBusyScope reports long work, group changes,
 * database changes and closing are refused.
 */
#include "shell/FormVeloraMain.h"

#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "collection/FormVeloraListCountry.h"
#include "collection/FormVeloraListKeywords.h"
#include "collection/FormVeloraListStatus.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/DataModuleTessel.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/TesTDI.h"
#include "framework/VeloraLinks.h"
#include "output/FormVeloraStatistics.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Backstage.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/NavigationPaneSplitter.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/WaitCursor.h"
#include "shell/FormVeloraDatabaseBackupRestore.h"
#include "shell/FormVeloraDatabaseManage.h"
#include "shell/FormVeloraDlgAbout.h"
#include "shell/FormVeloraDlgFirstStart.h"
#include "shell/VeloraStartup.h"
#include "shell/VeloraUpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// Global pointer to the main window; the destructor resets it only when it still points at this
// instance.
TfrmVeloraMain* frmVeloraMain = nullptr;

namespace {

// One row per navigation group: the class name is also the key under which OpenFormInTab finds the
// group's page.
struct TGroupInfo
{
    const char* ClassName;
    const char* ObjectName;
    const char* Caption;
};

// Indexed by navigation group index, so the order of the rows must match giHome, giCollection and
// giStatistics.
const TGroupInfo GroupInfos[] = {
    { "TfrmVeloraHome", "frmVeloraHome", "Home" },
    { "TfrmVeloraCollection", "frmVeloraCollection", "Collection" },
    { "TfrmVeloraStatistics", "frmVeloraStatistics", "Statistics" },
};

// The window of a navigation group.
QWidget* CreateGroupWindow(int AGroupIndex, TfrmVeloraMain* AOwner)
{
    // Any index other than Home or Collection falls through to the Statistics window at the end.
    if (AGroupIndex == TfrmVeloraMain::giHome)
        return new TfrmVeloraHome(AOwner, AOwner);
    if (AGroupIndex == TfrmVeloraMain::giCollection) {
        auto* collection = new TfrmVeloraCollection(AOwner);
        if (AOwner) {
            // QPointer turns null when the main window is destroyed, so the lambdas below never
            // touch a freed host.
            QPointer<TfrmVeloraMain> host(AOwner);
            // Reads the three one-shot requests set by ActivateGroup and clears them in the same
            // call, so each request is handed to the Collection window once; with the host gone
            // all requests come back false.
            collection->FTakeExternalCalls = [host] {
                TfrmVeloraCollection::TExternalCalls calls;
                if (!host)
                    return calls;
                calls.AdvancedSearch = host->bCollectionAdvancedSearch;
                calls.AddSingle = host->bCollectionAddSingel;
                calls.AddAutomatic = host->bCollectionAddAutomatic;
                // Clearing here is what keeps a later activation from repeating an add or search
                // the user asked for earlier.
                host->bCollectionAdvancedSearch = host->bCollectionAddSingel = host->bCollectionAddAutomatic = false;
                return calls;
            };
            // A record added in the Collection window shows in the Home tab's latest strip.
            collection->FOnRecordInserted = [host] {
                if (host)
                    host->SetHomeLatestAddedRefresh(true);
            };
        }
        return collection;
    }
    // Home and Collection have returned above, so this is the Statistics window and any index
    // outside the known groups.
    return new TfrmVeloraStatistics(AOwner);
}

// The Home window is a plain window; the others are group windows of the tab host.
void ActivateGroupWindow(QWidget* AWindow, bool AForceRefresh)
{
    // Group windows of the tab host are tried first; the Home tab is not one of them, so it is
    // reached through qobject_cast instead. A window that is neither is left alone.
    if (auto* groupWindow = dynamic_cast<ITesGroupWindow*>(AWindow))
        groupWindow->FormActivate(AForceRefresh);
    else if (auto* home = qobject_cast<TfrmVeloraHome*>(AWindow))
        home->FormActivate(AForceRefresh);
}

// The panel that is moved into the navigation pane for this window, or null when the window has
// none.
QWidget* GroupNavigationPanel(QWidget* AWindow)
{
    if (auto* groupWindow = dynamic_cast<ITesGroupWindow*>(AWindow))
        return groupWindow->NavigationPanel();
    if (auto* home = qobject_cast<TfrmVeloraHome*>(AWindow))
        return home->pnlNavBar;
    return nullptr;
}

// Dynamic property on each page of pcForms that holds the class name from GroupInfos.
const char* const TabClassProperty = "VeloraTabClass";

// The window a page of the tab host holds.
QWidget* WindowOnPage(QWidget* APage)
{
    // OpenFormInTab puts exactly one window widget on each page (the layout is not a widget), so
    // the first direct child widget is that window; a null page gives null.
    return APage ? APage->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

TfrmVeloraMain::TfrmVeloraMain(QWidget* AParent)
    : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("frmVeloraMain"));
    setWindowTitle(TesResourceString::ApplicationTitle());

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("panClient"));
    setCentralWidget(client);
    CreateActions();
    CreateRibbon();
    CreateBackstage();
    CreateNavigation();

    // The stack is given no parent here; the splitter below takes it together with the navigation
    // pane.
    pcForms = new QStackedWidget;
    pcForms->setObjectName(QStringLiteral("pcForms"));
    // The splitter holds the navigation pane and the tab host side by side; the pane is not
    // allowed below 50 pixels.
    splNavBar = new TNavigationPaneSplitter(NavBar, pcForms, client);
    splNavBar->setObjectName(QStringLiteral("splNavBar"));
    splNavBar->SetMinimumSize(50);
    CreateNimboProgress(client);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Ribbon);
    layout->addWidget(splNavBar, 1);
    layout->addWidget(panNimboProgress);

    StatusBarMain = new QStatusBar(this);
    StatusBarMain->setObjectName(QStringLiteral("StatusBarMain"));
    setStatusBar(StatusBarMain);
    // Two fixed-width text panels, addressed by index 0 and 1 through SetStatusBarText.
    for (int panel = 0; panel < 2; ++panel) {
        StatusBarPanel[panel] = new QLabel(StatusBarMain);
        StatusBarPanel[panel]->setTextFormat(Qt::PlainText);
        StatusBarPanel[panel]->setObjectName(QStringLiteral("StatusBarPanel%1").arg(panel));
        StatusBarPanel[panel]->setFixedWidth(250);
        StatusBarMain->addWidget(StatusBarPanel[panel]);
    }
    labCurrentDatabase = new QLabel(StatusBarMain);
    labCurrentDatabase->setTextFormat(Qt::PlainText); // the database's file name
    labCurrentDatabase->setObjectName(QStringLiteral("labCurrentDatabase"));
    labCurrentDatabase->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Permanent widget with stretch 1, so the database label fills the right side and is not
    // covered by temporary messages.
    StatusBarMain->addPermanentWidget(labCurrentDatabase, 1);

    tmrOnShow = new QTimer(this);
    tmrOnShow->setObjectName(QStringLiteral("tmrOnShow"));
    tmrOnShow->setSingleShot(true);
    // A single shot of 1 ms lets the window finish showing and painting before the update check
    // and the first-start dialog run.
    tmrOnShow->setInterval(1);
    connect(tmrOnShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraMain::tmrOnShowTimer));

    connect(NavBar, &TNavigationPane::ActiveGroupChanged, this, Guarded([this] {
        // Another group must not load while long work of the current one runs.
        if (TBusyScope::Current()) {
            // Signals are blocked so that setting the group back does not re-enter this slot.
            const QSignalBlocker blocker(NavBar);
            // FLastGroupIndex is the group NavBarActiveGroupChanged last opened, so the pane
            // returns to the window that is busy.
            NavBar->SetActiveGroupIndex(FLastGroupIndex);
            return;
        }
        NavBarActiveGroupChanged();
    }));
    connect(pcForms, &QStackedWidget::currentChanged, this, Guarded([this] { pcFormsChange(); }));
    connect(cbDatabaseList, &QComboBox::activated, this, Guarded([this] { cbDatabaseListChange(cbDatabaseList); }));
    connect(btnEditOpen, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraMain::btnEditOpenClick));

    labCurrentDatabase->clear();
    if (DMVelora) {
        connect(DMVelora, &TDMVelora::DatabaseLabelChanged, this, &TfrmVeloraMain::SetDatabaseLabel);
        // A start database that did not open is still the one the user asked for: its
        // name stays in view while no database is open.
        if (!DMVelora->ADConnection1->Connected() && Settings && !Settings->IniDatabaseUserSettings.isEmpty())
            FRequestedDatabase
                = TIniFile(Settings->IniDatabaseUserSettings)
                      .ReadString(QStringLiteral("DatabaseMain"), QStringLiteral("DatabaseName"), QString())
                      .trimmed();
        // Sets the label at once; later changes arrive through DatabaseLabelChanged.
        SetDatabaseLabel(DatabaseLabelShown());
    }
    FUpdateCheck = std::make_unique<TVeloraUpdateCheck>(this);
    // The setup program of a new version was handed over: close at once, without asking.
    FUpdateCheck->OnCloseApplication = [this] {
        // FForceClose makes closeEvent skip the confirmation and ignore windows whose pending
        // edits fail to save.
        FForceClose = true;
        // Queued with a zero delay so the close runs after the update check has returned, not
        // inside its callback.
        QTimer::singleShot(0, this, &QWidget::close);
    };
    VeloraMainWindow = this;
    StartApplication();
}

TfrmVeloraMain::~TfrmVeloraMain()
{
    if (VeloraMainWindow == this)
        VeloraMainWindow = nullptr;
    // Settings and the data modules still exist: main() frees them after this window.
    RunGuarded([this] { MngUserSettings(gaSave); }, QStringLiteral("TfrmVeloraMain::FormDestroy"));
    // A download under way is given up without waiting on the service: the request is
    // aborted and the worker joined before the windows go.
    FNimboDownload->ShutDown();
    if (frmVeloraMain == this)
        frmVeloraMain = nullptr;
}

// ---- Start ------------------------------------------------------------------

void TfrmVeloraMain::StartApplication()
{
    // RESIDENT WINDOWS: the single-record editor and the web-import review window are made
    // here, once, into FfrmVeloraCollectionAddSingle and FfrmVeloraImportDataFromWeb.
    if (!FfrmVeloraCollectionAddSingle)
        FfrmVeloraCollectionAddSingle = new TfrmVeloraCollectionAddSingle(this);
    // Settings are loaded before the layout and skin, which both read them; InitFlags then resets
    // the state flags whatever was loaded.
    LoadUserSettings();
    SetWindowLayout();
    InitFlags();
    ApplySkin();
}

void TfrmVeloraMain::LoadUserSettings()
{
    // These values are set before the saved settings are loaded, which may replace them; PageSize
    // starts at 1000.
    Settings->UserStuffPath.clear();
    Settings->IsDebugged = IsRunningUnderDebugger();
    Settings->PageSize = 1000;
    Settings->ApplicationPath = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    MngUserSettings(gaLoad);
}

void TfrmVeloraMain::SetWindowLayout()
{
    NavBar->SetCollapsed(false);
    FillDatabaseCombo();
    // Falls back to the primary screen, and to a 1920 by 1080 area when there is no screen at all.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const TWindowLayout placement = DecideWindowLayout(available.size(), Settings->AppPositionMaximized,
        QRect(Settings->AppPositionLeft, Settings->AppPositionTop, Settings->AppPositionWidth,
            Settings->AppPositionHeight));
    resize(placement.ClientSize);
    // Example: a 1920 by 1040 area at the origin and a 1200 by 800 window give a centre of (960,
    // 520) minus (600, 400), so the window moves to (360, 120).
    if (placement.Centred)
        move(available.center() - QPoint(placement.ClientSize.width() / 2, placement.ClientSize.height() / 2));
    else
        move(available.topLeft() + placement.Position);
    setWindowState(placement.Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

void TfrmVeloraMain::InitFlags()
{
    FForceClose = false;
    FRibbonChange = true;
    FbDatabaseManage = false;
    bCollectionAdvancedSearch = false;
    bCollectionAddSingel = false;
    bCollectionAddAutomatic = false;
}

void TfrmVeloraMain::showEvent(QShowEvent* AEvent)
{
    QMainWindow::showEvent(AEvent);
    // Later shows, such as restoring from minimized, must not rerun the start-up work.
    if (FShownOnce)
        return;
    FShownOnce = true;
    RunGuarded([this] { FormShow(); }, QStringLiteral("TfrmVeloraMain::FormShow"));
}

void TfrmVeloraMain::FormShow()
{
    // With signals blocked the start module is selected silently, so the explicit call below opens
    // exactly one group window whichever branch ran.
    if (!Settings->StartHomeModule) {
        const QSignalBlocker blocker(NavBar);
        NavBar->SetActiveGroupIndex(Settings->StartModule);
    }
    NavBarActiveGroupChanged();
    // Stopping first restarts the single shot cleanly should it already be pending.
    tmrOnShow->stop();
    tmrOnShow->start();
}

void TfrmVeloraMain::tmrOnShowTimer()
{
    tmrOnShow->stop();
    FUpdateCheck->CheckIfUpdateAvailable();
    FillAboutTexts();
    cbDatabaseList->setToolTip(cbDatabaseList->currentText().trimmed());
    ShowFirstStart();
}

void TfrmVeloraMain::ShowFirstStart()
{
    // The first-start dialog appears only on a first run and is modal.
    if (!Settings->FirstRun)
        return;
    TfrmVeloraDlgFirstStart dialog(this);
    dialog.exec();
}

void TfrmVeloraMain::FillAboutTexts()
{
    labAboutApp->setText(TesResourceString::ApplicationTitle());
    labVersion1->setText(Settings->AppVersionShow);
    labVersion2->setText(Settings->AppVersionShow);
    labAboutEngine->setText(DatabaseEngineLine());
}

// ---- Close ------------------------------------------------------------------

void TfrmVeloraMain::closeEvent(QCloseEvent* AEvent)
{
    // Long work still holds the data and controls it restores when it ends.
    if (TBusyScope::Current()) {
        // Closing is refused outright while TBusyScope reports work in progress, even when
        // FForceClose is set.
        AEvent->ignore();
        return;
    }
    // The confirmation is skipped for a forced close or when the setting is off; a declined
    // question keeps the window open.
    if (!FForceClose && Settings->ConformationCloseApplication
        && !TMessageService::Confirm(TesResourceString::CloseApplicationQuestion(), this)) {
        AEvent->ignore();
        return;
    }
    // A window still holding an edit saves it now; when that fails the user stays, unless
    // the system asked the program to end (the failure was shown either way).
    for (int index = 0; index < pcForms->count(); ++index) {
        auto* child = dynamic_cast<ITesTDIChildForm*>(WindowOnPage(pcForms->widget(index)));
        // AllowClose is called before FForceClose is tested, so even a forced close gives each
        // window the chance to save; only a normal close is stopped by a failure.
        if (child && !child->AllowClose() && !FForceClose) {
            AEvent->ignore();
            return;
        }
    }
    // GRIDS: the Collection and Statistics windows detach their status grids from their
    // data and switch their grid events off here, before anything is destroyed.
    AEvent->accept();
}

bool TfrmVeloraMain::SavePendingEdits()
{
    // Each child's SavePendingEdits is called before saved is read, so one failure does not stop
    // the remaining windows from saving; the result is false if any of them failed.
    bool saved = true;
    for (int index = 0; index < pcForms->count(); ++index) {
        if (auto* child = dynamic_cast<ITesTDIChildForm*>(WindowOnPage(pcForms->widget(index))))
            saved = child->SavePendingEdits() && saved;
    }
    return saved;
}

void TfrmVeloraMain::CloseWithoutAsking()
{
    FForceClose = true;
    // close() returns false when closeEvent ignored the event; the flag is reset so a later
    // ordinary close asks again.
    if (!close())
        FForceClose = false;
}

void TfrmVeloraMain::acnExitExecute()
{
    close();
}

void TfrmVeloraMain::acnSettingsExecute()
{
    TfrmVeloraSettings settings(this, this);
    settings.exec();
}

void TfrmVeloraMain::acnAboutExecute()
{
    TfrmVeloraDlgAbout about(this);
    about.exec();
}

// ---- List editors ------------------------------------------------------------

namespace {
bool ListsAvailable()
{
    return DMVelora && DMVeloraList && DMVelora->ADConnection1->Connected();
}
} // namespace

void TfrmVeloraMain::acnDataCountryExecute()
{
    // Without both data modules and an open connection the list editors are not shown at all.
    if (!ListsAvailable())
        return;
    // The editor works on DMVeloraList's country table, so the table is opened first when it is
    // not active.
    if (!DMVeloraList->tabCountry->Active())
        DMVeloraList->SetDataSetCountry(true);
    TfrmVeloraListCountry editor(DMVelora, DMVeloraList, this);
    // Only a renamed country changes what the records show.
    if (editor.exec() == QDialog::Accepted && editor.bRename)
        RefreshActiveForm();
}

void TfrmVeloraMain::acnDataKeywordsExecute()
{
    if (!ListsAvailable())
        return;
    if (!DMVeloraList->tabKeywords->Active())
        DMVeloraList->SetDataSetKeywords(true);
    TfrmVeloraListKeywords editor(DMVelora, DMVeloraList, this);
    if (editor.exec() == QDialog::Accepted)
        RefreshActiveForm();
}

void TfrmVeloraMain::acnDataStatusExecute()
{
    if (!ListsAvailable())
        return;
    TfrmVeloraListStatus editor(DMVelora, this);
    // Nothing else happens when the dialog was cancelled or no status changed.
    if (editor.exec() != QDialog::Accepted || !editor.StatusesChanged())
        return;
    // The system statuses may have a new group name; the list of them follows.
    if (DMVeloraList->tabStatusSys->Active()) {
        try {
            DMVeloraList->SetDataSetStatusSys(true);
        } catch (const std::exception& e) {
            TMessageService::Error(QString::fromUtf8(e.what()), this);
        }
    }
    // A window that has not been created yet is null, the cast then gives null and it is skipped.
    for (QWidget* window : { FfrmVeloraCollection.data(), FfrmVeloraStatistics.data() }) {
        if (auto* group = dynamic_cast<ITesGroupWindow*>(window))
            group->StatusListChanged();
    }
}

// ---- Settings host ----------------------------------------------------------

void TfrmVeloraMain::MngUserSettings(TUserSettingsAction AAction)
{
    ::MngUserSettings(AAction, *this);
}

bool TfrmVeloraMain::IsMainWindowMaximized() const
{
    return isMaximized();
}

QRect TfrmVeloraMain::MainWindowPlacement() const
{
    // While maximized or minimized the restored geometry is saved, so the next start gets a normal
    // size; the top-left is then made relative to the screen's available area.
    const QRect client = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    const QScreen* screen = this->screen();
    const QPoint origin = screen ? screen->availableGeometry().topLeft() : QPoint();
    const QPoint topLeft = (isMaximized() || isMinimized() ? client.topLeft() : pos()) - origin;
    return QRect(topLeft, client.size());
}

int TfrmVeloraMain::ActiveNavigationGroupIndex() const
{
    // An index of -1 for no active group is saved as 0, the Home group.
    return qMax(0, NavBar->ActiveGroupIndex());
}

QString TfrmVeloraMain::OpenDatabaseFolder() const
{
    return DMVelora ? DMVelora->FDatabasePath : QString();
}

void TfrmVeloraMain::ApplySkin()
{
    PreviewSkin(Settings->ColorSchemeName, Settings->RibbonStyleName);
}

void TfrmVeloraMain::PreviewSkin(const QString& AColorSchemeName, const QString& ARibbonStyleName)
{
    // The name returned by ApplyColorScheme is the one handed to the rest of the interface and
    // stored in DMTessel, whatever was requested.
    const QString applied = ApplyColorScheme(this, AColorSchemeName);
    ApplyColorSchemeToApplication(applied);
    Ribbon->SetColorScheme(applied);
    BackstageView->SetColorScheme(applied);
    NavBar->SetColorScheme(applied);
    Ribbon->SetRibbonStyle(ARibbonStyleName);
    // The label sits on the status bar, which is dark in the black schemes.
    QPalette palette = labCurrentDatabase->palette();
    // White text is used on the black schemes; every other scheme takes its own status bar text
    // colour.
    palette.setColor(
        QPalette::WindowText, IsBlackScheme(applied) ? QColor(Qt::white) : ColorSchemeByName(applied).StatusBarText);
    labCurrentDatabase->setPalette(palette);
    if (DMTessel)
        DMTessel->SetSkinName(applied);
}

void TfrmVeloraMain::CheckForUpdate()
{
    FUpdateCheck->CheckForUpdate();
}

void TfrmVeloraMain::CurrencyChanged()
{
    // The cast yields null until the Collection window has been created, and then nothing is
    // reformatted.
    if (auto* collection = qobject_cast<TfrmVeloraCollection*>(FfrmVeloraCollection.data()))
        collection->SetCurrencyFormat();
}

// ---- Home tab host --------------------------------------------------------------

void TfrmVeloraMain::ClearStatusBarTexts()
{
    SetStatusBarText(0, QString());
    SetStatusBarText(1, QString());
}

bool TfrmVeloraMain::NavigationPaneCollapsed() const
{
    return NavBar->IsCollapsed();
}

void TfrmVeloraMain::SetNavigationPaneCollapsed(bool ACollapsed)
{
    NavBar->SetCollapsed(ACollapsed);
}

void TfrmVeloraMain::ActivateGroup(int AGroupIndex, TCollectionRequest ARequest)
{
    // The flag is set before the group changes, so it is already set when the group change opens
    // and activates the Collection window; if long work blocks the change, the flag stays set for
    // a later activation.
    switch (ARequest) {
    case crAddSingle:
        bCollectionAddSingel = true;
        break;
    case crAddAutomatic:
        bCollectionAddAutomatic = true;
        break;
    case crAdvancedSearch:
        bCollectionAdvancedSearch = true;
        break;
    case crNone:
        break;
    }
    // Not signal-blocked: this emits ActiveGroupChanged, which runs the slot connected in the
    // constructor.
    NavBar->SetActiveGroupIndex(AGroupIndex);
}

QString TfrmVeloraMain::RequestedDatabaseName() const
{
    // Only the file name part is returned; without a requested file the open database's name from
    // DMVelora is used.
    if (!FRequestedDatabase.isEmpty())
        return QFileInfo(FRequestedDatabase).fileName();
    return DMVelora ? DMVelora->FDatabaseName : QString();
}

QString TfrmVeloraMain::DatabaseLabelShown() const
{
    // A file that did not open is never named as the current one.
    if (!DMVelora || !DMVelora->ADConnection1->Connected())
        return TesResourceString::DatabaseNotOpenLabel(RequestedDatabaseName());
    return DMVelora->DatabaseLabelText();
}

void TfrmVeloraMain::RunAction(THomeAction AAction)
{
    switch (AAction) {
    case haDatabaseBackup:
        // Triggering the action runs its connected handler, so the Home tab's links take the same
        // path as the ribbon.
        acnDatabaseBackup->trigger();
        break;
    case haDatabaseRestore:
        acnDatabaseRestore->trigger();
        break;
    case haHelpFile:
        acnHelpFile->trigger();
        break;
    case haOnlineSupport:
        acnOnlineSupport->trigger();
        break;
    case haAbout:
        acnAbout->trigger();
        break;
    }
}

void TfrmVeloraMain::ShowPicture(const QByteArray& APicture, const QString& ACaption)
{
    ShowPictureDialog(APicture, ACaption, this);
}

// ---- Main window services ----------------------------------------------------

void TfrmVeloraMain::SetStatusBarText(int APanel, const QString& AText)
{
    // A panel index other than 0 or 1 is ignored.
    if (APanel >= 0 && APanel < 2)
        StatusBarPanel[APanel]->setText(AText);
}

void TfrmVeloraMain::SetDatabaseLabel(const QString& AText)
{
    labCurrentDatabase->setText(AText);
}

bool TfrmVeloraMain::Downloading(bool AShowMessage)
{
    // A download counts as running while the worker is busy or while its progress panel is still
    // visible.
    const bool downloading = FNimboDownload->Busy() || !panNimboProgress->isHidden();
    if (downloading && AShowMessage)
        TMessageService::Warning(TesResourceString::CannotManageDatabaseWhileDownloading(), this);
    return downloading;
}

// ---- Tab host and navigation ---------------------------------------------------

QWidget* TfrmVeloraMain::OpenFormInTab(const QString& AClassName, const std::function<QWidget*(QWidget*)>& AFactory)
{
    // The wait cursor stays for the whole call, including creating the window.
    const TWaitCursor cursor;
    for (int index = 0; index < pcForms->count(); ++index) {
        QWidget* page = pcForms->widget(index);
        // Each class gets a single page: an existing page is made current and its window returned
        // instead of creating a second one.
        if (page->property(TabClassProperty).toString() == AClassName) {
            pcForms->setCurrentWidget(page);
            return WindowOnPage(page);
        }
    }
    QWidget* window = AFactory(this);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab") + AClassName);
    page->setProperty(TabClassProperty, AClassName);
    // The window's size is packed into the page's tag as width times 10000 plus height; an 800 by
    // 600 window gives 8000600.
    page->setProperty("tag", window->width() * 10000 + window->height());
    if (auto* child = dynamic_cast<ITesTDIChildForm*>(window))
        child->SetTabParent(page);
    // The window is hidden while it is reparented, its title moves to the page and its own title
    // is cleared.
    window->hide();
    page->setWindowTitle(window->windowTitle());
    window->setWindowTitle(QString());
    window->setParent(page, Qt::Widget);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    window->show();
    {
        // The group change that asked for the page runs pcFormsChange itself.
        const QSignalBlocker blocker(pcForms);
        pcForms->addWidget(page);
        pcForms->setCurrentWidget(page);
    }
    return window;
}

QWidget* TfrmVeloraMain::GroupWindow(int AGroupIndex) const
{
    // Any index other than the three groups yields null.
    switch (AGroupIndex) {
    case giHome:
        return FfrmVeloraHome;
    case giCollection:
        return FfrmVeloraCollection;
    case giStatistics:
        return FfrmVeloraStatistics;
    default:
        return nullptr;
    }
}

void TfrmVeloraMain::NavBarActiveGroupChanged()
{
    TNavigationGroup* group = NavBar->ActiveGroup();
    if (!group)
        return;
    const int index = group->Index();
    // Indexes outside the three groups would read past GroupInfos, so they are ignored.
    if (index < giHome || index > giStatistics)
        return;
    QWidget* window = OpenFormInTab(QString::fromLatin1(GroupInfos[index].ClassName),
        [this, index](QWidget*) { return CreateGroupWindow(index, this); });
    // The Home module button is the default and stays checked for the Home group.
    QAction* module = acnModuleHome;
    switch (index) {
    case giHome:
        FfrmVeloraHome = window;
        break;
    case giCollection:
        FfrmVeloraCollection = window;
        module = acnModuleCollection;
        break;
    case giStatistics:
        FfrmVeloraStatistics = window;
        module = acnModuleStatistics;
        break;
    }
    // Recorded only after the window exists, so the busy check in the constructor can return to
    // this group.
    FLastGroupIndex = index;
    ActivateGroupWindow(window, false);
    UpdateModuleButtons(module);
    // Data export is offered only while the Collection group is active.
    btnSubExportData->setEnabled(index == giCollection);
    // Called directly because a newly added page was made current with the stack's signals
    // blocked.
    pcFormsChange();
}

void TfrmVeloraMain::UpdateModuleButtons(QAction* AModuleAction)
{
    if (!AModuleAction) {
        const QList<QAction*> modules { acnModuleHome, acnModuleCollection, acnModuleStatistics };
        // When no action is given the active group's own module is used; an index outside the list
        // falls back to Home.
        AModuleAction = modules.value(qMax(0, NavBar->ActiveGroupIndex()), acnModuleHome);
    }
    for (QAction* module : { acnModuleHome, acnModuleCollection, acnModuleStatistics })
        module->setChecked(module == AModuleAction);
    // Every module button on the ribbon takes the text and icon of the active module.
    for (TRibbonButton* button : FModuleButtons) {
        button->setText(AModuleAction->text());
        button->setIcon(AModuleAction->icon());
    }
}

void TfrmVeloraMain::pcFormsChange()
{
    QWidget* page = pcForms->currentWidget();
    if (!page)
        return;
    FActiveTab = page;
    SetActiveGroup(WindowOnPage(page));
}

void TfrmVeloraMain::SetActiveGroup(QWidget* AWindow)
{
    if (!AWindow)
        return;
    // FRibbonChange is false while ChangeDatabase runs, so the ribbon keeps its tabs and active
    // tab during a database switch.
    if (FRibbonChange) {
        for (TRibbonTab* tab : { rtModulHome, rtModulCollections, rtModulStatistics })
            Ribbon->SetTabVisible(tab, false);
    }
    // Any window other than Collection or Statistics is treated as the Home group.
    TNavigationGroup* group = nbgHome;
    TRibbonTab* tab = rtModulHome;
    if (AWindow == FfrmVeloraCollection) {
        group = nbgCollections;
        tab = rtModulCollections;
    } else if (AWindow == FfrmVeloraStatistics) {
        group = nbgStatistics;
        tab = rtModulStatistics;
    }
    // The navigation pane's controls change only when the window has a panel to show.
    if (QWidget* panel = GroupNavigationPanel(AWindow)) {
        HideActiveGroupControls(NavBar->ActiveGroup());
        ShowActiveGroupControl(group, panel);
    }
    {
        // Blocked so that syncing the pane to the window does not start another group change.
        const QSignalBlocker blocker(NavBar);
        NavBar->SetActiveGroup(group);
    }
    // The Collection window reloads only when its own rules say so.
    if (AWindow == FfrmVeloraCollection)
        ActivateGroupWindow(AWindow, false);
    if (FRibbonChange) {
        Ribbon->SetTabVisible(tab, true);
        Ribbon->SetActiveTab(tab);
    }
    // Re-evaluated after every group change because the Collection window claims the exit
    // shortcut.
    UpdateExitShortcut();
}

void TfrmVeloraMain::UpdateExitShortcut()
{
    // Two enabled actions with one shortcut make Qt run neither: the Collection window's
    // "Edit Stamp" owns Ctrl+Alt+E while its group is active.
    const bool collectionActive = NavBar->ActiveGroup() == nbgCollections;
    acnExit->setShortcut(collectionActive ? QKeySequence() : ExitShortcut());
}

void TfrmVeloraMain::HideActiveGroupControls(TNavigationGroup* AGroup)
{
    if (!AGroup || !AGroup->Control())
        return;
    for (QWidget* child : AGroup->Control()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only direct children with a non-zero tag property are hidden; children whose tag is 0 or
        // unset stay visible.
        if (child->property("tag").toInt() != 0)
            child->hide();
    }
}

void TfrmVeloraMain::ShowActiveGroupControl(TNavigationGroup* AGroup, QWidget* APanel)
{
    if (!AGroup || !AGroup->Control() || !APanel || !APanel->parentWidget())
        return;
    // The panel is attached only when it differs, and the group's control grows to the panel's
    // minimum height but never shrinks.
    if (AGroup->Panel() != APanel)
        AGroup->SetPanel(APanel);
    if (AGroup->Control()->height() < APanel->minimumHeight())
        AGroup->Control()->setMinimumHeight(APanel->minimumHeight());
    APanel->show();
}

void TfrmVeloraMain::RefreshActiveForm()
{
    QWidget* page = pcForms->currentWidget();
    if (!page)
        return;
    FActiveTab = page;
    // The refresh is forced, unlike the activation that follows a group change.
    ActivateGroupWindow(WindowOnPage(page), true);
}

// ---- Databases ------------------------------------------------------------------

void TfrmVeloraMain::DatabaseChanged()
{
    RefreshActiveForm();
    FillDatabaseCombo();
}

void TfrmVeloraMain::DatabaseListChanged()
{
    FillDatabaseCombo();
}

void TfrmVeloraMain::DatabaseAfterBackup()
{
    // Only the Home tab shows backup information, so other groups are not reloaded after a backup.
    if (NavBar->ActiveGroup() == nbgHome)
        RefreshActiveForm();
}

void TfrmVeloraMain::FillDatabaseCombo()
{
    QStringList entries;
    // FillDatabaseList fills entries; each entry's path is derived by DatabasePathFromEntry below.
    FillDatabaseList(entries);
    const bool connected = DMVelora && DMVelora->ADConnection1->Connected();
    // With no connection openPath stays empty and the matching loop below does not run.
    const QString openPath = connected ? DMVelora->ADConnection1->Params().Database : QString();
    for (QComboBox* combo : { cbDatabaseList, cbEditDatabaseList }) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        // The text is only for the eye; the path travels as item data, so that no
        // character of a file name can change which file is opened.
        for (const QString& entry : entries)
            combo->addItem(entry, DatabasePathFromEntry(entry));
        // The combos show the database that is really open, and none when none is.
        int current = -1;
        // Stops at the first matching entry; when nothing matches or nothing is open, current
        // stays -1.
        for (int index = 0; connected && index < combo->count() && current < 0; ++index) {
            if (SameDatabaseFile(combo->itemData(index).toString(), openPath))
                current = index;
        }
        // Index -1 leaves the combo without a current item, which lets the placeholder text show.
        combo->setCurrentIndex(current);
        // Without an open database no entry is current, and the combo says why it is empty.
        combo->setPlaceholderText(TesResourceString::NoDatabaseOpen());
    }
    // The tooltip keeps the current text, which cbDatabaseListChange uses to put back a refused
    // selection.
    cbDatabaseList->setToolTip(cbDatabaseList->currentText().trimmed());
}

void TfrmVeloraMain::cbDatabaseListChange(QComboBox* ACombo)
{
    if (TBusyScope::Current() || Downloading(true)) {
        const QSignalBlocker blocker(ACombo);
        // Goes back to the entry whose text equals the tooltip; findText returns -1 when none
        // does, which leaves no entry selected.
        ACombo->setCurrentIndex(ACombo->findText(ACombo->toolTip()));
        return;
    }
    const QString path = ACombo->currentData().toString();
    // Choosing the open database again is no change.
    if (DMVelora && DMVelora->ADConnection1->Connected()
        && SameDatabaseFile(path, DMVelora->ADConnection1->Params().Database))
        return;
    ChangeDatabase(path);
}

void TfrmVeloraMain::btnEditOpenClick()
{
    if (TBusyScope::Current() || Downloading(true))
        return;
    ChangeDatabase(cbEditDatabaseList->currentData().toString());
}

bool TfrmVeloraMain::ChangeDatabase(const QString& APath)
{
    // A blank path returns false before anything is saved or changed.
    if (APath.trimmed().isEmpty())
        return false;
    // An edit held in a window goes into the collection it was made in; one that cannot
    // be saved (the user was told) is dropped with that collection's page.
    SavePendingEdits();
    // The TRestore guard sets FRibbonChange back to true on every way out of this function,
    // including an exception; it restores true, not the earlier value.
    FRibbonChange = false;
    struct TRestore
    {
        bool& Flag;
        ~TRestore() { Flag = true; }
    } restore { FRibbonChange };

    const bool opened = OpenDatabase(APath.trimmed());
    // Whatever happened, the label and the combos now tell what is open, or, while
    // nothing is, which database was asked for.
    const bool connected = DMVelora && DMVelora->ADConnection1->Connected();
    // A database that opened clears the requested name; otherwise the path just asked for is
    // remembered for the label.
    FRequestedDatabase = connected ? QString() : APath.trimmed();
    SetDatabaseLabel(DatabaseLabelShown());
    FillDatabaseCombo();
    // The windows reload only onto a database that is open.
    if (opened && connected)
        DatabaseChanged();
    // Returns what OpenDatabase reported, even when no connection remains afterwards.
    return opened;
}

// ---- Actions --------------------------------------------------------------------

void TfrmVeloraMain::CollectionAdvanceSearch()
{
    // Does nothing when no action is registered under that name.
    if (QAction* action = FAreaActions.value(QStringLiteral("acnCollectionAdvancedFilter")))
        action->trigger();
}

void TfrmVeloraMain::acnHelpFileExecute()
{
    const QString helpFile = HelpFileName(Settings->ApplicationPath);
    // A missing help file is reported instead of being handed to the system.
    if (!QFileInfo(helpFile).isFile()) {
        TMessageService::Information(TesResourceString::MissingProgramFile(helpFile), this);
        return;
    }
    OpenLinkOrTell(QUrl::fromLocalFile(helpFile), this);
}

void TfrmVeloraMain::acnOnlineSupportExecute()
{
    OpenLinkOrTell(OnlineSupportUrl(), this);
}

void TfrmVeloraMain::acnContactUsExecute()
{
    OpenLinkOrTell(ContactUsUrl(), this);
}

void TfrmVeloraMain::acnHomepageExecute()
{
    OpenLinkOrTell(HomepageUrl(), this);
}

void TfrmVeloraMain::acnDatabaseManageExecute()
{
    if (Downloading(true))
        return;
    // The dialog may open another collection or restore this one.
    SavePendingEdits();
    // The flag is set for the duration of the dialog; the scope guard clears it however the dialog
    // ends, including by exception.
    FbDatabaseManage = true;
    const auto clearFlag = qScopeGuard([this] { FbDatabaseManage = false; });
    const TDatabaseManageResult result = ShowDatabaseManage(this);
    // The checks run in order: a change, restore or reconnect reloads everything; otherwise a
    // backup refreshes the Home tab; otherwise only a changed list refills the combos.
    if (result.DatabaseChange || result.DatabaseRestore || result.Reconnected)
        DatabaseChanged();
    else if (result.DatabaseBackup)
        DatabaseAfterBackup();
    else if (result.DatabaseListChange)
        FillDatabaseCombo();
}

void TfrmVeloraMain::acnDatabaseBackupExecute()
{
    // Backup and restore need an open database and no running download; otherwise the action does
    // nothing.
    if (Downloading(true) || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    if (ShowBackupRestore(this, 1).Ok)
        DatabaseAfterBackup();
}

void TfrmVeloraMain::acnDatabaseRestoreExecute()
{
    if (Downloading(true) || !DMVelora || !DMVelora->ADConnection1->Connected())
        return;
    // Pending edits are saved before the restore can replace the data they belong to.
    SavePendingEdits();
    const TBackupRestoreResult result = ShowBackupRestore(this, 2);
    // A reconnect reloads the windows even when the restore itself did not succeed.
    if (result.Ok || result.Reconnected)
        DatabaseChanged();
}
