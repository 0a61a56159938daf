/*
 * Paints a vertical two-colour gradient under the frame's own drawing and turns double clicks into
 * one callback. Double clicks arrive in two ways: directly on the panel, or on any widget passed
 * to WatchDoubleClicks, whose events this panel filters; both paths end in DoubleClicked, which
 * runs FOnDoubleClick only when one is set.
 */
#include "shell/NimboProgressPanel.h"

#include "framework/TesExceptionGuard.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TNimboProgressPanel::TNimboProgressPanel(QWidget* AParent)
    : QFrame(AParent)
{ }

void TNimboProgressPanel::SetColors(const QColor& AColor1, const QColor& AColor2)
{
    FColor1 = AColor1;
    FColor2 = AColor2;
    update();
}

void TNimboProgressPanel::WatchDoubleClicks(QWidget* AWidget)
{
    AWidget->installEventFilter(this);
}

void TNimboProgressPanel::paintEvent(QPaintEvent* AEvent)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, FColor1);
    gradient.setColorAt(1, FColor2);
    painter.fillRect(rect(), gradient);
    QFrame::paintEvent(AEvent);
}

void TNimboProgressPanel::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
    DoubleClicked();
}

bool TNimboProgressPanel::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        DoubleClicked();
        // Returning true swallows the double click, so the watched widget never handles it itself.
        return true;
    }
    return QFrame::eventFilter(AWatched, AEvent);
}

void TNimboProgressPanel::DoubleClicked()
{
    // An exception from the callback goes to RunGuarded with this fixed name rather than out of
    // the event handler.
    if (FOnDoubleClick)
        RunGuarded(FOnDoubleClick, QStringLiteral("TfrmVeloraMain::panGizmoNimboProgressDblClick"));
}
