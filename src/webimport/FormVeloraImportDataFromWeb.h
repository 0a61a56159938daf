#pragma once

#include "webimport/NimboImport.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QModelIndex;
class QPainter;
class QPixmap;
class QRect;
class QProgressBar;
class QStackedWidget;
class QTimer;
class TDataSet;
class TGridCardView;
class TGridTableView;
class TImportReviewModel;
class TRibbon;

// The views of the review window, numbered as the VIEW key of its settings section.
enum TImportReviewView { irvDetailsPicture = 0, irvCardDetails = 1, irvCardPicture = 2 };

// Which of the four filter buttons are down.
struct TImportViewFilter
{
    bool OnlyNew = false;
    bool OnlyWithImages = false;
    bool OnlyWithCatalogNo = false;
    bool OnlyWithMichelOrStanley = false;
    bool Any() const { return OnlyNew || OnlyWithImages || OnlyWithCatalogNo || OnlyWithMichelOrStanley; }
};

// The words the status column shows for IN_COLLECTION: -1 "New Record", any other
// value "Already in Collection", nothing when empty.
QString ImportStatusText(const QVariant& AStatus);
// The picture on the check column's header: a ticked box while a click checks all, an
// empty one while it unchecks all.
QPixmap CheckHeaderPicture(bool ACheckAll);

// Whether a row of the import table passes the view filter; with AOnlyChecked the row
// must also be ticked.
bool ImportRowPasses(TDataSet& ARow, const TImportViewFilter& AFilter, bool AOnlyChecked = false);
// The filter "Save and Close" imports through: the view filter without the
// Michel-or-Stanley button (rows hidden only by it are imported too), ticked rows only.
TImportViewFilter SaveCloseFilter(const TImportViewFilter& AViewFilter);

// The review window of a web download ("Stamp Search"): the downloaded rows of
// DMVeloraTemp's import table in three views, ticked for import, narrowed by four
// filters, with the fields to import switched on and off. "Save and Close" leaves the
// import table filtered to the chosen rows and closes with Accepted; the caller imports
// them (OpenNimboSearchResults).
//
// Ownership and life cycle: made once by the main window and shown modally for each
// review; works directly on DMVeloraTemp->cdsImportStampData, which must exist while it
// is shown. Its view, picture sizes and sort keys come from section ImportDataFromWeb of
// General.ini at each showing and go back at each closing; the column layouts live in
// GridCustom.ini. User-interface thread only.
class TfrmVeloraImportDataFromWeb : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmVeloraImportDataFromWeb(QWidget* AParent = nullptr);
    ~TfrmVeloraImportDataFromWeb() override;

    // The steps of showing and closing; showEvent and done run them.
    void tmrFormShowTimer();
    void FormClose();
    void PrepareImportData();
    void ResetViewFilters();
    void ResetImportFields();
    void ShowIgnoredFields();
    // 1 reads, 0 writes section ImportDataFromWeb of General.ini.
    void LoadSaveLayoutSettings(int AAction);
    // 1 stores the designed layouts into GridDefault.ini and restores the user's from
    // GridCustom.ini; 0 stores the three views into GridCustom.ini.
    void LoadSaveGridLayouts(int AAction);
    void ShowStatusColumn(bool AValue);
    // Widens the print run column so the largest print run of the download shows whole.
    void FitPrintRunColumn();
    void UpdateRecordCountCaption();
    void ApplyResultFilter();
    // Ticks (ACheck) or unticks the rows the view shows, or with ASelected the rows
    // selected in the active view.
    void CheckRows(bool ACheck, bool ASelected);
    void acnSaveCloseExecute();
    void acnImportFieldsExecute();
    void tmrCheckHeaderTimer();

    void SetActiveView(int AView);
    int ActiveView() const;
    // 0 small, 1 medium, 2 large, on the active view.
    void SetPictureSize(int ASize);
    int PictureSize(int AView) const;
    TImportViewFilter ViewFilter() const;
    // The views' status column or rows are showing.
    bool StatusColumnVisible() const;
    QString StatusText() const;

    QStringList FSortFields;
    QStringList FSortAscFields;
    QStringList FSortDescFields;
    bool FInCollectionFound = false;
    int FInsertedRecordCount = 0;
    TNimboImportFields FImportFields;

    TRibbon* dxRibbon = nullptr;
    QAction* acnSaveClose = nullptr;
    QAction* acnCancel = nullptr;
    QAction* acnImportFields = nullptr;
    QAction* acnViewDetailsPicture = nullptr;
    QAction* acnViewCardDetails = nullptr;
    QAction* acnViewCardPicture = nullptr;
    QAction* acnColumnCustomize = nullptr;
    QAction* acnPictureSmall = nullptr;
    QAction* acnPictureMedium = nullptr;
    QAction* acnPictureLarge = nullptr;
    QAction* acnCheckAll = nullptr;
    QAction* acnUncheckAll = nullptr;
    QAction* acnCheckSelected = nullptr;
    QAction* acnUncheckSelected = nullptr;
    QAction* acnShowOnlyNew = nullptr;
    QAction* acnOnlyWithImages = nullptr;
    QAction* acnOnlyWithCatalogNo = nullptr;
    QAction* acnOnlyWithMichelStanley = nullptr;
    QLabel* labIgnoredField = nullptr;
    QLabel* labIgnoredFieldList = nullptr;
    QStackedWidget* dbgList = nullptr;
    TGridTableView* tvListDetailsPicture = nullptr;
    TGridCardView* tvListCardDetails = nullptr;
    TGridCardView* tvListCardPicture = nullptr;
    QLabel* stbPanel0 = nullptr;
    QProgressBar* pbCheck = nullptr;
    QTimer* tmrFormShow = nullptr;
    QTimer* tmrCheckHeader = nullptr;
    // Tag of the check column's header: 1 after "Check All", 0 after "Uncheck All".
    int FCheckHeaderTag = 0;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;

private:
    void CreateViews();
    void CreateActions();
    TDataSet* ImportTable() const;
    void AttachViews(bool AAttach);
    void SortImportTable();
    QString SortKeyOf(const QString& AFieldName) const;
    void TableSortChanged(const QStringList& AFields, const QStringList& ADescFields);
    void ShowRowPicture(int ARow);
    // The status colour under a check or status cell, when the status shows.
    void PaintStatus(QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex) const;

    TImportReviewModel* FModel = nullptr;
    bool FShown = false;
};

// Shows AReview modally for the rows of the import table and imports the chosen ones
// into the open collection: records, keyword links and pictures in one transaction,
// then the lookup lists and the Collection page are refreshed through the main-window
// interface. A failed import is reported and keeps the downloaded rows for another try;
// a successful one empties the import table. Does nothing while the table is empty.
// Returns the number of records imported. User-interface thread only.
int OpenNimboSearchResults(TfrmVeloraImportDataFromWeb& AReview, QWidget* AMainWindow);
