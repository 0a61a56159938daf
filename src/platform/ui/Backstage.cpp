/*
 * Lays a full-window menu over a host widget: a fixed-width column of page captions and action
 * buttons on the left, a stack of pages on the right. Page buttons sit in an exclusive group whose
 * order matches FPages, so SetActivePage can check the button at a page's index. Popup and CloseUp
 * show and hide the view and emit Opened and Closed only when the open state actually changes.
 * While open, an event filter on the host resizes the view with it; the colours come from a named
 * scheme applied as a style sheet.
 */
#include "platform/ui/Backstage.h"

#include "platform/ui/ColorScheme.h"
#include "platform/ui/RibbonButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The menu column takes the scheme's strong colour, on which a picture drawn for light
// backgrounds disappears; each picture sits on a light plate of its own instead.
QIcon IconOnPlate(const QIcon& AIcon, const QSize& ASize)
{
    // A null icon is returned as it is, so a button without a picture gets no empty plate either.
    if (AIcon.isNull())
        return AIcon;
    QPixmap plate(ASize);
    plate.fill(Qt::transparent);
    QPainter painter(&plate);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 235));
    // The half-pixel inset keeps the antialiased edge of the 4-pixel rounded corners inside the
    // pixmap.
    painter.drawRoundedRect(QRectF(plate.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    // The picture sits an eighth of the width inside the plate, never less than 2 pixels: a
    // 16-pixel plate gives 2, a 32-pixel one 4.
    const int inset = qMax(2, ASize.width() / 8);
    const QRect inner = plate.rect().adjusted(inset, inset, -inset, -inset);
    AIcon.paint(&painter, inner);
    painter.end();
    return QIcon(plate);
}

} // namespace

TBackstagePage::TBackstagePage(const QString& ACaption, QWidget* AParent)
    : QWidget(AParent)
    , FCaption(ACaption)
{ }

TBackstageView::TBackstageView(QWidget* AHost)
    : QWidget(AHost)
{
    setObjectName(QStringLiteral("BackstageView"));
    // Lets the style sheet paint the background of this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    // Takes keyboard focus so that Escape reaches keyPressEvent; Popup gives it focus.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);

    FMenu = new QWidget(this);
    FMenu->setObjectName(QStringLiteral("BackstageMenu"));
    FMenu->setAttribute(Qt::WA_StyledBackground);
    FMenu->setFixedWidth(170);
    FMenuLayout = new QVBoxLayout(FMenu);
    FMenuLayout->setContentsMargins(0, 8, 0, 8);
    FMenuLayout->setSpacing(2);
    // The stretch stays the last item; pages and buttons are inserted before it, keeping them at
    // the top of the column.
    FMenuLayout->addStretch(1);

    FPageButtons = new QButtonGroup(this);
    FPageButtons->setExclusive(true);

    FContent = new QStackedWidget(this);
    FContent->setObjectName(QStringLiteral("BackstageContent"));

    auto* LLayout = new QHBoxLayout(this);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    LLayout->addWidget(FMenu);
    LLayout->addWidget(FContent, 1);

    // Hidden until Popup; the filter on the host is what lets it follow the host's size.
    hide();
    if (AHost)
        AHost->installEventFilter(this);
    SetColorScheme(QString());
}

TBackstagePage* TBackstageView::AddPage(const QString& ACaption, const QString& AObjectName)
{
    auto* LPage = new TBackstagePage(ACaption, FContent);
    LPage->setObjectName(AObjectName);
    FContent->addWidget(LPage);

    auto* LButton = new QToolButton(FMenu);
    LButton->setObjectName(AObjectName + QStringLiteral("Button"));
    LButton->setProperty("backstagePage", true);
    LButton->setText(ACaption);
    LButton->setCheckable(true);
    LButton->setAutoRaise(true);
    LButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LButton->setFocusPolicy(Qt::NoFocus);
    FPageButtons->addButton(LButton);
    // Inserted at the current page count before the page is appended: with [page0, page1, button0,
    // stretch] the new page button lands at 2, before every action button.
    FMenuLayout->insertWidget(FPages.size(), LButton);
    connect(LButton, &QToolButton::clicked, this, [this, LPage] { SetActivePage(LPage); });

    FPages << LPage;
    // The first page added becomes the active one.
    if (FPages.size() == 1)
        SetActivePage(LPage);
    return LPage;
}

QToolButton* TBackstageView::AddButton(QAction* AAction, const QString& AObjectName)
{
    auto* LButton = new QToolButton(FMenu);
    LButton->setObjectName(AObjectName.isEmpty() ? ButtonNameForAction(AAction) : AObjectName);
    LButton->setAutoRaise(true);
    LButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LButton->setFocusPolicy(Qt::NoFocus);
    // Not the action's default button: the view must close before the action runs.
    auto LSync = [LButton, AAction] {
        LButton->setText(AAction->text());
        LButton->setIcon(IconOnPlate(AAction->icon(), LButton->iconSize()));
        LButton->setEnabled(AAction->isEnabled());
        LButton->setVisible(AAction->isVisible());
    };
    LSync();
    // The button is the context, so the connection ends when the button is destroyed.
    connect(AAction, &QAction::changed, LButton, LSync);
    connect(LButton, &QToolButton::clicked, this, [this, AAction] {
        CloseUp();
        AAction->trigger();
    });
    // Before the stretch, after the pages and the buttons added so far.
    FMenuLayout->insertWidget(FMenuLayout->count() - 1, LButton);
    return LButton;
}

void TBackstageView::SetActivePage(TBackstagePage* APage)
{
    // Pages not made by this view are ignored.
    const int LIndex = FPages.indexOf(APage);
    if (LIndex < 0)
        return;
    FContent->setCurrentWidget(APage);
    // Only page buttons join the group, in the order their pages were added, so the group's list
    // lines up with FPages.
    FPageButtons->buttons().at(LIndex)->setChecked(true);
}

TBackstagePage* TBackstageView::ActivePage() const
{
    return qobject_cast<TBackstagePage*>(FContent->currentWidget());
}

void TBackstageView::FollowHost()
{
    QWidget* LHost = parentWidget();
    if (!LHost)
        return;
    QRect LRect = LHost->rect();
    // The widget is held by a QPointer, so once deleted it is null and the view covers the whole
    // host again. A ribbon at y 0 with height 120 gives a top of 120.
    if (FUncoveredAbove && LHost->isAncestorOf(FUncoveredAbove))
        LRect.setTop(FUncoveredAbove->mapTo(LHost, QPoint(0, FUncoveredAbove->height())).y());
    setGeometry(LRect);
}

void TBackstageView::Popup()
{
    // Geometry is set before showing, so the first frame already covers the right area; raise puts
    // the view above the host's other children.
    FollowHost();
    raise();
    show();
    setFocus(Qt::PopupFocusReason);
    // Calling Popup while open refreshes geometry and focus but emits no second Opened.
    if (FOpen)
        return;
    FOpen = true;
    emit Opened();
}

void TBackstageView::CloseUp()
{
    // Hides in any state, but Closed is emitted only when the view was open.
    hide();
    if (!FOpen)
        return;
    FOpen = false;
    emit Closed();
}

void TBackstageView::SetColorScheme(const QString& AName)
{
    const TColorScheme& S = ColorSchemeByName(AName);
    FSchemeName = S.Name;
    // Hover, checked and disabled buttons use lighter or darker shades of the menu column's
    // colour.
    setStyleSheet(QStringLiteral("TBackstageView { background: %1; }"
                                 "QWidget#BackstageMenu { background: %2; }"
                                 "QWidget#BackstageMenu QToolButton { color: %3; background: transparent; border: none;"
                                 "  padding: 6px 14px; text-align: left; }"
                                 "QWidget#BackstageMenu QToolButton:hover { background: %4; }"
                                 "QWidget#BackstageMenu QToolButton:checked { background: %5; }"
                                 "QWidget#BackstageMenu QToolButton:disabled { color: %6; }"
                                 "QStackedWidget#BackstageContent QLabel { color: %7; }")
                      .arg(S.ClientBackground.name(), S.ApplicationButton.name(), S.ApplicationButtonText.name(),
                          S.ApplicationButton.lighter(125).name(), S.ApplicationButton.darker(125).name(),
                          S.ApplicationButton.lighter(160).name(), S.Text.name()));
}

bool TBackstageView::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only while open; a closed view gets its geometry on the next Popup. Returning false lets the
    // host handle its own resize.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize && FOpen)
        FollowHost();
    return false;
}

void TBackstageView::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        CloseUp();
        AEvent->accept();
        return;
    }
    QWidget::keyPressEvent(AEvent);
}
