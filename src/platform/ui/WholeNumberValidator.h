#pragma once

#include <QValidator>

// Takes the text of a whole number from AMin to AMax as it is typed: digits, and a leading
// minus sign only where a value below zero may be typed; no sign otherwise, no group
// separators, no plus sign. A keystroke that makes the number leave the range (a fifth
// digit where 9999 is the highest) is refused. An empty text is acceptable: the value is
// empty. Blanks around the digits are not looked at, so a spin box's blank "empty" text
// takes a digit. No fixup: what cannot be typed never reaches the text.
//
// Plain value object besides its QObject parent; user-interface thread, as its editor.
class TWholeNumberValidator : public QValidator
{
public:
    TWholeNumberValidator(qint64 AMin, qint64 AMax, QObject* AParent = nullptr);

    State validate(QString& AInput, int& APos) const override;

    qint64 Min() const { return FMin; }
    qint64 Max() const { return FMax; }

private:
    qint64 FMin;
    qint64 FMax;
};
