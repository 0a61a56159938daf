/*
 * Wraps text in single quotes, doubling each inner quote: it's becomes 'it''s'.
 */
#include "platform/QuotedStr.h"

QString QuotedStr(const QString& AText)
{
    return QLatin1Char('\'') + QString(AText).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}
