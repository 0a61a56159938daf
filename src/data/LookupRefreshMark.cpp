/*
 * Reads and clears one reader's decimal digit of a tag: for tag 111, Statistics is due and
 * clearing gives 101.
 */
#include "data/LookupRefreshMark.h"

namespace {

int DigitPlace(TLookupMarkReader AReader)
{
    return AReader == lmrStatistics ? 10 : 1;
}

} // namespace

bool LookupListRefreshDue(int ATag, TLookupMarkReader AReader)
{
    return ATag > 0 && (ATag / DigitPlace(AReader)) % 10 == 1;
}

int LookupListRefreshDone(int ATag, TLookupMarkReader AReader)
{
    return LookupListRefreshDue(ATag, AReader) ? ATag - DigitPlace(AReader) : ATag;
}
