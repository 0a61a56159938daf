#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAction;
class TDataSet;
class TDataSetModel;
class TGridTableView;

// Whether a picker chooses fields, or fields with a sort direction each.
enum class TFieldListPickerKind { Fields, Sort };

struct TPickedSortField
{
    QString FieldName;
    bool Descending = false;
};

// The row layout of the field pickers (the sort dialog, the export field and sort
// pickers): a grid without header over the field list cdsFieldList (framework/
// TesFieldList) showing a check box, the caption and, for sorting, the direction of
// each field, in Position order. The four buttons (acnFieldFirst, acnFieldUp,
// acnFieldDown, acnFieldLast) and dragging a row onto another move the current row;
// a click on the check box (or Space) chooses a field, a click on the direction of a
// chosen field turns it round. The dialogs derive from it or hold one, fill it and read
// it after OK. Owns the list, its model and its grid. User-interface thread only.
class TFieldListPicker : public QWidget
{
    Q_OBJECT
public:
    explicit TFieldListPicker(TFieldListPickerKind AKind, QWidget* AParent = nullptr);
    ~TFieldListPicker() override;

    TFieldListPickerKind Kind() const { return FKind; }
    TDataSet* FieldList() const { return FFieldList; }
    TGridTableView* Grid() const { return FGrid; }

    // Appends a row; APosition 0 places it after every row so far.
    void AddField(const QString& ACaption, const QString& AFieldName, bool ASelected = false, int ASortOrder = -1,
        int APosition = 0);
    // The caller's chosen fields come first, in the caller's order, the others follow in
    // list order; names the list lacks are skipped. In a sort picker a name ending in
    // " DESC" chooses its field descending.
    void MarkSelectedFields(const QStringList& AFieldNames);
    // The chosen fields in Position order.
    QStringList SelectedFieldNames() const;
    QList<TPickedSortField> SelectedSortFields() const;

    // What a click on the check box of the current row does.
    void ToggleCurrentSelected();
    // What a click on the direction of the current row does.
    void ToggleCurrentSortOrder();
    // Runs MoveFieldPosition on the list and keeps the grid on the moved row.
    void MoveField(int AMode, int AFrom = 0, int ATo = 0);

    QAction* acnFieldFirst;
    QAction* acnFieldUp;
    QAction* acnFieldDown;
    QAction* acnFieldLast;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    int PositionOfRow(int ARow) const;
    void ShowCurrentRow();

    TFieldListPickerKind FKind;
    TDataSet* FFieldList;
    TDataSetModel* FModel;
    TGridTableView* FGrid;
    int FStartDragPos = 0;
    int FEndDragPos = 0;
    int FPressedRow = -1;
    int FPressedColumn = -1;
    QPoint FPressedAt;
    bool FDragging = false;
};
