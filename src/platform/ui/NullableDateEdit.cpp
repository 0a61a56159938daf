/*
 * Builds a date editor from a line edit, a drop-down button and a popup calendar, all children of
 * the widget. The widget keeps the focus and forwards key, focus and input-method events to the
 * inner line edit. Typed text goes through TextEdited, which takes a date quietly through SetValue
 * only when the text is a whole date. CommitText, run on Enter or on leaving, accepts short forms
 * through SetDate or refuses with a warning. SetDate rewrites the text through ShowDate and
 * signals only on a real change, and MarkText colours text that is no date red.
 */
#include "platform/ui/NullableDateEdit.h"

#include "platform/ui/MessageService.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
// Tells a separated form from the undivided one: a text with a separator counts while typed only
// at its full length of ten.
const QRegularExpression Separator(QStringLiteral("[-./]"));
} // namespace

TNullableDateEdit::TNullableDateEdit(QWidget* AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("edtNullableDate"));
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("edtNullableDateText"));
    // The editor itself holds the focus and hands the keys on, so that views and dialogs
    // that watch their editors see every key.
    FEdit->setFocusProxy(this);
    FEdit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    // Only digits and the three separators, at most ten characters; the validator does not check
    // that they make a date, which DateFromText and MarkText do.
    FEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./-]{0,10}")), FEdit));
    connect(FEdit, &QLineEdit::textEdited, this, &TNullableDateEdit::TextEdited);

    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("btnNullableDateCalendar"));
    FButton->setArrowType(Qt::DownArrow);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    FButton->setToolTip(QStringLiteral("Calendar"));
    connect(FButton, &QToolButton::clicked, this, &TNullableDateEdit::ShowCalendar);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FButton);

    // A Qt::Popup window closes on a click outside it; as a child of this editor it is deleted
    // with it.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("frmNullableDateCalendar"));
    FPopup->setFrameShape(QFrame::StyledPanel);
    FCalendar = new QCalendarWidget(FPopup);
    FCalendar->setObjectName(QStringLiteral("calNullableDate"));
    auto* popupLayout = new QHBoxLayout(FPopup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(FCalendar);
    // Clicking and activating a day both end here: the popup closes, the date is set, and the
    // focus comes back with PopupFocusReason, which focusOutEvent does not count as leaving.
    const auto picked = [this](const QDate& ADate) {
        FPopup->hide();
        SetDate(ADate);
        setFocus(Qt::PopupFocusReason);
    };
    connect(FCalendar, &QCalendarWidget::clicked, this, picked);
    connect(FCalendar, &QCalendarWidget::activated, this, picked);
}

QDate TNullableDateEdit::DateFromText(const QString& AText)
{
    // The backreference \2 makes the second separator match the first, so "1999-03/15" is refused;
    // month and day take one or two digits.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})([-./])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString text = AText.trimmed();
    QRegularExpressionMatch match = separated.match(text);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
        // QDate gives an invalid date for an impossible day such as 1999-02-30, and a year below 1
        // is refused too, so either case returns null.
        return date.isValid() && date.year() >= 1 ? date : QDate();
    }
    // The eight-digit form: "19990315" splits as 1999, 03, 15.
    match = digits.match(text);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        return date.isValid() && date.year() >= 1 ? date : QDate();
    }
    return QDate();
}

void TNullableDateEdit::SetDate(const QDate& AValue)
{
    // Every invalid date is stored as the one null QDate, so all empty states compare equal below.
    const QDate value = AValue.isValid() ? AValue : QDate();
    const bool changed = value != FDate;
    FDate = value;
    // The text is rewritten even when the date is unchanged, so a short form such as "1999-3-5" is
    // shown as "1999-03-05".
    ShowDate();
    if (changed)
        emit DateChanged(FDate);
}

void TNullableDateEdit::Clear()
{
    SetDate(QDate());
}

QString TNullableDateEdit::text() const
{
    return FEdit->text();
}

bool TNullableDateEdit::HasAcceptableInput() const
{
    const QString text = FEdit->text().trimmed();
    return text.isEmpty() || DateFromText(text).isValid();
}

void TNullableDateEdit::ShowCalendar()
{
    // An empty editor opens the calendar on today.
    FCalendar->setSelectedDate(FDate.isValid() ? FDate : QDate::currentDate());
    FPopup->adjustSize();
    // Just below the editor, its left edge on the editor's left edge.
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
}

void TNullableDateEdit::TextEdited(const QString& AText)
{
    // Only a date in its whole form counts while it is typed: "1999-03-1" is on its way
    // to "1999-03-15", not the first of March. Short forms count when the user moves on.
    const QString text = AText.trimmed();
    if (text.isEmpty())
        SetValue(QDate());
    else if (const QDate date = DateFromText(text); date.isValid() && (text.size() == 10 || !text.contains(Separator)))
        SetValue(date);
    // Runs on every keystroke, so a text that is not yet a date, or never can be, shows red at
    // once.
    MarkText();
}

void TNullableDateEdit::SetValue(const QDate& AValue)
{
    // Unlike SetDate, leaves the text as it was typed and only records the date.
    if (AValue == FDate)
        return;
    FDate = AValue;
    emit DateChanged(FDate);
}

void TNullableDateEdit::ShowDate()
{
    const QString text = FDate.isValid() ? FDate.toString(DateFormat) : QString();
    // Compared first: setText would reset the caret and the undo history even for the same text.
    if (FEdit->text() != text)
        FEdit->setText(text);
    MarkText();
}

void TNullableDateEdit::MarkText()
{
    const bool acceptable = HasAcceptableInput();
    FEdit->setStyleSheet(acceptable ? QString() : QStringLiteral("QLineEdit { color: #c00000; }"));
    FEdit->setToolTip(
        acceptable ? QString() : QStringLiteral("Not a date: type year-month-day, for example 1999-03-15"));
}

bool TNullableDateEdit::CommitText()
{
    if (HasAcceptableInput()) {
        // "1999-3-5" is taken, and shown as the date it stands for.
        SetDate(DateFromText(FEdit->text()));
        return true;
    }
    // Keeps a nested call from raising a second warning while the first is shown.
    if (FRefusing)
        return false;
    FRefusing = true;
    const QString typed = FEdit->text().trimmed();
    // The kept date is shown again before the warning, so the typed text lives on only in the
    // message.
    ShowDate();
    TMessageService::Warning(
        QStringLiteral("'%1' is not a date. Type a date as year-month-day, for example 1999-03-15.").arg(typed), this);
    FRefusing = false;
    return false;
}

bool TNullableDateEdit::event(QEvent* AEvent)
{
    // Keys the text handles itself (Delete, Home, Ctrl+A ...) are not window shortcuts.
    if (AEvent->type() == QEvent::ShortcutOverride && FEdit->event(AEvent))
        return true;
    return QWidget::event(AEvent);
}

void TNullableDateEdit::keyPressEvent(QKeyEvent* AEvent)
{
    // The keypad flag is dropped so that Up and Down on the number pad count as plain keys.
    const Qt::KeyboardModifiers modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused text keeps Enter here, so a dialog's default button does not fire on a bad
        // date.
        if (!CommitText()) {
            AEvent->accept();
            return;
        }
        // Left unaccepted by the text, Enter goes on to the dialog's default button.
        FEdit->event(AEvent);
        return;
    case Qt::Key_F4:
        ShowCalendar();
        AEvent->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Alt+Down opens the calendar; Alt+Up falls through to the text.
        if (modifiers == Qt::AltModifier && AEvent->key() == Qt::Key_Down) {
            ShowCalendar();
            AEvent->accept();
            return;
        }
        if (modifiers == Qt::NoModifier) {
            const int step = AEvent->key() == Qt::Key_Up ? 1 : -1;
            // Up adds a day and Down takes one away; on an empty editor either gives today.
            // SetDate also rewrites the text.
            SetDate(FDate.isValid() ? FDate.addDays(step) : QDate::currentDate());
            AEvent->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Other keys, and Up and Down with modifiers, go to the text: it types them, moves the caret,
    // or leaves them unaccepted for the parent.
    FEdit->event(AEvent);
}

void TNullableDateEdit::keyReleaseEvent(QKeyEvent* AEvent)
{
    FEdit->event(AEvent);
}

void TNullableDateEdit::focusInEvent(QFocusEvent* AEvent)
{
    // Forwarded so that the inner text draws its caret and frame as focused even though it never
    // holds the focus itself.
    FEdit->event(AEvent);
    QWidget::focusInEvent(AEvent);
}

void TNullableDateEdit::focusOutEvent(QFocusEvent* AEvent)
{
    FEdit->event(AEvent);
    QWidget::focusOutEvent(AEvent);
    // Leaving for the calendar, another window or a hidden editor is not leaving the
    // date; moving on to another control is.
    const Qt::FocusReason reason = AEvent->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible())
        CommitText();
}

void TNullableDateEdit::inputMethodEvent(QInputMethodEvent* AEvent)
{
    FEdit->event(AEvent);
}

QVariant TNullableDateEdit::inputMethodQuery(Qt::InputMethodQuery AQuery) const
{
    // Answered by the text, so an input method places its window at the text's caret.
    return FEdit->inputMethodQuery(AQuery);
}

QSize TNullableDateEdit::sizeHint() const
{
    // Room for a whole date and the calendar button, as a date edit has.
    const QFontMetrics metrics(FEdit->font());
    // One average character beyond the ten of a date is added as slack.
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + metrics.averageCharWidth();
    QStyleOptionFrame option;
    option.initFrom(FEdit);
    option.lineWidth = FEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, FEdit);
    const QSize edit
        = FEdit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(textWidth + 4, metrics.height()), FEdit);
    const int height = qMax(edit.height(), FEdit->sizeHint().height());
    // The button is at least three quarters of the height wide: at a height of 24 pixels, 18.
    return { edit.width() + qMax(FButton->sizeHint().width(), height * 3 / 4), height };
}

QSize TNullableDateEdit::minimumSizeHint() const
{
    // The minimum equals the hint, so a layout never squeezes the editor below a whole date.
    return sizeHint();
}
