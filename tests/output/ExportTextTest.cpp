#include "output/ExportText.h"

#include "ExportTestSupport.h"
#include "FileSizeLimit.h"
#include "TestDatabase.h"
#include "TestMessages.h"
#include "browse/CollectionFilterState.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "output/ExportCore.h"
#include "platform/AtomicFile.h"
#include "platform/db/FbConnection.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

// The export core and its delimited-text rendering on a real collection file: what the
// records give, in which order, how the file is written, and the saved settings.

namespace {

class ExportText : public TExportFixture
{
protected:
    // A statement that changes data and returns a value, in a transaction of its own.
    QVariant Returning(const QString& ASql, const QVariantList& AParams)
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        const QVariant value = Connection().SelectValue(ASql, AParams, transaction.get());
        transaction->Commit();
        return value;
    }
    // ACount records with only a name, "Stamp 0" on, in one transaction.
    void AddNamedRecords(int ACount)
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        std::unique_ptr<TFbStatement> insert
            = Connection().Prepare(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES (?)"), transaction.get());
        for (int i = 0; i < ACount; ++i)
            insert->Execute(*transaction, { QStringLiteral("Stamp %1").arg(i) });
        transaction->Commit();
    }
    qint64 AddRecord(const QString& AName, const QVariant& AYear, const QString& ACountry = QString(),
        const QString& ASeries = QString())
    {
        return Returning(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, ISSUED_YEAR, COU_ID, COU_NAME, SERIES) "
                                        "VALUES (?, ?, ?, ?, ?) RETURNING ID"),
            { AName, AYear, ACountry.isEmpty() ? QVariant() : QVariant(7),
                ACountry.isEmpty() ? QVariant() : QVariant(ACountry),
                ASeries.isEmpty() ? QVariant() : QVariant(ASeries) })
            .toLongLong();
    }
    void AddKeyword(qint64 ARecord, const QString& AKeyword)
    {
        QVariant id
            = Connection().SelectValue(QStringLiteral("SELECT ID FROM STM_KEYWORDS WHERE NAME = ?"), { AKeyword });
        if (id.isNull())
            id = Returning(QStringLiteral("INSERT INTO STM_KEYWORDS (NAME) VALUES (?) RETURNING ID"), { AKeyword });
        Connection().Execute(
            QStringLiteral("INSERT INTO STM_COL_KEY_LINK (KEY_ID, COL_ID) VALUES (?, ?)"), { id, ARecord });
    }
    void AddStatus(qint64 ARecord, int ASysIndex)
    {
        Connection().Execute(QStringLiteral("INSERT INTO STM_COL_STA_LINK (COL_ID, STA_ID) SELECT ?, ID FROM "
                                            "STM_STATUS WHERE SYS = 1 AND SYS_INDEX = ?"),
            { ARecord, ASysIndex });
    }
    QString SysStatusName(int ASysIndex) const
    {
        return Connection()
            .SelectValue(QStringLiteral("SELECT NAME FROM STM_STATUS WHERE SYS = 1 AND SYS_INDEX = ?"), { ASysIndex })
            .toString();
    }
};

} // namespace

// The file's bytes over the options: every delimiter and qualifier, with and without the
// header. The first record's name holds both quotes, the delimiters and a line break, and
// its year has five digits; the country is written by its name; keywords come sorted and
// joined by "|"; the system status names by "/" and their indexes by ","; IMAGE gives no
// cell at all.
TEST_F(ExportText, WritesTheExactBytesForEachOption)
{
    const qint64 first = AddRecord(QStringLiteral("Say \"hi\"; it's, ok\nnext"), 12345, QStringLiteral("Spain"));
    AddKeyword(first, QStringLiteral("b"));
    AddKeyword(first, QStringLiteral("a"));
    AddStatus(first, 1);
    AddStatus(first, 3);
    AddRecord(QStringLiteral("Plain"), QVariant());
    const QString have = SysStatusName(1);
    const QString trade = SysStatusName(3);
    ASSERT_FALSE(have.isEmpty());
    ASSERT_FALSE(trade.isEmpty());

    const QStringList fields { QStringLiteral("NAME_YEAR"), QStringLiteral("COU_ID"), QStringLiteral("IMAGE"),
        QStringLiteral("KEYWORDS"), QStringLiteral("STATUS_NAME"), QStringLiteral("STATUS_ID") };
    // As the Collection window's view hands them over: STATUS_ID is not in the export
    // field list, so its header cell is its name.
    const TExportPlan plan = BuildExportPlan(CheckedExportFields(fields, FList, true), FList, QString(), QString());
    const QByteArray statuses = (have + QLatin1Char('/') + trade).toUtf8();

    struct TCase
    {
        int Delimiter, Qualifier;
        bool FieldNames;
        QByteArray Expected;
    };
    const QByteArray name1 = "Say \"hi\"; it's, ok\nnext  (12345)";
    const TCase cases[] = {
        { 1, 1, true,
            "\"Name & Year\";\"Country\";\"Keywords\";\"Status\";\"STATUS_ID\"\r\n"
            "\"Say \"\"hi\"\"; it's, ok\nnext  (12345)\";\"Spain\";\"a|b\";\""
                + statuses + "\";\"1,3\"\r\n\"Plain  ()\";\"\";\"\";\"\";\"\"\r\n" },
        { 2, 2, false,
            "'Say \"hi\"; it''s, ok\nnext  (12345)','Spain','a|b','" + statuses
                + "','1,3'\r\n'Plain  ()','','','',''\r\n" },
        { 3, 3, true,
            "Name & Year\tCountry\tKeywords\tStatus\tSTATUS_ID\r\n" + name1 + "\tSpain\ta|b\t" + statuses
                + "\t1,3\r\nPlain  ()\t\t\t\t\r\n" },
        { 4, 3, false, name1 + " Spain a|b " + statuses + " 1,3\r\nPlain  ()    \r\n" },
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Delimiter * 10 + test.Qualifier);
        TTextExportOptions options;
        options.Delimiter = test.Delimiter;
        options.Qualifier = test.Qualifier;
        options.FieldNames = test.FieldNames;
        const QString path = FFolder.filePath(QStringLiteral("out.txt"));
        const TTextExportResult result = WriteTextExport(Connection(), plan, TextExportFormat(options), path);
        EXPECT_TRUE(result.Completed) << result.Error.toStdString();
        EXPECT_EQ(result.Written, 2);
        EXPECT_EQ(ReadAll(path), test.Expected);
    }
}

// The file takes each value's text straight from the engine's bytes where it can; its
// lines must be those the preview builds from the values, for every kind of value (text
// beyond ASCII with qualifiers inside, whole numbers, money, dates, time stamps, NULL),
// for the whole collection (the rows read as they are stored and put in order) and for a
// filter (the rows read in order), with each qualifier.
TEST_F(ExportText, TheFileHoldsThePreviewsLinesForEveryKindOfValue)
{
    const qint64 first = Returning(
        QStringLiteral("INSERT INTO STM_COLLECTION (NAME, COU_NAME, ISSUED_YEAR, PRINT_RUN, OVERPRINT, ISSUED_DATE, "
                       "RECORD_ADDED, PURCHASE_VALUE, DESCRIPTION) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID"),
        { QStringLiteral("Ĝardeno «\"Žal'\"» 切手"), QStringLiteral("España"), 1999, qlonglong(1234567890123LL), 1,
            QDate(1999, 3, 4), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC), 12.3,
            QStringLiteral("a;b,c\ttab") })
                             .toLongLong();
    AddKeyword(first, QStringLiteral("Ölfarbe"));
    AddStatus(first, 1);
    AddStatus(first, 2);
    AddRecord(QStringLiteral("Plain"), QVariant());
    AddRecord(QStringLiteral("Ärger"), -5, QStringLiteral("Österreich"));
    const QStringList fields { QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("ISSUED_YEAR"),
        QStringLiteral("PRINT_RUN"), QStringLiteral("OVERPRINT"), QStringLiteral("ISSUED_DATE"),
        QStringLiteral("RECORD_ADDED"), QStringLiteral("PURCHASE_VALUE"), QStringLiteral("DESCRIPTION"),
        QStringLiteral("KEYWORDS"), QStringLiteral("STATUS_NAME"), QStringLiteral("NAME_YEAR") };
    const QString orderBy = CustomSortOrderBy({ QStringLiteral("NAME DESC") }, FList);
    for (const QString& where : { QString(), QStringLiteral(" WHERE (COL.ID > 0)") }) {
        const TExportPlan plan = BuildExportPlan(CheckedExportFields(fields, FList, true), FList, where, orderBy);
        EXPECT_EQ(plan.RowSql.isEmpty(), !where.isEmpty());
        for (int qualifier = 1; qualifier <= 3; ++qualifier) {
            SCOPED_TRACE((where + QStringLiteral(" qualifier %1").arg(qualifier)).toStdString());
            TTextExportOptions options;
            options.Qualifier = qualifier;
            const TTextExportFormat format = TextExportFormat(options);
            const QString path = FFolder.filePath(QStringLiteral("kinds.txt"));
            const TTextExportResult result = WriteTextExport(Connection(), plan, format, path);
            ASSERT_TRUE(result.Completed) << result.Error.toStdString();
            const QStringList preview = TextExportLines(Connection(), plan, format);
            ASSERT_EQ(preview.size(), 4);
            EXPECT_EQ(ReadAll(path), (preview.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
            EXPECT_TRUE(preview.at(2).contains(QStringLiteral("Ĝardeno"))) << preview.at(2).toStdString();
            EXPECT_TRUE(preview.at(2).contains(QStringLiteral("12.30"))) << preview.at(2).toStdString();
        }
    }
}

// 2,500 records sorted by a key that most of them share: every record is written exactly
// once, in key order, and the count says so.
TEST_F(ExportText, WritesEveryRecordOnceInKeyOrder)
{
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        std::unique_ptr<TFbStatement> insert = Connection().Prepare(
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, SERIES) VALUES (?, ?)"), transaction.get());
        for (int i = 0; i < 2500; ++i)
            insert->Execute(*transaction,
                { QStringLiteral("Stamp %1").arg(i),
                    QStringLiteral("Series %1").arg(QChar(QLatin1Char('A' + i % 3))) });
        transaction->Commit();
    }
    TOutputHandOver handOver;
    const TExportPlan plan = BuildExportPlan({ QStringLiteral("INDEX_AUTO_SHOW"), QStringLiteral("SERIES") }, FList,
        ExportWhereText(eiAll, handOver), CustomSortOrderBy({ QStringLiteral("SERIES DESC ") }, FList));
    TTextExportOptions options;
    options.Qualifier = 3;
    options.FieldNames = false;
    const QString path = FFolder.filePath(QStringLiteral("all.txt"));
    const TTextExportResult result = WriteTextExport(Connection(), plan, TextExportFormat(options), path);
    ASSERT_TRUE(result.Completed) << result.Error.toStdString();
    EXPECT_EQ(result.Written, 2500);

    const QList<QByteArray> lines = ReadAll(path).split('\n');
    ASSERT_EQ(lines.size(), 2501); // the last line end leaves an empty piece
    EXPECT_TRUE(lines.last().isEmpty());
    QSet<QByteArray> ids;
    QByteArray previousSeries = "Series Z";
    for (int i = 0; i < 2500; ++i) {
        const QList<QByteArray> cells = lines.at(i).chopped(1).split(';');
        ASSERT_EQ(cells.size(), 2) << lines.at(i).constData();
        ids.insert(cells.at(0));
        EXPECT_LE(cells.at(1), previousSeries) << i;
        previousSeries = cells.at(1);
    }
    EXPECT_EQ(ids.size(), 2500);
}

// The whole collection is read in one of two ways: in an order that an index gives, one
// statement walks the index; in any other order the rows are read as they are stored and
// their lines put in order through runs merged into the file, with the keywords of all
// records read at once. Either must give the bytes of the statement that looks each row
// up by its ID in export order (the statement a filter reads, and before these ways every
// export), for an empty collection and a filled one, every field, the picture column (no
// cell), records whose keys tie, system statuses linked in any order (read apart from the
// rows here too), and runs both bigger and far smaller than the lines.
TEST_F(ExportText, TheWholeCollectionComesAsEachRowLookedUpInOrderWouldGiveIt)
{
    struct TCase
    {
        const char* Name;
        QString OrderBy;
        bool Walked; // an index gives the order
    };
    const TCase cases[] = {
        { "none", QString(), true },
        { "name", CustomSortOrderBy({ QStringLiteral("NAME") }, FList), true },
        { "page's name descending", QStringLiteral(" ORDER BY COL.NAME_SORT DESC,COL.ID DESC "), true },
        { "name descending", CustomSortOrderBy({ QStringLiteral("NAME DESC") }, FList), false },
        { "custom default", CustomSortOrderBy(DefaultCustomSortFields(), FList), false },
        { "status, year descending",
            CustomSortOrderBy({ QStringLiteral("STATUS_NAME"), QStringLiteral("ISSUED_YEAR DESC") }, FList), false },
    };
    QStringList names;
    for (const TExportField& field : FList)
        names << field.FieldName;
    names << QStringLiteral("IMAGE") << QStringLiteral("STATUS_ID");
    const QStringList fields = CheckedExportFields(names, FList, true);
    const TTextExportFormat format;
    const QString path = FFolder.filePath(QStringLiteral("whole.txt"));
    const auto check = [&](qint64 ARecords) {
        for (const TCase& test : cases) {
            const TExportPlan plan = BuildExportPlan(fields, FList, QString(), test.OrderBy);
            EXPECT_EQ(plan.RowSql.isEmpty(), test.Walked) << test.Name;
            const TExportPlan lookedUp
                = BuildExportPlan(fields, FList, QStringLiteral(" WHERE (COL.ID > 0)"), test.OrderBy);
            const QByteArray expected = (TextExportLines(Connection(), lookedUp, format).join(QStringLiteral("\r\n"))
                + QStringLiteral("\r\n"))
                                            .toUtf8();
            for (const qint64 runBytes : { TextExportRunBytes, qint64(4096) }) {
                SCOPED_TRACE(QStringLiteral("%1, %2 records, runs of %3")
                                 .arg(test.Name)
                                 .arg(ARecords)
                                 .arg(runBytes)
                                 .toStdString());
                const TTextExportResult result
                    = WriteTextExport(Connection(), plan, format, path, nullptr, {}, runBytes);
                ASSERT_TRUE(result.Completed) << result.Error.toStdString();
                EXPECT_EQ(result.Written, ARecords);
                EXPECT_EQ(ReadAll(path), expected);
            }
        }
    };
    check(0);

    const QStringList stampNames { QStringLiteral("Lion"), QStringLiteral("bear"), QStringLiteral("Bear"),
        QStringLiteral("Émile \"le grand\""), QStringLiteral("zebra; striped"), QString() };
    const QStringList countries { QString(), QStringLiteral("Spain"), QStringLiteral("Österreich") };
    const int records = 150;
    for (int i = 0; i < records; ++i) {
        const qint64 id = AddRecord(stampNames.at(i % stampNames.size()), i % 7 == 0 ? QVariant() : 1900 + i % 11,
            countries.at(i % countries.size()), i % 4 == 0 ? QString() : QStringLiteral("Series %1").arg(i % 5));
        if (i % 3 != 0) {
            AddKeyword(id, QStringLiteral("k%1").arg(i % 4));
            AddKeyword(id, i % 2 ? QStringLiteral(" Ölfarbe ") : QStringLiteral("Animals"));
        }
        // Statuses in either order, and a link removed before another comes.
        if (i % 5 == 1)
            AddStatus(id, 1);
        if (i % 5 == 2) {
            AddStatus(id, 1);
            AddStatus(id, 3);
        }
        if (i % 5 == 3) {
            AddStatus(id, 3);
            AddStatus(id, 2);
            AddStatus(id, 1);
        }
        if (i % 5 == 4) {
            AddStatus(id, 2);
            AddStatus(id, 1);
            Connection().Execute(QStringLiteral("DELETE FROM STM_COL_STA_LINK WHERE COL_ID = ? AND STA_ID = (SELECT ID "
                                                "FROM STM_STATUS WHERE SYS = 1 AND SYS_INDEX = 2)"),
                { id });
            AddStatus(id, 3);
        }
    }
    check(records);
    // A status without a name is left out of the names, not of the indexes.
    Connection().Execute(QStringLiteral("UPDATE STM_STATUS SET NAME = NULL WHERE SYS = 1 AND SYS_INDEX = 2"));
    check(records);
}

// The whole collection written through a link into another folder, in an order that only
// a sort gives: the lines wait in a scratch file beside the real target, on the file
// system the export goes to, never in the temporary folder (here unusable); the link stays
// a link and its file gets the lines.
TEST_F(ExportText, TheWholeCollectionIsWrittenBesideItsRealTarget)
{
    AddNamedRecords(300);
    TOutputHandOver handOver;
    const TExportPlan plan = BuildExportPlan({ QStringLiteral("NAME") }, FList, ExportWhereText(eiAll, handOver),
        CustomSortOrderBy({ QStringLiteral("COU_ID") }, FList));
    ASSERT_FALSE(plan.RowSql.isEmpty()) << "not the export of the whole collection in a sorted order";
    ASSERT_TRUE(QDir(FFolder.path()).mkpath(QStringLiteral("exp/real")));
    const QString link = FFolder.filePath(QStringLiteral("exp/all2.txt"));
    const QString target = FFolder.filePath(QStringLiteral("exp/real/target.txt"));
    WriteFile(target, "older");
    ASSERT_TRUE(QFile::link(QStringLiteral("real/target.txt"), link));
    const QString notAFolder = FFolder.filePath(QStringLiteral("not-a-folder"));
    WriteFile(notAFolder, "a file");

    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    QStringList besideTarget;
    QStringList besideLink;
    qint64 waiting = 0;
    TTextExportOptions options;
    options.FieldNames = false;
    // Runs of a kilobyte: the lines go to the scratch file long before the last record.
    const TTextExportResult result = WriteTextExport(
        Connection(), plan, TextExportFormat(options), link, nullptr,
        [&](qint64 AWritten) {
            if (AWritten == 150) {
                besideTarget = FilesIn(FFolder.filePath(QStringLiteral("exp/real")));
                besideLink = FilesIn(FFolder.filePath(QStringLiteral("exp")));
                for (const QString& name : besideTarget)
                    waiting += QFileInfo(FFolder.filePath(QStringLiteral("exp/real/") + name)).size();
            }
        },
        1024);
    qputenv("TMPDIR", savedTemp);
    if (savedTemp.isNull())
        qunsetenv("TMPDIR");

    ASSERT_TRUE(result.Completed) << result.Error.toStdString();
    EXPECT_EQ(result.Written, 300);
    EXPECT_EQ(besideTarget.size(), 3) << besideTarget.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(
        besideTarget.filter(QRegularExpression(QStringLiteral("^\\.target\\.txt\\.velora-[A-Za-z0-9]{6}$"))).size(), 2)
        << besideTarget.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(waiting, 1024) << "the lines did not wait beside the target";
    EXPECT_EQ(besideLink, QStringList { QStringLiteral("all2.txt") });
    EXPECT_EQ(QFile::symLinkTarget(link), target);
    const QList<QByteArray> lines = ReadAll(target).split('\n');
    ASSERT_EQ(lines.size(), 301);
    EXPECT_EQ(lines.first(), QByteArray("\"Stamp 0\"\r"));
    EXPECT_EQ(FilesIn(FFolder.filePath(QStringLiteral("exp/real"))), QStringList { QStringLiteral("target.txt") });
}

// Sort entries and field names from a settings file are checked before they reach SQL.
TEST_F(ExportText, SortAndFieldNamesAreCheckedAgainstTheExportFieldList)
{
    struct TCase
    {
        QStringList Entries;
        QString OrderBy;
    };
    const TCase cases[] = {
        { { QStringLiteral("DESCRIPTION") }, QStringLiteral(" ORDER BY COL.DESCRIPTION") },
        { { QStringLiteral("NAME DESC ") }, QStringLiteral(" ORDER BY COL.NAME DESC") },
        { { QStringLiteral("NAME DESC") }, QStringLiteral(" ORDER BY COL.NAME DESC") },
        { { QStringLiteral("KEYWORDS"), QStringLiteral("IMAGE"), QStringLiteral("COL.ID; DROP TABLE X") }, QString() },
        { { QStringLiteral("COU_ID"), QStringLiteral("NAME_YEAR DESC "), QStringLiteral("ISSUED_YEAR") },
            QStringLiteral(" ORDER BY COL.COU_ID,COALESCE(COL.NAME, '') || '  (' || COALESCE(CAST(COL.ISSUED_YEAR AS "
                           "VARCHAR(11)), '') || ')' DESC,COL.ISSUED_YEAR") },
    };
    for (const TCase& test : cases)
        EXPECT_EQ(CustomSortOrderBy(test.Entries, FList), test.OrderBy)
            << test.Entries.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(CheckedExportFields({ QStringLiteral("NAME"), QStringLiteral("NAME) FROM X --"), QString(),
                                      QStringLiteral("QUANTITY"), QStringLiteral("KEYWORDS") },
                  FList),
        QStringList({ QStringLiteral("NAME"), QStringLiteral("KEYWORDS") }));
    // The Collection window's view may hand over its own columns too.
    EXPECT_EQ(CheckedExportFields(
                  { QStringLiteral("QUANTITY"), QStringLiteral("COU_NAME"), QStringLiteral("BOGUS") }, FList, true),
        QStringList({ QStringLiteral("QUANTITY"), QStringLiteral("COU_NAME") }));

    // Every field of the list and every sortable one runs against the real schema.
    QStringList all;
    QStringList sort;
    for (const TExportField& field : FList) {
        all << field.FieldName;
        sort << field.FieldName + QStringLiteral(" DESC ");
    }
    AddRecord(QStringLiteral("One"), 1990, QStringLiteral("Spain"));
    const TExportPlan plan = BuildExportPlan(all, FList, QString(), CustomSortOrderBy(sort, FList));
    int records = 0;
    EXPECT_TRUE(ReadExportRecords(Connection(), plan, [&](const QStringList& ACells) {
        EXPECT_EQ(ACells.size(), all.size());
        ++records;
        return true;
    }));
    EXPECT_EQ(records, 1);
}

// The records of each option: the filter of the Collection window, every record, or the
// selection, and nothing at all for a selection that names no record.
TEST_F(ExportText, ItemsToExportChooseTheRecords)
{
    const qint64 a = AddRecord(QStringLiteral("A"), 1900);
    const qint64 b = AddRecord(QStringLiteral("B"), 1950);
    AddRecord(QStringLiteral("C"), 2000);
    TOutputHandOver handOver;
    handOver.MainFilter = QStringLiteral(" WHERE (COL.ISSUED_YEAR > 1920)");
    handOver.MainOrderBy = QStringLiteral(" ORDER BY NAME_YEAR DESC ");
    handOver.ItemIDs = { b, a };
    const auto names = [&](TExportItems AItems, const TOutputHandOver& AHandOver) {
        const TExportPlan plan = BuildExportPlan(
            { QStringLiteral("NAME") }, FList, ExportWhereText(AItems, AHandOver), AHandOver.MainOrderBy);
        QStringList result;
        ReadExportRecords(Connection(), plan, [&](const QStringList& ACells) {
            result << ACells.first();
            return true;
        });
        return result.join(QLatin1Char(','));
    };
    EXPECT_EQ(names(eiMainForm, handOver), QStringLiteral("C,B"));
    EXPECT_EQ(names(eiAll, handOver), QStringLiteral("C,B,A"));
    EXPECT_EQ(names(eiSelected, handOver), QStringLiteral("B,A"));
    TOutputHandOver none = handOver;
    none.ItemIDs.clear();
    EXPECT_EQ(names(eiSelected, none), QString());
}

// The hand-over texts as the Collection window's builders make them: a search, and a sort
// on the computed status and name-and-year columns, which follows the status names (the
// engine's list of them is a blob, which would sort by its internal ID).
TEST_F(ExportText, TheCollectionWindowsFilterAndOrderRunAsHandedOver)
{
    const qint64 a = AddRecord(QStringLiteral("Lion"), 1960);
    const qint64 b = AddRecord(QStringLiteral("Lion"), 1950);
    const qint64 c = AddRecord(QStringLiteral("Lynx"), 1970);
    AddRecord(QStringLiteral("Bear"), 1980);
    AddStatus(a, 1);
    AddStatus(b, 3);
    AddStatus(c, 1);
    TCollectionFilterState state;
    state.SearchText = QStringLiteral("L");
    state.SearchField = 1; // Name
    TOutputHandOver handOver;
    handOver.MainFilter = BuildMainFilter(state);
    handOver.MainOrderBy
        = BuildPageOrderBy(BuildOrderBy({ QStringLiteral("STATUS_NAME"), QStringLiteral("NAME_YEAR") }, {}),
            { QStringLiteral("STATUS_NAME"), QStringLiteral("NAME_YEAR") }, {});
    ASSERT_FALSE(handOver.MainFilter.isEmpty());
    const TExportPlan plan = BuildExportPlan(
        CheckedExportFields({ QStringLiteral("NAME_YEAR"), QStringLiteral("STATUS_ID") }, FList, true), FList,
        ExportWhereText(eiMainForm, handOver), handOver.MainOrderBy);
    QStringList lines;
    EXPECT_TRUE(ReadExportRecords(Connection(), plan, [&](const QStringList& ACells) {
        lines << ACells.join(QLatin1Char(';'));
        return true;
    }));
    const QString have = SysStatusName(1);
    const QString trade = SysStatusName(3);
    QStringList expected { QStringLiteral("Lion  (1960);1"), QStringLiteral("Lynx  (1970);1") };
    const QString tradeLine = QStringLiteral("Lion  (1950);3");
    if (trade < have)
        expected.prepend(tradeLine);
    else
        expected.append(tradeLine);
    EXPECT_EQ(lines, expected);
}

// More records than the keywords are read for at once, many with equal sort keys: each
// comes once, equal keys in the order of their IDs, each with its own keywords (the last,
// shorter batch too), and a record without keywords gets none.
TEST_F(ExportText, ManyRecordsWithEqualKeysComeInOrderWithTheirOwnKeywords)
{
    struct TRow
    {
        QString Name;
        qint64 Id;
        QString Cells;
    };
    QVector<TRow> rows;
    const QStringList names { QStringLiteral("Lion"), QStringLiteral("Bear"), QStringLiteral("Lynx") };
    for (int i = 0; i < 2 * ExportRowBatch + 7; ++i) {
        const QString name = names.at(i % names.size());
        const qint64 id = AddRecord(name, 1900 + i);
        QString keywords;
        if (i % 5 != 0) {
            AddKeyword(id, QStringLiteral("z%1").arg(i));
            AddKeyword(id, QStringLiteral("k%1").arg(i));
            keywords = QStringLiteral("k%1|z%1").arg(i);
        }
        rows.append({ name, id, name + QLatin1Char(';') + keywords + QLatin1Char(';') + QString::number(1900 + i) });
    }
    std::stable_sort(rows.begin(), rows.end(),
        [](const TRow& A, const TRow& B) { return A.Name != B.Name ? A.Name > B.Name : A.Id < B.Id; });
    QStringList expected;
    for (const TRow& row : rows)
        expected << row.Cells;

    const TExportPlan plan
        = BuildExportPlan({ QStringLiteral("NAME"), QStringLiteral("KEYWORDS"), QStringLiteral("ISSUED_YEAR") }, FList,
            QString(), QStringLiteral(" ORDER BY COL.NAME DESC"));
    QStringList lines;
    EXPECT_TRUE(ReadExportRecords(Connection(), plan, [&](const QStringList& ACells) {
        lines << ACells.join(QLatin1Char(';'));
        return true;
    }));
    EXPECT_EQ(lines, expected);
}

// A stopped export and a failed one leave no file under the chosen name, and an older
// file there stays as it was.
TEST_F(ExportText, AStoppedOrFailedExportLeavesNoFile)
{
    AddNamedRecords(300);
    const TExportPlan plan = BuildExportPlan({ QStringLiteral("NAME") }, FList, QString(), QString());
    const QString path = FFolder.filePath(QStringLiteral("stopped.txt"));
    std::atomic_bool stop { false };
    TTextExportResult result
        = WriteTextExport(Connection(), plan, TTextExportFormat(), path, &stop, [&stop](qint64 AWritten) {
              if (AWritten == 100)
                  stop = true;
          });
    EXPECT_TRUE(result.Stopped);
    EXPECT_FALSE(result.Completed);
    EXPECT_EQ(result.Written, 100);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList());

    // An older file keeps its bytes, through a stop and through an engine error.
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    stop = false;
    result = WriteTextExport(Connection(), plan, TTextExportFormat(), path, &stop, [&stop](qint64) { stop = true; });
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(ReadAll(path), QByteArray("older"));
    const TExportPlan broken = BuildExportPlan(
        { QStringLiteral("NAME") }, FList, QStringLiteral(" WHERE (COL.NO_SUCH_COLUMN = 1)"), QString());
    result = WriteTextExport(Connection(), broken, TTextExportFormat(), path);
    EXPECT_FALSE(result.Completed);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_EQ(ReadAll(path), QByteArray("older"));
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files), QStringList({ QStringLiteral("stopped.txt") }));

    // A folder that is not there: the file cannot be created.
    result = WriteTextExport(Connection(), plan, TTextExportFormat(), FFolder.filePath(QStringLiteral("no/such.txt")));
    EXPECT_TRUE(result.OpenFailed);
    EXPECT_FALSE(result.Completed);
}

namespace {

// A line of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:").
qint64 StatusKilobytes(const QByteArray& AKey)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(AKey.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The resident peak starts again from the present.
bool ResetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// The lines of the whole collection are never held whole, in either way of reading it: the
// resident peak of the process grows by far less than the file while it is written (runs
// of 256 KB here; the reader's queue of rows and the buffers take the rest).
TEST_F(ExportText, TheWholeCollectionsLinesAreNeverHeldWhole)
{
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        std::unique_ptr<TFbStatement> insert = Connection().Prepare(
            QStringLiteral("INSERT INTO STM_COLLECTION (NAME, DESCRIPTION) VALUES (?, ?)"), transaction.get());
        for (int i = 0; i < 2000; ++i)
            insert->Execute(*transaction,
                { QStringLiteral("Stamp %1").arg(i),
                    QString(3990, QChar(QLatin1Char('a' + i % 26))) + QString::number(i) });
        transaction->Commit();
    }
    const QString path = FFolder.filePath(QStringLiteral("large.txt"));
    for (const QString& sort : { QStringLiteral("COU_ID"), QStringLiteral("NAME") }) {
        SCOPED_TRACE(sort.toStdString());
        const TExportPlan plan = BuildExportPlan({ QStringLiteral("NAME"), QStringLiteral("DESCRIPTION") }, FList,
            QString(), CustomSortOrderBy({ sort }, FList));
        ASSERT_TRUE(ResetResidentPeak());
        const qint64 before = StatusKilobytes("VmRSS:");
        const TTextExportResult result
            = WriteTextExport(Connection(), plan, TTextExportFormat(), path, nullptr, {}, 256 * 1024);
        const qint64 grown = StatusKilobytes("VmHWM:") - before;
        ASSERT_TRUE(result.Completed) << result.Error.toStdString();
        const qint64 fileKilobytes = QFileInfo(path).size() / 1024;
        EXPECT_GT(fileKilobytes, 7800);
        EXPECT_LT(grown, fileKilobytes / 2) << "grew by " << grown << " KB for a file of " << fileKilobytes << " KB";
    }
}

// A disk that fills up while the whole collection is exported, wherever that happens:
// while the file is written in an order an index gives; while a run of lines goes to the
// scratch file; while the runs are merged into the file. The older file stays byte for
// byte, nothing is left beside it or held open, and the result gives the system's reason.
TEST_F(ExportText, AFullDiskInTheWholeCollectionsExportKeepsTheOlderFile)
{
    if (!InFileSizeLimitedChild()) {
        QString output;
        EXPECT_TRUE(RunCurrentTestInChild(&output)) << output.toStdString();
        return;
    }
    // 1200 lines of 64 bytes (a name of 60, its quotes, the line end): 76,800 bytes, more
    // than the 64 KB a file may take. With runs of 40,000 bytes, the scratch file takes
    // one run of 625 lines with their places and sizes (50,000 bytes) and the file fails;
    // with runs of 4 KB the scratch file fails.
    {
        std::unique_ptr<TFbTransaction> transaction = Connection().StartTransaction();
        std::unique_ptr<TFbStatement> insert
            = Connection().Prepare(QStringLiteral("INSERT INTO STM_COLLECTION (NAME) VALUES (?)"), transaction.get());
        for (int i = 0; i < 1200; ++i)
            insert->Execute(
                *transaction, { QStringLiteral("Stamp %1 ").arg(i, 4).leftJustified(60, QLatin1Char('x')) });
        transaction->Commit();
    }
    struct TCase
    {
        const char* Name;
        QString Sort;
        qint64 RunBytes;
    };
    const TCase cases[] = {
        { "walking the index", QStringLiteral("NAME"), TextExportRunBytes },
        { "writing a run", QStringLiteral("NAME DESC"), 4096 },
        { "merging the runs", QStringLiteral("NAME DESC"), 40000 },
    };
    TTextExportFormat format;
    format.FieldNames = false;
    const QString path = FFolder.filePath(QStringLiteral("list.txt"));
    const QByteArray older("older list\r\n");
    WriteFile(path, older);
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TExportPlan plan
            = BuildExportPlan({ QStringLiteral("NAME") }, FList, QString(), CustomSortOrderBy({ test.Sort }, FList));
        TTextExportResult result;
        {
            const TFileSizeLimit diskFull(64 * 1024);
            result = WriteTextExport(Connection(), plan, format, path, nullptr, {}, test.RunBytes);
        }
        EXPECT_FALSE(result.Completed);
        EXPECT_EQ(result.Error, SystemErrorText(EFBIG));
        EXPECT_EQ(ReadAll(path), older);
        EXPECT_EQ(FilesIn(FFolder.path()), QStringList { QStringLiteral("list.txt") });
        EXPECT_EQ(OpenFilesUnder(FFolder.path()), QStringList());
        // The same export completes without the limit: the limit alone made it fail.
        result = WriteTextExport(Connection(), plan, format, path + QStringLiteral(".2"), nullptr, {}, test.RunBytes);
        EXPECT_TRUE(result.Completed) << result.Error.toStdString();
        EXPECT_EQ(QFileInfo(path + QStringLiteral(".2")).size(), 1200 * 64);
        QFile::remove(path + QStringLiteral(".2"));
    }
}

// The destination as typed: completed with ".txt" (case matters), and refused without a
// folder or a name, or when a folder of that name is there.
TEST(ExportTextDestination, CompletesOrRefusesTheTypedName)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString folder = base.filePath(QStringLiteral("list.txt"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct TCase
    {
        QString Typed;
        bool Valid;
        QString Path;
        QString Message;
    };
    const TCase cases[] = {
        { QString(), false, QString(), QStringLiteral("Could not create file: ''") },
        { QStringLiteral(" .txt "), false, QStringLiteral(" .txt "),
            QStringLiteral("Could not create file: ' .txt '") },
        { QStringLiteral(" /data/out/list "), true, QStringLiteral("/data/out/list.txt"), QString() },
        { QStringLiteral("/data/out/list.txt"), true, QStringLiteral("/data/out/list.txt"), QString() },
        { QStringLiteral("/data/out/LIST.TXT"), true, QStringLiteral("/data/out/LIST.TXT.txt"), QString() },
        { QStringLiteral("list.txt"), false, QStringLiteral("list.txt"),
            QStringLiteral("Could not create file: 'list.txt'") },
        { QStringLiteral("/data/it's"), true, QStringLiteral("/data/it's.txt"), QString() },
        { base.filePath(QStringLiteral("list")), false, folder,
            QStringLiteral("Could not create file: '%1': Is a directory.").arg(folder) },
    };
    for (const TCase& test : cases) {
        const TTextDestination destination = CheckTextDestination(test.Typed);
        EXPECT_EQ(destination.Valid, test.Valid) << test.Typed.toStdString();
        EXPECT_EQ(destination.Path, test.Path) << test.Typed.toStdString();
        EXPECT_EQ(destination.Message, test.Message) << test.Typed.toStdString();
    }
}

// Saved settings come back as they were saved, sort entries with their blanks included;
// digits out of range leave their option; only "1" keeps the field names.
TEST(ExportTextSettings, RoundTripThroughTheSettingsFile)
{
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("ExportTXT.ini"));
    TTextExportOptions saved;
    saved.Items = 2;
    saved.Fields = 3;
    saved.Sort = 2;
    saved.Delimiter = 3;
    saved.Qualifier = 2;
    saved.FieldNames = false;
    saved.Destination = QStringLiteral("  /data/my list.txt ");
    saved.CustomFields = { QStringLiteral("NAME"), QStringLiteral("COU_ID"), QStringLiteral("KEYWORDS") };
    saved.CustomSort = { QStringLiteral("NAME DESC "), QStringLiteral("DESCRIPTION"), QStringLiteral("a,\"b\"") };
    SaveTextExportSettings(ini, QStringLiteral(" Mine "), saved);

    TIniFile file(ini);
    EXPECT_EQ(file.ReadSections(), QStringList({ QStringLiteral("Mine") }));
    EXPECT_EQ(file.ReadString(QStringLiteral("Mine"), QStringLiteral("PARAMETERS_CHECKED"), QString()),
        QStringLiteral("232320"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Mine"), QStringLiteral("FIELDS_SORT"), QString()),
        QStringLiteral("\"NAME DESC \",DESCRIPTION,\"a,\"\"b\"\"\""));

    TTextExportOptions loaded;
    ASSERT_TRUE(LoadTextExportSettings(ini, QStringLiteral("mine"), loaded));
    EXPECT_EQ(ParametersCheckedText(loaded), QStringLiteral("232320"));
    EXPECT_EQ(loaded.Destination, QStringLiteral("/data/my list.txt"));
    EXPECT_EQ(loaded.CustomFields, saved.CustomFields);
    EXPECT_EQ(loaded.CustomSort, saved.CustomSort);
    EXPECT_FALSE(LoadTextExportSettings(ini, QStringLiteral("Other"), loaded));

    struct TCase
    {
        QString Digits;
        QString Result;
    };
    const TCase cases[] = {
        { QStringLiteral("111111"), QStringLiteral("111111") },
        { QStringLiteral("9x3551"), QStringLiteral("232321") },
        { QStringLiteral("3"), QStringLiteral("332320") },
        { QStringLiteral("11111 1"), QStringLiteral("111110") },
    };
    for (const TCase& test : cases) {
        TTextExportOptions options = saved;
        ApplyParametersChecked(test.Digits, options);
        EXPECT_EQ(ParametersCheckedText(options), test.Result) << test.Digits.toStdString();
    }
}
