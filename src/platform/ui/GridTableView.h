#pragma once

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridColumnChooser.h"
#include "platform/ui/GridPictureCache.h"
#include "platform/ui/GridStyle.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <memory>

class QPainter;
class QToolButton;
class TGridFooter;
class TGridHeaderView;
class TGridIndicator;

// A table view over any item model whose columns are defined by field name: caption,
// width, visibility, alignment, display format and editor kind per column; a footer
// with sums; a row indicator; several sort marks in the header; a column chooser;
// incremental search; the selection kept in the order the user made it; picture
// columns drawn from a picture cache.
//
// Model columns no defined column asks for stay hidden. The view never sorts: a header
// click changes its sort lists and emits SortChanged, and the caller orders the data.
//
// Ownership: a widget; does not own its model, owns its header, footer, chooser and
// (unless one is given) its picture cache. User-interface thread only.
class TGridTableView : public QTableView, public TGridColumnHost
{
    Q_OBJECT
public:
    explicit TGridTableView(QWidget* AParent = nullptr);
    ~TGridTableView() override;

    void setModel(QAbstractItemModel* AModel) override;

    // --- Columns, in design order.
    int AddColumn(const TGridColumn& AColumn);
    using QTableView::edit;
    void ClearColumns();
    int ColumnCount() const override { return int(FColumns.size()); }
    TGridColumn Column(int AIndex) const override;
    bool ColumnAvailable(int AIndex) const override { return ModelColumnOf(AIndex) >= 0; }
    // Index of the column of a field, -1 when there is none (case ignored).
    int ColumnIndex(const QString& AFieldName) const;
    // Model column shown by a column; -1 when the model lacks the field.
    int ModelColumnOf(int AIndex) const;
    // The column that shows a model column, or nullptr.
    const TGridColumn* ColumnOfModel(int AModelColumn) const;
    void ShowColumn(const QString& AFieldName, const QString& ABeforeField) override;
    void SetColumnVisible(const QString& AFieldName, bool AVisible);
    bool ColumnVisible(const QString& AFieldName) const;
    void SetColumnWidth(const QString& AFieldName, int AWidth);
    // The width a column needs to show AText in its cells whole, and ACaption in its
    // header whole beside a sort mark, with the fonts the view paints them in.
    int ColumnWidthForText(const QString& AText) const;
    int ColumnWidthForCaption(const QString& ACaption) const;
    void SetColumnDisplayFormat(const QString& AFieldName, const QString& AFormat);
    // Puts an ellipsis button on the column's editor (TGridColumn::OnEditorButtonClick).
    void SetColumnEditorButton(
        const QString& AFieldName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint = QString());
    void SetColumnFooterFormat(const QString& AFieldName, const QString& AFormat);
    // Field names of the columns in the order the user sees them (hidden ones included,
    // at their place).
    QStringList VisualFieldOrder() const;
    // Puts the named columns in this order; names the view lacks are ignored, columns
    // not named keep their order after the named ones.
    void SetVisualFieldOrder(const QStringList& AFieldNames);

    // --- View options.
    void SetShowGridLines(bool AValue) { setShowGrid(AValue); }
    bool ShowGridLines() const { return showGrid(); }
    void SetShowIndicator(bool AValue);
    bool ShowIndicator() const { return FShowIndicator; }
    void SetColumnAutoWidth(bool AValue);
    bool ColumnAutoWidth() const { return FAutoWidth; }
    void SetDataRowHeight(int AValue);
    int DataRowHeight() const;
    void SetFooterVisible(bool AValue);
    bool FooterVisible() const { return FFooterVisible; }
    void SetIncSearchEnabled(bool AValue) { FIncSearchEnabled = AValue; }
    void SetStyles(const TGridStyles& AStyles);
    const TGridStyles& Styles() const { return FStyles; }
    // Field whose value names a row in the picture cache (usually "ID"); without one
    // the row number is used.
    void SetKeyFieldName(const QString& AValue) { FKeyFieldName = AValue; }
    // A cache shared with other views of a window; nullptr goes back to the view's own.
    void SetPictureCache(TGridPictureCache* ACache);
    TGridPictureCache* PictureCache() const { return FPictureCache; }

    // Paints a cell's content over the background the view painted; returns false to let
    // the view paint the content itself. One painter for the whole view.
    using TCellPainter = std::function<bool(QPainter& APainter, const QRect& ACell, const QModelIndex& AIndex)>;
    void SetCellPainter(TCellPainter APainter) { FCellPainter = std::move(APainter); }
    const TCellPainter& CellPainter() const { return FCellPainter; }

    // --- Footer: count of values or their sum over every row of the model.
    QVariant FooterValue(const QString& AFieldName) const;
    QString FooterText(const QString& AFieldName) const;

    // --- Sorting by header clicks.
    // Maps a field name to the key the caller sorts by (e.g. a sort column); the
    // default key is the field name itself.
    void SetSortKeyFunction(std::function<QString(const QString&)> AFunction);
    QString SortKey(const QString& AFieldName) const;
    // Sets the sort lists quietly (no SortChanged): keys in priority order, and which of
    // them are ascending and descending. A key in neither shows no mark.
    void SetSortLists(const QStringList& AFields, const QStringList& AAscFields, const QStringList& ADescFields);
    const QStringList& SortFields() const { return FSortFields; }
    const QStringList& SortAscFields() const { return FSortAscFields; }
    const QStringList& SortDescFields() const { return FSortDescFields; }
    // A header click: without AAdd the column becomes the only key (a second click on it
    // turns the direction); with AAdd (Shift) it is added last, or turned when present.
    // Columns that cannot sort are ignored. Emits SortChanged when the lists changed.
    void SortByColumn(int AIndex, bool AAdd);
    // Shade the cells of sorted columns with the sort-field style.
    void SetMarkSortColumns(bool AValue);

    // --- Incremental search.
    QString IncSearchText() const { return FIncSearchText; }
    void CancelIncSearch();

    // --- Selection: rows in the order the user selected them.
    QList<int> SelectedRowsInOrder() const;
    int CurrentRow() const { return currentIndex().row(); }

    // --- Column chooser.
    TGridColumnChooser* ColumnChooser();
    void SetColumnChooserVisible(bool AValue);
    bool ColumnChooserVisible() const;

    // Used by the view's own painters.
    QImage RowPicture(const QModelIndex& AIndex, const QSize& ASize) const;
    bool IsSortedColumn(int AModelColumn) const;
    int SortMark(int AModelColumn, bool& ADescending) const; // 1-based priority, 0: none

signals:
    // The sort lists changed by a header click: keys in priority order and the
    // descending ones. The caller sorts or reloads the data.
    void SortChanged(const QStringList& AFields, const QStringList& ADescFields);
    // A column was shown, hidden, moved or resized by the user or the chooser.
    void ColumnsChanged();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    // The view's own incremental search replaces Qt's, which would match display
    // texts of any column.
    void keyboardSearch(const QString&) override { }
    void currentChanged(const QModelIndex& ACurrent, const QModelIndex& APrevious) override;
    // Columns without an editor (read-only, pictures) refuse every trigger quietly.
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void updateGeometries() override;
    void scrollContentsBy(int ADx, int ADy) override;
    // Room above the column header for a derived view's own header row (bands), and
    // where that row goes; called on every geometry update.
    virtual int ExtraHeaderHeight() const { return 0; }
    virtual void LayoutExtraHeader(const QRect&) { }

private:
    friend class TGridFooter;
    struct TColumnState
    {
        TGridColumn Column;
        int ModelColumn = -1;
    };

    void ResolveColumns();
    void ApplyColumn(int AIndex);
    void ModelChanged();
    void SelectionChanged(const QItemSelection& ASelected, const QItemSelection& ADeselected);
    void PictureDataChanged(const QModelIndex& ATopLeft, const QModelIndex& ABottomRight);
    void HeaderClicked(int ALogicalIndex);
    void ColumnDropped(const QString& AFieldName, int ABeforeLogical);
    void ColumnsTouched();
    void ApplyOrder();
    void TakeHeaderOrder();
    void ComputeFooter() const;
    bool IncSearch(const QString& AText);
    QString RowKey(int ARow) const;

    std::vector<TColumnState> FColumns;
    QStringList FOrder; // field names in the order shown, hidden columns included
    std::vector<int> FModelToColumn; // model column -> index into FColumns, -1 for none
    TGridHeaderView* FHeader;
    TGridIndicator* FIndicator;
    TGridFooter* FFooter;
    QToolButton* FChooserButton;
    QPointer<TGridColumnChooser> FChooser;
    TGridStyles FStyles;
    std::unique_ptr<TGridPictureCache> FOwnPictureCache;
    TGridPictureCache* FPictureCache;
    QString FKeyFieldName;
    bool FShowIndicator = false;
    bool FAutoWidth = false;
    bool FFooterVisible = false;
    bool FMarkSortColumns = true;
    bool FIncSearchEnabled = true;
    bool FInIncSearch = false;
    bool FApplying = false;
    QString FIncSearchText;
    std::function<QString(const QString&)> FSortKeyFunction;
    QStringList FSortFields, FSortAscFields, FSortDescFields;
    QList<QPersistentModelIndex> FSelectionOrder;
    mutable bool FFooterDirty = true;
    mutable std::vector<QVariant> FFooterValues; // per column
    QList<QMetaObject::Connection> FModelConnections;
    TCellPainter FCellPainter;
};
