#pragma once

#include "browse/CollectionLoader.h"
#include "collection/CollectionViewColumns.h"
#include "data/SampleDataFormat.h"
#include "framework/TesMainWindow.h"
#include "framework/TesTDI.h"
#include "platform/ui/GridPrint.h"

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class TNavigationPin;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeView;
class QTableView;
class TCheckListDropDown;
class TDataSet;
class TNullableDateEdit;
class TDataSetModel;
class TFilterPanel;
class TGridCardView;
class TGridPictureCache;
class TGridTableView;
class TPropertyGrid;
class TCollectionDataSetEvents;
class ICollectionGridView;
class TStatusTree;
class TStatusListEditing;
class TViewByList;
class TfrmVeloraCollectionAddSingle;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmVeloraListCountry;
class TfrmVeloraMultiSelectStatus;
class TfrmVeloraListFilterBuilder;
class TfrmVeloraMultiSelectFieldsSortGrid;
class QToolButton;
class TfrmVeloraMultiSelectKeywords;
struct TSaveResult;
class TfrmVeloraCollectionMultiEdit;
class TfrmVeloraCollectionMultiEditTable;
struct TKeywordLinkChange;
struct TStatusIconGeometry;
struct TStatusLinkChange;

// The Collection window: a page of the records of the open collection in one of four
// views (two tables, two kinds of cards), the filter panel above, the filter builder bar
// below, the details pane on the right and a navigation panel (status tree and view-by
// list) that the main window moves into its navigation pane.
//
// It keeps the view options (active view, picture sizes, grid lines, indicators, card
// auto widths, details pane, sort lists) in section "Collection" of General.ini and the
// column layouts of its four views in GridCustom.ini, with the designed layouts in
// GridDefault.ini for "Restore Defaults".
//
// Ownership: made once by the main window's tab host (owner: the application window),
// kept until the program ends; its destructor stores the options and layouts, so it must
// go while Settings still exists. Owns its datasets, models, timers and actions. Its
// ribbon counterparts (the main window's Collection tab) are bound by object name when a
// main window exists. Life cycle: created (nothing loaded), first load pending (10 ms
// after the first show), loaded (every activation applies the reload rule).
// User-interface thread only; page opens run on a worker while a loading box turns.
class TfrmVeloraCollection : public TTesTDIChildForm,
                             public ITesGroupWindow,
                             public ICollectionLoaderHost,
                             public ICollectionPage
{
    Q_OBJECT
public:
    explicit TfrmVeloraCollection(QWidget* AOwner = nullptr);
    ~TfrmVeloraCollection() override;

    // ITesGroupWindow: reloads when the page is closed on an open connection, when
    // another database was opened since the last load, or when forced; then writes the
    // record counts. Does nothing before the first load.
    void FormActivate(bool AForceRefresh) override;
    QWidget* NavigationPanel() const override { return pnlNavBar; }
    // Before the program closes or another collection is opened: text still in a cell
    // editor and the record being edited in place are saved as when the row is left.
    // False while a failed save keeps them.
    bool SavePendingEdits() override;

    // ICollectionPage: what the web import writes into.
    TDataSet* PageDataSet() override { return tabCollectionList; }
    void SetMultiInsert(bool AValue) override;
    void ReloadAfterImport() override;

    void StatusListChanged() override;

    // The requests the Home tab leaves in the main window; the shell hands over a
    // function that returns them and clears them.
    struct TExternalCalls
    {
        bool AdvancedSearch = false;
        bool AddSingle = false;
        bool AddAutomatic = false;
    };
    std::function<TExternalCalls()> FTakeExternalCalls;

    // --- Views.
    int ActiveView() const { return FActiveView; }
    // What the view buttons do: shows the view, marks its button and updates the others.
    void SetActiveView(int AView);
    TGridTableView* TableView(int AView) const;
    TGridCardView* CardView(int AView) const;
    QWidget* ViewWidget(int AView) const;
    // The view as the window uses either kind; null for an unknown view.
    ICollectionGridView* GridView(int AView) const;
    // Picture size (0 to 2) a view shows now; -1 for Detail or a size set by hand.
    int PictureSize(int AView) const;
    // The width of a Card Picture card of picture size ASize in the window's font.
    int CardPictureWidth(int ASize) const;
    void SetPictureSize(int AView, int ASize);
    void SetButtons(int ARefreshType);
    void SetFooterVisible();
    void SetCurrencyFormat();
    void MngGridEvents(bool AEnable);
    // 1 reads, 0 writes section Collection of General.ini; other values do nothing.
    void LoadSaveLayoutSettings(int AAction);
    // 0 stores every view into GridCustom.ini; 1 stores the designed layouts into
    // GridDefault.ini and restores every view from GridCustom.ini; 2 restores the active
    // view from GridDefault.ini.
    void LoadSaveGridLayouts(int AAction);
    // The INI section of a view in the two layout files.
    static QString GridLayoutSection(int AView);

    // The grey text of the empty search box.
    static constexpr const char* SearchRecordsPlaceholder = "Search Records";

    // --- Loading (the page itself is the loader's work).
    TCollectionLoader* Loader() const { return FLoader; }
    // Reloads the page: with ARecount the count is found again; else AKnownCount (other
    // than -1) becomes the count. The caller wraps it in a busy scope.
    void SetDataSetMain(bool ARecount, qint64 AKnownCount);
    void SetNumberOfRecordsCaption(bool AVisible);

    // ICollectionLoaderHost: the one place where the controls become a filter state.
    TCollectionFilterState CollectFilterState() override;
    void SetStatusBarTexts(const QString& APanel0, const QString& APanel1) override;
    void SetItemsCountCaption(const QString& AText, std::optional<bool> AVisible) override;
    void ShowPageWindow(TPageWindow AWindow) override;
    int SelectedRecordCount() override;
    void BeginPageLoad() override;
    void EndPageLoad() override;
    bool SetDataSetFilteredBy(bool ALocate) override;
    bool SetViewByStatusGrid(bool ALocate) override;
    // Whether the collection is large enough that its list counts come after the page.
    bool ListCountsLater() override;
    bool SetDataSetFilteredByLater(bool ALocate) override;
    void SetViewByStatusGridLater() override;
    // Counts that came after the page: a lost check reloads the page without it.
    void ListCountsArrived(bool AChecksKept);
    void DebugLine(const QString& ALine) override;
    QWidget* BusyMainForm() override;
    QWidget* BusyForm() override { return this; }
    void FocusGrid() override;
    void SetFilterCaption() override;
    void SetFilterCaptionColor() override;
    // The first load, 10 ms after the first show (tests call it at once).
    void tmrFormShowTimer();
    void tmrExecuteExternalCallTimer();
    bool FormShown() const { return FFormShow; }

    // --- In-place editing (FormVeloraCollectionEditing.cpp).
    // On: the active view lets the current record be edited in place and the record
    // stays in edit state until the row is left, Enter or Escape. Off: every view is
    // read-only again; a pending edit is left for the caller (the save posts it).
    void SetGridEditing(bool AEnable);
    // Ends in-place editing of the details pane (every caller passes false).
    void SetDetailsEditing(bool AValue);
    // A double click on a list view: AFieldName is the field of the data cell or card row
    // under the mouse (empty elsewhere), ARow the record's row or -1 off any record.
    void tvListOnDblClick(int AView, int ARow, const QString& AFieldName, Qt::KeyboardModifiers AModifiers);
    // Collapses the status group box to its caption or opens it again.
    void imgbtnStatusMouseDown();
    // Height of the open status box: its rows, at most the design height.
    int StatusGroupHeight() const;
    // The view-by item shown; -1 when cbViewBy shows no text.
    int GetViewByIndex() const;
    // Set by the main window: a record was inserted, so the Home tab's latest list is stale.
    std::function<void()> FOnRecordInserted;

    // --- Details pane (FormVeloraCollectionDetails.cpp).
    // Refreshes the pane for the current record (the 100 ms timer's work).
    void tmrDetailsTimer();
    void PC1Change(int AIndex);
    // The pictures and the keywords of the current record, queried only when the record
    // differs from the one loaded.
    void SetImagesDetails();
    void SetKeywordsDetails();
    // Forgets the keywords and pictures loaded, so the next refresh reads them again
    // (another window may have changed them for the same record).
    void InvalidateDetails();
    // A double click on a row of vgDetails opens that row alone for editing.
    void vgDetailsDblClick(const QString& ARowName);
    // Enter in, or leaving, the opened row: post the record (its after-post saves) or end.
    void tmrDetailsKeyDownTimer();
    // Button 1 of a country editor: the country list editor.
    void CountryEditorButtonClick(int AButtonIndex);
    // Runs the country list editor instead of its modal loop (tests).
    std::function<void(TfrmVeloraListCountry&)> FOnCountryEditor;
    void ImageClick();
    void tvImagesDblClick();
    // Refreshes of the pane so far (each one reads the record once).
    int FDetailsRefreshCount = 0;

    TPropertyGrid* vgDetails = nullptr;
    QLabel* labAssignedKeywords = nullptr;
    QPushButton* btnEditKeywords = nullptr;
    TGridCardView* tvImages = nullptr;
    TDataSet* tabKeywords = nullptr;
    TDataSet* tabImages = nullptr;
    TDataSetModel* dsImages = nullptr;
    QTimer* tmrDetailsKeyDown = nullptr;

    // --- Quick filter and search (FormVeloraCollectionFilter.cpp); the rules of the
    // panel itself are TFilterPanel's.
    void SetStatusFilter();
    void SetDefaultFilterParameters();
    void FillParameterCombos();
    void SetParameterEditor(int ARow, bool AFocus);
    TDataSet* GetFilterLookupDataSet(const QString& AParameterName) const;
    QString GetFilterLookupFieldName(const QString& AParameterName) const;
    void FillFilterCheckList(int ARow);
    // Records in FMainFilterActive whether an editor of the panel holds a value.
    bool IsQuickFilterEmpty();
    void ClearQuickFilter();
    // The status tree and the view-by list back on their "all" rows.
    void ResetNavigationChecks();
    // Opens or closes the filter panel.
    void acnAdvancedSearchExecute();
    // Runs the search: reloads with the panel as it stands.
    void btnSearchClick();
    void btnSearchClearClick();
    // Clear Filter: every editor, the filter builder and the navigation checks.
    void acnClearSearchExecute();
    // Filter Builder (also the strip's "Customize..."): the dialog with the kept
    // conditions; a changed condition shows the strip and reloads.
    void acnFilterBuilderExecute();
    // The strip's check box: with a condition it reloads, with or without it.
    void chkFilterBuilderEnabledPropertiesEditValueChanged();
    // The strip's close image: the condition goes; reloads when it was in use.
    void imgbtnFilterBuilderCloseMouseDown();
    // Runs the dialog instead of its modal loop (tests); returns its result.
    std::function<int(TfrmVeloraListFilterBuilder&)> FOnFilterBuilder;
    QAction* acnFilterBuilder = nullptr;
    QPushButton* btnFilterBuilderCustomize = nullptr;
    QToolButton* imgbtnFilterBuilderClose = nullptr;

    // --- Sorting (FormVeloraCollectionSort.cpp).
    // Advanced Sort: the sort dialog over the Detail view's columns.
    void acnAdvancedSortExecute();
    // Puts the sort lists into effect: the page is sorted locally when it holds every
    // matching record, else it is loaded again in the new order.
    void ApplySortOrder();
    // Runs the sort dialog instead of its modal loop (tests); returns its result.
    std::function<int(TfrmVeloraMultiSelectFieldsSortGrid&)> FOnSortDialog;
    QAction* acnAdvancedSort = nullptr;

    // --- Statuses (FormVeloraCollectionStatus.cpp).
    // Fills the details tab's status tree with every group and status.
    void SetStatusGrid();
    // Checks in that tree the statuses of the current record.
    void SetStatusDetails();
    // A check in that tree changed: the status goes to or from the current record, or
    // every selected record when several are.
    void tmrStatusListCheckTimer();
    // A press or move of the mouse at APos (viewport coordinates) on a list view.
    void tvListOnMouseDown(int AView, const QPoint& APos, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers);
    void tvListOnMouseMove(int AView, const QPoint& APos);
    // The row whose Status cell lies under APos and where that cell draws its icons; -1 off any.
    int StatusCellAt(int AView, const QPoint& APos, TStatusIconGeometry& AGeometry) const;
    // Toggles a system status ("1" have, "2" wish, "3" trade) of the current record.
    void ToggleSystemStatus(const QString& ASysIndex);
    // "Edit Status": the picker for the current record or the selected records.
    void EditStatuses();
    // Runs the picker instead of its modal loop (tests): true for "Save and close".
    std::function<bool(TfrmVeloraMultiSelectStatus&)> FOnStatusPicker;
    // Runs inside the status write's transaction before it commits (tests make it fail).
    std::function<void()> FOnStatusWrite;
    QAction* acnEditStatus = nullptr;
    QTreeWidget* dbgStatus = nullptr;
    QPushButton* btnStatusCustomize = nullptr;
    QTimer* tmrStatusListCheck = nullptr;

    // The status list actions on that tree; each writes its change at once.
    void acnAddGroupExecute();
    void acnInsertGroupExecute();
    void acnAddStatusExecute();
    void acnInsertStatusExecute();
    void acnStatusEditExecute();
    void acnStatusDeleteExecute();
    // Runs inside a status list action's transaction before it commits (tests make it fail).
    std::function<void()> FOnStatusListWrite;
    TDataSet* tabStatusGroup = nullptr;
    TDataSet* tabStatusList = nullptr;
    QAction* acnAddGroup = nullptr;
    QAction* acnInsertGroup = nullptr;
    QAction* acnAddStatus = nullptr;
    QAction* acnInsertStatus = nullptr;
    QAction* acnStatusEdit = nullptr;
    QAction* acnStatusDelete = nullptr;
    QAction* acnStatusCustomize = nullptr;
    QMenu* pmStatusGroup = nullptr;
    QMenu* pmStatusList = nullptr;

    // --- Multi-record edits (FormVeloraCollectionMultiEditActions.cpp).
    // "Edit Multi Stamps": the dialog's ticked fields go into every selected record (the
    // current one when fewer than two are selected), saved in one transaction.
    void acnEditMultiExecute();
    // "Edit Multi Stamps (Table)": every record of the page in the table editor.
    void acnEditMultiTableExecute();
    // Run the dialogs instead of their modal loops (tests): true for OK.
    std::function<bool(TfrmVeloraCollectionMultiEdit&)> FOnMultiEdit;
    std::function<bool(TfrmVeloraCollectionMultiEditTable&)> FOnMultiEditTable;
    QAction* acnEditMulti = nullptr;
    QAction* acnEditMultiTable = nullptr;

    // --- Fields.
    bool FFormShow = false;
    QStringList FSortFields;
    QStringList FSortAscFields;
    QStringList FSortDescFields;
    bool FMainFilterActive = false;
    bool FQuickFilterActive = false;
    QString FFilterString;
    QString FFilterBuilderText;
    QByteArray FmsFilterBuilder;
    QByteArray FMSNoPicture;
    bool FMultiEditTable = false;
    bool FDetailsEdit = false;
    bool FMainGridEdit = false;
    bool FbExport = false;

    // --- Components (by the names the other windows and tests use).
    TDataSet* tabCollectionList;
    TDataSet* tabTemp;
    TDataSetModel* dsCollectionList;
    // Events of the page's dataset (new records, posts, in-place saves).
    std::unique_ptr<TCollectionDataSetEvents> FDataSetEvents;
    // The navigation panel's status tree and view-by list, with the model of the latter.
    TStatusTree* FStatusTree;
    TViewByList* FViewByList;
    TDataSetModel* dsFilteredBy;
    // What dbgViewBy shows of it: one column of named check boxes.
    QAbstractItemModel* dsViewByChecks;
    TGridPictureCache* FPictureCache;

    TFilterPanel* panFilter;
    QWidget* panFilterParams;
    QWidget* panFilterBuilder;
    QStackedWidget* dbgList; // its current page is the level lvList
    TGridTableView* tvListDetails;
    TGridTableView* tvListDetailsPicture;
    TGridCardView* tvListCardDetails;
    TGridCardView* tvListCardPicture;
    QWidget* panRightDetail;
    QSplitter* splRightDetail;
    QLabel* dbeImage;
    QLabel* dblNameYear;
    QTabWidget* PC1;
    QWidget* tsDebugged;
    QPlainTextEdit* dbeDebuggerMemo;

    QWidget* pnlNavBar;
    TNavigationPin* imgbtnNavBar;
    QGroupBox* gbViewByStatus;
    QLabel* imgbtnStatus;
    QTreeView* tlViewByStatus;
    QComboBox* cbViewBy;
    QTableView* dbgViewBy;

    // Filter panel with the page window at its top right (controls of panFilter).
    QComboBox* cbParFilterYear;
    QLineEdit* dbeFilterParIssuedYearFrom;
    QLineEdit* dbeFilterParIssuedYearTo;
    QComboBox* cbParFilterDate1;
    QComboBox* cbParFilterDate2;
    TNullableDateEdit* dbeFilterParDate1;
    TNullableDateEdit* dbeFilterParDate2;
    QComboBox* cbParFilter[3];
    QLineEdit* dbeFilterParEdit[3];
    TCheckListDropDown* dbeFilterParCheck[3];
    TCheckListDropDown* dbeFilterParStatus;
    QLineEdit* dbeFilterString;
    QComboBox* dbeFilterFields;
    QLabel* labTemp;
    QLabel* labFilterCaption;
    QLabel* labFilterBuilderText;
    QCheckBox* chkFilterBuilderEnabled;
    QLabel* cxLabel1;
    QSpinBox* dbeParItemsFrom;
    QSpinBox* dbeParItemsTo;
    QLabel* labItemsCount;
    QPushButton* btnItemsPrior;
    QPushButton* btnItemsNext;

    QTimer* tmrFormShow;
    QTimer* tmrExecuteExternalCall;
    QTimer* tmrDetails;

    QAction* acnGridViewDetail;
    QAction* acnGridViewDetailPicture;
    QAction* acnGridViewCardDetailPicture;
    QAction* acnGridViewCardPicture;
    QAction* acnShowDetail;
    QAction* acnShowGridLines;
    QAction* acnShowIndicator;
    QAction* acnAutoWidth;
    QAction* acnGridPictureSmall;
    QAction* acnGridPictureMedium;
    QAction* acnGridPictureLarge;
    QAction* acnGridRestoreDefaults;
    QAction* acnGridViewColumnCustomization;
    // Served by the requests of the Home tab; their work arrives with the filter panel
    // and the record actions.
    QAction* acnAdvancedSearch;
    QAction* acnClearSearch;
    QAction* acnAddSingle;
    QAction* acnAddWebSearch;
    // Record actions in the single-record editor (FormVeloraCollectionRecordActions.cpp).
    QAction* acnAddSingleClone;
    QAction* acnEditSingle;
    // The editor these open: the main window's resident one, or one of this window's own
    // when there is no main window.
    TfrmVeloraCollectionAddSingle* SingleEditor();
    // "Delete Stamps": the selected records (or the current one) with their pictures and
    // links, after the question when the settings ask for it.
    QAction* acnDelete = nullptr;
    void acnDeleteExecute();
    // After records were deleted (here or in the editor), their rows already gone from the
    // page: ADeleted leave the record count and ARemoved the page's; the lists are counted
    // again keeping their checks. The page is read again only when its checks are gone or
    // it is empty, so the row the user is on stays current.
    void RecordsDeleted(int ADeleted, int ARemoved);
    // "Edit Keyword" and the details pane's "Edit Keywords...": the picker for the
    // current record, or for every selected record when several are.
    QAction* acnEditKeywords = nullptr;
    void EditKeywords();
    // Runs the keyword picker instead of its modal loop (tests): true for OK.
    std::function<bool(TfrmVeloraMultiSelectKeywords&)> FOnKeywordPicker;
    // Runs inside the transaction of a delete or keyword write before it commits,
    // on the thread doing the write (tests make it fail or wait for Stop).
    std::function<void()> FOnRecordWrite;

    // --- Output (FormVeloraCollectionOutput.cpp).
    // What the export and report windows get: the filter and order of the page as it was
    // loaded, the counts, and the selection of the active view in the order the user made
    // it (a single selected record too).
    TOutputHandOver BuildOutputHandOver();
    // The active view as it shows now: visible columns in order, displayed texts.
    // APrinting: statuses as the printout writes them.
    TGridExportTable ActiveViewTable(bool APrinting) const;
    // The paginator of the active view's printout (table views landscape, cards portrait).
    TGridPaginator ActiveViewPaginator() const;
    // The grid exports; AFileName empty: the save dialog asks. True when written; a
    // failure is told to the user.
    enum TViewExport { veXlsx, veXml, veHtml, veJpg, veBmp };
    bool ExportActiveView(TViewExport AKind, const QString& AFileName = QString());
    // The page as sample-data records, from its first record.
    QVector<TSampleRecord> PageSampleRecords();
    // Writes "SampleData.dat" into AFolder (empty: the folder dialog asks).
    bool WritePageSampleData(const QString& AFolder = QString());
    // The address "Go to Nimbo" opens for the current record; empty when it has no number.
    QString NimboAddress() const;
    // Dialogs of the output actions; tests answer them. Empty: cancelled.
    std::function<QString(const QString& AFilter, const QString& AProposedName)> FOnChooseSaveFile;
    std::function<QString()> FOnChooseFolder;
    // Opens a link (default: the link guard, which tells the user when it cannot).
    std::function<bool(const QUrl&)> FOnOpenLink;

    QAction* acnExportDataToTXT;
    QAction* acnExportDataToHTML;
    QAction* acnExportImages;
    QAction* acnPrintPreview;
    QAction* acnPrintCurrentView;
    QAction* acnExportViewXLSX;
    QAction* acnExportViewXML;
    QAction* acnExportViewHTML;
    QAction* acnExportViewJPG;
    QAction* acnExportViewBMP;
    QAction* acnGoToNimbo;
    QAction* acnOpenWebLink1;
    QAction* acnOpenWebLink2;
    QPushButton* btnDebugExport;
    QPushButton* btnPosRes;

protected:
    void FormShow() override;

private:
    // FormVeloraCollection.cpp
    void CreateControls();
    TFilterPanel* CreateFilterPanel();
    QWidget* CreateNavigationPanel();
    QWidget* CreateDetailsPane();
    void CreateActions();
    void BindRibbonActions();
    void InitControls();
    void InitFields();
    void ReloadAll();
    void UpdatePinPicture();
    void UpdateDetails();

    void acnShowDetailExecute();
    void acnShowGridLinesExecute();
    void acnShowIndicatorExecute();
    void acnAutoWidthExecute();
    void acnGridPictureExecute(int ASize);
    void acnGridRestoreDefaultsExecute();
    void acnGridViewColumnCustomizationExecute();
    // "Add Stamps Automatically": the main window runs the web search and its download.
    void acnAddWebSearchExecute();
    void imgbtnNavBarMouseDown();

    // FormVeloraCollectionDetails.cpp
    void CreateDetails();
    void CreateDetailsRows();
    bool eventFilterDetails(QObject* AWatched, QEvent* AEvent);
    qint64 FKeywordsRecord = -1;
    qint64 FImagesRecord = -1;

    // FormVeloraCollectionViews.cpp
    void CreateViews();
    void SetGridLines(int AView, bool AValue);
    bool GridLines(int AView) const;
    void SetIndicator(int AView, bool AValue);
    bool Indicator(int AView) const;
    void MarkPictureSizeButtons(int ASize);
    // FormVeloraCollectionSort.cpp
    void HeaderSortChanged(TGridTableView* AView);
    // Opens the lookup lists the grid editors offer, those not open yet.
    void OpenEditorLists();

    // FormVeloraCollectionNavigation.cpp
    QAbstractItemModel* NewViewByCheckModel();
    void ViewByChanged();
    // Reloads the page for new checks of the status tree or the view-by list; with
    // AViewByCounts the view-by list is counted again too (its counts follow the statuses).
    void NavigationReload(bool AViewByCounts);

    // FormVeloraCollectionOutput.cpp
    void CreateOutputActions();
    void OpenOutput(TOutputWindow AKind);
    void acnPrintPreviewExecute();
    void acnPrintCurrentViewExecute();
    void acnGoToNimboExecute();
    void OpenWebLink(const QString& AFieldName);
    void btnDebugExportClick();
    void btnPosResClick();

    // FormVeloraCollectionEditing.cpp
    void CreateEditingHandlers();
    // FormVeloraCollectionFilter.cpp
    void CreateFilterHandlers();
    // FormVeloraCollectionSort.cpp
    void CreateSortHandlers();
    // The count of selected records follows every selection change of every view.
    void CreateSelectionHandlers();
    // The arrow of imgbtnStatus and the splitter below the box follow the box's height.
    void SetStatusGroupPicture();
    void FitStatusGroup();
    // The selection of a list view moves to ARow: an in-place edit is saved first.
    void GridRowChanging(int ARow);
    // Enter: posts the edited record (its after-post saves it) or ends editing.
    void PostGridEdit();
    // Escape: drops the record's pending edit and ends editing.
    void CancelGridEdit();
    // Escape in a cell editor dropped its text: editing ends unless other cells of the
    // record hold changes.
    void GridEditorCancelled();
    // A page load would drop an open in-place edit: it is saved first.
    void SavePendingEditBeforeLoad();
    // The open collection is being closed: the page of its records goes with it.
    void ConnectionClosing();
    // FormVeloraCollectionRecordActions.cpp
    void CreateRecordActions();
    // The record actions are offered only while a collection is open: without one nothing
    // could be stored (the program runs on when a collection's file cannot be opened).
    void FollowCollectionOpen();
    void UpdateRecordActions();
    // Opens the current record in the record editor ("Edit Stamp").
    void acnEditSingleExecute();
    void acnAddSingleExecute();
    void acnAddSingleCloneExecute();
    // Shows the prepared editor; its end refreshes the navigation lists.
    void ShowSingleEditor(TfrmVeloraCollectionAddSingle* AEditor, bool AClone, const QString& ASourceID);
    void EditKeywordsSingle();
    void EditKeywordsMulti(const QList<qint64>& ARecords);
    // Writes the keyword changes of ARecords with their stamps and shows them.
    void WriteRecordKeywords(
        const QList<qint64>& ARecords, const QVector<TKeywordLinkChange>& AChanges, bool ARemoveExisting);
    // Runs a write of the record actions: for more than one record on a worker behind the
    // loading box, whose Stop rolls it all back. A failure is told; a stop is not. True
    // when committed.
    bool RunRecordWrite(int ACount, const std::function<TSaveResult(const std::atomic_bool*, QStringList&)>& AWrite);
    // The stored values of records just written, shown on the page without a pending change.
    void ShowStoredKeywordStamps(const QList<qint64>& ARecords, const QDateTime& AStamp);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // FormVeloraCollectionMultiEditActions.cpp
    void CreateMultiEditActions();

    // FormVeloraCollectionStatus.cpp
    void CreateStatusHandlers();
    void CreateStatusListActions();
    void EditStatusesSingle();
    void EditStatusesMulti(int ACount);
    // The status refresh after every assignment.
    void StatusRefresh();
    // IDs of the selected records of the active view in selection order; the current
    // record's alone when fewer than two are selected.
    QList<qint64> StatusTargetIds() const;
    // STATUS_ID of the page's rows of ARecords as a write left them (never a pending change).
    void SetLocalStatusIds(
        const QList<qint64>& ARecords, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting);
    // Writes links and tells the user when it failed; true when written.
    bool WriteStatuses(const QList<qint64>& ARecords, const QVector<TStatusLinkChange>& AChanges, bool ARemoveExisting);
    QStringList FReconcileErrors;
    qint64 FStatusCheckId = -1;
    bool FStatusCheckValue = false;
    bool FFillingStatusTree = false;
    // The details tree's status list editing (shared with the status editor window).
    std::unique_ptr<TStatusListEditing> FStatusLists;
    enum TStatusListRefresh { slrNone, slrNavigation };
    // Runs one status list action on the tree's current row, writes its change and
    // refreshes the tree (and with slrNavigation the navigation and the status filter).
    void RunStatusListAction(const std::function<qint64(QString&)>& AAction, TStatusListRefresh ARefresh);
    // The navigation's status tree and the status filter after the status list changed;
    // the page reloads when a checked status is gone.
    void StatusNavigationRefresh();
    void FillStatusTree(qint64 AFocusId);

    TCollectionLoader* FLoader;
    std::unique_ptr<ICollectionGridView> FGridViews[cvCardPicture + 1];
    int FActiveView = cvDetailPicture;
    bool FGridEventsAttached = false;
    QString FCurrency;
    QPointer<TfrmVeloraCollectionAddSingle> FOwnSingleEditor;
};
