/*
 * The collection window builds its controls, actions and handlers in the constructor, then runs
 * every load through TCollectionLoader, which fills tabCollectionList; the grid views read that
 * page through dsCollectionList. The status tree and the view-by list ask for reloads and report
 * their counts back by signals, and each reload becomes a TLoadRequest that names the parts to
 * rebuild. Three single-shot timers put work off. tmrFormShow runs the first load after the window
 * is shown, tmrExecuteExternalCall takes queued outside requests after showing or activation, and
 * tmrDetails updates the details pane once scrolling has paused. The destructor saves the layouts,
 * then frees the event hooks, the loader and the grid views before the picture cache they share.
 */
#include "collection/FormVeloraCollection.h"

#include "browse/CollectionDataSetEvents.h"
#include "browse/CollectionFields.h"
#include "browse/FilterPanel.h"
#include "browse/StatusTree.h"
#include "browse/ViewByList.h"
#include "collection/CollectionGridView.h"
#include "collection/StatusListEditing.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesActions.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesStopWatch.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/CheckListDropDown.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridPictureCache.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/NavigationPane.h"
#include "platform/ui/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The splitter's first width for the details pane. InitControls widens it when the pane's tab bar
// needs more room.
constexpr int DetailsPaneWidth = 264;
// The narrowest the pane may be made. InitControls raises it to the tab bar's width when that is
// larger.
constexpr int DetailsPaneMinimum = 250;

// Every timer of the window comes from here, parented to AOwner so that Qt frees it with the
// window. Each fires once per start and is started again through Restart.
QTimer* NewTimer(QObject* AOwner, const QString& AName, int AInterval)
{
    auto* timer = new QTimer(AOwner);
    timer->setObjectName(AName);
    timer->setSingleShot(true);
    timer->setInterval(AInterval);
    return timer;
}

// A timer that is "disabled and enabled again" starts its interval anew.
void Restart(QTimer* ATimer)
{
    ATimer->stop();
    ATimer->start();
}

// The picture shown while no record is current: a plain light square with a frame,
// made once as JPEG so that it goes the same road as a stored picture.
QByteArray NoPictureJpeg()
{
    // The picture is 175 by 175, filled light grey, with a grey frame and a diagonal from lower
    // left to upper right. It is encoded once at quality 90 into FMSNoPicture by InitFields.
    QImage image(175, 175, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QColor(200, 200, 200));
    // The rectangle shrinks by one so that the frame's right and bottom edges land on pixel 174
    // rather than just outside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.drawLine(20, 155, 155, 20);
    painter.end();
    return EncodeJpeg(image, 90);
}

} // namespace

TfrmVeloraCollection::TfrmVeloraCollection(QWidget* AOwner)
    : TTesTDIChildForm(AOwner)
{
    setObjectName(QStringLiteral("frmVeloraCollection"));
    setWindowTitle(QStringLiteral("Collections"));

    // Both data sets and both models are children of the window. The loader is given the page and
    // the scratch set it fills.
    tabCollectionList = new TDataSet(this);
    tabCollectionList->setObjectName(QStringLiteral("tabCollectionList"));
    tabTemp = new TDataSet(this);
    tabTemp->setObjectName(QStringLiteral("tabTemp"));
    dsCollectionList = new TDataSetModel(tabCollectionList, this);
    dsCollectionList->setObjectName(QStringLiteral("dsCollectionList"));
    // The cache has no parent. The destructor deletes it only after the four views that draw from
    // it.
    FPictureCache = new TGridPictureCache();
    FLoader = new TCollectionLoader(DMVelora, tabCollectionList, tabTemp, this, this);
    FStatusTree = new TStatusTree(DMVelora, this);
    FStatusTree->setObjectName(QStringLiteral("StatusTree"));
    FViewByList = new TViewByList(DMVelora, this);
    FViewByList->setObjectName(QStringLiteral("ViewByList"));
    dsFilteredBy = new TDataSetModel(FViewByList->tabFilteredBy, this);
    dsFilteredBy->setObjectName(QStringLiteral("dsFilteredBy"));
    // The event hooks are attached at once and live until the destructor resets them, before the
    // loader goes.
    FDataSetEvents = std::make_unique<TCollectionDataSetEvents>(tabCollectionList, DMVelora, DMVeloraList);
    FDataSetEvents->Attach();
    // Without a data module nothing is told of a disconnect. Otherwise ConnectionClosing runs,
    // guarded, before the attachment closes.
    if (DMVelora)
        connect(DMVelora->ADConnection1, &TFbConnection::BeforeDisconnect, this,
            [this] { RunGuarded([this] { ConnectionClosing(); }); });

    // The show timer waits 10 ms, the outside-request timer 1 ms and the details timer 100 ms.
    tmrFormShow = NewTimer(this, QStringLiteral("tmrFormShow"), 10);
    tmrExecuteExternalCall = NewTimer(this, QStringLiteral("tmrExecuteExternalCall"), 1);
    tmrDetails = NewTimer(this, QStringLiteral("tmrDetails"), 100);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollection::tmrFormShowTimer));
    connect(tmrExecuteExternalCall, &QTimer::timeout, this,
        Guarded(this, &TfrmVeloraCollection::tmrExecuteExternalCallTimer));
    connect(tmrDetails, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollection::UpdateDetails));
    // Because tmrDetails is the context, the connection ends with the timer. Each scroll restarts
    // the 100 ms wait, so a run of quick row changes gives one UpdateDetails after the last of
    // them.
    connect(tabCollectionList, &TDataSet::EventFired, tmrDetails, [this](TDataSetEvent AEvent) {
        if (AEvent == deAfterScroll)
            Restart(tmrDetails);
        // A saved in-place edit may have changed the name or the year under the picture.
        else if (AEvent == deAfterPost)
            RunGuarded([this] { UpdateDetails(); });
    });

    CreateActions();
    CreateControls();
    // The model is bound before the reset handler below, so the first rebuild already opens the
    // groups and fits the box.
    tlViewByStatus->setModel(FStatusTree->Model());
    // Every rebuild shows each group open, and the status box no taller than its rows,
    // so that the view-by list below gets the rest of the pane.
    connect(FStatusTree->Model(), &QAbstractItemModel::modelReset, this, [this] {
        tlViewByStatus->expandAll();
        FitStatusGroup();
    });
    dsViewByChecks = NewViewByCheckModel();
    dsViewByChecks->setObjectName(QStringLiteral("dsViewByChecks"));
    dbgViewBy->setModel(dsViewByChecks);
    // The list's current row is the one the user last clicked. A rebuild keeps it, or goes
    // to the first row, and the list shows that row rather than the place the old rows
    // were scrolled to (another collection's list, say).
    connect(dbgViewBy->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& ACurrent) {
            // An invalid index, as when the view has no current row, leaves the data set's
            // position where it was.
            if (ACurrent.isValid())
                dsFilteredBy->SetCurrentRow(ACurrent.row());
        });
    // After a rebuild, the data set's current row becomes the view's current index. An inactive
    // list gives row -1, hence an invalid index, and nothing is moved.
    connect(dsViewByChecks, &QAbstractItemModel::modelReset, this, [this] {
        TDataSet* list = FViewByList->tabFilteredBy;
        const QModelIndex current = dsViewByChecks->index(list->Active() ? list->CurrentRow() : -1, 0);
        if (!current.isValid())
            return;
        // NoUpdate moves the current index without touching the selection, so the rows the user
        // selected stay selected.
        dbgViewBy->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        dbgViewBy->scrollTo(current);
    });
    CreateEditingHandlers();
    CreateDetails();
    // A change of status checks first tells the main window the checked ids, then reloads with the
    // view-by counts recounted. A change from the view-by list reloads without them.
    connect(FStatusTree, &TStatusTree::ReloadRequested, this, Guarded([this] {
        if (VeloraMainWindow)
            VeloraMainWindow->StatusChecksChanged(this, FStatusTree->CheckedIds());
        NavigationReload(true);
    }));
    connect(FViewByList, &TViewByList::ReloadRequested, this, Guarded([this] { NavigationReload(false); }));
    connect(FViewByList, &TViewByList::CountsArrived, this, Guarded(this, &TfrmVeloraCollection::ListCountsArrived));
    // The main window hears of the rebuilt tree before the list's counts are shown, with the same
    // AChecksKept flag.
    connect(FStatusTree, &TStatusTree::CountsArrived, this, Guarded([this](bool AChecksKept) {
        // The Statistics window's tree follows, from the counts just kept.
        if (VeloraMainWindow)
            VeloraMainWindow->StatusTreeRebuilt(this);
        ListCountsArrived(AChecksKept);
    }));
    connect(FViewByList, &TViewByList::CountsFailed, this,
        Guarded([this](const QString& AMessage) { ShowLoadError(AMessage); }));
    connect(FStatusTree, &TStatusTree::CountsFailed, this,
        Guarded([this](const QString& AMessage) { ShowLoadError(AMessage); }));
    // Only a choice the user makes fires activated; setting the index in code does not start a
    // load.
    connect(cbViewBy, &QComboBox::activated, this, Guarded(this, &TfrmVeloraCollection::ViewByChanged));
    CreateFilterHandlers();
    CreateSortHandlers();
    CreateSelectionHandlers();
    // With the loader as context, these connections end when the destructor deletes it, before the
    // buttons themselves go.
    connect(btnItemsNext, &QPushButton::clicked, FLoader, Guarded(FLoader, &TCollectionLoader::btnItemsNextClick));
    connect(btnItemsPrior, &QPushButton::clicked, FLoader, Guarded(FLoader, &TCollectionLoader::btnItemsPriorClick));
    // Typed values are taken as they are; the next load repairs a window typed backwards.
    for (QSpinBox* spin : { dbeParItemsFrom, dbeParItemsTo })
        connect(spin, &QSpinBox::valueChanged, FLoader, [this] {
            // Each change of either box sends both bounds. With From at 500 and To typed as 100,
            // the window is stored as 500 to 100 and left for the next load to put right.
            FLoader->SetPageWindow({ dbeParItemsFrom->value(), dbeParItemsTo->value() });
        });

    // FormCreate
    MngGridEvents(false);
    QFont font = UiFont();
    font.setPointSize(8);
    setFont(font);
    InitControls();
    InitFields();
    SetCurrencyFormat();
    LoadSaveLayoutSettings(1);
    LoadSaveGridLayouts(1);
    SetFooterVisible();
    // Both table views share the window's sort lists, which InitFields has just set to NAME
    // ascending.
    for (TGridTableView* view : { tvListDetails, tvListDetailsPicture })
        view->SetSortLists(FSortFields, FSortAscFields, FSortDescFields);
    SetButtons(-1);
    CreateOutputActions();
    CreateRecordActions();
    CreateStatusHandlers();
    CreateMultiEditActions();
    // BindRibbonActions comes last because its table names actions that CreateActions does not
    // make, such as acnDelete and acnEditSingle. They must already exist when it runs.
    FollowCollectionOpen();
    BindRibbonActions();
}

TfrmVeloraCollection::~TfrmVeloraCollection()
{
    // FormDestroy: the layouts and options outlive the window.
    MngGridEvents(false);
    // The grid layouts and window settings are written while the views still exist to be read.
    LoadSaveGridLayouts(0);
    LoadSaveLayoutSettings(0);
    // The loader and the events reach into the page; they go before it does.
    FDataSetEvents.reset();
    delete FLoader;
    FLoader = nullptr;
    // Each of the four view widgets is deleted here, so that none outlives FPictureCache.
    for (QWidget* view :
        { ViewWidget(cvDetail), ViewWidget(cvDetailPicture), ViewWidget(cvCardDetail), ViewWidget(cvCardPicture) })
        delete view; // before the picture cache they share
    delete FPictureCache;
}

// ---- Controls ------------------------------------------------------------------

void TfrmVeloraCollection::CreateControls()
{
    // The layout is a horizontal splitter. On the left is a column of the filter panel, the
    // stacked grids and the filter-builder bar. On the right is the details pane.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    splRightDetail = Named(new QSplitter(Qt::Horizontal, this), QStringLiteral("splRightDetail"));
    outer->addWidget(splRightDetail);

    auto* centre = new QWidget(splRightDetail);
    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    panFilter = CreateFilterPanel();
    panFilter->setParent(centre);
    column->addWidget(panFilter);
    dbgList = Named(new QStackedWidget(centre), QStringLiteral("dbgList"));
    // The stretch of 1 gives the grids all the spare height; the filter panel and the builder bar
    // keep their own height.
    column->addWidget(dbgList, 1);
    panFilterBuilder = Named(new QWidget(centre), QStringLiteral("panFilterBuilder"));
    auto* builder = new QHBoxLayout(panFilterBuilder);
    builder->setContentsMargins(4, 2, 4, 2);
    chkFilterBuilderEnabled = Named(new QCheckBox(panFilterBuilder), QStringLiteral("chkFilterBuilderEnabled"));
    labFilterBuilderText = Named(new QLabel(panFilterBuilder), QStringLiteral("labFilterBuilderText"));
    // The filter text is shown as typed, never read as rich text.
    labFilterBuilderText->setTextFormat(Qt::PlainText);
    labFilterBuilderText->setWordWrap(true);
    btnFilterBuilderCustomize = NewNamed<QPushButton>(
        QStringLiteral("btnFilterBuilderCustomize"), QStringLiteral("Customize..."), panFilterBuilder);
    imgbtnFilterBuilderClose = Named(new QToolButton(panFilterBuilder), QStringLiteral("imgbtnFilterBuilderClose"));
    imgbtnFilterBuilderClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    imgbtnFilterBuilderClose->setAutoRaise(true);
    builder->addWidget(chkFilterBuilderEnabled);
    builder->addWidget(labFilterBuilderText, 1);
    builder->addWidget(btnFilterBuilderCustomize);
    builder->addWidget(imgbtnFilterBuilderClose);
    column->addWidget(panFilterBuilder);
    splRightDetail->addWidget(centre);

    panRightDetail = CreateDetailsPane();
    splRightDetail->addWidget(panRightDetail);
    // When the window is resized, only the centre grows or shrinks. The details pane keeps its
    // width.
    splRightDetail->setStretchFactor(0, 1);
    splRightDetail->setStretchFactor(1, 0);
    // The details pane never collapses to nothing under the splitter.
    splRightDetail->setCollapsible(1, false);
    splRightDetail->setSizes({ 800, DetailsPaneWidth });

    // The navigation panel and the views are built after the splitter, so that CreateViews can
    // fill dbgList.
    pnlNavBar = CreateNavigationPanel();
    CreateViews();
}

// The panel owns its widgets. Their pointers are copied into the window's fields so the rest of
// the window addresses them directly, including the three rows of filter choice, edit and check.
TFilterPanel* TfrmVeloraCollection::CreateFilterPanel()
{
    TFilterPanelOptions options;
    options.SearchFields = SearchFieldCaptions();
    options.SearchPlaceholder = QString::fromLatin1(SearchRecordsPlaceholder);
    auto* panel = new TFilterPanel(options, this);
    panFilterParams = panel->panFilterParams;
    dbeFilterString = panel->dbeFilterString;
    dbeFilterFields = panel->dbeFilterFields;
    labTemp = panel->labTemp;
    labFilterCaption = panel->labFilterCaption;
    cxLabel1 = panel->cxLabel1;
    dbeParItemsFrom = panel->dbeParItemsFrom;
    dbeParItemsTo = panel->dbeParItemsTo;
    labItemsCount = panel->labItemsCount;
    btnItemsPrior = panel->btnItemsPrior;
    btnItemsNext = panel->btnItemsNext;
    cbParFilterYear = panel->cbParFilterYear;
    dbeFilterParIssuedYearFrom = panel->dbeFilterParIssuedYearFrom;
    dbeFilterParIssuedYearTo = panel->dbeFilterParIssuedYearTo;
    cbParFilterDate1 = panel->cbParFilterDate1;
    cbParFilterDate2 = panel->cbParFilterDate2;
    dbeFilterParDate1 = panel->dbeFilterParDate1;
    dbeFilterParDate2 = panel->dbeFilterParDate2;
    dbeFilterParStatus = panel->dbeFilterParStatus;
    for (int row = 0; row < 3; ++row) {
        cbParFilter[row] = panel->cbParFilter[row];
        dbeFilterParEdit[row] = panel->dbeFilterParEdit[row];
        dbeFilterParCheck[row] = panel->dbeFilterParCheck[row];
    }
    return panel;
}

// The picture and the name with year sit over a tab widget that takes the rest of the height. The
// debug page "D" is always added and is hidden by InitControls unless debugging is set.
QWidget* TfrmVeloraCollection::CreateDetailsPane()
{
    auto* pane = Named(new QWidget(this), QStringLiteral("panRightDetail"));
    pane->setMinimumWidth(DetailsPaneMinimum);
    auto* rows = new QVBoxLayout(pane);
    rows->setContentsMargins(2, 2, 2, 2);
    dbeImage = Named(new QLabel(pane), QStringLiteral("dbeImage"));
    dbeImage->setAlignment(Qt::AlignCenter);
    // The height of 180 keeps room for the 175-pixel no-picture image.
    dbeImage->setMinimumHeight(180);
    dbeImage->setAttribute(Qt::WA_TranslucentBackground);
    dblNameYear = Named(new QLabel(pane), QStringLiteral("dblNameYear"));
    dblNameYear->setTextFormat(Qt::PlainText);
    dblNameYear->setWordWrap(true);
    dblNameYear->setAlignment(Qt::AlignCenter);
    PC1 = Named(new QTabWidget(pane), QStringLiteral("PC1"));
    PC1->addTab(Named(new QWidget(PC1), QStringLiteral("tsDetails")), QStringLiteral("Details"));
    PC1->addTab(Named(new QWidget(PC1), QStringLiteral("tsKeywordsStatus")), QStringLiteral("Keywords / Status"));
    PC1->addTab(Named(new QWidget(PC1), QStringLiteral("tsImages")), QStringLiteral("Images"));
    tsDebugged = Named(new QWidget(PC1), QStringLiteral("tsDebugged"));
    auto* debugRows = new QVBoxLayout(tsDebugged);
    dbeDebuggerMemo = Named(new QPlainTextEdit(tsDebugged), QStringLiteral("dbeDebuggerMemo"));
    dbeDebuggerMemo->setReadOnly(true);
    debugRows->addWidget(dbeDebuggerMemo);
    PC1->addTab(tsDebugged, QStringLiteral("D"));
    rows->addWidget(dbeImage);
    rows->addWidget(dblNameYear);
    rows->addWidget(PC1, 1);
    pane->resize(DetailsPaneWidth, pane->height());
    return pane;
}

void TfrmVeloraCollection::CreateActions()
{
    acnGridViewDetail = NewNamedAction(this, QStringLiteral("acnGridViewDetail"), QStringLiteral("Detail"), true);
    acnGridViewDetailPicture
        = NewNamedAction(this, QStringLiteral("acnGridViewDetailPicture"), QStringLiteral("Detail & Picture"), true);
    acnGridViewCardDetailPicture
        = NewNamedAction(this, QStringLiteral("acnGridViewCardDetailPicture"), QStringLiteral("Card Detail"), true);
    acnGridViewCardPicture
        = NewNamedAction(this, QStringLiteral("acnGridViewCardPicture"), QStringLiteral("Card Picture"), true);
    acnShowDetail = NewNamedAction(this, QStringLiteral("acnShowDetail"), QStringLiteral("Show Detail"), true);
    acnShowGridLines
        = NewNamedAction(this, QStringLiteral("acnShowGridLines"), QStringLiteral("Show Grid Lines"), true);
    acnShowIndicator = NewNamedAction(this, QStringLiteral("acnShowIndicator"), QStringLiteral("Show Indicator"), true);
    acnAutoWidth = NewNamedAction(this, QStringLiteral("acnAutoWidth"), QStringLiteral("Auto Width"), true);
    acnGridPictureSmall = NewNamedAction(this, QStringLiteral("acnGridPictureSmall"), QStringLiteral("Small"), true);
    acnGridPictureMedium = NewNamedAction(this, QStringLiteral("acnGridPictureMedium"), QStringLiteral("Medium"), true);
    acnGridPictureLarge = NewNamedAction(this, QStringLiteral("acnGridPictureLarge"), QStringLiteral("Large"), true);
    acnGridRestoreDefaults
        = NewNamedAction(this, QStringLiteral("acnGridRestoreDefaults"), QStringLiteral("Restore Defaults"));
    acnGridViewColumnCustomization = NewNamedAction(
        this, QStringLiteral("acnGridViewColumnCustomization"), QStringLiteral("Column Customization"), true);
    acnAdvancedSearch
        = NewNamedAction(this, QStringLiteral("acnAdvancedSearch"), QStringLiteral("Advanced Filter"), true);
    acnClearSearch = NewNamedAction(this, QStringLiteral("acnClearSearch"), QStringLiteral("Clear Filter"));
    // Within the window; the ribbon's button runs the same action.
    acnClearSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    acnClearSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acnAddSingle = NewNamedAction(this, QStringLiteral("acnAddSingle"), QStringLiteral("Add Stamp Manually"));
    acnAddWebSearch
        = NewNamedAction(this, QStringLiteral("acnAddWebSearch"), QStringLiteral("Add Stamps Automatically"));
    // Within the window, like Ctrl+Alt+X: an action works as a shortcut only on a widget.
    acnAddWebSearch->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    acnAddWebSearch->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acnAddWebSearch);
    connect(acnAddWebSearch, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAddWebSearchExecute));

    // A triggered checkable action has already toggled itself; the handlers set the
    // state they produced, so the check always tells the truth.
    connect(acnGridViewDetail, &QAction::triggered, this, Guarded([this] { SetActiveView(cvDetail); }));
    connect(acnGridViewDetailPicture, &QAction::triggered, this, Guarded([this] { SetActiveView(cvDetailPicture); }));
    connect(acnGridViewCardDetailPicture, &QAction::triggered, this, Guarded([this] { SetActiveView(cvCardDetail); }));
    connect(acnGridViewCardPicture, &QAction::triggered, this, Guarded([this] { SetActiveView(cvCardPicture); }));
    connect(acnShowDetail, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnShowDetailExecute));
    connect(acnShowGridLines, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnShowGridLinesExecute));
    connect(acnShowIndicator, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnShowIndicatorExecute));
    connect(acnAutoWidth, &QAction::triggered, this, Guarded(this, &TfrmVeloraCollection::acnAutoWidthExecute));
    connect(
        acnGridPictureSmall, &QAction::triggered, this, Guarded([this] { acnGridPictureExecute(PictureSizeSmall); }));
    connect(
        acnGridPictureMedium, &QAction::triggered, this, Guarded([this] { acnGridPictureExecute(PictureSizeMedium); }));
    connect(
        acnGridPictureLarge, &QAction::triggered, this, Guarded([this] { acnGridPictureExecute(PictureSizeLarge); }));
    connect(acnGridRestoreDefaults, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollection::acnGridRestoreDefaultsExecute));
    connect(acnGridViewColumnCustomization, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollection::acnGridViewColumnCustomizationExecute));
    for (QAction* action : actions())
        addAction(action);
}

void TfrmVeloraCollection::BindRibbonActions()
{
    // Without a main window or its widget, no ribbon or menu entry is bound.
    QWidget* main = VeloraMainWindow ? VeloraMainWindow->MainWidget() : nullptr;
    if (!main)
        return;
    // The main window's Collection tab carries stand-ins by these names; each follows
    // the window's own action and runs it.
    BindStandInActions(main,
        {
            { "acnCollectionGridViewDetail", acnGridViewDetail },
            { "acnCollectionGridViewDetailPicture", acnGridViewDetailPicture },
            { "acnCollectionGridViewCardDetailPicture", acnGridViewCardDetailPicture },
            { "acnCollectionGridViewCardPicture", acnGridViewCardPicture },
            { "acnCollectionImageSmall", acnGridPictureSmall },
            { "acnCollectionImageMedium", acnGridPictureMedium },
            { "acnCollectionImageLarge", acnGridPictureLarge },
            { "acnCollectionColumnCustomization", acnGridViewColumnCustomization },
            { "acnCollectionShowGridLines", acnShowGridLines },
            { "acnCollectionShowIndicator", acnShowIndicator },
            { "acnCollectionAutoWidth", acnAutoWidth },
            { "acnCollectionRestoreDefaults", acnGridRestoreDefaults },
            { "acnCollectionShowDetail", acnShowDetail },
            { "acnCollectionAddAutomatic", acnAddWebSearch },
            { "acnCollectionAdd", acnAddSingle },
            { "acnCollectionClone", acnAddSingleClone },
            { "acnCollectionEdit", acnEditSingle },
            { "acnCollectionEditKeyword", acnEditKeywords },
            { "acnCollectionDelete", acnDelete },
            { "acnCollectionPrintPreview", acnPrintPreview },
            { "acnCollectionPrintView", acnPrintCurrentView },
            { "acnCollectionExportExcel", acnExportViewXLSX },
            { "acnCollectionExportXML", acnExportViewXML },
            { "acnCollectionExportHTML", acnExportViewHTML },
            { "acnCollectionExportJPG", acnExportViewJPG },
            { "acnCollectionExportBMP", acnExportViewBMP },
            { "acnCollectionGoToNimbo", acnGoToNimbo },
            { "acnCollectionEditStatus", acnEditStatus },
            { "acnCollectionEditMulti", acnEditMulti },
            { "acnCollectionEditMultiTable", acnEditMultiTable },
            { "acnExportTXT", acnExportDataToTXT },
            { "acnExportHTML", acnExportDataToHTML },
            { "acnExportImages", acnExportImages },
            { "acnCollectionAdvancedFilter", acnAdvancedSearch },
            { "acnCollectionClearFilter", acnClearSearch },
            { "acnCollectionFilterBuilder", acnFilterBuilder },
            { "acnCollectionAdvancedSort", acnAdvancedSort },
        });
    // The grids share the main window's context menu, which runs the same actions.
    if (QMenu* popup = main->findChild<QMenu*>(QStringLiteral("PopupMenuCollectionGrid"))) {
        // The loop relies on the four view ids being consecutive from cvDetail to cvCardPicture.
        // For a scroll area, the request's position is in viewport coordinates, which is why the
        // viewport maps it to the screen.
        for (int view = cvDetail; view <= cvCardPicture; ++view) {
            auto* area = static_cast<QAbstractScrollArea*>(ViewWidget(view));
            area->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(area, &QWidget::customContextMenuRequested, popup,
                [area, popup](const QPoint& APos) { popup->popup(area->viewport()->mapToGlobal(APos)); });
        }
    }
}

void TfrmVeloraCollection::InitControls()
{
    const bool debugged = Settings && Settings->IsDebugged;
    // The debug page's tab is shown only when Settings exists and IsDebugged is set.
    PC1->setTabVisible(PC1->indexOf(tsDebugged), debugged);
    // The pane is never narrower than the tabs of its pages (the debug page's is one more
    // than the designed width holds), so none sits behind the tab bar's scroll buttons.
    const QMargins around = panRightDetail->layout()->contentsMargins();
    // For example, a tab bar asking 300 pixels with margins of 2 and 2 gives 304. That beats 250
    // for the minimum and 264 for the splitter's first width.
    const int tabsWidth = PC1->tabBar()->sizeHint().width() + around.left() + around.right();
    panRightDetail->setMinimumWidth(std::max(DetailsPaneMinimum, tabsWidth));
    splRightDetail->setSizes({ 800, std::max(DetailsPaneWidth, tabsWidth) });
    labTemp->setText(QStringLiteral("."));
    labTemp->hide();
    dbeFilterString->setPlaceholderText(QString::fromLatin1(SearchRecordsPlaceholder));
    dbeFilterString->clear();
    panFilter->InitQuickFilter();
    panFilter->IsQuickFilterEmpty();
    labFilterBuilderText->clear();
    chkFilterBuilderEnabled->setChecked(false);
    panFilterBuilder->hide();
    dbeParItemsFrom->setValue(0);
    // The spin boxes are already connected, so setting these values also sends the page window of
    // 0 to PageSize (1000 without settings) to the loader.
    dbeParItemsTo->setValue(Settings ? Settings->PageSize : 1000);
    labItemsCount->hide();
    panFilter->SetOpen(false);
    dbeFilterParIssuedYearFrom->clear();
    dbeFilterParIssuedYearTo->clear();
    PC1->setCurrentIndex(0);
    FMultiEditTable = FDetailsEdit = FMainGridEdit = false;
    // The status box starts no taller than StatusGroupHeight gives. FitStatusGroup adjusts it
    // after each rebuild.
    gbViewByStatus->setFixedHeight(StatusGroupHeight());
    SetStatusGroupPicture();
}

// Sorting starts as NAME ascending with no descending fields. UpdateDetails ends the setup so that
// the pane shows the no-picture image before any record is loaded.
void TfrmVeloraCollection::InitFields()
{
    FFormShow = false;
    FMainFilterActive = FQuickFilterActive = false;
    FFilterString.clear();
    FFilterBuilderText.clear();
    FmsFilterBuilder.clear();
    FMSNoPicture = NoPictureJpeg();
    FMultiEditTable = FDetailsEdit = FMainGridEdit = FbExport = false;
    FSortFields = FSortAscFields = { QStringLiteral("NAME") };
    FSortDescFields.clear();
    UpdateDetails();
}

// ---- Life cycle ----------------------------------------------------------------

void TfrmVeloraCollection::FormShow()
{
    // Showing only restarts the 10 ms timer, so several shows close together lead to one first
    // load.
    Restart(tmrFormShow);
}

void TfrmVeloraCollection::ReloadAll()
{
    SetStatusFilter();
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    // Unlike NavigationReload, this rebuilds the status tree as well as the view-by list and the
    // filter caption.
    request.StatusTree = true;
    request.ViewBy = true;
    request.FilterCaption = true;
    FLoader->Load(request);
}

void TfrmVeloraCollection::SetMultiInsert(bool AValue)
{
    FLoader->FMultiInsert = AValue;
}

void TfrmVeloraCollection::ReloadAfterImport()
{
    // New records change the counts of every list beside the page.
    ReloadAll();
}

void TfrmVeloraCollection::NavigationReload(bool AViewByCounts)
{
    // The record count is always the page filter's own (kept, or counted on a worker):
    // the rows' counts cannot be added up, as one record may stand in several rows.
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    // True only when the status checks changed. A reload from the view-by list itself leaves the
    // list's counts as they are.
    request.ViewBy = AViewByCounts;
    request.FilterCaption = true;
    FLoader->Load(request);
}

void TfrmVeloraCollection::ViewByChanged()
{
    // The new view-by choice is given to the list before the load, so the request builds the list
    // for it.
    FViewByList->SetViewByIndex(cbViewBy->currentIndex());
    TLoadRequest request = TLoadRequest::PageOnly(true, -1);
    request.ViewBy = true;
    request.ViewByLocate = false;
    request.FilterCaption = true;
    FLoader->Load(request);
}

void TfrmVeloraCollection::tmrFormShowTimer()
{
    // The stopwatch exists only when debugging is set. FFormShow turns true only after the first
    // ReloadAll, and FormActivate does nothing until then.
    tmrFormShow->stop();
    std::unique_ptr<TStopWatch> watch;
    if (Settings && Settings->IsDebugged) {
        DebugLine(QString());
        watch = std::make_unique<TStopWatch>(true);
    }
    UpdatePinPicture();
    ReloadAll();
    FFormShow = true;
    if (watch)
        DebugLine(QStringLiteral("tmrFormShowTimer: %1").arg(watch->ElapsedMilliseconds()));
    // Outside requests are taken only after the first load has been asked for.
    Restart(tmrExecuteExternalCall);
}

void TfrmVeloraCollection::FormActivate(bool AForceRefresh)
{
    if (!FFormShow)
        return;
    UpdatePinPicture();
    // Another window may have changed the keywords or pictures of the record shown.
    InvalidateDetails();
    // While a load waits for its worker the attachment is busy: what reads the database
    // on this thread waits for the next activation instead of freezing the window.
    const bool loading = FLoader->FInProgress > 0;
    // During a load, the status grid and the status filter are left alone until the next
    // activation.
    if (!loading)
        SetStatusGrid();
    const bool connected = DMVelora && DMVelora->ADConnection1->Connected();
    const QString openDatabase = DMVelora ? DMVelora->FDatabaseName : QString();
    // The page is closed for the time of its own load; that is no reason to load again.
    if ((!tabCollectionList->Active() && connected && !loading) || FLoader->FDatabaseName != openDatabase
        || AForceRefresh) {
        ReloadAll();
        // After a reload, focus goes to the view-by list if usable, else to the status tree.
        if (dbgViewBy->isVisible() && dbgViewBy->isEnabled())
            dbgViewBy->setFocus();
        else if (tlViewByStatus->isVisible() && tlViewByStatus->isEnabled())
            tlViewByStatus->setFocus();
    } else if (!loading)
        SetStatusFilter();
    Restart(tmrExecuteExternalCall);
    SetNumberOfRecordsCaption(true);
}

void TfrmVeloraCollection::acnAddWebSearchExecute()
{
    if (VeloraMainWindow)
        VeloraMainWindow->OpenWebSearchDialog(wsSearchParameters);
}

void TfrmVeloraCollection::tmrExecuteExternalCallTimer()
{
    tmrExecuteExternalCall->stop();
    if (!FTakeExternalCalls)
        return;
    // Taking the requests clears them, so a failing action is not asked for again.
    const TExternalCalls calls = FTakeExternalCalls();
    // Only one request runs per timer, in the order advanced search, add manually, add
    // automatically. Since taking them clears them all, a lower one asked for with a higher one
    // does not run.
    if (calls.AdvancedSearch) {
        // The advanced search action is triggered only when the panel is closed, so a request
        // never closes an open panel.
        if (!panFilter->IsOpen())
            acnAdvancedSearch->trigger();
        if (dbeFilterString->isVisible() && dbeFilterString->isEnabled())
            dbeFilterString->setFocus();
    } else if (calls.AddSingle) {
        acnAddSingle->trigger();
    } else if (calls.AddAutomatic) {
        acnAddWebSearch->trigger();
    }
}

// ---- Loading -------------------------------------------------------------------

void TfrmVeloraCollection::SetDataSetMain(bool ARecount, qint64 AKnownCount)
{
    FLoader->SetDataSetMain(ARecount, AKnownCount);
}

void TfrmVeloraCollection::SetNumberOfRecordsCaption(bool AVisible)
{
    FLoader->SetNumberOfRecordsCaption(AVisible);
}

// ---- Details -------------------------------------------------------------------

// UpdateDetails: FormVeloraCollectionDetails.cpp

// ---- View options --------------------------------------------------------------

void TfrmVeloraCollection::acnShowDetailExecute()
{
    // The pane's hidden state decides the toggle, and the check mark is set to match it.
    const bool show = panRightDetail->isHidden();
    panRightDetail->setVisible(show);
    acnShowDetail->setChecked(show);
}

void TfrmVeloraCollection::acnShowGridLinesExecute()
{
    SetGridLines(FActiveView, !GridLines(FActiveView));
    SetButtons(0);
}

void TfrmVeloraCollection::acnShowIndicatorExecute()
{
    // Card views have no indicator, so there only the buttons are refreshed.
    if (!IsCardView(FActiveView))
        SetIndicator(FActiveView, !Indicator(FActiveView));
    SetButtons(0);
}

void TfrmVeloraCollection::acnAutoWidthExecute()
{
    // CardView gives null for table views, which leaves their auto width untouched.
    if (TGridCardView* cards = CardView(FActiveView))
        cards->SetCardAutoWidth(!cards->CardAutoWidth());
    SetButtons(0);
}

void TfrmVeloraCollection::acnGridPictureExecute(int ASize)
{
    // The size goes to the active view only, and the three size buttons are marked to match.
    SetPictureSize(FActiveView, ASize);
    MarkPictureSizeButtons(ASize);
}

void TfrmVeloraCollection::acnGridRestoreDefaultsExecute()
{
    // Mode 2 puts the window settings and grid layouts back to their defaults; SetButtons(0) then
    // refreshes the buttons.
    LoadSaveLayoutSettings(2);
    LoadSaveGridLayouts(2);
    SetButtons(0);
}

void TfrmVeloraCollection::acnGridViewColumnCustomizationExecute()
{
    ICollectionGridView* view = GridView(FActiveView);
    if (view)
        view->SetColumnChooserVisible(!view->ColumnChooserVisible());
    // The check follows the chooser's state after the toggle and is cleared when the active view
    // has no grid view.
    acnGridViewColumnCustomization->setChecked(view && view->ColumnChooserVisible());
}
