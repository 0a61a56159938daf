/*
 * Stateless text, number, date and colour helpers. DateToIsoText writes its fields with
 * IntToZeroPadded, and IsoTextToDate reads them back from the same positions. The QColor overload
 * of IsLightColor packs its channels into the stored integer layout before testing them.
 */
#include "framework/TesFunctions.h"

#include "framework/TesSettings.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
bool IsAsciiDigit(QChar AChar)
{
    return AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9');
}

// Strict ASCII number, so that "1a" or " 12" are failures rather than partial reads.
bool ParseNumber(const QString& AText, int& AValue)
{
    if (!IsAllDigits(AText))
        return false;
    AValue = AText.toInt();
    return true;
}
} // namespace

QString IntToZeroPadded(qint64 AValue, int AWidth)
{
    QString Result = QString::number(AValue);
    // Example: 42 at width 5 gets three zeros in front, giving "00042"; a width of 0 or less adds
    // nothing.
    if (Result.size() < AWidth)
        Result.prepend(QString(AWidth - Result.size(), QLatin1Char('0')));
    return Result;
}

QString ExtractDigits(const QString& AText, bool AFirstRunOnly)
{
    QString Result;
    // Example: "A12-34" gives "1234", and with AFirstRunOnly gives "12", since a non-digit after a
    // collected digit ends the loop; letters before the first digit are skipped either way.
    for (const QChar Char : AText) {
        if (IsAsciiDigit(Char))
            Result.append(Char);
        else if (AFirstRunOnly && !Result.isEmpty())
            break;
    }
    return Result;
}

bool IsAllDigits(const QString& AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), IsAsciiDigit);
}

QString LeftTrimmed(const QString& AText, int ACount)
{
    if (ACount < 0)
        return AText.trimmed();
    return AText.left(ACount).trimmed();
}

QString StripLeadingArticle(const QString& AName, const QStringList& AOmitWords)
{
    // Only the text before the first blank is tested, so " The X" has an empty first word and is
    // only trimmed, to "The X".
    const qsizetype Blank = AName.indexOf(QLatin1Char(' '));
    if (Blank >= 0) {
        const QString FirstWord = AName.left(Blank);
        if (!FirstWord.isEmpty() && AOmitWords.contains(FirstWord, Qt::CaseInsensitive))
            return AName.mid(Blank + 1).trimmed();
    }
    return AName.trimmed();
}

QString StripLeadingArticle(const QString& AName)
{
    // Settings is checked on each call; with none, the name is only trimmed.
    return StripLeadingArticle(AName, Settings ? Settings->SortOmitWord : QStringList());
}

QString FormatByteSize(qint64 ABytes)
{
    static const char* const Units[] = { " bytes", " kb", " MB", " GB", " TB" };
    double Value = static_cast<double>(ABytes);
    int Unit = 0;
    // Each step divides by 1024 while the value exceeds 1000. For example, 1500 bytes becomes 1.46
    // in unit 1, giving "1.46 kb"; 1000 or less, negative counts included, stays in bytes.
    while (Value > 1000) {
        Value /= 1024;
        ++Unit;
    }
    if (Unit > 4)
        return QString();
    // The system's decimal separator, but no group separator: "1000.00", never "1,000.00".
    QLocale Locale = QLocale::system();
    Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
    return Locale.toString(Value, 'f', 2) + QLatin1String(Units[Unit]);
}

QString DateToIsoText(const QDate& ADate)
{
    if (!ADate.isValid())
        return QString();
    return IntToZeroPadded(ADate.year(), 4) + QLatin1Char('-') + IntToZeroPadded(ADate.month(), 2) + QLatin1Char('-')
        + IntToZeroPadded(ADate.day(), 2);
}

QDate IsoTextToDate(const QString& AText)
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    // A text too short for a field gives an empty or partial piece, which IsAllDigits rejects, so
    // the result is an invalid date.
    if (!ParseNumber(AText.mid(0, 4), Year) || !ParseNumber(AText.mid(5, 2), Month)
        || !ParseNumber(AText.mid(8, 2), Day))
        return QDate();
    // QDate rejects month 13, 30 February and the like by staying invalid.
    return QDate(Year, Month, Day);
}

double MaxOf3(double A, double B, double C)
{
    return std::max({ A, B, C });
}

double MinOf3(double A, double B, double C)
{
    return std::min({ A, B, C });
}

bool IsLightColor(quint32 AColor)
{
    // Channels are scaled by 256, so full white gives a lightness of 0.996, or 255 after the times
    // 256 below, and counts as light; pure red gives 127.5, which rounds to 128, is not above 128,
    // and counts as dark.
    const double Red = (AColor & 0xFF) / 256.0;
    const double Green = ((AColor >> 8) & 0xFF) / 256.0;
    const double Blue = ((AColor >> 16) & 0xFF) / 256.0;
    const double Lightness = (MaxOf3(Red, Green, Blue) + MinOf3(Red, Green, Blue)) / 2;
    // Half-way values round to even, so a lightness of exactly 128.5 counts as dark,
    // as it always did for the colours stored in users' settings.
    return std::nearbyint(Lightness * 256) > 128;
}

bool IsLightColor(const QColor& AColor)
{
    const QColor Rgb = AColor.toRgb();
    return IsLightColor(static_cast<quint32>(Rgb.red()) | (static_cast<quint32>(Rgb.green()) << 8)
        | (static_cast<quint32>(Rgb.blue()) << 16));
}
