/*
 * Tests the import of downloaded stamp rows from a temporary table into a collection database
 * through ImportNimboRows, along with the standalone year and date converters. The fixture opens
 * the collection file and a fresh temporary data module. It also opens the country table and the
 * system keyword table that the import reads for lookups, and remembers the first country and the
 * first two keywords. Each test builds rows with Row, appends them with Add and runs Import. It
 * then reads the outcome back with single-value SQL through Column, Count and RecCount, all of
 * which go through the connection SetUp opened.
 */
#include "webimport/NimboImport.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraTemp.h"
#include "db/TestDatabase.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <memory>

// The import of reviewed rows into a real collection file: what each record holds, its
// keyword links and picture, the record count, and that a failure leaves nothing behind.

namespace {

// Builds a small, valid JPEG in memory so a test can compare the stored IMAGE bytes with exactly
// what it supplied; the size and colour only need to be something the encoder accepts.
QByteArray JpegPicture()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

class NimboImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This must come first, because Connection and therefore every helper and query below
        // reach the database through this object.
        FVelora.OpenCopy();
        // A new temporary module per test means rows appended by an earlier test can never be
        // picked up by Import.
        FTemp = std::make_unique<TDMVeloraTemp>();
        Open(FCountries, QStringLiteral("SELECT ID, NAME FROM STM_COUNTRY"));
        // Ordering by ID makes the first and second keyword the same on every run; the link tests
        // need two distinct keyword numbers.
        Open(FKeywords, QStringLiteral("SELECT * FROM STM_KEYWORDS WHERE SYS = 1 ORDER BY ID"));
        // A fatal failure here stops SetUp, and googletest then skips the test body, so no test
        // runs without both keywords.
        ASSERT_GE(FKeywords.RecordCount(), 2);
        FKeywords.First();
        FKeyNumber1 = FKeywords.FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString();
        FKeyId1 = FKeywords.FieldByName(QStringLiteral("ID"))->AsLargeInt();
        FKeywords.Next();
        FKeyNumber2 = FKeywords.FieldByName(QStringLiteral("UNIQUE_NUMBER"))->AsString();
        FKeyId2 = FKeywords.FieldByName(QStringLiteral("ID"))->AsLargeInt();
        // Whichever country the unordered query returns first is used; the tests only need an
        // existing ID and the name stored for it.
        FCountries.First();
        FCountryId = FCountries.FieldByName(QStringLiteral("ID"))->AsInteger();
        FCountryName = FCountries.FieldByName(QStringLiteral("NAME"))->AsString();
    }

    // Binds the data set to the collection file's connection before opening, so lookups see the
    // same database the import writes to.
    void Open(TDataSet& ADataSet, const QString& ASql)
    {
        ADataSet.SetConnection(Connection());
        ADataSet.SetSQL(ASql);
        ADataSet.Open();
    }
    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // A downloaded row as the worker builds it.
    TImportStampRow Row(const QString& AUniqueNumber, const QString& AName) const
    {
        // Every row starts checked, not yet in the collection and without a picture; the ID is
        // made from number and name, e.g. "70001" and "Heron" give "{row-70001Heron}", so rows in
        // one test differ.
        TImportStampRow row;
        row.SetValue(QStringLiteral("CHECKED"), true);
        row.SetValue(QStringLiteral("ID"), QStringLiteral("{row-%1}").arg(AUniqueNumber + AName));
        row.SetValue(QStringLiteral("UNIQUE_NUMBER"), AUniqueNumber);
        row.SetValue(QStringLiteral("NAME"), AName);
        row.SetValue(QStringLiteral("IN_COLLECTION"), -1);
        row.SetValue(QStringLiteral("IMAGE_EXISTS"), false);
        return row;
    }
    // Rows go into the temporary module's import table, the same data set Import later hands to
    // ImportNimboRows.
    void Add(const QVector<TImportStampRow>& ARows) { FTemp->AppendImportStampRows(ARows); }

    qint64 RecCount() const
    {
        // Reads the stored record counter rather than counting rows, so tests can check the import
        // keeps this counter in step with the table.
        return Connection()
            ->SelectValue(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1"))
            .toLongLong();
    }
    qint64 Count(const QString& ATable) const
    {
        // ATable is pasted into the SQL unchanged, which lets callers append a WHERE clause, as
        // the link and filter checks do.
        return Connection()->SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)).toLongLong();
    }
    // One column of the record with ANumber as catalogue number (or name).
    QVariant Column(const QString& AWhere, const QString& AColumn) const
    {
        // AWhere is raw SQL and AColumn a column name; the value returned is what SelectValue
        // gives for that query.
        return Connection()->SelectValue(QStringLiteral("SELECT %1 FROM STM_COLLECTION WHERE %2").arg(AColumn, AWhere));
    }

    TNimboImportResult Import(const TNimboImportFields& AFields = {})
    {
        // An empty field set is the default, and the tests use it when no field is switched off;
        // the country and keyword data sets supply the lookups.
        return ImportNimboRows(*Connection(), FTemp->cdsImportStampData, AFields, &FCountries, &FKeywords,
            QStringLiteral("frmVeloraMain"));
    }

    TTestVelora FVelora;
    std::unique_ptr<TDMVeloraTemp> FTemp;
    TDataSet FCountries;
    TDataSet FKeywords;
    QString FKeyNumber1;
    QString FKeyNumber2;
    qint64 FKeyId1 = 0;
    qint64 FKeyId2 = 0;
    int FCountryId = 0;
    QString FCountryName;
};

TEST_F(NimboImport, WritesColumnsLinksPictureAndCount)
{
    const QByteArray picture = JpegPicture();
    // The padded, lower-case name checks trimming and capitalising: the expected NAME is "The Blue
    // Owl" and NAME_SORT "Blue Owl", without the leading article.
    TImportStampRow full = Row(QStringLiteral("70001"), QStringLiteral("  the Blue Owl  "));
    full.SetValue(QStringLiteral("COU_ID"), FCountryId);
    // The row's country name is deliberately wrong; the stored COU_NAME must be the one read for
    // COU_ID from the country table.
    full.SetValue(QStringLiteral("COU_NAME"), QStringLiteral("stale name"));
    full.SetValue(QStringLiteral("SERIES"), QStringLiteral("birds of prey"));
    full.SetValue(QStringLiteral("CATALOG_CODES"), QStringLiteral("Mi: 12a, SG: 7"));
    full.SetValue(QStringLiteral("MICHEL_NUMBER"), QStringLiteral("12a"));
    full.SetValue(QStringLiteral("STANLEY_GIBBONS_NUMBER"), QStringLiteral("SG7"));
    full.SetValue(QStringLiteral("ISSUED_YEAR"), QStringLiteral("1975"));
    full.SetValue(QStringLiteral("ISSUED_DATE"), QStringLiteral("1975-03-21"));
    full.SetValue(QStringLiteral("EXPIRY_YEAR"), QStringLiteral("1980"));
    full.SetValue(QStringLiteral("EXPIRY_DATE"), QStringLiteral("1980-12-31"));
    full.SetValue(QStringLiteral("FORMAT"), QStringLiteral("Sheet"));
    full.SetValue(QStringLiteral("EMISSION"), QStringLiteral("Commemorative"));
    full.SetValue(QStringLiteral("PERFORATION"), QStringLiteral("14"));
    full.SetValue(QStringLiteral("PRINTING_TYPE"), QStringLiteral("Offset"));
    full.SetValue(QStringLiteral("SIZE"), QStringLiteral("30x40"));
    full.SetValue(QStringLiteral("COLOR"), QStringLiteral("blue"));
    full.SetValue(QStringLiteral("FACE_VALUE"), QStringLiteral("2 Kr"));
    full.SetValue(QStringLiteral("PRINT_RUN"), 5000000);
    full.SetValue(QStringLiteral("DESCRIPTION"), QStringLiteral("An owl."));
    // A pipe-separated list with an unknown number, a non-number and a repeat of the first
    // keyword; only two links may result.
    full.SetValue(QStringLiteral("KEYWORDS_ID"),
        FKeyNumber1 + QStringLiteral("|999999|x|") + FKeyNumber2 + QStringLiteral("|") + FKeyNumber1);
    full.SetValue(QStringLiteral("IMAGE_EXISTS"), true);
    full.SetValue(QStringLiteral("IMAGE"), picture);
    full.SetValue(QStringLiteral("IMAGE_URL"), QStringLiteral("http://127.0.0.1/owl.jpg"));
    full.SetValue(QStringLiteral("ISSUED_BY"), QStringLiteral("Post"));

    // Odd values: no catalogue number, a country that was not found, a year that is no
    // number, a date that is a year only, an expiry date that is no date.
    TImportStampRow odd = Row(QString(), QStringLiteral("odd"));
    // Row(QString(), ...) leaves the catalogue number empty, which must be stored as null.
    odd.SetValue(QStringLiteral("COU_ID"), -1);
    odd.SetValue(QStringLiteral("ISSUED_YEAR"), QStringLiteral("19x5"));
    odd.SetValue(QStringLiteral("ISSUED_DATE"), QStringLiteral("1975"));
    odd.SetValue(QStringLiteral("EXPIRY_YEAR"), QStringLiteral(""));
    odd.SetValue(QStringLiteral("EXPIRY_DATE"), QStringLiteral("1980-13-45"));
    odd.SetValue(QStringLiteral("MICHEL_NUMBER"), QStringLiteral("A"));
    odd.SetValue(QStringLiteral("IMAGE_EXISTS"), true); // flagged, but no bytes came
    Add({ full, odd });

    const qint64 before = RecCount();
    const TNimboImportResult result = Import();
    // A fatal assertion here keeps the column checks below from running against a failed import.
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Inserted, 2);
    // Both checks add two to the same starting value, so they rely on the counter matching the
    // real row count before the import.
    EXPECT_EQ(RecCount(), before + 2);
    EXPECT_EQ(Count(QStringLiteral("STM_COLLECTION")), before + 2);

    const QString owl = QStringLiteral("UNIQUE_NUMBER = 70001");
    // The owl was appended first, so FirstId must be its record ID.
    EXPECT_EQ(Column(owl, QStringLiteral("ID")).toLongLong(), result.FirstId);
    // Derived values expected: "12a" gives MICHEL_NUMBER_K 12, "SG7" gives
    // STANLEY_GIBBONS_NUMBER_K 7, FACE_VALUE lands in DENOMINATION, ISSUED_BY stays null although
    // "Post" was given, and RECORD_ADDED is today at midnight UTC.
    const QList<std::pair<QString, QVariant>> expected = {
        { QStringLiteral("NAME"), QStringLiteral("The Blue Owl") },
        { QStringLiteral("NAME_SORT"), QStringLiteral("Blue Owl") },
        { QStringLiteral("COU_ID"), FCountryId },
        { QStringLiteral("COU_NAME"), FCountryName },
        { QStringLiteral("SERIES"), QStringLiteral("Birds of prey") },
        { QStringLiteral("SERIES_SORT"), QStringLiteral("Birds of prey") },
        { QStringLiteral("NIMBO_CATALOG_NUMBER"), QStringLiteral("Mi: 12a, SG: 7") },
        { QStringLiteral("MICHEL_NUMBER"), QStringLiteral("12a") },
        { QStringLiteral("MICHEL_NUMBER_K"), 12 },
        { QStringLiteral("STANLEY_GIBBONS_NUMBER"), QStringLiteral("SG7") },
        { QStringLiteral("STANLEY_GIBBONS_NUMBER_K"), 7 },
        { QStringLiteral("ISSUED_YEAR"), 1975 },
        { QStringLiteral("ISSUED_DATE"), QDate(1975, 3, 21) },
        { QStringLiteral("EXPIRY_YEAR"), 1980 },
        { QStringLiteral("EXPIRY_DATE"), QDate(1980, 12, 31) },
        { QStringLiteral("FORMAT"), QStringLiteral("Sheet") },
        { QStringLiteral("EMISSION"), QStringLiteral("Commemorative") },
        { QStringLiteral("PERFORATION"), QStringLiteral("14") },
        { QStringLiteral("PRINTING_TYPE"), QStringLiteral("Offset") },
        { QStringLiteral("SIZE"), QStringLiteral("30x40") },
        { QStringLiteral("COLOR"), QStringLiteral("blue") },
        { QStringLiteral("DENOMINATION"), QStringLiteral("2 Kr") },
        { QStringLiteral("PRINT_RUN"), 5000000 },
        { QStringLiteral("DESCRIPTION"), QStringLiteral("An owl.") },
        { QStringLiteral("NIMBO_IMAGE_EXISTS"), 1 },
        { QStringLiteral("ISSUED_BY"), QVariant() },
        { QStringLiteral("RECORD_ADDED"), QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC) },
    };
    // Comparing as strings lets integer, date and text values from the driver match whatever
    // variant type they come back as; an expected null is checked with isNull instead.
    for (const auto& [column, value] : expected) {
        const QVariant stored = Column(owl, column);
        if (value.isNull())
            EXPECT_TRUE(stored.isNull()) << column.toStdString();
        else
            EXPECT_EQ(stored.toString(), value.toString()) << column.toStdString();
    }
    EXPECT_EQ(Column(owl, QStringLiteral("IMAGE")).toByteArray(), picture);
    // UNIQUE_GUID must be a braced upper-case GUID in the 8-4-4-4-12 layout.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                    .match(Column(owl, QStringLiteral("UNIQUE_GUID")).toString())
                    .hasMatch());
    EXPECT_FALSE(Column(owl, QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT")).isNull());

    // Only the keywords the collection knows are linked, each once.
    const TFbResult links = Connection()->Select(
        QStringLiteral("SELECT KEY_ID FROM STM_COL_KEY_LINK WHERE COL_ID = ? ORDER BY KEY_ID"), { result.FirstId });
    // Of the five entries in KEYWORDS_ID only the two known keyword numbers produce links, and the
    // repeat adds none.
    ASSERT_EQ(links.Rows.size(), 2);
    EXPECT_EQ(links.Rows.at(0).at(0).toLongLong(), qMin(FKeyId1, FKeyId2));
    EXPECT_EQ(links.Rows.at(1).at(0).toLongLong(), qMax(FKeyId1, FKeyId2));

    // The row named "odd" is looked up as "Odd", because the stored name gets a capital first
    // letter.
    const QString oddRow = QStringLiteral("NAME = 'Odd'");
    // A missing catalogue number, country -1, year "19x5", year-only date, empty year, impossible
    // date and absent picture all end up as null.
    for (const char* column :
        { "UNIQUE_NUMBER", "COU_ID", "COU_NAME", "ISSUED_YEAR", "ISSUED_DATE", "EXPIRY_YEAR", "EXPIRY_DATE", "IMAGE" })
        EXPECT_TRUE(Column(oddRow, QLatin1String(column)).isNull()) << column;
    // The row flags a picture but carries no bytes, so the stored flag is 0, not 1.
    EXPECT_EQ(Column(oddRow, QStringLiteral("NIMBO_IMAGE_EXISTS")).toInt(), 0);
    // "A" has no digits, and its sort key comes out as -1, not null.
    EXPECT_EQ(Column(oddRow, QStringLiteral("MICHEL_NUMBER_K")).toInt(), -1);
    // Each inserted record gets its own GUID.
    EXPECT_NE(Column(oddRow, QStringLiteral("UNIQUE_GUID")), Column(owl, QStringLiteral("UNIQUE_GUID")));
}

TEST_F(NimboImport, SwitchedOffFieldsStayEmptyButCatalogueDataAndPictureRemain)
{
    TImportStampRow row = Row(QStringLiteral("70002"), QStringLiteral("Heron"));
    row.SetValue(QStringLiteral("COU_ID"), FCountryId);
    row.SetValue(QStringLiteral("CATALOG_CODES"), QStringLiteral("Mi: 3"));
    row.SetValue(QStringLiteral("MICHEL_NUMBER"), QStringLiteral("3"));
    row.SetValue(QStringLiteral("KEYWORDS_ID"), FKeyNumber1);
    row.SetValue(QStringLiteral("IMAGE_EXISTS"), true);
    row.SetValue(QStringLiteral("IMAGE"), JpegPicture());
    Add({ row });

    TNimboImportFields fields;
    *fields.Switch(QStringLiteral("02")) = false;
    *fields.Switch(QStringLiteral("21")) = false;
    *fields.Switch(QStringLiteral("04")) = false;
    // The captions come out as "Country, Michel No., Keyword", which is not the order in which the
    // switches were turned off.
    EXPECT_EQ(IgnoredFieldCaptions(fields).join(QStringLiteral(", ")), QStringLiteral("Country, Michel No., Keyword"));

    const TNimboImportResult result = Import(fields);
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    const QString where = QStringLiteral("UNIQUE_NUMBER = 70002");
    EXPECT_TRUE(Column(where, QStringLiteral("COU_ID")).isNull());
    EXPECT_TRUE(Column(where, QStringLiteral("MICHEL_NUMBER")).isNull());
    EXPECT_TRUE(Column(where, QStringLiteral("MICHEL_NUMBER_K")).isNull());
    // The raw catalogue codes and the picture are still written, even though the Michel number and
    // country are switched off.
    EXPECT_EQ(Column(where, QStringLiteral("NIMBO_CATALOG_NUMBER")).toString(), QStringLiteral("Mi: 3"));
    EXPECT_EQ(Column(where, QStringLiteral("NIMBO_IMAGE_EXISTS")).toInt(), 1);
    EXPECT_FALSE(Column(where, QStringLiteral("IMAGE")).isNull());
    // With the keyword field off, the record gets no link rows at all.
    EXPECT_EQ(Count(QStringLiteral("STM_COL_KEY_LINK WHERE COL_ID = ") + QString::number(result.FirstId)), 0);
}

TEST_F(NimboImport, ImportsOnlyTheRowsTheFilterShows)
{
    TImportStampRow chosen = Row(QStringLiteral("70003"), QStringLiteral("Chosen"));
    TImportStampRow left = Row(QStringLiteral("70004"), QStringLiteral("Left"));
    left.SetValue(QStringLiteral("CHECKED"), false);
    Add({ chosen, left });
    TDataSet* table = FTemp->cdsImportStampData;
    // The filter hides the unchecked row; the import must walk only the rows the filter lets
    // through, not the whole table.
    table->SetFilter([](TDataSet& ADataSet) { return ADataSet.FieldByName(QStringLiteral("CHECKED"))->AsBoolean(); });
    table->SetFiltered(true);

    const TNimboImportResult result = Import();
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Inserted, 1);
    // Counting both numbers together catches an import of the hidden row as well as a missing
    // chosen row.
    EXPECT_EQ(Count(QStringLiteral("STM_COLLECTION WHERE UNIQUE_NUMBER IN (70003, 70004)")), 1);
    EXPECT_EQ(Count(QStringLiteral("STM_COLLECTION WHERE UNIQUE_NUMBER = 70003")), 1);
}

// A failure in the last step (the keyword links) must take the records of the same import
// with it, and the downloaded rows stay for another try.
TEST_F(NimboImport, FailureRollsBackEverythingAndKeepsTheRows)
{
    // The trigger rejects every insert into the link table, so the failure comes only after the
    // records themselves have been written.
    Connection()->ExecuteScript(QStringLiteral(
        "CREATE EXCEPTION E_NO_LINKS 'links refused';\n"
        "SET TERM ^ ;\n"
        "CREATE TRIGGER T_NO_LINKS FOR STM_COL_KEY_LINK BEFORE INSERT AS BEGIN EXCEPTION E_NO_LINKS; END^\n"
        "SET TERM ; ^\n"));
    // The first row has no keywords, so it fails only if it is rolled back together with the
    // linked row.
    TImportStampRow first = Row(QStringLiteral("70005"), QStringLiteral("First"));
    TImportStampRow linked = Row(QStringLiteral("70006"), QStringLiteral("Linked"));
    linked.SetValue(QStringLiteral("KEYWORDS_ID"), FKeyNumber1);
    Add({ first, linked });

    const qint64 records = Count(QStringLiteral("STM_COLLECTION"));
    const qint64 before = RecCount();
    const TNimboImportResult result = Import();
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.ErrorText.contains(QStringLiteral("links refused"))) << result.ErrorText.toStdString();
    // Inserted reports 0 after a rollback, not the records written before the failure.
    EXPECT_EQ(result.Inserted, 0);
    EXPECT_EQ(Count(QStringLiteral("STM_COLLECTION")), records);
    EXPECT_EQ(RecCount(), before);
    // Both downloaded rows are still in the temporary table, so the user can run the import again.
    EXPECT_EQ(FTemp->cdsImportStampData->RecordCount(), 2);
}

TEST(NimboImportValues, YearsAndDates)
{
    // The year cases show surrounding spaces are trimmed, a three-digit year is accepted, and text
    // with a non-digit, a lone dash, an empty string or a null variant gives null.
    const QList<std::pair<QVariant, QVariant>> years = {
        { QStringLiteral("1975"), 1975 },
        { QStringLiteral(" 812 "), 812 },
        { QString(), QVariant() },
        { QStringLiteral("19x5"), QVariant() },
        { QStringLiteral("-"), QVariant() },
        { QVariant(), QVariant() },
    };
    for (const auto& [text, year] : years)
        EXPECT_EQ(ImportYearValue(text), year) << text.toString().toStdString();
    // Only ISO dates are accepted after trimming; a year alone, an impossible day such as 30
    // February and free text all give null.
    const QList<std::pair<QString, QVariant>> dates = {
        { QStringLiteral("1975-03-21"), QDate(1975, 3, 21) },
        { QStringLiteral(" 1975-03-21 "), QDate(1975, 3, 21) },
        { QStringLiteral("1975"), QVariant() },
        { QStringLiteral("1975-02-30"), QVariant() },
        { QStringLiteral("sometime"), QVariant() },
    };
    for (const auto& [text, date] : dates)
        EXPECT_EQ(ImportDateValue(text), date) << text.toStdString();
}

} // namespace
