/*
 * Turns a combo box into a multiple-choice list: every item carries a check box, a short
 * description and a tag in its own roles. An event filter on the popup list makes a left click or
 * Space toggle the item under it and keeps the list open, while Return or Enter closes it. The
 * closed box paints the short descriptions of all checked items joined by commas, and the same
 * text serves as its tooltip. Every actual change of checks goes through ChecksChanged, which
 * refreshes that text and emits CheckedChanged once.
 */
#include "platform/ui/CheckListDropDown.h"

#include "platform/ui/ComboDropDown.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

namespace {
// Item data roles beyond the display text: the text shown in the closed box and the caller's
// value.
const int ShortRole = Qt::UserRole + 1;
const int TagRole = Qt::UserRole + 2;
} // namespace

TCheckListDropDown::TCheckListDropDown(QWidget* AParent)
    : QComboBox(AParent)
    , FItems(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("cbCheckList"));
    setModel(FItems);
    // A list, not a menu over the box: a menu keeps to its own width and cuts long values
    // in the middle however wide the view asks to be.
    UseDropDownList(this);
    view()->setObjectName(QStringLiteral("lstCheckListItems"));
    // Mouse events arrive at the list's viewport, key events at the list itself, so both are
    // filtered.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
    // With nothing checked the text is a single space.
    setToolTip(DisplayText());
}

int TCheckListDropDown::AddItem(const QString& ADescription, const QString& AShortDescription, const QVariant& ATag)
{
    auto item = new QStandardItem(ADescription);
    // Items are not selectable, so the list never turns a click into a current choice of the
    // combo.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // An empty short description falls back to the full one.
    item->setData(AShortDescription.isEmpty() ? ADescription : AShortDescription, ShortRole);
    item->setData(ATag, TagRole);
    FItems->appendRow(item);
    // Indexes are rows in the order items were added, starting at 0.
    return FItems->rowCount() - 1;
}

void TCheckListDropDown::ClearItems()
{
    // Read before clearing, since afterwards nothing is checked; the signal goes out only if
    // checks were removed.
    const bool hadChecks = !CheckedIndexes().isEmpty();
    FItems->clear();
    if (hadChecks)
        ChecksChanged();
    update();
}

QString TCheckListDropDown::Description(int AIndex) const
{
    // An index out of range has no item and yields an empty result, as in Tag and Checked.
    const QStandardItem* item = FItems->item(AIndex);
    return item ? item->text() : QString();
}

QVariant TCheckListDropDown::Tag(int AIndex) const
{
    const QStandardItem* item = FItems->item(AIndex);
    return item ? item->data(TagRole) : QVariant();
}

bool TCheckListDropDown::Checked(int AIndex) const
{
    const QStandardItem* item = FItems->item(AIndex);
    return item && item->checkState() == Qt::Checked;
}

void TCheckListDropDown::SetChecked(int AIndex, bool AValue)
{
    QStandardItem* item = FItems->item(AIndex);
    // Setting a check to the state it already has changes nothing and emits nothing.
    if (!item || Checked(AIndex) == AValue)
        return;
    item->setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
    ChecksChanged();
}

void TCheckListDropDown::ClearChecks()
{
    bool changed = false;
    for (int i = 0; i < FItems->rowCount(); ++i) {
        if (FItems->item(i)->checkState() != Qt::Unchecked) {
            FItems->item(i)->setCheckState(Qt::Unchecked);
            changed = true;
        }
    }
    // One signal for the whole clear, however many checks it removed.
    if (changed)
        ChecksChanged();
}

QList<int> TCheckListDropDown::CheckedIndexes() const
{
    QList<int> indexes;
    for (int i = 0; i < FItems->rowCount(); ++i) {
        if (Checked(i))
            indexes << i;
    }
    return indexes;
}

QStringList TCheckListDropDown::CheckedDescriptions() const
{
    QStringList descriptions;
    for (int i : CheckedIndexes())
        descriptions << Description(i);
    return descriptions;
}

QVariantList TCheckListDropDown::CheckedTags() const
{
    QVariantList tags;
    for (int i : CheckedIndexes())
        tags << Tag(i);
    return tags;
}

QString TCheckListDropDown::DisplayText() const
{
    QStringList parts;
    for (int i : CheckedIndexes())
        parts << FItems->item(i)->data(ShortRole).toString();
    // Checked short descriptions "A4" and "Letter" give "A4, Letter".
    return parts.isEmpty() ? QStringLiteral(" ") : parts.join(QStringLiteral(", "));
}

void TCheckListDropDown::ChecksChanged()
{
    setToolTip(DisplayText());
    update();
    emit CheckedChanged();
}

bool TCheckListDropDown::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A click in the list toggles the item under the mouse instead of choosing it and
    // closing the list; the press is eaten too, so the combo never selects. Only a press
    // made in the open list counts: the release of the click that opened the list lands
    // on the item that opened under the pointer, and must tick nothing.
    if (AWatched == view()->viewport()
        && (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::MouseButtonPress)) {
        auto mouse = static_cast<QMouseEvent*>(AEvent);
        const QModelIndex index = view()->indexAt(mouse->position().toPoint());
        if (AEvent->type() == QEvent::MouseButtonPress) {
            // Only a left press on an item is remembered; any other press forgets the row.
            FPressedRow = mouse->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
        } else if (mouse->button() == Qt::LeftButton) {
            // The release toggles only the row that was pressed: press on row 2, drag to row 3 and
            // release, and nothing changes.
            if (index.isValid() && index.row() == FPressedRow)
                SetChecked(index.row(), !Checked(index.row()));
            FPressedRow = -1;
        }
        // Every press and release in the list is eaten, whichever button, so the combo never acts
        // on them.
        return true;
    }
    if (AWatched == view() && AEvent->type() == QEvent::KeyPress) {
        auto key = static_cast<QKeyEvent*>(AEvent);
        // Space toggles the current row and leaves the list open.
        if (key->key() == Qt::Key_Space) {
            const QModelIndex index = view()->currentIndex();
            if (index.isValid())
                SetChecked(index.row(), !Checked(index.row()));
            return true;
        }
        // Return and Enter close the list without choosing an item.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}

void TCheckListDropDown::showPopup()
{
    // Forgets any earlier press, so the release of the click that opens the list toggles nothing.
    FPressedRow = -1;
    QComboBox::showPopup();
}

void TCheckListDropDown::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The checked text replaces the combo's current item and is cut with an ellipsis to the width
    // of its text field.
    option.currentText = fontMetrics().elidedText(DisplayText(), Qt::ElideRight,
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width());
    option.currentIcon = QIcon();
    // The frame and arrow first, then the label over them.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
