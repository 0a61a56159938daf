#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class TGridCardView;
class TGridTableView;

// One column of an exported or printed grid: the field it shows, its caption and the
// width it has on screen (pixels).
struct TGridExportColumn
{
    QString FieldName;
    QString Caption;
    int Width = 100;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Picture = false; // drawn from PictureOf; its text is empty
};

// What a grid shows, computed once from a view and drawn by the writers (HTML, XML,
// XLSX) and the paginator: the visible columns in the view's order and the displayed
// text of each cell. Plain data with no tie to the view it came from, except PictureOf,
// which reads pictures from the view's model on demand and must not outlive it.
struct TGridExportTable
{
    enum TLayout { glTable, glCards };
    TLayout Layout = glTable;
    QList<TGridExportColumn> Columns;
    QList<QStringList> Rows; // one text per column
    // Printing only: the captions atop each page, and a closing row of totals (one text
    // per column; empty: none). Both bold.
    bool PrintHeader = false;
    QStringList Footer;
    std::function<QImage(int ARow, int AColumn, const QSize& ASize)> PictureOf;

    int ColumnOf(const QString& AFieldName) const;
};

// The visible columns of ATable in their visual order, with every row of its model.
TGridExportTable GridExportTableOf(const TGridTableView& ATable);
// The visible rows of ACards in their order, one card for each row of its model.
TGridExportTable GridExportTableOf(const TGridCardView& ACards);
