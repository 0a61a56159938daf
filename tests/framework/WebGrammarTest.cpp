/*
 * Pins the text grammar shared with the catalogue service: SplitBracketList turns a bracketed
 * list, or either half of a two-list reply, into records, and SplitCommaList turns a record into
 * positional fields. TWebQuery writes the service query strings with their encoding, and
 * ServiceBaseUrl with ServiceUrl reads the service address from VELORA_SERVICE_URL. The output
 * lists start non-empty, so the cases also show that a default split replaces what was there.
 */
#include "framework/TesWeb.h"

#include <gtest/gtest.h>

namespace {

TEST(WebGrammarTest, SplitBracketListTurnsListsIntoRecords)
{
    struct TCase
    {
        const char* Text;
        QStringList Records;
    };
    // Records are cut only at ";" inside the outer brackets; a trailing ";" before the bar adds no
    // record, and "[[]]" gives no records, while an empty "[]" beside another record is kept.
    const TCase LCases[] = {
        { "[[a,b];[c,d]]", { "a,b", "c,d" } },
        { "[[a,b]]", { "a,b" } },
        { "[[]]", {} },
        { "", {} },
        // The halves of a two-list reply cut at its first bar: the first keeps
        // the bar, the second starts with it.
        { "[[a,b];[c,d];]|", { "a,b", "c,d" } },
        { "[[a,b];]|", { "a,b" } },
        { "[[];]|", {} },
        { "|[[e,f];[g,h]]", { "e,f", "g,h" } },
        { "|[[]]", {} },
        // Only ";" separates; blanks inside records stay, blanks around the list go.
        { "  [[a b,c d];[e]]  ", { "a b,c d", "e" } },
        // An empty record stays an (empty) entry, so counts of bad records add up.
        { "[[x];[]]", { "x", "" } },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Text);
        QStringList LRecords { "left over" };
        SplitBracketList(QString::fromLatin1(LCase.Text), LRecords);
        EXPECT_EQ(LRecords, LCase.Records);
    }
}

TEST(WebGrammarTest, SplitBracketListAppendsWhenNotClearing)
{
    QStringList LRecords { "kept" };
    // With the clear flag false, new records follow what the list already held.
    SplitBracketList(QStringLiteral("[[a];[b]]"), LRecords, false);
    EXPECT_EQ(LRecords, (QStringList { "kept", "a", "b" }));
}

TEST(WebGrammarTest, SplitCommaListTurnsARecordIntoFields)
{
    struct TCase
    {
        const char* Record;
        QStringList Fields;
    };
    // Only the comma splits, so Base64 padding "=" stays in its field; an empty record gives no
    // fields at all, while "," gives two empty ones.
    const TCase LCases[] = {
        { "MTI=,QXVzdHJpYQ==", { "MTI=", "QXVzdHJpYQ==" } },
        { "one", { "one" } },
        { "", {} },
        // Empty fields keep their place: a field's position is its meaning.
        { "a,,b,", { "a", "", "b", "" } },
        { ",", { "", "" } },
        // The record is trimmed as a whole, its fields are not.
        { "  a , b  ", { "a ", " b" } },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Record);
        QStringList LFields { "left over" };
        SplitCommaList(QString::fromLatin1(LCase.Record), LFields);
        EXPECT_EQ(LFields, LCase.Fields);
    }
}

TEST(WebGrammarTest, WebQueryWritesTheServiceForms)
{
    struct TCase
    {
        const char* Name;
        TWebQuery Query;
        const char* Text;
    };
    // AddValue always writes name=value, even when empty; AddOptional trims and writes only the
    // name when nothing is left; AddBare writes the name alone. The true argument adds "&" after
    // "?", a query without parameters still ends in "?", commas in values stay unencoded, and é is
    // written as its UTF-8 bytes %C3%A9.
    const TCase LCases[] = {
        { "lookup list", TWebQuery("/Nimbo/NimboStampLookupList.php").AddValue("p1", "en"),
            "/Nimbo/NimboStampLookupList.php?p1=en" },
        { "update check", TWebQuery("/Common/CheckUpdate.php").AddValue("p1", "1").AddValue("p2", "1017"),
            "/Common/CheckUpdate.php?p1=1&p2=1017" },
        { "record count, country only",
            TWebQuery("/Nimbo/NimboStampSearchRecCount.php", true)
                .AddOptional("p1", " 12 ")
                .AddOptional("p2", "")
                .AddOptional("p3", "   "),
            "/Nimbo/NimboStampSearchRecCount.php?&p1=12&p2&p3" },
        { "packet",
            TWebQuery("/Nimbo/NimboStampMainSearch.php", true)
                .AddValue("p1", "")
                .AddValue("p2", "x")
                .AddValue("p3", "Linux")
                .AddValue("p4", "1017")
                .AddBare("p5")
                .AddBare("p6")
                .AddValue("p10", "en")
                .AddOptional("p11", "")
                .AddOptional("p13", "1990,1991")
                .AddValue("p14", "2"),
            "/Nimbo/NimboStampMainSearch.php?&p1=&p2=x&p3=Linux&p4=1017&p5&p6&p10=en&p11&p13=1990,1991&p14=2" },
        // Text a user typed cannot add parameters or break the request line.
        { "encoded values", TWebQuery("/p", true).AddValue("p1", "a&p2=b c/é+%?#"),
            "/p?&p1=a%26p2%3Db%20c%2F%C3%A9%2B%25%3F%23" },
        { "no parameters", TWebQuery("/Common/IsInternetConnection.php"), "/Common/IsInternetConnection.php?" },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Name);
        EXPECT_EQ(LCase.Query.Text(), QString::fromUtf8(LCase.Text));
    }
}

TEST(WebGrammarTest, ServiceBaseUrlComesFromTheEnvironment)
{
    struct TCase
    {
        const char* Variable; // nullptr: unset
        const char* BaseUrl;
    };
    const TCase LCases[] = {
        { nullptr, "http://catalog.velora.invalid" },
        { "", "http://catalog.velora.invalid" },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "  http://127.0.0.1:8080//  ", "http://127.0.0.1:8080" },
        { "https://example.org/velora/", "https://example.org/velora" },
    };
    for (const TCase& LCase : LCases) {
        SCOPED_TRACE(LCase.Variable != nullptr ? LCase.Variable : "(unset)");
        // Unset and set-to-empty are separate cases, so the variable is removed here rather than
        // emptied.
        if (LCase.Variable == nullptr)
            qunsetenv("VELORA_SERVICE_URL");
        else
            qputenv("VELORA_SERVICE_URL", LCase.Variable);
        EXPECT_EQ(ServiceBaseUrl(), QString::fromLatin1(LCase.BaseUrl));
        // ServiceUrl is the base address with the path appended unchanged.
        EXPECT_EQ(ServiceUrl(QStringLiteral("/Common/CheckUpdate.php?p1=1")),
            QString::fromLatin1(LCase.BaseUrl) + QStringLiteral("/Common/CheckUpdate.php?p1=1"));
    }
}

} // namespace
