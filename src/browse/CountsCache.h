#pragma once

#include "platform/db/DataSet.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

class TFbConnection;
class TfrmVeloraDlgLoading;

// Results of the aggregate statements beside the page (record counts, view-by and
// status-tree counts), kept per statement until the program commits a change to any data
// (TFbConnection::DataVersion): navigation that changes no data never counts again. The
// kept results are shared by every cache of the program, so the Statistics window's
// status tree takes the counts the Collection window's tree has just fetched.
//
// Ownership: a value owned by the list or loader that uses it. Threading: user-interface
// thread; the fetch of a missing result runs on the dataset's background fetch.
class TCountsCache
{
public:
    // Opens ADataSet (its SQL and connection set, closed or open) from the kept result, or
    // fetches it on a worker while the loading box ADialog (may be null) turns and keeps
    // it. Raises EDataSetError with the engine's message when the fetch fails.
    void OpenDataSet(TDataSet* ADataSet, TfrmVeloraDlgLoading* ADialog);
    // Opens ADataSet from the kept result of its statement; false (dataset untouched)
    // when none is kept for the data as it stands.
    bool OpenKept(TDataSet* ADataSet);
    // Whether a result of ASql on the file of AConnection is kept for the data as it
    // stands; AFetch (may be null) then receives it.
    static bool IsKept(const TFbConnection* AConnection, const QString& ASql, TDataSetFetch* AFetch = nullptr);
    // Keeps AFetch, fetched elsewhere for ASql on the file of AConnection while the data
    // stood at ADataVersion (TFbConnection::DataVersion); a failed fetch is not kept.
    void Keep(const TFbConnection* AConnection, const QString& ASql, quint64 ADataVersion, const TDataSetFetch& AFetch);
    // Forgets every kept result (of every cache).
    void Clear();

    // The results kept for the file of AConnection that hold for the data as it stands,
    // statement by statement: what a later run may take over when the file is unchanged.
    static QVector<QPair<QString, TDataSetFetch>> KeptResults(const TFbConnection* AConnection);
    // Keeps AFetch as the result of ASql on the file of AConnection as it stands now.
    static void Adopt(const TFbConnection* AConnection, const QString& ASql, const TDataSetFetch& AFetch);
    // After a commit that wrote nothing any kept result reads (a figure stored for its own
    // sake): what was kept when the data stood at ABefore (TFbConnection::DataVersion, read
    // before that transaction began) still holds. Carried only when that commit is the
    // only one since ABefore: another may have changed what was counted.
    static void KeepAcrossCommit(quint64 ABefore);

private:
    struct TEntry
    {
        quint64 DataVersion = 0;
        TDataSetFetch Fetch;
    };
    static QHash<QString, TEntry>& Entries();
};
