/*
 * Runs the first-start choice between creating a collection database and opening an existing one.
 * The two radio buttons enable only the matching path box and browse button; OK then asks about
 * sample data, creates and opens the file, or only opens the chosen file. FbOK records success,
 * and done() turns every way of closing into Accepted or Rejected from it alone. On each
 * programmatic show the new-file box is reset to the default path and its folder is created. The
 * data-language combo is filled from the data module but kept hidden.
 */
#include "shell/FormVeloraDlgStartSelectDatabase.h"

#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDatabaseOpen.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* NewBrowseButton(const QString& AName, QWidget* AParent)
{
    // Each browse button is named by AName and shows "..." as its text.
    auto* button = NewNamed<QToolButton>(AName, AParent);
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

TfrmVeloraDlgStartSelectDatabase::TfrmVeloraDlgStartSelectDatabase(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraDlgStartSelectDatabase"));
    setWindowTitle(TesResourceString::WelcomeCaption());
    // A fixed frame without system buttons: the dialog ends through OK or Close only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    cxLabel1 = NewNamedLabel(QStringLiteral("cxLabel1"), TesResourceString::ThankYouForInstalling(), this);
    QFont titleFont = cxLabel1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    cxLabel1->setFont(titleFont);
    cxLabel2 = NewNamedLabel(QStringLiteral("cxLabel2"), QStringLiteral("Choose your Language"), this);
    cxLabel4 = NewNamedLabel(QStringLiteral("cxLabel4"), QStringLiteral("Application Language:"), this);
    cbAplicationLanguage = new QComboBox(this);
    cbAplicationLanguage->setObjectName(QStringLiteral("cbAplicationLanguage"));
    cbAplicationLanguage->addItem(QStringLiteral("Sorry Only English Available"));
    cxLabel5 = NewNamedLabel(QStringLiteral("cxLabel5"), QStringLiteral("Nimbo Data Language:"), this);
    cbNimboLanguage = new QComboBox(this);
    cbNimboLanguage->setObjectName(QStringLiteral("cbNimboLanguage"));
    // Hidden from the start, although FillLanguages still fills the combo.
    cxLabel5->hide();
    cbNimboLanguage->hide();
    cxLabel3 = NewNamedLabel(QStringLiteral("cxLabel3"), QStringLiteral("Database"), this);
    QFont boldFont = cxLabel3->font();
    boldFont.setBold(true);
    cxLabel2->setFont(boldFont);
    cxLabel3->setFont(boldFont);

    rbDatabaseCreate = new QRadioButton(QStringLiteral("Create New Database"), this);
    rbDatabaseCreate->setObjectName(QStringLiteral("rbDatabaseCreate"));
    dbeNewDatabase = new QLineEdit(this);
    dbeNewDatabase->setObjectName(QStringLiteral("dbeNewDatabase"));
    btnNewDatabaseBrowse = NewBrowseButton(QStringLiteral("btnNewDatabaseBrowse"), this);
    rbDatabaseOpen = new QRadioButton(QStringLiteral("Open Existing Database"), this);
    rbDatabaseOpen->setObjectName(QStringLiteral("rbDatabaseOpen"));
    dbeOpenDatabase = new QLineEdit(this);
    dbeOpenDatabase->setObjectName(QStringLiteral("dbeOpenDatabase"));
    btnOpenDatabaseBrowse = NewBrowseButton(QStringLiteral("btnOpenDatabaseBrowse"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* grid = new QGridLayout;
    grid->addWidget(cxLabel4, 0, 0);
    grid->addWidget(cbAplicationLanguage, 0, 1, 1, 2);
    grid->addWidget(cxLabel5, 1, 0);
    grid->addWidget(cbNimboLanguage, 1, 1, 1, 2);
    auto* databaseGrid = new QGridLayout;
    databaseGrid->addWidget(rbDatabaseCreate, 0, 0, 1, 2);
    databaseGrid->addWidget(dbeNewDatabase, 1, 0);
    databaseGrid->addWidget(btnNewDatabaseBrowse, 1, 1);
    databaseGrid->addWidget(rbDatabaseOpen, 2, 0, 1, 2);
    databaseGrid->addWidget(dbeOpenDatabase, 3, 0);
    databaseGrid->addWidget(btnOpenDatabaseBrowse, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxLabel1);
    layout->addSpacing(12);
    layout->addWidget(cxLabel2);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addWidget(cxLabel3);
    layout->addLayout(databaseGrid);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // Only the button that becomes checked acts; the unchecking signal of the other button in the
    // same exclusive group is ignored, so each switch calls SetCreateChosen once.
    connect(rbDatabaseCreate, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            SetCreateChosen(true);
    });
    connect(rbDatabaseOpen, &QRadioButton::toggled, this, [this](bool AChecked) {
        if (AChecked)
            SetCreateChosen(false);
    });
    connect(btnNewDatabaseBrowse, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraDlgStartSelectDatabase::dbeNewDatabaseBrowse));
    connect(btnOpenDatabaseBrowse, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraDlgStartSelectDatabase::dbeOpenDatabaseBrowse));
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDlgStartSelectDatabase::btnOKClick));
    connect(btnClose, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraDlgStartSelectDatabase::btnCloseClick));

    // The toggle lambdas are already connected, so checking the button also fires them.
    rbDatabaseCreate->setChecked(true);
    // Sets the enabled states explicitly as well, so they hold even if setChecked raised no
    // toggled signal.
    SetCreateChosen(true);
    FillLanguages();
}

void TfrmVeloraDlgStartSelectDatabase::FillLanguages()
{
    // With no data module, or a language dataset that is not open, the hidden combo stays empty.
    if (!DMVelora)
        return;
    TDataSet* languages = DMVelora->cdsLanguages;
    if (!languages->Active())
        return;
    // Each row adds NAME_SHOW as the visible text and ID as the item data.
    for (languages->First(); !languages->Eof(); languages->Next())
        cbNimboLanguage->addItem(languages->FieldByName(QStringLiteral("NAME_SHOW"))->AsString(),
            languages->FieldByName(QStringLiteral("ID"))->AsString());
    // Returns the shared dataset's cursor to its first row so other readers find it where it
    // started.
    languages->First();
}

void TfrmVeloraDlgStartSelectDatabase::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only the program's own show resets the path and recentres.
    if (AEvent->spontaneous())
        return;
    // Replaces whatever the box held with the default file on every programmatic show.
    dbeNewDatabase->setText(VeloraDefaultDatabaseFile());
    // mkpath creates any missing parent folders and succeeds if the folder already exists; its
    // result is not checked.
    QDir().mkpath(VeloraDefaultDatabaseFolder());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmVeloraDlgStartSelectDatabase::SetCreateChosen(bool ACreate)
{
    dbeNewDatabase->setEnabled(ACreate);
    btnNewDatabaseBrowse->setEnabled(ACreate);
    dbeOpenDatabase->setEnabled(!ACreate);
    btnOpenDatabaseBrowse->setEnabled(!ACreate);
}

void TfrmVeloraDlgStartSelectDatabase::dbeNewDatabaseBrowse()
{
    // DontConfirmOverwrite because the choice only names a file to create; cancelling returns an
    // empty string and the box keeps its text.
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), DatabaseDialogFolder(),
        TesResourceString::DatabaseFileFilter(), nullptr, QFileDialog::DontConfirmOverwrite)
                               .trimmed();
    if (chosen.isEmpty())
        return;
    // Shows the file name that CreateDatabase would make for this choice; an empty mapping keeps
    // the choice as it was picked.
    const QString file = DatabaseFileForPath(chosen);
    dbeNewDatabase->setText(file.isEmpty() ? chosen : file);
}

void TfrmVeloraDlgStartSelectDatabase::dbeOpenDatabaseBrowse()
{
    const QString chosen
        = QFileDialog::getOpenFileName(this, QString(), DatabaseDialogFolder(), TesResourceString::DatabaseFileFilter())
              .trimmed();
    // Cancelling leaves the previous path in place.
    if (!chosen.isEmpty())
        dbeOpenDatabase->setText(chosen);
}

void TfrmVeloraDlgStartSelectDatabase::btnOKClick()
{
    if (rbDatabaseCreate->isChecked()) {
        const QString typed = dbeNewDatabase->text().trimmed();
        // Asked before any file is made, so a cancelled question creates nothing.
        const int answer = TMessageService::Show(
            TMsgDlgType::mtConfirmation, TesResourceString::AddSampleDataQuestion(), mbYes | mbNo, this);
        // Neither answer: the question was taken away because the program is ending.
        if (answer != mrYes && answer != mrNo)
            return;
        const bool sampleData = answer == mrYes;
        // The file CreateDatabase makes for the typed path; with a blank box both routines
        // ask, the second one for the file to open.
        const QString created = typed.isEmpty() ? QString() : DatabaseFileForPath(typed);
        // The && opens only after a successful create; if either step fails, the box is reset to
        // the default path and the dialog stays open.
        if (CreateDatabase(typed, sampleData) && OpenDatabase(created)) {
            // FbOK must be set before accept, because done() reads it to pick the result; in the
            // other order accept would close as Rejected.
            FbOK = true;
            accept();
            return;
        }
        dbeNewDatabase->setText(VeloraDefaultDatabaseFile());
        return;
    }
    // The open path is passed as typed, without trimming.
    if (OpenDatabase(dbeOpenDatabase->text())) {
        FbOK = true;
        accept();
        return;
    }
    // After a failed open the dialog switches back to creating, which through the toggle lambda
    // re-enables the new-file box that the next line fills.
    rbDatabaseCreate->setChecked(true);
    dbeNewDatabase->setText(VeloraDefaultDatabaseFile());
}

void TfrmVeloraDlgStartSelectDatabase::btnCloseClick()
{
    // Cleared so that done() reports Rejected.
    FbOK = false;
    reject();
}

void TfrmVeloraDlgStartSelectDatabase::done(int AResult)
{
    Q_UNUSED(AResult);
    // AResult is ignored: accept() with FbOK false still rejects, and any close with FbOK true
    // accepts.
    QDialog::done(FbOK ? QDialog::Accepted : QDialog::Rejected);
}
