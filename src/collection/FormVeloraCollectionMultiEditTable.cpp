/*
 * Shows the Collection window's page dataset in a grid whose rows are edited in place, next to a
 * detail panel that follows the current row. The constructor builds the controls and columns and
 * loads the saved grid layout. SetDataSource only stores the page. On first show, a one-shot timer
 * opens the lookup lists the visible columns need, and only then binds the grid's model. Row
 * changes restart a short timer that refreshes the picture, the details tree and the keyword or
 * image tab. Save and Close hands over the open cell edit and writes the page; BeforePostTableRow,
 * which the Collection window attaches to every posted row, collects the changed columns whose
 * lookup lists are reopened after the save.
 */
#include "collection/FormVeloraCollectionMultiEditTable.h"

#include "browse/CollectionFields.h"
#include "browse/CollectionFilterState.h"
#include "browse/CollectionQueryBuilder.h"
#include "collection/CollectionDetailsRows.h"
#include "collection/CollectionViewColumns.h"
#include "collection/MultiEditRules.h"
#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/FormVeloraDlgPicture.h"
#include "framework/FormVeloraDlgProgress.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesGridLayouts.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The columns the table shows at first; the others wait in the column customization.
const QStringList ShownAtFirst = { QStringLiteral("NAME"), QStringLiteral("COU_NAME"), QStringLiteral("SERIES"),
    QStringLiteral("ISSUED_YEAR"), QStringLiteral("DENOMINATION"), QStringLiteral("PRINT_RUN"), QStringLiteral("COLOR"),
    QStringLiteral("FORMAT"), QStringLiteral("EMISSION"), QStringLiteral("MICHEL_NUMBER"),
    QStringLiteral("STANLEY_GIBBONS_NUMBER"), QStringLiteral("SCOTT_NUMBER"), QStringLiteral("CATALOG_NUMBER") };
// Columns the grid shows but never lets the user edit. They add to any column the view definitions
// already mark read-only.
const QStringList ReadOnlyColumns = { QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("RECORD_ADDED"),
    QStringLiteral("RECORD_LAST_EDIT"), QStringLiteral("UNIQUE_NUMBER") };
// Columns of the page the table never offers.
const QStringList LeftOut = { QStringLiteral("STATUS_NAME"), QStringLiteral("NAME_YEAR") };

// Row height used while the IMAGE column is shown, so the thumbnail has room.
constexpr int ImageRowHeight = 80;
// Width the IMAGE column gets each time it is shown.
constexpr int ImageColumnWidth = 100;

// The list a lookup column offers; -1 for none. The country column shows the record's
// copy of the name and stores the ID.
int LookupListOf(const QString& AColumn)
{
    // The country column is answered first. Every other column takes the first list of its field
    // entry, so a field with several lists offers only the first one here.
    if (AColumn == QLatin1String("COU_NAME"))
        return TDMVeloraList::llCountry;
    for (const TCollectionField& field : CollectionFields())
        if (field.Column == AColumn && !field.Lists.isEmpty())
            return field.Lists.first();
    // Also returned for columns not found in CollectionFields or without lists; CreateColumns and
    // LoadVisibleLookups then leave them as plain columns.
    return -1;
}

} // namespace

// The timers and datasets exist before CreateControls wires them. The columns are added before the
// saved layout is loaded with action 1, so the layout finds the columns it shows and sizes.
TfrmVeloraCollectionMultiEditTable::TfrmVeloraCollectionMultiEditTable(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraCollectionMultiEditTable"));
    setWindowTitle(QStringLiteral("Multi Edit"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(1163, 730);

    tmrFormShow = Named(new QTimer(this), QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // A one-shot 1 ms timer makes the lookup load run from the event loop after showEvent has
    // returned, not inside it.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollectionMultiEditTable::tmrFormShowTimer));
    tmrDetails = Named(new QTimer(this), QStringLiteral("tmrDetails"));
    tmrDetails->setSingleShot(true);
    // Each row change restarts this single-shot timer, so a burst of changes (holding an arrow
    // key) reads the details once, after the row settles for 100 ms.
    tmrDetails->setInterval(100);
    connect(tmrDetails, &QTimer::timeout, this, Guarded(this, &TfrmVeloraCollectionMultiEditTable::tmrDetailsTimer));

    tabImages = Named(new TDataSet(this), QStringLiteral("tabImages"));
    tabKeywords = Named(new TDataSet(this), QStringLiteral("tabKeywords"));
    // Without DMVelora the two tables get no connection, and LoadDetailsPage then returns at its
    // Connection() check.
    if (DMVelora) {
        tabImages->SetConnection(DMVelora->ADConnection1);
        tabKeywords->SetConnection(DMVelora->ADConnection1);
    }

    CreateControls();
    CreateColumns();
    LoadSaveGridLayouts(1);
    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }
}

TfrmVeloraCollectionMultiEditTable::~TfrmVeloraCollectionMultiEditTable()
{
    // Action 0 is the only call of LoadSaveGridLayouts that skips SetImageColumnState, since the
    // widgets are going away.
    LoadSaveGridLayouts(0);
    // The grid must not outlive its model's hold on the page.
    tvListDetailsPicture->setModel(nullptr);
}

void TfrmVeloraCollectionMultiEditTable::CreateControls()
{
    acnSaveClose = NewNamedAction(this, QStringLiteral("acnSaveClose"), QStringLiteral("Save and Close"));
    acnCancelClose = NewNamedAction(this, QStringLiteral("acnCancelClose"), QStringLiteral("Cancel and Close"));
    acnCancelChanges = NewNamedAction(this, QStringLiteral("acnCancelChanges"), QStringLiteral("Cancel Changes"));
    acnShowImages = NewNamedAction(this, QStringLiteral("acnShowImages"), QStringLiteral("Show Images"), true);
    acnColumnCustomization
        = NewNamedAction(this, QStringLiteral("acnColumnCustomization"), QStringLiteral("Column Customization"), true);
    acnShowDetail = NewNamedAction(this, QStringLiteral("acnShowDetail"), QStringLiteral("Show Detail"), true);
    acnShowDetail->setChecked(true);
    acnGridRestoreDefaults
        = NewNamedAction(this, QStringLiteral("acnGridRestoreDefaults"), QStringLiteral("Restore Defaults"));
    connect(acnSaveClose, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollectionMultiEditTable::acnSaveCloseExecute));
    // Cancel and Close only rejects. Unsaved row changes are dropped by the Collection window's
    // restore guard after exec returns.
    connect(acnCancelClose, &QAction::triggered, this, &QDialog::reject);
    connect(acnCancelChanges, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollectionMultiEditTable::acnCancelChangesExecute));
    connect(acnShowImages, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollectionMultiEditTable::acnShowImagesExecute));
    connect(acnShowDetail, &QAction::triggered, this,
        Guarded(this, &TfrmVeloraCollectionMultiEditTable::acnShowDetailExecute));
    // Action 2 restores the default layout; LoadSaveGridLayouts then resyncs the image column and
    // its button.
    connect(acnGridRestoreDefaults, &QAction::triggered, this, Guarded([this] { LoadSaveGridLayouts(2); }));

    dxRibbon = NewNamed<TRibbon>(QStringLiteral("dxRibbon"), this);
    TRibbonTab* tab = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = tab->AddGroup(QStringLiteral("Actions"), QStringLiteral("grpActions"));
    for (QAction* action : { acnSaveClose, acnCancelClose, acnCancelChanges })
        actions->AddLargeButton(action);
    TRibbonGroup* custom = tab->AddGroup(QStringLiteral("Customization"), QStringLiteral("grpCustomization"));
    for (QAction* action : { acnShowImages, acnColumnCustomization, acnShowDetail })
        custom->AddLargeButton(action);

    splDetail = NewNamed<QSplitter>(QStringLiteral("splDetail"), Qt::Horizontal, this);
    tvListDetailsPicture = NewNamed<TGridTableView>(QStringLiteral("tvListDetailsPicture"), splDetail);
    tvListDetailsPicture->SetShowIndicator(true);
    tvListDetailsPicture->setSortingEnabled(false);
    // The marks show the Collection window's order, mapped as its own views map it.
    tvListDetailsPicture->SetSortKeyFunction([](const QString& AFieldName) {
        // The field name is trimmed and upper-cased before lookup, so the marks match however the
        // caller spelled the sort lists' names.
        return SortKeyOfField(AFieldName.trimmed().toUpper(), SortSettingsFromSettings());
    });
    tvListDetailsPicture->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    connect(acnColumnCustomization, &QAction::toggled, this,
        Guarded([this](bool AOn) { tvListDetailsPicture->SetColumnChooserVisible(AOn); }));
    // A column moved into view may need its list.
    connect(tvListDetailsPicture, &TGridTableView::ColumnsChanged, this, Guarded([this] {
        // Ignored while the first-show timer is still waiting or before the model is bound,
        // because the first load already covers every visible column. Later, a newly shown lookup
        // column gets its list without a progress box.
        if (!tmrFormShow->isActive() && dsCollectionList)
            LoadVisibleLookups(false);
    }));
    tvListDetailsPicture->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenuGrid"));
    popup->addSection(QStringLiteral("Customization"));
    popup->addAction(acnColumnCustomization);
    popup->addAction(acnGridRestoreDefaults);
    connect(tvListDetailsPicture, &QWidget::customContextMenuRequested, popup,
        [this, popup](const QPoint& APos) { popup->popup(tvListDetailsPicture->viewport()->mapToGlobal(APos)); });

    panDetail = NewNamed<QWidget>(QStringLiteral("panDetail"), splDetail);
    auto* detail = new QVBoxLayout(panDetail);
    imgMain = NewNamedLabel(QStringLiteral("imgMain"), QString(), panDetail);
    imgMain->setAlignment(Qt::AlignCenter);
    // 160 is also the height tmrDetailsTimer scales the picture to.
    imgMain->setMinimumHeight(160);
    // eventFilter opens the full picture when the thumbnail is clicked.
    imgMain->installEventFilter(this);
    labNameYear = NewNamedLabel(QStringLiteral("labNameYear"), QString(), panDetail, true);
    PCDetails = NewNamed<QTabWidget>(QStringLiteral("PCDetails"), panDetail);
    vgDetails = NewNamed<QTreeWidget>(QStringLiteral("vgDetails"), PCDetails);
    vgDetails->setColumnCount(2);
    vgDetails->setHeaderHidden(true);
    for (const TDetailsCategory& category : MultiEditTableDetailsCategories()) {
        auto* item = new QTreeWidgetItem(vgDetails, { category.Caption });
        for (int field = 0; field < category.Fields.size(); ++field) {
            auto* row = new QTreeWidgetItem(item, { category.RowCaptions.value(field) });
            // The page's column name is kept in column 0's user data; tmrDetailsTimer reads it to
            // find the field. A caption missing from RowCaptions gives an empty row caption
            // through value().
            row->setData(0, Qt::UserRole, category.Fields.at(field));
        }
        item->setExpanded(true);
    }
    // The captions whole: the value column takes what is left.
    vgDetails->resizeColumnToContents(0);
    auto* keywords = new QWidget(PCDetails);
    auto* keywordsLayout = new QVBoxLayout(keywords);
    keywordsLayout->addWidget(new QLabel(QStringLiteral("Assigned Keywords"), keywords));
    labAssignedKeywords = NewNamedLabel(QStringLiteral("labAssignedKeywords"), QString(), keywords, true);
    keywordsLayout->addWidget(labAssignedKeywords);
    keywordsLayout->addStretch(1);
    lvImages = NewNamed<QListWidget>(QStringLiteral("lvImages"), PCDetails);
    lvImages->setViewMode(QListView::IconMode);
    lvImages->setIconSize(QSize(100, 100));
    PCDetails->addTab(vgDetails, QStringLiteral("Details"));
    PCDetails->addTab(keywords, QStringLiteral("Keywords / Status"));
    PCDetails->addTab(lvImages, QStringLiteral("Images"));
    // Switching tabs loads the newly shown tab. The images tab rereads only when the row changed.
    connect(PCDetails, &QTabWidget::currentChanged, this, Guarded([this] { LoadDetailsPage(); }));
    detail->addWidget(imgMain);
    detail->addWidget(labNameYear);
    detail->addWidget(PCDetails, 1);
    splDetail->addWidget(tvListDetailsPicture);
    splDetail->addWidget(panDetail);
    splDetail->setStretchFactor(0, 1);
    splDetail->setSizes({ 850, 300 });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dxRibbon);
    layout->addWidget(splDetail, 1);
}

void TfrmVeloraCollectionMultiEditTable::CreateColumns()
{
    const QString currency = Settings ? Settings->Currency : QString();
    // Each column is a copy, so the changes below stay with this grid and do not touch the
    // definitions CollectionViewColumns returns.
    for (TGridColumn column : CollectionViewColumns(cvDetail)) {
        if (LeftOut.contains(column.FieldName))
            continue;
        column.Sortable = false;
        // Only chooseable columns are hidden or shown by ShownAtFirst. The others keep the
        // visibility their definition gives.
        if (column.Chooseable)
            column.Visible = ShownAtFirst.contains(column.FieldName);
        column.ReadOnly = column.ReadOnly || ReadOnlyColumns.contains(column.FieldName);
        // Value columns show amounts in the currency from Settings, or an empty currency when
        // there are no settings.
        if (CollectionValueFields().contains(column.FieldName))
            column.DisplayFormat = CurrencyDisplayFormat(currency);
        const int list = LookupListOf(column.FieldName);
        // The column becomes a list editor only when its kind is Lookup, a list was found and
        // DMVeloraList exists; otherwise it keeps its own editor. For country, the list's ID is
        // stored in COU_ID while NAME is shown. For any other column X, the list's X field is both
        // key and shown text, so the picked text is the stored value.
        if (column.EditorKind == TGridEditorKind::Lookup && list >= 0 && DMVeloraList) {
            const bool country = list == TDMVeloraList::llCountry;
            column.LookupModel = DMVeloraList->Source(TDMVeloraList::TLookupList(list));
            column.LookupKeyField = country ? QStringLiteral("ID") : column.FieldName;
            column.LookupListField = country ? QStringLiteral("NAME") : column.FieldName;
            if (country) {
                column.LookupDataField = QStringLiteral("COU_ID");
                // The editor's button opens the country list editor; the int argument is not used.
                column.OnEditorButtonClick = [](int) {
                    if (VeloraMainWindow)
                        VeloraMainWindow->OpenListEditor(leCountries);
                };
            }
        }
        tvListDetailsPicture->AddColumn(column);
    }
    // The picture only through "Show Images".
    TGridColumn image;
    image.FieldName = QStringLiteral("IMAGE");
    image.Caption = QStringLiteral("Image");
    image.EditorKind = TGridEditorKind::Picture;
    image.Width = ImageColumnWidth;
    image.Visible = false;
    image.Chooseable = false;
    image.Sortable = false;
    image.ReadOnly = true;
    // Added after the view columns, hidden and kept out of the column chooser, so only Show Images
    // or a saved layout shows it.
    tvListDetailsPicture->AddColumn(image);
}

QString TfrmVeloraCollectionMultiEditTable::GridLayoutSection()
{
    return QStringLiteral("frmVeloraCollectionMultiEditTable.tvListDetailsPicture");
}

void TfrmVeloraCollectionMultiEditTable::LoadSaveGridLayouts(int AAction)
{
    // Called with 0 from the destructor, 1 from the constructor and 2 from Restore Defaults. Any
    // call but 0 may have changed which columns show, so the image state is resynced.
    LoadSaveGridLayout(*tvListDetailsPicture, GridLayoutSection(), AAction);
    if (AAction != 0)
        SetImageColumnState();
}

void TfrmVeloraCollectionMultiEditTable::SetImageColumnState()
{
    // The state is read from the column, not the button, so a layout saved with IMAGE visible
    // turns the button on.
    const bool shown = tvListDetailsPicture->ColumnVisible(QStringLiteral("IMAGE"));
    acnShowImages->setChecked(shown);
    if (shown) {
        tvListDetailsPicture->SetDataRowHeight(ImageRowHeight);
        tvListDetailsPicture->SetColumnWidth(QStringLiteral("IMAGE"), ImageColumnWidth);
    } else {
        // When hidden, rows go back to the vertical header's default height.
        tvListDetailsPicture->SetDataRowHeight(tvListDetailsPicture->verticalHeader()->defaultSectionSize());
    }
}

void TfrmVeloraCollectionMultiEditTable::acnShowImagesExecute()
{
    // The column's current visibility is flipped, whatever the button shows, and
    // SetImageColumnState brings the button and row height in line.
    tvListDetailsPicture->SetColumnVisible(
        QStringLiteral("IMAGE"), !tvListDetailsPicture->ColumnVisible(QStringLiteral("IMAGE")));
    SetImageColumnState();
}

void TfrmVeloraCollectionMultiEditTable::acnShowDetailExecute()
{
    // Hiding the panel leaves the grid the whole splitter; the details timer keeps filling the
    // hidden widgets.
    panDetail->setVisible(acnShowDetail->isChecked());
}

void TfrmVeloraCollectionMultiEditTable::SetDataSource(TDataSet* APage)
{
    // Only stored. The grid's model is built from it after the first show, in LoadVisibleLookups.
    FPage = APage;
}

void TfrmVeloraCollectionMultiEditTable::SetSortLists(
    const QStringList& AFields, const QStringList& AAscFields, const QStringList& ADescFields)
{
    tvListDetailsPicture->SetSortLists(AFields, AAscFields, ADescFields);
}

void TfrmVeloraCollectionMultiEditTable::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only the first show starts the load; showing the dialog again does not reload the lists.
    if (!FFirstShown) {
        FFirstShown = true;
        tmrFormShow->start();
    }
}

void TfrmVeloraCollectionMultiEditTable::tmrFormShowTimer()
{
    tmrFormShow->stop();
    // Without a page no model is ever bound and the grid stays empty.
    if (!FPage)
        return;
    LoadVisibleLookups(true);
}

void TfrmVeloraCollectionMultiEditTable::LoadVisibleLookups(bool AShowProgress)
{
    // A list is marked when its lookup column is visible and the list is not yet open; lists of
    // hidden columns wait until ColumnsChanged shows them.
    QList<TDMVeloraList::TLookupList> marked;
    if (DMVeloraList)
        for (const QString& column : MultiEditTableLookupColumns()) {
            const int list = LookupListOf(column);
            if (list >= 0 && tvListDetailsPicture->ColumnVisible(column)
                && !DMVeloraList->List(TDMVeloraList::TLookupList(list))->Active())
                marked << TDMVeloraList::TLookupList(list);
        }
    // The country list is among the start lists; it is opened here only when missing.
    if (DMVeloraList && !DMVeloraList->tabCountry->Active())
        marked.prepend(TDMVeloraList::llCountry);

    // The form is disabled and the wait cursor shown for the whole load, with or without the
    // progress box.
    const TDisabledFormControls disabled(this);
    const TWaitCursor wait;
    std::unique_ptr<TfrmVeloraDlgProgress> progress;
    if (AShowProgress) {
        progress = std::make_unique<TfrmVeloraDlgProgress>(this);
        progress->labStatus->setText(QStringLiteral("Loading Lookup Data..."));
        // With nothing marked the range is still 0..1, and it ends full below.
        progress->ProgressBar->setMaximum(qMax(1, int(marked.size())));
        progress->ShowBusy();
    }
    QStringList failures;
    for (int index = 0; index < marked.size(); ++index) {
        // A list that fails to open is noted and the loop goes on, so one failure does not keep
        // the other lists closed.
        try {
            DMVeloraList->SetDataSet(marked.at(index), true);
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
        if (progress) {
            progress->ProgressBar->setValue(index + 1);
            // Lets the progress box repaint while dropping user input, so nothing else starts
            // during the load.
            ProcessEventsWithoutUserInput(progress.get());
        }
    }
    if (progress) {
        progress->ProgressBar->setValue(progress->ProgressBar->maximum());
        progress->labStatus->setText(QStringLiteral("Preparing Grid..."));
        ProcessEventsWithoutUserInput(progress.get());
    }
    // The model is built once, after the marked lists were opened, and it wraps the page itself,
    // so grid edits go into the page's cached rows.
    if (!dsCollectionList && FPage) {
        dsCollectionList = new TDataSetModel(FPage, this);
        dsCollectionList->setObjectName(QStringLiteral("dsCollectionList"));
        tvListDetailsPicture->setModel(dsCollectionList);
        // Every current-row change of the page restarts the details timer.
        connect(dsCollectionList, &TDataSetModel::CurrentRowChanged, tmrDetails, [this] { tmrDetails->start(); });
        // The page's current row follows the grid's, so the details show the row the user is on.
        connect(tvListDetailsPicture->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex& ACurrent) {
                if (ACurrent.isValid())
                    dsCollectionList->SetCurrentRow(ACurrent.row());
            }));
        connect(dsCollectionList, &TDataSetModel::EditFailed, this,
            Guarded([this](const QString& AMessage) { TMessageService::Error(AMessage, this); }));
        // Now that rows exist, the row height is set for the image state, and the details of the
        // first row are filled at once rather than after 100 ms.
        SetImageColumnState();
        tmrDetailsTimer();
    }
    tvListDetailsPicture->setFocus();
    // A list that would not open leaves its editor taking typed values; the user is told.
    if (!failures.isEmpty())
        TMessageService::Error(failures.join(QLatin1Char('\n')), this);
}

void TfrmVeloraCollectionMultiEditTable::tmrDetailsTimer()
{
    tmrDetails->stop();
    // A closed or empty page leaves the panel as it was.
    if (!FPage || !FPage->Active() || FPage->IsEmpty())
        return;
    QImage picture;
    // A field without a picture leaves the image null, which clears the label. A picture is scaled
    // to the label's width and 160 pixels high, keeping its proportions.
    LoadPictureFromBlob(FPage->FindField(QStringLiteral("IMAGE")), picture);
    imgMain->setPixmap(picture.isNull()
            ? QPixmap()
            : QPixmap::fromImage(picture.scaled(imgMain->width(), 160, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    const TField* nameYear = FPage->FindField(QStringLiteral("NAME_YEAR"));
    labNameYear->setText(nameYear ? nameYear->AsString() : QString());
    // Walks the tree built in CreateControls: one item per category, one child per field, with the
    // value in column 1.
    for (int category = 0; category < vgDetails->topLevelItemCount(); ++category) {
        QTreeWidgetItem* item = vgDetails->topLevelItem(category);
        for (int row = 0; row < item->childCount(); ++row) {
            const TField* field = FPage->FindField(item->child(row)->data(0, Qt::UserRole).toString());
            // A value longer than the card is wide (a description) is read whole in the tooltip.
            const QString text = field ? field->AsString() : QString();
            item->child(row)->setText(1, text);
            item->child(row)->setToolTip(1, text);
        }
    }
    LoadDetailsPage();
}

void TfrmVeloraCollectionMultiEditTable::LoadDetailsPage()
{
    // Nothing is read without a row or without a connection (no DMVelora at construction).
    if (!FPage || !FPage->Active() || FPage->IsEmpty() || !tabImages->Connection())
        return;
    // The ID is read as text once and converted for both the query parameter and the Tag.
    const QString id = FPage->FieldByName(QStringLiteral("ID"))->AsString();
    if (PCDetails->currentWidget() == lvImages) {
        // The pictures are read again only when the row changed.
        if (tabImages->Active() && tabImages->Tag == id.toInt())
            return;
        tabImages->Close();
        // One parameter, bound to the row's ID, selects its pictures in POS order.
        tabImages->SetSQL(QStringLiteral("SELECT    * FROM    STM_IMAGE WHERE    (COL_ID  = ?) ORDER BY    POS "));
        tabImages->Params = { id.toLongLong() };
        tabImages->Open();
        tabImages->Tag = id.toInt();
        lvImages->clear();
        for (tabImages->First(); !tabImages->Eof(); tabImages->Next()) {
            QImage image;
            LoadPictureFromBlob(tabImages->FindField(QStringLiteral("IMAGE")), image);
            // Every picture row gets an item; one whose blob gives no image shows without an icon.
            auto* item = new QListWidgetItem(lvImages);
            if (!image.isNull())
                item->setIcon(QPixmap::fromImage(image.scaled(100, 100, Qt::KeepAspectRatio)));
        }
    } else if (PCDetails->currentIndex() == 1) {
        tabKeywords->Close();
        tabKeywords->SetSQL(QStringLiteral(
            "SELECT    K_LINK.ID,    K_LINK.KEY_ID,    K_LINK.COL_ID,    KEYW.NAME AS KEY_NAME FROM    STM_KEYWORDS "
            "KEYW    INNER JOIN STM_COL_KEY_LINK K_LINK ON (KEYW.ID = K_LINK.KEY_ID) WHERE    (K_LINK.COL_ID  = ?) "
            "ORDER BY    KEYW.NAME "));
        tabKeywords->Params = { id.toLongLong() };
        tabKeywords->Open();
        QStringList names;
        for (tabKeywords->First(); !tabKeywords->Eof(); tabKeywords->Next())
            names << tabKeywords->FieldByName(QStringLiteral("KEY_NAME"))->AsString();
        labAssignedKeywords->setText(names.join(QStringLiteral(", ")));
        // A long list of keywords can be read whole in the tooltip.
        labAssignedKeywords->setToolTip(labAssignedKeywords->text());
    }
}

bool TfrmVeloraCollectionMultiEditTable::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A mouse release on the picture, while the page has a row, opens the picture dialog with the
    // name and year as its caption. The event is consumed; every other event goes on to QDialog.
    if (AWatched == imgMain && AEvent->type() == QEvent::MouseButtonRelease && FPage && FPage->Active()
        && !FPage->IsEmpty()) {
        RunGuarded([this] {
            const TField* nameYear = FPage->FindField(QStringLiteral("NAME_YEAR"));
            ShowPictureDialog(
                FPage->FindField(QStringLiteral("IMAGE")), nameYear ? nameYear->AsString() : QString(), this);
        });
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Runs for each row the page posts, through the BeforePostRules hook the Collection window sets.
// MultiEditTableBeforePost adds to FChanged, which SaveTableChanges uses to reopen lookup lists.
void TfrmVeloraCollectionMultiEditTable::BeforePostTableRow(TDataSet& ARecord)
{
    const TWaitCursor wait;
    MultiEditTableBeforePost(ARecord, DMVeloraList, FChanged);
}

bool TfrmVeloraCollectionMultiEditTable::SaveTableChanges()
{
    // Without a page or DMVelora nothing is written, and the dialog stays open.
    if (!FPage || !DMVelora)
        return false;
    // Controls are disabled so the grid does not follow each row while the page is saved.
    FPage->DisableControls();
    const TSaveResult saved = SaveMultiEditTable(*DMVelora->ADConnection1, *FPage, FReconcileErrors);
    FPage->EnableControls();
    // Reconcile errors collected during the save give a full report; otherwise the save's own
    // error text is shown. They are cleared either way, so the next try starts empty.
    if (!saved.Ok) {
        TMessageService::Error(FReconcileErrors.isEmpty()
                ? saved.ErrorText
                : TesResourceString::ApplyingDataReport(objectName(), FReconcileErrors),
            this);
        FReconcileErrors.clear();
        return false;
    }
    FReconcileErrors.clear();
    // Stored: the lists follow, each telling its own failure.
    if (DMVeloraList) {
        // Only lists tied to columns changed in this dialog are reopened. Their failures are
        // reported, and the save stays stored.
        const QString failures = ReopenLookupLists(*DMVeloraList, QStringList(FChanged.begin(), FChanged.end()));
        if (!failures.isEmpty())
            TMessageService::Error(failures, this);
    }
    return true;
}

void TfrmVeloraCollectionMultiEditTable::acnSaveCloseExecute()
{
    // Ends a cell edit: the editor hands its value over first.
    if (QWidget* editor = tvListDetailsPicture->indexWidget(tvListDetailsPicture->currentIndex()))
        QMetaObject::invokeMethod(tvListDetailsPicture, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    // Focus moves off the grid, taking it from the cell editor.
    setFocus();
    // The dialog closes only on success; after a failure it stays open with the changes kept.
    if (SaveTableChanges())
        accept();
}

void TfrmVeloraCollectionMultiEditTable::acnCancelChangesExecute()
{
    // Nothing happens without a page or when the user declines.
    if (!FPage || !TMessageService::Confirm(QStringLiteral("Are you sure that you want to cancel all changes?"), this))
        return;
    // An open row edit is cancelled first, then every cached update goes, so the grid shows the
    // database again and the dialog stays open.
    if (FPage->Editing())
        FPage->Cancel();
    FPage->CancelUpdates();
}
