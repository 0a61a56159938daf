#include "platform/db/DataSetIndex.h"

#include "platform/db/DataSet.h"

#include <QCollator>
#include <QDateTime>

namespace {
// One collation for every index, whatever the machine's locale: case-insensitive,
// accents ordered next to their base letter. QCollator is not safe to share
// between threads, so each thread keeps its own.
const QCollator& IndexCollator()
{
    thread_local const QCollator Collator = [] {
        QCollator c { QLocale(QLocale::English, QLocale::UnitedStates) };
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return Collator;
}

template <typename T> int ThreeWay(const T& ALeft, const T& ARight)
{
    return ALeft < ARight ? -1 : (ARight < ALeft ? 1 : 0);
}
} // namespace

QStringList SplitFieldList(const QString& AFields)
{
    QStringList result;
    for (const QString& part : AFields.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            result << name;
    }
    return result;
}

int CompareFieldValues(TFieldType AType, const QVariant& ALeft, const QVariant& ARight)
{
    const bool leftNull = ALeft.isNull();
    const bool rightNull = ARight.isNull();
    if (leftNull || rightNull)
        return leftNull == rightNull ? 0 : (leftNull ? -1 : 1);
    switch (AType) {
    case ftString:
    case ftMemo:
    case ftUnknown: {
        const int c = IndexCollator().compare(ALeft.toString(), ARight.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case ftInteger:
    case ftLargeInt:
        return ThreeWay(ALeft.toLongLong(), ARight.toLongLong());
    case ftBoolean:
        return ThreeWay(ALeft.toBool(), ARight.toBool());
    case ftFloat:
        return ThreeWay(ALeft.toDouble(), ARight.toDouble());
    case ftDate:
        return ThreeWay(ALeft.toDate(), ARight.toDate());
    case ftTime:
        return ThreeWay(ALeft.toTime(), ARight.toTime());
    case ftDateTime:
        return ThreeWay(ALeft.toDateTime(), ARight.toDateTime());
    case ftBlob:
        return ThreeWay(ALeft.toByteArray(), ARight.toByteArray());
    }
    return 0;
}
