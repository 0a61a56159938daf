#pragma once

#include "platform/db/SaveTransaction.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVector>

#include <atomic>

class TFbConnection;

// Writes of the record actions on many records at once: delete, clone, keywords. Each runs
// in one transaction with bound parameters: on any failure, or when AStop is set between
// two records, everything is rolled back and the result says why (check AStop to tell a
// stop from a failure). ABeforeCommit runs last inside the transaction (tests make it
// fail). No dataset is touched, so these may run on a worker thread; the connection's lock
// lets the window use the attachment in between.

// Deletes the records with their pictures, keyword links and status links (the links
// first, so no link is left pointing at nothing). A record selected twice is deleted once;
// an ID that no longer exists is skipped. ADeleted receives the number of records deleted.
TSaveResult DeleteCollectionRecords(TFbConnection& AConnection, const QList<qint64>& ARecords, int& ADeleted,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop = nullptr, const TSaveStatements& ABeforeCommit = {});

// Whether a copy of a record takes this field of the page (or column of STM_COLLECTION)
// from its source: not the record's identity (ID, INDEX_AUTO_SHOW, UNIQUE_NUMBER,
// UNIQUE_GUID), its own history (RECORD_ADDED, RECORD_LAST_EDIT) nor the status values
// shown beside it (its status links are not copied).
bool CloneTakesField(const QString& AFieldName);
// The columns of STM_COLLECTION a copy takes, in table order.
QStringList CloneCopiedColumns();

// Adds a copy of each source record (in the order given; a missing source is skipped)
// with its keyword links and pictures. Each copy gets a new ID and UNIQUE_GUID, RECORD_ADDED
// today and no RECORD_LAST_EDIT; status links are not copied. ANewIds receives the IDs of
// the copies in the order of their sources.
TSaveResult CloneCollectionRecords(TFbConnection& AConnection, const QList<qint64>& ASources, QList<qint64>& ANewIds,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop = nullptr, const TSaveStatements& ABeforeCommit = {});

// One keyword to give to (Give) or take from records.
struct TKeywordLinkChange
{
    qint64 KeywordId = 0;
    bool Give = true;
};

// Changes the keyword links of ARecords: with ARemoveExisting every link of a record goes
// first; a keyword given is linked to each record that lacks it (never twice); a keyword
// taken is unlinked (ignored with ARemoveExisting). Each record so touched (every one with
// ARemoveExisting or a keyword taken; one that gained a link) gets RECORD_LAST_NIMBO_DATA_EDIT
// AStamp and RECORD_LAST_EDIT the day of AStamp. ATouched receives those records.
TSaveResult WriteKeywordLinks(TFbConnection& AConnection, const QList<qint64>& ARecords,
    const QVector<TKeywordLinkChange>& AChanges, bool ARemoveExisting, const QDateTime& AStamp, QList<qint64>& ATouched,
    QStringList& AReconcileErrors, const std::atomic_bool* AStop = nullptr, const TSaveStatements& ABeforeCommit = {});

// The records of a list once each, in their first order.
QList<qint64> DistinctRecordIds(const QList<qint64>& ARecords);
