#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportExport.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QTimer;
class QWheelEvent;
class TDataSet;
class TfrmVeloraDlgMsgWithStopButton;
class IReportDataSource;
class TReportPreparation;
class TReportPreview;
class TRibbon;

// The report window: lists the report templates of the program's and the user's Reports
// folders, opens one query over the collection with the Collection window's filter and
// order, and prepares the chosen template into its preview, prints, exports and opens it
// in the designer.
// Ownership: created per use by the caller, shown modally and freed by it; it owns its
// datasets, the preparation worker and the prepared report. The report query is opened
// on a worker (TDataSetOpenThread) and the report is prepared on one (TReportPreparation)
// from plain rows taken from the query, never from the query itself; both hand their
// results to the user-interface thread, which stays responsive meanwhile.
class TfrmVeloraMainReport : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraMainReport(QWidget* AParent = nullptr);
    ~TfrmVeloraMainReport() override;

    // Handed over by the caller before the window is shown.
    QString FsMainFormFilter;
    QString FsMainOrderBy;

    // Where the two template folders are; the caller's Settings by default (the program's
    // "Resource/Reports/" and UserReporsPath).
    QString ProgramReportsFolder() const;
    QString UserReportsFolder() const;

    // The steps of the first show, also for tests that do not wait for the timer.
    void tmrFormShowTimer();
    void FillReportList();
    // Opens tabCollectionList; false (and the error shown) when the query failed.
    bool SetDataSetReport();
    void acnPreviewExecute();
    // The template of the list's current row; empty when the list is empty.
    QString CurrentTemplateFile() const;
    // Chooses a template by its file; false when it is not listed.
    bool SelectTemplateFile(const QString& AFileName);
    bool Preparing() const;

    // Writes the shown report in AFormat with the export filter's settings of the
    // framework data module; a failure is shown. Returns whether the file was written.
    bool ExportTo(TReportExportFormat AFormat, const QString& AFileName, const TReportPageRange& APages);
    // Opens an exported file in the program the desktop has for it. Tests replace it.
    std::function<void(const QString& AFileName)> FOpenExportedFile;

    TRibbon* dxRibbon;
    QGroupBox* grpChooseReport;
    QComboBox* lcbReportList;
    QStackedWidget* pnlClient;
    QLabel* labChooseReport;
    TReportPreview* frxPreview;
    TDataSet* cdsReportList;
    TDataSet* tabCollectionList;
    QLabel* labPageNumber; // "Page: N of M Pages" in the navigation group
    QTimer* tmrFormShow;
    QTimer* tmrPreview;

    QAction* acnPreview;
    QAction* acnPrint;
    QAction* acnPrintDialog;
    QAction* acnCancel;
    QAction* acnFirstPage;
    QAction* acnPriorPage;
    QAction* acnNextPage;
    QAction* acnLastPage;
    QAction* acn100Percent;
    QAction* acnWholePage;
    QAction* acnPageWidth;
    QAction* acnZoomIn;
    QAction* acnZoomOut;
    QAction* acnThumbnails;
    QAction* acnEditPreview;
    QAction* acnClose;
    // "500%" to "25%", in menu order.
    QList<QAction*> FZoomActions;
    // The export items, in menu order; each carries its TReportExportFormat as data.
    QList<QAction*> FExportActions;
    // Shown while a report prepares.
    QPointer<TfrmVeloraDlgMsgWithStopButton> frmStop;

signals:
    // A preparation ended (with pages, cancelled or failed).
    void PreviewFinished();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;

private:
    void BuildActions();
    void BuildRibbon();
    void UpdateActions();
    void lcbReportListChange();
    void tmrPreviewTimer();
    void PreparationFinished();
    void acnCancelExecute();
    void acnPrintExecute();
    void acnPrintDialogExecute();
    void acnEditPreviewExecute();
    void acnExportExecute(QAction* AAction);
    void ZoomItemExecute(int AIndex);
    void ShowPageNumber(int APageNo, int APageCount);
    void ShowError(const QString& AMessage);

    class TReportPreparation* FPreparation;
    // The report query's rows, taken on this thread after each open; the source the
    // running or last preparation reads (kept alive until it ends).
    std::shared_ptr<const IReportDataSource> FRows;
    std::shared_ptr<const IReportDataSource> FSource;
    std::shared_ptr<TPreparedReport> FReport;
    QString FTemplateName;
    bool FFirstShow = true;
};
