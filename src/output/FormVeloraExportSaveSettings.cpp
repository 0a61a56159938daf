#include "output/FormVeloraExportSaveSettings.h"

#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "output/ExportText.h"
#include "platform/QuotedStr.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmVeloraExportSaveSettings::TfrmVeloraExportSaveSettings(QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVeloraExportSaveSettings"));
    setWindowTitle(QStringLiteral("Save Settings"));
    labName = new QLabel(QStringLiteral("Save current settings as:"), this);
    dbeName = new QComboBox(this);
    dbeName->setObjectName(QStringLiteral("dbeName"));
    dbeName->setEditable(true);
    dbeName->setInsertPolicy(QComboBox::NoInsert);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labName);
    layout->addWidget(dbeName);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmVeloraExportSaveSettings::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(340, sizeHint().height());
}

void TfrmVeloraExportSaveSettings::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        move(main->geometry().center() - rect().center());
    dbeName->setFocus();
}

QString TfrmVeloraExportSaveSettings::SettingsFile() const
{
    if (!Settings)
        return QString();
    if (FExportType == 1)
        return Settings->IniExportTXTUserSettings;
    if (FExportType == 2)
        return Settings->IniExportHTMLUserSettings;
    return QString();
}

void TfrmVeloraExportSaveSettings::btnOKClick()
{
    const QString file = SettingsFile();
    if (file.isEmpty())
        return;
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
    dialog->dbeName->setCurrentText(QString());
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->dbeName->currentText().trimmed();
}
