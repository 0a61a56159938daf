/*
 * Adapts the two kinds of record view, a table over a dataset model and a card view, to
 * ICollectionGridView, so the Collection window can drive either one through a single interface.
 * Each factory function wraps the given widget in an owning unique_ptr, and the adapter keeps only
 * raw pointers to the widget and the model. Most calls pass straight through. The table adapter
 * does its own work wherever a table needs a model index: it finds a column for the current row,
 * for scrolling and for the in-place editor. Both adapters look up captions through the shared
 * CaptionOf template.
 */
#include "collection/CollectionGridView.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"
#include "platform/ui/GridCardView.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridTableView.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Returns the caption of the first column whose field name matches AFieldName, ignoring case, so
// "id" finds the column of "ID". An empty name returns empty without scanning, and so does a name
// that no column shows. It works for any view type that has ColumnCount and Column.
template <typename TView> QString CaptionOf(const TView* AView, const QString& AFieldName)
{
    if (AFieldName.isEmpty())
        return QString();
    for (int i = 0; i < AView->ColumnCount(); ++i) {
        const TGridColumn column = AView->Column(i);
        if (column.FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return column.Caption;
    }
    return QString();
}

class TTableGridView : public ICollectionGridView
{
public:
    TTableGridView(TGridTableView* ATable, TDataSetModel* AModel)
        : FTable(ATable)
        , FModel(AModel)
    { }
    QWidget* Widget() const override { return FTable; }
    QList<int> SelectedRowsInOrder() const override { return FTable->SelectedRowsInOrder(); }
    void SetCurrentRow(int ARow) override
    {
        // Keeps the column the user is in. Without a current cell it falls back to the model
        // column of ID, and to column 0 when ID is not found, since max turns a -1 into 0.
        int column = FTable->currentIndex().column();
        if (column < 0)
            column = std::max(0, FTable->ModelColumnOf(FTable->ColumnIndex(QStringLiteral("ID"))));
        FTable->setCurrentIndex(FModel->index(ARow, column));
    }
    void ScrollToRow(int ARow) override
    {
        // A view scrolls only to a cell it shows: the current cell may be in a hidden
        // column (the key), so the column at the left edge stands in for it.
        int column = FTable->currentIndex().column();
        if (column < 0 || FTable->isColumnHidden(column))
            column = FTable->horizontalHeader()->logicalIndexAt(0);
        // logicalIndexAt(0) gives -1 when no column sits at the left edge, and then nothing is
        // scrolled.
        if (column >= 0)
            FTable->scrollTo(FModel->index(ARow, column));
    }
    bool ColumnChooserVisible() const override { return FTable->ColumnChooserVisible(); }
    void SetColumnChooserVisible(bool AValue) override { FTable->SetColumnChooserVisible(AValue); }
    bool GridLines() const override { return FTable->ShowGridLines(); }
    void SetGridLines(bool AValue) override { FTable->SetShowGridLines(AValue); }
    QString CaptionOfField(const QString& AFieldName) const override { return CaptionOf(FTable, AFieldName); }
    void EditField(int ARow, const QString& AFieldName) override
    {
        // A field the model does not have gives -1, and the edit is skipped.
        const int column = FModel->ColumnOf(AFieldName);
        const QModelIndex index = FModel->index(ARow, column);
        // An editor already open on the cell keeps what the user typed.
        if (column >= 0 && !FTable->indexWidget(FTable->currentIndex())) {
            FTable->setCurrentIndex(index);
            FTable->edit(index);
        }
    }
    void SaveLayout(const QString& AIniPath, const QString& ASection) const override
    {
        SaveGridLayout(*FTable, AIniPath, ASection);
    }
    void RestoreLayout(const QString& AIniPath, const QString& ASection) override
    {
        RestoreGridLayout(*FTable, AIniPath, ASection);
    }

private:
    TGridTableView* FTable;
    TDataSetModel* FModel;
};

class TCardGridView : public ICollectionGridView
{
public:
    explicit TCardGridView(TGridCardView* ACards)
        : FCards(ACards)
    { }
    QWidget* Widget() const override { return FCards; }
    QList<int> SelectedRowsInOrder() const override { return FCards->SelectedRowsInOrder(); }
    void SetCurrentRow(int ARow) override { FCards->SetCurrentRow(ARow); }
    void ScrollToRow(int ARow) override { FCards->ScrollToRow(ARow); }
    bool ColumnChooserVisible() const override { return FCards->ColumnChooserVisible(); }
    void SetColumnChooserVisible(bool AValue) override { FCards->SetColumnChooserVisible(AValue); }
    // Cards have no grid lines, so this setting is mapped to their card borders.
    bool GridLines() const override { return FCards->CardBorder(); }
    void SetGridLines(bool AValue) override { FCards->SetCardBorder(AValue); }
    QString CaptionOfField(const QString& AFieldName) const override { return CaptionOf(FCards, AFieldName); }
    void EditField(int ARow, const QString& AFieldName) override { FCards->EditField(ARow, AFieldName); }
    void SaveLayout(const QString& AIniPath, const QString& ASection) const override
    {
        SaveGridLayout(*FCards, AIniPath, ASection);
    }
    void RestoreLayout(const QString& AIniPath, const QString& ASection) override
    {
        RestoreGridLayout(*FCards, AIniPath, ASection);
    }

private:
    TGridCardView* FCards;
};

} // namespace

std::unique_ptr<ICollectionGridView> NewCollectionGridView(TGridTableView* ATable, TDataSetModel* AModel)
{
    return std::make_unique<TTableGridView>(ATable, AModel);
}

std::unique_ptr<ICollectionGridView> NewCollectionGridView(TGridCardView* ACards)
{
    return std::make_unique<TCardGridView>(ACards);
}
