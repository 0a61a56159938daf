/*
 * Builds and fills the in-memory count lists of the search-parameter dialog from a catalogue
 * reply. CreateNimboCountList makes a closed dataset with ID, NAME, REC_COUNT, NAME_COUNT and SORT
 * fields, sized by kind. FillNimboCountList opens it, drops the earlier sort index, empties it,
 * decodes the base64 fields of each bracketed record and indexes the result again. The reply-part
 * helpers split a two-list reply at its first "|", and IsNimboUnknownYear tells the year entry
 * without a four-digit identifier.
 */
#include "webimport/NimboParamCounts.h"

#include "framework/TesCodec.h"
#include "framework/TesDataSetHelpers.h"
#include "framework/TesWeb.h"
#include "platform/db/DataSet.h"

#include <QRegularExpression>

TDataSet* CreateNimboCountList(QObject* AOwner, const QString& AName, TNimboCountKind AKind)
{
    auto* list = new TDataSet(AOwner);
    list->setObjectName(AName);
    const bool years = AKind == TNimboCountKind::nckYear;
    list->AddFieldDef(QStringLiteral("ID"), ftString, 20);
    // The short 10 and 20 sizes apply only to years; countries and keywords get 250 for both text
    // fields.
    list->AddFieldDef(QStringLiteral("NAME"), ftString, years ? 10 : 250);
    list->AddFieldDef(QStringLiteral("REC_COUNT"), ftInteger);
    list->AddFieldDef(QStringLiteral("NAME_COUNT"), ftString, years ? 20 : 250);
    list->AddFieldDef(QStringLiteral("SORT"), ftInteger);
    list->CreateDataSet();
    // Truncation is switched on for every field, so a decoded value longer than its field is cut
    // to the field size.
    for (int i = 0; i < list->FieldCount(); ++i)
        list->Fields(i)->SetTruncateToSize(true);
    // The list is handed back closed; FillNimboCountList opens it when it is not active.
    list->Close();
    return list;
}

int FillNimboCountList(TDataSet* AList, const QString& APart, TNimboCountKind AKind)
{
    TDisableControlsScope detached(AList);
    if (!AList->Active())
        AList->Open();
    // The sort and the index of a previous fill are removed before emptying; the index is built
    // again once every record is in.
    ClearDataSetSort(AList);
    if (AList->HasIndex(NimboCountSortIndex))
        AList->DeleteIndex(NimboCountSortIndex);
    AList->EmptyDataSet();
    const bool years = AKind == TNimboCountKind::nckYear;
    // Years carry three fields (identifier, name-count, count); countries and keywords carry four
    // (identifier, name, name-count, count).
    const int minFields = years ? 3 : 4;
    QStringList records;
    QStringList fields;
    SplitBracketList(APart, records, true);
    int skipped = 0;
    for (const QString& record : records) {
        SplitCommaList(record, fields);
        if (fields.size() < minFields || fields.at(0).trimmed().isEmpty()) {
            ++skipped;
            continue;
        }
        const QString id = DecodeBase64ToText(fields.at(0)).trimmed();
        const int countField = years ? 2 : 3;
        bool countOk = false;
        const int count = DecodeBase64ToText(fields.at(countField)).trimmed().toInt(&countOk);
        // A value whose count cannot be read could slip past the search limit.
        if (id.isEmpty() || !countOk || count < 0) {
            ++skipped;
            continue;
        }
        AList->Append();
        AList->FieldByName(QStringLiteral("ID"))->SetAsString(id);
        // For years, field 0 serves as both ID and NAME, since a year record has no separate name
        // field.
        AList->FieldByName(QStringLiteral("NAME"))
            ->SetAsString(UnescapeWebText(DecodeBase64ToText(fields.at(years ? 0 : 1))).trimmed());
        AList->FieldByName(QStringLiteral("NAME_COUNT"))
            ->SetAsString(UnescapeWebText(DecodeBase64ToText(fields.at(years ? 1 : 2))).trimmed());
        AList->FieldByName(QStringLiteral("REC_COUNT"))->SetAsInteger(count);
        // SORT is 1 on every row, so the order within the index comes from NAME_COUNT alone.
        AList->FieldByName(QStringLiteral("SORT"))->SetAsInteger(1);
        AList->Post();
    }
    AList->AddIndex(
        NimboCountSortIndex, QStringLiteral("SORT;NAME_COUNT"), years ? QStringLiteral("NAME_COUNT") : QString());
    AList->SetIndexName(NimboCountSortIndex);
    AList->First();
    return skipped;
}

QString NimboReplyFirstPart(const QString& AReply)
{
    const qsizetype bar = AReply.indexOf(QLatin1Char('|'));
    // Both halves keep the bar: "A|B" gives "A|" here and "|B" in NimboReplySecondPart.
    return bar < 0 ? QString() : AReply.left(bar + 1);
}

QString NimboReplySecondPart(const QString& AReply)
{
    const qsizetype bar = AReply.indexOf(QLatin1Char('|'));
    return bar < 0 ? AReply : AReply.mid(bar);
}

bool IsNimboUnknownYear(const QString& AId, const QString& ANameCount)
{
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    // An identifier that is not exactly four digits after trimming, or a name-count containing
    // "Unknown", marks the entry.
    return !year.match(AId.trimmed()).hasMatch() || ANameCount.contains(QLatin1String("Unknown"));
}
