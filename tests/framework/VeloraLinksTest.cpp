#include "framework/VeloraLinks.h"

#include "TestMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
