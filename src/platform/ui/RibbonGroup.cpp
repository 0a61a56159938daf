/*
 * Builds a captioned ribbon group: a row of item columns above a centred caption label. Each Add
 * method creates a widget through NewButton or directly, then hands it to Place. Place keeps the
 * state of the current small column, FSmallColumn and FSmallRows, so the order of the calls
 * decides the layout. Buttons bound to an action are also registered with the ribbon, so that
 * their shortcuts keep working while the tab is hidden.
 */
#include "platform/ui/RibbonGroup.h"

#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {
constexpr int SmallRowsPerColumn = 3;
}

TRibbonGroup::TRibbonGroup(const QString& ACaption, QWidget* AParent)
    : QFrame(AParent)
{
    auto* LLayout = new QVBoxLayout(this);
    LLayout->setContentsMargins(3, 3, 3, 1);
    LLayout->setSpacing(1);
    FItems = new QHBoxLayout;
    FItems->setSpacing(2);
    // The item row takes all spare height, which keeps the caption at the bottom of the group.
    LLayout->addLayout(FItems, 1);
    FCaption = new QLabel(ACaption, this);
    FCaption->setObjectName(QStringLiteral("RibbonGroupCaption"));
    FCaption->setAlignment(Qt::AlignCenter);
    LLayout->addWidget(FCaption);
    // Maximum horizontally: a group never grows wider than its contents, so groups stay packed to
    // the left of the tab.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

QString TRibbonGroup::Caption() const
{
    return FCaption->text();
}

void TRibbonGroup::SetCaption(const QString& ACaption)
{
    FCaption->setText(ACaption);
}

void TRibbonGroup::Bind(TRibbonButton* AButton, QAction* AAction)
{
    AButton->BindAction(AAction);
    // A shortcut only works while a widget that carries its action is visible. The
    // buttons of inactive tabs are hidden, so the ribbon itself carries every action
    // as well: Ctrl+Alt+E must close the program whichever tab is showing.
    if (auto* LTab = qobject_cast<TRibbonTab*>(parentWidget()))
        LTab->Ribbon()->addAction(AAction);
}

TRibbonButton* TRibbonGroup::NewButton(TRibbonButtonSize ASize, const QString& AObjectName)
{
    auto* LButton = new TRibbonButton(ASize, this);
    LButton->setObjectName(AObjectName);
    Place(LButton, ASize);
    return LButton;
}

void TRibbonGroup::Place(QWidget* AWidget, TRibbonButtonSize ASize)
{
    if (ASize == TRibbonButtonSize::rbsLarge) {
        FItems->addWidget(AWidget);
        // A large button ends the current small column, so the next small item starts a new column
        // to its right. For example small, large, small gives three columns.
        FSmallColumn = nullptr;
        return;
    }
    // A fourth small item in a row starts a second column: four small items give columns of 3 and
    // 1.
    if (!FSmallColumn || FSmallRows >= SmallRowsPerColumn) {
        FSmallColumn = new QVBoxLayout;
        FSmallColumn->setSpacing(1);
        FSmallColumn->addStretch(1);
        FItems->addLayout(FSmallColumn);
        FSmallRows = 0;
    }
    // Rows fill from the top; the stretch stays below them.
    FSmallColumn->insertWidget(FSmallRows, AWidget);
    ++FSmallRows;
}

TRibbonButton* TRibbonGroup::AddLargeButton(QAction* AAction, const QString& AObjectName)
{
    TRibbonButton* LButton
        = NewButton(TRibbonButtonSize::rbsLarge, AObjectName.isEmpty() ? ButtonNameForAction(AAction) : AObjectName);
    Bind(LButton, AAction);
    return LButton;
}

TRibbonButton* TRibbonGroup::AddSmallButton(QAction* AAction, const QString& AObjectName)
{
    TRibbonButton* LButton
        = NewButton(TRibbonButtonSize::rbsSmall, AObjectName.isEmpty() ? ButtonNameForAction(AAction) : AObjectName);
    Bind(LButton, AAction);
    return LButton;
}

TRibbonButton* TRibbonGroup::AddSplitButton(
    QAction* AAction, QMenu* AMenu, TRibbonButtonSize ASize, const QString& AObjectName)
{
    TRibbonButton* LButton = NewButton(ASize, AObjectName.isEmpty() ? ButtonNameForAction(AAction) : AObjectName);
    Bind(LButton, AAction);
    LButton->setMenu(AMenu);
    // MenuButtonPopup splits the button: its body triggers the action and its arrow opens the
    // menu.
    LButton->setPopupMode(QToolButton::MenuButtonPopup);
    return LButton;
}

TRibbonButton* TRibbonGroup::AddDropDownButton(
    const QString& ACaption, const QIcon& AIcon, QMenu* AMenu, TRibbonButtonSize ASize, const QString& AObjectName)
{
    // No action is bound here, so nothing is added to the ribbon and the tool tip is not kept up
    // to date.
    TRibbonButton* LButton = NewButton(ASize, AObjectName);
    LButton->setText(ACaption);
    LButton->setIcon(AIcon);
    LButton->setMenu(AMenu);
    // InstantPopup opens the menu on any click on the button.
    LButton->setPopupMode(QToolButton::InstantPopup);
    return LButton;
}

QComboBox* TRibbonGroup::AddComboBox(const QString& ALabel, const QString& AObjectName, int AWidth)
{
    auto* LRow = new QWidget(this);
    // The row and label names are derived from the combo's name: "cbxFont" gives "cbxFontRow" and
    // "cbxFontLabel".
    LRow->setObjectName(AObjectName + QStringLiteral("Row"));
    auto* LLayout = new QHBoxLayout(LRow);
    LLayout->setContentsMargins(2, 0, 2, 0);
    LLayout->setSpacing(4);
    auto* LLabel = new QLabel(ALabel, LRow);
    LLabel->setObjectName(AObjectName + QStringLiteral("Label"));
    auto* LCombo = new QComboBox(LRow);
    LCombo->setObjectName(AObjectName);
    LCombo->setMinimumWidth(AWidth);
    LCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // As its buddy, the combo box receives focus when the label's mnemonic is used.
    LLabel->setBuddy(LCombo);
    LLayout->addWidget(LLabel);
    // The stretch factor gives any spare width of the row to the combo box, not to the label.
    LLayout->addWidget(LCombo, 1);
    // The whole row fills one small slot, counting toward the three per column.
    Place(LRow, TRibbonButtonSize::rbsSmall);
    return LCombo;
}

QLabel* TRibbonGroup::AddLabel(const QString& ACaption, const QString& AObjectName)
{
    auto* LLabel = new QLabel(ACaption, this);
    LLabel->setObjectName(AObjectName);
    LLabel->setContentsMargins(2, 0, 2, 0);
    Place(LLabel, TRibbonButtonSize::rbsSmall);
    return LLabel;
}
