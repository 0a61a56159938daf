#include "platform/ini/IniFile.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root passes file permissions only through its capabilities to override them. While
// this lives, the process runs without those two, so permissions bind it as they bind
// any user (the tests run as root in CI). They come back at the end: they stay in the
// permitted set, and every test runs in a process of its own.
class TPermissionsBindRoot
{
public:
    TPermissionsBindRoot()
    {
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct reduced[2] = { FSaved[0], FSaved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        FDropped = syscall(SYS_capset, &FHeader, reduced) == 0;
    }
    ~TPermissionsBindRoot()
    {
        if (FDropped)
            syscall(SYS_capset, &FHeader, FSaved);
    }
    TPermissionsBindRoot(const TPermissionsBindRoot&) = delete;
    TPermissionsBindRoot& operator=(const TPermissionsBindRoot&) = delete;

    bool Binds() const { return geteuid() != 0 || FDropped; }

private:
    __user_cap_header_struct FHeader { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct FSaved[2] {};
    bool FDropped = false;
};

class IniFileTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& AName) const { return FDir.filePath(AName); }

    QString Ini(const QString& AName = QStringLiteral("test.ini")) const { return PathOf(AName); }

    void WriteRaw(const QString& APath, const QByteArray& AData)
    {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
    }

    QByteArray ReadRaw(const QString& APath) const
    {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FDir;
};

// The values that QSettings would quote, split or cut as comments come back as written,
// and stand on disk as they are, so other programs and older files read the same.
TEST_F(IniFileTest, ValuesAreTakenLiterally)
{
    const QStringList values = {
        QStringLiteral("the;a;an;de"),
        QStringLiteral("Office2010Blue, Silver"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("# not a comment"),
        QStringLiteral("; not a comment either"),
        QStringLiteral("a=b=c"),
        QStringLiteral("C:\\Velora\\back\\slashes"),
        QStringLiteral("%TEMP% @Variant(x)"),
        QStringLiteral("Währung € ✓"),
        QString(),
    };
    TIniFile ini(Ini());
    for (int i = 0; i < values.size(); ++i)
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("Key%1").arg(i), values[i]);

    const QString onDisk = QString::fromUtf8(ReadRaw(Ini()));
    TIniFile other(Ini());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        EXPECT_EQ(other.ReadString(QStringLiteral("Main"), QStringLiteral("Key%1").arg(i), QStringLiteral("default")),
            values[i]);
        EXPECT_TRUE(onDisk.contains(QStringLiteral("Key%1=").arg(i) + values[i] + QLatin1Char('\n')));
    }
}

// Like the Windows profile functions: blanks around names and values do not count,
// blanks inside a value do; a hand-edited "Key = value" reads as "value".
TEST_F(IniFileTest, BlanksAroundNamesAndValuesAreTrimmedOnRead)
{
    WriteRaw(Ini(), "  [ Main ]  \n   Currency   =   US $  \nEmpty=\n\tTabbed\t=\tx\t\n");
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Currency"), QString()), QStringLiteral("US $"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Tabbed"), QString()), QStringLiteral("x"));
    // A key with an empty value exists and does not read as the default.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Main"), QStringLiteral("Empty")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Empty"), QStringLiteral("d")), QString());

    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Padded"), QStringLiteral("  x y  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Padded"), QString()), QStringLiteral("x y"));
}

TEST_F(IniFileTest, NamesAreComparedWithoutRegardToCase)
{
    WriteRaw(Ini(), "[Main]\nColor_Scheme=1\n");
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN"), QStringLiteral("color_scheme"), 0), 1);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("main")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("mAiN"), QStringLiteral("COLOR_SCHEME")));

    // A write in other letter case replaces the line; no second section or key appears.
    ini.WriteInteger(QStringLiteral("main"), QStringLiteral("COLOR_SCHEME"), 3);
    EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nCOLOR_SCHEME=3\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList { QStringLiteral("Main") });
}

// Writing one key must not disturb what belongs to others: other sections, unknown
// keys, lines that are no keys at all, blank lines, their order and the line ends.
TEST_F(IniFileTest, WritingKeepsEverythingElseInPlace)
{
    const QByteArray before = "; written by hand\r\n"
                              "[Collection]\r\n"
                              "ViewStyle=2\r\n"
                              "\r\n"
                              "[Main]\r\n"
                              "Unknown=kept; as it is\r\n"
                              "CURRENCY=$\r\n"
                              "no key on this line\r\n"
                              "\r\n"
                              "[Statistics]\r\n"
                              "Chart=1\r\n";
    WriteRaw(Ini(), before);
    TIniFile ini(Ini());
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("CURRENCY"), QStringLiteral("EUR"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("NEW_KEY"), QStringLiteral("n"));
    ini.WriteString(QStringLiteral("ImportDataFromWeb"), QStringLiteral("Last"), QStringLiteral("x"));

    EXPECT_EQ(ReadRaw(Ini()),
        QByteArray("; written by hand\r\n"
                   "[Collection]\r\n"
                   "ViewStyle=2\r\n"
                   "\r\n"
                   "[Main]\r\n"
                   "Unknown=kept; as it is\r\n"
                   "CURRENCY=EUR\r\n"
                   "no key on this line\r\n"
                   "NEW_KEY=n\r\n"
                   "\r\n"
                   "[Statistics]\r\n"
                   "Chart=1\r\n"
                   "\r\n"
                   "[ImportDataFromWeb]\r\n"
                   "Last=x\r\n"));
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    TIniFile first(Ini());
    TIniFile second(Ini());
    EXPECT_EQ(
        second.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("none")), QStringLiteral("none"));
    first.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(second.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    second.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("2"));
    second.WriteString(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("3"));
    EXPECT_EQ(first.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QString()), QStringLiteral("2"));
    // first's next write starts from the file, so second's key survives it.
    first.WriteString(QStringLiteral("Main"), QStringLiteral("C"), QStringLiteral("4"));
    EXPECT_EQ(second.ReadSection(QStringLiteral("Main")),
        (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    struct TCase
    {
        const char* Stored;
        int Integer; // read with default -99
        bool Bool; // read with default false
    };
    const TCase cases[] = {
        { "1", 1, true },
        { "0", 0, false },
        { "-3", -3, true },
        { "+12", 12, true },
        { "  7  ", 7, true },
        { "2147483647", 2147483647, true },
        { "2147483648", -99, false }, // does not fit: not a number
        { "1.5", -99, false },
        { "true", -99, false },
        { "12abc", -99, false },
        { "", -99, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stored);
        WriteRaw(Ini(), QByteArray("[Main]\nValue=") + c.Stored + "\n");
        TIniFile ini(Ini());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("Value"), -99), c.Integer);
        EXPECT_EQ(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("Value"), false), c.Bool);
    }
    // A missing key or a value that is no number gives the default, true included.
    TIniFile ini(Ini());
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("Missing"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("Main"), QStringLiteral("Value"), true));

    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("On"), true);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Off"), false);
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Negative"), -42);
    EXPECT_TRUE(QString::fromUtf8(ReadRaw(Ini())).contains(QStringLiteral("On=1\nOff=0\nNegative=-42\n")));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedByReadsOrRemovals)
{
    TIniFile ini(Ini(QStringLiteral("missing.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Main")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.ReadSection(QStringLiteral("Main")).isEmpty());
    ini.DeleteKey(QStringLiteral("Main"), QStringLiteral("Key"));
    ini.EraseSection(QStringLiteral("Main"));
    ini.BeginUpdate();
    ini.EndUpdate();
    EXPECT_FALSE(QFile::exists(Ini(QStringLiteral("missing.ini"))));
}

// A UTF-8 byte-order mark from another editor and a file without a final line end read normally.
TEST_F(IniFileTest, ByteOrderMarkAndLastLineWithoutLineEnd)
{
    WriteRaw(Ini(), "\xEF\xBB\xBF[Main]\r\nCurrency=\xE2\x82\xAC");
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadSections(), QStringList { QStringLiteral("Main") });
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Currency"), QString()), QStringLiteral("€"));
}

// The first section and the first key of a name are the ones read; removing a key or a
// section removes every copy, so no hidden duplicate shows up in its place.
TEST_F(IniFileTest, SectionsKeysAndTheirRemoval)
{
    WriteRaw(Ini(),
        "[Database1]\nDatabaseName=/a.fdb\n"
        "[Database2]\nDatabaseName=/b.fdb\nDATABASENAME=/shadow.fdb\nOther=1\n"
        "[database1]\nDatabaseName=/hidden.fdb\n"
        "[Database3]\nDatabaseName=/c.fdb\n");
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadSections(),
        (QStringList { QStringLiteral("Database1"), QStringLiteral("Database2"), QStringLiteral("Database3") }));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Database1"), QStringLiteral("DatabaseName"), QString()),
        QStringLiteral("/a.fdb"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Database2")),
        (QStringList { QStringLiteral("DatabaseName"), QStringLiteral("Other") }));

    ini.DeleteKey(QStringLiteral("Database2"), QStringLiteral("databasename"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Database2"), QStringLiteral("DatabaseName")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Database2"), QStringLiteral("Other")));

    ini.EraseSection(QStringLiteral("DATABASE1"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Database1")));
    EXPECT_EQ(ini.ReadSections(), (QStringList { QStringLiteral("Database2"), QStringLiteral("Database3") }));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Database3"), QStringLiteral("DatabaseName"), QString()),
        QStringLiteral("/c.fdb"));
}

// A batch is stored whole by EndUpdate, or not at all when it is abandoned.
TEST_F(IniFileTest, BatchIsStoredWholeOrNotAtAll)
{
    WriteRaw(Ini(), "[Main]\nA=old\n");
    {
        TIniFile ini(Ini());
        ini.BeginUpdate();
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("new"));
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("b"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QString()), QStringLiteral("new"));
        EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nA=old\n"));
        // Destroyed before EndUpdate, as when a step of the batch raised.
    }
    EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nA=old\n"));

    TIniFile ini(Ini());
    ini.BeginUpdate();
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("new"));
    ini.EndUpdate();
    EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nA=old\n")); // the inner end stores nothing yet
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("B"), QStringLiteral("b"));
    ini.EndUpdate();
    EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nA=new\nB=b\n"));
}

// Names and values that would break the file's lines are refused, not written half.
TEST_F(IniFileTest, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    WriteRaw(Ini(), "[Main]\nA=1\n");
    TIniFile ini(Ini());
    EXPECT_THROW(ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("two\nlines")), EIniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("Main"), QStringLiteral("A=B"), QStringLiteral("x")), EIniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("Main"), QStringLiteral("  "), QStringLiteral("x")), EIniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("Ma]in"), QStringLiteral("A"), QStringLiteral("x")), EIniError);
    EXPECT_THROW(ini.WriteString(QString(), QStringLiteral("A"), QStringLiteral("x")), EIniError);
    EXPECT_EQ(ReadRaw(Ini()), QByteArray("[Main]\nA=1\n"));
}

// A settings file kept in a dotfiles folder and linked into place: writes go into the
// real file and the link stays, so the program and the dotfiles see the same settings.
TEST_F(IniFileTest, ALinkedFileIsWrittenInItsRealPlace)
{
    ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("dotfiles")));
    const QString real = PathOf(QStringLiteral("dotfiles/General.ini"));
    WriteRaw(real, "[Main]\r\nKept=1\r\n");
    ASSERT_TRUE(QFile::link(real, Ini(QStringLiteral("General.ini"))));

    TIniFile ini(Ini(QStringLiteral("General.ini")));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Added"), QStringLiteral("2"));
    EXPECT_EQ(QFileInfo(Ini(QStringLiteral("General.ini"))).symLinkTarget(), real);
    EXPECT_EQ(
        TIniFile(real).ReadString(QStringLiteral("Main"), QStringLiteral("Added"), QString()), QStringLiteral("2"));
    EXPECT_EQ(
        TIniFile(real).ReadString(QStringLiteral("Main"), QStringLiteral("Kept"), QString()), QStringLiteral("1"));
}

// A write that cannot be done says so; it never reports success for a lost write.
TEST_F(IniFileTest, WriteIntoMissingFolderRaisesAClearError)
{
    TIniFile ini(PathOf(QStringLiteral("no such folder/test.ini")));
    try {
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("1"));
        FAIL() << "no error raised";
    } catch (const EIniError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Cannot write the file '")));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such folder/test.ini'")));
    }
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("no such folder"))));
}

// A full disk in the middle of a write: the old file stays whole and no temporary
// file is left behind. The limit on the file size stands in for the full disk, and
// works for every user, root included.
TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole)
{
    const QByteArray before = "[Main]\nA=old\n";
    WriteRaw(Ini(), before);
    TIniFile ini(Ini());

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QString(4096, QLatin1Char('x')));
    } catch (const EIniError& error) {
        message = error.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write the file '"))) << message.toStdString();
    EXPECT_TRUE(message.contains(SystemErrorText(EFBIG))) << message.toStdString();
    EXPECT_EQ(ReadRaw(Ini()), before);
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("test.ini") });
}

TEST_F(IniFileTest, WriteInReadOnlyFolderLeavesTheOldFile)
{
    const TPermissionsBindRoot bind;
    if (!bind.Binds())
        GTEST_SKIP() << "file permissions cannot be made to bind root here";
    const QByteArray before = "[Main]\nA=old\n";
    WriteRaw(Ini(), before);
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TIniFile ini(Ini());
    EXPECT_THROW(ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("new")), EIniError);
    QFile::setPermissions(FDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ReadRaw(Ini()), before);
}

// A file that exists but cannot be read must not be replaced by the few keys of one
// write: that would lose everything else it holds.
TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten)
{
    const TPermissionsBindRoot bind;
    if (!bind.Binds())
        GTEST_SKIP() << "file permissions cannot be made to bind root here";
    const QByteArray before = "[Main]\nA=old\n[Other]\nB=kept\n";
    WriteRaw(Ini(), before);
    QFile::setPermissions(Ini(), QFileDevice::WriteOwner);
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("Main"), QStringLiteral("A"), QStringLiteral("new")), EIniError);
    QFile::setPermissions(Ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadRaw(Ini()), before);
}

} // namespace
