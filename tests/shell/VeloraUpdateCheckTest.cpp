/*
 * Checks the update check in two layers. Pure rules are tested as tables: version code text and
 * comparison, the schedule of the automatic check, the stored date format, parsing the service's
 * version row and trimming the offered file name. The flow is tested against a local
 * TCatalogTestServer. The fixture points VELORA_SERVICE_URL at that server, installs its own
 * TSettings as the global Settings, and replaces the setup opener with a lambda that records
 * paths. Each flow test then inspects the server's requests, General.ini on disk, TestMessages and
 * the opened paths, while TearDown restores the opener, the HTTP timeouts and the global Settings
 * for later tests.
 */
#include "shell/VeloraUpdateCheck.h"

#include "CatalogTestServer.h"
#include "TestMessages.h"
#include "framework/TesSettings.h"
#include "framework/TesUserSettings.h"
#include "platform/ini/IniFile.h"
#include "shell/FormVeloraUpdateCheck.h"
#include "shell/FormVeloraUpdateCheckUpdate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

// The update check: its rules as tables, its flow against our own update service on
// 127.0.0.1.

namespace {

// A fixed day used as today, both in the schedule table and through check.Today, so results do not
// depend on the clock.
const QDate CToday(2026, 3, 15);

} // namespace

// A code of four or five digits reads as major, minor and a two-digit build. For example, 10123
// splits into 10, 1 and 23, giving "10.1 build 23", and 1005 gives "1.0 build 5". A leading 0, as
// in 0935, turns "build" into "beta". Outer spaces are trimmed, while three or six digits, a
// letter or empty text give empty text.
TEST(VeloraUpdateCheckRules, VersionTextOfACode)
{
    const struct
    {
        const char* Code;
        const char* Text;
    } cases[] = {
        { "1017", "1.0 build 17" },
        { "1032", "1.0 build 32" },
        { "10123", "10.1 build 23" },
        { "0935", "0.9 beta 35" },
        { "1005", "1.0 build 5" },
        { " 1032 ", "1.0 build 32" },
        { "123", "" },
        { "123456", "" },
        { "10a3", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(VersionCodeText(QLatin1String(c.Code)), QLatin1String(c.Text));
    }
}

// The comparison is numeric: 10123 is newer than 1017, although as text it sorts first because '2'
// comes before '7'. A newer code that is not a valid four- or five-digit code is never newer.
TEST(VeloraUpdateCheckRules, NewerCodesCompareAsNumbers)
{
    const struct
    {
        const char* Newer;
        const char* Own;
        bool IsNewer;
    } cases[] = {
        { "1032", "1017", true }, { "1017", "1017", false }, { "1016", "1017", false },
        { "10123", "1017", true }, // more digits is more, not less by text order
        { "0935", "1017", false }, { "", "1017", false }, { "10a7", "1017", false },
        { "999", "1017", false }, // shorter than a version code
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Newer) + " vs " + c.Own);
        EXPECT_EQ(IsNewerVersionCode(QLatin1String(c.Newer), QLatin1String(c.Own)), c.IsNewer);
    }
}

// Going by the case names, 1 is daily, 2 weekly, 3 monthly and 4 never; a value outside these acts
// as daily. Weekly becomes due only after more than 7 days and monthly after more than 30. Both
// LastCheckDateText's text and ISO dates are read, and an empty, blank, unreadable or
// two-digit-year date makes any schedule other than never due.
TEST(VeloraUpdateCheckRules, ScheduleOfTheAutomaticCheck)
{
    const auto stored = [](int ADaysAgo) { return LastCheckDateText(CToday.addDays(-ADaysAgo)); };
    const auto iso = [](int ADaysAgo) { return CToday.addDays(-ADaysAgo).toString(Qt::ISODate); };
    const struct
    {
        const char* What;
        int Schedule;
        QString LastCheck;
        bool Due;
    } cases[] = {
        { "never, even when never checked", 4, QString(), false },
        { "never, long ago", 4, stored(400), false },
        { "daily, first check", 1, QString(), true },
        { "daily, blank", 1, QStringLiteral("   "), true },
        { "daily, today", 1, stored(0), false },
        { "daily, yesterday", 1, stored(1), true },
        { "daily, ISO today", 1, iso(0), false },
        { "weekly, 6 days", 2, stored(6), false },
        { "weekly, 7 days", 2, stored(7), false },
        { "weekly, 8 days", 2, stored(8), true },
        { "weekly, ISO 8 days", 2, iso(8), true },
        { "monthly, 30 days", 3, stored(30), false },
        { "monthly, 31 days", 3, stored(31), true },
        { "monthly, ISO 10 days", 3, iso(10), false },
        { "unreadable", 3, QStringLiteral("someday"), true },
        { "two-digit year of an older format", 2, QStringLiteral("3/14/26"), true },
        { "out-of-range schedule counts as daily", 9, stored(0), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(IsUpdateCheckDue(c.Schedule, c.LastCheck, CToday), c.Due);
    }
}

TEST(VeloraUpdateCheckRules, TheStoredDateHasAFourDigitYearAndReadsBackInEveryLocale)
{
    // The default locale is switched for each name and put back at the end, so later tests do not
    // inherit it. In every locale the written date must read back the same, ISO must always read,
    // and an impossible month must give an invalid date.
    const QLocale saved;
    for (const char* name : { "en_US", "de_DE", "en_GB", "ja_JP", "C" }) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QLatin1String(name)));
        const QDate date(1999, 12, 31);
        const QString text = LastCheckDateText(date);
        EXPECT_TRUE(text.contains(QLatin1String("1999"))) << text.toStdString();
        EXPECT_EQ(ReadLastCheckDate(text), date);
        EXPECT_EQ(ReadLastCheckDate(QStringLiteral("1999-12-31")), date);
        EXPECT_FALSE(ReadLastCheckDate(QStringLiteral("31/31/1999")).isValid());
    }
    QLocale::setDefault(saved);
}

// A row is name|code|group|file and ends at the first ';', with everything after it ignored.
// Fields past the fourth are dropped and spaces around the row are trimmed. Fewer than four
// fields, or an empty row before ';', fail and leave all outputs empty.
TEST(VeloraUpdateCheckRules, VersionRowOfTheService)
{
    const struct
    {
        const char* Reply;
        bool Parsed;
        const char* Code;
        const char* Group;
        const char* FileName;
    } cases[] = {
        { "Velora 2015|10123|2015|setup.exe;", true, "10123", "2015", "setup.exe" },
        { "  Velora|1032|2014|s.exe  ;later|parts|are|ignored|here", true, "1032", "2014", "s.exe" },
        { "Velora|1032|2014|s.exe|extra", true, "1032", "2014", "s.exe" },
        { "Velora|1032|2014", false, "", "", "" },
        { "", false, "", "", "" },
        { ";Velora|1032|2014|s.exe", false, "", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        TUpdateVersionInfo info;
        EXPECT_EQ(ParseUpdateVersionInfo(QLatin1String(c.Reply), info), c.Parsed);
        EXPECT_EQ(info.Code, QLatin1String(c.Code));
        EXPECT_EQ(info.Group, QLatin1String(c.Group));
        EXPECT_EQ(info.FileName, QLatin1String(c.FileName));
    }
}

// Only the part after the last '/' or '\' is kept, control characters are removed and outer spaces
// trimmed. '.', '..', a trailing separator or empty input give empty text, which the download
// later treats as having no name to save.
TEST(VeloraUpdateCheckRules, OnlyTheBaseNameOfTheServicesFileNameIsKept)
{
    const struct
    {
        const char* Given;
        const char* Kept;
    } cases[] = {
        { "velora2015_setup.exe", "velora2015_setup.exe" },
        { "../../.bashrc", ".bashrc" },
        { "..\\..\\Windows\\evil.exe", "evil.exe" },
        { "/etc/cron.d/job", "job" },
        { "setup\x01\x1f.exe", "setup.exe" },
        { "  spaced name.exe ", "spaced name.exe" },
        { "..", "" },
        { ".", "" },
        { "folder/..", "" },
        { "folder/", "" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given);
        EXPECT_EQ(SafeSetupFileName(QLatin1String(c.Given)), QLatin1String(c.Kept));
    }
}

namespace {

// The update flow against the test server, with a Settings of its own and General.ini in
// the test's home folder. No program is ever started: the desktop opener is replaced.
class VeloraUpdateCheckFlow : public ::testing::Test
{
protected:
    // Serves the version, latest-version and setup paths and records each request target, so tests
    // can check both what was asked and how often.
    TCatalogTestServer FServer;
    TSettings FSettings;
    // Every path the replaced setup opener was asked to start, in order.
    QStringList FOpened;
    // What the opener reports back; false stands for a desktop that did not take the setup file.
    bool FOpenerAccepts = true;

    void SetUp() override
    {
        ASSERT_TRUE(FServer.Start());
        // The code under test takes its service address from this variable, so each of its
        // requests reaches the local server.
        qputenv("VELORA_SERVICE_URL", FServer.BaseUrl().toUtf8());
        // Settings is a global pointer read by the update code. TearDown clears it because
        // FSettings is destroyed with the fixture.
        Settings = &FSettings;
        // The own version code 1017, which is 1.0 build 17, is what offered codes are compared
        // against and what is sent as p2.
        FSettings.AppVersion = QStringLiteral("1017");
        FSettings.AppVersionShow = QStringLiteral("2014 - 1.0 build 17");
        FSettings.UserStuffPath = QDir::homePath() + QStringLiteral("/Documents/Velora/");
        QDir().mkpath(FSettings.UserStuffPath);
        FSettings.IniGeneralUserSettings = FSettings.UserStuffPath + QStringLiteral("General.ini");
        // Replaces the desktop opener so no program is launched; each call is recorded and
        // answered with FOpenerAccepts.
        SetSetupOpener([this](const QString& APath) {
            FOpened.append(APath);
            return FOpenerAccepts;
        });
    }

    void TearDown() override
    {
        // Default-constructed values put the opener and the timeouts back for the tests that
        // follow.
        SetSetupOpener(TSetupOpener());
        SetHttpTimeouts(THttpTimeouts());
        Settings = nullptr;
    }

    QString StoredLastCheck() const
    {
        // Reads CHECK_UPDATE_LAST in section Main straight from General.ini, so tests see what
        // reached the disk rather than what FSettings holds.
        return TIniFile(FSettings.IniGeneralUserSettings)
            .ReadString(QStringLiteral("Main"), QStringLiteral("CHECK_UPDATE_LAST"), QString());
    }

    static QString Downloads() { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); }

    // Clicks "Update" of a download dialog for the offered version.
    void Download(TfrmVeloraUpdateCheckUpdate& ADialog, const QString& AFileName)
    {
        ADialog.FNewerVersionGroup = QStringLiteral("2015");
        ADialog.FNewerVersionFileName = AFileName;
        ADialog.btnUpdate->click();
    }

    void OfferNewerVersion(const QString& AFileName = QStringLiteral("velora2015_setup.exe"))
    {
        // Makes the server announce code 10123 in group 2015 with the given setup name; the
        // download then requests SetupPrefix followed by the group.
        FServer.SetLatestVersion(
            QStringLiteral("10123"), QStringLiteral("Velora 2015"), QStringLiteral("2015"), AFileName);
    }
};

} // namespace

TEST_F(VeloraUpdateCheckFlow, TheScheduledCheckAsksOnlyWhenDueAndNotesTheDay)
{
    OfferNewerVersion();
    TVeloraUpdateCheck check(nullptr);
    check.Today = [] { return CToday; };
    // Weekly checks: six days ago is not due, so no request is made and nothing is written; eight
    // days ago is due.
    FSettings.CheckUpdate = 2;

    FSettings.LastCheckUpdate = LastCheckDateText(CToday.addDays(-6));
    check.CheckIfUpdateAvailable();
    EXPECT_TRUE(FServer.Requests().isEmpty());
    EXPECT_EQ(StoredLastCheck(), QString());

    FSettings.LastCheckUpdate = LastCheckDateText(CToday.addDays(-8));
    // The one question that comes is answered No from this queue, so no dialog follows.
    TestMessages::Queue(mrNo);
    check.CheckIfUpdateAvailable();
    // One request is sent with p1=1 and p2=1017, and the day is written to General.ini.
    EXPECT_EQ(FServer.RequestTargets(CatalogPath::LatestVersion),
        QStringList { CatalogPath::LatestVersion + QStringLiteral("?p1=1&p2=1017") });
    EXPECT_EQ(ReadLastCheckDate(StoredLastCheck()), CToday);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_EQ(TestMessages::LastText(),
        QStringLiteral("A newer version of Velora is available, would you like more information?"));
    // Only the file holds the day; the settings object keeps what it loaded.
    EXPECT_EQ(FSettings.LastCheckUpdate, LastCheckDateText(CToday.addDays(-8)));
}

// The latest-version body is trimmed and kept only as a valid code, so "  1018\r\n" gives 1018 and
// bodies with other characters give empty text. Only codes newer than 1017 lead to a question.
TEST_F(VeloraUpdateCheckFlow, TheLatestVersionAnswerDecidesWhetherToAsk)
{
    const struct
    {
        const char* Answer;
        const char* Latest;
        bool Asked;
    } cases[] = {
        { "10123", "10123", true },
        { "  1018\r\n", "1018", true },
        { "1017", "1017", false },
        { "", "", false },
        { "10a7", "", false },
        { "<html>error</html>", "", false },
    };
    TVeloraUpdateCheck check(nullptr);
    FSettings.CheckUpdate = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer);
        TestMessages::Reset();
        TestMessages::Queue(mrNo);
        FServer.SetReply(CatalogPath::LatestVersion, QByteArray(c.Answer));
        // Clearing the day each round keeps the daily schedule due for every case.
        FSettings.LastCheckUpdate.clear();
        EXPECT_EQ(check.GetLatestVersion(), QLatin1String(c.Latest));
        check.CheckIfUpdateAvailable();
        EXPECT_EQ(TestMessages::Shown().size(), c.Asked ? 1 : 0);
    }
}

// A server error still counts as reaching the service, so the day is noted, while a stopped server
// leaves nothing. Deleting the ini in between means the second assertion sees only the second
// call's effect.
TEST_F(VeloraUpdateCheckFlow, AnUnreachableOrFailingServiceIsSilentAtTheScheduledCheck)
{
    TVeloraUpdateCheck check(nullptr);
    FSettings.CheckUpdate = 1;

    FServer.SetFault(CatalogPath::LatestVersion, TCatalogFault::cfServerError);
    check.CheckIfUpdateAvailable();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_FALSE(StoredLastCheck().isEmpty()); // the service was reachable: the day counts

    QFile::remove(FSettings.IniGeneralUserSettings);
    FServer.Stop();
    check.CheckIfUpdateAvailable();
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_EQ(StoredLastCheck(), QString()); // not reachable: nothing noted
}

TEST_F(VeloraUpdateCheckFlow, AHungServerNeitherFreezesTheWindowNorTheCheckForever)
{
    // Short timeouts make the hung request give up well within 30 s. The 50 ms ticker shows the
    // event loop kept running while the request waited.
    SetHttpTimeouts({ 2000, 1 });
    FServer.SetFault(CatalogPath::LatestVersion, TCatalogFault::cfHang);
    TVeloraUpdateCheck check(nullptr);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(check.GetLatestVersion(), QString());
    EXPECT_LT(clock.elapsed(), 30000);
    // Timers of the window kept running while the request waited.
    EXPECT_GE(ticks, 5);
}

// On demand, an unreachable service is reported as a warning, and OnCloseApplication is not
// called.
TEST_F(VeloraUpdateCheckFlow, OnDemandAnUnreachableServiceIsReported)
{
    FServer.Stop();
    TVeloraUpdateCheck check(nullptr);
    bool closed = false;
    check.OnCloseApplication = [&closed] { closed = true; };
    EXPECT_FALSE(check.CheckForUpdate());
    EXPECT_FALSE(closed);
    EXPECT_EQ(TestMessages::LastText(), QStringLiteral("Server unavailable. Please check your internet connection."));
    EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtWarning);
}

// Until RequestVersions runs, the heading reads "Checking for Update". After it, a full row with a
// code newer than 1017 shows the group and code text and the Update Now button. An equal or older
// code shows the own version text as latest. A row with no file name, a blank group or a bad code
// shows an empty latest version, and only newer rows set FIsNewerVersion.
TEST_F(VeloraUpdateCheckFlow, TheVersionDialogShowsWhatTheServiceOffers)
{
    const struct
    {
        const char* Reply;
        const char* Latest;
        const char* Heading;
        bool UpdateNow;
    } cases[] = {
        { "Velora 2015|10123|2015|setup.exe;", "2015 - 10.1 build 23", "A newer version is available", true },
        { "Velora 2014|1017|2014|setup.exe;", "2014 - 1.0 build 17", "No newer version available", false },
        { "Velora 2014|1012|2014|setup.exe;", "2014 - 1.0 build 17", "No newer version available", false },
        { "Velora 2015|10123|2015;", "", "No newer version available", false },
        { "Velora 2015|10123| |setup.exe;", "", "No newer version available", false },
        { "Velora 2015|1x123|2015|setup.exe;", "", "No newer version available", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        FServer.SetReply(CatalogPath::VersionInfo, QByteArray(c.Reply));
        TfrmVeloraUpdateCheck dialog;
        EXPECT_EQ(dialog.labHeading->text(), QStringLiteral("Checking for Update"));
        EXPECT_EQ(dialog.labYourVersion->text(), QStringLiteral("2014 - 1.0 build 17"));
        dialog.RequestVersions();
        EXPECT_EQ(dialog.labLatestVersion->text(), QLatin1String(c.Latest));
        EXPECT_EQ(dialog.labHeading->text(), QLatin1String(c.Heading));
        EXPECT_EQ(dialog.btnUpdateNow->isVisibleTo(&dialog), c.UpdateNow);
        EXPECT_EQ(dialog.FIsNewerVersion, c.UpdateNow);
    }
    // The version request carries p1=1 and p2 as the own version code, like the latest-version
    // request.
    EXPECT_EQ(FServer.RequestTargets(CatalogPath::VersionInfo).first(),
        CatalogPath::VersionInfo + QStringLiteral("?p1=1&p2=1017"));
}

// A successful download must match the server's setup byte for byte and be handed to the opener
// once. The dialog must close as accepted with the progress bar at its maximum, the last request
// must be SetupPrefix followed by the group, and no message may be shown.
TEST_F(VeloraUpdateCheckFlow, TheSetupIsSavedWholeInDownloadsAndHandedToTheDesktop)
{
    OfferNewerVersion();
    TfrmVeloraUpdateCheckUpdate dialog;
    Download(dialog, QStringLiteral("velora2015_setup.exe"));

    const QString path = Downloads() + QStringLiteral("/velora2015_setup.exe");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), FServer.SetupFile());
    EXPECT_EQ(FOpened, QStringList { path });
    EXPECT_TRUE(dialog.FApplicationClose);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ProgressBar->value(), dialog.ProgressBar->maximum());
    EXPECT_EQ(FServer.RequestTargets().last(), CatalogPath::SetupPrefix + QStringLiteral("2015"));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

// For a server error and for a body cut off halfway, an earlier file of that name keeps its
// content and no other file is left in Downloads. One warning starting "Cannot open URL " is
// shown, and Update stays available.
TEST_F(VeloraUpdateCheckFlow, AFailedDownloadNeverBecomesTheSetupFile)
{
    const QString path = Downloads() + QStringLiteral("/velora2015_setup.exe");
    const struct
    {
        const char* What;
        TCatalogFault Fault;
    } cases[] = {
        { "server error", TCatalogFault::cfServerError },
        { "connection dropped halfway", TCatalogFault::cfDropMidBody },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OfferNewerVersion();
        // Downloads may not exist yet in the test's home, and the earlier file has to be written
        // there.
        QDir().mkpath(Downloads());
        {
            // A file of that name from before stays as it was.
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // The fault applies only to the setup path, so the download fails while the rest of the
        // flow is untouched.
        FServer.SetFault(CatalogPath::SetupPrefix + QStringLiteral("2015"), c.Fault);
        TestMessages::Reset();
        TfrmVeloraUpdateCheckUpdate dialog;
        Download(dialog, QStringLiteral("velora2015_setup.exe"));

        EXPECT_TRUE(FOpened.isEmpty());
        EXPECT_FALSE(dialog.FApplicationClose);
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, TMsgDlgType::mtWarning);
        EXPECT_TRUE(TestMessages::LastText().startsWith(QStringLiteral("Cannot open URL ")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier"));
        EXPECT_EQ(QDir(Downloads()).entryList(QDir::Files), QStringList { QStringLiteral("velora2015_setup.exe") });
        // The user can try again.
        EXPECT_TRUE(dialog.btnUpdate->isVisibleTo(&dialog));
    }
}

TEST_F(VeloraUpdateCheckFlow, AHostileFileNameStaysInsideDownloads)
{
    // "../evil.exe" is reduced to evil.exe inside Downloads, and nothing appears in the home one
    // level up.
    const QString outside = QDir::homePath() + QStringLiteral("/evil.exe");
    OfferNewerVersion(QStringLiteral("../evil.exe"));
    TfrmVeloraUpdateCheckUpdate dialog;
    Download(dialog, QStringLiteral("../evil.exe"));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(FOpened, QStringList { Downloads() + QStringLiteral("/evil.exe") });

    FOpened.clear();
    TfrmVeloraUpdateCheckUpdate nameless;
    // ".." leaves no name at all, so nothing is opened, the program is not asked to close, and a
    // warning is shown.
    Download(nameless, QStringLiteral(".."));
    EXPECT_TRUE(FOpened.isEmpty());
    EXPECT_FALSE(nameless.FApplicationClose);
    EXPECT_EQ(TestMessages::Shown().last().Type, TMsgDlgType::mtWarning);
}

TEST_F(VeloraUpdateCheckFlow, TheProgramStaysOpenWhenTheDesktopDoesNotTakeTheSetup)
{
    OfferNewerVersion();
    // When the opener returns false, FApplicationClose stays false, and one message saying the
    // setup could not be started is shown.
    FOpenerAccepts = false;
    TfrmVeloraUpdateCheckUpdate dialog;
    Download(dialog, QStringLiteral("velora2015_setup.exe"));
    EXPECT_EQ(FOpened.size(), 1);
    EXPECT_FALSE(dialog.FApplicationClose);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("could not be started")));
}

TEST_F(VeloraUpdateCheckFlow, CancelStopsAHangingDownloadAtOnceAndLeavesNoFile)
{
    SetHttpTimeouts({ 2000, 60 });
    OfferNewerVersion();
    FServer.SetFault(CatalogPath::SetupPrefix + QStringLiteral("2015"), TCatalogFault::cfHang);
    TfrmVeloraUpdateCheckUpdate dialog;
    // Cancel once the server holds the download, however long the start took.
    QElapsedTimer sinceCancel;
    QTimer canceller;
    // The timer polls until the server has seen the setup request, so the cancel lands while the
    // server holds the download. The stop comes first so the click happens only once.
    QObject::connect(&canceller, &QTimer::timeout, &dialog, [&] {
        if (FServer.RequestTargets(CatalogPath::SetupPrefix + QStringLiteral("2015")).isEmpty())
            return;
        canceller.stop();
        EXPECT_TRUE(dialog.Downloading());
        EXPECT_TRUE(dialog.labDownloadProgress->isVisibleTo(&dialog));
        sinceCancel.start();
        dialog.btnCancel->click();
    });
    canceller.start(20);
    Download(dialog, QStringLiteral("velora2015_setup.exe"));
    ASSERT_TRUE(sinceCancel.isValid());
    // The server would hold it for the whole minute.
    EXPECT_LT(sinceCancel.elapsed(), 20000);
    EXPECT_TRUE(dialog.FbCancel);
    EXPECT_FALSE(dialog.FApplicationClose);
    EXPECT_TRUE(FOpened.isEmpty());
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
    EXPECT_FALSE(QFile::exists(Downloads() + QStringLiteral("/velora2015_setup.exe")));
    // Afterwards there is no file and no message, and the dialog is back to its start: Update
    // visible, progress label hidden, bar at 0.
    EXPECT_TRUE(dialog.btnUpdate->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.labDownloadProgress->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.ProgressBar->value(), 0);
}

TEST_F(VeloraUpdateCheckFlow, UpdateNowClosesTheProgramOnlyAfterTheHandOver)
{
    OfferNewerVersion();
    TVeloraUpdateCheck check(nullptr);
    bool closed = false;
    check.OnCloseApplication = [&closed] { closed = true; };
    // The dialogs run modally: drive them from a timer once each is open. Clicks are
    // queued, so the timer's handler returns before the nested loops of the dialogs run.
    QTimer driver;
    // The first pass looks for a visible download dialog and clicks Update only while nothing is
    // downloading. Returning there keeps the second pass from clicking Update Now again on the
    // version dialog beneath it.
    QObject::connect(&driver, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* download = qobject_cast<TfrmVeloraUpdateCheckUpdate*>(window)) {
                if (download->btnUpdate->isVisible() && !download->Downloading())
                    QMetaObject::invokeMethod(download->btnUpdate, &QPushButton::click, Qt::QueuedConnection);
                return;
            }
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* versions = qobject_cast<TfrmVeloraUpdateCheck*>(window);
            if (versions != nullptr && window->isVisible() && versions->btnUpdateNow->isVisible())
                QMetaObject::invokeMethod(versions->btnUpdateNow, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    driver.start(20);
    // CheckForUpdate returns true and OnCloseApplication runs only after the opener has received
    // the downloaded setup's path.
    EXPECT_TRUE(check.CheckForUpdate());
    EXPECT_TRUE(closed);
    EXPECT_EQ(FOpened, QStringList { Downloads() + QStringLiteral("/velora2015_setup.exe") });
}

TEST_F(VeloraUpdateCheckFlow, AFailingVersionRequestIsReportedAndTheDialogCanBeClosed)
{
    FServer.SetFault(CatalogPath::VersionInfo, TCatalogFault::cfServerError);
    TfrmVeloraUpdateCheck dialog;
    // The request runs from the dialog's timer right after it opened; close once its
    // failure was told, or give up after a generous while.
    QElapsedTimer opened;
    opened.start();
    QTimer closer;
    // The dialog requests the versions from its own timer once exec starts. The closer therefore
    // waits for the failure message, or for 30 s, before clicking Close.
    QObject::connect(&closer, &QTimer::timeout, &dialog, [&] {
        if (TestMessages::Shown().isEmpty() && opened.elapsed() < 30000)
            return;
        closer.stop();
        dialog.btnClose->click();
    });
    closer.start(20);
    dialog.exec();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(TestMessages::Shown().size(), 1);
    EXPECT_TRUE(TestMessages::LastText().contains(QStringLiteral("Cannot open URL ")));
    // After the failure the heading keeps its initial text and Update Now stays hidden, so the
    // dialog can only be closed.
    EXPECT_EQ(dialog.labHeading->text(), QStringLiteral("Checking for Update"));
    EXPECT_FALSE(dialog.btnUpdateNow->isVisibleTo(&dialog));
}
