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

} // namespace

int TDMVeloraList::AddLookupRows(TDataSet* AList, const QString& AListText, int& ASkipped)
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

    QStringList records;
    QStringList fields;
    SplitBracketList(AListText, records, true);
    int added = 0;
    for (const QString& record : records) {
        SplitCommaList(record, fields);
        if (fields.size() < 2 || fields[0].trimmed().isEmpty()) {
            ++ASkipped;
            continue;
        }
        int number = 0;
        if (!CatalogueNumber(DecodeBase64ToText(fields[0]).trimmed(), number)) {
            ++ASkipped;
            continue;
        }
        if (known.contains(number))
            continue;
        const QString name = UnescapeWebText(DecodeBase64ToText(fields[1])).trimmed();
        AList->Append();
        AList->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->SetAsInteger(number);
        AList->FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        AList->FieldByName(QStringLiteral("NAME_EN"))->SetAsString(name);
        AList->FieldByName(QStringLiteral("SYS"))->SetAsInteger(1);
        AList->Post();
        known.insert(number);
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
    QString reply;
    try {
        RunInBackground([&reply, &url] { reply = QString::fromUtf8(HttpGetText(url)); });
    } catch (const EHttpError& e) {
        throw EError(e.Message());
    }

    // Countries come first, their list closed before the first "|"; a reply without
    // one holds keywords only.
    const int bar = reply.indexOf(QLatin1Char('|'));
    const QString countryText = bar < 0 ? QString() : reply.left(bar + 1);
    const QString keywordText = bar < 0 ? reply : reply.mid(bar + 1);

    try {
        result.CountriesAdded = AddLookupRows(tabCountrySys, countryText, result.Skipped);
        result.KeywordsAdded = AddLookupRows(tabKeywordsSys, keywordText, result.Skipped);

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
