#pragma once

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTimer;
class QToolButton;
class TDataSet;

// What the Home tab needs of the main window. The main window implements it and hands
// itself over when it makes the tab.
class IVeloraHomeHost
{
public:
    enum THomeAction { haDatabaseBackup, haDatabaseRestore, haHelpFile, haOnlineSupport, haAbout };
    // What the Collection window is asked to do when it is activated from a link.
    enum TCollectionRequest { crNone, crAddSingle, crAddAutomatic, crAdvancedSearch };

    virtual ~IVeloraHomeHost() = default;
    // Clears the two text panels (0 and 1) of the status bar.
    virtual void ClearStatusBarTexts() = 0;
    virtual bool NavigationPaneCollapsed() const = 0;
    virtual void SetNavigationPaneCollapsed(bool ACollapsed) = 0;
    // Sets bCollectionAddSingel, bCollectionAddAutomatic or bCollectionAdvancedSearch
    // (nothing for crNone) and activates the navigation group AGroupIndex.
    virtual void ActivateGroup(int AGroupIndex, TCollectionRequest ARequest) = 0;
    // While no database is open: the file name of the one the program was asked to open
    // (the summary names it, as it would name the open one).
    virtual QString RequestedDatabaseName() const = 0;
    // Runs one of the main window's actions.
    virtual void RunAction(THomeAction AAction) = 0;
    // FbHomeLatestAddedRefresh: set by the Collection window when it added a record.
    virtual bool HomeLatestAddedRefresh() const = 0;
    virtual void SetHomeLatestAddedRefresh(bool AValue) = 0;
    // Shows a record's picture in the picture window.
    virtual void ShowPicture(const QByteArray& APicture, const QString& ACaption) = 0;
};

// The Home tab: quick links into the program, a summary of the open database (name, size,
// last backup, record and country counts) and the 25 latest records that have a picture.
//
// Made once by the main window for navigation group 0 and kept until exit (owner: the
// main window's tab page). The main window moves pnlNavBar into its navigation pane and
// calls FormActivate whenever the group is activated. Reads the open database through
// DMVelora's ADConnection1. Thumbnails are decoded once per load and kept with the cards.
// User-interface thread.
class TfrmVeloraHome : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmVeloraHome(IVeloraHomeHost* AHost, QWidget* AParent = nullptr);
    ~TfrmVeloraHome() override;

    // The group was activated (AForce: the user or another window asked for a refresh).
    // Nothing happens before the first load after showing has finished.
    void FormActivate(bool AForce);

    // The three loads; each does nothing it cannot do without a connection.
    void LoadLatestAdded();
    void LoadDatabaseInfo();
    void LoadStatistics();

    // The deferred work of showing and activating (the timers run them).
    void tmrFormShowTimer();
    void tmrFormActiveTimer();
    void imgbtnNavBarClick();

    // The SQL of the latest-records list.
    static QString LatestAddedSql();

    QWidget* FNavBarControl;
    QString FDatabaseName;
    bool FFormShow = false;
    bool FForceRefresh = false;

    QWidget* pnlNavBar;
    QLabel* labNavBarHeader;
    QToolButton* imgbtnNavBar;
    QLabel* labDatabaseNameValue;
    QLabel* labDatabaseSizeValue;
    QLabel* labLastBackupValue;
    QLabel* labStatistics;
    QSplitter* splRecentlyAdded;
    QListWidget* cvLatestAdded;
    TDataSet* tabLatestAddes;
    TDataSet* tabStatistics;
    QTimer* tmrFormShow;
    QTimer* tmrFormActive;
    // The quick links by object name ("lnkBrowseCollections" ...).
    QHash<QString, QLabel*> FLinks;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QWidget* CreateQuickLinks();
    QWidget* CreateRecentlyAdded();
    QLabel* AddLink(const QString& AName, const QString& ACaption, std::function<void()> AClick);
    void SetPinPicture();
    void FillCards();
    void cvLatestAddedDblClick(QListWidgetItem* AItem);

    IVeloraHomeHost* FHost;
    QString FDatabaseFile;
};
