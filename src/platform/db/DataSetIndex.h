#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

enum TFieldType : int;

// How an index compares. Local: nulls first in either direction, text without regard to
// case. Engine: as the database's ORDER BY orders the same rows of its case-insensitive
// Unicode columns, so that rows sorted here and rows sorted there agree: nulls first
// ascending and last descending, text by letters and accents and then by case (lower case
// first), trailing blanks ignored.
enum class TIndexOrder { Local, Engine };

// A named local index of a dataset: the order in which its rows are shown.
// Fields and descending fields are ";"-separated lists of field names, as the
// callers build them from their sort settings.
struct TIndexDef
{
    QString Name;
    QString Fields;
    QString DescFields;
    TIndexOrder Order = TIndexOrder::Local;
};

// Splits a ";"-separated field list into trimmed, non-empty names.
QStringList SplitFieldList(const QString& AFields);

// Three-way comparison of two values of one field, as every local index orders them:
// null before any value, text by one fixed case-insensitive collation (so the order does
// not depend on the machine's locale), numbers, dates and times by value.
int CompareFieldValues(TFieldType AType, const QVariant& ALeft, const QVariant& ARight);
// The same by the rules of AOrder (nulls still before any value).
int CompareFieldValues(TFieldType AType, const QVariant& ALeft, const QVariant& ARight, TIndexOrder AOrder);
