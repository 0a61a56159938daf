#include "framework/VeloraLinks.h"

#include "FakeDesktopOpener.h"
#include "TestMessages.h"
#include "VirtualDisplay.h"
#include "framework/TesResourceString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

// Only web and mail links leave the program; anything that would run or open a local
// file is refused.
TEST(VeloraLinks, OnlyWebAndMailLinksOpen)
{
    const struct
    {
        const char* Url;
        bool Openable;
    } cases[] = {
        { "http://example.org/stamps", true },
        { "HTTPS://example.org/", true },
        { "mailto:support@example.org", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org/", false },
        { "/usr/bin/xterm", false },
        { "http://", false },
        { "mailto:", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableWebLink(QUrl(QString::fromLatin1(c.Url))), c.Openable) << c.Url;
}

// A link as a record holds it: typed without a scheme it is a web address; only web and
// mail addresses come back, so no file or program is ever started from a record.
TEST(VeloraLinks, RecordLinksBecomeWebOrMailAddressesOnly)
{
    const struct
    {
        const char* Text;
        const char* Url; // empty: refused
    } links[] = {
        { "https://example.com/stamp?id=1", "https://example.com/stamp?id=1" },
        { " http://example.com ", "http://example.com" },
        { "www.example.com/page", "http://www.example.com/page" },
        { "mailto:dealer@example.com", "mailto:dealer@example.com" },
        { "file:///etc/passwd", "" },
        { "/etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "ftp://example.com/file", "" },
        { "C:\\Windows\\notepad.exe", "" },
        { "", "" },
    };
    for (const auto& link : links)
        EXPECT_EQ(RecordLinkUrl(QString::fromLatin1(link.Text)).toString(), QString::fromLatin1(link.Url)) << link.Text;
    EXPECT_EQ(RecordLinkUrl(QStringLiteral("https://example.org/a b")).host(), QStringLiteral("example.org"));
}

TEST(VeloraLinks, MakerPagesFollowTheServiceAddress)
{
    qputenv("VELORA_SERVICE_URL", "http://127.0.0.1:8080/");
    EXPECT_EQ(HomepageUrl(), QUrl(QStringLiteral("http://127.0.0.1:8080/")));
    EXPECT_EQ(OnlineSupportUrl(), QUrl(QStringLiteral("http://127.0.0.1:8080/Support/")));
    EXPECT_EQ(ContactUsUrl(), QUrl(QStringLiteral("mailto:support@127.0.0.1")));
    for (const QUrl& url : { HomepageUrl(), OnlineSupportUrl(), ContactUsUrl() })
        EXPECT_TRUE(IsOpenableWebLink(url)) << url.toString().toStdString();
}

// A link that is refused, or that nothing on the desktop takes (the test desktop has no
// browser and no opener for files), is told to the user instead of doing nothing.
TEST(VeloraLinks, ALinkThatDoesNotOpenIsTold)
{
    TestMessages::Install();
    const QString LHelp = QDir::homePath() + QStringLiteral("/Help/Velora.html");
    QDir().mkpath(QFileInfo(LHelp).path());
    QFile LFile(LHelp);
    ASSERT_TRUE(LFile.open(QIODevice::WriteOnly));
    LFile.close();

    const struct
    {
        QUrl Url;
        QString Shown;
    } LCases[] = {
        { QUrl(QStringLiteral("ftp://example.org/")), QStringLiteral("Cannot open URL ftp://example.org/") },
        { QUrl::fromLocalFile(LHelp), QStringLiteral("Cannot open URL ") + LHelp },
    };
    for (const auto& c : LCases) {
        TestMessages::Reset();
        EXPECT_FALSE(OpenLinkOrTell(c.Url, nullptr)) << c.Url.toString().toStdString();
        ASSERT_EQ(TestMessages::Shown().size(), 1) << c.Url.toString().toStdString();
        EXPECT_EQ(TestMessages::LastText(), c.Shown);
    }
}

// On a desktop its opener has the last word: one that finds no program for the address
// (and ends with an error) is told, for a link as for a file just written, the way a
// refused link is; one that opened it is not. Only a program on a real display hands
// addresses to the desktop, so the test runs itself again on an X server of its own.
TEST(VeloraLinks, WhatTheDesktopsOpenerCannotOpenIsTold)
{
    if (!GoOnOnVirtualDisplay())
        return;
    TestMessages::Install();
    const QString written = QDir::homePath() + QStringLiteral("/Exports/Stamps list.html");
    QDir().mkpath(QFileInfo(written).path());
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QUrl page(QStringLiteral("http://127.0.0.1:1/Support/"));

    const struct
    {
        const char* Name;
        int OpenerExit;
        std::function<bool()> Open;
        QString Address;
        QString Told; // empty: nothing
        TMsgDlgType Type;
    } cases[] = {
        { "link without a program", 3, [&] { return OpenLinkOrTell(page, nullptr); }, page.toString(),
            TesResourceString::CannotOpenUrl(page.toString()), TMsgDlgType::mtError },
        { "written file without a program", 3, [&] { return OpenWrittenFile(written, nullptr); }, written,
            TesResourceString::WrittenFileNotOpened(written), TMsgDlgType::mtInformation },
        { "link opened", 0, [&] { return OpenLinkOrTell(page, nullptr); }, page.toString(), QString(),
            TMsgDlgType::mtError },
        { "written file opened", 0, [&] { return OpenWrittenFile(written, nullptr); }, written, QString(),
            TMsgDlgType::mtInformation },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFakeDesktopOpener opener(c.OpenerExit);
        ASSERT_TRUE(opener.IsValid());
        TestMessages::Reset();
        // Handed on: whatever the opener says comes later.
        EXPECT_TRUE(c.Open());
        // The opener has ended once the program has let go of it.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty(); }, 15000));
        EXPECT_EQ(opener.Opened(), QStringList { c.Address });
        if (c.Told.isEmpty()) {
            EXPECT_TRUE(TestMessages::Shown().isEmpty()) << TestMessages::LastText().toStdString();
            continue;
        }
        ASSERT_EQ(TestMessages::Shown().size(), 1);
        EXPECT_EQ(TestMessages::Shown().first().Type, c.Type);
        EXPECT_EQ(TestMessages::LastText(), c.Told);
    }
}
