/*
 * Accepts whole numbers within FMin..FMax as they are typed. While the text can still grow into a
 * value in range it reports Intermediate, and Invalid once it cannot.
 */
#include "platform/ui/WholeNumberValidator.h"

namespace {
// More digits than a qint64 can hold are never a value.
constexpr int MaxDigits = 18;
} // namespace

TWholeNumberValidator::TWholeNumberValidator(qint64 AMin, qint64 AMax, QObject* AParent)
    : QValidator(AParent)
    , FMin(AMin)
    , FMax(AMax)
{ }

QValidator::State TWholeNumberValidator::validate(QString& AInput, int&) const
{
    const QString text = AInput.trimmed();
    // An empty field is accepted, so the field can be left blank.
    if (text.isEmpty())
        return Acceptable;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative && FMin >= 0)
        return Invalid;
    const QString digits = negative ? text.mid(1) : text;
    // A lone "-" is Intermediate, because digits may still follow it.
    if (digits.isEmpty())
        return Intermediate;
    if (digits.size() > MaxDigits)
        return Invalid;
    for (const QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return Invalid;
    const qint64 value = negative ? -digits.toLongLong() : digits.toLongLong();
    if (value >= FMin && value <= FMax)
        return Acceptable;
    // Another digit only takes a number further from zero.
    if ((value > 0 && value > FMax) || (value < 0 && value < FMin))
        return Invalid;
    return Intermediate;
}
