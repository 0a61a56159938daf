#pragma once

#include "data/DataModuleVeloraTemp.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class TDMVeloraList;

// What the parse of a record packet needs from the open collection, copied once on
// the user-interface thread: the system countries and keywords by catalogue number,
// the catalogue numbers the collection already holds and the words that sort texts
// leave out. Plain values, so the search worker reads them without touching a dataset.
struct TNimboLookupSnapshot
{
    struct TCountry
    {
        int Id = 0;
        QString Name;
    };
    QHash<qint64, TCountry> Countries; // by UNIQUE_NUMBER
    QHash<qint64, QString> Keywords; // NAME by UNIQUE_NUMBER
    QSet<qint64> CollectionNumbers;
    QStringList OmitWords;

    // Copies the system countries and keywords of AList (opening them when closed),
    // the omitted sort words of Settings and ACollectionNumbers. The lists' current
    // rows and their views stay as they were. User-interface thread only.
    static TNimboLookupSnapshot Take(TDMVeloraList* AList, const QSet<qint64>& ACollectionNumbers);
};

// One packet read: the rows it gives and what had to be left out of it.
struct TNimboPacket
{
    QVector<TImportStampRow> Rows;
    // Records that could not be used: too few fields, or no catalogue number the
    // collection can store (none at all, or one that is not a whole number).
    int Skipped = 0;
    // Records kept with a value the service sent changed on the way in: cut to its
    // column, or left out because it cannot be read or stored (FitKeywordIds's numbers too).
    int Changed = 0;
    // Keyword numbers left out because the whole list does not fit KEYWORDS_ID.
    int KeywordIdsDropped = 0;
};

// Number of fields a packet record carries; further fields are ignored.
constexpr int NimboPacketFieldCount = 24;

// Turns the fields of one packet record (Base64 texts) into a row of
// cdsImportStampData. Returns false, leaving ARow as it was, for a record that cannot
// be used: one without a catalogue number the collection can store could never be
// imported or recognised. Values that cannot be read or stored (a print run or a year
// that is not a number, a picture that is not Base64, a date that is not a real date,
// which keeps only its shown text) stay empty; texts are cut to their column's size in
// characters. Each of these sets AValueChanged, so the user can be told. Any thread.
bool ParsePacketRecord(const QStringList& AFields, const TNimboLookupSnapshot& ALookups, TImportStampRow& ARow,
    int& AKeywordIdsDropped, bool* AValueChanged = nullptr);

// Reads a whole packet reply (a bracketed record list). Never raises for the data of a
// record: a bad record is skipped and counted. Any thread.
TNimboPacket ParseRecordPacket(const QString& AReply, const TNimboLookupSnapshot& ALookups);

// NAME_YEAR of a downloaded record: the trimmed name, then " (" year ")" when there is
// a year ("Edelweiss (1985)", " (1985)" without a name).
QString NimboNameYear(const QString& AName, const QString& AIssuedYear);

// The keyword numbers of AIds ("6789|12|5") that fit AMaxLength characters when joined
// by "|", whole numbers only and in their order; ADropped counts the numbers left out.
QStringList FitKeywordIds(const QStringList& AIds, int AMaxLength, int& ADropped);
