/*
 * Table-driven tests of FbSplitScript, which turns a script into its statements with terminators,
 * blank statements and leading comments removed. Each TSplitCase holds a name, a UTF-8 script and
 * the expected statements. INSTANTIATE_TEST_SUITE_P runs SplitsLikeTheEngineTool once for each
 * entry of GSplitCases and names each run after its case.
 */
#include "platform/db/FbScript.h"

#include <gtest/gtest.h>

namespace {
struct TSplitCase
{
    const char* Name;
    const char* Script;
    // The statements in order, each without its terminator. The list is empty when the script
    // holds nothing to run.
    QStringList Expected;
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the struct's
// raw bytes.
void PrintTo(const TSplitCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Name;
}

class FbSplitScriptCases : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(FbSplitScriptCases, SplitsLikeTheEngineTool)
{
    const TSplitCase& c = GetParam();
    // The script is decoded as UTF-8, so NonAsciiText compares characters rather than bytes.
    EXPECT_EQ(FbSplitScript(QString::fromUtf8(c.Script)), c.Expected);
}

// Each Name becomes part of a test name, so names must be unique and made only of letters, digits
// and underscores.
const TSplitCase GSplitCases[] = {
    { "TwoStatements", "CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y INTEGER);",
        { "CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)" } },
    { "StatementOverSeveralLines", "CREATE TABLE A (\n  X INTEGER,\n  Y INTEGER\n);",
        { "CREATE TABLE A (\n  X INTEGER,\n  Y INTEGER\n)" } },
    { "SeveralOnOneLine", "INSERT INTO A VALUES (1); INSERT INTO A VALUES (2);INSERT INTO A VALUES (3);",
        { "INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)", "INSERT INTO A VALUES (3)" } },
    { "TriggerBetweenTerminatorSwitchesOnOneLine",
        "CREATE GENERATOR G;\nSET TERM ^ ; CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = GEN_ID(G, 1); END^ "
        "SET TERM ; ^\nINSERT INTO A VALUES (1);",
        { "CREATE GENERATOR G", "CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = GEN_ID(G, 1); END",
            "INSERT INTO A VALUES (1)" } },
    { "LowerCaseSetTermAndLongTerminator",
        "set term !! ;\nEXECUTE BLOCK AS BEGIN END!!\nset term ; !!\nSELECT 1 FROM X;",
        { "EXECUTE BLOCK AS BEGIN END", "SELECT 1 FROM X" } },
    { "TerminatorInsideQuotes", "INSERT INTO A VALUES ('a;b', 'it''s; fine');\nSELECT \"odd;name\" FROM A;",
        { "INSERT INTO A VALUES ('a;b', 'it''s; fine')", "SELECT \"odd;name\" FROM A" } },
    { "NewTerminatorInsideQuotes", "SET TERM ^ ;\nINSERT INTO A VALUES ('x^y')^\nSET TERM ; ^",
        { "INSERT INTO A VALUES ('x^y')" } },
    { "CommentsBeforeStatementsDropped", "-- header; with a terminator\n/* block; comment */\nSELECT 1 FROM A;\n-- end",
        { "SELECT 1 FROM A" } },
    { "CommentsInsideStatementKept", "SELECT 1 -- one; two\nFROM A /* ; */;",
        { "SELECT 1 -- one; two\nFROM A /* ; */" } },
    { "LastStatementWithoutTerminator", "SELECT 1 FROM A;\nSELECT 2 FROM A", { "SELECT 1 FROM A", "SELECT 2 FROM A" } },
    { "BlankAndEmptyStatements", " ;\n\n;;  -- nothing\n", {} },
    { "UnclosedQuoteRunsToEnd", "INSERT INTO A VALUES ('open;", { "INSERT INTO A VALUES ('open;" } },
    { "NonAsciiText", "INSERT INTO A VALUES ('Grüße; ñ');",
        { QString::fromUtf8("INSERT INTO A VALUES ('Grüße; ñ')") } },
};

// The name generator returns the case's Name for each instantiated test.
INSTANTIATE_TEST_SUITE_P(FbSplitScript, FbSplitScriptCases, ::testing::ValuesIn(GSplitCases),
    [](const ::testing::TestParamInfo<TSplitCase>& AInfo) { return std::string(AInfo.param.Name); });
} // namespace
