/*
 * Shows a model in a table through the view's own column list. Each TGridColumn names a field, and
 * ResolveColumns maps it to a model section; FModelToColumn maps back from section to column.
 * FOrder keeps the visual order by field name, including fields the current model lacks. The
 * custom header, row indicator, footer and delegate ask the view for a section's column, styles,
 * sort marks, totals and pictures, so they all paint from that shared state. FApplying is held
 * while the view itself hides, resizes or moves sections, so header signals only write back user
 * changes and ColumnsChanged fires at most once per change. Sorting only keeps key lists and emits
 * SortChanged; the view also runs incremental search and records the order in which rows were
 * selected.
 */
#include "platform/ui/GridTableView.h"

#include "platform/ui/GridEditors.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace {

// An invalid colour in a TGridCellStyle means "not styled", so callers pass the colour to use
// instead.
QColor Or(const QColor& AColor, const QColor& AFallback)
{
    return AColor.isValid() ? AColor : AFallback;
}

// Only text-like editor kinds take part in incremental search; keys typed in a picture, check box
// or any other kind go straight to the view.
bool IsSearchable(TGridEditorKind AKind)
{
    switch (AKind) {
    case TGridEditorKind::Text:
    case TGridEditorKind::Memo:
    case TGridEditorKind::Combo:
    case TGridEditorKind::Lookup:
    case TGridEditorKind::Hyperlink:
        return true;
    default:
        return false;
    }
}

// Room a cell keeps around its text on either side: its frame and a margin.
constexpr int CellTextMargin = 4;
// Room a header keeps left and right of its caption, and on the right for a sort mark.
constexpr int HeaderTextMargin = 4;
// The mark box drawn in paintSection starts 18 pixels left of the section's right edge and is 14
// wide, so it fits inside these 20 pixels that the caption gives up.
constexpr int SortMarkRoom = 20;

// Sort mark: a small triangle pointing up for ascending, down for descending.
void DrawSortMark(QPainter& APainter, const QRect& ABox, bool ADescending, const QColor& AColor)
{
    // The triangle is 8 pixels wide (twice w) and 3.5 tall, centred on ABox.
    const QPointF c = QRectF(ABox).center();
    const qreal w = 4.0, h = 3.5;
    QPainterPath path;
    if (ADescending) {
        path.moveTo(c.x() - w, c.y() - h / 2);
        path.lineTo(c.x() + w, c.y() - h / 2);
        path.lineTo(c.x(), c.y() + h / 2);
    } else {
        path.moveTo(c.x() - w, c.y() + h / 2);
        path.lineTo(c.x() + w, c.y() + h / 2);
        path.lineTo(c.x(), c.y() - h / 2);
    }
    path.closeSubpath();
    // save and restore keep the antialiasing hint from leaking into the caller's further painting.
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.fillPath(path, AColor);
    APainter.restore();
}

} // namespace

// The column header: our captions, sort marks with their priority, Shift-clicks, and
// drops of columns from the chooser.
class TGridHeaderView : public QHeaderView
{
public:
    // Sections can be dragged to reorder columns, and drops are accepted for fields dragged from
    // the column chooser. The built-in sort indicator is off because paintSection draws its own
    // marks with priorities.
    explicit TGridHeaderView(TGridTableView* AView)
        : QHeaderView(Qt::Horizontal, AView)
        , FView(AView)
    {
        setObjectName(QStringLiteral("hdrColumns"));
        setSectionsClickable(true);
        setSectionsMovable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setAcceptDrops(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // Modifiers held at the last press. HeaderClicked reads them because sectionClicked carries
    // only the section, and Shift must add the column to the sort.
    Qt::KeyboardModifiers PressModifiers;
    // Called with the dropped field name and the logical section it should go before, or -1 to go
    // after the last visible column.
    std::function<void(const QString&, int)> OnDrop;

protected:
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        // The pressed section is recorded before the base handler runs, so a drag that ends over
        // the chooser knows which column it started from.
        PressModifiers = AEvent->modifiers();
        FPressedSection = logicalIndexAt(AEvent->position().toPoint());
        QHeaderView::mousePressEvent(AEvent);
    }

    // A header dragged onto the open column chooser hides its column.
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        // Cleared at once, so each press is judged by a single release.
        const int pressed = FPressedSection;
        FPressedSection = -1;
        // When OnDropOnChooser hides the column, the release is replayed at the pressed section's
        // own spot, so the header's drag ends where it began.
        if (pressed >= 0 && OnDropOnChooser && OnDropOnChooser(pressed, AEvent->globalPosition().toPoint())) {
            // Let the header end its own drag where it started, so nothing moves.
            QMouseEvent back(AEvent->type(), QPointF(sectionViewportPosition(pressed) + 1, 1), AEvent->globalPosition(),
                AEvent->button(), AEvent->buttons(), AEvent->modifiers());
            QHeaderView::mouseReleaseEvent(&back);
            return;
        }
        QHeaderView::mouseReleaseEvent(AEvent);
    }

public:
    // Given the pressed logical section and the global release point; returns true when it has
    // handled the release by hiding the column.
    std::function<bool(int, const QPoint&)> OnDropOnChooser;

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override
    {
        // Column drags from the chooser carry the GridColumnMimeType payload; any other drag is
        // left to the base header.
        if (AEvent->mimeData()->hasFormat(QLatin1String(GridColumnMimeType)))
            AEvent->acceptProposedAction();
        else
            QHeaderView::dragEnterEvent(AEvent);
    }
    void dragMoveEvent(QDragMoveEvent* AEvent) override
    {
        if (AEvent->mimeData()->hasFormat(QLatin1String(GridColumnMimeType)))
            AEvent->acceptProposedAction();
        else
            QHeaderView::dragMoveEvent(AEvent);
    }
    void dropEvent(QDropEvent* AEvent) override
    {
        if (!AEvent->mimeData()->hasFormat(QLatin1String(GridColumnMimeType))) {
            QHeaderView::dropEvent(AEvent);
            return;
        }
        // The payload is the field name in UTF-8.
        const QString field = QString::fromUtf8(AEvent->mimeData()->data(QLatin1String(GridColumnMimeType)));
        const int x = AEvent->position().toPoint().x();
        // logicalIndexAt gives -1 past the last section, which reaches ShowColumn as "no field to
        // go before", so the column lands after the last visible one.
        int logical = logicalIndexAt(x);
        // Dropped on the right half of a column: the new one goes after it.
        if (logical >= 0 && x > sectionViewportPosition(logical) + sectionSize(logical) / 2) {
            // The next visible section in visual order becomes the one to insert before; hidden
            // sections are skipped. With sections A at 0..99 and B at 100..199, a drop at x=160 is
            // past B's middle (150), so the column goes before whatever shows after B, or last.
            const int visual = visualIndex(logical) + 1;
            logical = -1;
            for (int v = visual; v < count(); ++v) {
                if (!isSectionHidden(logicalIndex(v))) {
                    logical = logicalIndex(v);
                    break;
                }
            }
        }
        AEvent->acceptProposedAction();
        if (OnDrop)
            OnDrop(field, logical);
    }

    // Paints in this order: the style's section, the header style's colour over it, the sort mark,
    // the model's picture, then the elided caption. The caption's rectangle shrinks for the mark
    // and then for the picture, so it gets only the room they leave.
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = ARect;
        option.section = ALogicalIndex;
        option.state |= QStyle::State_Enabled;
        option.textAlignment = defaultAlignment();
        // Captions come from the view's columns, not the model; a section with no column gets no
        // text.
        const TGridColumn* column = FView->ColumnOfModel(ALogicalIndex);
        option.text = column ? column->Caption : QString();
        const TGridCellStyle& look = FView->Styles().Header;
        APainter->save();
        style()->drawControl(QStyle::CE_HeaderSection, &option, APainter, this);
        if (look.Color.isValid())
            APainter->fillRect(ARect.adjusted(0, 0, -1, -1), look.Color);
        bool descending = false;
        // 0 means no mark; otherwise the 1-based position in the sort fields, with descending set.
        const int priority = FView->SortMark(ALogicalIndex, descending);
        QRect textRect = ARect.adjusted(HeaderTextMargin, 0, -HeaderTextMargin, 0);
        if (priority > 0) {
            // The caption gives up room at the right for the mark (and its priority
            // when several columns sort).
            textRect.setRight(ARect.right() - SortMarkRoom);
            const QRect box(ARect.right() - 18, ARect.top(), 14, ARect.height());
            const QColor markColor = Or(look.TextColor, palette().color(QPalette::WindowText));
            // With several sort columns the upper half of the box shows the priority number and
            // the triangle moves to the lower half. The number's font is 70% of the current size
            // but at least 5 points: a 9-point font gives 6.3.
            if (FView->SortFields().size() > 1) {
                QFont small = APainter->font();
                small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.7));
                APainter->setFont(small);
                APainter->setPen(markColor);
                APainter->drawText(
                    box.adjusted(0, 1, 0, -ARect.height() / 2), Qt::AlignCenter, QString::number(priority));
                // The header's own font goes back on before the picture and caption are drawn.
                APainter->setFont(font());
                DrawSortMark(*APainter, box.adjusted(0, ARect.height() / 2 - 2, 0, 0), descending, markColor);
            } else {
                DrawSortMark(*APainter, box, descending, markColor);
            }
        }
        // A picture the model gives for the header (a column without a caption shows
        // only it, centred).
        const QVariant decoration
            = model() ? model()->headerData(ALogicalIndex, Qt::Horizontal, Qt::DecorationRole) : QVariant();
        // An icon becomes a 16×16 pixmap. Any other decoration is read as a pixmap, which stays
        // null when it is none.
        const QPixmap picture = decoration.canConvert<QIcon>() && decoration.typeId() == QMetaType::QIcon
            ? decoration.value<QIcon>().pixmap(16, 16)
            : decoration.value<QPixmap>();
        if (!picture.isNull()) {
            QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
            if (option.text.isEmpty()) {
                target.moveCenter(textRect.center());
            } else {
                target.moveLeft(textRect.left());
                target.moveTop(textRect.center().y() - target.height() / 2);
                // The caption starts 4 pixels right of the picture.
                textRect.setLeft(target.right() + 4);
            }
            APainter->drawPixmap(target, picture);
        }
        if (look.HasFont)
            APainter->setFont(look.Font);
        APainter->setPen(Or(look.TextColor, palette().color(QPalette::WindowText)));
        // The caption is elided at the right to fit what the margins, mark and picture leave.
        const QString text = APainter->fontMetrics().elidedText(option.text, Qt::ElideRight, textRect.width());
        APainter->drawText(textRect,
            int(Qt::AlignVCenter) | int(column ? column->Alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft), text);
        APainter->restore();
    }

private:
    TGridTableView* FView;
    int FPressedSection = -1;
};

// The row indicator: a narrow column left of the rows with a mark at the current row.
class TGridIndicator : public QHeaderView
{
public:
    // A fixed 14-pixel-wide vertical header whose sections can't be clicked; the view shows it
    // only when SetShowIndicator turns it on.
    explicit TGridIndicator(TGridTableView* AView)
        : QHeaderView(Qt::Vertical, AView)
        , FView(AView)
    {
        setObjectName(QStringLiteral("hdrIndicator"));
        setSectionsClickable(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(14);
    }

protected:
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override
    {
        APainter->save();
        APainter->fillRect(ARect, palette().color(QPalette::Button));
        APainter->setPen(palette().color(QPalette::Mid));
        APainter->drawLine(ARect.topRight(), ARect.bottomRight());
        APainter->drawLine(ARect.bottomLeft(), ARect.bottomRight());
        // Only the current row gets the right-pointing triangle; currentChanged in the view
        // repaints the indicator when that row changes.
        if (ALogicalIndex == FView->currentIndex().row()) {
            const QPointF c = QRectF(ARect).center();
            QPainterPath path;
            path.moveTo(c.x() - 2.5, c.y() - 4);
            path.lineTo(c.x() + 2.5, c.y());
            path.lineTo(c.x() - 2.5, c.y() + 4);
            path.closeSubpath();
            APainter->setRenderHint(QPainter::Antialiasing);
            APainter->fillPath(path, palette().color(QPalette::WindowText));
        }
        APainter->restore();
    }
    // Every section is 14 wide and the default row height tall, whatever header data the model
    // has.
    QSize sectionSizeFromContents(int) const override { return QSize(14, defaultSectionSize()); }

private:
    TGridTableView* FView;
};

// The footer below the rows: one cell per visible column, aligned with the header.
class TGridFooter : public QWidget
{
public:
    // No auto-filled background: paintEvent fills its own.
    explicit TGridFooter(TGridTableView* AView)
        : QWidget(AView)
        , FView(AView)
    {
        setObjectName(QStringLiteral("pnlFooter"));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().topLeft(), rect().topRight());
        const QHeaderView* header = FView->horizontalHeader();
        // Cells are placed at the header's own section positions and sizes, so they follow column
        // moves, resizes and horizontal scrolling.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical))
                continue;
            const TGridColumn* column = FView->ColumnOfModel(logical);
            // Columns without a footer kind leave their part of the footer blank.
            if (!column || column->FooterKind == TGridFooterKind::None)
                continue;
            const QRect cell(header->sectionViewportPosition(logical), 2, header->sectionSize(logical), height() - 4);
            // Sections scrolled wholly out of the footer are skipped.
            if (cell.right() < 0 || cell.left() > width())
                continue;
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(cell.adjusted(1, 0, -2, -1));
            painter.setPen(palette().color(QPalette::WindowText));
            // FooterText recomputes the totals when they are marked dirty, so the first paint
            // after a data change counts every row again.
            painter.drawText(
                cell.adjusted(4, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, FView->FooterText(column->FieldName));
        }
    }

private:
    TGridTableView* FView;
};

// Draws every cell itself: styles from TGridStyles, numbers by display format,
// pictures from the cache, check boxes, and the incremental-search match.
class TGridTableDelegate : public QStyledItemDelegate
{
public:
    explicit TGridTableDelegate(TGridTableView* AView)
        : QStyledItemDelegate(AView)
        , FView(AView)
    { }

    // Cell colours: a selection (focused or not) wins over the sort-column tint, which wins over
    // the content style. Each unset style colour falls back to the palette or to the colour chosen
    // before it.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const TGridColumn* column = FView->ColumnOfModel(AIndex.column());
        const TGridStyles& styles = FView->Styles();
        const bool selected = AOption.state & QStyle::State_Selected;
        // Focus on either the view or its viewport counts as active, which picks Selection over
        // InactiveSelection.
        const bool active = FView->hasFocus() || (FView->viewport() && FView->viewport()->hasFocus());
        QColor background = Or(styles.Content.Color, AOption.palette.color(QPalette::Base));
        QColor text = Or(styles.Content.TextColor, AOption.palette.color(QPalette::Text));
        if (selected) {
            const TGridCellStyle& style = active ? styles.Selection : styles.InactiveSelection;
            background = Or(style.Color, AOption.palette.color(QPalette::Highlight));
            // An inactive selection keeps the normal text colour unless InactiveSelection sets its
            // own.
            text = Or(style.TextColor, active ? AOption.palette.color(QPalette::HighlightedText) : text);
        } else if (FView->IsSortedColumn(AIndex.column())) {
            background = Or(styles.SortField.Color, background);
            text = Or(styles.SortField.TextColor, text);
        }
        APainter->save();
        APainter->fillRect(AOption.rect, background);
        // A CellPainter that returns true has drawn the cell over the filled background, and the
        // delegate adds nothing.
        if (FView->CellPainter() && FView->CellPainter()(*APainter, AOption.rect, AIndex)) {
            APainter->restore();
            return;
        }
        // inner is the cell less 2 pixels left and right and 1 top and bottom; pictures and the
        // search mark stay inside it.
        const QRect inner = AOption.rect.adjusted(2, 1, -2, -1);
        const TGridEditorKind kind = column ? column->EditorKind : TGridEditorKind::Text;
        if (kind == TGridEditorKind::Picture) {
            // The picture comes through the cache at the inner size and is drawn centred at its
            // own size.
            const QImage image = FView->RowPicture(AIndex, inner.size());
            if (!image.isNull()) {
                QRect target(QPoint(0, 0), image.size());
                target.moveCenter(inner.center());
                APainter->drawImage(target, image);
            }
        } else if (kind == TGridEditorKind::CheckBox) {
            const QVariant value = AIndex.data(Qt::EditRole);
            QStyleOptionViewItem check(AOption);
            // The check box is the style's indicator size, centred in the cell, with no text.
            const int side = FView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
            check.rect = QRect(0, 0, side, side);
            check.rect.moveCenter(AOption.rect.center());
            // An empty value shows as unchecked, as the editor would start.
            check.state = QStyle::State_Enabled
                | (!value.isNull() && value.toInt() != 0 ? QStyle::State_On : QStyle::State_Off);
            FView->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, APainter, FView);
        } else {
            // Columns of the view format the edit-role value with GridDisplayText; a section
            // without a column shows the display role as it is.
            const QString value
                = column ? GridDisplayText(*column, AIndex.data(Qt::EditRole)) : AIndex.data().toString();
            const Qt::Alignment align = column ? column->Alignment : Qt::AlignLeft | Qt::AlignVCenter;
            QRect textRect = AOption.rect.adjusted(CellTextMargin, 1, -CellTextMargin, -1);
            const QString search = FView->IncSearchText();
            // Only the current cell shows the match, and only while its text still starts with the
            // typed text, ignoring case.
            if (!search.isEmpty() && AIndex == FView->currentIndex() && value.startsWith(search, Qt::CaseInsensitive)) {
                // Mark the part of the text that the typed text matched.
                const QFontMetrics metrics(AOption.font);
                // x is where the whole text starts under the cell's alignment, and the mark spans
                // the width of the first search.size() characters. A right-aligned text 60 pixels
                // wide, in a text area ending at 196, starts at 136.
                int x = textRect.left();
                if (align & Qt::AlignRight)
                    x = textRect.right() - metrics.horizontalAdvance(value);
                else if (align & Qt::AlignHCenter)
                    x = textRect.center().x() - metrics.horizontalAdvance(value) / 2;
                const QRect match(x, inner.top(), metrics.horizontalAdvance(value.left(search.size())), inner.height());
                // The fallback is the colour DefaultGridStyles gives IncSearch; the mark is
                // clipped to inner.
                APainter->fillRect(match.intersected(inner), Or(styles.IncSearch.Color, QColor(254, 177, 101)));
            }
            // Content's font, when the style sets one, replaces the item's font for the text.
            if (styles.Content.HasFont)
                APainter->setFont(styles.Content.Font);
            else
                APainter->setFont(AOption.font);
            APainter->setPen(text);
            const QString shown = APainter->fontMetrics().elidedText(value, Qt::ElideRight, textRect.width());
            APainter->drawText(textRect, int(align), shown);
        }
        APainter->restore();
    }

    // The cell editors are those of the card view and the property grid, so a field
    // edits alike everywhere: lists through their list, read-only columns not at all.
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex& AIndex) const override
    {
        // A section with no view column gets no editor, so editing it does not start.
        const TGridColumn* column = FView->ColumnOfModel(AIndex.column());
        if (!column)
            return nullptr;
        QWidget* editor = GridCreateEditor(*column, AParent);
        // The filled background keeps the painted cell text from showing through the editor.
        if (editor)
            editor->setAutoFillBackground(true);
        return editor;
    }

    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override
    {
        if (const TGridColumn* column = FView->ColumnOfModel(AIndex.column()))
            GridLoadEditor(AEditor, *column, AIndex);
    }

    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override
    {
        if (const TGridColumn* column = FView->ColumnOfModel(AIndex.column()))
            GridStoreEditor(AEditor, *column, AModel, AIndex);
    }

private:
    TGridTableView* FView;
};

// Creates the header, indicator, footer and chooser button as children; the indicator, footer and
// button start hidden. FPictureCache uses the view's own cache until SetPictureCache supplies
// another.
TGridTableView::TGridTableView(QWidget* AParent)
    : QTableView(AParent)
    , FHeader(new TGridHeaderView(this))
    , FIndicator(new TGridIndicator(this))
    , FFooter(new TGridFooter(this))
    , FChooserButton(new QToolButton(this))
    , FStyles(DefaultGridStyles())
    , FOwnPictureCache(std::make_unique<TGridPictureCache>())
    , FPictureCache(FOwnPictureCache.get())
{
    setObjectName(QStringLiteral("tvGrid"));
    viewport()->setObjectName(QStringLiteral("tvGridViewport"));
    verticalScrollBar()->setObjectName(QStringLiteral("sbRowsVertical"));
    horizontalScrollBar()->setObjectName(QStringLiteral("sbRowsHorizontal"));
    setHorizontalHeader(FHeader);
    setVerticalHeader(FIndicator);
    // Row height is the indicator's default section size: the font height plus 6 pixels.
    // SetDataRowHeight and DataRowHeight work on the same value.
    FIndicator->setDefaultSectionSize(fontMetrics().height() + 6);
    FIndicator->setMinimumSectionSize(8);
    FIndicator->setVisible(false);
    setCornerButtonEnabled(false);
    setItemDelegate(new TGridTableDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The usual clicks and keys don't start editing; edit still refuses read-only and picture
    // columns for any trigger.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    FFooter->setVisible(false);
    FChooserButton->setObjectName(QStringLiteral("btnColumnChooser"));
    FChooserButton->setToolTip(QStringLiteral("Column Customization"));
    FChooserButton->setAutoRaise(true);
    FChooserButton->setVisible(false);
    // The button toggles the chooser, which is created the first time it is shown.
    connect(FChooserButton, &QToolButton::clicked, this, [this] { SetColumnChooserVisible(!ColumnChooserVisible()); });
    connect(FHeader, &QHeaderView::sectionClicked, this, &TGridTableView::HeaderClicked);
    // Moves made by the view itself (ApplyOrder) run under FApplying and are ignored here; only
    // the user's moves update FOrder and emit ColumnsChanged.
    connect(FHeader, &QHeaderView::sectionMoved, this, [this] {
        if (FApplying)
            return;
        TakeHeaderOrder();
        ColumnsTouched();
    });
    // A user's resize is kept in the column's Width, so Column and a later ApplyColumn keep it.
    // Sizes of 0 and sections beyond the map or without a column are not stored.
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int ALogical, int, int ANewSize) {
        if (FApplying)
            return;
        const int column = ALogical < int(FModelToColumn.size()) ? FModelToColumn[ALogical] : -1;
        if (column >= 0 && ANewSize > 0)
            FColumns[column].Column.Width = ANewSize;
        FFooter->update();
    });
    FHeader->OnDrop = [this](const QString& AField, int ABefore) { ColumnDropped(AField, ABefore); };
    // A header dropped on the open chooser hides its column only when the column is chooseable and
    // the release point is inside the chooser's frame.
    FHeader->OnDropOnChooser = [this](int ALogical, const QPoint& AGlobal) {
        const TGridColumn* column = ColumnOfModel(ALogical);
        if (!column || !column->Chooseable || !ColumnChooserVisible() || !FChooser->frameGeometry().contains(AGlobal))
            return false;
        SetColumnVisible(column->FieldName, false);
        return true;
    };
}

TGridTableView::~TGridTableView() = default;

// Connections to the old model are dropped first, so it no longer calls back. Resets and column
// changes of the new model resolve the columns again. Row inserts, removals and layout changes
// only mark the totals dirty. dataChanged also drops changed pictures from the cache.
void TGridTableView::setModel(QAbstractItemModel* AModel)
{
    for (const auto& connection : FModelConnections)
        disconnect(connection);
    FModelConnections.clear();
    // The recorded selection order refers to rows of the old model.
    FSelectionOrder.clear();
    QTableView::setModel(AModel);
    if (AModel) {
        auto changed = [this] { ModelChanged(); };
        FModelConnections << connect(AModel, &QAbstractItemModel::modelReset, this, changed)
                          << connect(AModel, &QAbstractItemModel::layoutChanged, this,
                                 [this] {
                                     FFooterDirty = true;
                                     FFooter->update();
                                 })
                          << connect(AModel, &QAbstractItemModel::rowsInserted, this,
                                 [this] {
                                     FFooterDirty = true;
                                     FFooter->update();
                                 })
                          << connect(AModel, &QAbstractItemModel::rowsRemoved, this,
                                 [this] {
                                     FFooterDirty = true;
                                     FFooter->update();
                                 })
                          << connect(AModel, &QAbstractItemModel::columnsInserted, this, changed)
                          << connect(AModel, &QAbstractItemModel::columnsRemoved, this, changed)
                          << connect(
                                 AModel, &QAbstractItemModel::dataChanged, this, &TGridTableView::PictureDataChanged);
    }
    // QTableView::setModel puts in a new selection model, so its signal is connected again on
    // every call.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TGridTableView::SelectionChanged);
    // The columns are matched against the new model's fields.
    ResolveColumns();
}

// After a reset or a column change the rows and sections may differ entirely, so the selection
// order, search text and totals are dropped and the columns resolved again.
void TGridTableView::ModelChanged()
{
    FSelectionOrder.clear();
    FIncSearchText.clear();
    FFooterDirty = true;
    ResolveColumns();
}

// Appends the column at the end of the visual order and returns its index in FColumns. A field the
// model lacks is kept but gets no section.
int TGridTableView::AddColumn(const TGridColumn& AColumn)
{
    FColumns.push_back({ AColumn, -1 });
    FOrder << AColumn.FieldName;
    ResolveColumns();
    return int(FColumns.size()) - 1;
}

void TGridTableView::ClearColumns()
{
    FColumns.clear();
    FOrder.clear();
    ResolveColumns();
}

// Returns a copy whose Width is the header's live section size while the column is shown; hidden
// or unresolved columns report their stored Width.
TGridColumn TGridTableView::Column(int AIndex) const
{
    TGridColumn column = FColumns.at(AIndex).Column;
    const int section = FColumns.at(AIndex).ModelColumn;
    if (section >= 0 && !FHeader->isSectionHidden(section))
        column.Width = FHeader->sectionSize(section);
    return column;
}

// Field names are compared ignoring case; the first match wins, and -1 means none.
int TGridTableView::ColumnIndex(const QString& AFieldName) const
{
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (FColumns[i].Column.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Read-only and picture columns refuse editing for any trigger; a call with NoEditTriggers, and
// every section without a column, goes on to QTableView.
bool TGridTableView::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent)
{
    const TGridColumn* column = AIndex.isValid() ? ColumnOfModel(AIndex.column()) : nullptr;
    if (column && ATrigger != NoEditTriggers && (column->ReadOnly || column->EditorKind == TGridEditorKind::Picture))
        return false;
    return QTableView::edit(AIndex, ATrigger, AEvent);
}

// -1 for an index out of range or a column whose field the model lacks.
int TGridTableView::ModelColumnOf(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FColumns.size()) ? FColumns[AIndex].ModelColumn : -1;
}

// Points into FColumns, so it may not survive AddColumn or ClearColumns; null for sections without
// a column.
const TGridColumn* TGridTableView::ColumnOfModel(int AModelColumn) const
{
    if (AModelColumn < 0 || AModelColumn >= int(FModelToColumn.size()) || FModelToColumn[AModelColumn] < 0)
        return nullptr;
    return &FColumns[FModelToColumn[AModelColumn]].Column;
}

// Maps each column's field to a model section through GridModelColumn. FApplying is held while the
// header is rearranged, so its signals don't write back into the columns.
void TGridTableView::ResolveColumns()
{
    FApplying = true;
    const int sections = model() ? model()->columnCount() : 0;
    FModelToColumn.assign(sections, -1);
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const int section = GridModelColumn(model(), FColumns[i].Column.FieldName);
        FColumns[i].ModelColumn = section;
        // The first column claiming a section gets it. A later column with the same field, or a
        // field GridModelColumn didn't find, gets -1 and stays unshown: with two columns for NAME,
        // only the first is mapped.
        if (section >= 0 && FModelToColumn[section] < 0)
            FModelToColumn[section] = int(i);
        else
            FColumns[i].ModelColumn = -1;
    }
    // Model columns no column asks for stay out of sight; with no columns defined at
    // all the view shows the model as it is.
    for (int s = 0; s < sections; ++s)
        FHeader->setSectionHidden(s, !FColumns.empty() && FModelToColumn[s] < 0);
    // The header forgets its order when the model resets (a new page): the view's own
    // order goes back on, the unused model columns after it.
    ApplyOrder();
    // Each mapped column's visibility and width then go onto its section, overriding the loop
    // above for sections that have a column.
    for (size_t i = 0; i < FColumns.size(); ++i)
        ApplyColumn(int(i));
    FApplying = false;
    // Columns may now map to other sections, so the totals are recounted on the next paint.
    FFooterDirty = true;
    FFooter->update();
    if (FChooser)
        FChooser->Refresh();
}

// Puts one column's Visible and Width onto its section, with widths below 8 pixels raised to 8.
// With auto width on the header stretches the sections, so the width is left alone. FApplying is
// restored to what the caller had, so calls inside a batch keep the batch's suppression.
void TGridTableView::ApplyColumn(int AIndex)
{
    const TColumnState& state = FColumns[AIndex];
    if (state.ModelColumn < 0)
        return;
    const bool applying = FApplying;
    FApplying = true;
    FHeader->setSectionHidden(state.ModelColumn, !state.Column.Visible);
    if (state.Column.Visible && !FAutoWidth)
        FHeader->resizeSection(state.ModelColumn, std::max(state.Column.Width, 8));
    FApplying = applying;
}

// Shows a column and places it before ABeforeField in FOrder, or after the last visible column
// when that field is unknown or not in the order. With order A,B,C,D where only A and C are
// visible, showing B with no field to go before gives position 2 and the order A,C,B,D.
void TGridTableView::ShowColumn(const QString& AFieldName, const QString& ABeforeField)
{
    const int index = ColumnIndex(AFieldName);
    // A column the model lacks can't be shown.
    if (index < 0 || FColumns[index].ModelColumn < 0)
        return;
    const QString field = FColumns[index].Column.FieldName;
    FColumns[index].Column.Visible = true;
    FOrder.removeAll(field);
    const int before = ColumnIndex(ABeforeField);
    int position = before >= 0 ? FOrder.indexOf(FColumns[before].Column.FieldName) : -1;
    if (position < 0) {
        // After the last visible column.
        position = 0;
        for (int i = 0; i < FOrder.size(); ++i) {
            if (ColumnVisible(FOrder[i]))
                position = i + 1;
        }
    }
    FOrder.insert(position, field);
    FApplying = true; // one ColumnsChanged for the whole change
    ApplyColumn(index);
    ApplyOrder();
    FApplying = false;
    // FApplying is off again, so this emits the single ColumnsChanged.
    ColumnsTouched();
}

// A section with no column, or -1, means no field to go before, so the column goes after the last
// visible one.
void TGridTableView::ColumnDropped(const QString& AFieldName, int ABeforeLogical)
{
    const TGridColumn* before = ColumnOfModel(ABeforeLogical);
    ShowColumn(AFieldName, before ? before->FieldName : QString());
}

// Does nothing when the visibility is already as asked. Hiding first saves the header's current
// size into Width, so showing the column again restores the width the user left.
void TGridTableView::SetColumnVisible(const QString& AFieldName, bool AVisible)
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0 || FColumns[index].Column.Visible == AVisible)
        return;
    if (!AVisible)
        FColumns[index].Column.Width = Column(index).Width;
    FColumns[index].Column.Visible = AVisible;
    ApplyColumn(index);
    ColumnsTouched();
}

bool TGridTableView::ColumnVisible(const QString& AFieldName) const
{
    const int index = ColumnIndex(AFieldName);
    return index >= 0 && FColumns[index].Column.Visible;
}

// Widths of zero or less are ignored. The new width shows only while the column is visible and
// auto width is off; no ColumnsChanged is emitted.
void TGridTableView::SetColumnWidth(const QString& AFieldName, int AWidth)
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0 || AWidth <= 0)
        return;
    FColumns[index].Column.Width = AWidth;
    ApplyColumn(index);
}

// Pixel width a cell needs to show AText unelided in the cell font: the text's advance,
// CellTextMargin on both sides, and one more. A text 50 pixels wide gives 59.
int TGridTableView::ColumnWidthForText(const QString& AText) const
{
    const QFontMetrics metrics(FStyles.Content.HasFont ? FStyles.Content.Font : font());
    // One more pixel, so a width rounded the other way never elides the text.
    return metrics.horizontalAdvance(AText) + 2 * CellTextMargin + 1;
}

// Caption width with one HeaderTextMargin and SortMarkRoom added, so the caption keeps its room
// when a sort mark appears, plus one pixel. A caption 60 pixels wide gives 85.
int TGridTableView::ColumnWidthForCaption(const QString& ACaption) const
{
    const QFontMetrics metrics(FStyles.Header.HasFont ? FStyles.Header.Font : FHeader->font());
    return metrics.horizontalAdvance(ACaption) + HeaderTextMargin + SortMarkRoom + 1;
}

// Cells and footer both repaint, since the footer falls back to DisplayFormat when the column has
// no FooterFormat.
void TGridTableView::SetColumnDisplayFormat(const QString& AFieldName, const QString& AFormat)
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0)
        return;
    FColumns[index].Column.DisplayFormat = AFormat;
    viewport()->update();
    FFooter->update();
}

// Stores the handler and hint on the column only; nothing is repainted.
void TGridTableView::SetColumnEditorButton(
    const QString& AFieldName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint)
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0)
        return;
    FColumns[index].Column.OnEditorButtonClick = std::move(AOnClick);
    FColumns[index].Column.EditorButtonHint = AHint;
}

// The footer shows the new format on its next paint.
void TGridTableView::SetColumnFooterFormat(const QString& AFieldName, const QString& AFormat)
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0)
        return;
    FColumns[index].Column.FooterFormat = AFormat;
    FFooter->update();
}

// Includes fields the model lacks, in the places they keep.
QStringList TGridTableView::VisualFieldOrder() const
{
    return FOrder;
}

// Moves sections so they match FOrder from visual position 0 on. Fields without a section are
// skipped and take no position, and sections not named end up after the named ones. With sections
// A=0, B=1, C=2 and FOrder C,A: C moves to 0, giving C,A,B, and A is then already at 1.
void TGridTableView::ApplyOrder()
{
    const bool applying = FApplying;
    FApplying = true;
    int visual = 0;
    for (const QString& field : FOrder) {
        const int section = ModelColumnOf(ColumnIndex(field));
        if (section < 0)
            continue;
        const int from = FHeader->visualIndex(section);
        if (from != visual)
            FHeader->moveSection(from, visual);
        ++visual;
    }
    FApplying = applying;
    FFooter->update();
}

void TGridTableView::TakeHeaderOrder()
{
    // The columns on the header in the order shown; those the model lacks keep
    // their place.
    QList<std::pair<int, QString>> shown;
    // Each mapped column is paired with its section's visual position, then sorted by it.
    for (const TColumnState& state : FColumns) {
        if (state.ModelColumn >= 0)
            shown << std::make_pair(FHeader->visualIndex(state.ModelColumn), state.Column.FieldName);
    }
    std::sort(shown.begin(), shown.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    QStringList order;
    for (const auto& entry : shown)
        order << entry.second;
    // Each unmapped field goes back to its old index in FOrder, or to the end when the list is
    // shorter. With old order A,X,B, X unmapped, and A and B swapped by the user: B,A, then X at 1
    // gives B,X,A.
    for (int i = 0; i < FOrder.size(); ++i) {
        if (ModelColumnOf(ColumnIndex(FOrder[i])) < 0)
            order.insert(std::min(i, int(order.size())), FOrder[i]);
    }
    FOrder = order;
}

// Unknown names and repeats are dropped, and names are stored in the column's own spelling, since
// ColumnIndex ignores case. No ColumnsChanged is emitted.
void TGridTableView::SetVisualFieldOrder(const QStringList& AFieldNames)
{
    QStringList order;
    for (const QString& name : AFieldNames) {
        const int index = ColumnIndex(name);
        if (index >= 0 && !order.contains(FColumns[index].Column.FieldName))
            order << FColumns[index].Column.FieldName;
    }
    // The columns not named keep their order behind the named ones.
    for (const QString& field : std::as_const(FOrder)) {
        if (!order.contains(field))
            order << field;
    }
    FOrder = order;
    ApplyOrder();
}

// Skipped while FApplying, so a batch the view makes itself emits at most one ColumnsChanged, at
// its end (see ShowColumn).
void TGridTableView::ColumnsTouched()
{
    if (FApplying)
        return;
    FFooter->update();
    if (FChooser)
        FChooser->Refresh();
    emit ColumnsChanged();
}

// The chooser button shares the indicator's visibility; updateGeometries puts it in the corner
// above the indicator.
void TGridTableView::SetShowIndicator(bool AValue)
{
    FShowIndicator = AValue;
    FIndicator->setVisible(AValue);
    FChooserButton->setVisible(AValue);
    updateGeometries();
}

// Stretch fits the sections to the view's width. Turning it off puts each column's stored width
// back.
void TGridTableView::SetColumnAutoWidth(bool AValue)
{
    FAutoWidth = AValue;
    FHeader->setSectionResizeMode(AValue ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!AValue) {
        for (size_t i = 0; i < FColumns.size(); ++i)
            ApplyColumn(int(i));
    }
}

// Rows are at least 8 pixels high.
void TGridTableView::SetDataRowHeight(int AValue)
{
    FIndicator->setDefaultSectionSize(std::max(AValue, 8));
}

int TGridTableView::DataRowHeight() const
{
    return FIndicator->defaultSectionSize();
}

void TGridTableView::SetFooterVisible(bool AValue)
{
    FFooterVisible = AValue;
    FFooter->setVisible(AValue);
    updateGeometries();
}

void TGridTableView::SetStyles(const TGridStyles& AStyles)
{
    FStyles = AStyles;
    viewport()->update();
    FHeader->viewport()->update();
}

// A null cache goes back to the view's own. A cache passed in is not owned by the view and has to
// outlive its use here.
void TGridTableView::SetPictureCache(TGridPictureCache* ACache)
{
    FPictureCache = ACache ? ACache : FOwnPictureCache.get();
    viewport()->update();
}

// After QTableView has laid out, the viewport's margins make room at the top for the header plus
// ExtraHeaderHeight, and at the bottom for the footer (font height plus 10). Margins are set only
// when they differ from the current ones.
void TGridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    const int footerHeight = FFooterVisible ? fontMetrics().height() + 10 : 0;
    const int extra = ExtraHeaderHeight();
    const QMargins margins = viewportMargins();
    const int top = (FHeader->isHidden() ? 0 : FHeader->height()) + extra;
    if (margins.bottom() != footerHeight || margins.top() != top)
        setViewportMargins(margins.left(), top, margins.right(), footerHeight);
    // With an extra header band, the header moves down to sit just above the viewport.
    // LayoutExtraHeader gets the band above it, and the indicator is aligned with the rows.
    if (extra > 0) {
        const QRect area = viewport()->geometry();
        const int headerHeight = FHeader->isHidden() ? 0 : FHeader->height();
        FHeader->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
        FIndicator->setGeometry(FIndicator->x(), area.top(), FIndicator->width(), area.height());
        LayoutExtraHeader(QRect(area.left(), area.top() - headerHeight - extra, area.width(), extra));
    }
    if (FFooterVisible) {
        const QRect area = viewport()->geometry();
        // The footer sits just below the viewport, across its width.
        FFooter->setGeometry(area.left(), area.bottom() + 1, area.width(), footerHeight);
    }
    if (FShowIndicator) {
        const int frame = frameWidth();
        // The chooser button covers the top-left corner above the indicator, as tall as header and
        // band together.
        FChooserButton->setGeometry(frame, frame, FIndicator->width(), FHeader->height() + extra);
        FChooserButton->raise();
    }
}

// Horizontal scrolling shifts the header's sections, and the footer places its cells by them, so
// it repaints.
void TGridTableView::scrollContentsBy(int ADx, int ADy)
{
    QTableView::scrollContentsBy(ADx, ADy);
    if (ADx != 0)
        FFooter->update();
}

// --- Footer.

void TGridTableView::ComputeFooter() const
{
    // Totals per column: Count gives the number of non-null values; any other kind gives the sum,
    // which only Sum adds to, with values that aren't numbers adding 0. Columns with no footer
    // kind or no section stay invalid. The method is const but fills the cached values, so
    // FooterValue can compute lazily.
    FFooterValues.assign(FColumns.size(), QVariant());
    const QAbstractItemModel* source = model();
    const int rows = source ? source->rowCount() : 0;
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TColumnState& state = FColumns[i];
        if (state.Column.FooterKind == TGridFooterKind::None || state.ModelColumn < 0)
            continue;
        int count = 0;
        double sum = 0;
        for (int r = 0; r < rows; ++r) {
            const QVariant value = source->index(r, state.ModelColumn).data(Qt::EditRole);
            // Null and missing values are neither counted nor summed.
            if (value.isNull() || !value.isValid())
                continue;
            ++count;
            if (state.Column.FooterKind == TGridFooterKind::Sum)
                sum += value.toDouble();
        }
        FFooterValues[i] = state.Column.FooterKind == TGridFooterKind::Count ? QVariant(count) : QVariant(sum);
    }
    FFooterDirty = false;
}

// Recomputes every total when marked dirty or when the number of columns changed; an unknown field
// gives an invalid value.
QVariant TGridTableView::FooterValue(const QString& AFieldName) const
{
    const int index = ColumnIndex(AFieldName);
    if (index < 0)
        return QVariant();
    if (FFooterDirty || FFooterValues.size() != FColumns.size())
        ComputeFooter();
    return FFooterValues[index];
}

// Count shows as a whole number. Other totals use FooterFormat, else DisplayFormat, else two
// decimals in the current locale: a sum of 1234.5 with no formats shows as 1,234.50 in an English
// locale.
QString TGridTableView::FooterText(const QString& AFieldName) const
{
    const int index = ColumnIndex(AFieldName);
    const QVariant value = FooterValue(AFieldName);
    if (index < 0 || !value.isValid())
        return QString();
    const TGridColumn& column = FColumns[index].Column;
    if (column.FooterKind == TGridFooterKind::Count)
        return QString::number(value.toInt());
    const QString format = column.FooterFormat.isEmpty() ? column.DisplayFormat : column.FooterFormat;
    return format.isEmpty() ? QLocale().toString(value.toDouble(), 'f', 2) : GridFormatFloat(format, value.toDouble());
}

// --- Sorting.

void TGridTableView::SetSortKeyFunction(std::function<QString(const QString&)> AFunction)
{
    // The key function maps a field name to the key kept in the sort lists; marks and tints
    // repaint with the new keys.
    FSortKeyFunction = std::move(AFunction);
    FHeader->viewport()->update();
    viewport()->update();
}

// Without a function the field name itself is the key.
QString TGridTableView::SortKey(const QString& AFieldName) const
{
    return FSortKeyFunction ? FSortKeyFunction(AFieldName) : AFieldName;
}

// Replaces the sort state from outside and repaints, without emitting SortChanged; the view only
// draws from these lists.
void TGridTableView::SetSortLists(
    const QStringList& AFields, const QStringList& AAscFields, const QStringList& ADescFields)
{
    FSortFields = AFields;
    FSortAscFields = AAscFields;
    FSortDescFields = ADescFields;
    FHeader->viewport()->update();
    viewport()->update();
}

// The view sorts nothing itself: it updates the key lists and emits SortChanged for its owner to
// sort by. A plain click makes the column the only key, descending only if it was ascending, so
// repeated clicks flip the direction. With Shift the column is added ascending, or its direction
// flips if already listed, and its priority stays.
void TGridTableView::SortByColumn(int AIndex, bool AAdd)
{
    if (AIndex < 0 || AIndex >= int(FColumns.size()))
        return;
    const TGridColumn& column = FColumns[AIndex].Column;
    // Unsortable columns, columns without a field name and picture columns are ignored.
    if (!column.Sortable || column.FieldName.trimmed().isEmpty() || column.EditorKind == TGridEditorKind::Picture)
        return;
    const QString key = SortKey(column.FieldName.trimmed().toUpper());
    // The key is made from the trimmed, upper-case field name; an empty key from the key function
    // means the field can't be sorted.
    if (key.isEmpty())
        return;
    if (AAdd) {
        if (FSortAscFields.contains(key)) {
            FSortAscFields.removeAll(key);
            FSortDescFields << key;
        } else if (FSortDescFields.contains(key)) {
            FSortDescFields.removeAll(key);
            FSortAscFields << key;
        } else {
            FSortAscFields << key;
        }
        if (!FSortFields.contains(key))
            FSortFields << key;
    } else {
        const bool wasAscending = FSortAscFields.contains(key);
        FSortFields = QStringList { key };
        FSortAscFields = wasAscending ? QStringList() : QStringList { key };
        FSortDescFields = wasAscending ? QStringList { key } : QStringList();
    }
    FHeader->viewport()->update();
    viewport()->update();
    emit SortChanged(FSortFields, FSortDescFields);
}

// Turns the tint on the cells of sorted columns on or off; the header's marks don't depend on it.
void TGridTableView::SetMarkSortColumns(bool AValue)
{
    FMarkSortColumns = AValue;
    viewport()->update();
}

// Shift held at the press, recorded by the header, adds to the sort. A section with no column
// passes -1, which SortByColumn ignores.
void TGridTableView::HeaderClicked(int ALogicalIndex)
{
    if (ALogicalIndex < 0 || ALogicalIndex >= int(FModelToColumn.size()))
        return;
    SortByColumn(FModelToColumn[ALogicalIndex], FHeader->PressModifiers.testFlag(Qt::ShiftModifier));
}

// True only while tinting is on and the column's key is among the sort fields, in either
// direction.
bool TGridTableView::IsSortedColumn(int AModelColumn) const
{
    if (!FMarkSortColumns || FSortFields.isEmpty())
        return false;
    const TGridColumn* column = ColumnOfModel(AModelColumn);
    return column && !column->FieldName.isEmpty() && FSortFields.contains(SortKey(column->FieldName));
}

// Returns the 1-based priority; ADescending is set only when a mark is returned. With sort fields
// NAME,DATE and DATE in the descending list, DATE gives 2 with ADescending true.
int TGridTableView::SortMark(int AModelColumn, bool& ADescending) const
{
    const TGridColumn* column = ColumnOfModel(AModelColumn);
    if (!column || column->FieldName.isEmpty())
        return 0;
    const QString key = SortKey(column->FieldName);
    const int position = FSortFields.indexOf(key);
    if (position < 0)
        return 0;
    if (FSortAscFields.contains(key))
        ADescending = false;
    else if (FSortDescFields.contains(key))
        ADescending = true;
    else
        return 0; // a key in neither list sorts ascending and shows no mark
    return position + 1;
}

// --- Pictures.

QString TGridTableView::RowKey(int ARow) const
{
    // The picture cache keys rows by what TGridPictureCache::RowKey makes of the model, the view's
    // key field and the row.
    return TGridPictureCache::RowKey(model(), FKeyFieldName, ARow);
}

// The loader reads the raw bytes from the edit role only when the cache asks for them. It refers
// to AIndex, so it is valid only during this call.
QImage TGridTableView::RowPicture(const QModelIndex& AIndex, const QSize& ASize) const
{
    return FPictureCache->Picture(
        RowKey(AIndex.row()), ASize, [&AIndex] { return AIndex.data(Qt::EditRole).toByteArray(); });
}

// Any data change marks the totals dirty. Cached pictures are dropped only for picture columns
// within the changed range, row by row.
void TGridTableView::PictureDataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight)
{
    FFooterDirty = true;
    FFooter->update();
    for (int c = ATopLeft.column(); c <= ABottomRight.column(); ++c) {
        const TGridColumn* column = ColumnOfModel(c);
        if (!column || column->EditorKind != TGridEditorKind::Picture)
            continue;
        for (int r = ATopLeft.row(); r <= ABottomRight.row(); ++r)
            FPictureCache->Invalidate(RowKey(r));
    }
}

// --- Incremental search.

void TGridTableView::CancelIncSearch()
{
    // Repaints only when a search was running, to clear its mark.
    if (FIncSearchText.isEmpty())
        return;
    FIncSearchText.clear();
    viewport()->update();
}

// Looks in the current column from the current row on, wrapping past the end, for the first text
// that starts with AText, ignoring case. With 10 rows and row 7 current it tries 7, 8, 9, 0 … 6,
// so a longer text the current row still matches stays put. On no match nothing changes and it
// returns false.
bool TGridTableView::IncSearch(const QString& AText)
{
    const QModelIndex current = currentIndex();
    if (!model() || !current.isValid())
        return false;
    const TGridColumn* column = ColumnOfModel(current.column());
    if (!column)
        return false;
    const int rows = model()->rowCount();
    for (int step = 0; step < rows; ++step) {
        const int row = (current.row() + step) % rows;
        const QModelIndex index = model()->index(row, current.column());
        if (GridDisplayText(*column, index.data(Qt::EditRole)).startsWith(AText, Qt::CaseInsensitive)) {
            // FInIncSearch keeps currentChanged from cancelling the search for the move the search
            // itself makes.
            FInIncSearch = true;
            FIncSearchText = AText;
            setCurrentIndex(index);
            scrollTo(index);
            FInIncSearch = false;
            viewport()->update();
            return true;
        }
    }
    return false;
}

// In a searchable column, typing feeds the search. Shift and keypad don't count as modifiers, so
// capitals and keypad digits search, while keys with Ctrl or Alt go to the view. Backspace
// shortens the search text and Escape ends it; any other key ends it and goes to QTableView.
void TGridTableView::keyPressEvent(QKeyEvent* AEvent)
{
    const QModelIndex current = currentIndex();
    const TGridColumn* column = current.isValid() ? ColumnOfModel(current.column()) : nullptr;
    const bool searchable = FIncSearchEnabled && column && IsSearchable(column->EditorKind);
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (searchable && mods == Qt::NoModifier) {
        // Backspace only trims the text; the current row stays where it is.
        if (AEvent->key() == Qt::Key_Backspace && !FIncSearchText.isEmpty()) {
            FIncSearchText.chop(1);
            viewport()->update();
            AEvent->accept();
            return;
        }
        if (AEvent->key() == Qt::Key_Escape && !FIncSearchText.isEmpty()) {
            CancelIncSearch();
            AEvent->accept();
            return;
        }
        const QString typed = AEvent->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            // A character that matches nothing leaves the search text as it was.
            IncSearch(FIncSearchText + typed);
            AEvent->accept();
            return;
        }
    }
    CancelIncSearch();
    QTableView::keyPressEvent(AEvent);
}

// Moving to another cell ends the search unless the search made the move.
void TGridTableView::currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious)
{
    QTableView::currentChanged(ACurrent, APrevious);
    if (!FInIncSearch && (ACurrent.row() != APrevious.row() || ACurrent.column() != APrevious.column()))
        CancelIncSearch();
    if (FShowIndicator && ACurrent.row() != APrevious.row())
        FIndicator->viewport()->update();
}

// Losing focus ends the search.
void TGridTableView::focusOutEvent(QFocusEvent* AEvent)
{
    CancelIncSearch();
    QTableView::focusOutEvent(AEvent);
}

// --- Selection order.

void TGridTableView::SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected)
{
    // FSelectionOrder lists rows in the order the user selected them, held as persistent indexes
    // so they follow row moves. A deselected row is removed only if no other range still selects
    // it, and invalid entries are dropped along the way.
    for (const QItemSelectionRange& range : ADeselected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            if (selectionModel()->isRowSelected(r, QModelIndex()))
                continue;
            FSelectionOrder.removeIf(
                [r](const QPersistentModelIndex& AIndex) { return !AIndex.isValid() || AIndex.row() == r; });
        }
    }
    QList<int> added;
    for (const QItemSelectionRange& range : ASelected) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            added << r;
    }
    // A range made with Shift runs from the anchor towards the clicked row.
    const int clicked = currentIndex().row();
    // Anchor row 3 with a Shift-click on row 1 (now current) gives added 1,2,3. Its first row is
    // the clicked one, so it is reversed to 3,2,1. A Shift-click on row 7 gives 3..7, which
    // already starts at the anchor.
    if (!added.isEmpty() && clicked == added.first() && added.size() > 1)
        std::reverse(added.begin(), added.end());
    // Rows already recorded keep their earlier place.
    for (int r : added) {
        const bool known = std::any_of(FSelectionOrder.cbegin(), FSelectionOrder.cend(),
            [r](const QPersistentModelIndex& AIndex) { return AIndex.row() == r; });
        if (!known)
            FSelectionOrder << QPersistentModelIndex(model()->index(r, 0));
    }
}

// Rows in selection order, skipping repeats, entries whose row is gone and rows no longer
// selected.
QList<int> TGridTableView::SelectedRowsInOrder() const
{
    QList<int> rows;
    for (const QPersistentModelIndex& index : FSelectionOrder) {
        if (index.isValid() && !rows.contains(index.row())
            && selectionModel()->isRowSelected(index.row(), QModelIndex()))
            rows << index.row();
    }
    return rows;
}

// --- Column chooser.

TGridColumnChooser* TGridTableView::ColumnChooser()
{
    // Created on the first request; later calls return the same chooser.
    if (!FChooser)
        FChooser = new TGridColumnChooser(this, this);
    return FChooser;
}

// Hiding a chooser that was never made does nothing.
void TGridTableView::SetColumnChooserVisible(bool AValue)
{
    // Made only when first shown.
    if (AValue || FChooser)
        ColumnChooser()->SetShown(AValue);
}

// False while the chooser doesn't exist yet.
bool TGridTableView::ColumnChooserVisible() const
{
    return FChooser && FChooser->isVisible();
}
