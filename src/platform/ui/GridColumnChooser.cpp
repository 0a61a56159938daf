#include "platform/ui/GridColumnChooser.h"

#include <QDrag>
#include <QListWidget>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// A list whose items carry their field name when dragged, so the view's header can
// take the drop.
class TChooserList : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& AItems) const override
    {
        if (AItems.isEmpty())
            return nullptr;
        auto mime = new QMimeData;
        mime->setData(QLatin1String(GridColumnMimeType), AItems.first()->data(Qt::UserRole).toString().toUtf8());
        return mime;
    }
    QStringList mimeTypes() const override { return { QLatin1String(GridColumnMimeType) }; }
};

} // namespace

TGridColumnChooser::TGridColumnChooser(TGridColumnHost* AHost, QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool)
    , FHost(AHost)
{
    setObjectName(QStringLiteral("frmGridColumnChooser"));
    setWindowTitle(QStringLiteral("Column Customization"));
    FList = new TChooserList(this);
    FList->setObjectName(QStringLiteral("lstHiddenColumns"));
    FList->setDragEnabled(true);
    FList->setDragDropMode(QAbstractItemView::DragOnly);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FList);
    resize(180, 260);
    connect(FList, &QListWidget::itemDoubleClicked, this, &TGridColumnChooser::ItemDoubleClicked);
    Refresh();
}

void TGridColumnChooser::SetShown(bool AValue)
{
    if (!AValue) {
        hide();
        return;
    }
    Refresh();
    show();
    raise();
}

void TGridColumnChooser::Refresh()
{
    FList->clear();
    QList<TGridColumn> hidden;
    for (int i = 0; i < FHost->ColumnCount(); ++i) {
        const TGridColumn column = FHost->Column(i);
        if (!column.Visible && column.Chooseable && FHost->ColumnAvailable(i))
            hidden << column;
    }
    // Sorted by caption, as a user looks for a name, not for a design position.
    std::stable_sort(hidden.begin(), hidden.end(),
        [](const TGridColumn& A, const TGridColumn& B) { return A.Caption.localeAwareCompare(B.Caption) < 0; });
    for (const TGridColumn& column : hidden) {
        auto item = new QListWidgetItem(column.Caption.isEmpty() ? column.FieldName : column.Caption, FList);
        item->setData(Qt::UserRole, column.FieldName);
    }
}

QStringList TGridColumnChooser::ListedFields() const
{
    QStringList fields;
    for (int i = 0; i < FList->count(); ++i)
        fields << FList->item(i)->data(Qt::UserRole).toString();
    return fields;
}

void TGridColumnChooser::ShowListedColumn(const QString& AFieldName)
{
    for (int i = 0; i < FList->count(); ++i) {
        if (FList->item(i)->data(Qt::UserRole).toString() == AFieldName) {
            ItemDoubleClicked(FList->item(i));
            return;
        }
    }
}

void TGridColumnChooser::ItemDoubleClicked(QListWidgetItem* AItem)
{
    if (!AItem)
        return;
    // The host refreshes this list, which deletes the item: copy the name first.
    const QString field = AItem->data(Qt::UserRole).toString();
    FHost->ShowColumn(field, QString());
}
