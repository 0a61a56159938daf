/*
 * Turns model values into the text grid cells show, and finds the model column that holds a field.
 * GridFormatFloat chooses a section of a Delphi-style format through SectionFor, which splits the
 * format at ";" outside quotes. FormatSection then has ParseSection locate that section's digit
 * pattern, formats the number through the default QLocale, and puts the literal text back around
 * it. GridFormatDecimals uses the same section choice and parse to report how many decimals a
 * value gets. GridDisplayText sends numbers with a display format through GridFormatFloat.
 */
#include "platform/ui/GridColumn.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

bool IsPatternChar(QChar AChar)
{
    return AChar == QLatin1Char('0') || AChar == QLatin1Char('#') || AChar == QLatin1Char(',')
        || AChar == QLatin1Char('.');
}

// Text in single or double quotes is literal, so that a currency symbol such as "Rs."
// can follow a number without its "." being read as a decimal point. Returns the
// section with the quotes removed and, per character, whether it came from a quote.
QString Unquote(const QString& ASection, QVector<bool>& AQuoted)
{
    QString text;
    AQuoted.clear();
    QChar quote;
    for (const QChar c : ASection) {
        // A quote opens only outside another quote, so the other kind of quote mark inside it
        // stays literal; a quote never closed makes the rest of the section literal.
        if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\''))) {
            quote = c;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else {
            text.append(c);
            AQuoted.append(!quote.isNull());
        }
    }
    return text;
}

// A section's digit pattern: from the first to the last of "0#,." outside quotes; what
// stands around it is literal text.
struct TSectionPattern
{
    QString Section; // unquoted
    int First = -1; // -1: the section has no digits
    int Last = -1;
    QString Pattern;
    int Point = -1;
    int MinDecimals = 0;
    int MaxDecimals = 0;
};

TSectionPattern ParseSection(const QString& ASection)
{
    TSectionPattern result;
    QVector<bool> quoted;
    result.Section = Unquote(ASection, quoted);
    const QString& section = result.Section;
    // Only unquoted pattern characters move First and Last. In the section `0.00" Rs."` the span
    // ends at the last "0", and the quoted "." stays literal text.
    for (int i = 0; i < section.size(); ++i) {
        if (!quoted.at(i) && IsPatternChar(section.at(i))) {
            if (result.First < 0)
                result.First = i;
            result.Last = i;
        }
    }
    if (result.First < 0)
        return result;
    result.Pattern = section.mid(result.First, result.Last - result.First + 1);
    result.Point = result.Pattern.indexOf(QLatin1Char('.'));
    if (result.Point >= 0) {
        // Only "0" and "#" after the point are counted: "0.0#" gives MinDecimals 1 and MaxDecimals
        // 2.
        for (int i = result.Point + 1; i < result.Pattern.size(); ++i) {
            if (result.Pattern.at(i) == QLatin1Char('0')) {
                ++result.MinDecimals;
                ++result.MaxDecimals;
            } else if (result.Pattern.at(i) == QLatin1Char('#')) {
                ++result.MaxDecimals;
            }
        }
    }
    return result;
}

QString FormatSection(const QString& ASection, double AValue)
{
    const TSectionPattern parsed = ParseSection(ASection);
    const QString& section = parsed.Section;
    if (parsed.First < 0)
        return section;
    const int first = parsed.First, last = parsed.Last;
    const QString& pattern = parsed.Pattern;
    const bool grouping = pattern.contains(QLatin1Char(','));
    const int point = parsed.Point;
    const int minDecimals = parsed.MinDecimals, maxDecimals = parsed.MaxDecimals;
    const QString intPart = point >= 0 ? pattern.left(point) : pattern;
    const int minIntDigits = intPart.count(QLatin1Char('0'));

    QLocale locale;
    // Without a "," in the pattern, the locale is told to leave out its group separator.
    if (!grouping)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The value is rounded to MaxDecimals first, then zeros beyond MinDecimals are trimmed. With
    // "0.##", 2.5 gives "2.50" and then "2.5"; 2.0 gives "2.00", and once no decimals are left the
    // bare point goes too, giving "2".
    QString text = locale.toString(AValue, 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        const QChar dp = locale.decimalPoint().at(0);
        int keep = text.size();
        int decimals = maxDecimals;
        while (decimals > minDecimals && text.at(keep - 1) == QLatin1Char('0')) {
            --keep;
            --decimals;
        }
        if (decimals == 0 && text.at(keep - 1) == dp)
            --keep;
        text.truncate(keep);
    }
    // With no "0" before the point, a lone leading zero is dropped: "#.00" shows 0.5 as ".50". A
    // negative text starts with its sign, so it keeps the zero.
    if (minIntDigits == 0 && std::fabs(AValue) < 1.0 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    // Literal text keeps its place around the digits: the section `0.00" Rs."` shows 5 as "5.00
    // Rs.".
    return section.left(first) + text + section.mid(last + 1);
}

// Splits a format into its sections at the ";" outside quotes.
QStringList SplitSections(const QString& AFormat)
{
    // The list starts with one empty section, so an empty format yields one empty section, and
    // ";;" yields empty ones that SectionFor passes over.
    QStringList sections(QString {});
    QChar quote;
    for (const QChar c : AFormat) {
        if (quote.isNull() && c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        if (quote.isNull() && (c == QLatin1Char('"') || c == QLatin1Char('\'')))
            quote = c;
        else if (!quote.isNull() && c == quote)
            quote = QChar();
        // Quote marks are kept in the section for Unquote to handle later.
        sections.last().append(c);
    }
    return sections;
}

// The section of AFormat that shows AValue, and the value it shows (a negative section
// carries its own sign).
QString SectionFor(const QString& AFormat, double& AValue)
{
    const QStringList sections = SplitSections(AFormat);
    // Zero takes the third section only when it exists and is not empty. Otherwise zero falls to
    // the positive section, as a negative value does when the second section is empty, and then
    // the locale's minus sign shows. For example, ",0;(,0)" shows -3 as "(3)".
    if (AValue == 0.0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        AValue = 0.0; // never "-0"
        return sections.at(2);
    }
    if (AValue < 0.0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        AValue = -AValue;
        return sections.at(1);
    }
    return sections.at(0);
}

} // namespace

QString GridFormatFloat(const QString& AFormat, double AValue)
{
    // The "g" format with 15 significant digits shows the value without a fixed count of decimals.
    if (AFormat.isEmpty())
        return QLocale().toString(AValue, 'g', 15);
    const QString section = SectionFor(AFormat, AValue);
    return FormatSection(section, AValue);
}

int GridFormatDecimals(const QString& AFormat, double AValue)
{
    if (AFormat.isEmpty())
        return -1;
    // AValue is a copy here, so SectionFor's sign change serves only to choose the section.
    const TSectionPattern parsed = ParseSection(SectionFor(AFormat, AValue));
    return parsed.First < 0 ? -1 : parsed.MaxDecimals;
}

QString GridDisplayText(const TGridColumn& AColumn, const QVariant& AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QString();
    switch (AColumn.EditorKind) {
    case TGridEditorKind::Picture:
    case TGridEditorKind::CheckBox:
        return QString();
    default:
        break;
    }
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Integers pass through the format as doubles.
        if (!AColumn.DisplayFormat.isEmpty())
            return GridFormatFloat(AColumn.DisplayFormat, AValue.toDouble());
        return AValue.toString();
    case QMetaType::QDate:
        return AValue.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime stamp = AValue.toDateTime();
        // Any date-time at exactly midnight shows as its date alone.
        if (stamp.time() == QTime(0, 0))
            return stamp.date().toString(Qt::ISODate);
        return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString();
    default:
        return AValue.toString();
    }
}

int GridModelColumn(const QAbstractItemModel* AModel, const QString& AFieldName)
{
    if (!AModel || AFieldName.isEmpty())
        return -1;
    // A dataset model answers through its own field lookup; any other model is searched by header.
    if (const auto* dataSetModel = qobject_cast<const TDataSetModel*>(AModel))
        return dataSetModel->ColumnOf(AFieldName);
    const int count = AModel->columnCount();
    // Every column's UserRole header is tried before any DisplayRole header, so a UserRole match
    // in a later column wins over a display-text match in an earlier one.
    for (int role : { int(Qt::UserRole), int(Qt::DisplayRole) }) {
        for (int c = 0; c < count; ++c) {
            if (AModel->headerData(c, Qt::Horizontal, role).toString().compare(AFieldName, Qt::CaseInsensitive) == 0)
                return c;
        }
    }
    return -1;
}
