#pragma once

#include <QDateEdit>

// A date edit that can also be empty: the empty state shows no text and reads as a
// null QDate. Delete or Backspace with the whole text selected (or on an empty edit)
// empties it; picking or typing a date fills it again. Signals DateChanged with the
// new date, null when emptied. User-interface thread only.
class TNullableDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TNullableDateEdit(QWidget* AParent = nullptr);

    // Null when empty.
    QDate Date() const;
    void SetDate(const QDate& AValue);
    bool IsNull() const { return FNull; }
    void Clear();

signals:
    void DateChanged(const QDate& ADate);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    QString textFromDateTime(const QDateTime& ADateTime) const override;
    QValidator::State validate(QString& AInput, int& APos) const override;

private:
    void SetNull(bool AValue);
    bool FNull = true;
    bool FSetting = false;
};
