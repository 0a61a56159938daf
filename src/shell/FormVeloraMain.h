#pragma once

#include "framework/TesMainWindow.h"
#include "framework/TesUserSettings.h"
#include "shell/FormVeloraHome.h"
#include "shell/FormVeloraSettingsMain.h"
#include "webimport/NimboDownload.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolButton;
class TBackstagePage;
class TBackstageView;
class TNavigationGroup;
class TNavigationPane;
class TNavigationPaneSplitter;
class TRibbon;
class TRibbonButton;
class TRibbonTab;
class TVeloraUpdateCheck;
class TNimboProgressPanel;

// The program's only top-level window: ribbon with backstage view, navigation pane with
// the groups Home, Collection and Statistics, a tab host whose hidden pages hold the window
// of each group, the status bar and the database label.
//
// Ownership: made by main() after the data modules and deleted by it before them, so that
// its destructor can save General.ini while Settings and the data modules still exist.
// Owns its ribbon, pages and the group windows (one per class, made on first use and kept
// until exit). Registers itself as VeloraMainWindow while it lives. User-interface thread.
class TfrmVeloraMain : public QMainWindow,
                       public IUserSettingsHost,
                       public ITesMainWindow,
                       public IVeloraHomeHost,
                       public IVeloraSettingsHost,
                       public INimboDownloadHost
{
    Q_OBJECT
public:
    enum TGroupIndex : int { giHome = 0, giCollection = 1, giStatistics = 2 };

    explicit TfrmVeloraMain(QWidget* AParent = nullptr);
    ~TfrmVeloraMain() override;

    // Closes the window as "Exit" does but without the closing question; long work still
    // keeps it open.
    void CloseWithoutAsking();

    // IUserSettingsHost
    bool IsMainWindowMaximized() const override;
    QRect MainWindowPlacement() const override;
    int ActiveNavigationGroupIndex() const override;
    QString OpenDatabaseFolder() const override;
    void ApplySkin() override;

    // ITesMainWindow
    void SetStatusBarText(int APanel, const QString& AText) override;
    void SetDatabaseLabel(const QString& AText) override;
    void RefreshActiveForm() override;
    bool Downloading(bool AShowMessage) override;
    QWidget* ResidentEditor() const override { return FfrmVeloraCollectionAddSingle; }
    QWidget* MainWidget() override { return this; }
    // Calls between areas (FormVeloraMainAreas.cpp).
    bool OpenOutputWindow(TOutputWindow AKind, const TOutputHandOver& AHandOver) override;
    bool OpenListEditor(TListEditor AKind) override;
    bool OpenWebSearchDialog(TWebSearchDialog AKind) override;
    ICollectionPage* CollectionPage() override;
    void HideDownloadDialog() override;
    void StatusChecksChanged(QWidget* AFrom, const QList<int>& ACheckedIds) override;
    void StatusTreeRebuilt(QWidget* AFrom) override;

    // IVeloraHomeHost
    void ClearStatusBarTexts() override;
    bool NavigationPaneCollapsed() const override;
    void SetNavigationPaneCollapsed(bool ACollapsed) override;
    void ActivateGroup(int AGroupIndex, TCollectionRequest ARequest) override;
    QString RequestedDatabaseName() const override;
    // The database label: the open database's name, or while none is open a text that
    // says so and names the file that was asked for.
    QString DatabaseLabelShown() const;
    void RunAction(THomeAction AAction) override;
    bool HomeLatestAddedRefresh() const override { return FbHomeLatestAddedRefresh; }
    void SetHomeLatestAddedRefresh(bool AValue) override { FbHomeLatestAddedRefresh = AValue; }
    void ShowPicture(const QByteArray& APicture, const QString& ACaption) override;

    // IVeloraSettingsHost
    IUserSettingsHost& UserSettingsHost() override { return *this; }
    void PreviewSkin(const QString& AColorSchemeName, const QString& ARibbonStyleName) override;
    void CheckForUpdate() override;
    void CurrencyChanged() override;

    // INimboDownloadHost (FormVeloraMainNimbo.cpp)
    QWidget* NimboOwner() override { return this; }
    void UpdateNimboPanel(const TNimboPanelState& AState, bool AShow) override;
    void HideNimboPanel() override;
    bool NimboPanelVisible() const override;
    void ShowNimboSearchResults() override;

    // The web download (FormVeloraMainNimbo.cpp): the controller owns the worker, the
    // download dialog and the two timers; the panel at the bottom is this window's.
    void StartNimboSearch(bool AResume);
    void ForceStopNimboDownload(bool AStart);
    void btnNimboSearchShowClick();
    void btnResumeClick();
    void panGizmoNimboProgressDblClick();
    void OpenNimboSearchResults();
    // "Add Stamps Automatically" of the Collection window and of Home.
    void AddStampsAutomatically();
    TNimboDownload* NimboDownload() const { return FNimboDownload; }
    // The download dialog while one exists.
    QWidget* DownloadDialog() const;
    QTimer* tmrNimboSearch() const;
    QTimer* tmrNimboForceStop() const;

    void MngUserSettings(TUserSettingsAction AAction);

    // The tab host: the window of AClassName on its hidden page, made by AFactory (with
    // this window as owner) the first time. One window per class for the rest of the run.
    QWidget* OpenFormInTab(const QString& AClassName, const std::function<QWidget*(QWidget*)>& AFactory);
    // The window of a group, made on first use.
    QWidget* GroupWindow(int AGroupIndex) const;

    void NavBarActiveGroupChanged();
    void pcFormsChange();
    void SetActiveGroup(QWidget* AWindow);
    void HideActiveGroupControls(TNavigationGroup* AGroup);
    void ShowActiveGroupControl(TNavigationGroup* AGroup, QWidget* APanel);

    void DatabaseChanged();
    void DatabaseListChanged();
    void DatabaseAfterBackup();
    // Fills both database combos from the database list, the open database first.
    void FillDatabaseCombo();
    // Opens the database at APath and brings the windows and combos in line with what is
    // open afterwards, whether the open succeeded or not. Returns whether it did.
    bool ChangeDatabase(const QString& APath);

    // Runs the Collection window's "Advanced Filter".
    void CollectionAdvanceSearch();

    // Runs the deferred first-show work now (tests; the timer does it otherwise).
    void tmrOnShowTimer();

    // The shortcut of "Exit"; the Collection window's "Edit Stamp" takes it while the
    // Collection group is active.
    static QKeySequence ExitShortcut() { return QKeySequence(QStringLiteral("Ctrl+Alt+E")); }

    // Parts of the window (by the names the other windows and tests use).
    TRibbon* Ribbon;
    TBackstageView* BackstageView;
    TBackstagePage* bspDatabase;
    TBackstagePage* bspHelp;
    TRibbonTab* rtModulHome;
    TRibbonTab* rtModulCollections;
    TRibbonTab* rtModulStatistics;
    TRibbonTab* rtData;
    TNavigationPane* NavBar;
    TNavigationGroup* nbgHome;
    TNavigationGroup* nbgCollections;
    TNavigationGroup* nbgStatistics;
    TNavigationPaneSplitter* splNavBar;
    QStackedWidget* pcForms;
    QStatusBar* StatusBarMain;
    QLabel* StatusBarPanel[2];
    QLabel* labCurrentDatabase;
    QComboBox* cbDatabaseList;
    QComboBox* cbEditDatabaseList;
    QPushButton* btnEditOpen;
    QLabel* labAboutApp;
    QLabel* labVersion1;
    QLabel* labVersion2;
    QLabel* labAboutEngine;
    QLabel* labAboutImport;
    QWidget* panNimboProgress;
    TNimboProgressPanel* panGizmoNimboProgress;
    QLabel* labDownloading;
    QProgressBar* NimboSearchProgressBar;
    QLabel* labRemainingTime;
    QPushButton* btnResume;
    QPushButton* btnNimboSearchShow;
    QTimer* tmrOnShow;
    QMenu* mnuModules;
    // The context menu of the Collection window's grids, over the same actions as the ribbon.
    QMenu* PopupMenuCollectionGrid;
    TRibbonButton* btnSubExportData;
    // The view drop-down shows the caption and picture of the Collection window's view;
    // the picture-size drop-down is disabled while none of its sizes applies.
    TRibbonButton* btnBarSubView;
    TRibbonButton* btnSubCollectionPictureSize;
    QList<TRibbonButton*> FModuleButtons; // btnBarSubModule of each group tab

    QAction* acnSettings;
    QAction* acnDataCountry;
    QAction* acnDataKeywords;
    QAction* acnDataStatus;
    QAction* acnDatabaseManage;
    QAction* acnDatabaseBackup;
    QAction* acnDatabaseRestore;
    QAction* acnExit;
    QAction* acnModuleHome;
    QAction* acnModuleCollection;
    QAction* acnModuleStatistics;
    QAction* acnHelpFile;
    QAction* acnOnlineSupport;
    QAction* acnContactUs;
    QAction* acnHomepage;
    QAction* acnAbout;
    // Stand-ins for the actions of the Collection and Statistics windows, by object name;
    // disabled until those windows exist and bind their own.
    QMap<QString, QAction*> FAreaActions;

    QPointer<QWidget> FfrmVeloraHome;
    QPointer<QWidget> FfrmVeloraCollection;
    QPointer<QWidget> FfrmVeloraStatistics;
    QPointer<QWidget> FfrmVeloraCollectionAddSingle;
    QPointer<QWidget> FfrmVeloraImportDataFromWeb;
    // What the progress panel showed last, so a failed import can offer its rows again.
    std::optional<TNimboPanelState> FLastNimboPanel;

    bool FRibbonChange = true;
    QPointer<QWidget> FActiveTab;
    bool FForceClose = false;
    bool FbDatabaseManage = false;
    bool bCollectionAddSingel = false;
    bool bCollectionAddAutomatic = false;
    bool bCollectionAdvancedSearch = false;
    bool FbHomeLatestAddedRefresh = false;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    // FormVeloraMainRibbon.cpp
    void CreateActions();
    void CreateRibbon();
    void CreateBackstage();
    void CreateNavigation();
    // FormVeloraMainNimbo.cpp
    void CreateNimboProgress(QWidget* AParent);
    QAction* AreaAction(const QString& AObjectName, const QString& ACaption, int AImageIndex = -1);

    // FormVeloraMain.cpp
    // Every docked window saves the edit it holds; false when one still holds one (the
    // failure was shown). Runs before the program closes and before the open collection
    // is left, so that an edit is written into the file it was made in.
    bool SavePendingEdits();
    void StartApplication();
    void LoadUserSettings();
    void SetWindowLayout();
    void InitFlags();
    void FormShow();
    void ShowFirstStart();
    void cbDatabaseListChange(QComboBox* ACombo);
    void btnEditOpenClick();
    void UpdateModuleButtons(QAction* AModuleAction);
    void UpdateExitShortcut();
    void FillAboutTexts();
    void UpdateViewButtons();

    void acnExitExecute();
    void acnSettingsExecute();
    void acnAboutExecute();
    void acnDataCountryExecute();
    void acnDataKeywordsExecute();
    void acnDataStatusExecute();
    void acnHelpFileExecute();
    void acnOnlineSupportExecute();
    void acnContactUsExecute();
    void acnHomepageExecute();
    void acnDatabaseManageExecute();
    void acnDatabaseBackupExecute();
    void acnDatabaseRestoreExecute();

    std::unique_ptr<TVeloraUpdateCheck> FUpdateCheck;
    TNimboDownload* FNimboDownload = nullptr;
    bool FShownOnce = false;
    // The database the program was asked to open while none is open (the start database
    // or the last one the user chose); its name stands in the label and on Home.
    QString FRequestedDatabase;
    int FLastGroupIndex = -1;
};

extern TfrmVeloraMain* frmVeloraMain;
