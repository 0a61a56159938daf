/*
 * Works out which omitted leading words changed between two lists, and rewrites the stored sort
 * texts of only those collection records whose name or series begins with one of them.
 * RebuildSortTexts reads every record inside one transaction and gathers the needed changes in
 * memory. Only after the cursor is gone does it run two prepared updates and commit. The count it
 * returns is of distinct record ids, so a record whose name and series both change counts once.
 */
#include "data/VeloraSortTextRebuild.h"

#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDerivedColumns.h"
#include "platform/db/FbConnection.h"

#include <QVector>

namespace {

// Case-insensitive membership, so "The" and "the" are one word and ChangedSortOmitWords keeps only
// the first spelling it meets.
bool ContainsWord(const QStringList& AWords, const QString& AWord)
{
    return AWords.contains(AWord, Qt::CaseInsensitive);
}

bool BeginsWithAnyWord(const QString& AText, const QStringList& AWords)
{
    for (const QString& word : AWords) {
        // A blank must follow the word. "The" matches "The Wall" but neither "Theory" nor a bare
        // "The".
        if (AText.startsWith(word + QLatin1Char(' '), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

struct TSortChange
{
    QVariant Id;
    QString Column;
    QString Text;
};

} // namespace

QStringList ChangedSortOmitWords(const QStringList& AOld, const QStringList& ANew)
{
    QStringList changed;
    for (const QString& word : AOld) {
        if (!ContainsWord(ANew, word) && !ContainsWord(changed, word))
            changed.append(word);
    }
    for (const QString& word : ANew) {
        if (!ContainsWord(AOld, word) && !ContainsWord(changed, word))
            changed.append(word);
    }
    return changed;
}

int RebuildSortTexts(TFbConnection* AConnection, const QStringList& AChangedWords)
{
    QStringList words;
    for (const QString& word : AChangedWords) {
        // Blank entries are dropped. An empty word would otherwise test as a lone blank and match
        // any text that begins with one.
        if (!word.trimmed().isEmpty())
            words.append(word.trimmed());
    }
    // With no usable word, nothing can change, so no transaction is started.
    if (words.isEmpty())
        return 0;

    std::unique_ptr<TFbTransaction> transaction = AConnection->StartTransaction();
    // The candidates are picked here rather than in SQL so that the comparison is the same
    // one the sort-text rule makes; the read sees only the columns it needs.
    QVector<TSortChange> changes;
    {
        std::unique_ptr<TFbCursor> cursor = AConnection->OpenCursor(
            QStringLiteral("SELECT ID, NAME, NAME_SORT, SERIES, SERIES_SORT FROM STM_COLLECTION"), {},
            transaction.get());
        QVector<QVariant> row;
        while (cursor->Fetch(row)) {
            // ATextIndex is a text column and ATextIndex + 1 is its stored sort column: NAME at 1
            // with NAME_SORT at 2, SERIES at 3 with SERIES_SORT at 4. A null text reads as empty
            // and is skipped. A change is kept only when the stored sort text is null or differs
            // from the recomputed one.
            const auto consider = [&](int ATextIndex, const char* AColumn) {
                const QString text = row.at(ATextIndex).toString();
                if (!BeginsWithAnyWord(text, words))
                    return;
                const QString sortText = NameSortText(text);
                if (row.at(ATextIndex + 1).isNull() || row.at(ATextIndex + 1).toString() != sortText)
                    changes.append({ row.at(0), QLatin1String(AColumn), sortText });
            };
            consider(1, "NAME_SORT");
            consider(3, "SERIES_SORT");
        }
    }
    std::unique_ptr<TFbStatement> updateName = AConnection->Prepare(
        QStringLiteral("UPDATE STM_COLLECTION SET NAME_SORT = ? WHERE ID = ?"), transaction.get());
    std::unique_ptr<TFbStatement> updateSeries = AConnection->Prepare(
        QStringLiteral("UPDATE STM_COLLECTION SET SERIES_SORT = ? WHERE ID = ?"), transaction.get());
    // The cursor's scope has closed, so the updates run with no open read on the same table.
    for (const TSortChange& change : changes) {
        TFbStatement& statement = change.Column == QLatin1String("NAME_SORT") ? *updateName : *updateSeries;
        statement.Execute(*transaction, { change.Text, change.Id });
    }
    transaction->Commit();
    // Ids are counted once each. A record queued for both NAME_SORT and SERIES_SORT adds 1, not 2.
    QVector<QVariant> ids;
    for (const TSortChange& change : changes) {
        if (!ids.contains(change.Id))
            ids.append(change.Id);
    }
    return int(ids.size());
}
