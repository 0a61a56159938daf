#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class IUserSettingsHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TSettings;

// What the settings window needs of the main window. The main window implements it and
// hands itself over before the window is shown.
class IVeloraSettingsHost
{
public:
    virtual ~IVeloraSettingsHost() = default;
    // The host MngUserSettings saves and resets through.
    virtual IUserSettingsHost& UserSettingsHost() = 0;
    // Shows the main window in a skin: the ribbon in the style ARibbonStyleName ("2007",
    // "2010") and the colour scheme AColorSchemeName, the navigation pane and the skin
    // controller in that scheme, the database label white on the black schemes.
    virtual void PreviewSkin(const QString& AColorSchemeName, const QString& ARibbonStyleName) = 0;
    // The update check on demand.
    virtual void CheckForUpdate() = 0;
    // The currency text of Settings changed: windows showing prices renew their format.
    virtual void CurrencyChanged() = 0;
};

// The settings window: the user settings of Settings (stored in General.ini, section Main)
// on four pages. The controls are working copies: Settings and the file change only on
// "Apply" and "OK". "Restore Defaults" puts the default values into the controls, and
// "Cancel" leaves Settings as the last "Apply" left it, so a cancelled window never leaves
// a half-taken change behind. When the omitted leading words change, the stored sort
// texts of the open collection are rebuilt before the new list is taken: both change, or
// neither does.
//
// Made, shown modally and freed by the main window, which sets FfrmVeloraMain first.
// User-interface thread.
class TfrmVeloraSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraSettings(IVeloraSettingsHost* AMainForm, QWidget* AOwner = nullptr);

    // Fills the controls from ASettings without previewing anything.
    void LoadControls(const TSettings& ASettings);
    // Writes the controls into ASettings (languages "en").
    void StoreControls(TSettings& ASettings) const;
    // Takes the controls: rebuilds the sort texts when the omitted words changed, then
    // stores Settings and writes General.ini. False (Settings unchanged, the error shown)
    // when the sort texts could not be rebuilt or the file could not be written.
    bool ApplySettings();
    // The skin of the two combos, or of Settings, on the main window.
    void PreviewSkinFromControls();
    void PreviewSkinFromSettings();

    void btnApplyClick();
    void btnOKClick();
    void btnCancelClick();
    void btnRestoreDefaultsClick();
    void btnSortOmitWordAddClick();
    void btnSortOmitWordRemoveClick();
    void btnCheckUpdateClick();
    static void ShowPathStart(QLineEdit* AEdit);
    void BrowseFolder(QLineEdit* AEdit);

    // The omitted words as the list shows them.
    QStringList OmitWords() const;

    IVeloraSettingsHost* FfrmVeloraMain;
    QString FCurrency;

    QTabWidget* pcSettings;
    QComboBox* cbApplicationLanguage;
    QComboBox* cbColorSheme;
    QLineEdit* dbeCurrency;
    QComboBox* cbRibbonStyle;
    QLabel* imgSkinPreview;
    QComboBox* cbCheckUpdate;
    QPushButton* btnCheckUpdate;
    QCheckBox* chkSortName;
    QCheckBox* chkSortSeries;
    QLineEdit* dbeSortOmitWords;
    QPushButton* btnSortOmitWordAdd;
    QPushButton* btnSortOmitWordRemove;
    QListWidget* lsSortOmitWords;
    QCheckBox* chkSortCatalog;
    QLineEdit* dbeDatabaseFolder;
    QToolButton* btnDatabaseFolder;
    QLineEdit* dbeBackupFolder;
    QToolButton* btnBackupFolder;
    QLineEdit* dbeUserStuffPath;
    QCheckBox* chkConformationDelete;
    QCheckBox* chkConformationCloseApplication;
    QCheckBox* chkConformationEditingOneByOne;
    QCheckBox* chkStartHomeModule;
    QCheckBox* chkEnableStatusEdit;
    QCheckBox* chkEnableColumnEdit;
    QPushButton* btnRestoreDefaults;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnApply;

    // Replaces the folder dialog (tests); gets the start folder, returns the chosen one or
    // an empty text.
    std::function<QString(const QString&)> OnChooseFolder;

protected:
    void reject() override;

private:
    QWidget* CreateGeneralPage();
    QWidget* CreateSortingPage();
    QWidget* CreateDirectoriesPage();
    QWidget* CreateOtherPage();
    void SkinComboChanged();
    // Runs the rebuild on a worker thread behind the busy box; raises its error.
    void RebuildSortTextsBusy(const QStringList& AChangedWords);

    bool FLoading = false;
};
