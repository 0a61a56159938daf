#include "platform/ui/GridColumnChooser.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetIndex.h"

#include <QDrag>
#include <QListWidget>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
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
    PlaceOnScreen();
    show();
    raise();
}

QRect TGridColumnChooser::PlacementFor(
    const QRect& AOwnerRect, const QSize& ASize, const QRect& AAvailable, int ATitleHeight)
{
    constexpr int margin = 8;
    return KeepOnScreen(
        QRect(QPoint(AOwnerRect.right() - ASize.width() - margin, AOwnerRect.top() + margin + ATitleHeight), ASize),
        AAvailable, ATitleHeight);
}

QRect TGridColumnChooser::KeepOnScreen(const QRect& AWindow, const QRect& AAvailable, int ATitleHeight)
{
    constexpr int margin = 8;
    // The client area starts below the title bar, which must be on the screen as well.
    const QRect usable = AAvailable.adjusted(margin, margin + ATitleHeight, -margin, -margin);
    QRect placed(AWindow.topLeft(), AWindow.size().boundedTo(usable.size()));
    placed.moveLeft(qBound(usable.left(), placed.left(), usable.right() - placed.width() + 1));
    placed.moveTop(qBound(usable.top(), placed.top(), usable.bottom() - placed.height() + 1));
    return placed;
}

void TGridColumnChooser::PlaceOnScreen()
{
    QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The title bar belongs to the frame, which is known only once the window has been
    // shown; before that the style's figure stands in for it.
    const int frameTitle = geometry().top() - frameGeometry().top();
    const int titleHeight
        = isVisible() && frameTitle > 0 ? frameTitle : style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // Opened first beside the grid; later where the user left it, as long as it is on screen.
    if (!FPlaced && owner)
        setGeometry(
            PlacementFor(QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size()), size(), available, titleHeight));
    else
        setGeometry(KeepOnScreen(geometry(), available, titleHeight));
    FPlaced = true;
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
    std::stable_sort(hidden.begin(), hidden.end(), [](const TGridColumn& A, const TGridColumn& B) {
        return CompareFieldValues(ftString, A.Caption, B.Caption) < 0;
    });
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
