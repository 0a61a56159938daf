#include "platform/ui/NullableDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

TNullableDateEdit::TNullableDateEdit(QWidget* AParent)
    : QDateEdit(AParent)
{
    setObjectName(QStringLiteral("edtNullableDate"));
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setDate(QDate::currentDate());
    lineEdit()->clear();
    lineEdit()->setObjectName(QStringLiteral("edtNullableDateText"));
    calendarWidget()->setObjectName(QStringLiteral("calNullableDate"));
    // While empty the edit shows no text, so a date picked in the calendar would not
    // show either: take it explicitly.
    connect(calendarWidget(), &QCalendarWidget::clicked, this, &TNullableDateEdit::SetDate);
    connect(calendarWidget(), &QCalendarWidget::activated, this, &TNullableDateEdit::SetDate);
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& ADate) {
        // Emptying the text makes the spin box interpret "" as some date; that is
        // not a date the user chose.
        if (FSetting || (FNull && lineEdit()->text().isEmpty()))
            return;
        // Any date the user picks or types ends the empty state.
        const bool wasNull = FNull;
        FNull = false;
        if (wasNull)
            lineEdit()->setText(textFromDateTime(QDateTime(ADate, QTime())));
        emit DateChanged(ADate);
    });
}

QDate TNullableDateEdit::Date() const
{
    return FNull ? QDate() : date();
}

void TNullableDateEdit::SetDate(const QDate& AValue)
{
    if (!AValue.isValid()) {
        Clear();
        return;
    }
    const bool changed = FNull || date() != AValue;
    FSetting = true;
    FNull = false;
    setDate(AValue);
    lineEdit()->setText(textFromDateTime(QDateTime(AValue, QTime())));
    FSetting = false;
    if (changed)
        emit DateChanged(AValue);
}

void TNullableDateEdit::Clear()
{
    SetNull(true);
}

void TNullableDateEdit::SetNull(bool AValue)
{
    if (FNull == AValue && (!AValue || lineEdit()->text().isEmpty()))
        return;
    FNull = AValue;
    if (AValue) {
        FSetting = true;
        lineEdit()->clear();
        FSetting = false;
        emit DateChanged(QDate());
    } else {
        lineEdit()->setText(textFromDateTime(QDateTime(date(), QTime())));
    }
    update();
}

void TNullableDateEdit::keyPressEvent(QKeyEvent* AEvent)
{
    const bool clearKey = AEvent->key() == Qt::Key_Delete || AEvent->key() == Qt::Key_Backspace;
    if (clearKey && (FNull || lineEdit()->selectedText() == lineEdit()->text())) {
        SetNull(true);
        AEvent->accept();
        return;
    }
    if (FNull) {
        // The first key on an empty edit starts from today's date, fully selected, so
        // typing replaces it rather than editing invisible digits.
        const bool typing = !AEvent->text().isEmpty() && AEvent->text().at(0).isDigit();
        if (typing || AEvent->key() == Qt::Key_Up || AEvent->key() == Qt::Key_Down) {
            SetNull(false);
            lineEdit()->selectAll();
        }
    }
    QDateEdit::keyPressEvent(AEvent);
}

void TNullableDateEdit::mousePressEvent(QMouseEvent* AEvent)
{
    if (FNull) {
        // The calendar opens on today; the edit stays empty until a date is picked.
        FSetting = true;
        setDate(QDate::currentDate());
        FSetting = false;
        lineEdit()->clear();
    }
    QDateEdit::mousePressEvent(AEvent);
}

QString TNullableDateEdit::textFromDateTime(const QDateTime& ADateTime) const
{
    return FNull ? QString() : QDateEdit::textFromDateTime(ADateTime);
}

QValidator::State TNullableDateEdit::validate(QString& AInput, int& APos) const
{
    if (FNull && AInput.isEmpty())
        return QValidator::Acceptable;
    return QDateEdit::validate(AInput, APos);
}
