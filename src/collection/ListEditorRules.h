#pragma once

#include <QString>
#include <QVector>

// The rules of the list editors (statuses, countries, keywords) as plain functions, so
// that they are tested without windows or datasets. Positions count from 1 within one
// level of the status tree (all groups, or the statuses of one group) and stay dense.

enum class TMoveKind { mkFirst, mkUp, mkDown, mkLast };

// The position a move of the row at AOld leads to, in a level whose positions are
// APositions (in any order). AOld itself when the row is already at that end.
int MoveTargetPosition(const QVector<int>& APositions, int AOld, TMoveKind AKind);

// A row's position after the row at AOld moved to ANew (the moved row gets ANew; the rows
// between shift by one towards AOld's place; the others keep theirs).
int PositionAfterMove(int APos, int AOld, int ANew);
// A row's position after a new row was inserted at AAt (the followers move up by one).
int PositionAfterInsert(int APos, int AAt);
// A row's position after the row at AGone was deleted (the gap closes).
int PositionAfterDelete(int APos, int AGone);
// The position of a row added at the end of a level: one past the largest, 1 when empty.
int AppendPosition(const QVector<int>& APositions);

// The deleted-status list "7,8,9" with AId appended ("," only after a non-blank list).
QString AppendDeletedId(const QString& AIds, qint64 AId);
// The statement that removes the record links of the deleted statuses, kept to the letter.
QString DeleteStatusLinksSql(const QString& AIds);

// Country and keyword names: the name box holds at most the column's size, a name is
// stored trimmed and two names are the same regardless of letter case.
struct TListEntry
{
    qint64 Key = 0; // the row, as the caller identifies it
    QString Name;
};

enum class TNameMatch {
    nmNone, // no entry has that name
    nmSelf, // only the entry ASelf has it (a rename to its own name, maybe in other case)
    nmOther // another entry has it
};

TNameMatch FindListName(const QVector<TListEntry>& AEntries, const QString& AName, qint64 ASelf = -1);

// The column size that limits a name box: AFieldSize when known, else the size of the
// NAME columns of the list tables.
int NameLengthLimit(int AFieldSize);
constexpr int ListNameSize = 150;

// The statements that keep records in step with a list save; values are bound.
QString RenameCountryInRecordsSql(); // sets COU_NAME of every record of one country
QString CountryInUseSql(); // a row when a record refers to the country
QString DeleteKeywordLinksSql(); // removes the record links of one keyword
