// The refresh of the system countries and keywords from the web catalogue's lookup
// list: a member of TDMVeloraList, kept apart from the list definitions.

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesBusyScope.h"
#include "framework/TesCodec.h"
#include "framework/TesSettings.h"
#include "framework/TesTypes.h"
#include "framework/TesWeb.h"
#include "platform/TextCharacters.h"
#include "platform/db/FbConnection.h"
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

TDMVeloraList::TLookupTarget TDMVeloraList::LookupTarget(TDataSet* AList)
{
    TLookupTarget target;
    target.Table = AList->UpdateTableName;
    target.Generator = AList->GeneratorName;
    for (AList->First(); !AList->Eof(); AList->Next()) {
        const TField* number = AList->FieldByName(QStringLiteral("UNIQUE_NUMBER"));
        if (!number->IsNull())
            target.Known.insert(number->AsInteger());
    }
    target.NameSize = AList->FieldByName(QStringLiteral("NAME"))->Size();
    target.NameEnSize = AList->FieldByName(QStringLiteral("NAME_EN"))->Size();
    return target;
}

int TDMVeloraList::InsertLookupRows(
    const TLookupTarget& ATarget, const QList<TLookupEntry>& AEntries, TFbTransaction& ATransaction)
{
    QList<TLookupEntry> fresh;
    QSet<int> seen = ATarget.Known;
    for (const TLookupEntry& entry : AEntries) {
        if (!seen.contains(entry.Number)) {
            seen.insert(entry.Number);
            fresh.append(entry);
        }
    }
    if (fresh.isEmpty())
        return 0;
    // One generator call reserves the IDs of every new row.
    const qint64 lastId = FConnection->GenId(ATarget.Generator, fresh.size());
    qint64 id = lastId - fresh.size() + 1;
    std::unique_ptr<TFbStatement> insert = FConnection->Prepare(
        QStringLiteral("INSERT INTO %1 (ID, UNIQUE_NUMBER, NAME, NAME_EN, SYS) VALUES (?, ?, ?, ?, 1)")
            .arg(ATarget.Table),
        &ATransaction);
    // Names longer than the column are cut rather than failing the whole save; the column
    // counts characters, so the cut never splits one.
    const auto cut = [](const QString& AName, int ASize) { return ASize > 0 ? LeftCharacters(AName, ASize) : AName; };
    for (const TLookupEntry& entry : fresh) {
        insert->Execute(ATransaction,
            { id++, entry.Number, cut(entry.Name, ATarget.NameSize), cut(entry.Name, ATarget.NameEnSize) });
    }
    return fresh.size();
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
    const TLookupTarget countryTarget = LookupTarget(tabCountrySys);
    const TLookupTarget keywordTarget = LookupTarget(tabKeywordsSys);

    const QString url = ServiceUrl(TWebQuery(LookupListPath).AddValue(QStringLiteral("p1"), language).Text());
    TFbConnection* connection = FConnection;
    try {
        // Fetched, read and stored on the worker, in one transaction: a long or slow
        // list never holds the window. New rows, languages and date are stored
        // together or not at all, and then the refresh is due again.
        RunInBackground([&](const std::atomic_bool& AAbort) {
            const QString reply
                = QString::fromUtf8(HttpGetText(url, &AAbort, WebReplyLimits(TWebReplyKind::wrkLookupList)));
            // Countries come first, their list closed before the first "|"; a reply
            // without one holds keywords only.
            const int bar = reply.indexOf(QLatin1Char('|'));
            const QList<TLookupEntry> countries
                = ParseLookupList<TLookupEntry>(bar < 0 ? QString() : reply.left(bar + 1), result.Skipped);
            const QList<TLookupEntry> keywords
                = ParseLookupList<TLookupEntry>(bar < 0 ? reply : reply.mid(bar + 1), result.Skipped);

            std::unique_ptr<TFbTransaction> transaction = connection->StartTransaction();
            result.CountriesAdded = InsertLookupRows(countryTarget, countries, *transaction);
            result.KeywordsAdded = InsertLookupRows(keywordTarget, keywords, *transaction);
            connection->Execute(QStringLiteral("UPDATE COM_DATABASE SET COUNTRY_LANGUAGE = ?, KEYWORDS_LANGUAGE = ?, "
                                               "LOOKUP_LAST_UPDATE = ?"),
                { language, language, QDate::currentDate() }, transaction.get());
            transaction->Commit();
        });
    } catch (const EHttpError& e) {
        throw EError(e.Message());
    } catch (const EError&) {
        throw;
    } catch (const std::exception& e) {
        throw EError(QString::fromUtf8(e.what()));
    }
    result.Ran = true;

    // After the commit: the information row and the lists (system and full) show what
    // was stored.
    FDMVelora->SetDataSetDatabaseInfo();
    if (result.CountriesAdded > 0)
        SetDataSetCountrySys(true);
    if (result.KeywordsAdded > 0)
        SetDataSetKeywordsSys(true);
    if (result.CountriesAdded > 0)
        SetDataSetCountry(true);
    if (result.KeywordsAdded > 0)
        SetDataSetKeywords(true);
    return result;
}
