/*
 * Runs the Load Settings dialog: Execute fills the name list and RunForName returns the chosen
 * name, OK simply accepts, and every show selects the first saved name, so OK never returns a
 * blank when names exist.
 */
#include "output/FormVeloraExportLoadSettings.h"

#include <QComboBox>
#include <QPushButton>

#include <memory>

TfrmVeloraExportLoadSettings::TfrmVeloraExportLoadSettings(QWidget* AParent)
    : TExportSettingsDialog(AParent, QStringLiteral("frmVeloraExportLoadSettings"), QStringLiteral("Load Settings"),
        QStringLiteral("Load settings from:"), false)
{
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmVeloraExportLoadSettings::showEvent(QShowEvent* AEvent)
{
    TExportSettingsDialog::showEvent(AEvent);
    // Nothing is selected when the list is empty, so OK then returns an empty name.
    if (dbeName->count() > 0)
        dbeName->setCurrentIndex(0);
}

QString TfrmVeloraExportLoadSettings::Execute(const QStringList& ANames)
{
    const auto dialog = std::make_unique<TfrmVeloraExportLoadSettings>();
    dialog->dbeName->addItems(ANames);
    return dialog->RunForName();
}
