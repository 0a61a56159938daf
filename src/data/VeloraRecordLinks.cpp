/*
 * Holds the SQL for a record's status and keyword links in one place. Each statement takes the
 * record ID as a bound parameter, and callers may pass their own transaction.
 */
#include "data/VeloraRecordLinks.h"

#include "platform/db/FbConnection.h"

#include <QStringList>

QList<qint64> RecordStatusIds(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction* ATransaction)
{
    const TFbResult links
        = AConnection.Select(QStringLiteral("SELECT STA_ID FROM STM_COL_STA_LINK WHERE (COL_ID = ?) ORDER BY STA_ID"),
            { ARecordId }, ATransaction);
    QList<qint64> ids;
    // Reserving space for one entry per row avoids regrowing the list.
    ids.reserve(links.Rows.size());
    for (const auto& link : links.Rows)
        ids << link.at(0).toLongLong();
    return ids;
}

// No transaction is passed here, so the read runs outside any the caller holds. A record with no
// links gives an empty string.
QString RecordStatusIdsText(TFbConnection& AConnection, qint64 ARecordId)
{
    QStringList texts;
    for (const qint64 id : RecordStatusIds(AConnection, ARecordId))
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

void ReplaceRecordStatusLinks(
    TFbConnection& AConnection, qint64 ARecordId, const QList<qint64>& AStatusIds, TFbTransaction& ATransaction)
{
    // The delete runs first so that afterwards the record's links are exactly AStatusIds, with
    // none of the old ones left.
    DeleteRecordStatusLinks(AConnection, ARecordId, ATransaction);
    for (const qint64 status : AStatusIds)
        AConnection.Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) VALUES (?, ?)"),
            { ARecordId, status }, &ATransaction);
}

// This text is shared by the single-record delete below and by callers that prepare it once and
// execute it per ID.
QString DeleteRecordStatusLinksSql()
{
    return QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE (COL_ID = ?)");
}

QString DeleteRecordKeywordLinksSql()
{
    return QStringLiteral("DELETE FROM STM_COL_KEY_LINK WHERE (COL_ID = ?)");
}

void DeleteRecordStatusLinks(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction& ATransaction)
{
    AConnection.Execute(DeleteRecordStatusLinksSql(), { ARecordId }, &ATransaction);
}

void DeleteRecordKeywordLinks(TFbConnection& AConnection, qint64 ARecordId, TFbTransaction& ATransaction)
{
    AConnection.Execute(DeleteRecordKeywordLinksSql(), { ARecordId }, &ATransaction);
}

QString RecordKeywordLinksSql()
{
    // The inner join leaves out any link whose keyword row no longer exists.
    return QStringLiteral("SELECT L.ID, L.KEY_ID, L.COL_ID, K.NAME AS KEY_NAME FROM STM_KEYWORDS K INNER JOIN "
                          "STM_COL_KEY_LINK L ON (K.ID = L.KEY_ID) WHERE (L.COL_ID = ?) ORDER BY K.NAME");
}
