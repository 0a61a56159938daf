/*
 * Tests the helpers that fill a record's derived columns. They cover catalogue number keys,
 * first-letter upper-casing, sort texts, name-with-year text, zero-padded index text and brace
 * GUID text, first as pure functions over tables of cases and then on a one-row in-memory record.
 * The record fixture posts and commits stored values and then reopens the row for editing, so only
 * values set after that count as changes. Tests that depend on the global Settings point it at a
 * local copy and restore the old pointer before returning. The last test opens a database copy and
 * fills the country name from the country list.
 */
#include "data/VeloraDerivedColumns.h"

#include "data/DataModuleVelora.h"
#include "data/DataModuleVeloraList.h"
#include "db/TestDatabase.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// NameSortText drops these leading words. The match ignores case, as "THE mauritius" sorting as
// "Mauritius" shows. It also needs a whole word, as "theatre royal" keeping its start shows.
const QStringList OmitWords = { QStringLiteral("The"), QStringLiteral("Der"), QStringLiteral("La") };

TEST(VeloraDerivedColumns, CatalogNumberKeys)
{
    // One number text with the key expected under each mode. An invalid QVariant means the key
    // must be NULL.
    struct TCase
    {
        const char* Number;
        QVariant Michel; // ckMichelMinusOne
        QVariant Other; // ckEmptyWithoutRun
    };
    // The key is the first run of digits read as a number, so "A123b45" gives 123, not 12345. A
    // run of ten or more digits, or a text with no digits, gives -1 under ckMichelMinusOne and
    // NULL under ckEmptyWithoutRun. An empty or blank text gives NULL under both modes.
    const TCase Cases[] = {
        { "123", 123, 123 },
        { "A123b45", 123, 123 },
        { "  7a ", 7, 7 },
        { "000000012", 12, 12 }, // nine digits, leading zeros
        { "123456789", 123456789, 123456789 },
        { "1234567890", -1, QVariant() }, // a run of 10 digits is no key
        { "12345678901", -1, QVariant() },
        { "AB", -1, QVariant() },
        { "IV-a", -1, QVariant() },
        { "", QVariant(), QVariant() },
        { "    ", QVariant(), QVariant() },
    };
    for (const TCase& Case : Cases) {
        const QString Number = QString::fromUtf8(Case.Number);
        // Streaming the raw text after each check names the failing case in the gtest output.
        EXPECT_EQ(CatalogNumberKey(Number, ckMichelMinusOne), Case.Michel) << Case.Number;
        EXPECT_EQ(CatalogNumberKey(Number, ckEmptyWithoutRun), Case.Other) << Case.Number;
    }
}

TEST(VeloraDerivedColumns, FirstLetterAndSortTexts)
{
    // Name is the input, First is the expected FirstLetterUpper result and Sort is the expected
    // NameSortText result.
    struct TCase
    {
        const char* Name;
        const char* First;
        const char* Sort;
    };
    // FirstLetterUpper changes only the first character, and only when it is a to z, so a leading
    // blank, digit or accented letter leaves the text as it is. NameSortText trims the text and
    // drops a leading omit word when more words follow. It then upper-cases the first letter of
    // what remains, so "the penny black" gives "Penny black" and a blank-only name gives an empty
    // text.
    const TCase Cases[] = {
        { "penny black", "Penny black", "Penny black" },
        { " penny", " penny", "Penny" }, // the blank stays first; the sort text is trimmed
        { "éclair", "éclair", "éclair" }, // only a to z are upper-cased
        { "1st issue", "1st issue", "1st issue" },
        { "the penny black", "The penny black", "Penny black" },
        { "THE mauritius", "THE mauritius", "Mauritius" },
        { "der blaue", "Der blaue", "Blaue" },
        { "theatre royal", "Theatre royal", "Theatre royal" },
        { "the", "The", "The" }, // a lone omit word is kept
        { "", "", "" },
        { "   ", "   ", "" },
    };
    for (const TCase& Case : Cases) {
        const QString Name = QString::fromUtf8(Case.Name);
        EXPECT_EQ(FirstLetterUpper(Name), QString::fromUtf8(Case.First)) << Case.Name;
        EXPECT_EQ(NameSortText(Name, OmitWords), QString::fromUtf8(Case.Sort)) << Case.Name;
    }
}

TEST(VeloraDerivedColumns, NameYearIndexAndGuid)
{
    // NameYearText joins name and year with two blanks and puts the year in brackets. A null name
    // or year leaves its part empty but keeps the blanks and brackets.
    EXPECT_EQ(NameYearText(QStringLiteral("Penny Black"), 1840), QStringLiteral("Penny Black  (1840)"));
    EXPECT_EQ(NameYearText(QVariant(), 1840), QStringLiteral("  (1840)"));
    EXPECT_EQ(NameYearText(QStringLiteral("Penny Black"), QVariant()), QStringLiteral("Penny Black  ()"));

    // IndexAutoShowText pads to seven digits with leading zeros and does not cut a longer number.
    // So 42 gives "0000042" and 12345678 stays eight digits.
    EXPECT_EQ(IndexAutoShowText(42), QStringLiteral("0000042"));
    EXPECT_EQ(IndexAutoShowText(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(IndexAutoShowText(12345678), QStringLiteral("12345678"));

    // The expected form is 38 characters: braces around five upper-case hex groups of 8-4-4-4-12
    // digits.
    const QString Guid = NewGuidText();
    EXPECT_EQ(Guid.length(), 38);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
            .match(Guid)
            .hasMatch())
        << Guid.toStdString();
    // A second call must give a different text from the first.
    EXPECT_NE(NewGuidText(), Guid);
}

// A record row with the derived columns, loaded as stored and then edited.
class VeloraDerivedColumnsRecord : public ::testing::Test
{
protected:
    // Defines string, integer, large-integer, date and date-time columns, then appends one row
    // with a stored name and series. It posts and commits that row and puts the set back into edit
    // mode. A test can call Cancel and Edit to return to these committed values, and only what it
    // sets after SetUp counts as changed.
    void SetUp() override
    {
        FRecord.setObjectName(QStringLiteral("tabRecord"));
        for (const char* Name : { "NAME", "NAME_SORT", "SERIES", "SERIES_SORT", "COU_NAME", "MICHEL_NUMBER",
                 "STANLEY_GIBBONS_NUMBER", "SCOTT_NUMBER", "EMISSION", "FORMAT", "PERFORATION", "PRINTING_TYPE",
                 "DENOMINATION", "NAME_YEAR", "COLOR" })
            FRecord.AddFieldDef(QString::fromLatin1(Name), ftString, 200);
        for (const char* Name : { "ID", "COU_ID", "ISSUED_YEAR", "EXPIRY_YEAR", "MICHEL_NUMBER_K",
                 "STANLEY_GIBBONS_NUMBER_K", "SCOTT_NUMBER_K" })
            FRecord.AddFieldDef(QString::fromLatin1(Name), ftInteger);
        FRecord.AddFieldDef(QStringLiteral("PRINT_RUN"), ftLargeInt);
        FRecord.AddFieldDef(QStringLiteral("ISSUED_DATE"), ftDate);
        FRecord.AddFieldDef(QStringLiteral("EXPIRY_DATE"), ftDate);
        FRecord.AddFieldDef(QStringLiteral("RECORD_LAST_NIMBO_DATA_EDIT"), ftDateTime);
        FRecord.CreateDataSet();
        FRecord.Append();
        Set("ID", 1);
        Set("NAME", QStringLiteral("Old name"));
        Set("NAME_SORT", QStringLiteral("Old name"));
        Set("SERIES", QStringLiteral("Birds"));
        Set("SERIES_SORT", QStringLiteral("Birds"));
        FRecord.Post();
        FRecord.CommitUpdates();
        FRecord.Edit();
    }
    void Set(const char* AField, const QVariant& AValue)
    {
        FRecord.FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    }
    QVariant Get(const char* AField) const { return FRecord.FieldByName(QString::fromLatin1(AField))->AsVariant(); }

    // The single-row set that every test of this fixture edits.
    TDataSet FRecord;
};

TEST_F(VeloraDerivedColumnsRecord, NameRulesRunOnlyForTheChangedColumn)
{
    // ApplyNameAndSeriesRules is expected to drop OmitWords, so the global Settings is pointed at
    // a local instance holding them and the saved pointer is put back at the end.
    TSettings LocalSettings;
    LocalSettings.SortOmitWord = OmitWords;
    TSettings* Saved = Settings;
    Settings = &LocalSettings;

    // Only NAME changes here. The rules upper-case its first letter and rebuild NAME_SORT from it.
    // SERIES_SORT keeps its hand-set value because SERIES itself is unchanged.
    Set("NAME", QStringLiteral("the inverted jenny"));
    Set("SERIES_SORT", QStringLiteral("kept")); // series unchanged: its sort text is left alone
    ApplyNameAndSeriesRules(&FRecord);
    EXPECT_EQ(Get("NAME").toString(), QStringLiteral("The inverted jenny"));
    EXPECT_EQ(Get("NAME_SORT").toString(), QStringLiteral("Inverted jenny"));
    EXPECT_EQ(Get("SERIES_SORT").toString(), QStringLiteral("kept"));

    // Clearing SERIES counts as a change, so its sort text is rebuilt as empty.
    Set("SERIES", QString());
    ApplyNameAndSeriesRules(&FRecord);
    EXPECT_EQ(Get("SERIES_SORT").toString(), QString());
    Settings = Saved;
}

TEST_F(VeloraDerivedColumnsRecord, CatalogueChangeStampFollowsTheFifteenColumns)
{
    // COLOR and SCOTT_NUMBER are not catalogue data columns. Changing them neither counts as a
    // catalogue change nor sets the stamp, and ApplyCatalogueChangeStamp returns whether it
    // stamped.
    Set("COLOR", QStringLiteral("red"));
    Set("SCOTT_NUMBER", QStringLiteral("12"));
    EXPECT_FALSE(CatalogueDataChanged(&FRecord));
    EXPECT_FALSE(ApplyCatalogueChangeStamp(&FRecord));
    EXPECT_TRUE(Get("RECORD_LAST_NIMBO_DATA_EDIT").isNull());

    // Cancel followed by Edit returns the row to its committed values before each column, so each
    // pass shows that this one column alone counts as a change. The new value is picked by type so
    // that it differs from the stored one: a date, the old text plus "x", or 77 for any other
    // type.
    for (const QString& Column : CatalogueDataFields()) {
        FRecord.Cancel();
        FRecord.Edit();
        TField* Field = FRecord.FieldByName(Column);
        switch (Field->DataType()) {
        case ftDate:
            Field->SetValue(QDate(2001, 2, 3));
            break;
        case ftString:
            Field->SetAsString(Field->AsString() + QStringLiteral("x"));
            break;
        default:
            Field->SetValue(77);
        }
        EXPECT_TRUE(CatalogueDataChanged(&FRecord)) << Column.toStdString();
    }
    // The stamp must be no earlier than one second before the call, which ties it to the current
    // time.
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_TRUE(ApplyCatalogueChangeStamp(&FRecord));
    EXPECT_GE(Get("RECORD_LAST_NIMBO_DATA_EDIT").toDateTime(), Before);
}

TEST_F(VeloraDerivedColumnsRecord, KeysAndNameYear)
{
    // "AB" has no digits, so the Michel key becomes -1 under ckMichelMinusOne, yet the same text
    // in SCOTT_NUMBER gives a NULL key. "SG 45a" gives 45.
    Set("MICHEL_NUMBER", QStringLiteral("AB"));
    Set("STANLEY_GIBBONS_NUMBER", QStringLiteral("SG 45a"));
    Set("SCOTT_NUMBER", QStringLiteral("AB"));
    Set("ISSUED_YEAR", 1963);
    ApplyCatalogNumberKeys(&FRecord, ckMichelMinusOne);
    // NAME_YEAR is built from the committed name and the ISSUED_YEAR just set, giving "Old name
    // (1963)".
    ApplyNameYear(&FRecord);
    EXPECT_EQ(Get("MICHEL_NUMBER_K"), QVariant(-1));
    EXPECT_EQ(Get("STANLEY_GIBBONS_NUMBER_K"), QVariant(45));
    EXPECT_TRUE(Get("SCOTT_NUMBER_K").isNull());
    EXPECT_EQ(Get("NAME_YEAR").toString(), QStringLiteral("Old name  (1963)"));

    // Under the other mode the same Michel text gives a NULL key.
    ApplyCatalogNumberKeys(&FRecord, ckEmptyWithoutRun);
    EXPECT_TRUE(Get("MICHEL_NUMBER_K").isNull());
}

TEST(VeloraDerivedColumnsDatabase, CountryNameFromTheCountryList)
{
    // Works on a database copy and opens the country list through the list module before reading
    // its table.
    TTestVelora Velora;
    Velora.OpenCopy();
    TDMVeloraList Lists(&Velora.DM());
    Lists.SetDataSetCountry(true);
    TFbConnection* Connection = Velora.DM().ADConnection1;
    // The Austria ID, and an ID 100 above the largest one, are read from the file so the cases do
    // not rely on fixed IDs.
    const QVariant AustriaId
        = Connection->SelectValue(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE NAME = 'Austria'"));
    ASSERT_TRUE(AustriaId.isValid());
    const QVariant UnknownId = Connection->SelectValue(QStringLiteral("SELECT MAX(ID) + 100 FROM STM_COUNTRY"));

    TDataSet Record;
    Record.AddFieldDef(QStringLiteral("COU_ID"), ftInteger);
    Record.AddFieldDef(QStringLiteral("COU_NAME"), ftString, 150);
    Record.CreateDataSet();

    struct TCase
    {
        QVariant CountryId;
        QVariant ExpectedId;
        QVariant ExpectedName;
    };
    // A known ID gets the list's name. An unknown or NULL ID leaves both COU_ID and COU_NAME NULL,
    // replacing the "stale" name written just before the call.
    const TCase Cases[] = {
        { AustriaId, AustriaId, QStringLiteral("Austria") },
        { UnknownId, QVariant(), QVariant() },
        { QVariant(), QVariant(), QVariant() },
    };
    for (const TCase& Case : Cases) {
        Record.Append();
        Record.FieldByName(QStringLiteral("COU_ID"))->SetValue(Case.CountryId);
        Record.FieldByName(QStringLiteral("COU_NAME"))->SetAsString(QStringLiteral("stale"));
        // ApplyCountryName must look the ID up without moving the list's current row, and the
        // check after the call compares against this row.
        const int ListRow = Lists.tabCountry->RecNo();
        ApplyCountryName(&Record, Lists.tabCountry);
        EXPECT_EQ(Lists.tabCountry->RecNo(), ListRow) << "the list's current row stays";
        EXPECT_EQ(Record.FieldByName(QStringLiteral("COU_ID"))->AsVariant().toLongLong(), Case.ExpectedId.toLongLong());
        EXPECT_EQ(Record.FieldByName(QStringLiteral("COU_ID"))->IsNull(), Case.ExpectedId.isNull());
        EXPECT_EQ(Record.FieldByName(QStringLiteral("COU_NAME"))->AsVariant().toString(), Case.ExpectedName.toString());
        EXPECT_EQ(Record.FieldByName(QStringLiteral("COU_NAME"))->IsNull(), Case.ExpectedName.isNull());
        // Posting each case lets the next Append start a fresh row.
        Record.Post();
    }
}

} // namespace
