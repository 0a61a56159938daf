#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TFbConnection;

// Keeps a collection's counts between runs. When the connection leaves a file, the counts
// kept for it (TCountsCache) are written to AFolder with the file's data version and a new
// stamp the program writes into the file first (data/VeloraDataVersion); when a file is
// opened that carries that stamp and version, they are kept again, so a collection
// unchanged since the last run shows its lists without counting a million records again.
// A file whose version moved, a copy of it from before (which lacks the stamp) and a file
// that cannot vouch for its version are counted as before. A run that ends without
// leaving the file (a crash, a kill) writes nothing: the stamp and counts of the run before
// stay, and any write it made moved the version past them.
//
// Ownership: a QObject the caller parents. Threading: user-interface thread.
class TCountsStore : public QObject
{
    Q_OBJECT
public:
    TCountsStore(TFbConnection* AConnection, const QString& AFolder, QObject* AParent = nullptr);
    // Writes what is kept while the connection is still open.
    ~TCountsStore() override;

    // Keeps the stored counts of the open file when its version has not moved since.
    // Returns how many results it took over.
    int Load();
    // Writes the counts kept for the open file, with its version. A failed write only
    // costs a count at the next start.
    void Save();
    // The file the counts of the open database go to.
    QString StoreFileName() const;

private:
    // The connection may go before this object when both belong to one data module.
    QPointer<TFbConnection> FConnection;
    QString FFolder;
};
