/*
 * Generates 600 records into a test database with GenerateCollection. It checks the written rows
 * against the counts the generator reports and against the rules the program's own writers keep:
 * the statistics row, the picture share, issue years, keyword and status links, country names, and
 * the sort and catalogue columns derived from names and numbers.
 */
#include "data/VeloraGenerateCollection.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "data/VeloraDataBaseManagment.h"
#include "data/VeloraDerivedColumns.h"
#include "platform/db/FbConnection.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Generated collections hold what every writer of the program would have written.

TEST(VeloraGenerateCollection, RecordsLookLikeTheProgramsOwn)
{
    TTestVelora velora;
    velora.OpenCopy();
    TFbConnection& connection = *velora.DM().ADConnection1;
    TGenerateCollectionOptions options;
    options.Count = 600;
    // A share of 0.5 of 600 records puts the expected picture count near 300; the checks below
    // allow anything strictly between 200 and 400.
    options.PictureShare = 0.5;
    options.BatchSize = 250;
    const TGenerateCollectionResult result = GenerateCollection(&connection, options);

    const auto value = [&connection](const QString& ASql) { return connection.SelectValue(ASql).toLongLong(); };
    EXPECT_EQ(result.Records, 600);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION")), 600);
    // The statistics row with ID 1 must carry the record count.
    EXPECT_EQ(value(QStringLiteral("SELECT REC_COUNT FROM STM_STATISTICS WHERE ID = 1")), 600);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_KEY_LINK")), result.KeywordLinks);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK")), result.StatusLinks);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE IMAGE IS NOT NULL")), result.Pictures);
    EXPECT_GT(result.Pictures, 200);
    EXPECT_LT(result.Pictures, 400);

    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION WHERE ISSUED_YEAR NOT BETWEEN 1840 AND 2025 "
                                   "OR ISSUED_YEAR IS NULL")),
        0);
    // Records get at most three keywords and two statuses, and both maxima are reached; the next
    // check requires some records to have no keyword at all.
    EXPECT_EQ(
        value(QStringLiteral("SELECT MAX(C) FROM (SELECT COUNT(*) AS C FROM STM_COL_KEY_LINK GROUP BY COL_ID) T")), 3);
    EXPECT_EQ(
        value(QStringLiteral("SELECT MAX(C) FROM (SELECT COUNT(*) AS C FROM STM_COL_STA_LINK GROUP BY COL_ID) T")), 2);
    EXPECT_GT(value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION C WHERE NOT EXISTS (SELECT 1 FROM "
                                   "STM_COL_KEY_LINK K WHERE K.COL_ID = C.ID)")),
        0);
    // Only statuses with SYS 1 and IS_GROUP 0 may be linked to records.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COL_STA_LINK L JOIN STM_STATUS S ON S.ID = L.STA_ID "
                                   "WHERE S.SYS <> 1 OR S.IS_GROUP <> 0")),
        0);
    // The country name copied into each record must equal the name in STM_COUNTRY.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION C JOIN STM_COUNTRY N ON N.ID = C.COU_ID "
                                   "WHERE N.NAME <> C.COU_NAME")),
        0);

    // Sort texts and catalogue keys as the program derives them.
    const TFbResult rows = connection.Select(QStringLiteral(
        "SELECT NAME, NAME_SORT, SERIES, SERIES_SORT, MICHEL_NUMBER, MICHEL_NUMBER_K, SCOTT_NUMBER, SCOTT_NUMBER_K "
        "FROM STM_COLLECTION"));
    bool sawArticle = false;
    bool sawLetterNumber = false;
    for (const QVector<QVariant>& row : rows.Rows) {
        // Each sort column must equal what NameSortText or CatalogNumberKey gives for its source
        // column, with ckEmptyWithoutRun for both catalogue keys.
        EXPECT_EQ(row.at(1).toString(), NameSortText(row.at(0).toString()));
        EXPECT_EQ(row.at(3).toString(), NameSortText(row.at(2).toString()));
        EXPECT_EQ(row.at(5), CatalogNumberKey(row.at(4).toString(), ckEmptyWithoutRun));
        EXPECT_EQ(row.at(7), CatalogNumberKey(row.at(6).toString(), ckEmptyWithoutRun));
        // These flags require the data to include names that begin with "The " and Michel numbers
        // with a lowercase letter, so the comparisons above see such inputs.
        sawArticle = sawArticle || row.at(0).toString().startsWith(QStringLiteral("The "));
        sawLetterNumber = sawLetterNumber || row.at(4).toString().contains(QRegularExpression(QStringLiteral("[a-z]")));
    }
    EXPECT_TRUE(sawArticle);
    EXPECT_TRUE(sawLetterNumber);
}
