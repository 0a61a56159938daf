#include "output/FormVeloraExportLoadSettings.h"

#include "framework/TesMainWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmVeloraExportLoadSettings::TfrmVeloraExportLoadSettings(QWidget* AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmVeloraExportLoadSettings"));
    setWindowTitle(QStringLiteral("Load Settings"));
    labName = new QLabel(QStringLiteral("Load settings from:"), this);
    dbeName = new QComboBox(this);
    dbeName->setObjectName(QStringLiteral("dbeName"));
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
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(340, sizeHint().height());
}

void TfrmVeloraExportLoadSettings::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr)
        move(main->geometry().center() - rect().center());
    if (dbeName->count() > 0)
        dbeName->setCurrentIndex(0);
    dbeName->setFocus();
}

QString TfrmVeloraExportLoadSettings::Execute(const QStringList& ANames)
{
    const auto dialog = std::make_unique<TfrmVeloraExportLoadSettings>();
    dialog->dbeName->addItems(ANames);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->dbeName->currentText().trimmed();
}
