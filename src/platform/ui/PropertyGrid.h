#pragma once

#include "platform/ui/GridColumn.h"
#include "platform/ui/GridStyle.h"

#include <QPointer>
#include <QTreeWidget>

#include <vector>

class QAbstractItemModel;

// A two-column editor of one record: rows of caption and value grouped under
// category rows, bound to one row of a model. Each row shows a field (TGridColumn:
// caption, editor kind, display format, lookup list) and is read-only until the
// owner opens it; EditRow then puts the kind's editor over the value, and Enter or
// leaving it writes the value back through the model's setData, Escape drops it.
// Lookup rows show the list's text for the stored key, or the stored value itself
// when the list lacks it, so a value removed from its list still shows.
//
// Does not own the model; owns its rows and editor. User-interface thread only.
class TPropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPropertyGrid(QWidget* AParent = nullptr);

    void AddCategory(const QString& AName, const QString& ACaption);
    // AName names the row (a component name); ACategory an earlier category (empty:
    // the row stands at the top level).
    void AddRow(const QString& ACategory, const QString& AName, const TGridColumn& ARow);
    QStringList RowNames() const;
    bool HasRow(const QString& AName) const;
    TGridColumn Row(const QString& AName) const;

    void SetModel(QAbstractItemModel* AModel);
    QAbstractItemModel* Model() const { return FModel; }
    // The model row shown; -1 shows nothing.
    void SetModelRow(int ARow);
    int ModelRow() const { return FModelRow; }

    void SetRowReadOnly(const QString& AName, bool AValue);
    bool RowReadOnly(const QString& AName) const;
    void SetAllRowsReadOnly(bool AValue);
    void SetRowDisplayFormat(const QString& AName, const QString& AFormat);
    // Puts an ellipsis button on the row's editor (TGridColumn::OnEditorButtonClick).
    void SetRowEditorButton(
        const QString& AName, std::function<void(int AButtonIndex)> AOnClick, const QString& AHint = QString());
    QString FocusedRowName() const;
    void SetFocusedRow(const QString& AName);
    // The tree item that shows row AName; null for a name of no row.
    QTreeWidgetItem* RowItem(const QString& AName) const;
    QString RowText(const QString& AName) const;

    // Opens the editor on a row that is not read-only; nullptr when it cannot.
    QWidget* EditRow(const QString& AName);
    QWidget* ActiveEditor() const { return FEditor; }
    QString EditedRowName() const { return FEditor ? FEditedRow : QString(); }
    void CloseEditor(bool ACommit);

    void SetStyles(const TGridStyles& AStyles);

signals:
    void RowDoubleClicked(const QString& AName);
    // A value was written back through the model.
    void RowEdited(const QString& AName, const QVariant& AValue);
    // The model refused a value.
    void EditFailed(const QString& AName);
    // An editor opened or closed.
    void EditingChanged(bool AEditing);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    // Where an open editor of AItem goes, in viewport coordinates.
    QRect EditorRect(QTreeWidgetItem* AItem, const QWidget* AEditor) const;
    struct TRowState
    {
        QString Name;
        TGridColumn Column;
        int ModelColumn = -1;
        bool ReadOnly = true;
        QTreeWidgetItem* Item = nullptr;
    };

    int IndexOf(const QString& AName) const;
    void Refresh();
    void RefreshRow(TRowState& ARow);
    QString ValueText(const TRowState& ARow, const QVariant& AValue) const;
    void ResolveColumns();
    void ApplyCategoryStyle(QTreeWidgetItem* AItem);

    std::vector<TRowState> FRows;
    QList<std::pair<QString, QTreeWidgetItem*>> FCategories;
    QPointer<QAbstractItemModel> FModel;
    QList<QMetaObject::Connection> FModelConnections;
    int FModelRow = -1;
    TGridStyles FStyles;
    QPointer<QWidget> FEditor;
    QString FEditedRow;
};
