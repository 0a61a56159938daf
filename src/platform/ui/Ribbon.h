#pragma once

#include "platform/ui/Backstage.h"
#include "platform/ui/ColorScheme.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonGroup.h"
#include "platform/ui/RibbonStyle.h"
#include "platform/ui/RibbonTab.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QGridLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;

// The ribbon of a window: an application button, a quick-access toolbar, a row of tabs
// and the groups of the active tab. Tabs can be hidden and shown; double-clicking a tab
// folds the ribbon down to its tab row and back. Pressing and releasing Alt shows key
// tips over the tabs and the application button; the letter of a tip then activates it.
//
// Owns its tabs, groups and buttons. The backstage view and the menus of split and
// drop-down buttons are owned by the caller. It watches the key and mouse events of its
// own window through an application event filter while it exists. User-interface thread only.
class TRibbon : public QWidget
{
    Q_OBJECT
public:
    explicit TRibbon(QWidget* AParent = nullptr);
    ~TRibbon() override;

    TRibbonTab* AddTab(const QString& AObjectName, const QString& ACaption, const QString& AKeyTip = QString());
    QList<TRibbonTab*> Tabs() const { return FTabs; }
    TRibbonTab* Tab(const QString& AObjectName) const;

    // Hiding the active tab activates the next visible one; showing a tab while none
    // is active activates it.
    void SetTabVisible(TRibbonTab* ATab, bool AVisible);
    bool IsTabVisible(const TRibbonTab* ATab) const;
    // A hidden tab cannot be activated: false, and the active tab stays.
    bool SetActiveTab(TRibbonTab* ATab);
    TRibbonTab* ActiveTab() const;

    void SetApplicationButton(const QString& ACaption, const QString& AKeyTip);
    TRibbonApplicationButton* ApplicationButton() const { return FApplicationButton; }
    // The application button opens this view, and closes it again while it is open.
    void SetBackstageView(TBackstageView* ABackstage);
    TBackstageView* BackstageView() const { return FBackstage; }

    QToolBar* QuickAccessToolBar() const { return FQuickBar; }
    void AddQuickAccessAction(QAction* AAction);
    // The small help button at the right end of the tab row.
    void SetHelpAction(QAction* AAction);

    // Unknown names fall back to the default scheme.
    void SetColorScheme(const QString& AName);
    QString ColorSchemeName() const { return FSchemeName; }
    void SetRibbonStyle(TRibbonStyle AStyle);
    // "2010" gives the 2010 look, any other text the 2007 look.
    void SetRibbonStyle(const QString& AName);
    TRibbonStyle RibbonStyle() const { return FStyle; }

    void SetMinimized(bool AMinimized);
    bool IsMinimized() const { return FMinimized; }

    void ShowKeyTips();
    void HideKeyTips();
    bool IsKeyTipsVisible() const { return FKeyTipsVisible; }

signals:
    void ActiveTabChanged(TRibbonTab* ATab);
    void MinimizedChanged(bool AMinimized);
    void ApplicationButtonClicked();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void TabBarCurrentChanged(int AIndex);
    void SyncActiveTab();
    void ApplicationButtonClick();
    void ArrangeHeader();
    void UpdateStyleSheet();
    QLabel* NewKeyTip(const QString& ATip, const QString& ATarget, const QPoint& ACenter);
    void PlaceKeyTips();
    bool HandleKeyTipKey(int AKey, const QString& AText);

    QGridLayout* FLayout;
    TRibbonApplicationButton* FApplicationButton;
    QToolBar* FQuickBar;
    QTabBar* FTabBar;
    QToolButton* FHelpButton;
    QStackedWidget* FPages;
    QWidget* FEmptyPage;
    TRibbonTab* FLastActive = nullptr;
    QList<TRibbonTab*> FTabs;
    QPointer<TBackstageView> FBackstage;
    QString FSchemeName;
    TRibbonStyle FStyle = TRibbonStyle::rs2010;
    bool FMinimized = false;
    bool FAltPending = false;
    bool FKeyTipsVisible = false;
    QList<QLabel*> FKeyTips;
};
