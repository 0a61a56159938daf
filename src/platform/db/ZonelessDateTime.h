#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

// Firebird TIMESTAMP columns hold a wall-clock date and time without a zone. Kept as
// local time, a stored value that falls into a daylight-saving gap (02:30 on the day
// clocks go forward) would be an invalid date-time and read as empty, and one in the
// doubled hour could shift. Every timestamp the dataset layer holds is therefore a
// QDateTime in UTC whose date() and time() are the stored wall-clock values: no zone
// conversion happens on the way in or out, and values compare as they are stored.
//
// Pure functions, any thread.

// The zoneless value of ADate at ATime (midnight when ATime is null).
QDateTime ZonelessDateTime(const QDate& ADate, const QTime& ATime = QTime(0, 0));

// The zoneless value of a QDateTime (its wall-clock date and time as it shows them), a
// QDate (midnight) or an ISO text ("2021-03-28 02:30:00", "2021-03-28T02:30", a date
// alone). An invalid QDateTime when AValue holds none of them.
QDateTime ZonelessDateTime(const QVariant& AValue);
