#pragma once

#include "platform/report/ReportExport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Asks where one export of the report window goes and which pages it holds. The file
// name starts as the template's name in the user's documents folder; the page range is
// all pages or a span of them. Shown modally by the report window; owns only its widgets.
class TfrmVeloraMainReportExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraMainReportExport(QWidget* AParent = nullptr);

    void Setup(const QString& ACaption, TReportExportFormat AFormat, const QString& AReportName, int APageCount);
    QString FileName() const;
    TReportPageRange Pages() const;

    QLineEdit* edtFileName;
    QPushButton* btnBrowse;
    QRadioButton* rbAllPages;
    QRadioButton* rbPageRange;
    QSpinBox* edtFirstPage;
    QSpinBox* edtLastPage;
    QPushButton* btnOK;

public slots:
    void accept() override; // refuses an empty file name

private:
    void btnBrowseClick();
    void UpdateControls();

    TReportExportFormat FFormat = TReportExportFormat::Pdf;
};
