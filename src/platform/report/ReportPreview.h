#pragma once

#include "platform/report/PreparedReport.h"

#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QScrollArea;
class TReportPageCanvas;
class TReportThumbnailModel;

enum class TReportZoomMode { Custom, PageWidth, WholePage };

// Shows a prepared report one page at a time: zoom (a factor, page width, whole page),
// page navigation, "Page: N of M" below the page and an optional strip of thumbnails
// (drawn only when they come into view). Shares the prepared report it is given.
// User-interface thread only.
class TReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPreview(QWidget* AParent = nullptr);
    ~TReportPreview() override;

    void SetReport(std::shared_ptr<const TPreparedReport> AReport);
    void Clear();
    const TPreparedReport* Report() const { return FReport.get(); }

    int PageNo() const { return FPage + 1; } // from 1; 0 without pages
    int PageCount() const;
    void SetPageNo(int APageNo);
    void First() { SetPageNo(1); }
    void Prior() { SetPageNo(PageNo() - 1); }
    void Next() { SetPageNo(PageNo() + 1); }
    void Last() { SetPageNo(PageCount()); }

    qreal Zoom() const { return FZoom; }
    TReportZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoom(qreal AZoom);
    void SetZoomMode(TReportZoomMode AMode);
    // A quarter more or less; the position within the page is kept when the new zoom is
    // at least 0.75, else the page is shown from its top.
    void ZoomIn();
    void ZoomOut();

    bool ThumbnailsVisible() const;
    void SetThumbnailsVisible(bool AVisible);

    // Scrolls the page by APixels (positive: down), as a window forwards its wheel.
    void ScrollBy(int APixels);

    QString PageText() const; // "Page: N of M"
    // The vertical scroll position within the page, 0 (top) to 1 (bottom).
    qreal VerticalPosition() const;

signals:
    void PageChanged(int APageNo, int APageCount);
    void ZoomChanged(qreal AZoom);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ApplyZoom(qreal AZoom, bool AKeepPosition);
    qreal FitZoom(TReportZoomMode AMode) const;
    void UpdatePage();
    void ThumbnailClicked(const QModelIndex& AIndex);

    std::shared_ptr<const TPreparedReport> FReport;
    int FPage = -1;
    qreal FZoom = 1;
    TReportZoomMode FZoomMode = TReportZoomMode::PageWidth;
    QScrollArea* FScroll;
    TReportPageCanvas* FCanvas;
    QListView* FThumbnails;
    TReportThumbnailModel* FThumbnailModel;
    QLabel* FPageLabel;
};
