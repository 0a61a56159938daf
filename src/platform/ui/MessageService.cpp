#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {
TMessageService::TAnswerer& Answerer()
{
    static TMessageService::TAnswerer answerer;
    return answerer;
}

// A message box that never grows past the screen. QMessageBox makes itself as tall as
// its text, so a long notice from a service put the buttons below the screen's edge;
// here a text taller than three quarters of the screen scrolls inside the box, at the
// width the box gave it, and the box keeps its buttons in view. A short text shows as
// QMessageBox lays it out.
class TFittingMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* AEvent) override
    {
        // Sizes the box to its text first.
        QMessageBox::showEvent(AEvent);
        FitIntoScreen();
    }

private:
    void FitIntoScreen()
    {
        const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!shownOn || findChild<QScrollArea*>())
            return;
        const QRect room = shownOn->availableGeometry();
        const int limit = room.height() * 3 / 4;
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (height() <= limit || !label || !grid)
            return;
        // The places the box gave its parts at its size, read now rather than when the
        // event loop lays it out.
        grid->setGeometry(rect());
        const int textWidth = label->width();
        // Everything but the text: margins, buttons, spacing.
        const int others = height() - label->height();
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("scrMessageText"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        grid->replaceWidget(label, area);
        area->setWidget(label);
        label->setWordWrap(true);
        // The text starts at the top of what scrolls, not in the middle of it.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The box widens by the scroll bar as far as the screen lets it; narrower, the
        // text wraps.
        const int bar = area->verticalScrollBar()->sizeHint().width();
        const int boxWidth = qMin(width() + bar, room.width());
        area->setMinimumSize(
            qMax(textWidth - (width() + bar - boxWidth), 0) + bar, qMax(limit - others, fontMetrics().height() * 4));
        // Made and moved while the box shows: shown now, not when the event loop gets to it.
        label->show();
        area->show();
        setFixedSize(boxWidth, others + area->minimumHeight());
        // Placed again at its new size, over its parent and on the screen.
        adjustPosition(parentWidget());
    }
};

} // namespace

QString TMessageService::Caption(TMsgDlgType AType)
{
    switch (AType) {
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        return QGuiApplication::applicationDisplayName();
    }
    return {};
}

int TMessageService::Show(TMsgDlgType AType, const QString& AText, int AButtons, QWidget* AParent)
{
    if (Answerer())
        return Answerer()(AType, AText, AButtons);

    TFittingMessageBox box(AParent ? AParent : QApplication::activeWindow());
    box.setWindowTitle(Caption(AType));
    // Texts come from the program, from files and from web services: shown as they
    // are, never rendered as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(AText);
    switch (AType) {
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case TMsgDlgType::mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons buttons;
    if (AButtons & mbYes)
        buttons |= QMessageBox::Yes;
    if (AButtons & mbNo)
        buttons |= QMessageBox::No;
    if (AButtons & mbOK)
        buttons |= QMessageBox::Ok;
    if (AButtons & mbCancel)
        buttons |= QMessageBox::Cancel;
    if (AButtons & mbNoToAll)
        buttons |= QMessageBox::NoToAll;
    if (AButtons & mbYesToAll)
        buttons |= QMessageBox::YesToAll;
    if (!buttons)
        buttons = QMessageBox::Ok;
    box.setStandardButtons(buttons);
    if ((AButtons & mbDefaultNo) && (buttons & QMessageBox::No)) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::NoToAll:
        return mrNoToAll;
    case QMessageBox::YesToAll:
        return mrYesToAll;
    default:
        return mrCancel;
    }
}

void TMessageService::Error(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtError, AText, mbOK, AParent);
}

void TMessageService::Warning(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtWarning, AText, mbOK, AParent);
}

void TMessageService::Information(const QString& AText, QWidget* AParent)
{
    Show(TMsgDlgType::mtInformation, AText, mbOK, AParent);
}

bool TMessageService::Confirm(const QString& AText, QWidget* AParent)
{
    return Show(TMsgDlgType::mtConfirmation, AText, mbYes | mbNo, AParent) == mrYes;
}

bool TMessageService::Ask(const QString& AText, QWidget* AParent)
{
    return Show(TMsgDlgType::mtCustom, AText, mbYes | mbNo, AParent) == mrYes;
}

void TMessageService::SetAnswerer(TAnswerer AAnswerer)
{
    Answerer() = std::move(AAnswerer);
}
