/*
 * Checks each message builder in TesResourceString against its exact expected text, including
 * blanks, trailing separators and line breaks.
 */
#include "framework/TesResourceString.h"

#include <gtest/gtest.h>

namespace {

using namespace TesResourceString;

// The composed messages, blank for blank and line break for line break, since users
// and support staff compare them with what other versions showed.
TEST(ResourceString, ComposedMessagesJoinTheirParts)
{
    // Each case pairs a built message with the exact UTF-8 text it must equal.
    struct TCase
    {
        QString Built;
        const char* Expected;
    };
    // The details matter: CurrentDatabaseLabel has two blanks after its colon, ReconcileLine a
    // blank before its line break, and ApplyingDataReport ends every line with a break.
    // SampleDataApplyingError keeps its label even with an empty name, and the URL passes through
    // unencoded.
    const TCase cases[] = {
        { CloseApplicationQuestion(), "Are you sure that you want to close Velora 2014?" },
        { ApplicationTitle(), "Velora 2014" },
        { ProductVersionShow(), "2014 - 1.0 build 17" },
        { CurrentDatabaseLabel(QStringLiteral("mine.fdb")), "Current Database :  mine.fdb" },
        { MissingProgramFile(QStringLiteral("/opt/velora/Resource/Language.dat")),
            "/opt/velora/Resource/Language.dat\nDoes not exist.\nReinstalling the application may fix this problem." },
        { OpenDatabaseError(QStringLiteral("I/O error")), "Error at Opening Database.\nError Message: I/O error" },
        { ReconcileLine(QStringLiteral("qryMain"), QStringLiteral("rsModified"), QStringLiteral("lock conflict")),
            "DataSet: qryMain, UpdateKind: rsModified, \nError Message: lock conflict" },
        { ApplyingDataError(QStringLiteral("frmEdit"), QStringLiteral("qryMain")),
            "Error at Applying Data.\nForm: frmEdit, DataSet: qryMain" },
        { ApplyingDataReport(QStringLiteral("frmEdit"), { QStringLiteral("line 1"), QStringLiteral("line 2") }),
            "Error at Applying Data.\nForm: frmEdit\nline 1\nline 2\n" },
        { PostingDataError(QStringLiteral("frmEdit"), QStringLiteral("qryMain"), QStringLiteral("NAME is required")),
            "Error at Posting Data.\nForm: frmEdit, DataSet: qryMain\nError Message: NAME is required" },
        { SampleDataApplyingError(QString()), "Error at Applying Data.\nInserting Sample Data, DataSet: " },
        { FileAlreadyExistsReplace(QStringLiteral("/data/mine.fdb")),
            "File /data/mine.fdb already exists.\nDo you want to replace it?" },
        { FileCannotBeReplaced(), "The file cannot be replaced!\nTry with a different database name." },
        { RestoreQuestion(),
            "Restoring a backup by overwriting the current database.\nAre you sure that you want to proceed ?" },
        { DatabaseCreatedOpenQuestion(), "Database successfully created.\nDo you want to open a new database?" },
        { CannotOpenUrl(QStringLiteral("http://127.0.0.1/x?a=%20")), "Cannot open URL http://127.0.0.1/x?a=%20" },
    };
    // The comparison is exact, so any changed blank or line break fails the case.
    for (const TCase& c : cases)
        EXPECT_EQ(c.Built, QString::fromUtf8(c.Expected));
}

} // namespace
