#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// The program's one date editor: a text that takes a date as it is typed, a drop-down
// calendar, and an empty state that reads as a null QDate.
//
// Typed text is plain text, year-month-day ("1999-03-15"; also "1999-3-5", "1999/03/15",
// "1999.03.15" or "19990315"). Whenever the text is a whole date it is the editor's date;
// an emptied text empties it. A text that is no date yet (a partial or impossible date)
// changes nothing and is shown in red; when the user leaves the editor or presses Enter
// with such a text, the editor says so and shows its date again. Letters are not taken.
// Up and Down step a day (from today on an empty editor); Alt+Down or F4 opens the
// calendar. Signals DateChanged with the new date, null when emptied.
//
// The editor keeps the focus and hands keys to its inner text, as Qt's spin boxes do, so
// item views and dialogs see its keys. User-interface thread only.
class TNullableDateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TNullableDateEdit(QWidget* AParent = nullptr);

    // Null when empty.
    QDate Date() const { return FDate; }
    void SetDate(const QDate& AValue);
    bool IsNull() const { return !FDate.isValid(); }
    void Clear();

    // The text shown.
    QString text() const;
    // Whether the text shown is empty or a whole date.
    bool HasAcceptableInput() const;
    QLineEdit* lineEdit() const { return FEdit; }
    QCalendarWidget* calendarWidget() const { return FCalendar; }
    void ShowCalendar();
    // Takes the typed text as the user leaving the editor does: its date, or a refusal in
    // words that puts the editor's date back (false). Readers that may run before the
    // focus leaves (an item view taking its editor's value) call it first.
    bool CommitText();

    // The date a typed text stands for; null for an empty text or one that is no date.
    static QDate DateFromText(const QString& AText);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DateChanged(const QDate& ADate);

protected:
    bool event(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void keyReleaseEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void inputMethodEvent(QInputMethodEvent* AEvent) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery AQuery) const override;

private:
    void TextEdited(const QString& AText);
    void SetValue(const QDate& AValue);
    void ShowDate();
    void MarkText();

    QLineEdit* FEdit;
    QToolButton* FButton;
    QFrame* FPopup;
    QCalendarWidget* FCalendar;
    QDate FDate;
    bool FRefusing = false;
};
