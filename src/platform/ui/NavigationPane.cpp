/*
 * A collapsible side pane shows one group's panel at a time, chosen by a column of exclusive
 * checkable buttons under a stacked widget. AddGroup builds each group's page in FControls and its
 * button, and the first group added becomes active. Collapsing fixes the pane at FMinimumWidth,
 * hides the pages, shows buttons as icons or initials, and gives the freed width to the neighbour
 * in a parent QSplitter. Expanding gives back the remembered width. SetColorScheme restyles the
 * pane and its direct child buttons from a named scheme.
 */
#include "platform/ui/NavigationPane.h"

#include "platform/ui/ColorScheme.h"

#include <QButtonGroup>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// FControl, FControlLayout and FButton are filled in by AddGroup, so SetPanel and the pane's
// methods expect groups made there.
TNavigationGroup::TNavigationGroup(TNavigationPane* APane, const QString& ACaption, const QIcon& AIcon)
    : QObject(APane)
    , FPane(APane)
    , FCaption(ACaption)
    , FIcon(AIcon)
{ }

int TNavigationGroup::Index() const
{
    // -1 when the pane no longer lists this group.
    return FPane->Groups().indexOf(const_cast<TNavigationGroup*>(this));
}

void TNavigationGroup::SetPanel(QWidget* APanel)
{
    // A null panel is ignored and the current one stays.
    if (!APanel)
        return;
    if (FPanel && FPanel != APanel) {
        // The replaced panel is hidden and taken out of the layout but stays a child of FControl.
        FPanel->hide();
        FControlLayout->removeWidget(FPanel);
    }
    // Setting the same panel again neither reparents it nor adds it twice.
    if (APanel->parentWidget() != FControl)
        APanel->setParent(FControl);
    if (FControlLayout->indexOf(APanel) < 0)
        FControlLayout->addWidget(APanel);
    // The control grows to what the panel needs; it never shrinks the panel.
    const int LNeeded = qMax(APanel->minimumHeight(), APanel->minimumSizeHint().height());
    if (FControl->minimumHeight() < LNeeded)
        FControl->setMinimumHeight(LNeeded);
    FPanel = APanel;
    APanel->show();
}

TNavigationPane::TNavigationPane(QWidget* AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("NavigationPane"));
    // Lets the style sheet's background for TNavigationPane paint on this frame.
    setAttribute(Qt::WA_StyledBackground);
    setFrameShape(QFrame::StyledPanel);

    FControls = new QStackedWidget(this);
    FControls->setObjectName(QStringLiteral("NavigationPaneControls"));

    FButtonGroup = new QButtonGroup(this);
    // Checking one group's button unchecks the one before.
    FButtonGroup->setExclusive(true);

    FCollapseButton = new QToolButton(this);
    FCollapseButton->setObjectName(QStringLiteral("NavigationPaneCollapseButton"));
    FCollapseButton->setAutoRaise(true);
    FCollapseButton->setFocusPolicy(Qt::NoFocus);
    connect(FCollapseButton, &QToolButton::clicked, this, [this] { SetCollapsed(!FCollapsed); });

    auto* LLayout = new QVBoxLayout(this);
    LLayout->setContentsMargins(1, 1, 1, 1);
    LLayout->setSpacing(1);
    // Stretch 1 gives the pages all spare height; the button rows keep their size.
    LLayout->addWidget(FControls, 1);
    FButtonLayout = new QVBoxLayout;
    FButtonLayout->setSpacing(1);
    LLayout->addLayout(FButtonLayout);
    LLayout->addWidget(FCollapseButton, 0, Qt::AlignRight);

    setMinimumWidth(FMinimumWidth);
    UpdateButtons();
    // Styles the pane before any scheme is chosen.
    SetColorScheme(QString());
}

QSize TNavigationPane::sizeHint() const
{
    constexpr int DefaultExpandedWidth = 200;
    QSize LHint = QFrame::sizeHint();
    // Only an expanded pane asks for at least 200; a collapsed one reports the plain frame hint.
    if (!FCollapsed)
        LHint.setWidth(qMax(LHint.width(), DefaultExpandedWidth));
    return LHint;
}

TNavigationGroup* TNavigationPane::AddGroup(const QString& AObjectName, const QString& ACaption, const QIcon& AIcon)
{
    auto* LGroup = new TNavigationGroup(this, ACaption, AIcon);
    LGroup->setObjectName(AObjectName);

    LGroup->FControl = new QWidget(FControls);
    LGroup->FControl->setObjectName(AObjectName + QStringLiteral("Control"));
    LGroup->FControlLayout = new QVBoxLayout(LGroup->FControl);
    LGroup->FControlLayout->setContentsMargins(0, 0, 0, 0);
    FControls->addWidget(LGroup->FControl);

    // Parented to the pane itself, so the style sheet's "TNavigationPane > QToolButton" selectors
    // reach it.
    LGroup->FButton = new QToolButton(this);
    LGroup->FButton->setObjectName(AObjectName + QStringLiteral("Button"));
    LGroup->FButton->setCheckable(true);
    LGroup->FButton->setAutoRaise(true);
    LGroup->FButton->setFocusPolicy(Qt::NoFocus);
    LGroup->FButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LGroup->FButton->setIcon(AIcon);
    LGroup->FButton->setIconSize(QSize(24, 24));
    LGroup->FButton->setToolTip(ACaption);
    FButtonGroup->addButton(LGroup->FButton);
    FButtonLayout->addWidget(LGroup->FButton);
    connect(LGroup->FButton, &QToolButton::clicked, this, [this, LGroup] { SetActiveGroup(LGroup); });

    FGroups << LGroup;
    UpdateButtons();
    // Only the first group becomes active on its own; later ones wait for a click.
    if (!FActive)
        SetActiveGroup(LGroup);
    return LGroup;
}

TNavigationGroup* TNavigationPane::Group(int AIndex) const
{
    return AIndex >= 0 && AIndex < FGroups.size() ? FGroups.at(AIndex) : nullptr;
}

int TNavigationPane::ActiveGroupIndex() const
{
    return FGroups.indexOf(FActive);
}

void TNavigationPane::SetActiveGroup(TNavigationGroup* AGroup)
{
    if (!AGroup || !FGroups.contains(AGroup))
        return;
    // The button and page are set even when the group is already active, which corrects a stale
    // check. The signal fires only on a real change.
    AGroup->FButton->setChecked(true);
    FControls->setCurrentWidget(AGroup->FControl);
    if (FActive == AGroup)
        return;
    FActive = AGroup;
    emit ActiveGroupChanged(AGroup);
}

bool TNavigationPane::SetActiveGroupIndex(int AIndex)
{
    TNavigationGroup* LGroup = Group(AIndex);
    if (!LGroup)
        return false;
    SetActiveGroup(LGroup);
    return true;
}

void TNavigationPane::SetCollapsed(bool ACollapsed)
{
    // A repeated call does nothing, so FExpandedWidth is not overwritten with the collapsed width.
    if (FCollapsed == ACollapsed)
        return;
    FCollapsed = ACollapsed;
    if (FCollapsed) {
        // Say the splitter gives [240, 760] and the minimum is 32: collapsing makes it [32, 968],
        // and expanding gives the 208 back, [240, 760].
        FExpandedWidth = width();
        setFixedWidth(FMinimumWidth);
        // A splitter keeps the width it gave the pane until it is told otherwise: the
        // room the pane gives up goes to its neighbour, not to an empty strip.
        GiveSplitterWidth(FMinimumWidth);
    } else {
        setMinimumWidth(FMinimumWidth);
        setMaximumWidth(QWIDGETSIZE_MAX);
        // Give back the width the pane had, taken from its neighbour.
        if (FExpandedWidth > FMinimumWidth)
            GiveSplitterWidth(FExpandedWidth);
    }
    // Hidden pages let the fixed narrow width hold.
    FControls->setVisible(!FCollapsed);
    UpdateButtons();
    emit CollapsedChanged(FCollapsed);
}

void TNavigationPane::GiveSplitterWidth(int AWidth)
{
    auto* LSplitter = qobject_cast<QSplitter*>(parentWidget());
    if (!LSplitter)
        return;
    QList<int> LSizes = LSplitter->sizes();
    const int LIndex = LSplitter->indexOf(this);
    // The neighbour is the next widget, or the previous one for the last. In a one-widget splitter
    // LOther is -1 and nothing changes.
    const int LOther = LIndex + 1 < LSizes.size() ? LIndex + 1 : LIndex - 1;
    if (LIndex < 0 || LOther < 0 || LOther >= LSizes.size())
        return;
    const int LDelta = AWidth - LSizes[LIndex];
    LSizes[LIndex] += LDelta;
    // The neighbour never goes below 0: with 100 left and a delta of 208 it gets 0.
    LSizes[LOther] = qMax(0, LSizes[LOther] - LDelta);
    LSplitter->setSizes(LSizes);
}

void TNavigationPane::SetMinimumPaneWidth(int AWidth)
{
    // A negative width becomes 0; the new width applies at once in either state.
    FMinimumWidth = qMax(0, AWidth);
    if (FCollapsed)
        setFixedWidth(FMinimumWidth);
    else
        setMinimumWidth(FMinimumWidth);
}

void TNavigationPane::UpdateButtons()
{
    for (TNavigationGroup* LGroup : FGroups) {
        // Folded, a group without an icon still shows its initial, so it stays findable.
        if (FCollapsed) {
            // Collapsed, a group without an icon, captioned "Orders", shows just "O" as text.
            LGroup->FButton->setToolButtonStyle(
                LGroup->FIcon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
            LGroup->FButton->setText(LGroup->FIcon.isNull() ? LGroup->FCaption.left(1) : LGroup->FCaption);
        } else {
            LGroup->FButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            LGroup->FButton->setText(LGroup->FCaption);
        }
    }
    // » offers expanding, « collapsing.
    FCollapseButton->setText(FCollapsed ? QStringLiteral("\u00BB") : QStringLiteral("\u00AB"));
    FCollapseButton->setToolTip(FCollapsed ? tr("Expand") : tr("Collapse"));
}

void TNavigationPane::SetColorScheme(const QString& AName)
{
    const TColorScheme& S = ColorSchemeByName(AName);
    // Keeps the name of the scheme actually returned, which need not be AName.
    FSchemeName = S.Name;
    // The selectors reach only direct QToolButton children: the group buttons and the collapse
    // button.
    setStyleSheet(QStringLiteral("TNavigationPane { background: %1; border: 1px solid %2; }"
                                 "TNavigationPane > QToolButton { color: %3; background: transparent; border: none;"
                                 "  border-top: 1px solid %2; padding: 4px; text-align: left; }"
                                 "TNavigationPane > QToolButton:hover { background: %4; }"
                                 "TNavigationPane > QToolButton:checked { background: %5; }")
                      .arg(S.NavigationPane.name(), S.GroupBorder.name(), S.Text.name(), S.ButtonHover.name(),
                          S.NavigationActive.name()));
}
