#include "platform/ui/ComboDropDown.h"

#include <QComboBox>

void UseDropDownList(QComboBox* ACombo)
{
    // The style sheet's "combobox-popup" answers the style's question of list or menu for
    // this box alone; nothing else of the box's look changes.
    ACombo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void SetDropDownRows(QComboBox* ACombo, int ARows)
{
    ACombo->setMaxVisibleItems(ARows);
    UseDropDownList(ACombo);
}
