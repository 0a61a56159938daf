/*
 * Builds the text export window, which writes the chosen records and fields as delimited lines
 * into one file and previews the first 15. The constructor lays out the destination file, the
 * shared item and field groups, the delimiter, qualifier and field-name options and the preview,
 * and ties the option clicks to rbOptionClick. ExportData has two modes: 1 fills the preview from
 * a plan limited to 15 records; 2 asks before overwriting and writes the whole file on a worker,
 * with progress and a Stop button. acnExportExecute checks and corrects the file name before mode
 * 2, and Options and SetOptions move the controls into a TTextExportOptions and back for the saved
 * settings.
 */
#include "output/FormVeloraExportDataToTXT.h"

#include "data/DataModuleVelora.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmVeloraExportDataToTXT::TfrmVeloraExportDataToTXT(QWidget* AParent)
    : TExportDataWindow(1, AParent)
{
    setObjectName(QStringLiteral("frmVeloraExportDataToTXT"));
    setWindowTitle(QStringLiteral("Export to Text File"));
    setMinimumSize(751, 677);

    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(new QLabel(QStringLiteral("Destination File: "), Body));
    // Starts as ".txt", the same text dbeDestinationFileExit puts back when the field is left
    // empty.
    dbeDestinationFile = ExportEdit(Body, "dbeDestinationFile", QStringLiteral(".txt"));
    destinationRow->addWidget(dbeDestinationFile, 1);
    btnDestinationFile = ExportBrowseButton(Body, "btnDestinationFile");
    destinationRow->addWidget(btnDestinationFile);
    BodyLayout->addLayout(destinationRow);

    CreateItemOptions();
    CreateFieldOptions();
    rbPar41 = ExportRadio(Body, "rbPar41", QStringLiteral("Semicolon (;)"));
    rbPar42 = ExportRadio(Body, "rbPar42", QStringLiteral("Comma (,)"));
    rbPar43 = ExportRadio(Body, "rbPar43", QStringLiteral("Tab"));
    rbPar44 = ExportRadio(Body, "rbPar44", QStringLiteral("Space"));
    rbPar51 = ExportRadio(Body, "rbPar51", QStringLiteral("Double Quote (\")"));
    rbPar52 = ExportRadio(Body, "rbPar52", QStringLiteral("Single Quote (')"));
    rbPar53 = ExportRadio(Body, "rbPar53", QStringLiteral("None"));
    chkFieldNames = new QCheckBox(QStringLiteral("Include Field Names"), Body);
    chkFieldNames->setObjectName(QStringLiteral("chkFieldNames"));

    // The caption's spelling stays as it is; the delimiters, the qualifier and the check box fill
    // row 1 of the grid, below the items, fields and sort groups.
    OptionsGrid->addWidget(
        ExportGroup(Body, QStringLiteral("Delimeters"), { rbPar41, rbPar42, rbPar43, rbPar44 }), 1, 0);
    OptionsGrid->addWidget(ExportGroup(Body, QStringLiteral("Text Qualifier"), { rbPar51, rbPar52, rbPar53 }), 1, 1);
    OptionsGrid->addWidget(chkFieldNames, 1, 2, Qt::AlignTop);
    BodyLayout->addLayout(OptionsGrid);
    // Each list becomes an exclusive group of its own, so choosing "Tab" clears only the other
    // delimiters.
    MakeExclusiveGroups(this, { { rbPar41, rbPar42, rbPar43, rbPar44 }, { rbPar51, rbPar52, rbPar53 } });

    // The 15 matches the limit that ExportData passes to CurrentPlan in mode 1.
    labPreview = new QLabel(QStringLiteral("Preview (15 Items)"), Body);
    BodyLayout->addWidget(labPreview);
    memPreview = new QPlainTextEdit(Body);
    memPreview->setObjectName(QStringLiteral("memPreview"));
    memPreview->setReadOnly(true);
    // No wrapping and both scroll bars always shown, so each record stays on one line of the
    // preview.
    memPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    memPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BodyLayout->addWidget(memPreview, 1);
    FinishWindow();

    connect(dbeDestinationFile, &QLineEdit::editingFinished, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::dbeDestinationFileExit));
    connect(btnDestinationFile, &QToolButton::clicked, this,
        Guarded(this, &TfrmVeloraExportDataToTXT::dbeDestinationFilePropertiesButtonClick));
    // The preview follows the other options too.
    for (QRadioButton* button :
        { rbPar11, rbPar12, rbPar13, rbPar41, rbPar42, rbPar43, rbPar44, rbPar51, rbPar52, rbPar53 })
        connect(button, &QRadioButton::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbOptionClick));
    // Switching field names on or off changes the preview too, so the check box shares the radio
    // buttons' handler.
    connect(chkFieldNames, &QCheckBox::clicked, this, Guarded(this, &TfrmVeloraExportDataToTXT::rbOptionClick));
}

TfrmVeloraExportDataToTXT::~TfrmVeloraExportDataToTXT() = default;

void TfrmVeloraExportDataToTXT::FirstShow()
{
    // The defaults are set first and the preview is built right away, so the window opens with the
    // first records of the hand-over shown.
    SetDefaultOptions();
    ExportData(1);
}

void TfrmVeloraExportDataToTXT::SetDefaultOptions()
{
    MngOptionEvents(1);
    SetDefaultFieldChoices();
    // Defaults: semicolon, double quote, field names on.
    rbPar41->setChecked(true);
    rbPar51->setChecked(true);
    chkFieldNames->setChecked(true);
    MngOptionEvents(0);
}

TTextExportOptions TfrmVeloraExportDataToTXT::Options() const
{
    TTextExportOptions options;
    GetFieldChoices(options);
    // Counted from 1: semicolon 1, comma 2, tab 3, space 4; a group with nothing checked gives 1.
    options.Delimiter = CheckedExportOption({ rbPar41, rbPar42, rbPar43, rbPar44 });
    options.Qualifier = CheckedExportOption({ rbPar51, rbPar52, rbPar53 });
    options.FieldNames = chkFieldNames->isChecked();
    options.Destination = dbeDestinationFile->text();
    return options;
}

void TfrmVeloraExportDataToTXT::SetOptions(const TTextExportOptions& AOptions)
{
    // The events stay off while the options are set, so rbOptionClick does not rebuild the preview
    // for each control that changes; a Delimiter or Qualifier outside its group leaves that group
    // as it was.
    MngOptionEvents(1);
    SetFieldChoices(AOptions);
    CheckExportOption({ rbPar41, rbPar42, rbPar43, rbPar44 }, AOptions.Delimiter);
    CheckExportOption({ rbPar51, rbPar52, rbPar53 }, AOptions.Qualifier);
    chkFieldNames->setChecked(AOptions.FieldNames);
    dbeDestinationFile->setText(AOptions.Destination);
    UpdateFieldButtons();
    MngOptionEvents(0);
}

TExportPlan TfrmVeloraExportDataToTXT::CurrentPlan(int ALimit) const
{
    // Pictures off, since a text line holds only field values.
    return FieldChoicesPlan(ALimit, false);
}

void TfrmVeloraExportDataToTXT::ExportData(int AMode)
{
    // Returns without a word while an export runs or no collection is open; a click during a
    // running export therefore does nothing.
    if (!CanExport())
        return;
    TFbConnection& connection = *DMVelora->ADConnection1;
    // The window is busy from here on; restore undoes that on each way out: the preview, a
    // declined overwrite, the end of the export and an exception.
    BeginExport();
    const auto restore = [this] {
        // Moves back to the first line, so a refilled preview shows from its top.
        memPreview->moveCursor(QTextCursor::Start);
        EndExport();
    };
    TTextExportResult result;
    QString path;
    try {
        // Read on the user-interface thread; the background work below uses only these copies and
        // the connection.
        const TTextExportFormat format = TextExportFormat(Options());
        if (AMode == 1) {
            const TExportPlan plan = CurrentPlan(15);
            QStringList lines;
            // The 15 preview records are read away from the user-interface thread; the lines are
            // joined with line feeds and shown once the reading is done.
            RunInBackground([&] { lines = TextExportLines(connection, plan, format); });
            memPreview->setPlainText(lines.join(QLatin1Char('\n')));
            restore();
            return;
        }

        // acnExportExecute has already put the checked path into the edit; trimmed again here.
        path = dbeDestinationFile->text().trimmed();
        // Declining the overwrite restores the window and writes nothing.
        if (QFileInfo::exists(path)
            && !TMessageService::Confirm(TesResourceString::ExportFileExistsOverwrite(path), this)) {
            restore();
            return;
        }
        const TExportPlan plan = CurrentPlan();
        // RunExport rather than RunBusyExport, because BeginExport has already made the window
        // busy; the progress maximum is the number of checked items in the hand-over.
        RunExport(TesResourceString::ExportingRecords(), ExportItemCount(TExportItems(CheckedItems()), FHandOver),
            [&](std::atomic<qint64>& ACount) {
                result = WriteTextExport(connection, plan, format, path, &FStopRequested, ExportCountSink(ACount));
            });
    } catch (...) {
        // A question or the preview may throw after the window was restored.
        if (FExporting)
            restore();
        // Rethrown once the window is usable again, so the caller still sees the failure.
        throw;
    }
    // Stored before the report, which closes the window after an export that succeeded.
    FLastResult = result;
    restore();
    ReportExportResult(result, path, TesResourceString::ExportStopped(result.Written, path));
}

void TfrmVeloraExportDataToTXT::rbOptionClick()
{
    // While the events are off, the defaults or loaded settings change the controls without the
    // preview being rebuilt for each one.
    if (FOptionEventsOn)
        ExportData(1);
}

void TfrmVeloraExportDataToTXT::acnExportExecute()
{
    // The corrected path is shown in the edit even when it is not valid, so the user sees what was
    // checked; an invalid path warns and puts the focus back into the edit.
    const TTextDestination destination = CheckTextDestination(dbeDestinationFile->text());
    if (destination.Path != dbeDestinationFile->text())
        dbeDestinationFile->setText(destination.Path);
    if (!destination.Valid) {
        TMessageService::Warning(destination.Message, this);
        dbeDestinationFile->setFocus();
        return;
    }
    // Mode 2 writes the whole file.
    ExportData(2);
}

bool TfrmVeloraExportDataToTXT::WriteSettings(const QString& AIniFile, const QString& AName)
{
    return SaveTextExportSettings(AIniFile, AName, Options());
}

bool TfrmVeloraExportDataToTXT::ReadSettings(const QString& AIniFile, const QString& AName)
{
    // Starts from the current options, which LoadTextExportSettings fills from AName; when it
    // fails, the controls stay as they were.
    TTextExportOptions options = Options();
    if (!LoadTextExportSettings(AIniFile, AName, options))
        return false;
    SetOptions(options);
    return true;
}

void TfrmVeloraExportDataToTXT::dbeDestinationFileExit()
{
    // An empty or blank entry gets ".txt" back.
    if (dbeDestinationFile->text().trimmed().isEmpty())
        dbeDestinationFile->setText(QStringLiteral(".txt"));
}

void TfrmVeloraExportDataToTXT::dbeDestinationFilePropertiesButtonClick()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Text File (*.txt)"));
    // ExportData asks before overwriting, so the dialog does not ask a second time.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without settings, the dialog opens in its own default folder.
    if (Settings)
        dialog.setDirectory(Settings->BackupFolder);
    // Only the first selected file is used, trimmed; Cancel leaves the edit as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        dbeDestinationFile->setText(dialog.selectedFiles().first().trimmed());
}
