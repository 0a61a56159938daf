#include "WholeProgramTest.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "shell/FormVeloraDlgFirstStart.h"
#include "shell/FormVeloraDlgStartSelectDatabase.h"

#include <QApplication>
#include <QPushButton>

// The first start: the first-start dialog creates the collection with its sample records
// before the main window has loaded the user's settings.

namespace {

struct TSortText
{
    const char* Name;
    const char* Sort;
};

struct TFirstStartCase
{
    const char* Name;
    const char* OmitWords; // General.ini kept from an earlier installation; null: none
    std::vector<TSortText> Expected;
};

void PrintTo(const TFirstStartCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class ProgramFirstStart : public WholeProgramTest, public ::testing::WithParamInterface<TFirstStartCase>
{
};

TEST_P(ProgramFirstStart, SampleRecordsAreSortedWithoutTheirLeadingWords)
{
    const TFirstStartCase& c = GetParam();
    // The proposed collection with the sample records (the question is answered Yes),
    // then the welcome dialog over the main window.
    WhenShown<TfrmVeloraDlgStartSelectDatabase>(
        [this](TfrmVeloraDlgStartSelectDatabase& ADialog) { EXPECT_TRUE(Click(ADialog.btnOK)); });
    WhenShown<TfrmVeloraDlgFirstStart>(
        [this](TfrmVeloraDlgFirstStart& ADialog) { EXPECT_TRUE(Click(ADialog.btnClose)); }, 120000);
    ASSERT_TRUE(StartFirstTime("http://127.0.0.1:1", [&c](const QString& AUserFolder) {
        if (c.OmitWords)
            TIniFile(AUserFolder + QStringLiteral("General.ini"))
                .WriteString(QStringLiteral("Main"), QStringLiteral("SORT_OMIT_WORDS"), QString::fromUtf8(c.OmitWords));
    }));
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));

    TFbConnection* connection = DMVelora->ADConnection1;
    ASSERT_TRUE(connection->Connected());
    ASSERT_EQ(FPath, TTestDatabase::DefaultFolder() + QStringLiteral("/Velora.fdb"));
    for (const TSortText& expected : c.Expected) {
        SCOPED_TRACE(expected.Name);
        const TFbResult rows
            = connection->Select(QStringLiteral("SELECT DISTINCT NAME_SORT FROM STM_COLLECTION WHERE NAME = ?"),
                { QString::fromUtf8(expected.Name) });
        ASSERT_EQ(rows.Rows.size(), 1);
        EXPECT_EQ(rows.Rows.first().at(0).toString(), QString::fromUtf8(expected.Sort));
    }
}

// A name that only begins like a word ("Theatre") keeps it.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramFirstStart,
    ::testing::Values(TFirstStartCase { "NewUserGetsTheDefaultWords", nullptr,
                          { { "The Queen", "Queen" }, { "The Mayflower", "Mayflower" },
                              { "Le Mont-Saint-Michel", "Mont-Saint-Michel" }, { "Der Brief", "Brief" },
                              { "Theatre Royal", "Theatre Royal" } } },
        // The settings of an earlier installation, whose collection is gone, still hold.
        TFirstStartCase { "KeptSettingsKeepTheirWords", "the",
            { { "The Queen", "Queen" }, { "Le Mont-Saint-Michel", "Le Mont-Saint-Michel" },
                { "Der Brief", "Der Brief" } } }),
    [](const ::testing::TestParamInfo<TFirstStartCase>& AInfo) { return std::string(AInfo.param.Name); });

} // namespace
