#include "browse/CollectionFields.h"

#include "TestDatabase.h"
#include "browse/CollectionQueryBuilder.h"
#include "data/DataModuleVelora.h"
#include "platform/db/FbConnection.h"

#include <gtest/gtest.h>

// The one table of collection fields against the sample collection of a real database:
// its columns exist, and each search item finds the records it promises to find.

namespace {

class CollectionFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override { FVelora.OpenCopy(TTestDatabase::tdSample); }
    TFbConnection& Connection() { return *FVelora.DM().ADConnection1; }
    TTestVelora FVelora;
};

} // namespace

TEST_F(CollectionFieldsTest, EveryColumnIsAColumnOfTheCollectionTable)
{
    for (const TCollectionField& field : CollectionFields()) {
        SCOPED_TRACE(field.Caption.toStdString());
        if (field.Column.isEmpty()) {
            EXPECT_EQ(field.GroupKind, gkKeywords); // reached through its link table
            continue;
        }
        EXPECT_EQ(Connection()
                      .SelectValue(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                                  "RDB$RELATION_NAME = 'STM_COLLECTION' AND RDB$FIELD_NAME = ?"),
                          { field.Column })
                      .toInt(),
            1);
    }
}

// Catalogue numbers are found by any part of them, every other field by its beginning;
// "all fields" finds whatever one of the fields finds.
TEST_F(CollectionFieldsTest, EachSearchItemFindsARecordByTheRightPartOfItsValue)
{
    int searched = 0;
    for (const TCollectionField* field : SearchableFields()) {
        SCOPED_TRACE(field->SearchCaption.toStdString());
        const TFbResult sample = Connection().Select(QStringLiteral("SELECT FIRST 1 COL.ID, ") + field->SearchExpression
            + QStringLiteral(" FROM STM_COLLECTION COL WHERE CHAR_LENGTH(") + field->SearchExpression
            + QStringLiteral(") >= 3"));
        if (sample.Rows.isEmpty())
            continue; // the sample holds no such value
        ++searched;
        const QVariant id = sample.Rows.at(0).at(0);
        const QString value = sample.Rows.at(0).at(1).toString();
        // The middle of a value is found only where the item searches anywhere in it.
        const QString part = field->SearchContains ? value.mid(1, value.size() - 2) : value.left(value.size() - 1);
        auto finds = [&](int AItem, const QString& AText) {
            const QString clause = BuildSearchClause(AText, QStringLiteral("Search Records"), AItem);
            return Connection()
                       .SelectValue(
                           QStringLiteral("SELECT COUNT(*) FROM STM_COLLECTION COL WHERE COL.ID = ? AND ") + clause,
                           { id })
                       .toInt()
                == 1;
        };
        EXPECT_TRUE(finds(field->SearchIndex, part)) << part.toStdString();
        EXPECT_TRUE(finds(0, part)) << part.toStdString();
        if (!field->SearchContains && value.size() >= 3) {
            EXPECT_EQ(finds(field->SearchIndex, value.mid(1)), value.startsWith(value.mid(1), Qt::CaseInsensitive));
        }
    }
    EXPECT_GE(searched, 5);
}
