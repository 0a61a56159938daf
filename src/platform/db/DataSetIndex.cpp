#include "platform/db/DataSetIndex.h"

#include "platform/db/DataSet.h"

#include <QCollator>
#include <QDateTime>
#include <QScopeGuard>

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

// The engine's ORDER BY over a case-insensitive Unicode column: its sort keys keep the
// difference of case that its comparisons ignore, so case decides between texts that are
// otherwise equal.
const QCollator& EngineCollator()
{
    thread_local const QCollator Collator = [] {
        QCollator c { QLocale(QLocale::English, QLocale::UnitedStates) };
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return Collator;
}

// The engine pads the shorter of two texts with blanks, so trailing blanks never count.
QStringView WithoutTrailingBlanks(const QString& AText)
{
    qsizetype size = AText.size();
    while (size > 0 && AText.at(size - 1) == QLatin1Char(' '))
        --size;
    return QStringView(AText).left(size);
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

int CompareFieldValues(TFieldType AType, const QVariant& ALeft, const QVariant& ARight, TIndexOrder AOrder)
{
    if (AOrder == TIndexOrder::Engine && (AType == ftString || AType == ftMemo || AType == ftUnknown) && !ALeft.isNull()
        && !ARight.isNull()) {
        const QString left = ALeft.toString();
        const QString right = ARight.toString();
        const int c = EngineCollator().compare(WithoutTrailingBlanks(left), WithoutTrailingBlanks(right));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareFieldValues(AType, ALeft, ARight);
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

// ---------------------------------------------------------------------------
// Filter, indexes, order

bool TDataSet::Accepts(TRow* ARow)
{
    if (!FFiltered || !FFilter)
        return true;
    const TRow* saved = FFilterRow;
    FFilterRow = ARow;
    const auto restore = qScopeGuard([&] { FFilterRow = saved; });
    try {
        return FFilter(*this);
    } catch (const std::exception& e) {
        // The filter runs while the views are being rebuilt, where an exception would
        // leave them half-told; a row the filter cannot judge stays visible.
        qWarning("%s: the filter failed on a row: %s", qPrintable(Name()), e.what());
        return true;
    }
}

void TDataSet::SetFilter(TFilterPredicate APredicate)
{
    FFilter = std::move(APredicate);
    if (FFiltered && Active()) {
        FFiltered = false;
        SetFiltered(true);
    }
}

void TDataSet::SetFiltered(bool AValue)
{
    if (AValue == FFiltered)
        return;
    if (Active())
        CheckBrowseMode();
    FFiltered = AValue;
    if (!Active())
        return;
    const TBookmark keep = GetBookmark();
    const TRow* before = CurrentRecord();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    RebuildView(keep);
    if (notify)
        emit EndResetRows();
    // Like any change of the shown rows, this starts again at the first row. Another row
    // at the same position is another current row all the same.
    const int at = FCurrent;
    First();
    if (FCurrent == at && CurrentRecord() != before && FDisableCount == 0)
        emit CurrentRowChanged(FCurrent);
}

bool TDataSet::RowLess(const TRow* ALeft, const TRow* ARight) const
{
    for (int i = 0; i < FIndexFields.size(); ++i) {
        const int f = FIndexFields[i];
        const QVariant& l = ALeft->Current[f];
        const QVariant& r = ARight->Current[f];
        int c = CompareFieldValues(FFields[f]->DataType(), l, r, FIndexOrder);
        // Locally nulls come first in either direction; the engine turns them round with
        // the values, so that they come last when descending.
        if (FIndexDesc[i] && (FIndexOrder == TIndexOrder::Engine || (!l.isNull() && !r.isNull())))
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return ALeft->Order < ARight->Order;
}

void TDataSet::RebuildView(TBookmark AKeep)
{
    FView.clear();
    for (auto& row : FRows) {
        if (row->Status != usDeleted && Accepts(row.get()))
            FView.push_back(row.get());
    }
    if (!FIndexFields.isEmpty())
        std::stable_sort(FView.begin(), FView.end(), [this](const TRow* a, const TRow* b) { return RowLess(a, b); });
    int pos = -1;
    for (int r = 0; r < int(FView.size()) && AKeep; ++r) {
        if (FView[r]->Id == AKeep)
            pos = r;
    }
    if (pos < 0 && !FView.empty())
        pos = 0;
    FCurrent = pos;
    FEof = FBof = FView.empty();
}

void TDataSet::Reposition(TRow* ARow)
{
    const int from = CurrentRecord() == ARow ? FCurrent : ViewIndexOf(ARow);
    if (from < 0)
        return;
    if (!Accepts(ARow)) {
        RemoveViewRow(from);
        SetCurrentNear(from, false);
        return;
    }
    if (FIndexFields.isEmpty())
        return;
    // Binary search over the view as if the row were not in it (posts one at a
    // time in bulk stay cheap), then one rotation moves it.
    const int others = int(FView.size()) - 1;
    auto other = [&](int AIndex) { return FView[AIndex < from ? AIndex : AIndex + 1]; };
    int low = 0;
    int high = others;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (RowLess(other(middle), ARow))
            low = middle + 1;
        else
            high = middle;
    }
    const int to = low;
    if (to == from)
        return;
    const bool notify = Notifying();
    // Qt counts the destination before the move: one further down when moving down.
    if (notify)
        emit BeginMoveRow(from, to > from ? to + 1 : to);
    if (to > from)
        std::rotate(FView.begin() + from, FView.begin() + from + 1, FView.begin() + to + 1);
    else
        std::rotate(FView.begin() + to, FView.begin() + from, FView.begin() + from + 1);
    if (notify)
        emit EndMoveRow();
    FCurrent = -1;
    SetCurrent(to, false);
}

void TDataSet::AddIndex(const QString& AName, const QString& AFields, const QString& ADescFields, TIndexOrder AOrder)
{
    if (AName.trimmed().isEmpty())
        throw EDataSetError(QStringLiteral("%1: An index needs a name.").arg(Name()));
    for (TIndexDef& def : FIndexes) {
        if (def.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            def.Fields = AFields;
            def.DescFields = ADescFields;
            def.Order = AOrder;
            if (def.Name.compare(FIndexName, Qt::CaseInsensitive) == 0 && Active())
                SetIndexName(FIndexName);
            return;
        }
    }
    FIndexes.append(TIndexDef { AName, AFields, ADescFields, AOrder });
}

void TDataSet::DeleteIndex(const QString& AName)
{
    for (int i = 0; i < FIndexes.size(); ++i) {
        if (FIndexes[i].Name.compare(AName, Qt::CaseInsensitive) == 0) {
            FIndexes.removeAt(i);
            if (AName.compare(FIndexName, Qt::CaseInsensitive) == 0)
                SetIndexName(QString());
            return;
        }
    }
}

bool TDataSet::HasIndex(const QString& AName) const
{
    return std::any_of(FIndexes.begin(), FIndexes.end(),
        [&](const TIndexDef& d) { return d.Name.compare(AName, Qt::CaseInsensitive) == 0; });
}

void TDataSet::ResolveIndex(const QString& AName)
{
    FIndexFields.clear();
    FIndexDesc.clear();
    FIndexName.clear();
    FIndexOrder = TIndexOrder::Local;
    if (AName.isEmpty())
        return;
    const auto def = std::find_if(FIndexes.begin(), FIndexes.end(),
        [&](const TIndexDef& d) { return d.Name.compare(AName, Qt::CaseInsensitive) == 0; });
    if (def == FIndexes.end())
        throw EDataSetError(QStringLiteral("%1: Index '%2' not found.").arg(Name(), AName));
    QVector<int> fields;
    QVector<bool> desc;
    const QStringList descNames = SplitFieldList(def->DescFields);
    for (const QString& name : SplitFieldList(def->Fields)) {
        fields << FieldByName(name)->Index();
        desc << descNames.contains(name, Qt::CaseInsensitive);
    }
    FIndexName = def->Name;
    FIndexFields = fields;
    FIndexDesc = desc;
    FIndexOrder = def->Order;
}

void TDataSet::SetIndexName(const QString& AName)
{
    if (!Active()) {
        // A closed query has no fields yet: the index is resolved at open.
        if (!AName.isEmpty() && !HasIndex(AName))
            throw EDataSetError(QStringLiteral("%1: Index '%2' not found.").arg(Name(), AName));
        FIndexName = AName;
        return;
    }
    CheckBrowseMode();
    const QString previous = FIndexName;
    try {
        ResolveIndex(AName);
    } catch (...) {
        ResolveIndex(previous);
        throw;
    }
    const TBookmark keep = GetBookmark();
    const bool notify = Notifying();
    if (notify)
        emit BeginResetRows();
    RebuildView(keep);
    if (notify)
        emit EndResetRows();
}
