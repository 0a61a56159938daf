#pragma once

#include "framework/FormVeloraDlgLoading.h"

class QLabel;

// A busy box with a text only; the caller sets labStatus as the work goes on.
class TfrmVeloraDlgLoadingMsgOnly : public TfrmVeloraBusyBox
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgLoadingMsgOnly(QWidget* AOwner = nullptr);

    QLabel* labStatus;
};
