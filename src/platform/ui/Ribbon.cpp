/*
 * Builds a ribbon bar: an application button, a quick-access toolbar, a tab bar, a help button and
 * a stack of tab pages, placed in a grid whose cells depend on the ribbon style. Tab i in the tab
 * bar is FTabs[i]. SyncActiveTab keeps the stacked page and the ActiveTabChanged signal in step
 * with the tab bar, falling back to an empty page when no visible tab is current. Minimizing hides
 * the pages, and a click on a tab pops them up until a press lands elsewhere. An application-wide
 * event filter runs the key tips: Alt alone shows or hides them, and the next key either picks a
 * tip or dismisses them.
 */
#include "platform/ui/Ribbon.h"

#include "platform/ui/Backstage.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TRibbon::TRibbon(QWidget* AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground);
    // Vertically the ribbon never grows beyond its size hint, so the window gives extra height to
    // its other contents.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    FApplicationButton = new TRibbonApplicationButton(this);
    // Stays hidden until SetApplicationButton gives it a caption.
    FApplicationButton->hide();
    connect(FApplicationButton, &QAbstractButton::clicked, this, &TRibbon::ApplicationButtonClick);

    FQuickBar = new QToolBar(this);
    FQuickBar->setObjectName(QStringLiteral("RibbonQuickAccessToolBar"));
    // The owner may rename the bar (the main window calls it tbQuickBar); the style sheet
    // finds it by this mark instead.
    FQuickBar->setProperty("ribbonQuickAccess", true);
    FQuickBar->setIconSize(QSize(16, 16));
    FQuickBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FQuickBar->setMovable(false);
    FQuickBar->setFloatable(false);

    FTabBar = new QTabBar(this);
    FTabBar->setObjectName(QStringLiteral("RibbonTabBar"));
    FTabBar->setDrawBase(false);
    FTabBar->setExpanding(false);
    FTabBar->setFocusPolicy(Qt::NoFocus);
    FTabBar->setUsesScrollButtons(true);
    connect(FTabBar, &QTabBar::currentChanged, this, &TRibbon::TabBarCurrentChanged);
    connect(FTabBar, &QTabBar::tabBarDoubleClicked, this, [this](int AIndex) {
        if (AIndex < 0)
            return;
        SetMinimized(!FMinimized);
        // A double-click also arrives as a press, which must not unfold the groups again.
        FIgnoreTabClick = true;
        // A zero-delay timer clears the flag once control returns to the event loop, after the
        // press that came with the double-click has been handled.
        QTimer::singleShot(0, this, [this] { FIgnoreTabClick = false; });
    });
    // Folded, a click on a tab unfolds its groups until the user clicks elsewhere.
    connect(FTabBar, &QTabBar::tabBarClicked, this, [this](int AIndex) {
        // A tab is the way back from the backstage view to the groups.
        if (FBackstage && FBackstage->IsOpen() && AIndex >= 0)
            FBackstage->CloseUp();
        // A tab click on a folded ribbon pops the pages up without unfolding it, so FMinimized
        // stays true.
        if (FMinimized && AIndex >= 0 && !FIgnoreTabClick)
            SetPagesPoppedUp(true);
    });

    FHelpButton = new QToolButton(this);
    FHelpButton->setObjectName(QStringLiteral("RibbonHelpButton"));
    FHelpButton->setAutoRaise(true);
    FHelpButton->setFocusPolicy(Qt::NoFocus);
    FHelpButton->hide();

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("RibbonTabPages"));
    // One fixed height for every page keeps the ribbon's height the same whichever tab is active.
    FPages->setFixedHeight(98);
    // Shown while no tab is visible, so that the groups of a hidden tab never are.
    FEmptyPage = new QWidget(FPages);
    FEmptyPage->setObjectName(QStringLiteral("RibbonEmptyPage"));
    // The empty page is the stack's first widget, so a tab's page index is one above its tab
    // index; SyncActiveTab selects pages by widget and never by index.
    FPages->addWidget(FEmptyPage);

    FLayout = new QGridLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setHorizontalSpacing(4);
    FLayout->setVerticalSpacing(0);
    // Column 2 takes all spare width, which pushes the help button in column 3 to the right edge.
    FLayout->setColumnStretch(2, 1);

    // Key tips belong to this window only; the filter checks the window of each event.
    qApp->installEventFilter(this);

    ArrangeHeader();
    // Builds the first style sheet; SetColorScheme stores the name that ColorSchemeByName returns.
    SetColorScheme(QString());
}

TRibbon::~TRibbon()
{
    // Before the children go: their destruction must not reach a half-destroyed filter.
    qApp->removeEventFilter(this);
}

TRibbonTab* TRibbon::AddTab(const QString& AObjectName, const QString& ACaption, const QString& AKeyTip)
{
    auto* LTab = new TRibbonTab(this, ACaption, AKeyTip, FPages);
    LTab->setObjectName(AObjectName);
    FTabs << LTab;
    // The tab is appended to FTabs and to the tab bar at the same position, which keeps their
    // indexes equal for every lookup by index.
    FPages->addWidget(LTab);
    FTabBar->addTab(ACaption);
    SyncActiveTab();
    return LTab;
}

TRibbonTab* TRibbon::Tab(const QString& AObjectName) const
{
    // Object names compare exactly, and the first match is returned.
    for (TRibbonTab* LTab : FTabs)
        if (LTab->objectName() == AObjectName)
            return LTab;
    return nullptr;
}

void TRibbon::SetTabVisible(TRibbonTab* ATab, bool AVisible)
{
    const int LIndex = FTabs.indexOf(ATab);
    if (LIndex < 0)
        return;
    FTabBar->setTabVisible(LIndex, AVisible);
    // The tab bar does not tell its layout that its size hint changed; without this the
    // row keeps the old width and a longer tab goes behind the scroll buttons.
    FTabBar->updateGeometry();
    // Runs when the current tab has just been hidden, selecting the first visible tab; with none
    // visible, ActiveTab stays null and the empty page shows.
    if (!ActiveTab()) {
        // The tab bar may keep a hidden tab as its current one; move on to a visible one.
        for (int I = 0; I < FTabs.size(); ++I) {
            if (FTabBar->isTabVisible(I)) {
                FTabBar->setCurrentIndex(I);
                break;
            }
        }
    }
    SyncActiveTab();
    if (FKeyTipsVisible)
        ShowKeyTips();
}

bool TRibbon::IsTabVisible(const TRibbonTab* ATab) const
{
    const int LIndex = FTabs.indexOf(const_cast<TRibbonTab*>(ATab));
    return LIndex >= 0 && FTabBar->isTabVisible(LIndex);
}

bool TRibbon::SetActiveTab(TRibbonTab* ATab)
{
    const int LIndex = FTabs.indexOf(ATab);
    // A hidden tab cannot be activated; the caller gets false and nothing changes.
    if (LIndex < 0 || !FTabBar->isTabVisible(LIndex))
        return false;
    FTabBar->setCurrentIndex(LIndex);
    SyncActiveTab();
    return true;
}

TRibbonTab* TRibbon::ActiveTab() const
{
    const int LIndex = FTabBar->currentIndex();
    // A current index that points at a hidden tab counts as no active tab.
    if (LIndex < 0 || LIndex >= FTabs.size() || !FTabBar->isTabVisible(LIndex))
        return nullptr;
    return FTabs.at(LIndex);
}

void TRibbon::TabBarCurrentChanged(int)
{
    SyncActiveTab();
}

void TRibbon::SyncActiveTab()
{
    TRibbonTab* LActive = ActiveTab();
    FPages->setCurrentWidget(LActive ? static_cast<QWidget*>(LActive) : FEmptyPage);
    // SyncActiveTab runs from several paths, and SetActiveTab reaches it twice through
    // currentChanged, so the comparison keeps ActiveTabChanged to real changes.
    if (LActive != FLastActive) {
        FLastActive = LActive;
        emit ActiveTabChanged(LActive);
    }
}

void TRibbon::SetApplicationButton(const QString& ACaption, const QString& AKeyTip)
{
    FApplicationButton->setText(ACaption);
    FApplicationButton->setToolTip(ACaption);
    FApplicationButton->SetKeyTip(AKeyTip);
    // An empty caption hides the button, and then PlaceKeyTips and HandleKeyTipKey skip it as
    // well.
    FApplicationButton->setVisible(!ACaption.isEmpty());
    FApplicationButton->updateGeometry();
}

void TRibbon::SetBackstageView(TBackstageView* ABackstage)
{
    FBackstage = ABackstage;
    if (FBackstage) {
        // The backstage view takes the ribbon's current scheme at once, and SetColorScheme keeps
        // it in step later.
        FBackstage->SetColorScheme(FSchemeName);
        FBackstage->SetUncoveredAbove(FTabBar);
    }
}

void TRibbon::ApplicationButtonClick()
{
    // Tips are removed first, whether the click came from the mouse or from a key tip.
    HideKeyTips();
    emit ApplicationButtonClicked();
    if (!FBackstage)
        return;
    if (FBackstage->IsOpen())
        FBackstage->CloseUp();
    else
        FBackstage->Popup();
}

void TRibbon::AddQuickAccessAction(QAction* AAction)
{
    FQuickBar->addAction(AAction);
    // The toolbar's button for the action, when there is one, gets a name derived from the action.
    if (QWidget* LButton = FQuickBar->widgetForAction(AAction))
        LButton->setObjectName(ButtonNameForAction(AAction));
}

void TRibbon::SetHelpAction(QAction* AAction)
{
    FHelpButton->setDefaultAction(AAction);
    // An action without an icon shows its text instead.
    FHelpButton->setToolButtonStyle(AAction->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    FHelpButton->setVisible(true);
}

void TRibbon::SetColorScheme(const QString& AName)
{
    // Keeps the name of the scheme actually found, so later lookups and the backstage view use
    // that name.
    FSchemeName = ColorSchemeByName(AName).Name;
    FApplicationButton->SetColorScheme(ColorSchemeByName(FSchemeName));
    UpdateStyleSheet();
    if (FBackstage)
        FBackstage->SetColorScheme(FSchemeName);
}

void TRibbon::SetRibbonStyle(TRibbonStyle AStyle)
{
    FStyle = AStyle;
    FApplicationButton->SetRibbonStyle(AStyle);
    ArrangeHeader();
    UpdateStyleSheet();
}

void TRibbon::SetRibbonStyle(const QString& AName)
{
    SetRibbonStyle(RibbonStyleFromName(AName));
}

void TRibbon::ArrangeHeader()
{
    // Every widget is taken out before being placed again, so switching styles leaves each one in
    // a single cell.
    for (QWidget* LWidget : { static_cast<QWidget*>(FApplicationButton), static_cast<QWidget*>(FQuickBar),
             static_cast<QWidget*>(FTabBar), static_cast<QWidget*>(FHelpButton), static_cast<QWidget*>(FPages) })
        FLayout->removeWidget(LWidget);
    // In the 2007 style the button spans rows 0 and 1 of column 0 and the quick bar sits beside
    // it; otherwise the quick bar spans row 0 and the button takes row 1, column 0. The tab bar,
    // help button and pages are placed the same way in both styles.
    if (FStyle == TRibbonStyle::rs2007) {
        // The orb sits in the corner, over the quick-access bar's row and the tab row.
        FLayout->addWidget(FApplicationButton, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
        FLayout->addWidget(FQuickBar, 0, 1, 1, 2, Qt::AlignLeft);
    } else {
        FLayout->addWidget(FQuickBar, 0, 0, 1, 3, Qt::AlignLeft);
        FLayout->addWidget(FApplicationButton, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    }
    FLayout->addWidget(FTabBar, 1, 1, Qt::AlignLeft | Qt::AlignBottom);
    FLayout->addWidget(FHelpButton, 1, 3, Qt::AlignRight | Qt::AlignBottom);
    FLayout->addWidget(FPages, 2, 0, 1, 4);
}

void TRibbon::UpdateStyleSheet()
{
    const TColorScheme& S = ColorSchemeByName(FSchemeName);
    const bool L2007 = FStyle == TRibbonStyle::rs2007;
    // The first arg call fills %1 to %6 and the second fills the lowest markers left, %7 to %11:
    // page background, text, hover, hover darkened by 115 percent as the hover border, and
    // pressed. The inserted colour names contain no markers, so nothing is replaced twice.
    const QString LRadius = L2007 ? QStringLiteral("3px") : QStringLiteral("0px");
    // The 2007 look: rounded, framed groups with a coloured caption strip and a glossy
    // body. The 2010 look: flat groups divided by a line, captions without a strip.
    QString LSheet = QStringLiteral(
        "TRibbon { background: %1; }"
        "QTabBar#RibbonTabBar::tab { background: transparent; color: %2; padding: 3px 14px; margin-top: 2px;"
        "  border: 1px solid transparent; border-bottom: none; }"
        "QTabBar#RibbonTabBar::tab:selected { background: %3; color: %4; border-color: %5;"
        "  border-top-left-radius: %6; border-top-right-radius: %6; }"
        "QTabBar#RibbonTabBar::tab:hover:!selected { border-color: %5; }"
        "QStackedWidget#RibbonTabPages { border: 1px solid %5; border-radius: %6; background: %7; }"
        "TRibbonButton { background: transparent; color: %8; border: 1px solid transparent; border-radius: %6;"
        "  padding: 1px 3px; }"
        "TRibbonButton:hover { background: %9; border-color: %10; }"
        "TRibbonButton:pressed, TRibbonButton:checked { background: %11; border-color: %10; }"
        "TRibbonButton:disabled { color: #8d8d8d; }"
        "TRibbonButton[popupMode=\"1\"] { padding-right: 13px; }"
        "TRibbonButton::menu-button { border: none; background: transparent; width: 12px; }"
        "TRibbonButton::menu-button:hover { background: %9; }"
        "QLabel { color: %8; }"
        "QToolBar[ribbonQuickAccess=\"true\"] { background: transparent; border: none; }"
        "QToolBar[ribbonQuickAccess=\"true\"] QToolButton { color: %2; background: transparent;"
        "  border: 1px solid transparent; border-radius: %6; padding: 1px 3px; }"
        "QToolBar[ribbonQuickAccess=\"true\"] QToolButton:hover { background: %9; border-color: %10; color: %8; }"
        "QToolBar[ribbonQuickAccess=\"true\"] QToolButton:pressed { background: %11; border-color: %10; color: %8; }"
        "QToolButton#RibbonHelpButton { color: %2; }"
        "QLabel#RibbonKeyTip { background: #fbfbe6; color: #202020; border: 1px solid #767676; border-radius: 2px;"
        "  padding: 0px 3px; font-weight: bold; }")
                         .arg(S.Frame.name(), S.TabText.name(), S.TabActive.name(), S.TabActiveText.name(),
                             S.GroupBorder.name(), LRadius)
                         .arg(L2007 ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                                          .arg(S.TabActive.name(), S.RibbonBackground.name())
                                    : S.RibbonBackground.name(),
                             S.Text.name(), S.ButtonHover.name(), S.ButtonHover.darker(115).name(),
                             S.ButtonPressed.name());
    // Group rules depend on the style and are appended after the shared part.
    if (L2007)
        LSheet += QStringLiteral("TRibbonGroup { border: 1px solid %1; border-radius: 3px; background: transparent; }"
                                 "QLabel#RibbonGroupCaption { background: %2; color: %3; border-radius: 2px; }")
                      .arg(S.GroupBorder.name(), S.GroupCaption.name(), S.GroupCaptionText.name());
    else
        LSheet += QStringLiteral("TRibbonGroup { border: none; border-right: 1px solid %1; background: transparent; }"
                                 "QLabel#RibbonGroupCaption { background: transparent; color: %2; }")
                      .arg(S.GroupBorder.name(), S.GroupCaptionText.name());
    setStyleSheet(LSheet);
}

void TRibbon::SetMinimized(bool AMinimized)
{
    if (FMinimized == AMinimized)
        return;
    FMinimized = AMinimized;
    // Any pop-up ends with a change of state, so folding again hides the pages even if they were
    // popped up.
    FPagesPoppedUp = false;
    FPages->setVisible(!FMinimized);
    emit MinimizedChanged(FMinimized);
}

void TRibbon::SetPagesPoppedUp(bool APoppedUp)
{
    FPagesPoppedUp = APoppedUp;
    // The pages show when the ribbon is unfolded or they are popped up.
    FPages->setVisible(!FMinimized || FPagesPoppedUp);
}

QLabel* TRibbon::NewKeyTip(const QString& ATip, const QString& ATarget, const QPoint& ACenter)
{
    auto* LLabel = new QLabel(ATip.toUpper(), this);
    LLabel->setObjectName(QStringLiteral("RibbonKeyTip"));
    // Records which object the tip belongs to, by object name.
    LLabel->setProperty("keyTipTarget", ATarget);
    // Clicks pass through the label to the control underneath.
    LLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    LLabel->adjustSize();
    // Just below the caption, so that the caption stays readable under the tip.
    LLabel->move(ACenter - QPoint(LLabel->width() / 2, LLabel->height() / 3));
    LLabel->raise();
    LLabel->show();
    return LLabel;
}

void TRibbon::ShowKeyTips()
{
    // Old labels go first, so repeated calls from resizes or tab changes never stack tips.
    qDeleteAll(FKeyTips);
    FKeyTips.clear();
    FKeyTipsVisible = true;
    PlaceKeyTips();
}

void TRibbon::PlaceKeyTips()
{
    if (FApplicationButton->isVisible() && !FApplicationButton->KeyTip().isEmpty()) {
        // The button is a direct child, so its geometry is already in ribbon coordinates; tab
        // rectangles are mapped from the tab bar below.
        const QRect LRect = FApplicationButton->geometry();
        FKeyTips << NewKeyTip(
            FApplicationButton->KeyTip(), FApplicationButton->objectName(), QPoint(LRect.center().x(), LRect.bottom()));
    }
    for (int I = 0; I < FTabs.size(); ++I) {
        // Hidden tabs and tabs without a tip get no label.
        if (!FTabBar->isTabVisible(I) || FTabs.at(I)->KeyTip().isEmpty())
            continue;
        const QRect LRect = FTabBar->tabRect(I);
        const QPoint LCenter = FTabBar->mapTo(this, QPoint(LRect.center().x(), LRect.bottom()));
        FKeyTips << NewKeyTip(FTabs.at(I)->KeyTip(), FTabs.at(I)->objectName(), LCenter);
    }
}

void TRibbon::HideKeyTips()
{
    FAltPending = false;
    if (!FKeyTipsVisible)
        return;
    FKeyTipsVisible = false;
    qDeleteAll(FKeyTips);
    FKeyTips.clear();
}

void TRibbon::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    if (FKeyTipsVisible)
        ShowKeyTips();
}

bool TRibbon::HandleKeyTipKey(int AKey, const QString& AText)
{
    QString LTyped = AText.toUpper();
    if ((AKey >= Qt::Key_A && AKey <= Qt::Key_Z) || (AKey >= Qt::Key_0 && AKey <= Qt::Key_9))
        LTyped = QString(QChar(AKey));
    // Any key ends key-tip mode, whether or not it matches a tip.
    HideKeyTips();
    if (LTyped.isEmpty())
        return false;
    // The application button is checked before the tabs, and the first visible tab with a matching
    // tip wins.
    if (FApplicationButton->isVisible() && FApplicationButton->KeyTip().toUpper() == LTyped) {
        FApplicationButton->click();
        return true;
    }
    for (int I = 0; I < FTabs.size(); ++I) {
        if (FTabBar->isTabVisible(I) && FTabs.at(I)->KeyTip().toUpper() == LTyped)
            return SetActiveTab(FTabs.at(I));
    }
    return false;
}

bool TRibbon::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    const QEvent::Type LType = AEvent->type();
    if (LType != QEvent::KeyPress && LType != QEvent::KeyRelease && LType != QEvent::ShortcutOverride
        && LType != QEvent::MouseButtonPress && LType != QEvent::WindowDeactivate)
        return false;
    // Key events reach the window's QWindow before its widgets; only widgets count here.
    if (!AWatched->isWidgetType() || !isVisible())
        return false;
    auto* LWidget = static_cast<QWidget*>(AWatched);
    // Events of other top-level windows are ignored.
    if (LWidget->window() != window())
        return false;

    if (LType == QEvent::MouseButtonPress || LType == QEvent::WindowDeactivate) {
        HideKeyTips();
        // A press that began inside the ribbon travels on to the ribbon's parents when no
        // one takes it; only a press that began elsewhere folds the groups away.
        const bool LInsideOrAbove = LWidget == this || isAncestorOf(LWidget) || LWidget->isAncestorOf(this);
        if (FPagesPoppedUp && (LType == QEvent::WindowDeactivate || !LInsideOrAbove))
            SetPagesPoppedUp(false);
        // Presses and deactivation are never consumed here; they go on as usual.
        return false;
    }

    auto* LKey = static_cast<QKeyEvent*>(AEvent);
    const int LCode = LKey->key();
    // Modifier keys alone neither dismiss nor pick a tip, so Shift can be held while typing one.
    const bool LModifierKey = LCode == Qt::Key_Shift || LCode == Qt::Key_Control || LCode == Qt::Key_Meta
        || LCode == Qt::Key_Alt || LCode == Qt::Key_AltGr;

    if (FKeyTipsVisible && !LModifierKey) {
        // While the tips are up, every key belongs to them: no shortcut may fire and no
        // editor may receive the letter.
        if (LType == QEvent::ShortcutOverride) {
            // Accepting the override tells Qt that the key goes to the widget as a key press, so
            // no shortcut fires.
            AEvent->accept();
            return true;
        }
        if (LType == QEvent::KeyPress) {
            if (LCode == Qt::Key_Escape)
                HideKeyTips();
            else
                HandleKeyTipKey(LCode, LKey->text());
            return true;
        }
        // Key releases pass through while the tips are up.
        return false;
    }

    if (LCode == Qt::Key_Alt) {
        // Alt counts as pressed alone only without other modifiers: Ctrl+Alt clears the pending
        // flag.
        const bool LAltAlone = (LKey->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        // Auto-repeated Alt presses leave the pending flag as it is.
        if (LType == QEvent::KeyPress && !LKey->isAutoRepeat())
            FAltPending = LAltAlone;
        else if (LType == QEvent::KeyRelease && FAltPending) {
            // Alt pressed and released with no key in between toggles the tips. The event
            // is taken here so that propagation to the parents cannot toggle them again.
            FAltPending = false;
            if (FKeyTipsVisible)
                HideKeyTips();
            else
                ShowKeyTips();
            return true;
        }
        return false;
    }
    if (LType == QEvent::KeyPress)
        FAltPending = false;
    return false;
}
