/*
 * Checks the arithmetic, parsing, rounding and text forms of Currency, an amount held as a 64-bit
 * count of 1/10000, so 12.5 has the raw value 125000. Most tests are tables of cases run in a
 * loop, with the input streamed into the failure message. Faults are checked through faultOf,
 * which turns a thrown MoneyError into a comparable value. Expected amounts are built with parse,
 * fromDouble or fromRaw, so the tests of those conversions support the rounding and multiplication
 * tests.
 */
#include "foundation/currency.h"

#include <QDate>
#include <cmath>
#include <functional>

#include <QElapsedTimer>
#include <gtest/gtest.h>

using orvel::Currency;
using orvel::MoneyError;
using orvel::Rounding;

namespace {

// The fault an operation raises; nullopt when it raises none.
template <typename F> std::optional<MoneyError::Fault> faultOf(F&& operation) {
    // MoneyError is the one exception turned into a value. Another type passes through and fails
    // the calling test, so a wrong exception is not mistaken for a missing one.
    try {
        operation();
    } catch (const MoneyError& e) {
        return e.fault();
    }
    // An operation that finishes normally gives nullopt, which compares unequal to every Fault, so
    // a case that should have raised fails its EXPECT_EQ.
    return std::nullopt;
}

} // namespace

TEST(Currency, DoublesAreTakenAtTheirDecimalValue) {
    // In binary doubles 0.1 + 0.2 differs from 0.3. Here each operand becomes a whole raw count
    // first, 1000 + 2000 = 3000, so the equality is exact.
    EXPECT_EQ(Currency::fromDouble(0.1) + Currency::fromDouble(0.2), Currency::fromDouble(0.3));
    EXPECT_EQ(Currency::fromDouble(2.675).raw(), 26750);
    // -0.00005 is half of one raw unit, and the tie goes away from zero to -1 rather than to 0.
    EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), -1);
    EXPECT_EQ(Currency::fromDouble(123456789.1234).raw(), 1234567891234LL);
}

// Parsing accepts a sign, an exponent, surrounding blanks and a missing leading zero. Digits past
// the fourth decimal are rounded, not refused: 1.23456 is 12345.6 raw units and gives 12346.
TEST(Currency, ParsesDecimalText) {
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {{"12.5", 125000}, {"-0.0001", -1}, {"1e2", 1000000},  {"0.00005", 1},
                 {"  7 ", 70000},  {".5", 5000},    {"1.23456", 12346}};
    for (const auto& c : cases) {
        auto v = Currency::parse(c.text);
        // The assertion must come before the dereference below, because parse returns an empty
        // optional for text it refuses.
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    EXPECT_FALSE(Currency::parse("abc"));
    EXPECT_FALSE(Currency::parse(""));
    EXPECT_FALSE(Currency::parse("1.2.3"));
    // This raw value has more digits than a double can hold exactly, so the check would fail if
    // parsing went through floating point.
    EXPECT_EQ(Currency::parse("922337203685476.5")->raw(), 9223372036854765000LL);
    // The whole range, to its last 1/10000, and nothing beyond.
    EXPECT_EQ(Currency::parse("922337203685477.5807"), Currency::max());
    // The range is symmetric: min is the negative of max, one raw unit above the lowest 64-bit
    // integer.
    EXPECT_EQ(Currency::parse("-922337203685477.5807"), Currency::min());
    EXPECT_FALSE(Currency::parse("922337203685477.5808"));
    // The text itself lies between two raw units, but rounding it to four decimals would give
    // ...5808, one past max, so the range has to hold after rounding.
    EXPECT_FALSE(Currency::parse("922337203685477.58075"));
}

// Each way a value can leave the range or fail to be a number raises the money error,
// promptly, and never gives 0 or a wrapped-around amount.
TEST(Currency, OverflowAndNonNumbersRaiseTheMoneyError) {
    using Fault = MoneyError::Fault;
    // One raw unit, 0.0001, the smallest step by which a value can leave the range.
    const Currency tenth = Currency::fromRaw(1);
    struct Case {
        const char* what;
        // The operation is stored and run later inside faultOf. Called while the table is being
        // built, its exception would escape before any case was checked.
        std::function<void()> operation;
        Fault fault;
    } cases[] = {
        {"max + 0.0001", [&] { (void)(Currency::max() + tenth); }, Fault::Overflow},
        {"min - 0.0001", [&] { (void)(Currency::min() - tenth); }, Fault::Overflow},
        {"max += 0.0001",
         [&] {
             // Compound assignment is a separate operator from +, so it needs its own case, on a
             // local copy that it can modify.
             Currency c = Currency::max();
             c += tenth;
         },
         Fault::Overflow},
        {"max * 2", [&] { (void)(Currency::max() * 2); }, Fault::Overflow},
        {"product by a double", [&] { (void)Currency::fromUnits(1000000).multipliedBy(1e10); },
         Fault::Overflow},
        {"product by 4 decimals",
         [&] { (void)Currency::fromUnits(500000000000000).multipliedBy(2.5); }, Fault::Overflow},
        {"negation of the raw minimum",
         [&] { (void)-Currency::fromRaw(std::numeric_limits<std::int64_t>::min()); },
         Fault::Overflow},
        {"units beyond the range", [&] { (void)Currency::fromUnits(1000000000000000); },
         Fault::Overflow},
        {"a 128-bit quotient",
         [&] { (void)Currency::divide(Currency::Wide(1) << 100, 3, Rounding::HalfToEven); },
         Fault::Overflow},
        {"rounding up past max",
         [&] { (void)Currency::max().rounded(0, Rounding::HalfAwayFromZero); }, Fault::Overflow},
        {"division by 0", [&] { (void)Currency::divide(1, 0, Rounding::HalfToEven); },
         Fault::Overflow},
        {"text abc", [&] { (void)Currency::fromText("abc"); }, Fault::NotANumber},
        {"text 1e2000000000", [&] { (void)Currency::fromText("1e2000000000"); }, Fault::Overflow},
        {"text 1e99999999999999999999", [&] { (void)Currency::fromText("1e99999999999999999999"); },
         Fault::Overflow},
        {"text 1e5x", [&] { (void)Currency::fromText("1e5x"); }, Fault::NotANumber},
        {"double 1e20", [&] { (void)Currency::fromDouble(1e20); }, Fault::Overflow},
        {"double infinity", [&] { (void)Currency::fromDouble(HUGE_VAL); }, Fault::Overflow},
        {"double NaN", [&] { (void)Currency::fromDouble(std::nan("")); }, Fault::NotANumber},
        {"variant text", [&] { (void)Currency::fromVariant(QVariant(QStringLiteral("abc"))); },
         Fault::NotANumber},
        {"variant empty text", [&] { (void)Currency::fromVariant(QVariant(QString(""))); },
         Fault::NotANumber},
        {"variant decimal above the range",
         [&] { (void)Currency::fromVariant(QVariant(QStringLiteral("999999999999999.9999"))); },
         Fault::Overflow},
        {"variant double above the range",
         [&] { (void)Currency::fromVariant(QVariant(999999999999999.9999)); }, Fault::Overflow},
        {"variant unsigned 64 bits",
         [&] { (void)Currency::fromVariant(QVariant(qulonglong(1) << 63)); }, Fault::Overflow},
        {"variant date", [&] { (void)Currency::fromVariant(QVariant(QDate(2024, 1, 1))); },
         Fault::NotANumber},
    };
    // The time limit is part of the contract. An exponent such as 1e2000000000 has to be judged by
    // its size, since scaling the number digit by digit would take far longer than a second.
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(faultOf(c.operation), c.fault) << c.what;
        EXPECT_LT(timer.elapsed(), 1000) << c.what;
    }
    // Within the range nothing is refused.
    EXPECT_EQ(Currency::max() - Currency::max(), Currency());
    // The sum is exactly zero because the two ends of the range mirror each other.
    EXPECT_EQ(Currency::min() + Currency::max(), Currency());
    // A huge negative exponent is not an overflow; the value is simply too small for four decimals
    // and becomes zero.
    EXPECT_EQ(Currency::fromText("1e-2000000000"), Currency());
    // Zero stays zero whatever its exponent, so the exponent alone must not decide that the text
    // overflows.
    EXPECT_EQ(Currency::fromText("0e2000000000"), Currency());
    // 123456e-7 is 0.0123456, or 123.456 raw units, which rounds to 123.
    EXPECT_EQ(Currency::fromText("123456e-7"), Currency::fromRaw(123));
    // A null QVariant counts as zero even when it carries the type double.
    EXPECT_EQ(Currency::fromVariant(QVariant(QMetaType::fromType<double>())), Currency());
    EXPECT_EQ(Currency::fromVariant(QVariant(qulonglong(12))), Currency::fromUnits(12));
    // The product, 100 million million, is below the maximum of about 922 million million, so a
    // large factor alone is no reason to refuse.
    EXPECT_EQ(Currency::fromUnits(1000000).multipliedBy(1e8), Currency::fromUnits(100000000000000));
}

// The three rules at every number of decimals, on the exact amount and on an exact quotient.
TEST(Currency, RoundingRulesOnExactValues) {
    // Each row gives one value, the decimals to keep, and the result under each rule. For 0.125 at
    // two decimals the tie goes to 0.13 away from zero, to 0.12 for the even digit, and to 0.12
    // when cut off.
    struct Case {
        const char* value;
        int decimals;
        const char* away;
        const char* even;
        const char* towardZero;
    } cases[] = {
        {"0.125", 2, "0.13", "0.12", "0.12"},
        {"-0.125", 2, "-0.13", "-0.12", "-0.12"},
        {"0.135", 2, "0.14", "0.14", "0.13"},
        {"2.675", 2, "2.68", "2.68", "2.67"},
        {"1.005", 2, "1.01", "1.00", "1.00"},
        {"-1.0625", 3, "-1.063", "-1.062", "-1.062"},
        {"1.0635", 3, "1.064", "1.064", "1.063"},
        {"-0.0005", 3, "-0.001", "0", "0"},
        {"2.5", 0, "3", "2", "2"},
        {"-3.5", 0, "-4", "-4", "-3"},
        {"-0.129", 2, "-0.13", "-0.13", "-0.12"},
        {"7.1234", 4, "7.1234", "7.1234", "7.1234"},
        {"0.0049", 2, "0", "0", "0"},
        {"-99.995", 2, "-100.00", "-100.00", "-99.99"},
    };
    for (const auto& c : cases) {
        const Currency v = *Currency::parse(c.value);
        EXPECT_EQ(v.rounded(c.decimals, Rounding::HalfAwayFromZero), *Currency::parse(c.away))
            << c.value;
        EXPECT_EQ(v.rounded(c.decimals, Rounding::HalfToEven), *Currency::parse(c.even)) << c.value;
        EXPECT_EQ(v.rounded(c.decimals, Rounding::TowardZero), *Currency::parse(c.towardZero))
            << c.value;
        // The same value as a quotient (times 3 over 3, times -7 over -7) rounds alike, once.
        EXPECT_EQ(
            Currency::divide(Currency::Wide(v.raw()) * 3, 3, Rounding::HalfToEven, c.decimals),
            *Currency::parse(c.even))
            << c.value;
        // A negative divisor must not disturb the direction of rounding. For -0.125 the raw -1250
        // becomes 8750 / -7, again -1250, and at two decimals the tie still goes away from zero to
        // -0.13.
        EXPECT_EQ(Currency::divide(Currency::Wide(v.raw()) * -7, -7, Rounding::HalfAwayFromZero,
                                   c.decimals),
                  *Currency::parse(c.away))
            << c.value;
    }
    // One rounding of the exact quotient, never two: 2 / 3 = 0.6666.. is 0.67, not 0.6667
    // rounded again; 1 / 8 of a cent is a tie only at its own digit.
    EXPECT_EQ(Currency::divide(20000, 3, Rounding::HalfAwayFromZero, 2), *Currency::parse("0.67"));
    // The numerator counts raw units, so 1 / 8 is 0.125 of a unit and falls to zero.
    EXPECT_EQ(Currency::divide(1, 8, Rounding::HalfToEven), Currency());
    EXPECT_EQ(Currency::divide(4, 8, Rounding::HalfAwayFromZero), Currency::fromRaw(1));
    EXPECT_EQ(Currency::divide(-4, 8, Rounding::HalfAwayFromZero), Currency::fromRaw(-1));
    // -12 / 8 is -1.5 raw units, a tie between -1 and -2; the even neighbour is -2.
    EXPECT_EQ(Currency::divide(-12, 8, Rounding::HalfToEven), Currency::fromRaw(-2));
    // Four decimals are all that a value stores, so asking for five is an error and not a silent
    // no-op.
    EXPECT_THROW(Currency().rounded(5, Rounding::HalfToEven), orvel::Error);
}

// Both named methods round to two decimals and differ only on ties: 10.625 is 1062.5 cents, giving
// 10.63 away from zero and 10.62 to the even cent.
TEST(Currency, RoundingRulesAreNamed) {
    struct Case {
        double value;
        double away;
        double even;
    } cases[] = {{0.125, 0.13, 0.12},    {-0.005, -0.01, -0.00}, {2.675, 2.68, 2.68},
                 {10.625, 10.63, 10.62}, {0.135, 0.14, 0.14},    {1.005, 1.01, 1.00}};
    for (const auto& c : cases) {
        const Currency v = Currency::fromDouble(c.value);
        EXPECT_EQ(v.roundedToCents(), Currency::fromDouble(c.away)) << c.value;
        EXPECT_EQ(v.roundedToCentsHalfEven(), Currency::fromDouble(c.even)) << c.value;
    }
}

TEST(Currency, TextAndMultiplication) {
    // Without an argument toString writes two decimals, padding with a zero.
    EXPECT_EQ(Currency::fromDouble(-1234.5).toString(), "-1234.50");
    EXPECT_EQ(Currency::fromDouble(0.005).toString(2), "0.01");
    // Every count of decimals, signs, zeros inside and the ends of the range.
    const struct {
        // Text is rounded half away from zero to the requested decimals: 1000.0509 gives 1000.051
        // with three and 1000.1 with one. A negative amount that rounds to nothing loses its sign,
        // so -0.0001 with two decimals reads 0.00.
        Currency value;
        int decimals;
        const char* text;
    } texts[] = {{Currency(), 4, "0.0000"},
                 {Currency(), 0, "0"},
                 {Currency::fromDouble(-0.0001), 4, "-0.0001"},
                 {Currency::fromDouble(-0.0001), 2, "0.00"},
                 {Currency::fromDouble(1000.0509), 4, "1000.0509"},
                 {Currency::fromDouble(1000.0509), 3, "1000.051"},
                 {Currency::fromDouble(1000.0509), 1, "1000.1"},
                 {Currency::fromDouble(-999.5), 0, "-1000"},
                 {Currency::max(), 4, "922337203685477.5807"},
                 {-Currency::max(), 4, "-922337203685477.5807"}};
    for (const auto& t : texts)
        EXPECT_EQ(t.value.toString(t.decimals), QString::fromLatin1(t.text)) << t.text;
    EXPECT_EQ(Currency::fromDouble(19.99).multipliedBy(3), Currency::fromDouble(59.97));
    // The factor 1/3 is not cut to four decimals before the product; only the result is, from
    // 3.33333... to 3.3333.
    EXPECT_EQ(Currency::fromDouble(10).multipliedBy(1.0 / 3.0), Currency::fromDouble(3.3333));
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("0.3000"))), Currency::fromDouble(0.3));
    EXPECT_EQ(Currency::fromVariant(QVariant()), Currency());
}
