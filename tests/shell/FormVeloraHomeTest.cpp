/*
 * Drives the Home tab against real database copies, with a fake main window that records every
 * request the tab makes. Records are inserted directly through the connection, each in its own
 * committed transaction. The tab is then either shown with its first load awaited, or activated
 * with its deferred timer awaited. Tests cover the summary labels, the strip of latest records
 * that carry a picture, when activation reloads that strip, and how quick links, the pane toggle
 * and card double-clicks are passed to the host.
 */
#include "shell/FormVeloraHome.h"

#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraBackupRestore.h"
#include "framework/TesFunctions.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// The Home tab on real collection files; the main window is played by a small host that
// records what it is asked.

namespace {

// Stands in for the main window. Plain getters and setters keep the collapsed and refresh flags so
// tests can set or read them, status clears are counted, and group, action and picture requests
// are appended to FCalls as text so a test can compare the exact calls made.
class THomeHost : public IVeloraHomeHost
{
public:
    int FStatusClears = 0;
    bool FCollapsed = false;
    bool FLatestAddedRefresh = false;
    QString FRequestedDatabaseName;
    QStringList FCalls;

    void ClearStatusBarTexts() override { ++FStatusClears; }
    bool NavigationPaneCollapsed() const override { return FCollapsed; }
    void SetNavigationPaneCollapsed(bool ACollapsed) override { FCollapsed = ACollapsed; }
    void ActivateGroup(int AGroupIndex, TCollectionRequest ARequest) override
    {
        // The request enum is written as its integer, so the link table below expects strings such
        // as group 1 request 2.
        FCalls.append(QStringLiteral("group %1 request %2").arg(AGroupIndex).arg(int(ARequest)));
    }
    QString RequestedDatabaseName() const override { return FRequestedDatabaseName; }
    void RunAction(THomeAction AAction) override { FCalls.append(QStringLiteral("action %1").arg(int(AAction))); }
    bool HomeLatestAddedRefresh() const override { return FLatestAddedRefresh; }
    void SetHomeLatestAddedRefresh(bool AValue) override { FLatestAddedRefresh = AValue; }
    void ShowPicture(const QByteArray& APicture, const QString& ACaption) override
    {
        // Only the byte count and caption are kept; the double-click test compares the count with
        // a freshly encoded picture of the same colour.
        FCalls.append(QStringLiteral("picture %1 bytes, %2").arg(APicture.size()).arg(ACaption));
    }
};

// Encodes a 40x30 single-colour image as JPEG at quality 80 in memory; the double-click test
// re-encodes the same colour and expects the same size.
QByteArray Jpeg(const QColor& AColor)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

class FormVeloraHome : public ::testing::Test
{
protected:
    TTestVelora FVelora;
    THomeHost FHost;

    TFbConnection* Connection() const { return FVelora.DM().ADConnection1; }

    // A record with the given name, year and picture; a null QVariant leaves the column empty.
    int AddRecord(const QVariant& AName, const QVariant& AYear, const QVariant& APicture)
    {
        // The insert runs and commits in its own transaction so the tab's later queries see the
        // row; RETURNING ID yields one row whose first column is the generated ID.
        std::unique_ptr<TFbTransaction> transaction = Connection()->StartTransaction();
        const int id = Connection()
                           ->Select(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, ISSUED_YEAR, IMAGE) "
                                                   "VALUES (?, ?, ?) RETURNING ID"),
                               { AName, AYear, APicture }, transaction.get())
                           .Rows.first()
                           .first()
                           .toInt();
        transaction->Commit();
        return id;
    }

    static QStringList CardTexts(const TfrmVeloraHome& AHome)
    {
        QStringList texts;
        for (int row = 0; row < AHome.cvLatestAdded->count(); ++row)
            texts.append(AHome.cvLatestAdded->item(row)->text());
        return texts;
    }

    // The tab keeps each card's record ID under Qt::UserRole; reading it back lets tests check
    // order by ID rather than by text.
    static QList<int> CardIds(const TfrmVeloraHome& AHome)
    {
        QList<int> ids;
        for (int row = 0; row < AHome.cvLatestAdded->count(); ++row)
            ids.append(AHome.cvLatestAdded->item(row)->data(Qt::UserRole).toInt());
        return ids;
    }

    // Shows the tab and lets its first load run.
    static void ShowAndLoad(TfrmVeloraHome& AHome)
    {
        AHome.show();
        // FFormShow turns true once the first load has run; the 30 s limit only bounds a hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return AHome.FFormShow; }, 30000)) << "the first load never ran";
    }

    // Activates the tab and lets the deferred load run.
    static void Activate(TfrmVeloraHome& AHome, bool AForce)
    {
        AHome.FormActivate(AForce);
        // The deferred load runs from tmrFormActive, so the timer no longer being active means it
        // has run; if activation started no timer, the wait ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !AHome.tmrFormActive->isActive(); }, 30000))
            << "the deferred load never ran";
    }
};

} // namespace

TEST_F(FormVeloraHome, TheSummaryDescribesTheOpenDatabase)
{
    const QString path = FVelora.OpenCopy();
    for (int index = 0; index < 3; ++index)
        AddRecord(QStringLiteral("Stamp %1").arg(index), 1990, QVariant());
    // Three records with no country still give 2 Countries, so the count comes from this
    // statistics column: the label reads 3 Records from 2 Countries.
    Connection()->Execute(QStringLiteral("UPDATE STM_STATISTICS SET COUNTRY_COUNT = 2"));

    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);
    EXPECT_GE(FHost.FStatusClears, 1);
    EXPECT_EQ(home.labDatabaseNameValue->text(), QStringLiteral("Velora.fdb"));
    // The size label must equal the on-disk file size passed through the same formatter.
    EXPECT_EQ(home.labDatabaseSizeValue->text(), FormatByteSize(QFile(path).size()));
    EXPECT_EQ(home.labLastBackupValue->text(), QStringLiteral("Never"));
    EXPECT_TRUE(home.labLastBackupValue->isVisibleTo(&home));
    EXPECT_EQ(home.labStatistics->text(), QStringLiteral("3 Records from 2 Countries"));

    // A backup written after the first load must show up on a plain, unforced activation as
    // today's date in the locale's short format.
    BackupDatabase(FVelora.DM(), BackupFileName(QDir::homePath(), FVelora.DM().DatabaseFile()));
    Activate(home, false);
    EXPECT_EQ(home.labLastBackupValue->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(FormVeloraHome, WithoutADatabaseNothingIsQueried)
{
    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);
    EXPECT_EQ(home.labDatabaseNameValue->text(), QString());
    EXPECT_EQ(home.labDatabaseSizeValue->text(), QString());
    EXPECT_EQ(home.labLastBackupValue->text(), QStringLiteral("Never"));
    EXPECT_EQ(home.labStatistics->text(), QString());
    EXPECT_FALSE(home.tabLatestAddes->Active());
    EXPECT_EQ(home.cvLatestAdded->count(), 0);
}

TEST_F(FormVeloraHome, AMissingDatabaseFileShowsNoSize)
{
    const QString path = FVelora.OpenCopy();
    // The file goes while the engine still holds it open.
    ASSERT_TRUE(QFile::remove(path));
    TfrmVeloraHome home(&FHost);
    // Calling LoadDatabaseInfo directly skips showing; the name still comes from the open
    // connection, while the size, with no file to measure, is left empty.
    home.LoadDatabaseInfo();
    EXPECT_EQ(home.labDatabaseNameValue->text(), QStringLiteral("Velora.fdb"));
    EXPECT_EQ(home.labDatabaseSizeValue->text(), QString());
}

TEST_F(FormVeloraHome, TheStripShowsThe25LatestRecordsWithAPictureHighestFirst)
{
    FVelora.OpenCopy();
    QList<int> withPicture;
    for (int index = 0; index < 30; ++index) {
        withPicture.append(AddRecord(QStringLiteral("Stamp %1").arg(index), 1900 + index, Jpeg(Qt::red)));
        AddRecord(QStringLiteral("No picture %1").arg(index), 1950, QVariant());
    }
    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);

    QList<int> expected;
    // With 30 pictured records interleaved with 30 unpictured ones, only the highest-ID pictured
    // records appear: indexes 29 down to 5, which is 25 IDs.
    for (int index = 29; index >= 5; --index)
        expected.append(withPicture.at(index));
    EXPECT_EQ(CardIds(home), expected);
    // Card text is the name, two spaces, then the year in parentheses.
    EXPECT_EQ(CardTexts(home).first(), QStringLiteral("Stamp 29  (1929)"));
    for (int row = 0; row < home.cvLatestAdded->count(); ++row)
        EXPECT_FALSE(home.cvLatestAdded->item(row)->icon().isNull());
}

TEST_F(FormVeloraHome, RecordsWithoutNameOrYearOrWithOddYearsNeverBreakTheStrip)
{
    FVelora.OpenCopy();
    const QByteArray picture = Jpeg(Qt::blue);
    const struct
    {
        QVariant Name;
        QVariant Year;
        QVariant Picture;
        // Expected card text: a missing year drops the parentheses, a missing name leaves only the
        // bracketed year, and both missing give empty text; the int extremes pass through
        // unchanged.
        const char* Text;
        // An undecodable picture still yields a card, only without an icon.
        bool HasIcon;
    } cases[] = {
        { QStringLiteral("Penny Black"), 1840, picture, "Penny Black  (1840)", true },
        { QStringLiteral("Undated"), QVariant(), picture, "Undated", true },
        { QVariant(), 1901, picture, "(1901)", true },
        { QVariant(), QVariant(), picture, "", true },
        { QStringLiteral("Far future"), 2147483647, picture, "Far future  (2147483647)", true },
        { QStringLiteral("Before Christ"), -12345, picture, "Before Christ  (-12345)", true },
        { QStringLiteral("Damaged picture"), 1999, QByteArray("not a picture at all, only some text"),
            "Damaged picture  (1999)", false },
    };
    for (const auto& c : cases)
        AddRecord(c.Name, c.Year, c.Picture);

    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);
    ASSERT_EQ(home.cvLatestAdded->count(), int(std::size(cases)));
    for (int index = 0; index < int(std::size(cases)); ++index) {
        const auto& c = cases[std::size(cases) - 1 - index]; // highest ID first
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(home.cvLatestAdded->item(index)->text(), QLatin1String(c.Text));
        EXPECT_EQ(!home.cvLatestAdded->item(index)->icon().isNull(), c.HasIcon);
    }
    EXPECT_TRUE(TestMessages::Shown().isEmpty());
}

TEST_F(FormVeloraHome, ActivationReloadsTheStripOnlyWhenSomethingChanged)
{
    FVelora.OpenCopy();
    AddRecord(QStringLiteral("First"), 2000, Jpeg(Qt::green));
    TfrmVeloraHome home(&FHost);

    // Before the first load an activation does nothing.
    home.FormActivate(true);
    // Before the first load has run, even a forced activation starts no deferred load.
    EXPECT_FALSE(home.tmrFormActive->isActive());

    ShowAndLoad(home);
    ASSERT_EQ(CardTexts(home), QStringList { QStringLiteral("First  (2000)") });
    const int added = AddRecord(QStringLiteral("Second"), 2001, Jpeg(Qt::green));

    Activate(home, false);
    EXPECT_EQ(home.cvLatestAdded->count(), 1); // nothing told the tab
    // Its tab page going and coming back is no reason to reload either.
    home.hide();
    home.show();
    // The short wait gives any reload triggered by showing again the chance to run before the
    // count is checked.
    QTest::qWait(50);
    EXPECT_EQ(home.cvLatestAdded->count(), 1);

    FHost.FLatestAddedRefresh = true; // the Collection window added a record
    Activate(home, false);
    EXPECT_EQ(CardIds(home).first(), added);
    // The tab clears the host's refresh flag after reloading, so the next activation does not
    // reload again.
    EXPECT_FALSE(FHost.FLatestAddedRefresh);

    AddRecord(QStringLiteral("Third"), 2002, Jpeg(Qt::green));
    // A forced activation reloads even though nothing set the host's flag, and the tab's force
    // flag is reset afterwards.
    Activate(home, true);
    EXPECT_EQ(CardTexts(home).first(), QStringLiteral("Third  (2002)"));
    EXPECT_FALSE(home.FForceRefresh);
}

TEST_F(FormVeloraHome, AnotherDatabaseWithTheSameFileNameIsStillAnotherDatabase)
{
    FVelora.OpenCopy();
    AddRecord(QStringLiteral("In the first"), 2000, Jpeg(Qt::green));
    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);
    ASSERT_EQ(CardTexts(home), QStringList { QStringLiteral("In the first  (2000)") });

    const QString other = TTestDatabase::Copy(
        TTestDatabase::tdEmpty, QStringLiteral("Velora.fdb"), QDir::homePath() + QStringLiteral("/Other"));
    // The second database has the same file name in another folder; a plain activation must still
    // reload, so the tab tells databases apart by more than the name.
    ASSERT_TRUE(FVelora.DM().SetConnection(other));
    AddRecord(QStringLiteral("In the other"), 2001, Jpeg(Qt::green));
    Activate(home, false);
    EXPECT_EQ(CardTexts(home), QStringList { QStringLiteral("In the other  (2001)") });
    EXPECT_EQ(home.labStatistics->text(), QStringLiteral("1 Records from 0 Countries"));
}

TEST_F(FormVeloraHome, QuickLinksPinAndPictureGoThroughTheMainWindow)
{
    FVelora.OpenCopy();
    AddRecord(QStringLiteral("Penny Black"), 1840, Jpeg(Qt::black));
    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);

    const struct
    {
        const char* Link;
        QString Call;
    } cases[] = {
        { "lnkBrowseCollections", QStringLiteral("group 1 request 0") },
        { "lnkAddSingleRecord", QStringLiteral("group 1 request 1") },
        { "lnkAddRecordsAutomatic", QStringLiteral("group 1 request 2") },
        { "lnkSearchRecords", QStringLiteral("group 1 request 3") },
        { "lnkCreateBackup", QStringLiteral("action 0") },
        { "lnkRestoreBackup", QStringLiteral("action 1") },
        { "lnkMoreStatistics", QStringLiteral("group 2 request 0") },
        { "lnkGetHelp", QStringLiteral("action 2") },
        { "lnkOnlineSupport", QStringLiteral("action 3") },
        { "lnkAbout", QStringLiteral("action 4") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        // FCalls is cleared before each click, so every link must cause exactly one host call.
        FHost.FCalls.clear();
        QLabel* link = home.findChild<QLabel*>(QLatin1String(c.Link));
        ASSERT_NE(link, nullptr);
        QTest::mouseClick(link, Qt::LeftButton);
        EXPECT_EQ(FHost.FCalls, QStringList { c.Call });
    }

    // The pane button inverts whatever the host reports, so two clicks bring it back to not
    // collapsed.
    home.imgbtnNavBarClick();
    EXPECT_TRUE(FHost.FCollapsed);
    home.imgbtnNavBarClick();
    EXPECT_FALSE(FHost.FCollapsed);

    FHost.FCalls.clear();
    QListWidgetItem* card = home.cvLatestAdded->item(0);
    // Emitting the double-click signal directly avoids locating the card on screen; the host must
    // get the card's picture bytes and its text as the caption.
    emit home.cvLatestAdded->itemDoubleClicked(card);
    ASSERT_EQ(FHost.FCalls.size(), 1);
    EXPECT_EQ(
        FHost.FCalls.first(), QStringLiteral("picture %1 bytes, Penny Black  (1840)").arg(Jpeg(Qt::black).size()));
}

// While no database is open the summary says so and names the file that did not open,
// never as the one in use.
TEST_F(FormVeloraHome, WithoutADatabaseTheSummaryNamesTheRequestedFileAsNotOpen)
{
    FHost.FRequestedDatabaseName = QStringLiteral("Broken.fdb");
    TfrmVeloraHome home(&FHost);
    ShowAndLoad(home);
    // With no open database, the name label wraps the host's requested file name in the not-open
    // text, and the size stays empty.
    EXPECT_EQ(home.labDatabaseNameValue->text(), TesResourceString::DatabaseNotOpenLabel(QStringLiteral("Broken.fdb")));
    EXPECT_EQ(home.labDatabaseSizeValue->text(), QString());
    EXPECT_EQ(home.labLastBackupValue->text(), QStringLiteral("Never"));

    // An open database is named by itself, whatever was asked for before.
    FVelora.OpenCopy(TTestDatabase::tdEmpty, QStringLiteral("Open.fdb"));
    // Forcing the activation reloads the summary, which now names the open file instead of the
    // requested one.
    Activate(home, true);
    EXPECT_EQ(home.labDatabaseNameValue->text(), QStringLiteral("Open.fdb"));
}
