/*
 * Compiles report texts with bracketed expressions into typed segments once, then evaluates them
 * for each band against a TReportContext, and keeps running sums and counts per scope. The
 * constructor scans the text, turns "[[" into a literal bracket, matches built-in names
 * case-insensitively, registers Sum and Count slots with a TReportAggregates, and resolves
 * dataset.field names through the source, throwing EReportError for anything it cannot resolve.
 * Evaluate joins the segments and formats each value by its type and the object's formats.
 * SortValue and NumberValue give typed values for a text that is a lone field or aggregate.
 * FormatReportNumber and ReportNumberDecimals read "#,##0.00"-style patterns.
 */
#include "platform/report/ReportEvaluator.h"

#include "platform/report/ReportTemplate.h"
#include "platform/ui/GridColumn.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// A single character from Unicode's private-use area. Evaluate writes it in place of the total
// while the context's TotalPages is 0.
const QString TReportExpressionText::TotalPagesMark = QString(QChar(0xE000));

namespace {

// dataset."FIELD" or dataset.FIELD
const QRegularExpression& FieldPattern()
{
    // Group 1 is the dataset name, group 2 a quoted field name and group 3 a bare one, with spaces
    // allowed around the dot and at both ends: ` ds . "UNIT PRICE" ` gives ds and UNIT PRICE. The
    // pattern is static, so it is compiled only once.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\.\s*(?:"([^"]+)"|([A-Za-z_][A-Za-z0-9_]*))\s*$)re"));
    return pattern;
}

} // namespace

// The new slot gets one zero for each current scope. The returned index is what an Aggregate
// segment stores in its Field member.
int TReportAggregates::Register(int AField)
{
    FFields.push_back(AField);
    FValues.emplace_back(size_t(FScopes), 0.0);
    return int(FFields.size()) - 1;
}

// Every slot is zeroed, so any totals gathered so far are lost; a count below 1 still keeps the
// report scope.
void TReportAggregates::SetScopes(int ACount)
{
    FScopes = qMax(1, ACount);
    for (std::vector<double>& values : FValues)
        values.assign(size_t(FScopes), 0.0);
}

// Zeroes the given scope and every deeper one. A negative value counts as 0. With scopes 0 to 3,
// ResetFrom(2) clears groups of levels 1 and 2 but keeps the report total and the level-0 group.
void TReportAggregates::ResetFrom(int AScope)
{
    for (std::vector<double>& values : FValues)
        for (size_t scope = size_t(qMax(0, AScope)); scope < values.size(); ++scope)
            values[scope] = 0;
}

// Each row is added to every scope at once, so the report total and the total of each open group
// rise together. A count slot adds 1 per row.
void TReportAggregates::Add(const IReportDataSource& ASource, int ARecord)
{
    for (size_t slot = 0; slot < FFields.size(); ++slot) {
        double add = 1;
        if (FFields[slot] >= 0) {
            const QVariant value = ASource.Value(ARecord, FFields[slot]);
            bool ok = false;
            add = value.isNull() ? 0 : value.toDouble(&ok);
            if (!ok)
                add = 0; // NULL and text that is no number add nothing
        }
        for (double& value : FValues[slot])
            value += add;
    }
}

// An out-of-range slot or scope gives an invalid QVariant, which FormatValue prints as nothing.
// Count slots come back as qlonglong, so they print as whole numbers and NumberValue reports them
// as whole; sums come back as double.
QVariant TReportAggregates::Value(int ASlot, int AScope) const
{
    if (ASlot < 0 || ASlot >= int(FValues.size()) || AScope < 0 || AScope >= FScopes)
        return QVariant();
    const double value = FValues[size_t(ASlot)][size_t(AScope)];
    if (FFields[size_t(ASlot)] < 0)
        return qlonglong(value);
    return value;
}

// The dataset part must equal the template's dataset name, ignoring case. The quoted field name
// wins when present, else the bare one is used. Without a source no field resolves, so the call
// throws.
int TReportExpressionText::FieldIndex(
    const QString& AExpression, const QString& ADataSetName, const IReportDataSource* ASource) const
{
    const QRegularExpressionMatch match = FieldPattern().match(AExpression);
    if (!match.hasMatch())
        throw EReportError(QStringLiteral("The report uses the unknown expression [%1].").arg(AExpression));
    if (match.captured(1).compare(ADataSetName, Qt::CaseInsensitive) != 0)
        throw EReportError(
            QStringLiteral("The report uses the dataset \"%1\", which it does not have (its dataset is \"%2\").")
                .arg(match.captured(1), ADataSetName));
    const QString fieldName = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
    const int field = ASource ? ASource->FieldIndex(fieldName) : -1;
    if (field < 0)
        throw EReportError(QStringLiteral("The report uses the field \"%1\", which the dataset \"%2\" does not have.")
                               .arg(fieldName, ADataSetName));
    return field;
}

TReportExpressionText::TReportExpressionText(const QString& AText, const QString& ADataSetName,
    const IReportDataSource* ASource, const QString& ANumberFormat, const QString& ADateFormat,
    TReportAggregates* AAggregates)
    : FNumberFormat(ANumberFormat)
    , FDateFormat(ADateFormat)
{
    // Plain characters gather in literal until an expression or the end. This way adjacent text
    // forms one segment and no empty literal is ever stored.
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty())
            FSegments.push_back({ TKind::Literal, literal, -1 });
        literal.clear();
    };
    int pos = 0;
    while (pos < AText.size()) {
        const QChar ch = AText.at(pos);
        if (ch != QLatin1Char('[')) {
            literal += ch;
            ++pos;
            continue;
        }
        // Only "[[" is an escape: "a[[b" yields "a[b". A "]" outside an expression is copied as an
        // ordinary character.
        if (pos + 1 < AText.size() && AText.at(pos + 1) == QLatin1Char('[')) {
            literal += ch;
            pos += 2;
            continue;
        }
        // The closing bracket is the first one outside double quotes.
        int end = pos + 1;
        // Tracking quotes lets a field such as [ds."A]B"] keep its bracket. If no closing bracket
        // is found, the error quotes the rest of the text from the opening bracket.
        bool quoted = false;
        while (end < AText.size() && (quoted || AText.at(end) != QLatin1Char(']'))) {
            if (AText.at(end) == QLatin1Char('"'))
                quoted = !quoted;
            ++end;
        }
        if (end >= AText.size())
            throw EReportError(QStringLiteral("The expression \"%1\" has no closing bracket.").arg(AText.mid(pos)));
        const QString expression = AText.mid(pos + 1, end - pos - 1).trimmed();
        pos = end + 1;
        flush();

        // A built-in matches only when the whole trimmed expression equals its name, ignoring
        // case, so "[ page ]" is Page but "[Page+1]" falls through to the field lookup and throws.
        static const std::vector<std::pair<QString, TKind>> builtIns {
            { QStringLiteral("Page"), TKind::Page },
            { QStringLiteral("TotalPages"), TKind::TotalPages },
            { QStringLiteral("Date"), TKind::Date },
            { QStringLiteral("Time"), TKind::Time },
            { QStringLiteral("Line"), TKind::Line },
            { QStringLiteral("Record"), TKind::RecordNo },
        };
        bool found = false;
        for (const auto& [name, kind] : builtIns) {
            if (expression.compare(name, Qt::CaseInsensitive) == 0) {
                FSegments.push_back({ kind, QString(), -1 });
                // This flag lets callers learn through UsesTotalPages that the text holds the
                // page-total mark until every page is laid out.
                FUsesTotalPages |= kind == TKind::TotalPages;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        // The capture runs from "Sum(" to the last ")", and FieldIndex must accept it, so only Sum
        // of a single dataset field works. Without AAggregates, Sum and Count fall through to
        // FieldIndex, which rejects both.
        static const QRegularExpression sum(
            QStringLiteral(R"re(^Sum\s*\((.*)\)$)re"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch sumMatch = sum.match(expression);
        const bool isCount = expression.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0;
        if (AAggregates && (isCount || sumMatch.hasMatch())) {
            const int field = isCount ? -1 : FieldIndex(sumMatch.captured(1), ADataSetName, ASource);
            // The summed field's display format goes with the slot, so the sum is printed like its
            // column. Count keeps no format.
            FSegments.push_back({ TKind::Aggregate, QString(), AAggregates->Register(field),
                field >= 0 && ASource ? ASource->DisplayFormat(field) : QString() });
            continue;
        }
        const int field = FieldIndex(expression, ADataSetName, ASource);
        FSegments.push_back({ TKind::Field, QString(), field });
    }
    flush();
}

// A blank result always counts as showing nothing. Otherwise the text shows nothing only if it has
// at least one field and every field formats blank. "No. [ds.NUMBER]" with a NULL NUMBER evaluates
// to "No. ", which is not blank, but its only field is empty, so this returns true. A text with no
// fields that is not blank returns false.
bool TReportExpressionText::ShowsNothing(const TReportContext& AContext, const QString& AEvaluated) const
{
    if (AEvaluated.trimmed().isEmpty())
        return true;
    bool hasField = false;
    for (const TSegment& segment : FSegments) {
        if (segment.Kind != TKind::Field)
            continue;
        hasField = true;
        if (AContext.Source && AContext.Record >= 0
            && !FormatValue(AContext.Source->Value(AContext.Record, segment.Field)).trimmed().isEmpty())
            return false;
    }
    return hasField;
}

QString TReportExpressionText::Evaluate(const TReportContext& AContext) const
{
    // A text with no expressions needs no context and is returned as it stands.
    if (FSegments.size() == 1 && FSegments.front().Kind == TKind::Literal)
        return FSegments.front().Literal;
    QString result;
    for (const TSegment& segment : FSegments) {
        switch (segment.Kind) {
        case TKind::Literal:
            result += segment.Literal;
            break;
        case TKind::Field:
            // Without a current record (Record -1) a field adds nothing to the text.
            if (AContext.Source && AContext.Record >= 0)
                result += FormatValue(AContext.Source->Value(AContext.Record, segment.Field),
                    AContext.Source->DisplayFormat(segment.Field));
            break;
        case TKind::Page:
            result += QString::number(AContext.Page);
            break;
        case TKind::TotalPages:
            result += AContext.TotalPages > 0 ? QString::number(AContext.TotalPages) : TotalPagesMark;
            break;
        case TKind::Date:
            // The date goes through FormatValue, so the object's date format applies. The time
            // always uses the locale's short form.
            result += FormatValue(AContext.Now.date());
            break;
        case TKind::Time:
            result += QLocale().toString(AContext.Now.time(), QLocale::ShortFormat);
            break;
        case TKind::Line:
            result += QString::number(AContext.Line);
            break;
        case TKind::RecordNo:
            result += QString::number(AContext.RecordNo);
            break;
        case TKind::Aggregate:
            if (AContext.Aggregates)
                result += FormatValue(AContext.Aggregates->Value(segment.Field, AContext.Scope), segment.DisplayFormat);
            break;
        }
    }
    return result;
}

// A lone field gives its raw value, so 9 sorts before 10 and dates sort by date; anything else
// sorts as text.
QVariant TReportExpressionText::SortValue(const TReportContext& AContext) const
{
    if (FSegments.size() == 1 && FSegments.front().Kind == TKind::Field)
        return AContext.Source && AContext.Record >= 0
            ? AContext.Source->Value(AContext.Record, FSegments.front().Field)
            : QVariant();
    return Evaluate(AContext);
}

// Only a single Field or Aggregate segment can give a value. A literal, a built-in, a missing
// record or missing aggregates leave the value invalid, so the type check below returns false.
bool TReportExpressionText::NumberValue(const TReportContext& AContext, double* AValue, bool* AWhole) const
{
    if (FSegments.size() != 1)
        return false;
    const TSegment& segment = FSegments.front();
    QVariant value;
    if (segment.Kind == TKind::Field && AContext.Source && AContext.Record >= 0)
        value = AContext.Source->Value(AContext.Record, segment.Field);
    else if (segment.Kind == TKind::Aggregate && AContext.Aggregates)
        value = AContext.Aggregates->Value(segment.Field, AContext.Scope);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        *AWhole = true;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        *AWhole = false;
        break;
    default:
        return false;
    }
    *AValue = value.toDouble();
    if (!std::isfinite(*AValue))
        return false;
    // The number is the one the text shows: a single-precision column's 12.3 reads as
    // 12.300000190734863, and sums gather such noise, but the text says "12.30".
    if (!*AWhole) {
        // The decimals come first from the object's number format, then from the display format of
        // the summed field or the field itself. Source is never null here, because a Field segment
        // only gets a valid value when Source is set. When no count of decimals is found, 15
        // significant digits are kept, so 12.300000190734863 becomes 12.3000001907349.
        int decimals = -1;
        if (!FNumberFormat.isEmpty())
            decimals = ReportNumberDecimals(FNumberFormat);
        else if (segment.Kind == TKind::Aggregate)
            decimals = GridFormatDecimals(segment.DisplayFormat, *AValue);
        else
            decimals = GridFormatDecimals(AContext.Source->DisplayFormat(segment.Field), *AValue);
        *AValue = decimals >= 0 ? QString::number(*AValue, 'f', decimals).toDouble()
                                : QString::number(*AValue, 'g', 15).toDouble();
    }
    return true;
}

// Invalid and NULL values give empty text. For fractional numbers the object's number format comes
// first, then the source's display format, then the locale with 15 significant digits and no group
// separator.
QString TReportExpressionText::FormatValue(const QVariant& AValue, const QString& ADisplayFormat) const
{
    if (!AValue.isValid() || AValue.isNull())
        return QString();
    switch (AValue.typeId()) {
    case QMetaType::QString:
        return AValue.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        // Whole numbers (years, quantities, counts) never take the decimals of a format
        // meant for the amounts beside them.
        return AValue.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        if (!FNumberFormat.isEmpty())
            return FormatReportNumber(AValue.toDouble(), FNumberFormat);
        if (!ADisplayFormat.isEmpty())
            return GridFormatFloat(ADisplayFormat, AValue.toDouble());
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(AValue.toDouble(), 'g', 15);
    }
    case QMetaType::QDate:
        return FDateFormat.isEmpty() ? QLocale().toString(AValue.toDate(), QLocale::ShortFormat)
                                     : AValue.toDate().toString(FDateFormat);
    case QMetaType::QDateTime: {
        const QDateTime value = AValue.toDateTime();
        if (!FDateFormat.isEmpty())
            return value.toString(FDateFormat);
        // A date-time at exactly midnight is taken as a bare date and printed without its time.
        if (value.time() == QTime(0, 0))
            return QLocale().toString(value.date(), QLocale::ShortFormat);
        return QLocale().toString(value, QLocale::ShortFormat);
    }
    case QMetaType::QTime:
        return QLocale().toString(AValue.toTime(), QLocale::ShortFormat);
    case QMetaType::QByteArray:
        return QString(); // binary data has no text
    default:
        return AValue.toString();
    }
}

// Counts the run of '0' or '#' right after the first point: "#,##0.00" gives 2, "0.0#" gives 2,
// and "#,##0" with no point gives 0.
int ReportNumberDecimals(const QString& APattern)
{
    const int point = APattern.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0)
        for (int i = point + 1;
             i < APattern.size() && (APattern[i] == QLatin1Char('0') || APattern[i] == QLatin1Char('#')); ++i)
            ++decimals;
    return decimals;
}

// A comma anywhere in the pattern turns the locale's group separator on, and its absence turns it
// off, whatever the locale's default is.
QString FormatReportNumber(double AValue, const QString& APattern)
{
    const int decimals = ReportNumberDecimals(APattern);
    QLocale locale;
    if (APattern.contains(QLatin1Char(',')))
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    else
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(AValue, 'f', decimals);
    // "-0.00" is not a value anybody wants to read.
    if (std::fabs(AValue) < 0.5 * std::pow(10.0, -decimals) && text.startsWith(locale.negativeSign()))
        text.remove(0, locale.negativeSign().size());
    return text;
}
