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

    // Where the chooser opens: inside the top right corner of AOwnerRect (global), kept
    // wholly inside AAvailable with room above it for the window's title bar, so that
    // the caption and the whole list stay on screen whatever the owner's position.
    static QRect PlacementFor(const QRect& AOwnerRect, const QSize& ASize, const QRect& AAvailable, int ATitleHeight);
    // AWindow (client geometry) moved, and shrunk when it must, into AAvailable likewise.
    static QRect KeepOnScreen(const QRect& AWindow, const QRect& AAvailable, int ATitleHeight);

private:
    void ItemDoubleClicked(QListWidgetItem* AItem);
    void PlaceOnScreen();

    TGridColumnHost* FHost;
    QListWidget* FList;
    bool FPlaced = false;
};
