#include "platform/db/ZonelessDateTime.h"

#include <QRegularExpression>

QDateTime ZonelessDateTime(const QDate& ADate, const QTime& ATime)
{
    if (!ADate.isValid())
        return QDateTime();
    return QDateTime(ADate, ATime.isValid() ? ATime : QTime(0, 0), Qt::UTC);
}

QDateTime ZonelessDateTime(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime stamp = AValue.toDateTime();
        if (!stamp.isValid())
            return QDateTime();
        return stamp.timeSpec() == Qt::UTC ? stamp : ZonelessDateTime(stamp.date(), stamp.time());
    }
    case QMetaType::QDate:
        return ZonelessDateTime(AValue.toDate());
    case QMetaType::QString: {
        // Read apart as date and time: QDateTime::fromString would make a local time,
        // which does not exist inside a daylight-saving gap.
        static const QRegularExpression stampText(
            QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2})(?:[T ](\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?))?\\s*$"));
        const QRegularExpressionMatch match = stampText.match(AValue.toString());
        if (!match.hasMatch())
            break;
        const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
        const QString timeText = match.captured(2);
        const QTime time = timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, Qt::ISODateWithMs);
        if (!date.isValid() || !time.isValid())
            return QDateTime();
        return ZonelessDateTime(date, time);
    }
    default:
        break;
    }
    // Whatever else Qt can read as a date-time, taken at the wall-clock time it shows.
    const QDateTime other = AValue.toDateTime();
    return other.isValid() ? ZonelessDateTime(other.date(), other.time()) : QDateTime();
}
