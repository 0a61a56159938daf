/*
 * Builds the busy box with a status text and a Stop button side by side in a 98-pixel-high box;
 * the button is given no action here.
 */
#include "framework/FormVeloraDlgMsgWithStopButton.h"

#include "framework/TesResourceString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TfrmVeloraDlgMsgWithStopButton::TfrmVeloraDlgMsgWithStopButton(QWidget* AOwner)
    : TfrmVeloraBusyBox(AOwner, 98)
{
    setObjectName(QStringLiteral("frmVeloraDlgMsgWithStopButton"));
    labStatus = new QLabel(TesResourceString::LoadingReportText(), this);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    labStatus->setWordWrap(true);
    btnStop = new QPushButton(TesResourceString::StopCaption(), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(16, 16, 16, 16);
    // Stretch factor 1 gives the label all spare width, so the button keeps its natural size at
    // the right.
    Layout->addWidget(labStatus, 1);
    Layout->addWidget(btnStop);
}
