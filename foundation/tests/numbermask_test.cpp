/*
 * Pins the text that formatNumberMask gives for a mask and a value, first for doubles in a table
 * of cases, then for Currency amounts. The cases fix rounding, grouping, signs, optional digits
 * and the choice between mask sections parted by semicolons.
 */
#include "foundation/numbermask.h"

#include <gtest/gtest.h>

using orvel::Currency;
using orvel::formatNumberMask;

TEST(NumberMask, FormatsAmountsAsReportsPrintThem) {
    struct Case {
        const char* mask;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"$#,###,##0.00", 1234567.891, "$1,234,567.89"},
        {"$#,###,##0.00", 0, "$0.00"},
        {"$#,###,##0.00", -42.5, "-$42.50"},
        {"#,##0.00", 2.675, "2.68"},  // the decimal value rounds, not its binary neighbour
        {"#,##0.00", -0.004, "0.00"}, // no sign on a value that prints as zero
        {"#,##0.00", 999.995, "1,000.00"},
        {"0.00", 1234.5, "1234.50"},
        {"#", 0, ""},
        {"#.##", 3.1, "3.1"},
        {"000", 7, "007"},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00);\"Nil\"", 0.001, "Nil"},
        {"#,##0.00 $", 12, "12.00 $"},
        {"", 12.5, "12.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatNumberMask(QString::fromUtf8(c.mask), c.value),
                  QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

// A raw unit is one ten-thousandth. So 12345678901234 stands for 1,234,567,890.1234, and -50 is
// -0.0050, half a cent, which rounds away from zero to -0.01.
TEST(NumberMask, CurrencyValuesAreExact) {
    EXPECT_EQ(formatNumberMask("$#,###,##0.00", Currency::fromRaw(12345678901234)),
              "$1,234,567,890.12");
    EXPECT_EQ(formatNumberMask("#,##0.00", Currency::fromRaw(-50)), "-0.01");
    EXPECT_EQ(formatNumberMask("#,##0.00", Currency::fromUnits(1234), {u',', u' '}), "1 234,00");
}
