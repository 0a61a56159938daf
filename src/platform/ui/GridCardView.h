#pragma once

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridColumnChooser.h"
#include "platform/ui/GridPictureCache.h"
#include "platform/ui/GridStyle.h"

#include <QAbstractScrollArea>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>

class QAbstractItemModel;

// What lies under a point of a card view: the model row of the card and the field of
// the card row (empty on the card's border or padding). Row -1: no card.
struct TGridCardHit
{
    int Row = -1;
    QString FieldName;
};

// A view that shows each model row as a card: one card row per field (caption and
// value, or a picture), cards of one width placed left to right and wrapped into as
// many columns as fit, scrolled vertically. It paints the cards itself and only those
// in sight, so pages of a thousand rows scroll as fast as ten.
//
// Card rows are defined by field name like table columns (TGridColumn: caption,
// visibility, line count, editor kind; Width is the width of a picture area). It keeps
// a current card and a selection in the order the user made it, reports the geometry
// of cards and card rows for hit tests, and opens an in-place editor over a card row
// on request (EditField).
//
// Ownership: a widget; does not own its model, owns its editor, chooser and (unless
// one is given) its picture cache. User-interface thread only.
class TGridCardView : public QAbstractScrollArea, public TGridColumnHost
{
    Q_OBJECT
public:
    explicit TGridCardView(QWidget* AParent = nullptr);
    ~TGridCardView() override;

    void SetModel(QAbstractItemModel* AModel);
    QAbstractItemModel* Model() const { return FModel; }

    // --- Card rows, in the order shown.
    int AddRow(const TGridColumn& ARow);
    void ClearRows();
    int ColumnCount() const override { return int(FRows.size()); }
    TGridColumn Column(int AIndex) const override { return FRows.at(AIndex).Column; }
    bool ColumnAvailable(int AIndex) const override { return FRows.at(AIndex).ModelColumn >= 0; }
    void ShowColumn(const QString& AFieldName, const QString& ABeforeField) override;
    int RowIndex(const QString& AFieldName) const;
    void SetRowVisible(const QString& AFieldName, bool AVisible);
    bool RowVisible(const QString& AFieldName) const;
    void SetRowLineCount(const QString& AFieldName, int ALines);
    void SetRowWidth(const QString& AFieldName, int AWidth);
    void SetRowDisplayFormat(const QString& AFieldName, const QString& AFormat);
    // Puts an ellipsis button on the row's editor (TGridColumn::OnEditorButtonClick).
    void SetRowEditorButton(
        const QString& AFieldName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint = QString());
    // Moves a card row before another (empty: to the end).
    void MoveRow(const QString& AFieldName, const QString& ABeforeField);
    QStringList RowFieldOrder() const;
    // Names the view lacks are ignored; rows not named keep their order after the named.
    void SetRowFieldOrder(const QStringList& AFieldNames);

    // --- Look.
    void SetCardWidth(int AValue);
    int CardWidth() const { return FCardWidth; }
    void SetCaptionWidth(int AValue);
    int CaptionWidth() const { return FCaptionWidth; }
    // The width every row's caption needs to show whole in the captions' font; with
    // AShownOnly, every shown row's.
    int CaptionsTextWidth(bool AShownOnly = false) const;
    // Cards widen to fill the width left over by the columns that fit.
    void SetCardAutoWidth(bool AValue);
    bool CardAutoWidth() const { return FAutoWidth; }
    void SetCardBorder(bool AValue);
    bool CardBorder() const { return FCardBorder; }
    void SetStyles(const TGridStyles& AStyles);
    const TGridStyles& Styles() const { return FStyles; }
    void SetKeyFieldName(const QString& AValue) { FKeyFieldName = AValue; }
    void SetPictureCache(TGridPictureCache* ACache);
    // Called for the value part of every card row after its background is filled;
    // true when it painted the value itself, false to let the view draw it on top.
    using TCellPainter = std::function<bool(QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex)>;
    void SetCellPainter(TCellPainter APainter) { FCellPainter = std::move(APainter); }
    TGridPictureCache* PictureCache() const { return FPictureCache; }

    // The texts of a card row as the cards show them, cut where they do not fit: its
    // caption, and the lines of its value on the card of ARow (none for a picture, a
    // check box or a hidden row).
    QString ShownCaption(const QString& AFieldName) const;
    QStringList ShownLines(int ARow, const QString& AFieldName) const;

    // --- Geometry, in viewport coordinates.
    int CardsPerLine() const;
    QSize CardSize() const;
    QRect CardRect(int ARow) const;
    // The card row of a field on a card; empty when hidden or unknown.
    QRect CardRowRect(int ARow, const QString& AFieldName) const;
    TGridCardHit HitTest(const QPoint& APoint) const;
    void ScrollToRow(int ARow);

    // --- Current card and selection.
    int CurrentRow() const;
    void SetCurrentRow(int ARow);
    // A click with these modifiers: none selects the row alone, Control toggles it,
    // Shift selects from the anchor to it.
    void SelectRow(int ARow, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);
    void ClearSelection();
    QList<int> SelectedRowsInOrder() const;
    bool IsRowSelected(int ARow) const;

    // --- In-place editing: opens an editor over the value part of a card row, filled
    // from the model; Enter or leaving it writes the value back through setData,
    // Escape drops it. nullptr for read-only rows, pictures and unknown fields.
    QWidget* EditField(int ARow, const QString& AFieldName);
    QWidget* ActiveEditor() const { return FEditor; }
    void CloseEditor(bool ACommit);

    // --- Row chooser.
    TGridColumnChooser* ColumnChooser();
    void SetColumnChooserVisible(bool AValue);
    bool ColumnChooserVisible() const;

signals:
    void CurrentRowChanged(int ARow);
    void SelectionChanged();
    void CardDoubleClicked(int ARow, const QString& AFieldName);
    // A card row was shown, hidden or moved.
    void ColumnsChanged();
    // An edit through EditField was refused by the model.
    void EditFailed(int ARow, const QString& AFieldName);
    // The user dropped an open editor's text with Escape; the editor has closed.
    void EditCancelled();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    // Paints one card; called only for cards that intersect the area being painted.
    virtual void PaintCard(QPainter& APainter, int ARow, const QRect& ARect);

private:
    struct TRowState
    {
        TGridColumn Column;
        int ModelColumn = -1;
    };

    void ResolveRows();
    void UpdateScrollBars();
    void ModelReset();
    void RowsChanged();
    void DataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight);
    int LineHeight() const;
    // The width of the caption part of a card row, on a card whose rows are AInner wide.
    int CaptionPartWidth(const TRowState& ARow, int AInner) const;
    QFont CaptionFont() const;
    QFont ContentFont() const;
    int RowHeight(const TRowState& ARow) const;
    int EffectiveCardWidth() const;
    int RowCount() const;
    QString RowKey(int ARow) const;
    void RowsTouched();
    void MoveCurrent(int ARow, Qt::KeyboardModifiers AModifiers);

    QPointer<QAbstractItemModel> FModel;
    QList<QMetaObject::Connection> FModelConnections;
    std::vector<TRowState> FRows;
    int FCardWidth = 250;
    int FCaptionWidth = 82;
    bool FAutoWidth = false;
    bool FCardBorder = true;
    TGridStyles FStyles;
    std::unique_ptr<TGridPictureCache> FOwnPictureCache;
    TGridPictureCache* FPictureCache;
    QString FKeyFieldName;
    TCellPainter FCellPainter;
    QPersistentModelIndex FCurrent;
    QPersistentModelIndex FAnchor;
    QList<QPersistentModelIndex> FSelection;
    QPointer<QWidget> FEditor;
    QPersistentModelIndex FEditIndex;
    TGridColumn FEditColumn; // the column of the open editor, as it was when it opened
    QPointer<TGridColumnChooser> FChooser;
    // A card row caption being dragged: to another place on the card, or onto the
    // open chooser to hide it.
    QString FDragField;
    QPoint FDragStart;
    bool FDragging = false;
};
