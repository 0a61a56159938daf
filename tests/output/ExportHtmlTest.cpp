#include "output/ExportHtml.h"

#include "ExportTestSupport.h"
#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "output/ExportCore.h"
#include "output/ExportText.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>

// The HTML page and the picture files on a real collection file: the exact page of a
// small collection, the pictures beside it, the file names of large IDs, what happens to
// files that exist, the destination checks and the saved settings.

namespace {

class ExportHtml : public TExportFixture
{
protected:
    QString Folder() const { return FFolder.path() + QLatin1Char('/'); }

    void AddRecord(const QVariant& AId, const QString& AName, const QString& ACountry, const QByteArray& APicture)
    {
        AddPictureRecord(AId, AName, ACountry, APicture);
    }
    void AddKeyword(qint64 ARecord, const QString& AKeyword)
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        const QVariant id = Connection().SelectValue(
            QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES (?) RETURNING ID"), { AKeyword }, transaction.get());
        transaction->Commit();
        Connection().Execute(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), { id, ARecord });
    }
    // Records 1 (picture, keywords, text that needs escaping), 2 (no picture, no country)
    // and 10000001 (picture), whose file must not be the file of record 1.
    void AddFixture()
    {
        AddRecord(QVariant(), QStringLiteral("Tom & \"Jerry\" <b>"), QStringLiteral("C\u00f4te d'Ivoire"),
            QByteArray("JPEG-1\0\xff", 8));
        AddRecord(QVariant(), QStringLiteral("Plain"), QString(), QByteArray());
        AddRecord(10000001, QStringLiteral("Big"), QStringLiteral("Spain"), QByteArray("JPEG-BIG"));
        AddKeyword(1, QStringLiteral("b"));
        AddKeyword(1, QStringLiteral("a"));
    }
    TExportPlan Plan(const QStringList& AFields, const QString& AWhere = QString()) const
    {
        return BuildExportPlan(AFields, FList, AWhere, QString(), 0, true);
    }
    THtmlExportResult Write(const TExportPlan& APlan, const THtmlExportFormat& AFormat)
    {
        QDir(Folder()).mkpath(HtmlPictureFolderName());
        return WriteHtmlExport(Connection(), APlan, AFormat, Folder(), Folder() + QStringLiteral("index.html"));
    }
};

} // namespace

// The whole page of a small collection: captions and values escaped, the country by its
// name, keywords joined, blank fields left out, a record without a picture in an empty
// cell, rows of two records closed, and every picture link resolving to the stored bytes.
TEST_F(ExportHtml, ThePageOfASmallCollection)
{
    AddFixture();
    THtmlExportFormat format;
    format.ColumnCount = 2;
    const THtmlExportResult result
        = Write(Plan({ QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("IMAGE"),
                    QStringLiteral("KEYWORDS"), QStringLiteral("SERIES") }),
            format);
    ASSERT_TRUE(result.Completed) << result.Error.toStdString();
    EXPECT_EQ(result.Written, 3);
    EXPECT_EQ(result.Pictures, 2);

    const QStringList expected {
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<title>index</title>"), // a browser's tab names the page
        QStringLiteral("<table border=\"0\">"),
        QStringLiteral("<tr>"),
        QStringLiteral("  <td valign=\"top\" width=\"200\">"),
        QStringLiteral("    <img src=\"Images/0000001.jpg\" width=\"200\"></td>"),
        QStringLiteral("  <td valign=\"top\" width=\"300\">"),
        QStringLiteral("    Name: Tom &amp; &quot;Jerry&quot; &lt;b&gt;<br>"),
        QStringLiteral("    Country: C\u00f4te d'Ivoire<br>"),
        QStringLiteral("    Keywords: a|b<br>"),
        QStringLiteral("  </td>"),
        QString(),
        QStringLiteral("  <td valign=\"top\" width=\"200\"></td>"),
        QStringLiteral("  <td valign=\"top\" width=\"300\">"),
        QStringLiteral("    Name: Plain<br>"),
        QStringLiteral("  </td>"),
        QStringLiteral("</tr>"),
        QString(),
        QStringLiteral("<tr>"),
        QStringLiteral("  <td valign=\"top\" width=\"200\">"),
        QStringLiteral("    <img src=\"Images/10000001.jpg\" width=\"200\"></td>"),
        QStringLiteral("  <td valign=\"top\" width=\"300\">"),
        QStringLiteral("    Name: Big<br>"),
        QStringLiteral("    Country: Spain<br>"),
        QStringLiteral("  </td>"),
        QString(),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
    };
    const QByteArray page = ReadAll(Folder() + QStringLiteral("index.html"));
    EXPECT_EQ(QString::fromUtf8(page), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // Each link, read as a relative URL, names the file holding the record's stored bytes.
    const QRegularExpression source(QStringLiteral("src=\"([^\"]+)\""));
    QStringList targets;
    for (auto match = source.globalMatch(QString::fromUtf8(page)); match.hasNext();)
        targets << QUrl(match.next().captured(1)).path();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(ReadAll(Folder() + targets.at(0)), QByteArray("JPEG-1\0\xff", 8));
    EXPECT_EQ(ReadAll(Folder() + targets.at(1)), QByteArray("JPEG-BIG"));
    EXPECT_EQ(QDir(Folder() + QStringLiteral("Images")).entryList(QDir::Files).size(), 2);
}

// The other switches of the page: qualified captions and values (the qualifier escaped
// too), empty fields written, no captions, one record per row.
TEST_F(ExportHtml, QualifierEmptyFieldsAndColumns)
{
    AddFixture();
    const TExportPlan plan = Plan({ QStringLiteral("NAME"), QStringLiteral("SERIES"), QStringLiteral("KEYWORDS") },
        QStringLiteral(" WHERE COL.ID = 2"));
    TExportRecord record;
    record.Id = 2;
    record.Cells = { QStringLiteral("Plain"), QString(), QString() };

    THtmlExportFormat format;
    format.Quote = QLatin1Char('"');
    format.EmptyFields = true;
    format.ColumnCount = 1;
    EXPECT_EQ(HtmlRecordLines(plan, record, format, 0, false),
        QStringList({ QStringLiteral("<table border=\"0\">"), QStringLiteral("<tr>"),
            QStringLiteral("  <td valign=\"top\" width=\"200\"></td>"),
            QStringLiteral("  <td valign=\"top\" width=\"300\">"),
            QStringLiteral("    &quot;Name&quot;: &quot;Plain&quot;<br>"),
            QStringLiteral("    &quot;Series&quot;: &quot;&quot;<br>"),
            QStringLiteral("    &quot;Keywords&quot;: &quot;&quot;<br>"), QStringLiteral("  </td>"),
            QStringLiteral("</tr>") }));

    format.Quote = QChar();
    format.FieldNames = false;
    format.EmptyFields = false;
    format.ColumnCount = 3;
    EXPECT_EQ(HtmlRecordLines(plan, record, format, 4, false),
        QStringList({ QStringLiteral("  <td valign=\"top\" width=\"200\"></td>"),
            QStringLiteral("  <td valign=\"top\" width=\"300\">"), QStringLiteral("    Plain<br>"),
            QStringLiteral("  </td>") }));
    EXPECT_EQ(HtmlRecordLines(plan, record, format, 5, false).last(), QStringLiteral("</tr>"));
}

// 2,500 records make three tables of at most 1,000 records, each opened and closed.
TEST_F(ExportHtml, ATableForEachThousandRecords)
{
    std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
    std::unique_ptr<TFbStatement> insert
        = Connection().Prepare(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES (?)"), transaction.get());
    for (int i = 0; i < 2500; ++i)
        insert->Execute(*transaction, { QStringLiteral("S%1").arg(i) });
    transaction->Commit();
    THtmlExportFormat format;
    format.ColumnCount = 3;
    ASSERT_TRUE(Write(Plan({ QStringLiteral("NAME") }), format).Completed);
    const QString page = QString::fromUtf8(ReadAll(Folder() + QStringLiteral("index.html")));
    EXPECT_EQ(page.count(QStringLiteral("<table border=\"0\">")), 3);
    EXPECT_EQ(page.count(QStringLiteral("</table>")), 3);
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), page.count(QStringLiteral("</tr>")));
    // 1,000 records in rows of three: 334 rows per full table, 167 in the last.
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), 334 + 334 + 167);
}

// Skip keeps a picture file that exists, and the page still shows it; a failed query
// leaves the older page in place and says why.
TEST_F(ExportHtml, SkipKeepsPicturesAndAFailureKeepsTheOlderPage)
{
    AddFixture();
    QDir(Folder()).mkpath(HtmlPictureFolderName());
    WriteFile(Folder() + QStringLiteral("Images/0000001.jpg"), "older picture");
    THtmlExportFormat format;
    format.Overwrite = false;
    const THtmlExportResult result = Write(Plan({ QStringLiteral("NAME") }), format);
    ASSERT_TRUE(result.Completed);
    EXPECT_EQ(result.Pictures, 1);
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("Images/0000001.jpg")), QByteArray("older picture"));
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("Images/10000001.jpg")), QByteArray("JPEG-BIG"));
    EXPECT_TRUE(ReadAll(Folder() + QStringLiteral("index.html")).contains("src=\"Images/0000001.jpg\""));

    WriteFile(Folder() + QStringLiteral("index.html"), "older page");
    const THtmlExportResult failed
        = Write(Plan({ QStringLiteral("NAME") }, QStringLiteral(" WHERE COL.NO_SUCH_COLUMN = 1")), format);
    EXPECT_FALSE(failed.Completed);
    EXPECT_TRUE(failed.Error.contains(QStringLiteral("NO_SUCH_COLUMN"))) << failed.Error.toStdString();
    EXPECT_EQ(ReadAll(Folder() + QStringLiteral("index.html")), QByteArray("older page"));
}

// The picture export over each choice for files that exist: records 1 and 3 have files
// already, record 2 has no picture, record 10000001 has a new file. "to All" answers end
// the questions and become the choice for the files that follow.
TEST_F(ExportHtml, PictureExportChoicesForFilesThatExist)
{
    AddFixture();
    AddRecord(QVariant(), QStringLiteral("Third"), QString(), QByteArray("JPEG-3")); // ID 3
    struct Case
    {
        const char* Name;
        int Existing;
        QList<int> Answers;
        int Questions;
        QByteArray First;
        QByteArray Third;
        int FinalMode;
    };
    const QList<Case> cases {
        { "no to all", peAsk, { mrNoToAll }, 1, "old 1", "old 3", peSkip },
        { "yes to all", peAsk, { mrYesToAll }, 1, QByteArray("JPEG-1\0\xff", 8), "JPEG-3", peOverwrite },
        { "no, then yes", peAsk, { mrNo, mrYes }, 2, "old 1", "JPEG-3", peAsk },
        { "overwrite", peOverwrite, {}, 0, QByteArray("JPEG-1\0\xff", 8), "JPEG-3", peOverwrite },
        { "skip", peSkip, {}, 0, "old 1", "old 3", peSkip },
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.path() + QLatin1Char('/');
        WriteFile(path + QStringLiteral("0000001.jpg"), "old 1");
        WriteFile(path + QStringLiteral("0000003.jpg"), "old 3");
        QList<int> answers = c.Answers;
        QStringList asked;
        const TPictureExportResult result
            = WritePictureExport(Connection(), Plan({}), path, c.Existing, [&](const QString& AFile) {
                  asked << AFile;
                  return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
              });
        ASSERT_TRUE(result.Completed) << c.Name;
        EXPECT_EQ(result.Written, 4) << c.Name;
        EXPECT_EQ(asked.size(), c.Questions) << c.Name;
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked.first(), path + QStringLiteral("0000001.jpg")) << c.Name;
        }
        EXPECT_EQ(ReadAll(path + QStringLiteral("0000001.jpg")), c.First) << c.Name;
        EXPECT_EQ(ReadAll(path + QStringLiteral("0000003.jpg")), c.Third) << c.Name;
        EXPECT_EQ(ReadAll(path + QStringLiteral("10000001.jpg")), QByteArray("JPEG-BIG")) << c.Name;
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("0000002.jpg"))) << c.Name;
        EXPECT_EQ(result.Existing, c.FinalMode) << c.Name;
    }
}

// File names pad the ID to seven digits and never cut it.
TEST_F(ExportHtml, PictureFileNamesKeepTheWholeId)
{
    const QList<QPair<qint64, QString>> cases { { 1, QStringLiteral("0000001.jpg") },
        { 9999999, QStringLiteral("9999999.jpg") }, { 10000001, QStringLiteral("10000001.jpg") },
        { 123456789012LL, QStringLiteral("123456789012.jpg") } };
    for (const auto& c : cases)
        EXPECT_EQ(ExportPictureFileName(c.first), c.second) << c.first;
}

// The index file name must be a bare name: nothing may be written outside the folder.
TEST_F(ExportHtml, TheIndexFileNameStaysInTheFolder)
{
    const QString folder = FFolder.path();
    struct Case
    {
        QString Folder;
        QString Index;
        bool Valid;
        QString Message;
    };
    const QList<Case> cases {
        { folder, QStringLiteral("index.html"), true, QString() },
        { folder + QLatin1Char('/'), QStringLiteral(" page.htm "), true, QString() },
        { folder, QStringLiteral("../x.html"), false,
            QStringLiteral("Could not create file: '%1/../x.html'").arg(folder) },
        { folder, QStringLiteral("sub/x.html"), false,
            QStringLiteral("Could not create file: '%1/sub/x.html'").arg(folder) },
        { folder, QStringLiteral("..\\x.html"), false,
            QStringLiteral("Could not create file: '%1/..\\x.html'").arg(folder) },
        { folder, QStringLiteral(".."), false, QStringLiteral("Could not create file: '%1/..'").arg(folder) },
        { folder, QString(), false, QStringLiteral("Could not create file: '%1/'").arg(folder) },
        { QStringLiteral("  "), QStringLiteral("index.html"), false, QStringLiteral("Could not create file: ''") },
        { QStringLiteral("relative"), QStringLiteral("index.html"), false,
            QStringLiteral("Could not create folder: 'relative/'") },
    };
    for (const Case& c : cases) {
        const THtmlDestination destination = CheckHtmlDestination(c.Folder, c.Index);
        EXPECT_EQ(destination.Valid, c.Valid) << c.Index.toStdString();
        EXPECT_EQ(destination.Message, c.Message) << c.Index.toStdString();
        if (c.Valid) {
            EXPECT_EQ(destination.PageFile, folder + QLatin1Char('/') + c.Index.trimmed());
        }
    }
}

// Saved HTML settings come back as they were; names that cannot be a section are refused
// and nothing is written; a hand-edited file is read within range.
TEST_F(ExportHtml, SettingsSaveLoadAndRefusal)
{
    const QString ini = Folder() + QStringLiteral("ExportHTML.ini");
    THtmlExportOptions saved;
    saved.Items = 2;
    saved.Fields = 3;
    saved.Sort = 2;
    saved.Existing = 2;
    saved.Qualifier = 1;
    saved.FieldNames = false;
    saved.EmptyFields = true;
    saved.Destination = QStringLiteral(" /data/web ");
    saved.IndexFileName = QStringLiteral("stamps.html");
    saved.ColumnCount = 4;
    saved.CustomFields = { QStringLiteral("NAME"), QStringLiteral("COU_ID") };
    saved.CustomSort = { QStringLiteral("NAME DESC "), QStringLiteral("ISSUED_YEAR") };
    ASSERT_TRUE(SaveHtmlExportSettings(ini, QStringLiteral(" Web "), saved));
    TIniFile file(ini);
    EXPECT_EQ(file.ReadSections(), QStringList({ QStringLiteral("Web") }));
    EXPECT_EQ(file.ReadString(QStringLiteral("Web"), QStringLiteral("PARAMETERS_CHECKED"), QString()),
        QStringLiteral("2322101"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Web"), QStringLiteral("DESTINATION_PATH"), QString()),
        QStringLiteral("/data/web"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Web"), QStringLiteral("FIELDS_SORT"), QString()),
        QStringLiteral("\"NAME DESC \",ISSUED_YEAR"));

    THtmlExportOptions loaded;
    ASSERT_TRUE(LoadHtmlExportSettings(ini, QStringLiteral("web"), loaded));
    EXPECT_EQ(HtmlParametersCheckedText(loaded), QStringLiteral("2322101"));
    EXPECT_EQ(loaded.Destination, QStringLiteral("/data/web"));
    EXPECT_EQ(loaded.IndexFileName, QStringLiteral("stamps.html"));
    EXPECT_EQ(loaded.ColumnCount, 4);
    EXPECT_EQ(loaded.CustomFields, saved.CustomFields);
    EXPECT_EQ(loaded.CustomSort, saved.CustomSort);
    EXPECT_FALSE(LoadHtmlExportSettings(ini, QStringLiteral("Other"), loaded));

    for (const QString& name : { QStringLiteral("[x]"), QStringLiteral("a]b"), QStringLiteral("two\nlines"),
             QStringLiteral("cr\rhere"), QStringLiteral("   ") }) {
        EXPECT_FALSE(SaveHtmlExportSettings(ini, name, saved)) << name.toStdString();
        EXPECT_FALSE(SaveTextExportSettings(ini, name, TTextExportOptions())) << name.toStdString();
    }
    EXPECT_EQ(TIniFile(ini).ReadSections(), QStringList({ QStringLiteral("Web") }));

    // Out-of-range digits and counts from a hand-edited file.
    file.WriteString(QStringLiteral("Hand"), QStringLiteral("PARAMETERS_CHECKED"), QStringLiteral("93x"));
    file.WriteString(QStringLiteral("Hand"), QStringLiteral("COLUMN_COUNT"), QStringLiteral("40"));
    THtmlExportOptions hand;
    ASSERT_TRUE(LoadHtmlExportSettings(ini, QStringLiteral("Hand"), hand));
    EXPECT_EQ(HtmlParametersCheckedText(hand), QStringLiteral("1311300"));
    EXPECT_EQ(hand.ColumnCount, 9);
    EXPECT_EQ(hand.IndexFileName, QStringLiteral("index.html"));
}
