/*
 * Runs the review window for the rows a web search downloaded into the import table, before they
 * are inserted into the collection. The table is shown through TImportReviewModel in one of three
 * stacked views, a table and two card views. Their columns, picture sizes, sort order and layouts
 * are loaded from the user's settings on first show and stored on close. The user ticks rows with
 * the toggle, the check actions or the check column's header, and narrows them with the filter
 * actions. Save and Close filters the table to ticked rows and accepts. OpenNimboSearchResults
 * runs the window modally, asks about rows already held, and inserts the rest with
 * ImportNimboRows.
 */
#include "webimport/FormVeloraImportDataFromWeb.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "data/VeloraIndexStatistics.h"
#include "framework/DataModuleTessel.h"
#include "framework/FormVeloraDlgProgress.h"
#include "framework/TesBusyScope.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesFunctions.h"
#include "framework/TesMainWindow.h"
#include "framework/TesPicture.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesSystem.h"
#include "framework/TesUserInput.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/NamedWidget.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonTab.h"
#include "platform/ui/WaitCursor.h"
#include "webimport/CheckColumnToggle.h"
#include "webimport/FormVeloraImportDataFromWebImportFields.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The section of the user's general settings file that holds the sort lists, the active view and
// the picture sizes.
const QString Section = QStringLiteral("ImportDataFromWeb");
const QString CheckedField = QStringLiteral("CHECKED");
const QString StatusField = QStringLiteral("IN_COLLECTION");
const QString ImageField = QStringLiteral("IMAGE");

// Picture sizes per view: Small, Medium, Large.
struct TPictureSize
{
    int First; // table: row height; card detail: picture width; card picture: card width
    int Second; // table: picture column width; cards: picture lines
};
// Indexed as [view][size]. The rows follow the view numbers irvDetailsPicture, irvCardDetails and
// irvCardPicture, and the columns are Small, Medium and Large. PictureSize reads the same numbers
// back from the views, so both must change together.
const TPictureSize PictureSizes[3][3] = {
    { { 80, 100 }, { 100, 130 }, { 130, 160 } },
    { { 120, 8 }, { 150, 10 }, { 200, 12 } },
    { { 150, 8 }, { 200, 12 }, { 300, 15 } },
};

QString LayoutSection(int AView)
{
    // AView must be 0 to 2. Each view stores its layout under its own section, named after the
    // view's object name.
    static const char* Names[] = { "tvListDetailsPicture", "tvListCardDetails", "tvListCardPicture" };
    return QStringLiteral("frmVeloraImportDataFromWeb.") + QLatin1String(Names[AView]);
}

// Every column starts read only, and only CheckCol turns editing on.
TGridColumn Col(const char* AField, const char* ACaption, int AWidth = 100, bool AVisible = true)
{
    TGridColumn column;
    column.FieldName = QLatin1String(AField);
    column.Caption = QLatin1String(ACaption);
    column.Width = AWidth;
    column.Visible = AVisible;
    column.ReadOnly = true;
    return column;
}

// The check column is neither sortable nor chooseable. Its empty caption leaves the header to the
// picture from CheckHeaderPicture.
TGridColumn CheckCol(int AWidth)
{
    TGridColumn column = Col("CHECKED", "", AWidth);
    column.EditorKind = TGridEditorKind::CheckBox;
    column.ReadOnly = false;
    column.Sortable = false;
    column.Chooseable = false;
    return column;
}

// ALines becomes LineCount, the picture's height in lines; the table passes 1.
TGridColumn PictureCol(int AWidth, int ALines)
{
    TGridColumn column = Col("IMAGE", "Image", AWidth);
    column.EditorKind = TGridEditorKind::Picture;
    column.Sortable = false;
    column.LineCount = ALines;
    return column;
}

// ShowStatusColumn decides whether the status shows, so it is not chooseable.
TGridColumn StatusCol(int AWidth)
{
    TGridColumn column = Col("IN_COLLECTION", "Status", AWidth);
    column.Chooseable = false;
    return column;
}

} // namespace

// The import table as the views show it: the status as its words (the grids paint the
// edit value), the field name as each column's header key, and on the check column's
// header the picture of what a click on it does next.
class TImportReviewModel : public QIdentityProxyModel
{
public:
    // FSource is kept beside the base's source model so columns can be found by field name through
    // ColumnOf.
    TImportReviewModel(TDataSetModel* ASource, QObject* AParent)
        : QIdentityProxyModel(AParent)
        , FSource(ASource)
    {
        setSourceModel(ASource);
    }
    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        // Only the status column is mapped. Its raw edit value goes through ImportStatusText, so
        // -1 gives New Record, 5 gives Already in Collection, and null gives empty text.
        if (AIndex.isValid() && (ARole == Qt::DisplayRole || ARole == Qt::EditRole)
            && AIndex.column() == FSource->ColumnOf(StatusField))
            return ImportStatusText(QIdentityProxyModel::data(AIndex, Qt::EditRole));
        return QIdentityProxyModel::data(AIndex, ARole);
    }
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override
    {
        // Sections outside the data set's field count, or a missing data set, fall through to the
        // base class.
        if (AOrientation == Qt::Horizontal && ARole == Qt::UserRole) {
            const TDataSet* dataSet = FSource->DataSet();
            if (dataSet && ASection >= 0 && ASection < dataSet->FieldCount())
                return dataSet->Fields(ASection)->FieldName();
        }
        if (AOrientation == Qt::Horizontal && ARole == Qt::DecorationRole
            && ASection == FSource->ColumnOf(CheckedField))
            return CheckHeaderPicture(FCheckAllNext);
        return QIdentityProxyModel::headerData(ASection, AOrientation, ARole);
    }
    // What a click on the check column's header does next: check all (true) or
    // uncheck all.
    void SetCheckAllNext(bool AValue)
    {
        // Nothing is emitted when the value is unchanged.
        if (FCheckAllNext == AValue)
            return;
        FCheckAllNext = AValue;
        const int column = FSource->ColumnOf(CheckedField);
        // Only the check column's section is reported, which makes the header fetch the new
        // picture.
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

private:
    TDataSetModel* FSource;
    bool FCheckAllNext = true;
};

QString ImportStatusText(const QVariant& AStatus)
{
    // A null or invalid status gives empty text. Otherwise -1 means new and any other number means
    // already in the collection.
    if (AStatus.isNull() || !AStatus.isValid())
        return QString();
    return AStatus.toInt() == -1 ? QStringLiteral("New Record") : QStringLiteral("Already in Collection");
}

QPixmap CheckHeaderPicture(bool ACheckAll)
{
    // A ticked box for "Check All", an empty one for "Uncheck All", drawn by the style
    // so they match the boxes in the rows.
    const int side = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The pixmap is one PM_IndicatorWidth square, the same metric CheckColumnToggle uses for its
    // hit strip.
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QStyleOptionButton box;
    box.rect = QRect(0, 0, side, side);
    box.state = QStyle::State_Enabled | (ACheckAll ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);
    return picture;
}

bool ImportRowPasses(TDataSet& ARow, const TImportViewFilter& AFilter, bool AOnlyChecked)
{
    // The filters are tested in turn, and the first one that fails rejects the row.
    const auto text = [&ARow](const char* AField) { return ARow.FieldByName(QLatin1String(AField))->AsString(); };
    const TField* status = ARow.FieldByName(StatusField);
    // OnlyNew keeps only status -1, and a null status does not count as new.
    if (AFilter.OnlyNew && (status->IsNull() || status->AsInteger() != -1))
        return false;
    if (AFilter.OnlyWithImages && !ARow.FieldByName(QStringLiteral("IMAGE_EXISTS"))->AsBoolean())
        return false;
    if (AFilter.OnlyWithCatalogNo && text("CATALOG_CODES").isEmpty())
        return false;
    // Either catalog number is enough: the row fails only when both are empty.
    if (AFilter.OnlyWithMichelOrStanley && text("MICHEL_NUMBER").isEmpty() && text("STANLEY_GIBBONS_NUMBER").isEmpty())
        return false;
    // AOnlyChecked narrows to ticked rows for saving and importing. The view filter in
    // ApplyResultFilter is applied without it.
    if (AOnlyChecked && !ARow.FieldByName(CheckedField)->AsBoolean())
        return false;
    return true;
}

TImportViewFilter SaveCloseFilter(const TImportViewFilter& AViewFilter)
{
    TImportViewFilter filter = AViewFilter;
    // The Michel or Stanley filter narrows only the view, so ticked rows it hides are still saved.
    // The other three filters hold for saving too.
    filter.OnlyWithMichelOrStanley = false;
    return filter;
}

TfrmVeloraImportDataFromWeb::TfrmVeloraImportDataFromWeb(QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmVeloraImportDataFromWeb"));
    setWindowTitle(QStringLiteral("Stamp Search"));
    resize(1100, 700);
    // The actions must exist before CreateViews, which places them on the ribbon and toolbars.
    CreateActions();
    CreateViews();

    tmrFormShow = new QTimer(this);
    tmrFormShow->setObjectName(QStringLiteral("tmrFormShow"));
    tmrFormShow->setSingleShot(true);
    // A 1 ms single shot defers the loading until control is back in the event loop after
    // showEvent returns.
    tmrFormShow->setInterval(1);
    connect(tmrFormShow, &QTimer::timeout, this, Guarded(this, &TfrmVeloraImportDataFromWeb::tmrFormShowTimer));
    tmrCheckHeader = new QTimer(this);
    tmrCheckHeader->setObjectName(QStringLiteral("tmrCheckHeader"));
    tmrCheckHeader->setSingleShot(true);
    // Deferred the same way, so the header click completes before CheckRows runs its loop and
    // processes events.
    tmrCheckHeader->setInterval(1);
    connect(tmrCheckHeader, &QTimer::timeout, this, Guarded(this, &TfrmVeloraImportDataFromWeb::tmrCheckHeaderTimer));
}

TfrmVeloraImportDataFromWeb::~TfrmVeloraImportDataFromWeb() = default;

void TfrmVeloraImportDataFromWeb::CreateActions()
{
    const auto action = [this](const char* AName, const char* ACaption, bool ACheckable, std::function<void()> AWork) {
        auto* result = new QAction(QLatin1String(ACaption), this);
        result->setObjectName(QLatin1String(AName));
        result->setCheckable(ACheckable);
        if (AWork)
            connect(result, &QAction::triggered, this, Guarded(std::move(AWork)));
        return result;
    };
    acnSaveClose = action("acnSaveClose", "Save and Close", false, [this] { acnSaveCloseExecute(); });
    acnCancel = action("acnCancel", "Cancel", false, [this] { reject(); });
    acnImportFields = action("acnImportFields", "Import Fileds", false, [this] { acnImportFieldsExecute(); });
    acnImportFields->setToolTip(QStringLiteral("Import fields"));
    acnViewDetailsPicture
        = action("acnViewDetailsPicture", "Detail and Picture", true, [this] { SetActiveView(irvDetailsPicture); });
    acnViewCardDetails = action("acnViewCardDetails", "Card Detail", true, [this] { SetActiveView(irvCardDetails); });
    acnViewCardPicture = action("acnViewCardPicture", "Card Picture", true, [this] { SetActiveView(irvCardPicture); });
    // The three view actions form an exclusive group: checking one unchecks the others, including
    // when SetActiveView checks one from code.
    auto* views = new QActionGroup(this);
    views->setExclusive(true);
    for (QAction* view : { acnViewDetailsPicture, acnViewCardDetails, acnViewCardPicture })
        views->addAction(view);
    acnViewDetailsPicture->setChecked(true);
    acnColumnCustomize = action("acnColumnCustomize", "Column Customize", false, [this] {
        // The table keeps its own chooser flag. The card views are toggled by whether their
        // chooser widget is visible.
        if (ActiveView() == irvDetailsPicture)
            tvListDetailsPicture->SetColumnChooserVisible(!tvListDetailsPicture->ColumnChooserVisible());
        else {
            TGridCardView* cards = ActiveView() == irvCardDetails ? tvListCardDetails : tvListCardPicture;
            cards->SetColumnChooserVisible(!cards->ColumnChooser()->isVisible());
        }
    });
    acnPictureSmall = action("acnPictureSmall", "Small", false, [this] { SetPictureSize(0); });
    acnPictureMedium = action("acnPictureMedium", "Medium", false, [this] { SetPictureSize(1); });
    acnPictureLarge = action("acnPictureLarge", "Large", false, [this] { SetPictureSize(2); });
    // CheckRows takes the value and whether it acts on the selection. The first two act on every
    // shown row, the last two on the active view's selection.
    acnCheckAll = action("acnCheckAll", "Check All", false, [this] { CheckRows(true, false); });
    acnUncheckAll = action("acnUncheckAll", "Uncheck All", false, [this] { CheckRows(false, false); });
    acnCheckSelected = action("acnCheckSelected", "Check Selected", false, [this] { CheckRows(true, true); });
    acnUncheckSelected = action("acnUncheckSelected", "Uncheck Selected", false, [this] { CheckRows(false, true); });
    // Each filter action rebuilds the filter from the checked state of all four filter actions.
    acnShowOnlyNew = action("acnShowOnlyNew", "Show Only New", true, [this] { ApplyResultFilter(); });
    acnOnlyWithImages = action("acnOnlyWithImages", "Only With Images", true, [this] { ApplyResultFilter(); });
    acnOnlyWithCatalogNo
        = action("acnOnlyWithCatalogNo", "Only With Catalog No.", true, [this] { ApplyResultFilter(); });
    acnOnlyWithMichelStanley = action("acnOnlyWithMichelStanley", "Only with Michel or Stanley G. Catalog No.", true,
        [this] { ApplyResultFilter(); });
}

void TfrmVeloraImportDataFromWeb::CreateViews()
{
    auto* layout = new QVBoxLayout(this);
    // Without margins the ribbon and the status bar reach the window's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    dxRibbon = NewNamed<TRibbon>(QStringLiteral("dxRibbon"), this);
    TRibbonTab* tab = dxRibbon->AddTab(QStringLiteral("tabEdit"), QStringLiteral("Edit"));
    TRibbonGroup* actions = tab->AddGroup(QStringLiteral("Action"), QStringLiteral("grpAction"));
    actions->AddLargeButton(acnSaveClose);
    actions->AddLargeButton(acnCancel);
    actions->AddLargeButton(acnImportFields);
    TRibbonGroup* view = tab->AddGroup(QStringLiteral("View"), QStringLiteral("grpView"));
    view->AddLargeButton(acnViewDetailsPicture);
    view->AddLargeButton(acnViewCardDetails);
    view->AddLargeButton(acnViewCardPicture);
    view->AddSmallButton(acnColumnCustomize);
    view->AddSmallButton(acnPictureSmall);
    view->AddSmallButton(acnPictureMedium);
    view->AddSmallButton(acnPictureLarge);
    layout->addWidget(dxRibbon);

    auto* ignored = new QHBoxLayout;
    labIgnoredField = NewNamedLabel(QStringLiteral("labIgnoredField"), QStringLiteral("Ignored Fields: "), this);
    labIgnoredFieldList = NewNamedLabel(QStringLiteral("labIgnoredFieldList"), QString(), this);
    ignored->addWidget(labIgnoredField);
    ignored->addWidget(labIgnoredFieldList, 1);
    layout->addLayout(ignored);

    // The two toolbars one under the other: side by side the last filter button went
    // into the overflow menu at the window's opening width.
    auto* bars = new QVBoxLayout;
    auto* checks = NewNamed<QToolBar>(QStringLiteral("tbCheck"), this);
    checks->addWidget(new QLabel(QStringLiteral("Check:"), checks));
    checks->addActions({ acnCheckAll, acnUncheckAll, acnCheckSelected, acnUncheckSelected });
    auto* filters = NewNamed<QToolBar>(QStringLiteral("tbFilters"), this);
    filters->addWidget(new QLabel(QStringLiteral("Filters:"), filters));
    filters->addActions({ acnShowOnlyNew, acnOnlyWithImages, acnOnlyWithCatalogNo, acnOnlyWithMichelStanley });
    bars->addWidget(checks);
    bars->addWidget(filters);
    layout->addLayout(bars);

    // The stack's page index is the view number. The views are added in the order
    // irvDetailsPicture, irvCardDetails, irvCardPicture, and ActiveView reads the index back.
    dbgList = NewNamed<QStackedWidget>(QStringLiteral("dbgList"), this);
    tvListDetailsPicture = NewNamed<TGridTableView>(QStringLiteral("tvListDetailsPicture"), dbgList);
    tvListCardDetails = NewNamed<TGridCardView>(QStringLiteral("tvListCardDetails"), dbgList);
    tvListCardPicture = NewNamed<TGridCardView>(QStringLiteral("tvListCardPicture"), dbgList);
    dbgList->addWidget(tvListDetailsPicture);
    dbgList->addWidget(tvListCardDetails);
    dbgList->addWidget(tvListCardPicture);
    layout->addWidget(dbgList, 1);

    TGridTableView* table = tvListDetailsPicture;
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->SetShowGridLines(false);
    // 80 is the Small row height in PictureSizes. A stored picture size replaces it on load.
    table->SetDataRowHeight(80);
    for (const TGridColumn& column : { CheckCol(30), StatusCol(120), PictureCol(100, 1), Col("NAME", "Name", 200),
             Col("COU_NAME", "Country", 150), Col("SERIES", "Series", 200), Col("ISSUED_YEAR", "Year of Issue", 93),
             Col("FACE_VALUE", "Denomination", 93), Col("PRINT_RUN", "Print Run", 85), Col("COLOR", "Color", 112),
             Col("FORMAT", "Format"), Col("EMISSION", "Emission"), Col("CATALOG_CODES", "Catalog codes"),
             Col("MICHEL_NUMBER", "Michel No.", 97), Col("STANLEY_GIBBONS_NUMBER", "Stanley G. No.", 99),
             Col("PERFORATION", "Perferation"), Col("SIZE", "Size"), Col("ISSUED_DATE_SHOW", "Date of Issue"),
             Col("EXPIRY_YEAR", "Year of Expiry"), Col("EXPIRY_DATE_SHOW", "Date of Expiry"),
             Col("KEYWORDS", "Keywords", 300), Col("DESCRIPTION", "Description", 400),
             Col("UNIQUE_NUMBER", "Unique Number", 100, false), Col("NAME_YEAR", "Name Year", 100, false) })
        table->AddColumn(column);
    table->SetColumnDisplayFormat(QStringLiteral("PRINT_RUN"), QStringLiteral(",0"));
    // Every header keeps its whole caption beside a sort mark; the status column shows its
    // words whole, and the print run one in the hundreds of millions with its separators
    // (FitPrintRunColumn widens it for larger ones).
    for (int index = 0; index < table->ColumnCount(); ++index) {
        const TGridColumn column = table->Column(index);
        // Example: Year of Issue is set to 93 pixels, so if its caption with a sort mark needs
        // 110, the column becomes 110 wide.
        table->SetColumnWidth(column.FieldName, qMax(column.Width, table->ColumnWidthForCaption(column.Caption)));
    }
    // Both status words are measured, so the wider one sets the minimum.
    table->SetColumnWidth(StatusField,
        std::max({ table->Column(table->ColumnIndex(StatusField)).Width, table->ColumnWidthForText(ImportStatusText(1)),
            table->ColumnWidthForText(ImportStatusText(-1)) }));
    // 999999999 is formatted in the user's locale, separators included.
    table->SetColumnWidth(QStringLiteral("PRINT_RUN"),
        qMax(table->Column(table->ColumnIndex(QStringLiteral("PRINT_RUN"))).Width,
            table->ColumnWidthForText(QLocale().toString(999999999))));
    // A column sorts by the key SortKeyOf gives for it, for example NAME_SORT for NAME when name
    // sorting is on.
    table->SetSortKeyFunction([this](const QString& AField) { return SortKeyOf(AField); });
    table->SetMarkSortColumns(true);
    connect(table, &TGridTableView::SortChanged, this,
        Guarded([this](const QStringList& AFields, const QStringList& ADesc) { TableSortChanged(AFields, ADesc); }));
    // A click on the check column's header alternates between check all and uncheck all. The work
    // is deferred through tmrCheckHeader.
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ALogical) {
        const TGridColumn* column = tvListDetailsPicture->ColumnOfModel(ALogical);
        if (column && column->FieldName == CheckedField)
            tmrCheckHeader->start();
    });
    // A double click on a row shows its picture. On the check box the toggle consumes the second
    // click, so no picture opens.
    connect(table, &QAbstractItemView::doubleClicked, this,
        Guarded([this](const QModelIndex& AIndex) { ShowRowPicture(AIndex.row()); }));

    // The name and year heads the card as its caption row: the value alone, no caption.
    TGridColumn captionRow = Col("NAME_YEAR", "", 100);
    tvListCardDetails->SetCardWidth(445);
    for (const TGridColumn& row :
        { StatusCol(100), CheckCol(100), PictureCol(100, 8), captionRow, Col("COU_NAME", "Country"),
            Col("SERIES", "Series"), Col("FACE_VALUE", "Denomination"), Col("PRINT_RUN", "Print Run"),
            Col("FORMAT", "Format"), Col("EMISSION", "Emission"), Col("PERFORATION", "Perforation"),
            Col("SIZE", "Size"), Col("KEYWORDS", "Keywords"), Col("CATALOG_CODES", "Catalog Codes"),
            Col("UNIQUE_NUMBER", "Unique Number", 100, false), Col("NAME", "Name", 100, false),
            Col("ISSUED_YEAR", "Year of Issue", 100, false), Col("COLOR", "Color", 100, false),
            Col("ISSUED_DATE_SHOW", "Date of Issue", 100, false), Col("ISSUED_BY", "Issued By", 100, false),
            Col("EXPIRY_YEAR", "Year of Expiry", 100, false), Col("EXPIRY_DATE_SHOW", "Date of Expiry", 100, false) })
        tvListCardDetails->AddRow(row);
    // The captions of "Card Detail" take the room of the longest one.
    int captionWidth = 0;
    // Hidden rows are measured too, so showing one later needs no wider caption.
    for (int row = 0; row < tvListCardDetails->ColumnCount(); ++row)
        captionWidth = qMax(
            captionWidth, tvListCardDetails->fontMetrics().horizontalAdvance(tvListCardDetails->Column(row).Caption));
    // 12 pixels of room are left after the longest caption.
    tvListCardDetails->SetCaptionWidth(captionWidth + 12);
    tvListCardPicture->SetCardWidth(150);
    tvListCardPicture->SetCaptionWidth(65);
    TGridColumn pictureCaption = captionRow;
    // In Card Picture the name and year take two lines under the check box.
    pictureCaption.LineCount = 2;
    // The status across the card, without a caption: the card is too narrow for both.
    TGridColumn pictureStatus = StatusCol(100);
    pictureStatus.Caption.clear();
    for (const TGridColumn& row : { pictureStatus, CheckCol(100), pictureCaption, PictureCol(0, 8) })
        tvListCardPicture->AddRow(row);
    // The other fields become hidden rows, with the field name as their caption.
    for (const char* hidden : { "NAME", "COU_NAME", "ISSUED_YEAR", "FACE_VALUE", "COLOR", "CATALOG_CODES",
             "ISSUED_DATE_SHOW", "ISSUED_BY", "EXPIRY_YEAR", "EXPIRY_DATE_SHOW", "SIZE", "FORMAT", "EMISSION",
             "PERFORATION", "PRINTING_TYPE", "UNIQUE_NUMBER", "SERIES", "PRINT_RUN", "KEYWORDS" })
        tvListCardPicture->AddRow(Col(hidden, hidden, 100, false));
    // Green for a new row, red for one already in the collection: the check cell of the
    // table and the status row of the cards, while the status shows.
    tvListDetailsPicture->SetCellPainter([this](QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex) {
        // PaintStatus fills the cell with the status colour and sets the pen for its text.
        const TGridColumn* column = tvListDetailsPicture->ColumnOfModel(AIndex.column());
        if (column && (column->FieldName == CheckedField || column->FieldName == StatusField))
            PaintStatus(APainter, ACell, AIndex);
        return false;
    });
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
        cards->SetCellPainter([this, cards](QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex) {
            // The card views find the status column in their current model by field name.
            if (AIndex.column() == GridModelColumn(cards->Model(), StatusField))
                PaintStatus(APainter, ACell, AIndex);
            return false;
        });
    // Only the check box is editable: a click on it or Space ticks and unticks the row.
    TCheckColumnToggle::Install(tvListDetailsPicture, CheckedField);
    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture }) {
        // Each view gets its own toggle. All three share one model, so a tick made in one shows in
        // every view.
        TCheckColumnToggle::Install(cards, CheckedField);
        connect(cards, &TGridCardView::CardDoubleClicked, this,
            Guarded([this](int ARow, const QString&) { ShowRowPicture(ARow); }));
        cards->SetCardBorder(true);
    }

    auto* status = NewNamed<QStatusBar>(QStringLiteral("stbMain"), this);
    stbPanel0 = NewNamedLabel(QStringLiteral("stbPanel0"), QString(), status);
    stbPanel0->setMinimumWidth(300);
    status->addWidget(stbPanel0);
    // The progress bar shows only while CheckRows works.
    pbCheck = NewNamed<QProgressBar>(QStringLiteral("pbCheck"), status);
    pbCheck->setMaximumWidth(150);
    pbCheck->hide();
    status->addWidget(pbCheck);
    layout->addWidget(status);
    // The ignored fields line stays hidden until ShowIgnoredFields finds some.
    labIgnoredField->hide();
    labIgnoredFieldList->hide();
}

void TfrmVeloraImportDataFromWeb::PaintStatus(QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex) const
{
    // Nothing is coloured unless the table holds rows already in the collection, the status column
    // shows, and DMTessel exists.
    if (!FInCollectionFound || !StatusColumnVisible() || !DMTessel)
        return;
    TDataSet* table = ImportTable();
    const QVariant status
        = table ? table->RowValue(AIndex.row(), table->FieldByName(StatusField)->Index()) : QVariant();
    if (status.isNull())
        return;
    // Status -1 (new) takes the csGreen style, and any other status takes csRed. A style without a
    // valid colour paints nothing.
    const TGridStyle style
        = DMTessel->Style(status.toInt() == -1 ? QStringLiteral("csGreen") : QStringLiteral("csRed"));
    if (!style.Color.isValid())
        return;
    APainter.fillRect(ACell, style.Color);
    // The text pen is black on a light fill and white on a dark one.
    APainter.setPen(IsLightColor(style.Color) ? Qt::black : Qt::white);
}

TDataSet* TfrmVeloraImportDataFromWeb::ImportTable() const
{
    return DMVeloraTemp ? DMVeloraTemp->cdsImportStampData : nullptr;
}

void TfrmVeloraImportDataFromWeb::AttachViews(bool AAttach)
{
    // The model is made once per showing and lives until FormClose detaches the views.
    if (AAttach && DMVeloraTemp && !FModel) {
        FModel = new TImportReviewModel(DMVeloraTemp->dsImportStampData, this);
        // Every reset of the model updates the record count caption.
        connect(FModel, &QAbstractItemModel::modelReset, this, Guarded([this] { UpdateRecordCountCaption(); }));
        // Queued: the model hears of a post before the import table's own after-post
        // handler has counted the tick.
        connect(FModel, &QAbstractItemModel::dataChanged, this, Guarded([this] { UpdateRecordCountCaption(); }),
            Qt::QueuedConnection);
    }
    // On detach the views are given no model before the model is deleted, so no view is left
    // pointing at it.
    QAbstractItemModel* model = AAttach ? FModel : nullptr;
    tvListDetailsPicture->setModel(model);
    tvListCardDetails->SetModel(model);
    tvListCardPicture->SetModel(model);
    if (!AAttach && FModel) {
        delete FModel;
        FModel = nullptr;
    }
}

void TfrmVeloraImportDataFromWeb::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // Only the first show event of each showing loads the data. done clears FShown again.
    if (!FShown) {
        FShown = true;
        tmrFormShow->start();
    }
}

void TfrmVeloraImportDataFromWeb::done(int AResult)
{
    // done runs for accept and reject alike. FShown keeps a window that was never shown from
    // storing layouts.
    if (FShown) {
        FShown = false;
        tmrFormShow->stop();
        try {
            FormClose();
        } catch (const std::exception& e) {
            // Closing never fails for the user: the layouts are merely not stored.
            qWarning("Review window: %s", e.what());
        }
    }
    // The dialog result is set even when FormClose threw.
    QDialog::done(AResult);
}

void TfrmVeloraImportDataFromWeb::tmrFormShowTimer()
{
    const TWaitCursor wait;
    // The order matters. The counts and filters are reset before the settings load, and the print
    // run column is fitted after its stored width is restored. The table is sorted before the
    // views attach, so they show the sorted rows at once.
    PrepareImportData();
    ResetViewFilters();
    ResetImportFields();
    if (Settings) {
        dxRibbon->SetColorScheme(Settings->ColorSchemeName);
        dxRibbon->SetRibbonStyle(Settings->RibbonStyleName);
    }
    LoadSaveLayoutSettings(1);
    LoadSaveGridLayouts(1);
    FitPrintRunColumn();
    // The status column shows only when rows already in the collection exist and Show Only New is
    // off.
    ShowStatusColumn(!acnShowOnlyNew->isChecked());
    SortImportTable();
    AttachViews(true);
    // The first row becomes current in whichever view is active.
    if (TDataSet* table = ImportTable(); table && !table->IsEmpty()) {
        table->First();
        if (ActiveView() == irvDetailsPicture)
            tvListDetailsPicture->setCurrentIndex(FModel->index(0, 0));
        else
            (ActiveView() == irvCardDetails ? tvListCardDetails : tvListCardPicture)->SetCurrentRow(0);
    }
    UpdateRecordCountCaption();
}

void TfrmVeloraImportDataFromWeb::FormClose()
{
    const TWaitCursor wait;
    // The layouts are saved while the views still show the model, and only then are the views
    // detached.
    LoadSaveGridLayouts(0);
    LoadSaveLayoutSettings(0);
    AttachViews(false);
}

void TfrmVeloraImportDataFromWeb::PrepareImportData()
{
    // The sort lists are cleared here and reloaded by LoadSaveLayoutSettings.
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
    FInCollectionFound = false;
    FInsertedRecordCount = 0;
    TDataSet* table = ImportTable();
    if (!DMVeloraTemp || !table)
        return;
    DMVeloraTemp->FCheckedCount = 0;
    // The filter is lifted first, so the counts cover every downloaded row and not only those an
    // earlier filter left.
    table->SetFiltered(false);
    // The count of ticked rows starts from what the table holds, so the status line
    // never shows fewer selected records than will be imported.
    const int checked = table->FieldByName(CheckedField)->Index();
    const int status = table->FieldByName(StatusField)->Index();
    for (int row = 0; row < table->RecordCount(); ++row) {
        if (table->RowValue(row, checked).toBool())
            ++DMVeloraTemp->FCheckedCount;
        const QVariant inCollection = table->RowValue(row, status);
        // Any status other than -1 marks a row the collection holds. One such row is enough to
        // allow the status column and its colours.
        if (!inCollection.isNull() && inCollection.toInt() != -1)
            FInCollectionFound = true;
    }
    if (table->IsEmpty())
        stbPanel0->clear();
    else
        UpdateRecordCountCaption();
}

void TfrmVeloraImportDataFromWeb::ResetViewFilters()
{
    // Tag 0 means the next header click checks all, matching SetCheckAllNext(true).
    FCheckHeaderTag = 0;
    if (FModel)
        FModel->SetCheckAllNext(true);
    for (QAction* filter : { acnShowOnlyNew, acnOnlyWithImages, acnOnlyWithCatalogNo, acnOnlyWithMichelStanley })
        filter->setChecked(false);
    if (TDataSet* table = ImportTable())
        table->SetFiltered(false);
}

void TfrmVeloraImportDataFromWeb::ResetImportFields()
{
    // Each showing starts from the default import fields, so an exclusion made earlier does not
    // carry over.
    FImportFields = TNimboImportFields();
    ShowIgnoredFields();
}

void TfrmVeloraImportDataFromWeb::ShowIgnoredFields()
{
    const QStringList ignored = IgnoredFieldCaptions(FImportFields);
    labIgnoredFieldList->setText(ignored.join(QStringLiteral(", ")));
    labIgnoredField->setVisible(!ignored.isEmpty());
    labIgnoredFieldList->setVisible(!ignored.isEmpty());
}

void TfrmVeloraImportDataFromWeb::LoadSaveLayoutSettings(int AAction)
{
    // Without a general settings file nothing is read or written, and the built-in defaults stay.
    if (!Settings || Settings->IniGeneralUserSettings.isEmpty())
        return;
    TIniFile ini(Settings->IniGeneralUserSettings);
    const QChar delimiter(QLatin1Char(';'));
    if (AAction == 1) {
        const auto list = [&](const char* AKey, const QString& ADefault) {
            // Lists are stored as ;-joined text. Empty parts are dropped, so an empty value gives
            // an empty list.
            return ini.ReadString(Section, QLatin1String(AKey), ADefault).split(delimiter, Qt::SkipEmptyParts);
        };
        // The default sort is NAME ascending.
        FSortFields = list("IMPORT_DATASET_SORT_FIELDS", QStringLiteral("NAME"));
        FSortAscFields = list("IMPORT_DATASET_SORT_ASC_FIELDS", QStringLiteral("NAME"));
        FSortDescFields = list("IMPORT_DATASET_SORT_DESC_FIELDS", QString());
        const int view = ini.ReadInteger(Section, QStringLiteral("VIEW"), 0);
        // A stored view outside 0 to 2 falls back to the table view.
        SetActiveView(view >= irvDetailsPicture && view <= irvCardPicture ? view : irvDetailsPicture);
        const int current = ActiveView();
        // SetPictureSize acts on the active view, so each view is activated in turn to take its
        // stored size. The view that was active is restored afterwards.
        for (int target = irvDetailsPicture; target <= irvCardPicture; ++target) {
            // The keys run from PICTURE1_SIZE to PICTURE3_SIZE for views 0 to 2. A missing key
            // reads 0 and so applies Small.
            const int size = ini.ReadInteger(Section, QStringLiteral("PICTURE%1_SIZE").arg(target + 1), 0);
            // A value outside the three sizes leaves the designed size.
            if (size >= 0 && size <= 2) {
                SetActiveView(target);
                SetPictureSize(size);
            }
        }
        SetActiveView(current);
    } else if (AAction == 0) {
        ini.BeginUpdate();
        ini.WriteString(Section, QStringLiteral("IMPORT_DATASET_SORT_FIELDS"), FSortFields.join(delimiter));
        ini.WriteString(Section, QStringLiteral("IMPORT_DATASET_SORT_ASC_FIELDS"), FSortAscFields.join(delimiter));
        ini.WriteString(Section, QStringLiteral("IMPORT_DATASET_SORT_DESC_FIELDS"), FSortDescFields.join(delimiter));
        ini.WriteInteger(Section, QStringLiteral("VIEW"), ActiveView());
        for (int view = irvDetailsPicture; view <= irvCardPicture; ++view)
            ini.WriteInteger(Section, QStringLiteral("PICTURE%1_SIZE").arg(view + 1), PictureSize(view));
        ini.EndUpdate();
    }
}

void TfrmVeloraImportDataFromWeb::LoadSaveGridLayouts(int AAction)
{
    if (!Settings)
        return;
    // Layout storage never stops the window: a view whose layout cannot be stored or
    // read keeps the layout it has.
    const auto guarded = [](const std::function<void()>& AWork) {
        try {
            AWork();
        } catch (const std::exception&) { }
    };
    const auto save = [&](const QString& AFile) {
        guarded([&] { SaveGridLayout(*tvListDetailsPicture, AFile, LayoutSection(irvDetailsPicture)); });
        guarded([&] { SaveGridLayout(*tvListCardDetails, AFile, LayoutSection(irvCardDetails)); });
        guarded([&] { SaveGridLayout(*tvListCardPicture, AFile, LayoutSection(irvCardPicture)); });
    };
    if (AAction == 0) {
        save(Settings->IniGridUserSettings);
    } else if (AAction == 1) {
        // The layouts as built are first written to IniGridUserSettingsDefault. The user's stored
        // layouts are then restored over them.
        save(Settings->IniGridUserSettingsDefault);
        const QString custom = Settings->IniGridUserSettings;
        guarded([&] { RestoreGridLayout(*tvListDetailsPicture, custom, LayoutSection(irvDetailsPicture)); });
        guarded([&] { RestoreGridLayout(*tvListCardDetails, custom, LayoutSection(irvCardDetails)); });
        guarded([&] { RestoreGridLayout(*tvListCardPicture, custom, LayoutSection(irvCardPicture)); });
    }
}

void TfrmVeloraImportDataFromWeb::ShowStatusColumn(bool AValue)
{
    // Without any row already in the collection, the status stays hidden whatever AValue asks.
    const bool visible = AValue && FInCollectionFound;
    tvListDetailsPicture->SetColumnVisible(StatusField, visible);
    tvListCardDetails->SetRowVisible(StatusField, visible);
    tvListCardPicture->SetRowVisible(StatusField, visible);
}

bool TfrmVeloraImportDataFromWeb::StatusColumnVisible() const
{
    // The table view's flag stands for all three views, which ShowStatusColumn keeps in step.
    return tvListDetailsPicture->ColumnVisible(StatusField);
}

QString TfrmVeloraImportDataFromWeb::StatusText() const
{
    return stbPanel0->text();
}

void TfrmVeloraImportDataFromWeb::UpdateRecordCountCaption()
{
    TDataSet* table = ImportTable();
    // The caption stays as it is when the import table is missing or closed.
    if (!table || !table->Active())
        return;
    // Example: 250 rows shown with 12 ticked gives "250 Records  /  12 Selected Records". With
    // none ticked it gives only "250 Records".
    const QString shown = QString::number(table->RecordCount()) + QStringLiteral(" Records");
    // FCheckedCount is reset and recounted over the unfiltered table in PrepareImportData.
    const int checked = DMVeloraTemp->FCheckedCount;
    QString text = checked > 0
        ? shown + QStringLiteral("  /  ") + QString::number(checked) + QStringLiteral(" Selected Records")
        : shown;
    // What the download could not read is said where the rows are chosen.
    const QString notRead
        = TesResourceString::RecordsNotRead(DMVeloraTemp->FiNimboUnreadableCount, DMVeloraTemp->FiNimboChangedCount);
    if (!notRead.isEmpty())
        text += QStringLiteral("  /  ") + notRead;
    stbPanel0->setText(text);
}

void TfrmVeloraImportDataFromWeb::FitPrintRunColumn()
{
    TDataSet* table = ImportTable();
    const int index = tvListDetailsPicture->ColumnIndex(QStringLiteral("PRINT_RUN"));
    if (!table || !table->Active() || index < 0)
        return;
    // A number cut short reads as another number: the column takes the widest print run
    // of the download, never narrower than it is.
    const TGridColumn column = tvListDetailsPicture->Column(index);
    const int field = table->FieldByName(QStringLiteral("PRINT_RUN"))->Index();
    int width = column.Width;
    for (int row = 0; row < table->RecordCount(); ++row) {
        const QVariant value = table->RowValue(row, field);
        // Only non-null values are measured, formatted by the column's display format as the grid
        // shows them.
        if (!value.isNull())
            width = qMax(width, tvListDetailsPicture->ColumnWidthForText(GridDisplayText(column, value)));
    }
    // The width is written only when it grew.
    if (width != column.Width)
        tvListDetailsPicture->SetColumnWidth(column.FieldName, width);
}

TImportViewFilter TfrmVeloraImportDataFromWeb::ViewFilter() const
{
    TImportViewFilter filter;
    filter.OnlyNew = acnShowOnlyNew->isChecked();
    filter.OnlyWithImages = acnOnlyWithImages->isChecked();
    filter.OnlyWithCatalogNo = acnOnlyWithCatalogNo->isChecked();
    filter.OnlyWithMichelOrStanley = acnOnlyWithMichelStanley->isChecked();
    return filter;
}

void TfrmVeloraImportDataFromWeb::ApplyResultFilter()
{
    TDataSet* table = ImportTable();
    if (!table)
        return;
    const TImportViewFilter filter = ViewFilter();
    // With no filter checked, the table is simply unfiltered rather than filtered by a test that
    // passes every row.
    if (filter.Any()) {
        // The filter is copied into the closure, so a later change to the actions takes effect
        // only on the next call.
        table->SetFilter([filter](TDataSet& ARow) { return ImportRowPasses(ARow, filter); });
        table->SetFiltered(true);
    } else {
        table->SetFiltered(false);
    }
    UpdateRecordCountCaption();
    // Under Show Only New every shown row would read New Record, so the status column is hidden.
    if (FInCollectionFound)
        ShowStatusColumn(!filter.OnlyNew);
}

void TfrmVeloraImportDataFromWeb::CheckRows(bool ACheck, bool ASelected)
{
    TDataSet* table = ImportTable();
    if (!table || table->IsEmpty())
        return;
    QList<int> rows;
    if (ASelected) {
        // The selected rows come from whichever view is active.
        rows = ActiveView() == irvDetailsPicture ? tvListDetailsPicture->SelectedRowsInOrder()
            : ActiveView() == irvCardDetails     ? tvListCardDetails->SelectedRowsInOrder()
                                                 : tvListCardPicture->SelectedRowsInOrder();
    } else {
        for (int row = 0; row < table->RecordCount(); ++row)
            rows.append(row);
    }
    const TWaitCursor wait;
    // With more than 100 rows, or 101 for a selection, the window is disabled while the loop
    // processes events. Smaller runs leave it enabled.
    const bool many = rows.size() > (ASelected ? 101 : 100);
    if (many)
        setEnabled(false);
    stbPanel0->setText(ACheck ? QStringLiteral("Checking Records...") : QStringLiteral("Unchecking Records..."));
    pbCheck->setRange(0, int(rows.size()));
    pbCheck->setValue(0);
    pbCheck->show();
    // The current record is kept and restored afterwards, since Locate moves it.
    const TBookmark keep = table->GetBookmark();
    // Rows are reached by their key, since a view's row numbers follow the filter and
    // the order of the table as they were when the user selected them.
    QStringList keys;
    const int key = table->FieldByName(QStringLiteral("ID"))->Index();
    for (int row : rows)
        if (row >= 0 && row < table->RecordCount())
            keys.append(table->RowValue(row, key).toString());
    try {
        int done = 0;
        for (const QString& id : keys) {
            // Only rows whose tick differs are edited and posted, so an unchanged row costs no
            // post.
            if (table->Locate(QStringLiteral("ID"), QVariant(id))
                && table->FieldByName(CheckedField)->AsBoolean() != ACheck) {
                table->Edit();
                table->FieldByName(CheckedField)->SetAsBoolean(ACheck);
                table->Post();
            }
            pbCheck->setValue(++done);
            // Every fifth row the event loop runs without user input, so the progress bar
            // repaints.
            if (done % 5 == 0)
                ProcessEventsWithoutUserInput();
        }
    } catch (...) {
        if (table->BookmarkValid(keep))
            table->GotoBookmark(keep);
        pbCheck->hide();
        setEnabled(true);
        UpdateRecordCountCaption();
        throw;
    }
    if (table->BookmarkValid(keep))
        table->GotoBookmark(keep);
    pbCheck->hide();
    if (many)
        setEnabled(true);
    UpdateRecordCountCaption();
}

void TfrmVeloraImportDataFromWeb::tmrCheckHeaderTimer()
{
    // Tag 1 means the last header click checked all, so this click unchecks all. The tag then
    // flips, and tag 0 shows the ticked box for check all next.
    if (FCheckHeaderTag == 1)
        CheckRows(false, false);
    else
        CheckRows(true, false);
    FCheckHeaderTag = FCheckHeaderTag == 1 ? 0 : 1;
    if (FModel)
        FModel->SetCheckAllNext(FCheckHeaderTag == 0);
}

void TfrmVeloraImportDataFromWeb::acnSaveCloseExecute()
{
    TDataSet* table = ImportTable();
    if (!table)
        return;
    const TWaitCursor wait;
    // Ticked rows only, under every view filter except the Michel or Stanley one.
    const TImportViewFilter filter = SaveCloseFilter(ViewFilter());
    table->SetFilter([filter](TDataSet& ARow) { return ImportRowPasses(ARow, filter, true); });
    table->SetFiltered(true);
    // The filter stays on after accept, and OpenNimboSearchResults reads the filtered table.
    FInsertedRecordCount = table->RecordCount();
    if (FInsertedRecordCount > 0) {
        accept();
        return;
    }
    // With nothing to save the filter is lifted and the window stays open.
    table->SetFiltered(false);
    TMessageService::Information(TesResourceString::NoRecordsSelected(), this);
}

void TfrmVeloraImportDataFromWeb::acnImportFieldsExecute()
{
    TfrmVeloraImportDataFromWebImportFields dialog(this);
    dialog.FillFieldList(FImportFields);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // FImportFields changes only when the field dialog is accepted.
    dialog.TakeSwitches(FImportFields);
    ShowIgnoredFields();
}

void TfrmVeloraImportDataFromWeb::SetActiveView(int AView)
{
    // View numbers outside 0 to 2 are ignored.
    if (AView < irvDetailsPicture || AView > irvCardPicture)
        return;
    dbgList->setCurrentIndex(AView);
    QAction* buttons[] = { acnViewDetailsPicture, acnViewCardDetails, acnViewCardPicture };
    buttons[AView]->setChecked(true);
}

int TfrmVeloraImportDataFromWeb::ActiveView() const
{
    return dbgList->currentIndex();
}

void TfrmVeloraImportDataFromWeb::SetPictureSize(int ASize)
{
    if (ASize < 0 || ASize > 2)
        return;
    // Example: Medium in Card Detail is PictureSizes[1][1], a 150-pixel picture width over 10
    // lines.
    const TPictureSize size = PictureSizes[ActiveView()][ASize];
    switch (ActiveView()) {
    case irvDetailsPicture:
        tvListDetailsPicture->SetDataRowHeight(size.First);
        tvListDetailsPicture->SetColumnWidth(ImageField, size.Second);
        break;
    case irvCardDetails:
        tvListCardDetails->SetRowWidth(ImageField, size.First);
        tvListCardDetails->SetRowLineCount(ImageField, size.Second);
        break;
    case irvCardPicture:
        // In Card Picture the card itself takes the width.
        tvListCardPicture->SetCardWidth(size.First);
        tvListCardPicture->SetRowLineCount(ImageField, size.Second);
        break;
    }
}

int TfrmVeloraImportDataFromWeb::PictureSize(int AView) const
{
    // Read back from the view, so a size the user set another way counts as small.
    switch (AView) {
    case irvDetailsPicture: {
        const int height = tvListDetailsPicture->DataRowHeight();
        // Example: a row height of 100 reads as Medium and 130 as Large. 80, or any other height,
        // reads as Small.
        return height == 100 ? 1 : height == 130 ? 2 : 0;
    }
    case irvCardDetails: {
        const int lines = tvListCardDetails->Column(tvListCardDetails->RowIndex(ImageField)).LineCount;
        return lines == 10 ? 1 : lines == 12 ? 2 : 0;
    }
    case irvCardPicture: {
        const int lines = tvListCardPicture->Column(tvListCardPicture->RowIndex(ImageField)).LineCount;
        return lines == 12 ? 1 : lines == 15 ? 2 : 0;
    }
    }
    return 0;
}

QString TfrmVeloraImportDataFromWeb::SortKeyOf(const QString& AFieldName) const
{
    if (!Settings)
        return AFieldName;
    // With SortCatalogNoAsInteger the catalog numbers sort by their _K key, for example
    // MICHEL_NUMBER by MICHEL_NUMBER_K.
    if (Settings->SortCatalogNoAsInteger
        && (AFieldName == QLatin1String("MICHEL_NUMBER") || AFieldName == QLatin1String("STANLEY_GIBBONS_NUMBER")))
        return AFieldName + QStringLiteral("_K");
    // NAME and SERIES sort by their _SORT keys when those settings are on. Every other field sorts
    // by itself.
    if ((Settings->SortName && AFieldName == QLatin1String("NAME"))
        || (Settings->SortSeries && AFieldName == QLatin1String("SERIES")))
        return AFieldName + QStringLiteral("_SORT");
    return AFieldName;
}

void TfrmVeloraImportDataFromWeb::SortImportTable()
{
    TDataSet* table = ImportTable();
    if (!table)
        return;
    // Keys the table does not know (a settings file from elsewhere) are dropped.
    const auto known = [table](QStringList& AList) {
        AList.erase(std::remove_if(AList.begin(), AList.end(),
                        [table](const QString& AField) { return !table->FindField(AField); }),
            AList.end());
    };
    known(FSortFields);
    known(FSortAscFields);
    known(FSortDescFields);
    // Only FSortFields and FSortDescFields steer the sort. The ascending list serves the header
    // and the stored settings.
    SortDataSetByFields(table, FSortFields, FSortDescFields);
    // The header shows the column, not the key it sorts by.
    const auto shown = [](QStringList AList) {
        for (QString& field : AList)
            for (const char* suffix : { "_SORT", "_K" })
                if (field.endsWith(QLatin1String(suffix)))
                    field.chop(int(qstrlen(suffix)));
        return AList;
    };
    tvListDetailsPicture->SetSortLists(shown(FSortFields), shown(FSortAscFields), shown(FSortDescFields));
}

void TfrmVeloraImportDataFromWeb::TableSortChanged(const QStringList& AFields, const QStringList& ADescFields)
{
    FSortFields.clear();
    FSortAscFields.clear();
    FSortDescFields.clear();
    // The view reports plain field names, which are turned into sort keys here. Each key goes into
    // the descending or the ascending list.
    for (const QString& field : AFields) {
        const QString key = SortKeyOf(field);
        FSortFields.append(key);
        (ADescFields.contains(field) ? FSortDescFields : FSortAscFields).append(key);
    }
    const TWaitCursor wait;
    SortImportTable();
}

void TfrmVeloraImportDataFromWeb::ShowRowPicture(int ARow)
{
    TDataSet* table = ImportTable();
    if (!table || ARow < 0 || ARow >= table->RecordCount())
        return;
    const QByteArray bytes = table->RowValue(ARow, table->FieldByName(ImageField)->Index()).toByteArray();
    const QString caption
        = table->RowValue(ARow, table->FieldByName(QStringLiteral("NAME_YEAR"))->Index()).toString().trimmed();
    QImage picture;
    try {
        // A picture that cannot be read is reported. A blob that yields no picture shows nothing.
        LoadPictureFromBlob(bytes, picture);
    } catch (const std::exception& e) {
        TMessageService::Error(QString::fromUtf8(e.what()), this);
        return;
    }
    if (picture.isNull())
        return;
    QDialog viewer(this);
    viewer.setObjectName(QStringLiteral("frmVeloraPictureView"));
    viewer.setWindowTitle(caption);
    auto* label = new QLabel(&viewer);
    // The picture is shown at full size when it fits in 80% of the available screen, and otherwise
    // scaled down keeping its aspect ratio. Without a screen, a room of 1000 by 800 is used.
    const QSize room = screen() ? screen()->availableSize() * 0.8 : QSize(1000, 800);
    label->setPixmap(QPixmap::fromImage(picture.size().boundedTo(room) == picture.size()
            ? picture
            : picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    auto* box = new QVBoxLayout(&viewer);
    box->addWidget(label);
    viewer.exec();
}

int OpenNimboSearchResults(TfrmVeloraImportDataFromWeb& AReview, QWidget* AMainWindow)
{
    // Returns the number of records inserted. It is 0 when the table is empty, the review is
    // cancelled, no database is open, nothing new remains or the insert fails.
    TDataSet* table = DMVeloraTemp ? DMVeloraTemp->cdsImportStampData : nullptr;
    if (!table || table->IsEmpty())
        return 0;
    ICollectionPage* page = VeloraMainWindow ? VeloraMainWindow->CollectionPage() : nullptr;
    // The collection page stays in multi-insert mode for the whole call. The guard below ends it
    // on every return and on exceptions.
    if (page)
        page->SetMultiInsert(true);
    struct TMultiInsertEnd
    {
        ICollectionPage* Page;
        ~TMultiInsertEnd()
        {
            if (Page)
                Page->SetMultiInsert(false);
        }
    } multiInsertEnd { page };

    if (AMainWindow)
        AReview.resize(AReview.width(), qMax(300, AMainWindow->height() - 15));
    if (AReview.exec() != QDialog::Accepted) {
        // The rows stay for another look until the next download starts.
        table->SetFiltered(false);
        return 0;
    }
    // A lifted filter leaves the reviewed rows in place for another try.
    if (!DMVelora || !DMVelora->ADConnection1 || !DMVelora->ADConnection1->Connected()) {
        table->SetFiltered(false);
        TMessageService::Error(TesResourceString::NoDatabaseOpen(), AMainWindow);
        return 0;
    }

    // Rows the collection already holds are imported again only when the user says so;
    // the default answer keeps the collection free of duplicates.
    int already = 0;
    const int statusField = table->FieldByName(StatusField)->Index();
    for (int row = 0; row < table->RecordCount(); ++row) {
        const QVariant status = table->RowValue(row, statusField);
        if (!status.isNull() && status.toInt() != -1)
            ++already;
    }
    // Any answer but Yes narrows the table further to new rows.
    if (already > 0
        && TMessageService::Show(TMsgDlgType::mtConfirmation, TesResourceString::ImportRecordsAgainQuestion(already),
               mbYes | mbNo | mbDefaultNo, AMainWindow)
            != mrYes) {
        TImportViewFilter onlyNew = SaveCloseFilter(AReview.ViewFilter());
        onlyNew.OnlyNew = true;
        // Every view filter except the Michel or Stanley one applies, plus new only and ticked
        // only.
        table->SetFilter([onlyNew](TDataSet& ARow) { return ImportRowPasses(ARow, onlyNew, true); });
        table->SetFiltered(true);
        if (table->IsEmpty()) {
            // Nothing new was chosen: the rows stay for another look, and the user learns
            // why the collection did not grow.
            table->SetFiltered(false);
            TMessageService::Information(TesResourceString::NothingNewImported(), AMainWindow);
            return 0;
        }
    }

    TNimboImportResult result;
    {
        TBusyScope busy(AMainWindow);
        TfrmVeloraDlgProgress progress(AMainWindow);
        progress.labStatus->setText(QStringLiteral("Inserting Records..."));
        const int rows = table->RecordCount();
        // The bar runs 5% past the row count plus one, and is filled after ImportNimboRows
        // returns. For example, 200 rows give a maximum of 211.
        progress.ProgressBar->setRange(0, int(rows * 1.05) + 1);
        progress.show();
        // Countries are passed only when their table is open. The system keywords are opened first
        // when they are closed.
        const TDataSet* countries
            = DMVeloraList && DMVeloraList->tabCountry->Active() ? DMVeloraList->tabCountry : nullptr;
        const TDataSet* keywords = nullptr;
        if (DMVeloraList) {
            if (!DMVeloraList->tabKeywordsSys->Active())
                DMVeloraList->SetDataSetKeywordsSys(true);
            keywords = DMVeloraList->tabKeywordsSys;
        }
        result = ImportNimboRows(*DMVelora->ADConnection1, table, AReview.FImportFields, countries, keywords,
            AMainWindow ? AMainWindow->objectName() : QStringLiteral("frmVeloraMain"), [&progress, rows](int ADone) {
                progress.ProgressBar->setValue(ADone);
                // Once the callback reports the last row, the status changes to saving.
                if (ADone == rows)
                    progress.labStatus->setText(QStringLiteral("Saving Records..."));
                if (ADone % 5 == 0)
                    ProcessEventsWithoutUserInput(&progress);
            });
        progress.ProgressBar->setValue(progress.ProgressBar->maximum());
    }
    if (!result.Ok) {
        // Nothing was stored; the download stays for another try.
        table->SetFiltered(false);
        TMessageService::Error(result.ErrorText, AMainWindow);
        return 0;
    }
    table->SetFiltered(false);
    // After a successful insert the downloaded rows are dropped.
    table->EmptyDataSet();
    // Work after the commit reports its own failure; the records are in.
    try {
        // The selectivities of a collection that just grew, on a worker: on a large
        // collection this reads every index.
        TFbConnection* connection = DMVelora->ADConnection1;
        TBusyScope busy(AMainWindow);
        RunInBackground([connection] { UpdateIndexStatistics(connection); });
        if (DMVeloraList)
            DMVeloraList->SetDataSetTagsDoDefault();
    } catch (const std::exception& e) {
        TMessageService::Error(QString::fromUtf8(e.what()), AMainWindow);
    }
    // The collection page reloads only when something was inserted.
    if (page && result.Inserted > 0)
        page->ReloadAfterImport();
    return result.Inserted;
}
