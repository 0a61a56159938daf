/*
 * Checks ParseRecordPacket, which turns one catalogue packet into rows of the import table. The
 * helpers below build the reply text: Record encodes the fields and joins them with commas, and
 * Packet wraps the records in brackets. Lookups supplies a fixed snapshot of countries, keywords,
 * collection numbers and omit words, and ExpectRow compares columns. The tests count rows, skipped
 * records and changed records, check texts cut to their columns and packets that are empty or
 * broken, and end by parsing a served packet on a worker thread and appending its rows to the
 * import table.
 */
#include "webimport/NimboPacketParser.h"

#include "CatalogTestServer.h"
#include "data/DataModuleVeloraList.h"
#include "data/DataModuleVeloraTemp.h"
#include "db/TestDatabase.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "webimport/NimboSearchRequests.h"

#include <QFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

// One packet of the catalogue becomes rows of the import table: field by field, with
// the grammar's traps, and leniently where the data is bad.

namespace {

// Only Base64 is applied to the bytes, without EncodeField, so a field reaches the parser exactly
// as written here, backslash escapes included.
QString Raw(const QByteArray& ALatin1)
{
    return QString::fromLatin1(ALatin1.toBase64());
}

// A packet record: the given fields as the service encodes them, the others empty.
QString Record(const QMap<int, QString>& AFields, int AFieldCount = NimboPacketFieldCount)
{
    // There is one slot per field up to AFieldCount, and fields missing from the map stay empty. A
    // map holding only field 0 with a count of 23 gives that number followed by 22 commas, a
    // record one field short.
    QStringList fields;
    for (int i = 0; i < AFieldCount; ++i)
        fields.append(AFields.contains(i) ? TCatalogTestServer::EncodeField(AFields.value(i)) : QString());
    return fields.join(QLatin1Char(','));
}

QString Packet(const QStringList& ARecords)
{
    // The records are joined with "];[" inside "[[" and "]]", so records a and b give [[a];[b]].
    return QStringLiteral("[[") + ARecords.join(QStringLiteral("];[")) + QStringLiteral("]]");
}

TNimboLookupSnapshot Lookups()
{
    // Unique number 14 maps to country id 7 named Austria, and keyword ids 1 and 3 have names.
    // 100001 is the only collection number and "The" the only omit word, which the NAME_SORT and
    // IN_COLLECTION expectations rely on.
    TNimboLookupSnapshot lookups;
    lookups.Countries.insert(14, { 7, QStringLiteral("Austria") });
    lookups.Keywords.insert(1, QStringLiteral("Animals"));
    lookups.Keywords.insert(3, QStringLiteral("Birds"));
    lookups.CollectionNumbers = { 100001 };
    lookups.OmitWords = { QStringLiteral("The") };
    return lookups;
}

struct TExpected
{
    const char* Column;
    QVariant Value; // invalid: the column stays empty
};

void ExpectRow(const TImportStampRow& ARow, const QList<TExpected>& AExpected, const char* AWhat)
{
    // Values are compared as strings, so 7 matches "7" and true matches "true". Only an invalid
    // expectation checks for null.
    for (const TExpected& e : AExpected) {
        const QVariant actual = ARow.Value(QLatin1String(e.Column));
        if (!e.Value.isValid())
            EXPECT_TRUE(actual.isNull()) << AWhat << " " << e.Column << " = " << actual.toString().toStdString();
        else
            EXPECT_EQ(actual.toString(), e.Value.toString()) << AWhat << " " << e.Column;
    }
}

TEST(NimboPacketParser, RecordsRowByRow)
{
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0 picture bytes \xFF\xD9", 22);
    // The lowercase name and series test capitalisation, "3|999|1" mixes known keyword ids with an
    // unknown one, and field 11 holds a bare year.
    QMap<int, QString> full { { 0, QStringLiteral("100001") }, { 1, QStringLiteral("the blue tit") },
        { 2, QStringLiteral("14") }, { 3, QStringLiteral("birds of the Alps") }, { 4, QStringLiteral("Mi 2001") },
        { 5, QStringLiteral("12a34") }, { 6, QStringLiteral("SG") }, { 7, QStringLiteral("1985") },
        { 8, QStringLiteral("1985-03-14") }, { 9, QStringLiteral("Austrian Post") }, { 10, QStringLiteral("1990") },
        { 11, QStringLiteral("1990") }, { 12, QStringLiteral("2500000") }, { 13, QStringLiteral("Single stamp") },
        { 14, QStringLiteral("Commemorative") }, { 15, QStringLiteral("14") }, { 16, QStringLiteral("Offset") },
        { 17, QStringLiteral("32 x 40 mm") }, { 18, QStringLiteral("multicolour") }, { 19, QStringLiteral("6 S") },
        { 20, QStringLiteral("3|999|1") }, { 21, QStringLiteral("1") },
        { 22, QStringLiteral("http://127.0.0.1/a.jpg") } };
    QString fullRecord = Record(full);
    // Everything up to the last comma is kept, and the picture's Base64 goes into the last field,
    // which Record left empty.
    fullRecord = fullRecord.left(fullRecord.lastIndexOf(QLatin1Char(',')) + 1) + Raw(jpeg);

    QStringList thirty;
    // This record has thirty fields, more than a record needs. Country 9999 is not in the
    // snapshot, the Michel number starts with a letter, and the name is empty while field 7 holds
    // a year.
    for (int i = 0; i < 30; ++i)
        thirty.append(i == 7 ? TCatalogTestServer::EncodeField(QStringLiteral("1990"))
                : i == 2     ? TCatalogTestServer::EncodeField(QStringLiteral("9999"))
                : i == 5     ? TCatalogTestServer::EncodeField(QStringLiteral("A1234567890"))
                : i == 0     ? TCatalogTestServer::EncodeField(QStringLiteral("100002"))
                             : QString());

    QStringList traps;
    for (int i = 0; i < NimboPacketFieldCount; ++i)
        traps.append(QString());
    // The trap fields go through Raw, so their escapes reach the parser as written.
    traps[0] = Raw("100003");
    // An escaped e acute, a no-break space that disappears and an escape that is not one.
    traps[1] = Raw("Caf\\u00e9\\u00a0 \\uZZZZ bar");
    traps[3] = Raw("'Old' 'Series'");
    traps[8] = Raw("1985-02-30"); // not a real date
    traps[11] = Raw("1999"); // four characters: the shown date only
    traps[12] = Raw("many"); // not a print run
    traps[21] = Raw("1");
    traps[22] = Raw("http:\\/\\/127.0.0.1\\/b.jpg");
    // field 23 empty: no picture after all

    const QString packet = Packet({
        fullRecord,
        Record({ { 0, QStringLiteral("100009") } }, 23), // too few fields
        thirty.join(QLatin1Char(',')),
        traps.join(QLatin1Char(',')),
        Record({ { 0, QStringLiteral("12ab") }, { 1, QStringLiteral("Bad number") } }), // cannot be stored
        Record({ { 1, QStringLiteral("No number") } }), // could never be imported or recognised
        Record({ { 0, QStringLiteral("100010") }, { 1, QStringLiteral("Bad picture") }, { 21, QStringLiteral("1") } })
            + QStringLiteral("not*base64!"),
    });

    // Seven records give four rows. Three are skipped: the 23-field record, the number "12ab" and
    // the record with no number. The traps record and the broken picture each count as changed
    // once, however many of their values changed.
    const TNimboPacket result = ParseRecordPacket(packet, Lookups());
    ASSERT_EQ(result.Rows.size(), 4);
    EXPECT_EQ(result.Skipped, 3);
    EXPECT_EQ(result.Changed, 2) << "the traps (a print run \"many\", a date that is no date) and the picture "
                                    "that is not Base64";
    // The unknown keyword 999 does not count as dropped; only ids cut for length do, as the next
    // test shows.
    EXPECT_EQ(result.KeywordIdsDropped, 0);

    const TImportStampRow& first = result.Rows[0];
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$"))
                    .match(first.Value(QStringLiteral("ID")).toString())
                    .hasMatch());
    EXPECT_EQ(first.Value(QStringLiteral("IMAGE")).toByteArray(), jpeg);
    // "the blue tit" becomes "The blue tit", and NAME_SORT drops the omit word and capitalises the
    // rest. "12a34" gives the Michel number part 12, while the SG field, which has no digits,
    // leaves its number part empty. The bare year in field 11 fills only EXPIRY_DATE_SHOW. Keyword
    // names follow the id order with 999 left out.
    ExpectRow(first,
        { { "UNIQUE_NUMBER", "100001" }, { "NAME", "The blue tit" }, { "NAME_SORT", "Blue tit" },
            { "COU_UNIQUE_NUMBER", "14" }, { "COU_ID", 7 }, { "COU_NAME", "Austria" },
            { "SERIES", "Birds of the Alps" }, { "SERIES_SORT", "Birds of the Alps" }, { "CATALOG_CODES", "Mi 2001" },
            { "MICHEL_NUMBER", "12a34" }, { "MICHEL_NUMBER_K", 12 }, { "STANLEY_GIBBONS_NUMBER", "SG" },
            { "STANLEY_GIBBONS_NUMBER_K", QVariant() }, { "ISSUED_YEAR", "1985" }, { "ISSUED_DATE", "1985-03-14" },
            { "ISSUED_DATE_SHOW", "1985-03-14" }, { "ISSUED_BY", "Austrian Post" }, { "EXPIRY_YEAR", "1990" },
            { "EXPIRY_DATE_SHOW", "1990" }, { "EXPIRY_DATE", QVariant() }, { "PRINT_RUN", 2500000 },
            { "FORMAT", "Single stamp" }, { "EMISSION", "Commemorative" }, { "PERFORATION", "14" },
            { "PRINTING_TYPE", "Offset" }, { "SIZE", "32 x 40 mm" }, { "COLOR", "multicolour" },
            { "FACE_VALUE", "6 S" }, { "KEYWORDS_ID", "3|999|1" }, { "KEYWORDS", "Birds, Animals" },
            { "IMAGE_EXISTS", true }, { "IMAGE_URL", "http://127.0.0.1/a.jpg" }, { "NAME_YEAR", "The blue tit (1985)" },
            { "IN_COLLECTION", 1 }, { "DESCRIPTION", QVariant() }, { "NAME_EN", QVariant() } },
        "full record");

    // An unknown country gives COU_ID -1. A Michel number that starts with a letter gives -1
    // instead of an empty value. With no name, NAME_YEAR is just " (1990)".
    ExpectRow(result.Rows[1],
        { { "UNIQUE_NUMBER", "100002" }, { "NAME", QVariant() }, { "COU_ID", -1 }, { "COU_NAME", QVariant() },
            { "MICHEL_NUMBER_K", -1 }, { "NAME_YEAR", " (1990)" }, { "IN_COLLECTION", -1 }, { "IMAGE_EXISTS", false },
            { "KEYWORDS", QVariant() } },
        "thirty fields, unknown country, no name");

    ExpectRow(result.Rows[2],
        { { "NAME", QString::fromUtf8("Café \\uZZZZ bar") }, { "SERIES", "\"Old\" \"Series\"" },
            { "ISSUED_DATE_SHOW", "1985-02-30" }, { "ISSUED_DATE", QVariant() }, { "EXPIRY_DATE_SHOW", "1999" },
            { "EXPIRY_DATE", QVariant() }, { "PRINT_RUN", QVariant() }, { "IMAGE_EXISTS", false },
            { "IMAGE_URL", "http://127.0.0.1/b.jpg" }, { "NAME_YEAR", QString::fromUtf8("Café \\uZZZZ bar") } },
        "grammar traps");

    // A picture that is not Base64 leaves the row without a picture, even though field 21 is "1",
    // and the record is still imported.
    ExpectRow(result.Rows[3],
        { { "UNIQUE_NUMBER", "100010" }, { "NAME", "Bad picture" }, { "IMAGE_EXISTS", false }, { "IMAGE", QVariant() },
            { "IN_COLLECTION", -1 } },
        "picture not Base64");
}

TEST(NimboPacketParser, TextsAreCutToTheirColumnsAndKeywordIdsStayWhole)
{
    // "3" and 40 numbers of four digits fill 201 characters, and "6789" follows: cut at
    // 200 the list would end in a stub that names another keyword.
    QStringList ids { QStringLiteral("3") };
    for (int i = 0; i < 40; ++i)
        ids.append(QStringLiteral("1%1").arg(i, 3, 10, QLatin1Char('0')));
    ids.append(QStringLiteral("6789"));
    const QString longName = QString(300, QLatin1Char('n'));
    const TNimboPacket result
        = ParseRecordPacket(Packet({ Record({ { 0, QStringLiteral("100004") }, { 1, longName },
                                { 7, QStringLiteral("2001") }, { 20, ids.join(QLatin1Char('|')) } }) }),
            Lookups());
    ASSERT_EQ(result.Rows.size(), 1);
    const TImportStampRow& row = result.Rows[0];
    const QStringList kept = row.Value(QStringLiteral("KEYWORDS_ID")).toString().split(QLatin1Char('|'));
    EXPECT_LE(row.Value(QStringLiteral("KEYWORDS_ID")).toString().length(), 200);
    // The kept ids are "3" and 1000 to 1038: 1 + 39 × 5 = 196 characters. "1039" and "6789" are
    // the two dropped ids, and only keyword 3 has a name.
    EXPECT_EQ(kept, ids.mid(0, 40));
    EXPECT_EQ(result.KeywordIdsDropped, 2);
    EXPECT_EQ(row.Value(QStringLiteral("KEYWORDS")).toString(), QStringLiteral("Birds"));
    // The 300-character name is cut to 200 and capitalised, and NAME_YEAR, the name plus "
    // (2001)", is cut to 200 as well.
    EXPECT_EQ(row.Value(QStringLiteral("NAME")).toString(), QLatin1Char('N') + QString(199, QLatin1Char('n')));
    EXPECT_EQ(row.Value(QStringLiteral("NAME_YEAR")).toString().length(), 200);
}

// Every value the service sent either arrives as it was or the record counts as changed,
// so the download can tell the user: a date that is no date, a year that is no number,
// a text cut to its column (by characters, never inside one), keyword numbers left out.
TEST(NimboPacketParser, ValuesChangedOrLeftOutCountTheirRecord)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x90\xA6");
    struct TCase
    {
        const char* What;
        QMap<int, QString> Fields; // besides the catalogue number
        bool Changed;
        const char* Column;
        QVariant Kept; // invalid: the column stays empty
    };
    QStringList manyIds;
    for (int i = 0; i < 45; ++i)
        manyIds.append(QStringLiteral("1%1").arg(i, 3, 10, QLatin1Char('0')));
    // A bare year in the date field leaves ISSUED_DATE empty without counting as a change. "19x5"
    // is kept but flagged, and "1985a" is cut to four characters. The size limit counts
    // characters, so 50 emoji fit, but "a" plus 50 keeps 49 whole ones. 45 ids keep 40, which
    // makes 199 characters; a 41st would make 204. Capitalising a 200-character name is no change.
    const QList<TCase> cases = {
        { "a whole date", { { 8, QStringLiteral("2005-12-24") } }, false, "ISSUED_DATE", QStringLiteral("2005-12-24") },
        { "a year alone in the date", { { 8, QStringLiteral("2005") } }, false, "ISSUED_DATE", QVariant() },
        { "month 13, day 45", { { 8, QStringLiteral("2005-13-45") } }, true, "ISSUED_DATE", QVariant() },
        { "an expiry on 30 February", { { 11, QStringLiteral("1999-02-30") } }, true, "EXPIRY_DATE", QVariant() },
        { "a date in words", { { 8, QStringLiteral("Spring 2005") } }, true, "ISSUED_DATE", QVariant() },
        { "a year that is no number", { { 7, QStringLiteral("19x5") } }, true, "ISSUED_YEAR", QStringLiteral("19x5") },
        { "a year of five characters", { { 7, QStringLiteral("1985a") } }, true, "ISSUED_YEAR",
            QStringLiteral("1985") },
        { "a Michel number of 20 characters", { { 5, QString(20, QLatin1Char('7')) } }, false, "MICHEL_NUMBER",
            QString(20, QLatin1Char('7')) },
        { "a Michel number of 25 characters", { { 5, QStringLiteral("1234567890123456789012345") } }, true,
            "MICHEL_NUMBER", QStringLiteral("12345678901234567890") },
        { "a size of 60 characters", { { 17, QString(60, QLatin1Char('s')) } }, true, "SIZE",
            QString(50, QLatin1Char('s')) },
        { "50 emoji for a size", { { 17, emoji.repeated(50) } }, false, "SIZE", emoji.repeated(50) },
        { "a letter and 50 emoji for a size", { { 17, QLatin1Char('a') + emoji.repeated(50) } }, true, "SIZE",
            QLatin1Char('a') + emoji.repeated(49) },
        { "keyword numbers left out", { { 20, manyIds.join(QLatin1Char('|')) } }, true, "KEYWORDS_ID",
            QStringList(manyIds.mid(0, 40)).join(QLatin1Char('|')) },
        { "a name of 200 characters and a year",
            { { 1, QString(200, QLatin1Char('n')) }, { 7, QStringLiteral("1990") } }, false, "NAME",
            QLatin1Char('N') + QString(199, QLatin1Char('n')) },
    };
    for (const TCase& c : cases) {
        // The case name is attached to every failure inside the loop, including those reported by
        // ExpectRow.
        SCOPED_TRACE(c.What);
        QMap<int, QString> fields = c.Fields;
        fields.insert(0, QStringLiteral("200001"));
        const TNimboPacket packet = ParseRecordPacket(Packet({ Record(fields) }), Lookups());
        ASSERT_EQ(packet.Rows.size(), 1);
        EXPECT_EQ(packet.Skipped, 0);
        EXPECT_EQ(packet.Changed, c.Changed ? 1 : 0);
        ExpectRow(packet.Rows[0], { { c.Column, c.Kept } }, c.What);
    }
    // Two records with a value changed each, and one without: two records counted.
    const TNimboPacket packet = ParseRecordPacket(
        Packet({ Record({ { 0, QStringLiteral("1") }, { 8, QStringLiteral("2005-13-45") } }),
            Record({ { 0, QStringLiteral("2") }, { 5, QStringLiteral("1234567890123456789012345") } }),
            Record({ { 0, QStringLiteral("3") }, { 5, QStringLiteral("12a") } }) }),
        Lookups());
    // Changed counts records, not values. The third record's "12a" fits its column, so only the
    // first two count.
    ASSERT_EQ(packet.Rows.size(), 3);
    EXPECT_EQ(packet.Changed, 2);
}

TEST(NimboPacketParser, EmptyAndBrokenPacketsGiveNoRows)
{
    struct TCase
    {
        const char* What;
        QString Reply;
        int Rows, Skipped;
    };
    // An empty list and an empty reply both give nothing and skip nothing. A record that cannot be
    // read is skipped without spoiling the readable one beside it.
    const TCase cases[] = {
        { "empty list", QStringLiteral("[[]]"), 0, 0 },
        { "nothing at all", QString(), 0, 0 },
        { "one record among rubbish", Packet({ QStringLiteral("rubbish"), Record({ { 0, QStringLiteral("1") } }) }), 1,
            1 },
    };
    for (const TCase& c : cases) {
        const TNimboPacket result = ParseRecordPacket(c.Reply, Lookups());
        EXPECT_EQ(result.Rows.size(), c.Rows) << c.What;
        EXPECT_EQ(result.Skipped, c.Skipped) << c.What;
    }
}

// The search worker reads the packets away from the user-interface thread: the lookup
// snapshot is taken from the real system lists first, and the rows built on a worker
// are the ones the import table takes.
TEST(NimboPacketParser, SnapshotFromTheCollectionAndParseOnAWorker)
{
    TCatalogTestServer server;
    ASSERT_TRUE(server.Start());
    qputenv("VELORA_SERVICE_URL", server.BaseUrl().toUtf8());
    TTestVelora velora;
    velora.OpenCopy();
    TDMVeloraList list(&velora.DM());
    list.SetDataSetApplicationStart();

    // The snapshot is taken on this thread from the data module's lists, with 100001 and 100003 as
    // collection numbers. Its id for country 14 must equal the ID of that country's row.
    const TNimboLookupSnapshot lookups = TNimboLookupSnapshot::Take(&list, { 100001, 100003 });
    ASSERT_TRUE(lookups.Countries.contains(14));
    ASSERT_TRUE(list.tabCountrySys->Locate(QStringLiteral("UNIQUE_NUMBER"), 14));
    EXPECT_EQ(lookups.Countries.value(14).Id, list.tabCountrySys->FieldByName(QStringLiteral("ID"))->AsInteger());
    EXPECT_EQ(lookups.Keywords.value(3), QStringLiteral("Birds"));

    const TNimboClientInfo client = NimboClientInfoFromSettings();
    // The lambda captures the client and the snapshot by value, so the worker uses only these
    // copies and the reply.
    QFuture<TNimboPacket> future = QtConcurrent::run([client, lookups] {
        return ParseRecordPacket(NimboRequest(NimboSearchPath::MainSearch
                                     + BuildMainSearchQuery(client, QStringLiteral("14"), QString(), QString(), 1)),
            lookups);
    });
    future.waitForFinished();
    const TNimboPacket packet = future.result();
    const QList<const TCatalogStamp*> expected = server.Match(QStringLiteral("14"), QString(), QString());
    // The test expects the first packet to hold at most 10 rows, or every match if there are
    // fewer.
    ASSERT_EQ(packet.Rows.size(), qMin(10, int(expected.size())));
    EXPECT_EQ(packet.Skipped, 0);

    TDMVeloraTemp temp;
    // Table order follows packet order, which follows the server's match order, so table row n is
    // checked against expected[n].
    temp.AppendImportStampRows(packet.Rows);
    TDataSet* table = temp.cdsImportStampData;
    ASSERT_EQ(table->RecordCount(), packet.Rows.size());
    int row = 0;
    for (table->First(); !table->Eof(); table->Next(), ++row) {
        const TCatalogStamp* stamp = expected.at(row);
        EXPECT_EQ(table->FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString(), stamp->Number());
        EXPECT_EQ(table->FieldByName(QStringLiteral("COU_NAME"))->AsString(), QStringLiteral("Austria"));
        EXPECT_EQ(table->FieldByName(QStringLiteral("IN_COLLECTION"))->AsInteger(),
            stamp->Number() == QLatin1String("100001") || stamp->Number() == QLatin1String("100003") ? 1 : -1);
        EXPECT_EQ(table->FieldByName(QStringLiteral("IMAGE_EXISTS"))->AsBoolean(), !stamp->Picture.isEmpty());
        EXPECT_FALSE(table->FieldByName(QStringLiteral("CHECKED"))->AsBoolean());
    }
    qunsetenv("VELORA_SERVICE_URL");
}

} // namespace
