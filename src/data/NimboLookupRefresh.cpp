// The refresh of the system countries and keywords from the web catalogue's lookup
// list: a member of TDMVeloraList, kept apart from the list definitions.

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesBusyScope.h"
#include "framework/TesCodec.h"
#include "framework/TesResourceString.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesWeb.h"
#include "platform/db/FbConnection.h"
#include "platform/db/SaveTransaction.h"
#include "platform/net/HttpClient.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString LookupListPath = QStringLiteral("/Nimbo/NimboStampLookupList.php");
// Lists refreshed within this many days are fresh enough.
constexpr int LookupStaleDays = 5;

// A catalogue number is a whole number that fits the INTEGER column.
bool CatalogueNumber(const QString& AText, int& ANumber)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(AText).hasMatch())
        return false;
    ANumber = AText.toInt();
    return true;
}

// The text of a Base64 field; false when it is not valid Base64.
bool DecodeField(const QString& AField, QString& AText)
{
    const QByteArray LRaw = AField.trimmed().toLatin1();
    const auto LDecoded = QByteArray::fromBase64Encoding(LRaw, QByteArray::AbortOnBase64DecodingErrors);
    if (!LDecoded)
        return false;
    AText = QString::fromLatin1(*LDecoded);
    return true;
}

bool HasControlCharacter(const QString& AText)
{
    for (const QChar LChar : AText)
        if (LChar.unicode() < 0x20 || LChar.unicode() == 0x7F)
            return true;
    return false;
}

// Reads one list of the reply into entries; runs on the worker that fetched it, so a
// long list never holds the window.
template <typename TEntry> QList<TEntry> ParseLookupList(const QString& AListText, int& ASkipped)
{
    QList<TEntry> LEntries;
    QStringList LRecords;
    QStringList LFields;
    SplitBracketList(AListText, LRecords, true);
    for (const QString& LRecord : LRecords) {
        SplitCommaList(LRecord, LFields);
        QString LNumberText;
        QString LName;
        int LNumber = 0;
        if (LFields.size() < 2 || LFields[0].trimmed().isEmpty() || !DecodeField(LFields[0], LNumberText)
            || !CatalogueNumber(LNumberText.trimmed(), LNumber) || !DecodeField(LFields[1], LName)) {
            ++ASkipped;
            continue;
        }
        LName = UnescapeWebText(LName).trimmed();
        // An escaped NUL or other control character is no part of a name a user can read.
        if (LName.isEmpty() || HasControlCharacter(LName)) {
            ++ASkipped;
            continue;
        }
        LEntries.append({ LNumber, LName });
    }
    return LEntries;
}

} // namespace

int TDMVeloraList::AddLookupRows(TDataSet* AList, const QList<TLookupEntry>& AEntries)
{
    QSet<int> known;
    for (AList->First(); !AList->Eof(); AList->Next()) {
        const TField* number = AList->FieldByName(QStringLiteral("UNIQUE_NUMBER"));
        if (!number->IsNull())
            known.insert(number->AsInteger());
    }
    // Names longer than the column are cut rather than failing the whole save.
    AList->FieldByName(QStringLiteral("NAME"))->SetTruncateToSize(true);
    AList->FieldByName(QStringLiteral("NAME_EN"))->SetTruncateToSize(true);

    int added = 0;
    for (const TLookupEntry& entry : AEntries) {
        if (known.contains(entry.Number))
            continue;
        AList->Append();
        AList->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->SetAsInteger(entry.Number);
        AList->FieldByName(QStringLiteral("NAME"))->SetAsString(entry.Name);
        AList->FieldByName(QStringLiteral("NAME_EN"))->SetAsString(entry.Name);
        AList->FieldByName(QStringLiteral("SYS"))->SetAsInteger(1);
        AList->Post();
        known.insert(entry.Number);
        ++added;
    }
    return added;
}

TLookupRefreshResult TDMVeloraList::NimboUpdateLookupData(bool AForcedUpdate)
{
    TLookupRefreshResult result;
    if (!FDMVelora || !FConnection || !FConnection->Connected())
        return result;
    if (CheckInternetConnection() != icReachable)
        return result;

    TDataSet* info = FDMVelora->tabDatabaseInfo;
    if (!info->Active())
        return result;
    const QString language = ::Settings ? ::Settings->NimboLanguage : QString();
    if (!AForcedUpdate) {
        const QDate last = info->FieldByName(QStringLiteral("LOOKUP_LAST_UPDATE"))->AsDateTime().date();
        const bool sameLanguage = info->FieldByName(QStringLiteral("COUNTRY_LANGUAGE"))->AsString() == language;
        if (sameLanguage && last.isValid() && last.addDays(LookupStaleDays) >= QDate::currentDate())
            return result;
    }

    if (!tabCountrySys->Active())
        SetDataSetCountrySys(true);
    if (!tabKeywordsSys->Active())
        SetDataSetKeywordsSys(true);
    TDisableControlsScope countriesDetached(tabCountrySys);
    TDisableControlsScope keywordsDetached(tabKeywordsSys);

    const QString url = ServiceUrl(TWebQuery(LookupListPath).AddValue(QStringLiteral("p1"), language).Text());
    QList<TLookupEntry> countries;
    QList<TLookupEntry> keywords;
    int skipped = 0;
    try {
        // Fetched and read on the worker: a long or slow list never holds the window.
        RunInBackground([&](const std::atomic_bool& AAbort) {
            const QString reply
                = QString::fromUtf8(HttpGetText(url, &AAbort, WebReplyLimits(TWebReplyKind::wrkLookupList)));
            // Countries come first, their list closed before the first "|"; a reply
            // without one holds keywords only.
            const int bar = reply.indexOf(QLatin1Char('|'));
            countries = ParseLookupList<TLookupEntry>(bar < 0 ? QString() : reply.left(bar + 1), skipped);
            keywords = ParseLookupList<TLookupEntry>(bar < 0 ? reply : reply.mid(bar + 1), skipped);
        });
    } catch (const EHttpError& e) {
        throw EError(e.Message());
    }
    result.Skipped = skipped;

    try {
        // One transaction for the IDs of every new row, not one each.
        TFbGeneratorBatch idBatch(*FConnection);
        result.CountriesAdded = AddLookupRows(tabCountrySys, countries);
        result.KeywordsAdded = AddLookupRows(tabKeywordsSys, keywords);

        info->Edit();
        info->FieldByName(QStringLiteral("COUNTRY_LANGUAGE"))->SetAsString(language);
        info->FieldByName(QStringLiteral("KEYWORDS_LANGUAGE"))->SetAsString(language);
        info->FieldByName(QStringLiteral("LOOKUP_LAST_UPDATE"))->SetValue(QDate::currentDate());
        info->Post();
    } catch (...) {
        tabCountrySys->CancelUpdates();
        tabKeywordsSys->CancelUpdates();
        info->CancelUpdates();
        throw;
    }

    // New rows, languages and date in one transaction: either all are stored, or none
    // and the refresh is due again.
    QStringList reconcileErrors;
    const TSaveResult save
        = ApplyUpdatesAndCommit(*FConnection, { tabCountrySys, tabKeywordsSys, info }, reconcileErrors);
    FDMVelora->FReconcileErrors.clear();
    if (!save.Ok) {
        tabCountrySys->CancelUpdates();
        tabKeywordsSys->CancelUpdates();
        info->CancelUpdates();
        throw EError(reconcileErrors.isEmpty() ? save.ErrorText
                                               : TesResourceString::ApplyingDataReport(objectName(), reconcileErrors));
    }
    result.Ran = true;

    // After the commit: the full lists show the new rows.
    if (result.CountriesAdded > 0)
        SetDataSetCountry(true);
    if (result.KeywordsAdded > 0)
        SetDataSetKeywords(true);
    return result;
}
