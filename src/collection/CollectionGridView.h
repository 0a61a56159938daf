#pragma once

#include <QList>
#include <QString>

#include <memory>

class QWidget;
class TDataSetModel;
class TGridCardView;
class TGridTableView;

// What the Collection window does with any of its four record views, table or cards
// alike, so that it branches on the kind of view only where the kinds really differ
// (row heights, picture sizes, indicators).
//
// Ownership: the window owns one per view; the view widget is not owned and must outlive
// it. User-interface thread only.
class ICollectionGridView
{
public:
    virtual ~ICollectionGridView() = default;
    virtual QWidget* Widget() const = 0;
    virtual QList<int> SelectedRowsInOrder() const = 0;
    // Makes ARow current (a table keeps its current column) and shows it.
    virtual void SetCurrentRow(int ARow) = 0;
    virtual void ScrollToRow(int ARow) = 0;
    virtual bool ColumnChooserVisible() const = 0;
    virtual void SetColumnChooserVisible(bool AValue) = 0;
    // Grid lines of a table, card borders of cards.
    virtual bool GridLines() const = 0;
    virtual void SetGridLines(bool AValue) = 0;
    // The caption of the column or card row that shows AFieldName; empty when none does.
    virtual QString CaptionOfField(const QString& AFieldName) const = 0;
    // Opens the in-place editor of AFieldName on ARow (which must be current).
    virtual void EditField(int ARow, const QString& AFieldName) = 0;
    // The layout in section ASection of the INI file AIniPath.
    virtual void SaveLayout(const QString& AIniPath, const QString& ASection) const = 0;
    virtual void RestoreLayout(const QString& AIniPath, const QString& ASection) = 0;
};

std::unique_ptr<ICollectionGridView> NewCollectionGridView(TGridTableView* ATable, TDataSetModel* AModel);
std::unique_ptr<ICollectionGridView> NewCollectionGridView(TGridCardView* ACards);
