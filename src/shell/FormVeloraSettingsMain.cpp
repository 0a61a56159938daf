/*
 * Presents the application settings in a four-tab dialog and moves values between a TSettings
 * record and its controls. The constructor builds the pages, wires the buttons through Guarded,
 * and fills the controls from the global Settings with LoadControls. ApplySettings writes the
 * controls into a copy of Settings, rebuilds stored sort texts when the omit-word list changed,
 * commits the copy, then saves through the host's UserSettingsHost. Changing the colour scheme or
 * ribbon style previews the skin on the host window at once. Cancelling reverts the host to the
 * skin in Settings, and OK also reports a changed currency.
 */
#include "shell/FormVeloraSettingsMain.h"

#include "data/DataModuleVelora.h"
#include "data/VeloraSortTextRebuild.h"
#include "framework/FormVeloraDlgLoadingMsgOnly.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/TesUserSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/RibbonStyle.h"
#include "platform/ui/WaitCursor.h"
#include "shell/VeloraUpdateCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Selects the item whose data equals AValue. A value that no item carries, such as a colour scheme
// of 7, falls back to the first item instead of leaving the combo without a selection.
void SelectData(QComboBox* ACombo, int AValue)
{
    const int LIndex = ACombo->findData(AValue);
    ACombo->setCurrentIndex(LIndex >= 0 ? LIndex : 0);
}

// Reads the current item's data as an integer. With no current item, the data is an invalid
// QVariant and toInt gives 0.
int ComboValue(const QComboBox* ACombo)
{
    return ACombo->currentData().toInt();
}

} // namespace

// FCurrency keeps the currency in force when the dialog opened, so btnOKClick can tell whether it
// changed. All four pages must be built before the connect calls, which use the controls the pages
// create. LoadControls comes last, so its combo changes reach handlers that are already wired and
// are kept from previewing through FLoading.
TfrmVeloraSettings::TfrmVeloraSettings(IVeloraSettingsHost* AMainForm, QWidget* AOwner)
    : QDialog(AOwner)
    , FfrmVeloraMain(AMainForm)
{
    setObjectName(QStringLiteral("frmVeloraSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    FCurrency = Settings != nullptr ? Settings->Currency : QString();

    pcSettings = Named(new QTabWidget(this), "pcSettings");
    pcSettings->addTab(CreateGeneralPage(), QStringLiteral("General"));
    pcSettings->addTab(CreateSortingPage(), QStringLiteral("Sorting"));
    pcSettings->addTab(CreateDirectoriesPage(), QStringLiteral("Directories"));
    pcSettings->addTab(CreateOtherPage(), QStringLiteral("Other"));
    pcSettings->setCurrentIndex(0);

    btnRestoreDefaults = Named(new QPushButton(QStringLiteral("Restore Defaults"), this), "btnRestoreDefaults");
    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnApply = Named(new QPushButton(QStringLiteral("Apply"), this), "btnApply");
    btnOK->setDefault(true);
    auto* LButtons = new QHBoxLayout;
    LButtons->addWidget(btnRestoreDefaults);
    LButtons->addStretch(1);
    LButtons->addWidget(btnOK);
    LButtons->addWidget(btnCancel);
    LButtons->addWidget(btnApply);
    auto* LLayout = new QVBoxLayout(this);
    LLayout->addWidget(pcSettings, 1);
    LLayout->addLayout(LButtons);

    connect(btnRestoreDefaults, &QPushButton::clicked, this, Guarded([this] { btnRestoreDefaultsClick(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
    connect(btnApply, &QPushButton::clicked, this, Guarded([this] { btnApplyClick(); }));
    connect(btnSortOmitWordAdd, &QPushButton::clicked, this, Guarded([this] { btnSortOmitWordAddClick(); }));
    connect(dbeSortOmitWords, &QLineEdit::returnPressed, this, Guarded([this] { btnSortOmitWordAddClick(); }));
    connect(btnSortOmitWordRemove, &QPushButton::clicked, this, Guarded([this] { btnSortOmitWordRemoveClick(); }));
    connect(btnCheckUpdate, &QPushButton::clicked, this, Guarded([this] { btnCheckUpdateClick(); }));
    connect(btnDatabaseFolder, &QToolButton::clicked, this, Guarded([this] { BrowseFolder(dbeDatabaseFolder); }));
    connect(btnBackupFolder, &QToolButton::clicked, this, Guarded([this] { BrowseFolder(dbeBackupFolder); }));
    // Both skin combos share one handler, which previews only while FLoading is false.
    connect(
        cbColorSheme, qOverload<int>(&QComboBox::currentIndexChanged), this, Guarded([this] { SkinComboChanged(); }));
    connect(
        cbRibbonStyle, qOverload<int>(&QComboBox::currentIndexChanged), this, Guarded([this] { SkinComboChanged(); }));

    if (Settings != nullptr)
        LoadControls(*Settings);
}

// The colour combo carries values 1 to 3 as item data, each with a preview icon drawn for style 2.
// The ribbon-style combo carries 1 and 2, and the update combo 1 to 4. SelectData matches these
// values and ComboValue returns them, so they are the numbers stored in TSettings. The single
// language item carries no data.
QWidget* TfrmVeloraSettings::CreateGeneralPage()
{
    auto* LPage = Named(new QWidget(this), "tsGeneral");

    auto* LLocalization = Named(new QGroupBox(QStringLiteral("Localization"), LPage), "grpLocalization");
    cbApplicationLanguage = Named(new QComboBox(LLocalization), "cbApplicationLanguage");
    cbApplicationLanguage->addItem(QStringLiteral("Sorry Only English Available"));
    cbColorSheme = Named(new QComboBox(LLocalization), "cbColorSheme");
    const char* const LColors[] = { "Blue", "Silver", "Black" };
    // LColor runs from 1 to 3 and picks its caption at LColor - 1, so value 1 takes LColors[0].
    for (int LColor = 1; LColor <= 3; ++LColor)
        cbColorSheme->addItem(
            QIcon(PaintColorSchemePreview(ColorSchemeNameOf(2, LColor), TRibbonStyle::rs2010, QSize(32, 20))),
            QLatin1String(LColors[LColor - 1]), LColor);
    dbeCurrency = Named(new QLineEdit(LLocalization), "dbeCurrency");
    auto* LLocalizationForm = new QFormLayout(LLocalization);
    LLocalizationForm->addRow(QStringLiteral("Application Language:"), cbApplicationLanguage);
    LLocalizationForm->addRow(QStringLiteral("Color Scheme:"), cbColorSheme);
    LLocalizationForm->addRow(QStringLiteral("Currency:"), dbeCurrency);

    auto* LLayoutGroup = Named(new QGroupBox(QStringLiteral("Application Layout"), LPage), "grpApplicationLayout");
    cbRibbonStyle = Named(new QComboBox(LLayoutGroup), "cbRibbonStyle");
    cbRibbonStyle->addItem(QStringLiteral("Office 2007"), 1);
    cbRibbonStyle->addItem(QStringLiteral("Office 2010"), 2);
    imgSkinPreview = Named(new QLabel(LLayoutGroup), "imgSkinPreview");
    auto* LLayoutForm = new QFormLayout(LLayoutGroup);
    LLayoutForm->addRow(QStringLiteral("Ribbon Style:"), cbRibbonStyle);
    LLayoutForm->addRow(QString(), imgSkinPreview);

    auto* LUpdate = Named(new QGroupBox(QStringLiteral("Update"), LPage), "grpUpdate");
    cbCheckUpdate = Named(new QComboBox(LUpdate), "cbCheckUpdate");
    cbCheckUpdate->addItem(QStringLiteral("Always"), 1);
    cbCheckUpdate->addItem(QStringLiteral("Once a week"), 2);
    cbCheckUpdate->addItem(QStringLiteral("Once a month"), 3);
    cbCheckUpdate->addItem(QStringLiteral("Never"), 4);
    btnCheckUpdate = Named(new QPushButton(QStringLiteral("Check for Update ..."), LUpdate), "btnCheckUpdate");
    auto* LUpdateForm = new QFormLayout(LUpdate);
    LUpdateForm->addRow(QStringLiteral("Automatically Check for Update:"), cbCheckUpdate);
    LUpdateForm->addRow(QString(), btnCheckUpdate);

    auto* LLayout = new QVBoxLayout(LPage);
    LLayout->addWidget(LLocalization);
    LLayout->addWidget(LLayoutGroup);
    LLayout->addWidget(LUpdate);
    LLayout->addStretch(1);
    return LPage;
}

// The omit-word entry sits on one row with Add and Remove beside it, and the list below gets the
// stretch so it grows with the dialog.
QWidget* TfrmVeloraSettings::CreateSortingPage()
{
    auto* LPage = Named(new QWidget(this), "tsSorting");

    auto* LFields = Named(new QGroupBox(QStringLiteral("Fields"), LPage), "grpFields");
    chkSortName = Named(new QCheckBox(QStringLiteral("Name"), LFields), "chkSortName");
    chkSortSeries = Named(new QCheckBox(QStringLiteral("Series"), LFields), "chkSortSeries");
    dbeSortOmitWords = Named(new QLineEdit(LFields), "dbeSortOmitWords");
    btnSortOmitWordAdd = Named(new QPushButton(QStringLiteral("Add"), LFields), "btnSortOmitWordAdd");
    btnSortOmitWordRemove = Named(new QPushButton(QStringLiteral("Remove"), LFields), "btnSortOmitWordRemove");
    lsSortOmitWords = Named(new QListWidget(LFields), "lsSortOmitWords");
    auto* LEntry = new QHBoxLayout;
    LEntry->addWidget(dbeSortOmitWords, 1);
    LEntry->addWidget(btnSortOmitWordAdd);
    LEntry->addWidget(btnSortOmitWordRemove);
    auto* LFieldsLayout = new QVBoxLayout(LFields);
    LFieldsLayout->addWidget(chkSortName);
    LFieldsLayout->addWidget(chkSortSeries);
    LFieldsLayout->addWidget(new QLabel(QStringLiteral("Omit the following words when sorting:"), LFields));
    LFieldsLayout->addLayout(LEntry);
    LFieldsLayout->addWidget(lsSortOmitWords, 1);

    auto* LOther = Named(new QGroupBox(QStringLiteral("Other"), LPage), "grpSortOther");
    chkSortCatalog = Named(new QCheckBox(QStringLiteral("Sort Catalog Codes as Numbers"), LOther), "chkSortCatalog");
    auto* LOtherLayout = new QVBoxLayout(LOther);
    LOtherLayout->addWidget(chkSortCatalog);

    auto* LLayout = new QVBoxLayout(LPage);
    LLayout->addWidget(LFields, 1);
    LLayout->addWidget(LOther);
    return LPage;
}

QWidget* TfrmVeloraSettings::CreateDirectoriesPage()
{
    auto* LPage = Named(new QWidget(this), "tsDirectories");
    // Puts an edit and its browse button on one row, with the edit taking the spare width.
    auto LFolderRow = [](QLineEdit* AEdit, QToolButton* AButton) {
        AButton->setText(QStringLiteral("..."));
        auto* LRow = new QHBoxLayout;
        LRow->addWidget(AEdit, 1);
        LRow->addWidget(AButton);
        return LRow;
    };

    auto* LDatabase = Named(new QGroupBox(QStringLiteral("Database"), LPage), "grpDatabase");
    dbeDatabaseFolder = Named(new QLineEdit(LDatabase), "dbeDatabaseFolder");
    btnDatabaseFolder = Named(new QToolButton(LDatabase), "btnDatabaseFolder");
    dbeBackupFolder = Named(new QLineEdit(LDatabase), "dbeBackupFolder");
    btnBackupFolder = Named(new QToolButton(LDatabase), "btnBackupFolder");
    auto* LDatabaseForm = new QFormLayout(LDatabase);
    LDatabaseForm->addRow(QStringLiteral("Database Folder:"), LFolderRow(dbeDatabaseFolder, btnDatabaseFolder));
    LDatabaseForm->addRow(QStringLiteral("Backup Folder:"), LFolderRow(dbeBackupFolder, btnBackupFolder));

    auto* LUser = Named(new QGroupBox(QStringLiteral("User"), LPage), "grpUser");
    dbeUserStuffPath = Named(new QLineEdit(LUser), "dbeUserStuffPath");
    // The settings folder is shown read-only, so StoreControls writes it back exactly as loaded.
    dbeUserStuffPath->setReadOnly(true);
    auto* LUserForm = new QFormLayout(LUser);
    LUserForm->addRow(QStringLiteral("Settings Folder:"), dbeUserStuffPath);
    // Room for an ordinary path; a longer one shows its beginning (see ShowPathStart) and
    // tells the whole in its tool tip.
    for (QLineEdit* folder : { dbeDatabaseFolder, dbeBackupFolder, dbeUserStuffPath }) {
        folder->setMinimumWidth(folder->fontMetrics().averageCharWidth() * 56);
        // The tool tip follows every text change, whether typed, loaded or chosen in BrowseFolder,
        // so it shows the full path even when the edit shows only its start.
        connect(folder, &QLineEdit::textChanged, folder, [folder](const QString& AText) { folder->setToolTip(AText); });
    }

    auto* LLayout = new QVBoxLayout(LPage);
    LLayout->addWidget(LDatabase);
    LLayout->addWidget(LUser);
    LLayout->addStretch(1);
    return LPage;
}

// Each check box maps to one TSettings flag, read in LoadControls and written in StoreControls.
QWidget* TfrmVeloraSettings::CreateOtherPage()
{
    auto* LPage = Named(new QWidget(this), "tsOther");

    auto* LConfirm = Named(new QGroupBox(QStringLiteral("Ask for confirmation"), LPage), "grpConfirmation");
    chkConformationDelete
        = Named(new QCheckBox(QStringLiteral("When deleting items"), LConfirm), "chkConformationDelete");
    chkConformationCloseApplication
        = Named(new QCheckBox(QStringLiteral("When closing application"), LConfirm), "chkConformationCloseApplication");
    chkConformationEditingOneByOne
        = Named(new QCheckBox(QStringLiteral("When editing one by one (using left - right)"), LConfirm),
            "chkConformationEditingOneByOne");
    auto* LConfirmLayout = new QVBoxLayout(LConfirm);
    LConfirmLayout->addWidget(chkConformationDelete);
    LConfirmLayout->addWidget(chkConformationCloseApplication);
    LConfirmLayout->addWidget(chkConformationEditingOneByOne);

    auto* LStartup = Named(new QGroupBox(QStringLiteral("On Startup "), LPage), "grpStartup");
    chkStartHomeModule
        = Named(new QCheckBox(QStringLiteral("Always show Home module"), LStartup), "chkStartHomeModule");
    auto* LStartupLayout = new QVBoxLayout(LStartup);
    LStartupLayout->addWidget(chkStartHomeModule);

    auto* LEditing = Named(new QGroupBox(QStringLiteral("Editing in table view"), LPage), "grpTableEditing");
    chkEnableStatusEdit
        = Named(new QCheckBox(QStringLiteral("Enable status editing"), LEditing), "chkEnableStatusEdit");
    chkEnableColumnEdit
        = Named(new QCheckBox(QStringLiteral("Enable column editing"), LEditing), "chkEnableColumnEdit");
    auto* LEditingLayout = new QVBoxLayout(LEditing);
    LEditingLayout->addWidget(chkEnableStatusEdit);
    LEditingLayout->addWidget(chkEnableColumnEdit);

    auto* LLayout = new QVBoxLayout(LPage);
    LLayout->addWidget(LConfirm);
    LLayout->addWidget(LStartup);
    LLayout->addWidget(LEditing);
    LLayout->addStretch(1);
    return LPage;
}

// ASettings is either Settings itself or the defaults copy from btnRestoreDefaultsClick. The
// preview pixmap is drawn at the end from the combos after SelectData has run, so a value missing
// from a combo previews as that combo's first item.
void TfrmVeloraSettings::LoadControls(const TSettings& ASettings)
{
    // Loading must never preview a skin: the combos' handlers look at this flag.
    FLoading = true;
    SelectData(cbColorSheme, ASettings.ColorScheme);
    dbeCurrency->setText(ASettings.Currency);
    SelectData(cbRibbonStyle, ASettings.RibbonStyle);
    SelectData(cbCheckUpdate, ASettings.CheckUpdate);
    chkSortName->setChecked(ASettings.SortName);
    chkSortSeries->setChecked(ASettings.SortSeries);
    lsSortOmitWords->clear();
    lsSortOmitWords->addItems(ASettings.SortOmitWord);
    chkSortCatalog->setChecked(ASettings.SortCatalogNoAsInteger);
    dbeDatabaseFolder->setText(ASettings.DatabaseFolder);
    dbeBackupFolder->setText(ASettings.BackupFolder);
    dbeUserStuffPath->setText(ASettings.UserStuffPath);
    for (QLineEdit* folder : { dbeDatabaseFolder, dbeBackupFolder, dbeUserStuffPath })
        ShowPathStart(folder);
    chkConformationDelete->setChecked(ASettings.ConformationDelete);
    chkConformationCloseApplication->setChecked(ASettings.ConformationCloseApplication);
    chkConformationEditingOneByOne->setChecked(ASettings.ConformationEditingOneByOne);
    chkStartHomeModule->setChecked(ASettings.StartHomeModule);
    chkEnableStatusEdit->setChecked(ASettings.MainDataStatusEdit);
    chkEnableColumnEdit->setChecked(ASettings.MainDataSetDblClickTableEdit);
    // The scheme name takes its style from the ribbon combo, the same way StoreControls derives
    // ColorSchemeName, so the preview shows exactly what would be stored.
    imgSkinPreview->setPixmap(
        PaintColorSchemePreview(ColorSchemeNameOf(ComboValue(cbRibbonStyle), ComboValue(cbColorSheme)),
            RibbonStyleFromName(RibbonStyleNameOf(ComboValue(cbRibbonStyle)))));
    FLoading = false;
}

// Writes every control into ASettings. The two name fields are derived from the combo values just
// written, so RibbonStyleName and ColorSchemeName agree with RibbonStyle and ColorScheme. Both
// language fields get a fixed value whatever the language combo shows.
void TfrmVeloraSettings::StoreControls(TSettings& ASettings) const
{
    ASettings.ApplicationLanguage = QStringLiteral("en");
    ASettings.NimboLanguage = QStringLiteral("en");
    ASettings.Currency = dbeCurrency->text();
    ASettings.ColorScheme = ComboValue(cbColorSheme);
    ASettings.RibbonStyle = ComboValue(cbRibbonStyle);
    ASettings.RibbonStyleName = RibbonStyleNameOf(ASettings.RibbonStyle);
    ASettings.ColorSchemeName = ColorSchemeNameOf(ASettings.RibbonStyle, ASettings.ColorScheme);
    ASettings.CheckUpdate = ComboValue(cbCheckUpdate);
    ASettings.SortName = chkSortName->isChecked();
    ASettings.SortSeries = chkSortSeries->isChecked();
    ASettings.SortCatalogNoAsInteger = chkSortCatalog->isChecked();
    ASettings.SortOmitWord = OmitWords();
    ASettings.DatabaseFolder = dbeDatabaseFolder->text();
    ASettings.BackupFolder = dbeBackupFolder->text();
    ASettings.UserStuffPath = dbeUserStuffPath->text();
    ASettings.ConformationDelete = chkConformationDelete->isChecked();
    ASettings.ConformationCloseApplication = chkConformationCloseApplication->isChecked();
    ASettings.ConformationEditingOneByOne = chkConformationEditingOneByOne->isChecked();
    ASettings.StartHomeModule = chkStartHomeModule->isChecked();
    ASettings.MainDataStatusEdit = chkEnableStatusEdit->isChecked();
    ASettings.MainDataSetDblClickTableEdit = chkEnableColumnEdit->isChecked();
}

// Returns the list's words top to bottom, and an empty list gives an empty QStringList.
QStringList TfrmVeloraSettings::OmitWords() const
{
    QStringList LWords;
    for (int LRow = 0; LRow < lsSortOmitWords->count(); ++LRow)
        LWords.append(lsSortOmitWords->item(LRow)->text());
    return LWords;
}

// Returns false with nothing changed when Settings is null. Otherwise it builds the new record on
// a copy, so Settings is replaced only after the rebuild step has passed. The rebuild runs only
// when ChangedSortOmitWords reports words and the connection is open. Without a connection, the
// new words are committed and no sort texts are rebuilt.
bool TfrmVeloraSettings::ApplySettings()
{
    if (Settings == nullptr)
        return false;
    TSettings LNew = *Settings;
    StoreControls(LNew);

    const QStringList LChanged = ChangedSortOmitWords(Settings->SortOmitWord, LNew.SortOmitWord);
    const bool LConnected = DMVelora != nullptr && DMVelora->ADConnection1->Connected();
    if (!LChanged.isEmpty() && LConnected) {
        const QStringList LOldWords = Settings->SortOmitWord;
        // The rebuild reads the new words from Settings; they stay only when it succeeded.
        Settings->SortOmitWord = LNew.SortOmitWord;
        try {
            RebuildSortTextsBusy(LChanged);
        } catch (const std::exception& LError) {
            // On failure Settings gets its old words back and the error is shown. Nothing else is
            // committed, and the controls keep their unsaved values for another try.
            Settings->SortOmitWord = LOldWords;
            TMessageService::Error(QString::fromUtf8(LError.what()), this);
            return false;
        }
    }

    *Settings = LNew;
    if (FfrmVeloraMain != nullptr) {
        try {
            // gaSave through the host writes the settings. Only EIniError is caught and reported
            // here.
            MngUserSettings(gaSave, FfrmVeloraMain->UserSettingsHost());
        } catch (const EIniError& LError) {
            // Settings hold the new values and the sort texts match them; the file follows
            // at the next save.
            TMessageService::Error(LError.Message(), this);
            return false;
        }
    }
    return true;
}

// The loading box, wait cursor and disabled controls are all locals, so they last exactly as long
// as this call. The lambda captures the connection pointer and its own copy of the changed word
// list.
void TfrmVeloraSettings::RebuildSortTextsBusy(const QStringList& AChangedWords)
{
    TFbConnection* LConnection = DMVelora->ADConnection1;
    TfrmVeloraDlgLoadingMsgOnly LBox(this);
    LBox.setObjectName(QStringLiteral("frmVeloraDlgLoadingMsgOnly"));
    LBox.labStatus->setText(TesResourceString::UpdatingRecords());
    // The box says what the work is, so no loading box of a busy scope.
    const TWaitCursor LWait;
    const TDisabledFormControls LDisabled(this);
    LBox.ShowBusy();
    RunInBackground([LConnection, AChangedWords] { RebuildSortTexts(LConnection, AChangedWords); });
}

// Draws the preview from the combos and sends the same scheme and style names to the host, so the
// main window shows choices that are not yet applied. For example, style 1 with scheme 2 gives
// ColorSchemeNameOf(1, 2) to both the label and the host. reject undoes this through
// PreviewSkinFromSettings.
void TfrmVeloraSettings::PreviewSkinFromControls()
{
    const int LStyle = ComboValue(cbRibbonStyle);
    const QString LScheme = ColorSchemeNameOf(LStyle, ComboValue(cbColorSheme));
    imgSkinPreview->setPixmap(PaintColorSchemePreview(LScheme, RibbonStyleFromName(RibbonStyleNameOf(LStyle))));
    if (FfrmVeloraMain != nullptr)
        FfrmVeloraMain->PreviewSkin(LScheme, RibbonStyleNameOf(LStyle));
}

// Returns the host to the skin held in Settings, so only applied values survive a cancel. It does
// nothing without a host or Settings.
void TfrmVeloraSettings::PreviewSkinFromSettings()
{
    if (FfrmVeloraMain != nullptr && Settings != nullptr)
        FfrmVeloraMain->PreviewSkin(
            ColorSchemeNameOf(Settings->RibbonStyle, Settings->ColorScheme), RibbonStyleNameOf(Settings->RibbonStyle));
}

void TfrmVeloraSettings::SkinComboChanged()
{
    if (!FLoading)
        PreviewSkinFromControls();
}

void TfrmVeloraSettings::btnApplyClick()
{
    ApplySettings();
}

// The dialog closes only when ApplySettings succeeded, so a failed rebuild or save keeps it open.
// FCurrency is compared with the committed Settings, so a currency committed earlier with Apply is
// still reported on OK.
void TfrmVeloraSettings::btnOKClick()
{
    if (!ApplySettings())
        return;
    if (Settings->Currency != FCurrency && FfrmVeloraMain != nullptr)
        FfrmVeloraMain->CurrencyChanged();
    accept();
}

void TfrmVeloraSettings::btnCancelClick()
{
    reject();
}

// OK closes through accept, not through here, so an accepted dialog keeps the previewed skin,
// which by then matches the applied Settings.
void TfrmVeloraSettings::reject()
{
    // Escape and the close box cancel too: the main window goes back to the skin it has.
    PreviewSkinFromSettings();
    QDialog::reject();
}

void TfrmVeloraSettings::btnRestoreDefaultsClick()
{
    if (Settings == nullptr || FfrmVeloraMain == nullptr)
        return;
    // The defaults come from the one place that knows them, on a copy: Settings itself
    // keeps its values until "Apply" or "OK" takes the controls.
    const TSettings LKept = *Settings;
    TSettings LDefaults;
    // gaDefault overwrites the global Settings. The defaults are copied out, and Settings is put
    // back whether the call returns or throws; a throw is passed on after the restore.
    try {
        MngUserSettings(gaDefault, FfrmVeloraMain->UserSettingsHost());
        LDefaults = *Settings;
    } catch (...) {
        *Settings = LKept;
        throw;
    }
    *Settings = LKept;
    // The controls now show the defaults and the host previews them, but nothing is committed
    // until Apply or OK, and Cancel reverts the preview.
    LoadControls(LDefaults);
    PreviewSkinFromControls();
}

// The entry is trimmed, and a word already in the list in any letter case is refused, so " The "
// is not added beside "the". The entry keeps focus with its text selected, ready to be typed over.
// The last row becomes current, which after a successful add is the new word.
void TfrmVeloraSettings::btnSortOmitWordAddClick()
{
    const QString LWord = dbeSortOmitWords->text().trimmed();
    if (!LWord.isEmpty()) {
        if (OmitWords().contains(LWord, Qt::CaseInsensitive))
            TMessageService::Information(TesResourceString::WordAlreadyExists(), this);
        else
            lsSortOmitWords->addItem(LWord);
    }
    if (dbeSortOmitWords->isEnabled()) {
        dbeSortOmitWords->setFocus();
        dbeSortOmitWords->selectAll();
    }
    if (lsSortOmitWords->count() > 0)
        lsSortOmitWords->setCurrentRow(lsSortOmitWords->count() - 1);
}

// Only a row that is both current and selected is removed, so a current row the user deselected
// stays. takeItem hands the item over, which is why it is deleted here.
void TfrmVeloraSettings::btnSortOmitWordRemoveClick()
{
    const int LRow = lsSortOmitWords->currentRow();
    if (LRow < 0 || lsSortOmitWords->currentItem() == nullptr || !lsSortOmitWords->currentItem()->isSelected())
        return;
    delete lsSortOmitWords->takeItem(LRow);
}

void TfrmVeloraSettings::btnCheckUpdateClick()
{
    if (FfrmVeloraMain != nullptr)
        FfrmVeloraMain->CheckForUpdate();
}

// OnChooseFolder, when set, replaces the folder dialog, and either one starts at the edit's
// trimmed text. An empty result means cancel and leaves the edit unchanged. A chosen path gets a
// trailing slash: "/home/a/db" becomes "/home/a/db/", while "/" stays "/".
void TfrmVeloraSettings::BrowseFolder(QLineEdit* AEdit)
{
    const QString LStart = AEdit->text().trimmed();
    const QString LChosen
        = OnChooseFolder ? OnChooseFolder(LStart) : QFileDialog::getExistingDirectory(this, QString(), LStart);
    if (LChosen.isEmpty())
        return;
    AEdit->setText(LChosen.endsWith(QLatin1Char('/')) ? LChosen : LChosen + QLatin1Char('/'));
    ShowPathStart(AEdit);
}

void TfrmVeloraSettings::ShowPathStart(QLineEdit* AEdit)
{
    // A line edit scrolls to its cursor, which setText puts at the end: a long path would
    // show only its last folders. Which disk and folders it starts with matters more.
    AEdit->setCursorPosition(0);
}
