#pragma once

#include "platform/report/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Paper, orientation, margins and columns of a template. OK stays disabled while the
// page could not be printed (margins wider than the paper, columns that do not fit),
// with the reason shown.
class TReportPageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReportPageSetupDialog(const TReportPageSetup& APage, QWidget* AParent = nullptr);

    TReportPageSetup PageSetup() const;

private:
    void PaperChosen();
    void Check();

    QComboBox* FPaper = nullptr;
    QComboBox* FOrientation = nullptr;
    QDoubleSpinBox* FWidth = nullptr;
    QDoubleSpinBox* FHeight = nullptr;
    QDoubleSpinBox* FMargins[4] = {};
    QSpinBox* FColumns = nullptr;
    QDoubleSpinBox* FColumnGap = nullptr;
    QLabel* FProblem = nullptr;
    QPushButton* FOk = nullptr;
    bool FLoading = false;
};
