#pragma once

#include "framework/FormVeloraDlgLoading.h"

class QLabel;
class QPushButton;

// A busy box with a text and a Stop button; the caller connects btnStop to its own stop
// action. The box stays usable while the controls of its owner are disabled.
class TfrmVeloraDlgMsgWithStopButton : public TfrmVeloraBusyBox
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgMsgWithStopButton(QWidget* AOwner = nullptr);

    QLabel* labStatus;
    QPushButton* btnStop;
};
