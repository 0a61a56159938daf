#include "data/LookupRefreshMark.h"

#include <gtest/gtest.h>

// The refresh mark of a lookup list: each reader owns one digit of the tag.

TEST(LookupRefreshMark, EachReaderSeesAndClearsOnlyItsOwnDigit)
{
    const struct
    {
        int Tag;
        TLookupMarkReader Reader;
        bool Due;
        int After;
    } cases[] = {
        { LookupListReopenedMark, lmrStatistics, true, 101 },
        { LookupListReopenedMark, lmrCollection, true, 110 },
        { 101, lmrStatistics, false, 101 }, // cleared twice stays cleared
        { 101, lmrCollection, true, 100 },
        { 110, lmrStatistics, true, 100 },
        { 110, lmrCollection, false, 110 },
        { 100, lmrStatistics, false, 100 },
        { 100, lmrCollection, false, 100 },
        { 0, lmrStatistics, false, 0 }, // never opened
        { 0, lmrCollection, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Tag << " reader " << c.Reader);
        EXPECT_EQ(LookupListRefreshDue(c.Tag, c.Reader), c.Due);
        EXPECT_EQ(LookupListRefreshDone(c.Tag, c.Reader), c.After);
    }
    // Both readers done, in either order, leave the list's own digit.
    EXPECT_EQ(LookupListRefreshDone(LookupListRefreshDone(111, lmrCollection), lmrStatistics), 100);
    EXPECT_EQ(LookupListRefreshDone(LookupListRefreshDone(111, lmrStatistics), lmrCollection), 100);
}
