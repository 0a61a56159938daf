#pragma once

#include <QString>

class QObject;
class TDataSet;

// The three count lists of the search-parameter dialog (countries, keywords, issue
// years, each value with the number of catalogue records behind it) and how a
// parameter-count reply fills them. User-interface thread, like the lists.

enum class TNimboCountKind { nckCountry, nckKeyword, nckYear };

// Name of the local index each list is shown in.
inline const QString NimboCountSortIndex = QStringLiteral("SortFields");

// A new, closed in-memory list named AName with the fields of its kind.
TDataSet* CreateNimboCountList(QObject* AOwner, const QString& AName, TNimboCountKind AKind);

// Fills AList with the records of APart (a bracketed list): opened and emptied first,
// records with too few fields, without an identifier or with a count that is not a
// whole number skipped, then shown in "SORT; NAME_COUNT" order (NAME_COUNT descending for
// years, newest first). Returns the number of records skipped.
int FillNimboCountList(TDataSet* AList, const QString& APart, TNimboCountKind AKind);

// The halves of a two-list reply: up to and including its first "|" (empty when it has
// none), and from that "|" on (the whole reply when it has none).
QString NimboReplyFirstPart(const QString& AReply);
QString NimboReplySecondPart(const QString& AReply);

// The identifier of the year entry that stands for the records without an issue year.
bool IsNimboUnknownYear(const QString& AId, const QString& ANameCount);
