/*
 * Tests finding which omit words changed, and rebuilding the stored sort texts of a copied
 * collection database. The fixture opens the copy in SetUp and adds records whose NAME_SORT and
 * SERIES_SORT equal NAME and SERIES. Each test sets SortOmitWord in the settings before it calls
 * RebuildSortTexts, then reads the sort columns back. The call receives only the changed words, so
 * the current list has to be in the settings first.
 */
#include "data/VeloraSortTextRebuild.h"

#include "TestDatabase.h"
#include "data/DataModuleVelora.h"
#include "framework/TesSettings.h"
#include "platform/db/FbConnection.h"
#include "platform/db/FbError.h"

#include <gtest/gtest.h>

// Rebuilding the stored sort texts on a real collection file.

namespace {

class VeloraSortTextRebuild : public ::testing::Test
{
protected:
    TTestVelora FVelora;
    // Borrowed from FVelora in SetUp; the fixture does not own it.
    TFbConnection* FConnection = nullptr;

    void SetUp() override
    {
        FVelora.OpenCopy();
        FConnection = FVelora.DM().ADConnection1;
    }

    // A record as an older word list left it: the sort texts equal the texts.
    int AddRecord(const QString& AName, const QString& ASeries = QString())
    {
        // A null QString becomes SQL NULL rather than an empty text, which the record without a
        // name needs.
        const QVariant name = AName.isNull() ? QVariant() : QVariant(AName);
        const QVariant series = ASeries.isNull() ? QVariant() : QVariant(ASeries);
        // The insert runs in its own transaction, which is committed, and RETURNING gives back the
        // new ID.
        std::unique_ptr<TFbTransaction> transaction = FConnection->StartTransaction();
        const int id = FConnection
                           ->Select(QStringLiteral("INSERT INTO STM_COLLECTION (NAME, NAME_SORT, SERIES, SERIES_SORT) "
                                                   "VALUES (?, ?, ?, ?) RETURNING ID"),
                               { name, name, series, series }, transaction.get())
                           .Rows.first()
                           .first()
                           .toInt();
        transaction->Commit();
        return id;
    }

    QString NameSort(int AId)
    {
        return FConnection->SelectValue(QStringLiteral("SELECT NAME_SORT FROM STM_COLLECTION WHERE ID = ?"), { AId })
            .toString();
    }
    QString SeriesSort(int AId)
    {
        return FConnection->SelectValue(QStringLiteral("SELECT SERIES_SORT FROM STM_COLLECTION WHERE ID = ?"), { AId })
            .toString();
    }
};

} // namespace

// ChangedSortOmitWords returns the words found in only one of the two lists, compared without
// regard to case and with duplicates collapsed. Removed words come first in Old's order, then the
// added ones, as the last case shows.
TEST(VeloraSortTextRebuildWords, ChangedWordsAreTheDifferenceWithoutRegardToCase)
{
    struct TCase
    {
        QStringList Old;
        QStringList New;
        QStringList Changed;
    };
    const TCase cases[] = {
        { { "the", "a" }, { "the", "a" }, {} },
        { { "the" }, { "the", "der" }, { "der" } },
        { { "the", "der" }, { "the" }, { "der" } },
        { { "the" }, { "THE" }, {} },
        { { "the", "a", "a" }, { "the", "a" }, {} }, // one of two duplicates went: "a" is still omitted
        { { "the", "a" }, { "le" }, { "the", "a", "le" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Old.join(';').toStdString() + " -> " + c.New.join(';').toStdString());
        EXPECT_EQ(ChangedSortOmitWords(c.Old, c.New), c.Changed);
    }
}

TEST_F(VeloraSortTextRebuild, AnAddedWordIsDroppedFromNamesAndSeriesThatBeginWithIt)
{
    const int penny = AddRecord(QStringLiteral("The Penny Black"), QStringLiteral("the classics"));
    const int twins = AddRecord(QStringLiteral("the twins"));
    const int theatre = AddRecord(QStringLiteral("Theatre Royal"), QStringLiteral("Theatres"));
    const int lone = AddRecord(QStringLiteral("The"));
    const int empty = AddRecord(QString());

    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("the") };
    // The result counts changed records: only the penny and the twins, even though the penny
    // changes two columns. "The" matches the setting "the" without regard to case.
    EXPECT_EQ(RebuildSortTexts(FConnection, { QStringLiteral("The") }), 2);

    EXPECT_EQ(NameSort(penny), QStringLiteral("Penny Black"));
    EXPECT_EQ(SeriesSort(penny), QStringLiteral("Classics"));
    EXPECT_EQ(NameSort(twins), QStringLiteral("Twins"));
    // "Theatre" only begins like the word, so its texts stay. A name that is the word alone keeps
    // it, and NULL stays NULL.
    EXPECT_EQ(NameSort(theatre), QStringLiteral("Theatre Royal"));
    EXPECT_EQ(SeriesSort(theatre), QStringLiteral("Theatres"));
    EXPECT_EQ(NameSort(lone), QStringLiteral("The"));
    EXPECT_EQ(NameSort(empty), QString());
}

TEST_F(VeloraSortTextRebuild, ARemovedWordGivesTheFullNameBackUnlessAnotherOmittedWordStillApplies)
{
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    const int anchor = AddRecord(QStringLiteral("a anchor"));
    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("the"), QStringLiteral("a") };
    RebuildSortTexts(FConnection, { QStringLiteral("the"), QStringLiteral("a") });
    ASSERT_EQ(NameSort(penny), QStringLiteral("Penny Black"));
    ASSERT_EQ(NameSort(anchor), QStringLiteral("Anchor"));

    // "a" was listed twice; removing one copy must leave it omitted.
    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("a") };
    // Only "the" left the list, so only the penny gets its full name back and the rebuild counts
    // 1.
    EXPECT_EQ(RebuildSortTexts(FConnection, { QStringLiteral("the") }), 1);
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
    EXPECT_EQ(NameSort(anchor), QStringLiteral("Anchor"));
}

TEST_F(VeloraSortTextRebuild, AFailureChangesNoRecord)
{
    const int penny = AddRecord(QStringLiteral("The Penny Black"));
    const int twins = AddRecord(QStringLiteral("The Twins"));
    // A trigger that refuses the second update stands for any failure halfway through.
    FConnection->ExecuteScript(QStringLiteral("SET TERM ^ ;\n"
                                              "CREATE TRIGGER TST_REFUSE FOR STM_COLLECTION BEFORE UPDATE AS\n"
                                              "BEGIN IF (NEW.ID = %1) THEN EXCEPTION TST_REFUSAL; END^\n"
                                              "SET TERM ; ^\n")
                                   .arg(twins)
                                   .prepend(QStringLiteral("CREATE EXCEPTION TST_REFUSAL 'refused';\n")));

    FVelora.Settings().SortOmitWord = QStringList { QStringLiteral("the") };
    // The refused update throws EFbError, and both records keep their old sort texts, so none of
    // the rebuild's updates survive the failure.
    EXPECT_THROW(RebuildSortTexts(FConnection, { QStringLiteral("the") }), EFbError);
    EXPECT_EQ(NameSort(penny), QStringLiteral("The Penny Black"));
    EXPECT_EQ(NameSort(twins), QStringLiteral("The Twins"));
}
