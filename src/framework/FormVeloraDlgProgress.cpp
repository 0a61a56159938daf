/*
 * Builds the busy box with a status label stacked above a progress bar, in a 98-pixel-high box
 * with 16-pixel margins.
 */
#include "framework/FormVeloraDlgProgress.h"

#include "framework/TesResourceString.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmVeloraDlgProgress::TfrmVeloraDlgProgress(QWidget* AOwner)
    : TfrmVeloraBusyBox(AOwner, 98)
{
    setObjectName(QStringLiteral("frmVeloraDlgProgress"));
    labStatus = new QLabel(TesResourceString::LoadingStatusText(), this);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar starts empty on a 0 to 100 scale, so until the range is changed a value of 50 fills
    // half of it.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(16, 16, 16, 16);
    Layout->addWidget(labStatus);
    Layout->addWidget(ProgressBar);
}
