/*
 * Runs the Save Settings dialog: Execute lists the saved names with an empty text, and OK goes
 * through btnOKClick, which accepts only after the settings file is known, the name is not blank,
 * ValidExportSettingsName allows it, and an existing section of that name may be replaced. A
 * refused name keeps the dialog open with the focus back on the name box.
 */
#include "output/FormVeloraExportSaveSettings.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesResourceString.h"
#include "output/ExportText.h"
#include "platform/QuotedStr.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QPushButton>

#include <memory>

TfrmVeloraExportSaveSettings::TfrmVeloraExportSaveSettings(QWidget* AParent)
    : TExportSettingsDialog(AParent, QStringLiteral("frmVeloraExportSaveSettings"), QStringLiteral("Save Settings"),
        QStringLiteral("Save current settings as:"), true)
{
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportSaveSettings::btnOKClick));
}

void TfrmVeloraExportSaveSettings::btnOKClick()
{
    // When FExportType gives no settings file, OK does nothing and the dialog stays open.
    const QString file = ExportSettingsFile(FExportType);
    if (file.isEmpty())
        return;
    // Surrounding blanks are dropped, so "  Daily " is checked and returned as "Daily".
    const QString name = dbeName->currentText().trimmed();
    if (name.isEmpty()) {
        dbeName->setFocus();
        return;
    }
    // A name that cannot be a section would be saved under another name, or not found again.
    if (!ValidExportSettingsName(name)) {
        TMessageService::Warning(TesResourceString::ExportSettingNameRefused(name), this);
        dbeName->setFocus();
        return;
    }
    // The settings file is opened only to check for the section; a No keeps the dialog open to
    // change the name.
    if (TIniFile(file).SectionExists(name)
        && !TMessageService::Confirm(QuotedStr(name) + QStringLiteral(" already exists. Replace it?"), this)) {
        dbeName->setFocus();
        return;
    }
    accept();
}

QString TfrmVeloraExportSaveSettings::Execute(int AExportType, const QStringList& ANames)
{
    const auto dialog = std::make_unique<TfrmVeloraExportSaveSettings>();
    dialog->FExportType = AExportType;
    dialog->dbeName->addItems(ANames);
    // The text is emptied after the list is filled, so a new name is typed instead of the first
    // saved one being proposed.
    dialog->dbeName->setCurrentText(QString());
    return dialog->RunForName();
}
