/*
 * Turns a table view or a card view into a flat table of display texts for export. Each view's
 * entry point walks its fields in on-screen order, keeps only the visible ones the model can
 * supply, and pairs each with its model column. BuildTable then copies each column's caption,
 * width and alignment, and fills one text row per model row. Picture cells are left empty; instead
 * the table gets a callback that decodes and scales a picture when a page asks for it.
 */
#include "platform/ui/GridExportTable.h"

#include "platform/ui/GridCardView.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridTableView.h"

#include <QAbstractItemModel>
#include <QPointer>

namespace {

// Pairs a column's definition with its model column; -1 means the model lacks the field, so its
// cells stay empty.
struct TSourceColumn
{
    TGridColumn Column;
    int ModelColumn = -1;
};

// Fills the texts of every model row for the columns given, in their order.
TGridExportTable BuildTable(
    const QAbstractItemModel* AModel, const QList<TSourceColumn>& AColumns, TGridExportTable::TLayout ALayout)
{
    TGridExportTable table;
    table.Layout = ALayout;
    QList<int> modelColumns;
    for (const TSourceColumn& source : AColumns) {
        TGridExportColumn column;
        column.FieldName = source.Column.FieldName;
        column.Caption = source.Column.Caption;
        column.Width = source.Column.Width;
        column.Alignment = source.Column.Alignment;
        column.Picture = source.Column.EditorKind == TGridEditorKind::Picture;
        table.Columns << column;
        modelColumns << source.ModelColumn;
    }
    if (!AModel)
        return table;
    const int rowCount = AModel->rowCount();
    table.Rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QStringList texts;
        texts.reserve(AColumns.size());
        for (int c = 0; c < AColumns.size(); ++c) {
            const TSourceColumn& source = AColumns.at(c);
            // A picture cell has no text; its image comes later through PictureOf.
            if (table.Columns.at(c).Picture || source.ModelColumn < 0)
                texts << QString();
            else
                texts << GridDisplayText(source.Column, AModel->index(row, source.ModelColumn).data(Qt::EditRole));
        }
        table.Rows << texts;
    }
    // Pictures are decoded only when a page draws them; the model is watched so that a
    // table kept past its view draws nothing rather than touching a dead model.
    QPointer<const QAbstractItemModel> model(AModel);
    // modelColumns is captured by value, so the callback keeps this build's column mapping even if
    // the view is reordered afterwards.
    table.PictureOf = [model, modelColumns](int ARow, int AColumn, const QSize& ASize) -> QImage {
        if (!model || AColumn < 0 || AColumn >= modelColumns.size() || modelColumns.at(AColumn) < 0)
            return QImage();
        const QByteArray bytes = model->index(ARow, modelColumns.at(AColumn)).data(Qt::EditRole).toByteArray();
        QImage image = QImage::fromData(bytes);
        if (image.isNull() || ASize.isEmpty())
            return image;
        // KeepAspectRatio fits the image inside ASize: a 400x200 image asked for at 100x100 comes
        // back as 100x50.
        return image.scaled(ASize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    return table;
}

} // namespace

// Case-insensitive linear search; the first matching field wins, and -1 means no match.
int TGridExportTable::ColumnOf(const QString& AFieldName) const
{
    for (int c = 0; c < Columns.size(); ++c)
        if (Columns.at(c).FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

TGridExportTable GridExportTableOf(const TGridTableView& ATable)
{
    QList<TSourceColumn> columns;
    for (const QString& field : ATable.VisualFieldOrder()) {
        const int index = ATable.ColumnIndex(field);
        // Hidden columns, unknown fields and fields the model lacks are skipped, so the export
        // holds only what is on screen.
        if (index < 0 || !ATable.ColumnVisible(field) || ATable.ModelColumnOf(index) < 0)
            continue;
        TSourceColumn source { ATable.Column(index), ATable.ModelColumnOf(index) };
        // The width the user sees, not the one the column was defined with.
        source.Column.Width = ATable.columnWidth(source.ModelColumn);
        columns << source;
    }
    return BuildTable(ATable.model(), columns, TGridExportTable::glTable);
}

TGridExportTable GridExportTableOf(const TGridCardView& ACards)
{
    QList<TSourceColumn> columns;
    for (const QString& field : ACards.RowFieldOrder()) {
        const int index = ACards.RowIndex(field);
        // Card rows are filtered by ColumnAvailable; a field GridModelColumn still cannot find
        // yields -1 and empty texts.
        if (index < 0 || !ACards.RowVisible(field) || !ACards.ColumnAvailable(index))
            continue;
        columns << TSourceColumn { ACards.Column(index), GridModelColumn(ACards.Model(), field) };
    }
    return BuildTable(ACards.Model(), columns, TGridExportTable::glCards);
}
