#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class TFbConnection;

// Keeps a collection's counts between runs. When the connection leaves a file, the counts
// kept for it (TCountsCache) are written to AFolder with the file's data version
// (data/VeloraDataVersion); when a file is opened and its version is the one written,
// they are kept again, so a collection unchanged since the last run shows its lists
// without counting a million records again. A file whose version moved, or that cannot
// tell its version, is counted as before.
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
