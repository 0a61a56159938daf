// The four views of the Collection window: their columns and card rows, the view
// switch, picture sizes, grid lines, indicators, footers and the state of the buttons
// that follow the active view.

#include "browse/CollectionQueryBuilder.h"
#include "collection/CollectionCardView.h"
#include "collection/CollectionGridView.h"
#include "collection/FormVeloraCollection.h"
#include "data/DataModuleVeloraList.h"
#include "framework/DataModuleTessel.h"
#include "framework/TesBusyScope.h"
#include "framework/TesExceptionGuard.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridTableView.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The caption width of Card Picture as designed.
constexpr int CardPictureCaptionWidth = 65;

TGridCellStyle CellStyle(const QString& AStyleName)
{
    TGridCellStyle cell;
    if (!DMTessel || AStyleName.isEmpty())
        return cell;
    const TGridStyle style = DMTessel->Style(AStyleName);
    cell.Color = style.Color;
    cell.TextColor = style.TextColor;
    cell.Font = style.Font;
    cell.HasFont = !style.Name.isEmpty();
    return cell;
}

// The grid layer knows nothing of the program's style table; the views get their
// colours from the shared style sheets here.
TGridStyles StylesOf(const QString& ASheetName)
{
    TGridStyles styles = DefaultGridStyles();
    if (!DMTessel)
        return styles;
    const TGridStyleSheet sheet = DMTessel->StyleSheet(ASheetName);
    auto take = [](TGridCellStyle& ATarget, const QString& AName) {
        if (!AName.isEmpty())
            ATarget = CellStyle(AName);
    };
    take(styles.Content, sheet.Content);
    take(styles.Header, sheet.Header);
    take(styles.InactiveSelection, sheet.Inactive);
    take(styles.IncSearch, sheet.IncSearch);
    take(styles.CardCaptions, sheet.CaptionRow.isEmpty() ? QString() : QStringLiteral("scCardCaptions"));
    take(styles.CardDetails, QStringLiteral("scCardDetails"));
    take(styles.SortField, QStringLiteral("csRowSortField"));
    take(styles.Selection, QStringLiteral("csRowSelection"));
    return styles;
}

// The lookup lists of the editable list columns, by the field the column shows.
using TEditorList = std::pair<const char*, TDMVeloraList::TLookupList>;
const std::vector<TEditorList>& EditorLists()
{
    using L = TDMVeloraList;
    static const std::vector<TEditorList> Lists = {
        { "COU_NAME", L::llCountry },
        { "SERIES", L::llSeries },
        { "COLOR", L::llColor },
        { "FORMAT", L::llFormat },
        { "EMISSION", L::llEmission },
        { "POSTMARK", L::llPostmark },
        { "POSTMARK_CITY", L::llPostmarkCity },
        { "ISSUED_BY", L::llIssuedBy },
        { "PERFORATION", L::llPerforation },
        { "SIZE", L::llSize },
        { "PRINTING_TYPE", L::llPrintingType },
        { "PRINTING_BY", L::llPrintingBy },
        { "LOCATION_ALBUM", L::llAlbum },
        { "LOCATION1", L::llLocation1 },
        { "PURCHASE_FROM", L::llPurchaseFrom },
        { "GROUP_NAME", L::llGroup },
    };
    return Lists;
}

// Lookup editors get their lists from the lookup module: the country list by its ID
// (the column shows the record's copy of the name), every other list by its one value
// column, which is the column of the same name in the collection.
void BindLookup(TGridColumn& AColumn)
{
    if (AColumn.EditorKind != TGridEditorKind::Lookup || !DMVeloraList)
        return;
    for (const auto& [field, list] : EditorLists()) {
        if (AColumn.FieldName != QLatin1String(field))
            continue;
        AColumn.LookupModel = DMVeloraList->Source(list);
        const bool country = list == TDMVeloraList::llCountry;
        AColumn.LookupKeyField = country ? QStringLiteral("ID") : AColumn.FieldName;
        AColumn.LookupListField = country ? QStringLiteral("NAME") : AColumn.FieldName;
        // The country is stored as its ID; the save then takes COU_NAME from the list.
        if (country)
            AColumn.LookupDataField = QStringLiteral("COU_ID");
        return;
    }
}

} // namespace

void TfrmVeloraCollection::OpenEditorLists()
{
    if (!DMVeloraList)
        return;
    // Lists open on first use; an editor without its list still takes typed values, so a
    // list that fails to open is reported and editing goes on.
    try {
        std::unique_ptr<TWaitCursor> wait;
        for (const auto& [field, list] : EditorLists()) {
            if (DMVeloraList->List(list)->Active())
                continue;
            if (!wait)
                wait = std::make_unique<TWaitCursor>();
            DMVeloraList->SetDataSet(list, true);
        }
    } catch (const std::exception& AError) {
        TMessageService::Error(QString::fromUtf8(AError.what()));
    }
}

void TfrmVeloraCollection::CreateViews()
{
    tvListDetails = new TGridTableView(dbgList);
    tvListDetailsPicture = new TGridTableView(dbgList);
    tvListCardDetails = new TCollectionCardView(dbgList);
    tvListCardPicture = new TCollectionCardView(dbgList);
    FGridViews[cvDetail] = NewCollectionGridView(tvListDetails, dsCollectionList);
    FGridViews[cvDetailPicture] = NewCollectionGridView(tvListDetailsPicture, dsCollectionList);
    FGridViews[cvCardDetail] = NewCollectionGridView(tvListCardDetails);
    FGridViews[cvCardPicture] = NewCollectionGridView(tvListCardPicture);
    for (int view = cvDetail; view <= cvCardPicture; ++view) {
        QWidget* widget = ViewWidget(view);
        widget->setObjectName(CollectionViewName(view));
        dbgList->addWidget(widget);
    }
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture }) {
        for (TGridColumn column : CollectionViewColumns(table == tvListDetails ? cvDetail : cvDetailPicture)) {
            BindLookup(column);
            table->AddColumn(column);
        }
        table->SetKeyFieldName(QStringLiteral("ID"));
        table->SetPictureCache(FPictureCache);
        table->SetStyles(StylesOf(QStringLiteral("dbgTableView")));
        table->SetIncSearchEnabled(true);
        table->SetShowGridLines(false);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setModel(dsCollectionList);
    }
    tvListDetailsPicture->SetDataRowHeight(CollectionPictureSize(cvDetailPicture, PictureSizeSmall).First);

    for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture }) {
        for (TGridColumn row : CollectionViewColumns(cards == tvListCardDetails ? cvCardDetail : cvCardPicture)) {
            BindLookup(row);
            cards->AddRow(row);
        }
        cards->SetKeyFieldName(QStringLiteral("ID"));
        cards->SetPictureCache(FPictureCache);
        cards->SetStyles(StylesOf(QStringLiteral("dbgCardView")));
        cards->SetModel(dsCollectionList);
    }
    tvListCardDetails->SetCardWidth(400);
    // The designed width, or the room the captions need in this font.
    tvListCardDetails->SetCaptionWidth(std::max(82, tvListCardDetails->CaptionsTextWidth()));
    // Its designed rows' captions whole; a row the user shows later may cut its caption,
    // as in the design.
    tvListCardPicture->SetCaptionWidth(std::max(CardPictureCaptionWidth, tvListCardPicture->CaptionsTextWidth(true)));
    tvListCardPicture->SetCardWidth(CardPictureWidth(PictureSizeSmall));

    // A header click changes the window's sort lists and puts the new order into effect
    // (ApplySortOrder); both table views show the same marks.
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture }) {
        table->SetSortKeyFunction([](const QString& AFieldName) {
            return SortKeyOfField(AFieldName.trimmed().toUpper(), SortSettingsFromSettings());
        });
        connect(table, &TGridTableView::SortChanged, this, Guarded([this, table] { HeaderSortChanged(table); }));
    }
    // Footers follow the columns the user shows or hides.
    for (TGridTableView* table : { tvListDetails, tvListDetailsPicture })
        connect(table, &TGridTableView::ColumnsChanged, this, &TfrmVeloraCollection::SetFooterVisible);
    dbgList->setCurrentWidget(tvListDetailsPicture);
}

QWidget* TfrmVeloraCollection::ViewWidget(int AView) const
{
    switch (AView) {
    case cvDetail:
        return tvListDetails;
    case cvDetailPicture:
        return tvListDetailsPicture;
    case cvCardDetail:
        return tvListCardDetails;
    case cvCardPicture:
        return tvListCardPicture;
    default:
        return nullptr;
    }
}

ICollectionGridView* TfrmVeloraCollection::GridView(int AView) const
{
    return AView >= cvDetail && AView <= cvCardPicture ? FGridViews[AView].get() : nullptr;
}

TGridTableView* TfrmVeloraCollection::TableView(int AView) const
{
    return AView == cvDetail ? tvListDetails : AView == cvDetailPicture ? tvListDetailsPicture : nullptr;
}

TGridCardView* TfrmVeloraCollection::CardView(int AView) const
{
    return AView == cvCardDetail ? tvListCardDetails : AView == cvCardPicture ? tvListCardPicture : nullptr;
}

void TfrmVeloraCollection::SetActiveView(int AView)
{
    QWidget* widget = ViewWidget(AView);
    if (!widget)
        return;
    // The record the user was on stays current in the new view.
    const int row = tabCollectionList->Active() ? tabCollectionList->CurrentRow() : -1;
    FActiveView = AView;
    dbgList->setCurrentWidget(widget);
    if (row >= 0) {
        GridView(AView)->SetCurrentRow(row);
        GridView(AView)->ScrollToRow(row);
    }
    QAction* const buttons[]
        = { acnGridViewDetail, acnGridViewDetailPicture, acnGridViewCardDetailPicture, acnGridViewCardPicture };
    for (int view = cvDetail; view <= cvCardPicture; ++view)
        buttons[view]->setChecked(view == AView);
    SetButtons(0);
}

int TfrmVeloraCollection::CardPictureWidth(int ASize) const
{
    // The designed card holds its captions in 65 pixels of the designed font. A font that
    // needs more for them needs more for the picture and the name beside them too: the
    // whole card grows in the captions' proportion, so the name keeps its designed share.
    const double scale = std::max(1.0, double(tvListCardPicture->CaptionWidth()) / double(CardPictureCaptionWidth));
    return int(std::lround(CollectionPictureSize(cvCardPicture, ASize).First * scale));
}

int TfrmVeloraCollection::PictureSize(int AView) const
{
    switch (AView) {
    case cvDetailPicture:
        return CollectionPictureSizeOf(AView, tvListDetailsPicture->DataRowHeight());
    case cvCardDetail:
    case cvCardPicture: {
        const TGridCardView* cards = CardView(AView);
        const int row = cards->RowIndex(QStringLiteral("IMAGE"));
        return row < 0 ? -1 : CollectionPictureSizeOf(AView, cards->Column(row).LineCount);
    }
    default:
        return -1;
    }
}

void TfrmVeloraCollection::SetPictureSize(int AView, int ASize)
{
    const TCollectionPictureSize size = CollectionPictureSize(AView, ASize);
    if (size.First == 0)
        return;
    switch (AView) {
    case cvDetailPicture:
        tvListDetailsPicture->SetDataRowHeight(size.First);
        tvListDetailsPicture->SetColumnWidth(QStringLiteral("IMAGE"), size.Second);
        break;
    case cvCardDetail:
        tvListCardDetails->SetRowWidth(QStringLiteral("IMAGE"), size.First);
        tvListCardDetails->SetRowLineCount(QStringLiteral("IMAGE"), size.Second);
        break;
    case cvCardPicture:
        tvListCardPicture->SetCardWidth(CardPictureWidth(ASize));
        tvListCardPicture->SetRowLineCount(QStringLiteral("IMAGE"), size.Second);
        break;
    default:
        break;
    }
}

void TfrmVeloraCollection::MarkPictureSizeButtons(int ASize)
{
    acnGridPictureSmall->setChecked(ASize == PictureSizeSmall);
    acnGridPictureMedium->setChecked(ASize == PictureSizeMedium);
    acnGridPictureLarge->setChecked(ASize == PictureSizeLarge);
}

void TfrmVeloraCollection::SetGridLines(int AView, bool AValue)
{
    if (ICollectionGridView* view = GridView(AView))
        view->SetGridLines(AValue);
}

bool TfrmVeloraCollection::GridLines(int AView) const
{
    const ICollectionGridView* view = GridView(AView);
    return view && view->GridLines();
}

void TfrmVeloraCollection::SetIndicator(int AView, bool AValue)
{
    // The indicator carries the column chooser's button, so both go together.
    if (TGridTableView* table = TableView(AView))
        table->SetShowIndicator(AValue);
}

bool TfrmVeloraCollection::Indicator(int AView) const
{
    const TGridTableView* table = TableView(AView);
    return table && table->ShowIndicator();
}

void TfrmVeloraCollection::SetButtons(int ARefreshType)
{
    if (ARefreshType == -1 || ARefreshType == 0) {
        const bool card = IsCardView(FActiveView);
        const bool pictures = FActiveView != cvDetail;
        for (QAction* size : { acnGridPictureSmall, acnGridPictureMedium, acnGridPictureLarge })
            size->setEnabled(pictures);
        acnShowGridLines->setEnabled(true);
        acnShowGridLines->setChecked(GridLines(FActiveView));
        acnAutoWidth->setEnabled(card);
        const TGridCardView* cards = CardView(FActiveView);
        acnAutoWidth->setChecked(cards && cards->CardAutoWidth());
        acnShowIndicator->setEnabled(!card);
        acnShowIndicator->setChecked(Indicator(FActiveView));
        if (pictures)
            MarkPictureSizeButtons(PictureSize(FActiveView));
        const TGridTableView* table = TableView(FActiveView);
        acnGridViewColumnCustomization->setChecked(
            table ? table->ColumnChooserVisible() : cards && cards->ColumnChooserVisible());
    }
    SetFooterVisible();
}

void TfrmVeloraCollection::SetFooterVisible()
{
    TGridTableView* table = TableView(FActiveView);
    if (!table)
        return;
    bool anyValue = false;
    for (const QString& field : CollectionValueFields())
        anyValue = anyValue || table->ColumnVisible(field);
    table->SetFooterVisible(anyValue);
}

void TfrmVeloraCollection::SetCurrencyFormat()
{
    FCurrency = Settings ? Settings->Currency : QString();
    // The currency is shown after the number as plain text; it never becomes part of
    // the number pattern, where a "." or "," of a symbol would be read as a digit mark.
    const QString format = CurrencyDisplayFormat(FCurrency);
    for (int view = cvDetail; view <= cvCardPicture; ++view) {
        for (const QString& field : CollectionValueFields()) {
            if (TGridTableView* table = TableView(view)) {
                table->SetColumnDisplayFormat(field, format);
                table->SetColumnFooterFormat(field, format);
            } else if (TGridCardView* cards = CardView(view)) {
                cards->SetRowDisplayFormat(field, format);
            }
        }
    }
}

void TfrmVeloraCollection::MngGridEvents(bool AEnable)
{
    // The details pane reads the current record; while a page loads it must not.
    if (AEnable == FGridEventsAttached)
        return;
    FGridEventsAttached = AEnable;
    if (AEnable) {
        connect(dsCollectionList, &TDataSetModel::CurrentRowChanged, tmrDetails, [this] { tmrDetails->start(); });
        connect(tvListDetails->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) { GridRowChanging(ACurrent.row()); });
        connect(tvListDetailsPicture->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& ACurrent) { GridRowChanging(ACurrent.row()); });
        for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
            connect(cards, &TGridCardView::CurrentRowChanged, this, [this](int ARow) { GridRowChanging(ARow); });
    } else {
        disconnect(dsCollectionList, nullptr, tmrDetails, nullptr);
        disconnect(tvListDetails->selectionModel(), nullptr, this, nullptr);
        disconnect(tvListDetailsPicture->selectionModel(), nullptr, this, nullptr);
        for (TGridCardView* cards : { tvListCardDetails, tvListCardPicture })
            disconnect(cards, nullptr, this, nullptr);
    }
}
