#pragma once

#include "framework/FormVeloraDlgLoading.h"

class QLabel;
class QProgressBar;

// A busy box with a text and a progress bar; the caller sets the text, the maximum and
// the position as the work goes on.
class TfrmVeloraDlgProgress : public TfrmVeloraBusyBox
{
    Q_OBJECT
public:
    explicit TfrmVeloraDlgProgress(QWidget* AOwner = nullptr);

    QLabel* labStatus;
    QProgressBar* ProgressBar;
};
