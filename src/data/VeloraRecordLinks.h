#pragma once

#include <QList>
#include <QString>

class TFbConnection;
class TFbTransaction;

// The status and keyword links of one record (STM_COL_STA_LINK, STM_COL_KEY_LINK): the one
// place that reads and writes them for a single record, always with the record's ID bound
// as a parameter. Any thread that may use the connection.

// The IDs of the statuses linked to ARecordId, smallest first; none for a record that has
// none or does not exist.
QList<qint64> RecordStatusIds(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction* ATransaction = nullptr);
// The same as a text, joined by "," without blanks (the form the sample data keeps).
QString RecordStatusIdsText(TFbConnection& AConnection, qint64 ARecordId);

// Replaces every status link of ARecordId by links to AStatusIds, in ATransaction.
void ReplaceRecordStatusLinks(
    TFbConnection& AConnection, qint64 ARecordId, const QList<qint64>& AStatusIds, TFbTransaction& ATransaction);
// Removes every status link of ARecordId, in ATransaction (before the record row itself:
// the links' foreign key holds it).
void DeleteRecordStatusLinks(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction& ATransaction);

// Removes every keyword link of ARecordId, in ATransaction (before the record row itself:
// a record deleted with its keyword links still there moves the keyword link mark,
// data/VeloraMarks).
void DeleteRecordKeywordLinks(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction& ATransaction);

// The two deletes above as statements with the record's ID as their one parameter, for a
// caller that prepares them once for many records.
QString DeleteRecordStatusLinksSql();
QString DeleteRecordKeywordLinksSql();

// The keyword links of one record with the keyword's name (ID, KEY_ID, COL_ID, KEY_NAME),
// by name; one parameter, the record's ID. For the record editor's cached link list, which
// writes its changes to STM_COL_KEY_LINK.
QString RecordKeywordLinksSql();
