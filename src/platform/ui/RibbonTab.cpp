/*
 * Builds one ribbon page, which holds a row of groups, and answers visibility and active state by
 * asking its ribbon.
 */
#include "platform/ui/RibbonTab.h"

#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonGroup.h"

#include <QHBoxLayout>

TRibbonTab::TRibbonTab(TRibbon* ARibbon, const QString& ACaption, const QString& AKeyTip, QWidget* AParent)
    : QWidget(AParent)
    , FRibbon(ARibbon)
    , FCaption(ACaption)
    , FKeyTip(AKeyTip)
{
    FLayout = new QHBoxLayout(this);
    FLayout->setContentsMargins(3, 3, 3, 3);
    FLayout->setSpacing(3);
    // The trailing stretch takes the spare width, so the groups stay packed at the left.
    FLayout->addStretch(1);
}

TRibbonGroup* TRibbonTab::AddGroup(const QString& ACaption, const QString& AObjectName)
{
    auto* LGroup = new TRibbonGroup(ACaption, this);
    // Without a name of its own a group is still found by its caption: "Filter and Sort"
    // becomes "grpFilterandSort".
    QString LName = AObjectName;
    if (LName.isEmpty()) {
        LName = QStringLiteral("grp");
        // Only letters and digits are kept, with case unchanged. Blanks and punctuation are
        // dropped.
        for (QChar LChar : ACaption)
            if (LChar.isLetterOrNumber())
                LName += LChar;
    }
    LGroup->setObjectName(LName);
    // Inserting at the current count puts each new group after the earlier ones and before the
    // stretch.
    FLayout->insertWidget(FGroups.size(), LGroup);
    FGroups << LGroup;
    return LGroup;
}

bool TRibbonTab::IsTabVisible() const
{
    // Visibility and the active tab are held by the ribbon, not by the tab.
    return FRibbon->IsTabVisible(this);
}

bool TRibbonTab::IsActive() const
{
    return FRibbon->ActiveTab() == this;
}
