#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class TRibbon;
class TRibbonGroup;

// One page of the ribbon: a row of groups under a tab with a caption and a key tip.
// Made and owned by TRibbon (TRibbon::AddTab); shown only while it is the active tab.
// User-interface thread only.
class TRibbonTab : public QWidget
{
    Q_OBJECT
public:
    TRibbonGroup* AddGroup(const QString& ACaption, const QString& AObjectName = QString());
    QList<TRibbonGroup*> Groups() const { return FGroups; }

    QString Caption() const { return FCaption; }
    QString KeyTip() const { return FKeyTip; }
    TRibbon* Ribbon() const { return FRibbon; }
    bool IsTabVisible() const;
    bool IsActive() const;

private:
    friend class TRibbon;
    TRibbonTab(TRibbon* ARibbon, const QString& ACaption, const QString& AKeyTip, QWidget* AParent);

    TRibbon* FRibbon;
    QString FCaption;
    QString FKeyTip;
    QHBoxLayout* FLayout;
    QList<TRibbonGroup*> FGroups;
};
