/*
 * Runs EditMask through tables and single calls: a mask string is parsed once, then asked to check
 * typed text, to convert between stored text and edit text, and to accept single characters by
 * position. A mask has up to three fields split by semicolons: the pattern, whether literals are
 * saved, and the blank character. Positions count literals as well as input places.
 */
#include "forms/editmask.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(EditMask, RequiredPositionsRefuseBlanksAndSpacesExceptUnderC) {
    struct Case {
        const char* mask;
        const char* edit;
        bool valid;
        // Index in the edit text, literals included: "12/3_" fails at 4, not 3. It is compared
        // only for invalid cases.
        int failPos;
    } cases[] = {
        {"C;0;_", " ", true, 0},         {"L;0;_", " ", false, 0},
        {"A;0;_", " ", false, 0},        {"0;0;_", " ", false, 0},
        {"C;0;_", "_", false, 0},        {"00/00;1;_", "12/3_", false, 4},
        {"00/00;1;_", "12/34", true, 0}, {"99/99;1;_", "__/__", true, 0},
        {"LL00;0;_", "AB1 ", false, 3},  {"\\C0;0;_", "C5", true, 0},
        {"000;0;_", "", true, 0},        {"!>LLL;0;*", "A*C", false, 1},
    };
    for (const Case& c : cases) {
        const EditMask mask = EditMask::parse(c.mask);
        int pos = -1;
        EXPECT_EQ(mask.check(c.edit, pos), c.valid) << c.mask << " '" << c.edit << "'";
        if (!c.valid) {
            EXPECT_EQ(pos, c.failPos) << c.mask << " '" << c.edit << "'";
        }
    }
}

TEST(EditMask, TextAndEditTextConvertThroughTheMask) {
    const EditMask date = EditMask::parse("!99/99/0000;1;_");
    EXPECT_TRUE(date.saveLiterals());
    EXPECT_EQ(date.blankText(), "__/__/____");
    EXPECT_EQ(date.editFromText("12/05/2024"), "12/05/2024");
    EXPECT_EQ(date.textFromEdit("12/05/2024"), "12/05/2024");
    EXPECT_EQ(date.textFromEdit("1_/05/2024"), "1 /05/2024");

    const EditMask code = EditMask::parse("000-000;0;_");
    EXPECT_FALSE(code.saveLiterals());
    // Digits fill from the left and the dash is put in, so five digits leave one blank at the end.
    // Going back, trailing blanks are dropped but an inner gap becomes a space.
    EXPECT_EQ(code.editFromText("12345"), "123-45_");
    EXPECT_EQ(code.textFromEdit("123-45_"), "12345");
    EXPECT_EQ(code.textFromEdit("1_3-45_"), "1 345");

    const EditMask right = EditMask::parse("!9999;0; ");
    // With "!" the text sits at the right, so the padding is in front and is dropped on the way
    // back.
    EXPECT_EQ(right.editFromText("12"), "  12");
    EXPECT_EQ(right.textFromEdit("  12"), "12");

    const EditMask noFields = EditMask::parse("(000)");
    EXPECT_TRUE(noFields.saveLiterals());
    EXPECT_EQ(noFields.blank(), QChar('_'));
    EXPECT_EQ(noFields.length(), 5);
}

TEST(EditMask, CharacterClassesAndCase) {
    // Case marks take no position: L is 0, l is 1, A is 2 (after "<>" ends the case change), and
    // the last literal "/" is 10.
    const EditMask m = EditMask::parse(">L<l<>A0#C9_\\L:/;0;_");
    EXPECT_EQ(m.accept(0, 'q'), QChar('Q'));
    EXPECT_EQ(m.accept(1, 'Q'), QChar('q'));
    EXPECT_EQ(m.accept(2, 'b'), QChar('b'));
    EXPECT_FALSE(m.accept(2, '-'));
    EXPECT_FALSE(m.accept(3, 'x'));
    EXPECT_EQ(m.accept(4, '-'), QChar('-'));
    EXPECT_EQ(m.accept(5, '%'), QChar('%'));
    EXPECT_EQ(m.accept(6, ' '), QChar(' ')); // an optional position may stay a space
    EXPECT_FALSE(m.accept(3, ' '));
    EXPECT_FALSE(m.isInput(7));        // "_" is a space literal
    EXPECT_EQ(m.at(8).ch, QChar('L')); // escaped letter
    EXPECT_EQ(m.at(9).kind, EditMask::Kind::IntlLiteral);
    // No input place follows 7, so the answer is the length, 11.
    EXPECT_EQ(m.nextInput(7), m.length());
    EXPECT_EQ(m.previousInput(7), 6);
}
