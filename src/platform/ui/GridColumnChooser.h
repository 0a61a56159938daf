#pragma once

#include "platform/ui/GridColumn.h"

#include <QWidget>

class QListWidget;
class QListWidgetItem;

// What the column chooser needs of a view: its columns (or card rows) and a way to
// show a hidden one. Implemented by the table and card views.
class TGridColumnHost
{
public:
    virtual ~TGridColumnHost() = default;
    virtual int ColumnCount() const = 0;
    // The column as it stands now (visibility and width included).
    virtual TGridColumn Column(int AIndex) const = 0;
    // The model has the column's field, so that showing it shows something.
    virtual bool ColumnAvailable(int AIndex) const = 0;
    // Shows a hidden column, placed before the column of ABeforeField (empty: at the end).
    virtual void ShowColumn(const QString& AFieldName, const QString& ABeforeField) = 0;
};

// MIME type of a column dragged out of the chooser onto a view's header.
inline constexpr const char* GridColumnMimeType = "application/x-velora-grid-column";

// The "Column Customization" window: lists the hidden columns the user may show; a
// double click shows one at the end, a drag onto the view's header shows it where it
// is dropped. A tool window owned by its view; the view calls Refresh whenever its
// columns change. User-interface thread only.
class TGridColumnChooser : public QWidget
{
    Q_OBJECT
public:
    TGridColumnChooser(TGridColumnHost* AHost, QWidget* AOwner);

    void Refresh();
    // Shows the chooser in front, filled afresh, or hides it.
    void SetShown(bool AValue);
    // Field names of the listed columns, in list order.
    QStringList ListedFields() const;
    // Shows a listed column as a double click would.
    void ShowListedColumn(const QString& AFieldName);

private:
    void ItemDoubleClicked(QListWidgetItem* AItem);

    TGridColumnHost* FHost;
    QListWidget* FList;
};
