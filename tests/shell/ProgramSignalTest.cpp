#include "SaneTestBackend.h"
#include "WholeProgramTest.h"
#include "collection/FormVeloraAddPictureFromDevice.h"
#include "collection/FormVeloraCollection.h"
#include "collection/FormVeloraCollectionAddSingle.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/scan/ScanJob.h"
#include "shell/FormVeloraMain.h"
#include "shell/VeloraStartup.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <csignal>

// A request to end from the system after the user has used a scanner: the scanner
// library's backends put handlers of their own on the termination signals (the test
// backend's reader sets SIGTERM back to its default, which kills the process on the
// spot), and the program must still end as on "Exit", keeping the record being typed
// and its settings.

namespace {

// How the user leaves the device window.
enum TScanEnd {
    seFinished, // the picture came; "Save and Close"
    seStopped, // "Stop" midway, then "Cancel" once the device is free again
    seClosedWhileAcquiring // "Cancel" while the picture is still coming
};

struct TSignalCase
{
    const char* Label;
    int Signal;
    TScanEnd End;
};

void PrintTo(const TSignalCase& ACase, std::ostream* AOut)
{
    *AOut << ACase.Label;
}

constexpr int CTerminationSignals[] = { SIGTERM, SIGINT, SIGHUP };

void (*HandlerOf(int ASignal))(int)
{
    struct sigaction action = {};
    ::sigaction(ASignal, nullptr, &action);
    return action.sa_handler;
}

const char* NameOfSignal(int ASignal)
{
    switch (ASignal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    default:
        return "SIGHUP";
    }
}

class ProgramSignal : public WholeProgramTest, public ::testing::WithParamInterface<TSignalCase>
{
protected:
    static void SetUpTestSuite() { UseSaneTestBackend(); }

    void TearDown() override
    {
        WholeProgramTest::TearDown();
        // No acquisition may outlive its test: the next one needs the device.
        EXPECT_TRUE(WaitFor([] { return RunningScanJobs() == 0; }, 60000));
    }

    // Whether each termination signal still has the handler the program put there at its
    // start. Checked before a signal is raised: any other handler (the default one among
    // them) would end the test process itself instead of the program.
    ::testing::AssertionResult HandlersHeld() const
    {
        for (size_t i = 0; i < std::size(CTerminationSignals); ++i)
            if (HandlerOf(CTerminationSignals[i]) != FProgramHandlers[i])
                return ::testing::AssertionFailure()
                    << NameOfSignal(CTerminationSignals[i]) << " is no longer taken by the program";
        return ::testing::AssertionSuccess();
    }

    // In the device window, modal over the record editor: a picture from the test device
    // through the window's own controls, and the window left as AEnd says.
    ::testing::AssertionResult ScanAndLeave(TScanEnd AEnd)
    {
        auto* window = WaitForModal<TfrmVeloraAddPictureFromDevice>();
        if (!window)
            return ::testing::AssertionFailure() << "the device window did not open";
        if (!WaitFor([window] { return window->DeviceListReady(); }))
            return ::testing::AssertionFailure() << "the device list did not come";
        if (auto clicked = ClickAction(window->acnAddImageFromDevice, window->dxRibbon); !clicked)
            return clicked;
        if (AEnd == seFinished) {
            if (!WaitFor([window] { return !window->Acquiring(); }, 60000))
                return ::testing::AssertionFailure() << "the picture did not come";
            if (window->OutputPicture().isNull())
                return ::testing::AssertionFailure() << "no picture to keep";
            return ClickAction(window->acnSaveAndClose, window->dxRibbon);
        }
        // Stopped while the backend's reader pauses between blocks.
        if (!WaitFor([window] { return window->pbAcquire->value() > 0; }, 60000))
            return ::testing::AssertionFailure() << "the acquisition did not get under way";
        if (AEnd == seStopped) {
            if (auto clicked = Click(window->btnStop); !clicked)
                return clicked;
            if (!WaitFor([window] { return window->acnAddImageFromDevice->isEnabled(); }, 60000))
                return ::testing::AssertionFailure() << "the stopped acquisition did not end";
        }
        return ClickAction(window->acnCancel, window->dxRibbon);
    }

    void (*FProgramHandlers[std::size(CTerminationSignals)])(int) = {};
};

TEST_P(ProgramSignal, EndsAsOnExitAfterTheScannerWasUsed)
{
    const TSignalCase& c = GetParam();
    // A second per block where the scan is to be stopped or left: it would take minutes.
    TSaneSettings device { { "test-picture", "Color pattern" } };
    if (c.End != seFinished)
        device = { { "br-x", 200 }, { "br-y", 200 }, { "read-delay", true }, { "read-delay-duration", 1000000 } };
    SetUpSaneTestDevice(device);

    // The program writes its start group when it ends; an earlier test of the process may
    // have left one.
    ASSERT_TRUE(StartProgram(TTestDatabase::tdSample, "http://127.0.0.1:1", [](const QString& AUserFolder) {
        TIniFile(AUserFolder + QStringLiteral("General.ini"))
            .DeleteKey(QStringLiteral("Main"), QStringLiteral("START_MODULE"));
    }));
    for (size_t i = 0; i < std::size(CTerminationSignals); ++i)
        FProgramHandlers[i] = HandlerOf(CTerminationSignals[i]);
    const QString general = Settings->UserStuffPath + QStringLiteral("General.ini");
    ASSERT_EQ(TIniFile(general).ReadInteger(QStringLiteral("Main"), QStringLiteral("START_MODULE"), -1), -1);
    TfrmVeloraCollection* collection = OpenCollection();
    ASSERT_NE(collection, nullptr);
    const qint64 id = collection->tabCollectionList->FieldByName(QStringLiteral("ID"))->AsLargeInt();
    const QString name = collection->tabCollectionList->FieldByName(QStringLiteral("NAME"))->AsString();

    ASSERT_TRUE(ClickAction(MainWindow()->findChild<QAction*>(QStringLiteral("acnCollectionEdit"))));
    auto* editor = WaitForModal<TfrmVeloraCollectionAddSingle>();
    ASSERT_NE(editor, nullptr);
    auto scanned = std::make_shared<::testing::AssertionResult>(::testing::AssertionFailure() << "no device window");
    Later([this, scanned, end = c.End] {
        *scanned = ScanAndLeave(end);
        // A step that failed leaves the device window open; the program ends as on a kill,
        // so the step that opened it returns.
        if (!*scanned)
            CloseProgramOnRequest();
    });
    ASSERT_TRUE(ClickAction(editor->acnAddImageFromDevice, editor->dxRibbon));
    ASSERT_TRUE(*scanned);
    // The activation goes back to the editor under the closed device window.
    ASSERT_TRUE(WaitFor([editor] { return QApplication::activeWindow() == editor; }));

    ASSERT_TRUE(Click(editor->dbeName));
    ASSERT_TRUE(Key(Qt::Key_End));
    ASSERT_TRUE(Type(QStringLiteral(" (scanned)")));
    ASSERT_EQ(editor->dbeName->text(), name + QStringLiteral(" (scanned)"));

    ASSERT_TRUE(HandlersHeld());
    RaiseSignal(c.Signal);
    ASSERT_TRUE(EndProgram());
    TFbConnection file;
    file.SetParams(TDMVelora::ConnectionParams(FPath));
    file.Open();
    EXPECT_EQ(file.SelectValue(QStringLiteral("SELECT NAME FROM STM_COLLECTION WHERE ID = ?"), { id }).toString(),
        name + QStringLiteral(" (scanned)"));
    EXPECT_EQ(TIniFile(general).ReadInteger(QStringLiteral("Main"), QStringLiteral("START_MODULE"), -1),
        TfrmVeloraMain::giCollection);
}

INSTANTIATE_TEST_SUITE_P(Scans, ProgramSignal,
    ::testing::Values(TSignalCase { "SigtermAfterAFinishedScan", SIGTERM, seFinished },
        TSignalCase { "SigintAfterAFinishedScan", SIGINT, seFinished },
        TSignalCase { "SighupAfterAFinishedScan", SIGHUP, seFinished },
        TSignalCase { "SigtermAfterAStoppedScan", SIGTERM, seStopped },
        TSignalCase { "SigtermAfterTheWindowClosedWhileAcquiring", SIGTERM, seClosedWhileAcquiring }),
    [](const ::testing::TestParamInfo<TSignalCase>& AInfo) { return std::string(AInfo.param.Label); });

} // namespace
