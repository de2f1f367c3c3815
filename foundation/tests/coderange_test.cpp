/*
 * Tables of cases pin down an inclusive text range with open ends and a wildcard match on
 * territory codes; a failure prints its inputs.
 */
#include "foundation/coderange.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(CodeRange, RangesCompareByCharacterCode) {
    struct Case {
        const char *value, *from, *to;
        bool in;
    };
    // An empty bound is open. "C" is within B..C, but "C1" sorts after "C" and falls outside, as
    // does "b", whose character code is above that of "C".
    const Case cases[] = {
        {"B", "B", "C", true},    {"BZZ", "B", "C", true}, {"C", "B", "C", true},
        {"C1", "B", "C", false},  {"b", "B", "C", false},  {"A", "B", "", false},
        {"ZZZ", "B", "", true},   {"A", "", "C", true},    {"", "", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textInRange(c.value, c.from, c.to), c.in) << c.value << " " << c.from << ".." << c.to;
}

TEST(CodeRange, TerritoryPatterns) {
    struct Case {
        const char *pattern, *territory;
        bool taken;
    };
    const Case cases[] = {
        {"??1", "AB1", true}, {"??1", "XY1", true}, {"??1", "AB2", false},
        {"?1", "A1", true},   {"?1", "A11", false}, {"?1", "1", false},
        {"A??", "ABC", true}, {"A??", "ABCD", true}, {"A??", "AB", false},
        {"AB", "AB", true},   {"AB", "ABC", false}, {"A", "", false},
        {"", "", true},       {"", "XYZ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(territoryPatternMatches(c.pattern, c.territory), c.taken)
            << c.pattern << " / " << c.territory;
}
