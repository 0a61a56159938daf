/*
 * Checks that sample records imported into a collection database land in the right tables and
 * columns. Each test first calls OpenCopy, which opens the fixture's connection on a database copy
 * of its own; Value, Column and the import then use that connection, and TearDown closes it. One
 * test compares a database that already holds the samples with the resource sample file. The
 * others write their own file through UseSamples, call ImportSampleData and read the tables back.
 */
#include "TestDatabase.h"
#include "TestMessages.h"
#include "data/DataModuleVelora.h"
#include "data/SampleDataFormat.h"
#include "data/VeloraDataBaseManagment.h"
#include "framework/TesTypes.h"
#include "platform/db/FbConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// The sample records of a new collection, checked row by row against the sample file.

namespace {

class VeloraSampleImport : public ::testing::Test
{
protected:
    // Each test opens its connection on a copy of its own, named Samples.fdb, at FPath.
    void OpenCopy(TTestDatabase::TKind AKind)
    {
        FPath = TTestDatabase::Copy(AKind, QStringLiteral("Samples.fdb"));
        FConnection.SetParams(TDMVelora::ConnectionParams(FPath));
        FConnection.Open();
    }
    void TearDown() override { FConnection.Close(); }

    QVariant Value(const QString& ASql, const QVariantList& AParams = {})
    {
        return FConnection.SelectValue(ASql, AParams);
    }
    // Gives the first column of every row as text, so ids compare directly with lists split from
    // the sample fields: an id of 4 becomes "4".
    QStringList Column(const QString& ASql, const QVariantList& AParams = {})
    {
        QStringList values;
        for (const QVector<QVariant>& row : FConnection.Select(ASql, AParams).Rows)
            values << row.at(0).toString();
        return values;
    }
    // Writes SampleData.dat under OwnResource in the home directory and makes that folder the
    // resource folder. ASSERT_TRUE here returns only from this helper, so the test goes on even
    // after a failed write.
    void UseSamples(const QVector<TSampleRecord>& ARecords)
    {
        const QString folder = QDir::homePath() + QStringLiteral("/OwnResource");
        QDir().mkpath(folder);
        ASSERT_TRUE(WriteSampleDataFile(folder + QStringLiteral("/SampleData.dat"), ARecords));
        SetVeloraResourceFolder(folder);
    }

    TTestVelora FVelora;
    QString FPath;
    TFbConnection FConnection;
};

} // namespace

TEST_F(VeloraSampleImport, EverySampleRecordArrivesWhole)
{
    OpenCopy(TTestDatabase::tdSample);
    TSampleDataReadResult samples;
    ASSERT_TRUE(ReadSampleDataFile(TTestDatabase::ResourceFolder() + QStringLiteral("/SampleData.dat"), samples));
    // An empty file would let every comparison below pass without checking anything.
    ASSERT_FALSE(samples.Records.isEmpty());

    // The statistics row with ID 1 must count one record per sample and the five countries that
    // the records use.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1")).toInt(), samples.Records.size());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt(), samples.Records.size());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_COUNT FROM STM_STATISTICS WHERE ID = 1")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT COU_ID) FROM STM_COLLECTION")).toInt(), 5);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(DISTINCT UNIQUE_GUID) FROM STM_COLLECTION")).toInt(),
        samples.Records.size());

    // A GUID in braces, in upper-case hexadecimal, with groups of 8, 4, 4, 4 and 12 digits.
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    for (const TSampleRecord& sample : samples.Records) {
        SCOPED_TRACE(sample.UniqueNumber.toStdString() + " " + sample.Name.toStdString());
        const TFbResult found = FConnection.Select(
            QStringLiteral("SELECT ID, NAME, SERIES, COU_NAME, IMAGE, NIMBO_IMAGE_EXISTS, UNIQUE_GUID, SERIES_SORT, "
                           "MICHEL_NUMBER, PRINT_RUN FROM STM_COLLECTION WHERE UNIQUE_NUMBER = ?"),
            { sample.UniqueNumber.toInt() });
        // ASSERT_EQ ends the test at the first sample whose number is missing or stored twice.
        ASSERT_EQ(found.Rows.size(), 1);
        const QVector<QVariant>& row = found.Rows.first();
        const int id = row.at(0).toInt();
        EXPECT_EQ(row.at(1).toString(), sample.Name);
        EXPECT_EQ(row.at(2).toString(), sample.Series);
        EXPECT_EQ(row.at(3).toString(),
            Value(QStringLiteral("SELECT NAME FROM STM_COUNTRY WHERE UNIQUE_NUMBER = ?"),
                { sample.CountryNumber.toInt() })
                .toString());
        EXPECT_EQ(row.at(4).toByteArray(), sample.Picture);
        // toInt also turns NULL into 0, so a record without a picture passes whether its flag is 0
        // or NULL.
        EXPECT_EQ(row.at(5).toInt(), sample.Picture.isEmpty() ? 0 : 1);
        EXPECT_TRUE(guid.match(row.at(6).toString()).hasMatch()) << row.at(6).toString().toStdString();
        // The blank in "The " lets a series such as "Theatres" keep its full sort text.
        EXPECT_FALSE(row.at(7).toString().startsWith(QStringLiteral("The "), Qt::CaseInsensitive));
        EXPECT_EQ(row.at(8).toString(), sample.MichelNumber);
        EXPECT_EQ(row.at(9).toString(), sample.PrintRun);

        QStringList statuses
            = Column(QStringLiteral("SELECT STA_ID FROM STM_COL_STA_LINK WHERE COL_ID = ? ORDER BY STA_ID"), { id });
        // SkipEmptyParts drops the empty ids that doubled or trailing commas would give, and
        // sorting makes the file's order irrelevant.
        QStringList expectedStatuses = sample.StatusIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
        std::sort(expectedStatuses.begin(), expectedStatuses.end());
        EXPECT_EQ(statuses, expectedStatuses);

        QStringList keywords = Column(
            QStringLiteral("SELECT K.UNIQUE_NUMBER FROM STM_COL_KEY_LINK L JOIN STM_KEYWORDS K ON K.ID = L.KEY_ID "
                           "WHERE L.COL_ID = ? ORDER BY K.UNIQUE_NUMBER"),
            { id });
        QStringList expectedKeywords = sample.KeywordNumbers.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Sorted as integers to match ORDER BY K.UNIQUE_NUMBER, so "9" comes before "10".
        std::sort(expectedKeywords.begin(), expectedKeywords.end(),
            [](const QString& A, const QString& B) { return A.toInt() < B.toInt(); });
        EXPECT_EQ(keywords, expectedKeywords);
    }

    // The leading article goes from the sort text, a word that merely begins like it stays.
    const auto sortText = [this](const char* AName) {
        // DISTINCT folds records that share a name into one entry, so a list longer than one means
        // that name got different sort texts.
        return Column(QStringLiteral("SELECT DISTINCT NAME_SORT FROM STM_COLLECTION WHERE NAME = ?"),
            { QString::fromUtf8(AName) });
    };
    EXPECT_EQ(sortText("The Queen"), QStringList { "Queen" });
    EXPECT_EQ(sortText("Theatre Royal"), QStringList { "Theatre Royal" });
}

TEST_F(VeloraSampleImport, FieldsBecomeColumns)
{
    OpenCopy(TTestDatabase::tdEmpty);
    // The smallest existing country and keyword numbers give references that resolve, while 999999
    // is used as a number that does not.
    const QString country = Value(QStringLiteral("SELECT MIN(UNIQUE_NUMBER) FROM STM_COUNTRY")).toString();
    const QString keyword = Value(QStringLiteral("SELECT MIN(UNIQUE_NUMBER) FROM STM_KEYWORDS")).toString();

    // Covers a lower-case article in the name and the series, letters around the Michel digits, an
    // expiry date with month 13, one known and one unknown keyword, two statuses and picture
    // bytes.
    TSampleRecord first;
    first.Name = QStringLiteral("the queen's head");
    first.Series = QStringLiteral("the Royal Mail");
    first.CountryNumber = country;
    first.MichelNumber = QStringLiteral("A123b45");
    first.IssuedYear = QStringLiteral("2001");
    first.IssuedDate = QStringLiteral("2001-02-03");
    first.ExpiryDate = QStringLiteral("2001-13-01");
    first.KeywordNumbers = keyword + QStringLiteral(",999999");
    first.StatusIds = QStringLiteral("2,4");
    // The explicit length keeps the bytes that follow the embedded zero byte.
    first.Picture = QByteArray("\xff\xd8\xff\xe0 picture bytes \x00\x01", 22);
    first.UniqueNumber = QStringLiteral("77");

    // Has an unknown country, a ten-digit Michel number, a print run above the 32-bit range, and
    // no series or picture.
    TSampleRecord second;
    second.Name = QStringLiteral("Theatre Royal");
    second.CountryNumber = QStringLiteral("999999");
    second.MichelNumber = QStringLiteral("1234567890");
    second.PrintRun = QStringLiteral("5000000000");
    second.UniqueNumber = QStringLiteral("78");

    TSampleRecord third;
    third.Name = QStringLiteral("   ");
    third.UniqueNumber = QStringLiteral("79");

    UseSamples({ first, second, third });
    ImportSampleData(&FConnection);

    const TFbResult rows = FConnection.Select(QStringLiteral(
        "SELECT NAME, NAME_SORT, SERIES, SERIES_SORT, COU_ID, COU_NAME, MICHEL_NUMBER_K, ISSUED_YEAR, ISSUED_DATE, "
        "EXPIRY_DATE, PRINT_RUN, NIMBO_IMAGE_EXISTS, RECORD_ADDED, ID FROM STM_COLLECTION ORDER BY UNIQUE_NUMBER"));
    ASSERT_EQ(rows.Rows.size(), 3);
    const QVector<QVariant>& a = rows.Rows.at(0);
    EXPECT_EQ(a.at(0).toString(), QStringLiteral("the queen's head"));
    // "the queen's head" loses its article regardless of case, and the next letter is raised,
    // giving "Queen's head".
    EXPECT_EQ(a.at(1).toString(), QStringLiteral("Queen's head"));
    EXPECT_EQ(a.at(2).toString(), QStringLiteral("the Royal Mail"));
    EXPECT_EQ(a.at(3).toString(), QStringLiteral("Royal Mail"));
    EXPECT_EQ(
        a.at(4).toInt(), Value(QStringLiteral("SELECT ID FROM STM_COUNTRY WHERE UNIQUE_NUMBER = ") + country).toInt());
    EXPECT_EQ(a.at(5).toString(),
        Value(QStringLiteral("SELECT NAME FROM STM_COUNTRY WHERE UNIQUE_NUMBER = ") + country).toString());
    // The key is 123, the digits inside "A123b45".
    EXPECT_EQ(a.at(6).toInt(), 123);
    EXPECT_EQ(a.at(7).toInt(), 2001);
    EXPECT_EQ(a.at(8).toDate(), QDate(2001, 2, 3));
    // Month 13 makes the expiry date NULL, which reads back as an invalid QVariant.
    EXPECT_FALSE(a.at(9).isValid());
    EXPECT_FALSE(a.at(10).isValid());
    EXPECT_EQ(a.at(11).toInt(), 1);
    EXPECT_EQ(a.at(12).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    const int firstId = a.at(13).toInt();
    EXPECT_EQ(
        Column(QStringLiteral("SELECT STA_ID FROM STM_COL_STA_LINK WHERE COL_ID = ? ORDER BY STA_ID"), { firstId }),
        QStringList({ "2", "4" }));
    // The unknown keyword 999999 is passed over, and only the existing one is linked.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK WHERE COL_ID = ?"), { firstId }).toInt(), 1);

    const QVector<QVariant>& b = rows.Rows.at(1);
    EXPECT_EQ(b.at(1).toString(), QStringLiteral("Theatre Royal"));
    EXPECT_EQ(b.at(2).toString(), QString());
    // An unknown country leaves COU_ID and COU_NAME NULL, yet the record itself is still stored.
    EXPECT_FALSE(b.at(4).isValid());
    EXPECT_FALSE(b.at(5).isValid());
    EXPECT_FALSE(b.at(6).isValid()); // ten digits make no key
    // 5000000000 exceeds 2147483647, so it is read back as a 64-bit value.
    EXPECT_EQ(b.at(10).toLongLong(), 5000000000LL);
    EXPECT_FALSE(b.at(11).isValid());

    // A name made only of blanks is stored as NULL.
    EXPECT_FALSE(rows.Rows.at(2).at(0).isValid());
    EXPECT_EQ(Value(QStringLiteral("SELECT REC_COUNT || ' ' || COUNTRY_COUNT FROM STM_STATISTICS")).toString(),
        QStringLiteral("3 5"));
}

// Status 999 makes the import throw. The good record stored before it, the links and the
// statistics counters must all stay empty, so nothing of the failed import is kept.
TEST_F(VeloraSampleImport, AFailingRecordStoresNothing)
{
    OpenCopy(TTestDatabase::tdEmpty);
    TSampleRecord good;
    good.Name = QStringLiteral("Good");
    TSampleRecord bad;
    bad.Name = QStringLiteral("Bad");
    bad.StatusIds = QStringLiteral("999");
    UseSamples({ good, bad });

    try {
        ImportSampleData(&FConnection);
        ADD_FAILURE() << "no error";
    } catch (const EError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error at Applying Data.\nInserting Sample Data, DataSet: ")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT REC_COUNT || ' ' || COUNTRY_COUNT FROM STM_STATISTICS")).toString(),
        QStringLiteral("0 0"));
}

TEST_F(VeloraSampleImport, NothingHappensWithoutFileOrConnection)
{
    OpenCopy(TTestDatabase::tdEmpty);
    SetVeloraResourceFolder(QDir::homePath() + QStringLiteral("/NoSuchFolder"));
    ImportSampleData(&FConnection);
    // The real folder is restored first, so the closed and the null connection are turned away
    // because of the connection itself, not for want of a file.
    SetVeloraResourceFolder(TTestDatabase::ResourceFolder());
    TFbConnection closed;
    ImportSampleData(&closed);
    ImportSampleData(nullptr);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")).toInt(), 0);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNTRY_COUNT FROM STM_STATISTICS")).toInt(), 0);
}
