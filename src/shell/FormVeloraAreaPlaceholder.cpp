#include "shell/FormVeloraAreaPlaceholder.h"

#include "framework/TesMainWindow.h"
#include "framework/TesResourceString.h"

#include <QLabel>
#include <QVBoxLayout>

TfrmVeloraAreaPlaceholder::TfrmVeloraAreaPlaceholder(
    const QString& AObjectName, const QString& AAreaCaption, QWidget* AOwner)
    : TTesTDIChildForm(AOwner)
{
    setObjectName(AObjectName);
    setWindowTitle(AAreaCaption);
    labNotBuilt = new QLabel(TesResourceString::AreaNotBuiltYet(AAreaCaption), this);
    labNotBuilt->setObjectName(QStringLiteral("labNotBuilt"));
    labNotBuilt->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labNotBuilt);

    // The pane takes the panel over once it is shown there; until then it is ours.
    pnlNavBar = new QWidget(this);
    pnlNavBar->setObjectName(QStringLiteral("pnlNavBar"));
    pnlNavBar->setProperty("tag", 1);
    pnlNavBar->hide();
    auto* navLayout = new QVBoxLayout(pnlNavBar);
    auto* navLabel = new QLabel(AAreaCaption, pnlNavBar);
    navLabel->setObjectName(QStringLiteral("labNavBarCaption"));
    navLayout->addWidget(navLabel);
    navLayout->addStretch();
}

void TfrmVeloraAreaPlaceholder::FormActivate(bool AForceRefresh)
{
    ++FActivateCount;
    if (AForceRefresh)
        ++FForcedActivateCount;
    // The status line of the window shown before (the Collection's record count) does not
    // describe this page.
    if (VeloraMainWindow) {
        VeloraMainWindow->SetStatusBarText(0, QString());
        VeloraMainWindow->SetStatusBarText(1, QString());
    }
}
