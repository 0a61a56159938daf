/*
 * Builds the text-only busy box: a single label, centred and wrapped, fills the 97-pixel-high base
 * box inside 16-pixel margins.
 */
#include "framework/FormVeloraDlgLoadingMsgOnly.h"

#include "framework/TesResourceString.h"

#include <QHBoxLayout>
#include <QLabel>

TfrmVeloraDlgLoadingMsgOnly::TfrmVeloraDlgLoadingMsgOnly(QWidget* AOwner)
    : TfrmVeloraBusyBox(AOwner, 97)
{
    setObjectName(QStringLiteral("frmVeloraDlgLoadingMsgOnly"));
    labStatus = new QLabel(TesResourceString::LoadingStatusText(), this);
    labStatus->setObjectName(QStringLiteral("labStatus"));
    labStatus->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long status text use more lines, since the base box keeps a fixed width of
    // 290.
    labStatus->setWordWrap(true);
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(16, 16, 16, 16);
    Layout->addWidget(labStatus);
}
