#pragma once

#include "platform/QuotedStr.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

// Small text, number and date routines that every area of the program shares.
// Free functions without state; safe on any thread.

// QuotedStr, the one quoting rule, comes with these routines.

// The decimal text of AValue right-aligned in AWidth characters with the blanks turned
// into "0". A wider number comes back whole; a negative one keeps its sign after the
// zeros (-5 at width 3 gives "0-5"), which is how the catalogue keys were always built.
QString IntToZeroPadded(qint64 AValue, int AWidth);

// The characters 0 to 9 of AText in order. With AFirstRunOnly only the first unbroken run
// of them (catalogue-number sort keys use that). Other scripts' digits are not digits here:
// the keys are compared as ASCII numbers by the database.
QString ExtractDigits(const QString& AText, bool AFirstRunOnly = false);

// True when AText is not empty and holds only the characters 0 to 9.
bool IsAllDigits(const QString& AText);

// The first ACount characters of AText, trimmed; a negative count takes the whole text.
QString LeftTrimmed(const QString& AText, int ACount);

// The sort text of a name or series: a leading word from AOmitWords (compared without
// regard to case, followed by a blank) is dropped, the rest trimmed. "The Penny Black"
// sorts as "Penny Black"; "Theatre Royal" and a lone "The" stay as they are.
// Callers upper-case the first character themselves.
QString StripLeadingArticle(const QString& AName, const QStringList& AOmitWords);
// The same with the words of Settings.SortOmitWord (none while there is no Settings).
QString StripLeadingArticle(const QString& AName);

// A byte count as "0.99 kb", "1000.00 bytes", "1.00 MB" ... with two decimals in the
// system's number format; empty from 1000 TB on.
QString FormatByteSize(qint64 ABytes);

// "yyyy-mm-dd"; empty text for the "no date" value (an invalid QDate).
QString DateToIsoText(const QDate& ADate);

// Reads the year from characters 1-4, the month from 6-7 and the day from 9-10.
// Anything that does not make a real date gives the "no date" value, an invalid QDate,
// which callers test with isValid(). Never throws.
QDate IsoTextToDate(const QString& AText);

double MaxOf3(double A, double B, double C);
double MinOf3(double A, double B, double C);

// Whether a colour counts as light (HSL lightness above one half); used to pick a
// readable text colour on top of it. AColor holds red in the low byte, then green,
// then blue, as colours are stored in the settings files.
bool IsLightColor(quint32 AColor);
bool IsLightColor(const QColor& AColor);
