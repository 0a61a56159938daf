/*
 * Shows each model row as a card of labelled lines inside a scroll area, placed left to right in
 * as many cards per line as the viewport width allows. Each card line pairs a column description
 * with the model column found for its field name, and it is looked up again when the model's
 * columns change. Card size, positions and scroll ranges are computed on demand from the lines,
 * the margins and the scroll values, and painting, hit testing, scrolling and editing all share
 * these computations. The current row, the anchor and the selection are persistent model indexes,
 * so they follow rows as the model changes. At most one in-place editor lives on the viewport, and
 * CloseEditor commits or drops it before anything moves the cards.
 */
#include "platform/ui/GridCardView.h"

#include "platform/ui/GridEditors.h"
#include "platform/ui/TextLines.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

const int CardMargin = 6; // around all cards
const int CardSpacing = 6; // between cards
const int CardPadding = 3; // inside a card, around its rows

QColor Or(const QColor& AColor, const QColor& AFallback)
{
    return AColor.isValid() ? AColor : AFallback;
}

// Text in a box of several lines, as WrappedTextLines gives them.
void DrawWrappedText(QPainter& APainter, const QRect& ARect, const QString& AText, int ALines, Qt::Alignment AAlign)
{
    // With one line the text fills the whole box under the caller's alignment. With more lines,
    // each wrapped line gets its own strip one font height tall from the top, keeping only the
    // horizontal alignment and centring vertically, so unused lines leave space below.
    if (ALines <= 1) {
        APainter.drawText(ARect, int(AAlign), WrappedTextLines(AText, APainter.font(), ARect.width(), 1).constFirst());
        return;
    }
    const int lineHeight = APainter.fontMetrics().height();
    int y = ARect.top();
    for (const QString& line : WrappedTextLines(AText, APainter.font(), ARect.width(), ALines)) {
        APainter.drawText(QRect(ARect.left(), y, ARect.width(), lineHeight),
            int((AAlign & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter), line);
        y += lineHeight;
    }
}

} // namespace

TGridCardView::TGridCardView(QWidget* AParent)
    : QAbstractScrollArea(AParent)
    , FStyles(DefaultGridStyles())
    , FOwnPictureCache(std::make_unique<TGridPictureCache>())
    , FPictureCache(FOwnPictureCache.get())
{
    setObjectName(QStringLiteral("cvGrid"));
    viewport()->setObjectName(QStringLiteral("cvGridViewport"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setObjectName(QStringLiteral("sbCardsVertical"));
    horizontalScrollBar()->setObjectName(QStringLiteral("sbCardsHorizontal"));
    viewport()->setAutoFillBackground(false);
}

TGridCardView::~TGridCardView() = default;

void TGridCardView::SetModel(QAbstractItemModel* AModel)
{
    // The editor is dropped without storing because its index belongs to the old model. The old
    // connections are cut one by one, so the old model's signals stop reaching this view.
    CloseEditor(false);
    for (const auto& connection : FModelConnections)
        disconnect(connection);
    FModelConnections.clear();
    FModel = AModel;
    if (AModel) {
        // Row inserts, removals, moves and layout changes need only a repaint and a pruned
        // selection, because persistent indexes follow their rows. Column inserts and removals
        // shift model column numbers, so field names must be matched again.
        FModelConnections << connect(AModel, &QAbstractItemModel::modelReset, this, &TGridCardView::ModelReset)
                          << connect(AModel, &QAbstractItemModel::rowsInserted, this, &TGridCardView::RowsChanged)
                          << connect(AModel, &QAbstractItemModel::rowsRemoved, this, &TGridCardView::RowsChanged)
                          << connect(AModel, &QAbstractItemModel::rowsMoved, this, &TGridCardView::RowsChanged)
                          << connect(AModel, &QAbstractItemModel::layoutChanged, this, &TGridCardView::RowsChanged)
                          << connect(AModel, &QAbstractItemModel::columnsInserted, this, &TGridCardView::ResolveRows)
                          << connect(AModel, &QAbstractItemModel::columnsRemoved, this, &TGridCardView::ResolveRows)
                          << connect(AModel, &QAbstractItemModel::dataChanged, this, &TGridCardView::DataChanged);
    }
    // Runs for a null model as well, so the current card and the selection are cleared and
    // SelectionChanged is emitted.
    ModelReset();
}

void TGridCardView::ModelReset()
{
    CloseEditor(false);
    FCurrent = QPersistentModelIndex();
    FAnchor = QPersistentModelIndex();
    FSelection.clear();
    ResolveRows();
    // FModel is non-null here, because RowCount is 0 without a model; the first card becomes
    // current.
    if (RowCount() > 0)
        FCurrent = FModel->index(0, 0);
    emit SelectionChanged();
}

void TGridCardView::RowsChanged()
{
    // Persistent indexes of removed rows become invalid, and dropping them keeps only live rows in
    // the selection.
    FSelection.removeIf([](const QPersistentModelIndex& AIndex) { return !AIndex.isValid(); });
    UpdateScrollBars();
    viewport()->update();
}

void TGridCardView::DataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight)
{
    // Only picture lines cache anything. For each picture line whose model column lies in the
    // changed range, the cached pictures of every changed row are dropped; for example, a change
    // over rows 2 to 4 invalidates the keys of rows 2, 3 and 4.
    for (const TRowState& row : FRows) {
        if (row.Column.EditorKind != TGridEditorKind::Picture || row.ModelColumn < ATopLeft.column()
            || row.ModelColumn > ABottomRight.column())
            continue;
        for (int r = ATopLeft.row(); r <= ABottomRight.row(); ++r)
            FPictureCache->Invalidate(RowKey(r));
    }
    viewport()->update();
}

int TGridCardView::RowCount() const
{
    return FModel ? FModel->rowCount() : 0;
}

// --- Card rows.

void TGridCardView::ResolveRows()
{
    // Matches each line's field name again against the current model columns; a negative result
    // leaves the line painted with its caption but no value.
    for (TRowState& row : FRows)
        row.ModelColumn = GridModelColumn(FModel, row.Column.FieldName);
    UpdateScrollBars();
    viewport()->update();
    if (FChooser)
        FChooser->Refresh();
}

int TGridCardView::AddRow(const TGridColumn& ARow)
{
    // Names are not checked for repeats; lookups by field name always find the first line with
    // that name.
    FRows.push_back({ ARow, GridModelColumn(FModel, ARow.FieldName) });
    UpdateScrollBars();
    viewport()->update();
    return int(FRows.size()) - 1;
}

void TGridCardView::ClearRows()
{
    // Dropped uncommitted, because the line the editor belongs to is going away.
    CloseEditor(false);
    FRows.clear();
    UpdateScrollBars();
    viewport()->update();
}

int TGridCardView::RowIndex(const QString& AFieldName) const
{
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (FRows[i].Column.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// This is the shared tail of visibility and order changes. Card height may have changed, so the
// scroll bars are recomputed, the chooser is refreshed, and listeners hear ColumnsChanged.
void TGridCardView::RowsTouched()
{
    UpdateScrollBars();
    viewport()->update();
    if (FChooser)
        FChooser->Refresh();
    emit ColumnsChanged();
}

void TGridCardView::ShowColumn(const QString& AFieldName, const QString& ABeforeField)
{
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return;
    // Visibility is set directly so that only MoveRow's single RowsTouched runs. An empty or
    // unknown ABeforeField puts the line last.
    FRows[index].Column.Visible = true;
    MoveRow(AFieldName, ABeforeField);
}

void TGridCardView::SetRowVisible(const QString& AFieldName, bool AVisible)
{
    const int index = RowIndex(AFieldName);
    if (index < 0 || FRows[index].Column.Visible == AVisible)
        return;
    // The open editor is committed first, because a line appearing or disappearing changes the
    // card height and moves every line below it.
    CloseEditor(true);
    FRows[index].Column.Visible = AVisible;
    RowsTouched();
}

bool TGridCardView::RowVisible(const QString& AFieldName) const
{
    const int index = RowIndex(AFieldName);
    return index >= 0 && FRows[index].Column.Visible;
}

void TGridCardView::SetRowLineCount(const QString& AFieldName, int ALines)
{
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return;
    // A line always keeps at least one text line.
    FRows[index].Column.LineCount = std::max(1, ALines);
    UpdateScrollBars();
    viewport()->update();
}

void TGridCardView::SetRowWidth(const QString& AFieldName, int AWidth)
{
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return;
    FRows[index].Column.Width = std::max(0, AWidth);
    viewport()->update();
}

void TGridCardView::SetRowDisplayFormat(const QString& AFieldName, const QString& AFormat)
{
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return;
    FRows[index].Column.DisplayFormat = AFormat;
    viewport()->update();
}

void TGridCardView::SetRowEditorButton(
    const QString& AFieldName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint)
{
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return;
    FRows[index].Column.OnEditorButtonClick = std::move(AOnClick);
    FRows[index].Column.EditorButtonHint = AHint;
}

void TGridCardView::MoveRow(const QString& AFieldName, const QString& ABeforeField)
{
    const int from = RowIndex(AFieldName);
    if (from < 0)
        return;
    CloseEditor(true);
    // The line is copied before the erase, and the insert position is looked up after it, so that
    // index already reflects the removal. Example: with A,B,C, moving A before C erases to B,C,
    // finds C at 1 and gives B,A,C.
    TRowState moved = FRows[from];
    FRows.erase(FRows.begin() + from);
    const int before = RowIndex(ABeforeField);
    FRows.insert(before >= 0 ? FRows.begin() + before : FRows.end(), moved);
    RowsTouched();
}

QStringList TGridCardView::RowFieldOrder() const
{
    QStringList fields;
    for (const TRowState& row : FRows)
        fields << row.Column.FieldName;
    return fields;
}

void TGridCardView::SetRowFieldOrder(const QStringList& AFieldNames)
{
    // Named fields come first in the given order, skipping unknown names and repeats; lines not
    // named follow in their old relative order. Example: lines A,B,C,D and the order D,X,B,D give
    // D,B,A,C.
    std::vector<TRowState> ordered;
    std::vector<bool> taken(FRows.size(), false);
    for (const QString& field : AFieldNames) {
        const int index = RowIndex(field);
        if (index < 0 || taken[index])
            continue;
        taken[index] = true;
        ordered.push_back(FRows[index]);
    }
    for (size_t i = 0; i < FRows.size(); ++i) {
        if (!taken[i])
            ordered.push_back(FRows[i]);
    }
    FRows = std::move(ordered);
    UpdateScrollBars();
    viewport()->update();
}

// --- Look.

void TGridCardView::SetCardWidth(int AValue)
{
    // Cards are never narrower than 40 pixels, which also keeps CardsPerLine's divisor positive.
    FCardWidth = std::max(AValue, 40);
    UpdateScrollBars();
    viewport()->update();
}

void TGridCardView::SetCaptionWidth(int AValue)
{
    FCaptionWidth = std::max(AValue, 0);
    viewport()->update();
}

int TGridCardView::CaptionsTextWidth(bool AShownOnly) const
{
    const QFontMetrics metrics(FStyles.CardCaptions.HasFont ? FStyles.CardCaptions.Font : font());
    // Returns the widest caption plus 7 pixels of insets, or 0 when no caption (or no caption of a
    // shown line, with AShownOnly) has any width.
    int widest = 0;
    for (const TRowState& row : FRows)
        if (!AShownOnly || row.Column.Visible)
            widest = std::max(widest, metrics.horizontalAdvance(row.Column.Caption));
    // The painter keeps three pixels on either side of the text.
    return widest > 0 ? widest + 7 : 0;
}

void TGridCardView::SetCardAutoWidth(bool AValue)
{
    FAutoWidth = AValue;
    UpdateScrollBars();
    viewport()->update();
}

void TGridCardView::SetCardBorder(bool AValue)
{
    FCardBorder = AValue;
    viewport()->update();
}

void TGridCardView::SetStyles(const TGridStyles& AStyles)
{
    FStyles = AStyles;
    viewport()->update();
}

void TGridCardView::SetPictureCache(TGridPictureCache* ACache)
{
    // A null cache falls back to the view's own cache, so FPictureCache is never null.
    FPictureCache = ACache ? ACache : FOwnPictureCache.get();
    viewport()->update();
}

// --- Geometry.

QString TGridCardView::ShownCaption(const QString& AFieldName) const
{
    // Returns the caption exactly as painted: elided to the caption part, less its 3-pixel insets
    // on either side, at the card width now in effect.
    const int index = RowIndex(AFieldName);
    if (index < 0)
        return QString();
    const TRowState& row = FRows[size_t(index)];
    const int width = CaptionPartWidth(row, CardSize().width() - 2 * CardPadding);
    return QFontMetrics(CaptionFont()).elidedText(row.Column.Caption, Qt::ElideRight, std::max(0, width - 6));
}

QStringList TGridCardView::ShownLines(int ARow, const QString& AFieldName) const
{
    // These are the text lines one card shows for a line, wrapped to the value part less its
    // 3-pixel insets and cut at the line's LineCount. The result is empty for a hidden line, a
    // line with no model column, a picture or a check box, since none of these draws text.
    const int index = RowIndex(AFieldName);
    if (index < 0 || !FModel || ARow < 0 || ARow >= RowCount())
        return {};
    const TRowState& row = FRows[size_t(index)];
    if (!row.Column.Visible || row.ModelColumn < 0 || row.Column.EditorKind == TGridEditorKind::Picture
        || row.Column.EditorKind == TGridEditorKind::CheckBox)
        return {};
    const int inner = CardSize().width() - 2 * CardPadding;
    const int width = inner - CaptionPartWidth(row, inner) - 6;
    return WrappedTextLines(GridDisplayText(row.Column, FModel->index(ARow, row.ModelColumn).data(Qt::EditRole)),
        ContentFont(), width, row.Column.LineCount);
}

int TGridCardView::CaptionPartWidth(const TRowState& ARow, int AInner) const
{
    // The caption never takes more than half of the row.
    const bool hasCaption = !ARow.Column.Caption.isEmpty() && FCaptionWidth > 0;
    // Example: a caption width of 120 on a 200-pixel inner width gives min(120, 100) = 100. A line
    // with an empty caption, or a caption width of 0, gets no caption part at all.
    return hasCaption ? std::min(FCaptionWidth, AInner / 2) : 0;
}

QFont TGridCardView::CaptionFont() const
{
    return FStyles.CardCaptions.HasFont ? FStyles.CardCaptions.Font : ContentFont();
}

QFont TGridCardView::ContentFont() const
{
    return FStyles.Content.HasFont ? FStyles.Content.Font : font();
}

int TGridCardView::LineHeight() const
{
    // Takes the widget font plus 4 pixels, whatever font the content style sets, and every card
    // line is a multiple of it.
    return fontMetrics().height() + 4;
}

int TGridCardView::RowHeight(const TRowState& ARow) const
{
    return std::max(1, ARow.Column.LineCount) * LineHeight();
}

int TGridCardView::CardsPerLine() const
{
    // Adding one spacing lets the last card on a line go without the gap after it. Example:
    // viewport 500, card 150: (500 − 12 + 6) / 156 = 3 cards.
    const int available = viewport()->width() - 2 * CardMargin + CardSpacing;
    return std::max(1, available / (FCardWidth + CardSpacing));
}

int TGridCardView::EffectiveCardWidth() const
{
    if (!FAutoWidth)
        return FCardWidth;
    const int perLine = CardsPerLine();
    // With auto width, the free width of a line is shared among the cards that fit, never below
    // the set width. Example: viewport 500, card 150, 3 per line: (500 − 12 − 12) / 3 = 158.
    const int width = (viewport()->width() - 2 * CardMargin - (perLine - 1) * CardSpacing) / perLine;
    return std::max(width, FCardWidth);
}

QSize TGridCardView::CardSize() const
{
    // All cards have the same size: padding on top and bottom plus the height of each visible
    // line. Hidden lines take no space.
    int height = 2 * CardPadding;
    for (const TRowState& row : FRows) {
        if (row.Column.Visible)
            height += RowHeight(row);
    }
    return QSize(EffectiveCardWidth(), height);
}

QRect TGridCardView::CardRect(int ARow) const
{
    if (ARow < 0 || ARow >= RowCount())
        return QRect();
    const QSize size = CardSize();
    const int perLine = CardsPerLine();
    const int line = ARow / perLine;
    const int column = ARow % perLine;
    return QRect(CardMargin + column * (size.width() + CardSpacing) - horizontalScrollBar()->value(),
        CardMargin + line * (size.height() + CardSpacing) - verticalScrollBar()->value(), size.width(), size.height());
}

QRect TGridCardView::CardRowRect(int ARow, const QString& AFieldName) const
{
    const QRect card = CardRect(ARow);
    if (card.isNull())
        return QRect();
    // Hidden lines are skipped here exactly as in CardSize and PaintCard, so the rectangle matches
    // what is painted.
    int y = card.top() + CardPadding;
    for (const TRowState& row : FRows) {
        if (!row.Column.Visible)
            continue;
        if (row.Column.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return QRect(card.left() + CardPadding, y, card.width() - 2 * CardPadding, RowHeight(row));
        y += RowHeight(row);
    }
    return QRect();
}

TGridCardHit TGridCardView::HitTest(const QPoint& APoint) const
{
    TGridCardHit hit;
    const int count = RowCount();
    if (count == 0)
        return hit;
    const QSize size = CardSize();
    // Converts the point to content coordinates measured from the first card's corner. Each card
    // occupies a cell of its size plus one spacing, and the remainder locates the point inside
    // that cell. Example: width 150, spacing 6: x = 160 is column 1 at 4 pixels in, while x = 153
    // is in the gap after column 0.
    const int x = APoint.x() + horizontalScrollBar()->value() - CardMargin;
    const int y = APoint.y() + verticalScrollBar()->value() - CardMargin;
    if (x < 0 || y < 0)
        return hit;
    const int column = x / (size.width() + CardSpacing);
    const int line = y / (size.height() + CardSpacing);
    // In the gap between two cards.
    if (x % (size.width() + CardSpacing) >= size.width() || y % (size.height() + CardSpacing) >= size.height())
        return hit;
    // A point to the right of a line's last card would otherwise map to a card on the next line.
    if (column >= CardsPerLine())
        return hit;
    const int row = line * CardsPerLine() + column;
    if (row >= count)
        return hit;
    hit.Row = row;
    // hit.Row is already set, so a point in a card's padding yields the card but no field name.
    int top = y % (size.height() + CardSpacing) - CardPadding;
    const int left = x % (size.width() + CardSpacing);
    if (top < 0 || left < CardPadding || left >= size.width() - CardPadding)
        return hit;
    for (const TRowState& cardRow : FRows) {
        if (!cardRow.Column.Visible)
            continue;
        if (top < RowHeight(cardRow)) {
            hit.FieldName = cardRow.Column.FieldName;
            break;
        }
        top -= RowHeight(cardRow);
    }
    return hit;
}

void TGridCardView::UpdateScrollBars()
{
    const QSize size = CardSize();
    const int perLine = CardsPerLine();
    // The number of lines is rounded up, and the content height leaves out the spacing after the
    // last line. Example: 7 rows at 3 per line give 3 lines; with a card 100 tall that is 12 + 3 ×
    // 106 − 6 = 324.
    const int lines = (RowCount() + perLine - 1) / perLine;
    const int contentHeight = lines > 0 ? 2 * CardMargin + lines * (size.height() + CardSpacing) - CardSpacing : 0;
    // There is horizontal scrolling only when a single card is wider than the viewport.
    const int contentWidth = 2 * CardMargin + size.width();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, contentHeight - viewport()->height()));
    vertical->setPageStep(viewport()->height());
    vertical->setSingleStep(std::max(1, size.height() / 4));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(20);
}

void TGridCardView::ScrollToRow(int ARow)
{
    const QRect card = CardRect(ARow);
    if (card.isNull())
        return;
    QScrollBar* vertical = verticalScrollBar();
    // A card above the viewport has its top brought a margin below the viewport's top; a card
    // below it has its bottom brought a margin above the bottom. There is no horizontal scrolling.
    if (card.top() < 0)
        vertical->setValue(vertical->value() + card.top() - CardMargin);
    else if (card.bottom() > viewport()->height())
        vertical->setValue(vertical->value() + card.bottom() - viewport()->height() + CardMargin);
}

void TGridCardView::resizeEvent(QResizeEvent* AEvent)
{
    QAbstractScrollArea::resizeEvent(AEvent);
    UpdateScrollBars();
    // Cards move when the width changes; the editor would be left over another card.
    CloseEditor(true);
}

void TGridCardView::scrollContentsBy(int, int)
{
    // The editor belongs to a place on a card; a scroll moves the card away from it.
    if (FEditor)
        CloseEditor(true);
    // The deltas are not needed, since every position is computed from the scroll values at paint
    // time.
    viewport()->update();
}

// --- Painting.

void TGridCardView::paintEvent(QPaintEvent* AEvent)
{
    QPainter painter(viewport());
    painter.fillRect(AEvent->rect(), Or(FStyles.Content.Color, palette().color(QPalette::Base)));
    const int count = RowCount();
    if (count == 0 || FRows.empty())
        return;
    const QSize size = CardSize();
    const int perLine = CardsPerLine();
    const int lineHeight = size.height() + CardSpacing;
    const int top = verticalScrollBar()->value() + AEvent->rect().top() - CardMargin;
    const int bottom = verticalScrollBar()->value() + AEvent->rect().bottom() - CardMargin;
    const int firstLine = std::max(0, top / lineHeight);
    const int lastLine = std::max(0, bottom / lineHeight);
    const int first = firstLine * perLine;
    const int last = std::min(count - 1, (lastLine + 1) * perLine - 1);
    for (int row = first; row <= last; ++row) {
        const QRect card = CardRect(row);
        if (card.intersects(AEvent->rect()))
            PaintCard(painter, row, card);
    }
}

void TGridCardView::PaintCard(QPainter& APainter, int ARow, const QRect& ARect)
{
    const bool selected = IsRowSelected(ARow);
    // Focus inside the editor counts as active, so the selection keeps its active colours while a
    // value is being edited.
    const bool active = hasFocus() || (FEditor && FEditor->hasFocus());
    const TGridCellStyle& selection = active ? FStyles.Selection : FStyles.InactiveSelection;
    const QColor base = Or(FStyles.Content.Color, palette().color(QPalette::Base));
    const QColor valueBack = selected ? Or(selection.Color, palette().color(QPalette::Highlight)) : base;
    const QColor valueText = selected
        ? Or(selection.TextColor, active ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text))
        : Or(FStyles.Content.TextColor, palette().color(QPalette::Text));
    APainter.save();
    APainter.fillRect(ARect, base);
    APainter.setFont(ContentFont());
    const int lineHeight = LineHeight();
    int y = ARect.top() + CardPadding;
    const int left = ARect.left() + CardPadding;
    const int inner = ARect.width() - 2 * CardPadding;
    for (const TRowState& row : FRows) {
        if (!row.Column.Visible)
            continue;
        const int height = RowHeight(row);
        const int captionWidth = CaptionPartWidth(row, inner);
        const bool hasCaption = captionWidth > 0;
        const QRect captionRect(left, y, captionWidth, height);
        const QRect valueRect(left + captionWidth, y, inner - captionWidth, height);
        if (hasCaption) {
            APainter.fillRect(captionRect, Or(FStyles.CardCaptions.Color, palette().color(QPalette::AlternateBase)));
            APainter.setPen(Or(FStyles.CardCaptions.TextColor, palette().color(QPalette::Text)));
            APainter.setFont(CaptionFont());
            // The caption is clipped to the first line's height, so a line of several text lines
            // shows its caption at the top.
            APainter.drawText(captionRect.adjusted(3, 0, -3, 0).intersected(QRect(left, y, captionWidth, lineHeight)),
                Qt::AlignLeft | Qt::AlignVCenter,
                APainter.fontMetrics().elidedText(row.Column.Caption, Qt::ElideRight, captionWidth - 6));
            // The content font is put back for the value, which the caption font would otherwise
            // replace.
            APainter.setFont(ContentFont());
        }
        APainter.fillRect(valueRect, valueBack);
        if (row.ModelColumn >= 0) {
            const QModelIndex index = FModel->index(ARow, row.ModelColumn);
            // The owner's cell painter comes first; when it returns false, the view paints by
            // editor kind.
            if (FCellPainter && FCellPainter(APainter, valueRect, index)) {
                // painted by the owner
            } else if (row.Column.EditorKind == TGridEditorKind::Picture) {
                QRect area = valueRect.adjusted(1, 1, -1, -1);
                // A set picture width narrower than the value area narrows the area to a strip of
                // that width, centred. The cache is asked for an image of that size, with a
                // callback that reads the EditRole bytes, and the image it returns is centred in
                // the area.
                if (row.Column.Width > 0 && row.Column.Width < area.width()) {
                    area.setWidth(row.Column.Width);
                    area.moveLeft(valueRect.left() + (valueRect.width() - row.Column.Width) / 2);
                }
                const QImage image = FPictureCache->Picture(
                    RowKey(ARow), area.size(), [&index] { return index.data(Qt::EditRole).toByteArray(); });
                QRect target(QPoint(0, 0), image.size());
                target.moveCenter(area.center());
                APainter.drawImage(target, image);
            } else if (row.Column.EditorKind == TGridEditorKind::CheckBox) {
                const QVariant value = index.data(Qt::EditRole);
                QStyleOptionButton check;
                const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth);
                // The box sits in the first text line, centred vertically. A null value or one
                // that converts to 0 is unchecked.
                check.rect = QRect(valueRect.left() + 3, valueRect.top() + (lineHeight - side) / 2, side, side);
                check.state = QStyle::State_Enabled
                    | (!value.isNull() && value.toInt() != 0 ? QStyle::State_On : QStyle::State_Off);
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &APainter, this);
            } else {
                APainter.setPen(valueText);
                DrawWrappedText(APainter, valueRect.adjusted(3, 2, -3, -2),
                    GridDisplayText(row.Column, index.data(Qt::EditRole)), row.Column.LineCount, row.Column.Alignment);
            }
        }
        y += height;
    }
    if (FCardBorder) {
        APainter.setPen(Or(FStyles.CardDetails.Color, palette().color(QPalette::Mid)));
        APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
    // The dotted focus frame appears only while the view itself has focus, not while the editor
    // has it.
    if (ARow == CurrentRow() && hasFocus()) {
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        APainter.setPen(pen);
        APainter.drawRect(ARect.adjusted(1, 1, -2, -2));
    }
    APainter.restore();
}

QString TGridCardView::RowKey(int ARow) const
{
    // Picture cache entries are keyed through FKeyFieldName, so DataChanged and PaintCard refer to
    // the same entry for a row.
    return TGridPictureCache::RowKey(FModel, FKeyFieldName, ARow);
}

// --- Current card and selection.

int TGridCardView::CurrentRow() const
{
    return FCurrent.isValid() ? FCurrent.row() : -1;
}

void TGridCardView::SetCurrentRow(int ARow)
{
    if (ARow < 0 || ARow >= RowCount() || ARow == CurrentRow())
        return;
    CloseEditor(true);
    // Column 0 stands for the row in the current index, the anchor and the selection alike. The
    // change signal fires only for a real change, since the same row returns early.
    FCurrent = FModel->index(ARow, 0);
    ScrollToRow(ARow);
    viewport()->update();
    emit CurrentRowChanged(ARow);
}

bool TGridCardView::IsRowSelected(int ARow) const
{
    return std::any_of(FSelection.cbegin(), FSelection.cend(),
        [ARow](const QPersistentModelIndex& AIndex) { return AIndex.isValid() && AIndex.row() == ARow; });
}

void TGridCardView::SelectRow(int ARow, Qt::KeyboardModifiers AModifiers)
{
    if (ARow < 0 || ARow >= RowCount())
        return;
    if (AModifiers & Qt::ShiftModifier) {
        // A range starts at the anchor, otherwise at the current row, otherwise at the clicked
        // row. Without Ctrl the range replaces the selection; with Ctrl it is added. Example:
        // anchor 2 and a Shift click on 5 select 2, 3, 4 and 5; the anchor itself stays.
        const int anchor = FAnchor.isValid() ? FAnchor.row() : (CurrentRow() >= 0 ? CurrentRow() : ARow);
        if (!(AModifiers & Qt::ControlModifier))
            FSelection.clear();
        const int step = ARow >= anchor ? 1 : -1;
        // The loop walks toward ARow in either direction and includes both ends, and rows already
        // selected are not added twice.
        for (int r = anchor;; r += step) {
            if (!IsRowSelected(r))
                FSelection << QPersistentModelIndex(FModel->index(r, 0));
            if (r == ARow)
                break;
        }
    } else if (AModifiers & Qt::ControlModifier) {
        if (IsRowSelected(ARow))
            FSelection.removeIf([ARow](const QPersistentModelIndex& AIndex) { return AIndex.row() == ARow; });
        else
            FSelection << QPersistentModelIndex(FModel->index(ARow, 0));
        // A Ctrl click toggles one row and makes it the anchor for a later Shift range.
        FAnchor = FModel->index(ARow, 0);
    } else {
        FSelection = { QPersistentModelIndex(FModel->index(ARow, 0)) };
        FAnchor = FModel->index(ARow, 0);
    }
    // SetCurrentRow commits any editor and scrolls the card into view. SelectionChanged is emitted
    // even when the current row does not change.
    SetCurrentRow(ARow);
    viewport()->update();
    emit SelectionChanged();
}

void TGridCardView::ClearSelection()
{
    if (FSelection.isEmpty())
        return;
    FSelection.clear();
    viewport()->update();
    emit SelectionChanged();
}

QList<int> TGridCardView::SelectedRowsInOrder() const
{
    // Rows come in the order they entered the selection, not sorted.
    QList<int> rows;
    for (const QPersistentModelIndex& index : FSelection) {
        if (index.isValid())
            rows << index.row();
    }
    return rows;
}

void TGridCardView::MoveCurrent(int ARow, Qt::KeyboardModifiers AModifiers)
{
    const int count = RowCount();
    if (count == 0)
        return;
    // Clamping makes Left, PageUp and PageDown stop at the first or last card; with no current
    // row, current − 1 is −2 and clamps to 0.
    ARow = std::clamp(ARow, 0, count - 1);
    if (AModifiers & Qt::ShiftModifier)
        SelectRow(ARow, Qt::ShiftModifier);
    else if (AModifiers & Qt::ControlModifier)
        SetCurrentRow(ARow); // moves the focus only; Ctrl+Space toggles
    else
        SelectRow(ARow);
}

void TGridCardView::mousePressEvent(QMouseEvent* AEvent)
{
    setFocus(Qt::MouseFocusReason);
    const TGridCardHit hit = HitTest(AEvent->position().toPoint());
    if (hit.Row < 0 || AEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(AEvent);
        return;
    }
    SelectRow(hit.Row, AEvent->modifiers());
    // A left press on a line's caption part arms a drag of that line. The drag starts only once
    // the mouse has moved the platform drag distance, so a plain click still only selects.
    const QRect rowRect = hit.FieldName.isEmpty() ? QRect() : CardRowRect(hit.Row, hit.FieldName);
    const TGridColumn row = hit.FieldName.isEmpty() ? TGridColumn() : FRows[RowIndex(hit.FieldName)].Column;
    const int captionWidth = row.Caption.isEmpty() ? 0 : std::min(FCaptionWidth, rowRect.width() / 2);
    if (!rowRect.isNull() && AEvent->position().x() < rowRect.left() + captionWidth) {
        FDragField = hit.FieldName;
        FDragStart = AEvent->position().toPoint();
    }
}

void TGridCardView::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FDragField.isEmpty() && !FDragging
        && (AEvent->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
        FDragging = true;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    QAbstractScrollArea::mouseMoveEvent(AEvent);
}

void TGridCardView::mouseReleaseEvent(QMouseEvent* AEvent)
{
    const QString field = FDragField;
    const bool dragging = FDragging;
    FDragField.clear();
    FDragging = false;
    viewport()->unsetCursor();
    if (!dragging) {
        QAbstractScrollArea::mouseReleaseEvent(AEvent);
        return;
    }
    // A drop on the visible chooser hides the line when it may be chosen; otherwise the line under
    // the pointer decides where it goes.
    const TGridColumn row = FRows[RowIndex(field)].Column;
    if (ColumnChooserVisible() && FChooser->frameGeometry().contains(AEvent->globalPosition().toPoint())) {
        if (row.Chooseable)
            SetRowVisible(field, false);
        return;
    }
    const TGridCardHit hit = HitTest(AEvent->position().toPoint());
    if (hit.FieldName.isEmpty() || hit.FieldName == field)
        return;
    // Dropped on a row below its place it goes after that row, above it before.
    const int from = RowIndex(field);
    const int to = RowIndex(hit.FieldName);
    QString before = hit.FieldName;
    // Example: with lines A,B,C,D and C hidden, dropping A on B inserts A before D, the next
    // visible line, giving B,C,A,D. When no visible line follows, the line goes last.
    if (to > from) {
        before.clear();
        for (int i = to + 1; i < int(FRows.size()); ++i) {
            if (FRows[i].Column.Visible) {
                before = FRows[i].Column.FieldName;
                break;
            }
        }
    }
    MoveRow(field, before);
}

void TGridCardView::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    const TGridCardHit hit = HitTest(AEvent->position().toPoint());
    // A double click in a card's padding emits an empty field name.
    if (hit.Row >= 0)
        emit CardDoubleClicked(hit.Row, hit.FieldName);
}

void TGridCardView::keyPressEvent(QKeyEvent* AEvent)
{
    const int current = CurrentRow();
    const int perLine = CardsPerLine();
    // Cards per page are the whole card lines that fit in the viewport, at least one.
    const int cardLines = std::max(1, viewport()->height() / (CardSize().height() + CardSpacing));
    const Qt::KeyboardModifiers mods = AEvent->modifiers();
    switch (AEvent->key()) {
    case Qt::Key_Left:
        MoveCurrent(current - 1, mods);
        break;
    case Qt::Key_Right:
        MoveCurrent(current + 1, mods);
        break;
    case Qt::Key_Up:
        // Up on the first line and Down on the last keep the current card rather than jumping to
        // an end.
        MoveCurrent(current - perLine < 0 ? current : current - perLine, mods);
        break;
    case Qt::Key_Down:
        MoveCurrent(current + perLine >= RowCount() ? current : current + perLine, mods);
        break;
    case Qt::Key_PageUp:
        MoveCurrent(current - perLine * cardLines, mods);
        break;
    case Qt::Key_PageDown:
        MoveCurrent(current + perLine * cardLines, mods);
        break;
    case Qt::Key_Home:
        MoveCurrent(0, mods);
        break;
    case Qt::Key_End:
        MoveCurrent(RowCount() - 1, mods);
        break;
    // Ctrl+Space toggles the current card's selection; plain Space goes to the base class.
    case Qt::Key_Space:
        if (mods & Qt::ControlModifier) {
            SelectRow(current, Qt::ControlModifier);
            break;
        }
        [[fallthrough]];
    default:
        QAbstractScrollArea::keyPressEvent(AEvent);
        return;
    }
    AEvent->accept();
}

void TGridCardView::focusInEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusInEvent(AEvent);
    viewport()->update();
}

void TGridCardView::focusOutEvent(QFocusEvent* AEvent)
{
    QAbstractScrollArea::focusOutEvent(AEvent);
    viewport()->update();
}

// --- In-place editing.

QWidget* TGridCardView::EditField(int ARow, const QString& AFieldName)
{
    // Any open editor is committed before a new one is considered.
    CloseEditor(true);
    const int index = RowIndex(AFieldName);
    if (!FModel || index < 0 || ARow < 0 || ARow >= RowCount())
        return nullptr;
    const TRowState& row = FRows[index];
    // There is no editor for a hidden or read-only line, for a line without a model column, or for
    // a cell the model does not mark as editable.
    if (!row.Column.Visible || row.Column.ReadOnly || row.ModelColumn < 0
        || !(FModel->flags(FModel->index(ARow, row.ModelColumn)) & Qt::ItemIsEditable))
        return nullptr;
    SetCurrentRow(ARow);
    ScrollToRow(ARow);
    QWidget* editor = GridCreateEditor(row.Column, viewport());
    if (!editor)
        return nullptr;
    FEditIndex = FModel->index(ARow, row.ModelColumn);
    FEditColumn = row.Column;
    GridLoadEditor(editor, row.Column, FEditIndex);
    const QRect rowRect = CardRowRect(ARow, AFieldName);
    // Uses the same caption width rule as painting, so the editor covers just the value part of
    // the line.
    const int captionWidth = row.Column.Caption.isEmpty() ? 0 : std::min(FCaptionWidth, rowRect.width() / 2);
    editor->setGeometry(rowRect.adjusted(captionWidth, 0, 0, 0));
    // The filter lets eventFilter see the keys and focus changes that end editing.
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    FEditor = editor;
    return editor;
}

void TGridCardView::CloseEditor(bool ACommit)
{
    if (!FEditor)
        return;
    QWidget* editor = FEditor;
    // FEditor is cleared before storing, so any nested CloseEditor call, from a focus change for
    // instance, returns at once.
    FEditor = nullptr;
    editor->removeEventFilter(this);
    if (ACommit && FEditIndex.isValid() && FModel) {
        if (!GridStoreEditor(editor, FEditColumn, FModel, FEditIndex)) {
            QString field;
            // The failing field is found by model column; when several lines share that column,
            // the last one is named.
            for (const TRowState& row : FRows) {
                if (row.ModelColumn == FEditIndex.column())
                    field = row.Column.FieldName;
            }
            emit EditFailed(FEditIndex.row(), field);
        }
    }
    FEditIndex = QPersistentModelIndex();
    editor->hide();
    // Deleted later because this can run inside the editor's own event, through eventFilter.
    editor->deleteLater();
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool TGridCardView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FEditor) {
        // When the editor's event ends editing, the editor is committed or dropped to match; a
        // cancel also emits EditCancelled.
        const TGridEditorEnd end = GridEditorEndOf(AEvent);
        if (end != TGridEditorEnd::None) {
            CloseEditor(end == TGridEditorEnd::Commit);
            if (end == TGridEditorEnd::Cancel)
                emit EditCancelled();
            // The key is used up; the focus change goes on as usual.
            if (AEvent->type() == QEvent::KeyPress)
                return true;
        }
    }
    return QAbstractScrollArea::eventFilter(AWatched, AEvent);
}

// --- Row chooser.

TGridColumnChooser* TGridCardView::ColumnChooser()
{
    // Created on first use and parented to the view, which therefore owns it.
    if (!FChooser)
        FChooser = new TGridColumnChooser(this, this);
    return FChooser;
}

void TGridCardView::SetColumnChooserVisible(bool AValue)
{
    // Made only when first shown.
    if (AValue || FChooser)
        ColumnChooser()->SetShown(AValue);
}

bool TGridCardView::ColumnChooserVisible() const
{
    return FChooser && FChooser->isVisible();
}
