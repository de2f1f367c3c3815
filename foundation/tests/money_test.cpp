/*
 * Pins how money amounts are rounded, parsed from typed text, converted between currencies,
 * formatted and multiplied as exact decimals. Expected amounts are written as decimal text, and
 * one row of a table often goes through several functions, so that the places where their rounding
 * rules part stand side by side. Conversion, account lookup and formatting can read process-wide
 * tables; those tests share a fixture that puts the tables back, and inside them the order of
 * calls matters because each setter changes what the next lines see.
 */
#include "foundation/money.h"
#include "platform/inifile.h"
#include "testsupport/values.h"

#include <QTemporaryDir>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace orvel;
using orvel::test::money;

namespace orvel {
// Readable amounts in the failure messages of every test of this folder.
void PrintTo(const Currency& c, std::ostream* os) {
    *os << c.toString(4).toStdString();
}
} // namespace orvel

// The process-wide currency tables, restored after each test.
class CurrencyTables : public ::testing::Test {
protected:
    void SetUp() override { saved = currencyFormat(); }
    void TearDown() override {
        currencyFormat() = saved;
        // Zero rates are the unset state. The conversion test expects an error from
        // ConvertCurrency before it sets any rates, so rates left by another test would break it.
        SetCurrencyRates({0, 0, 0, 0, 0});
        SetCurrencyCodes({});
    }
    CurrencyFormat saved;
};

// 2.675 is stored as a double slightly below 2.675. Times 100 plus 0.5 it is about
// 267.99999999999998, which becomes 268 when narrowed to double (2.68) but stays below 268 in
// extended precision (2.67). 1.005 is also stored low, but there even the double result stays
// below 101, so every rule gives 1.00. 0.125 is an exact half: 0.13 away from zero, 0.12 to even.
TEST(Rounding, CentRulesOnTheDoubleValue) {
    struct Case {
        double x;
        const char* cents;    // RoundToCents
        const char* extended; // RoundToCentsExtended
        const char* field;    // the currency field, halves to even
    } cases[] = {
        {0.125, "0.13", "0.13", "0.12"},
        {-0.005, "-0.01", "-0.01", "-0.01"},
        {2.675, "2.68", "2.67", "2.67"},
        {123.455, "123.46", "123.45", "123.45"},
        {1.005, "1.00", "1.00", "1.00"},
        {0.0, "0", "0", "0"},
        {-0.004, "0", "0", "0"},
        {2.125, "2.13", "2.13", "2.12"},
        {2.375, "2.38", "2.38", "2.38"},
        {10.625, "10.63", "10.63", "10.62"},
        {-2.125, "-2.13", "-2.13", "-2.12"},
        {0.005, "0.01", "0.01", "0.01"},
        {19.999, "20.00", "20.00", "20.00"},
        {0.375, "0.38", "0.38", "0.38"},
        {-0.125, "-0.13", "-0.13", "-0.12"},
        {1e-300, "0", "0", "0"},
        {-123456789.125, "-123456789.13", "-123456789.13", "-123456789.12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToCents(c.x), money(c.cents)) << c.x;
        EXPECT_EQ(RoundTo2Decimals(c.x), money(c.cents)) << c.x;
        EXPECT_EQ(RoundToCentsExtended(c.x), money(c.extended)) << c.x;
        EXPECT_EQ(Currency::fromDouble(RoundCurrencyField(c.x)), money(c.field)) << c.x;
    }
}

TEST(Rounding, ThreeDecimalsAndFaults) {
    EXPECT_EQ(RoundTo3Decimals(1.2345), 1.235);
    EXPECT_EQ(RoundTo3Decimals(-1.2345), -1.235);
    EXPECT_EQ(RoundTo3Decimals(0.0004), 0.0);
    EXPECT_EQ(RoundTo3Decimals(2.0004), 2.0);
    EXPECT_THROW(RoundToCents(std::nan("")), MoneyError);
    EXPECT_THROW(RoundToCents(HUGE_VAL), MoneyError);
    // Amounts are 64-bit counts of ten-thousandths: 1e16 would need 1e20 of them, past the limit
    // of about 9.22e18, while the 900000000000000 below needs 9e18 and still fits.
    EXPECT_THROW(RoundToCents(1e16), MoneyError);
    // The currency field has a narrower range than RoundToCents and refuses 3e9.
    EXPECT_THROW(RoundCurrencyField(3e9), MoneyError);
    EXPECT_EQ(RoundToCents(900000000000000.0), Currency::fromUnits(900000000000000));
}

// A comma with three digits after it separates thousands (1,234 is 1234.00); with one or two
// digits after it, and no point, it is the decimal comma (12,5 is 12.50). Extra decimals are
// rounded to cents.
TEST(TypedAmounts, ThousandsSeparatorsAndTheDecimalComma) {
    const struct {
        const char* typed;
        const char* amount; // nullptr: refused
    } cases[] = {
        {"1,234.5", "1234.50"},
        {"1,234", "1234.00"},
        {"1 234,56", "1234.56"},
        {"12,50", "12.50"},
        {"12,5", "12.50"},
        {"-0,05", "-0.05"},
        {"1,234,567", "1234567.00"},
        {" 7 ", "7.00"},
        {"2.675", "2.68"},
        {"", nullptr},
        {"abc", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<Currency> parsed = parseTypedAmount(QString::fromUtf8(c.typed));
        if (c.amount) {
            ASSERT_TRUE(parsed.has_value()) << c.typed;
            EXPECT_EQ(*parsed, money(c.amount)) << c.typed;
        } else {
            // Refused text gives no value rather than an amount of zero, so a caller can tell an
            // empty field from a typed 0.
            EXPECT_FALSE(parsed.has_value()) << c.typed;
        }
    }
}

// The arithmetic above is integer arithmetic on the bits of the double. On x86-64 the C++
// `long double` is the same 80-bit extended format with a 64-bit significand; where it is,
// a large sample of amounts near half cents must agree with it, operation for operation.
TEST(Rounding, AgreesWithX87ExtendedPrecision) {
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
    // The assumption itself: extended precision keeps the 2.675 case below the half.
    volatile double x = 2.675;
    volatile long double probe = static_cast<long double>(x) * 100.0L + 0.5L;
    ASSERT_LT(probe, 268.0L);
    ASSERT_EQ(static_cast<double>(probe), 268.0);

    // The fixed seed repeats the same sample on each run, so a failure can be reproduced.
    std::mt19937_64 rng(20240611);
    std::uniform_int_distribution<std::int64_t> cents(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> nudge(-3, 3);
    for (int i = 0; i < 200000; ++i) {
        // Half cents and their neighbouring doubles, where the rules part.
        double value = (static_cast<double>(cents(rng)) + 0.5) / 100.0;
        // Moves the value n doubles up or down: n = -2 takes two steps towards minus infinity.
        // This puts samples just below, on and just above the half cent.
        for (int n = nudge(rng); n != 0; n += n > 0 ? -1 : 1)
            value = std::nextafter(value, n > 0 ? HUGE_VAL : -HUGE_VAL);
        if (value == 0)
            continue;
        // Adding a half with the sign of the value and then cutting off the fraction rounds halves
        // away from zero on both sides.
        volatile long double v = value > 0 ? static_cast<long double>(value) * 100.0L + 0.5L
                                           : static_cast<long double>(value) * 100.0L - 0.5L;
        // Narrowing to double before the cut can lift a value just under a whole cent onto it; the
        // next line cuts the extended value directly. That one step is the difference between the
        // two functions.
        const auto narrowed = static_cast<std::int64_t>(static_cast<double>(v));
        const auto wide = static_cast<std::int64_t>(v);
        // From cents to the raw ten-thousandths.
        ASSERT_EQ(RoundToCents(value).raw(), narrowed * 100) << value;
        ASSERT_EQ(RoundToCentsExtended(value).raw(), wide * 100) << value;
    }
#else
    GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

// The two currency arguments count differently. The source is an index into the rates, 0 being
// home; the target is one higher, with 0 and 1 both meaning home. The result is the amount times
// the source rate, divided by the target rate: {3, 1, 100.00} is 100 * 0.7531 / 1.25 = 60.248.
TEST_F(CurrencyTables, ConversionAtSinglePrecisionRates) {
    const auto rates = CurrencyRates::fromCompany(0.7531, 1.25, 0.0, 1.0 / 3.0);
    const Currency million = money("1000000.00");
    struct Case {
        int to;
        int from;
        const char* amount;
        const char* cents;   // ConvertCurrency
        const char* rounded; // ConvertCurrencyRounded
        const char* exact;   // ConvertCurrencyExact
    } cases[] = {
        // The rate is used as 0.7530999779701233: 753,099.98, not 753,100.00.
        {0, 1, "1000000.00", "753099.98", "753099.98", "753099.9780"},
        {1, 1, "1000000.00", "753099.98", "753099.98", "753099.9780"}, // home: rate 0 is 1.0
        {0, 0, "1234.5678", "1234.57", "1234.57", "1234.5678"},
        {0, 0, "2.675", "2.68", "2.67", "2.6750"},
        {1, 0, "123.455", "123.46", "123.45", "123.4550"},
        {2, 0, "753099.98", "1000000.00", "1000000.00", "1000000.0027"},
        {5, 0, "1000000.00", "2999999.91", "2999999.91", "2999999.9106"},
        {3, 1, "100.00", "60.25", "60.25", "60.2480"},
        {5, 2, "10.00", "37.50", "37.50", "37.5000"},
        {2, 2, "12345.6789", "20491.43", "20491.43", "20491.4341"},
        {1, 2, "-0.01", "-0.01", "-0.01", "-0.0125"},
    };
    for (const auto& c : cases) {
        const Currency amount = money(c.amount);
        const auto where = [&] {
            return ::testing::Message() << c.to << " " << c.from << " " << c.amount;
        };
        EXPECT_EQ(ConvertCurrency(rates, c.to, c.from, amount), money(c.cents)) << where();
        EXPECT_EQ(ConvertCurrencyRounded(rates, c.to, c.from, amount), money(c.rounded)) << where();
        EXPECT_EQ(ConvertCurrencyExact(rates, c.to, c.from, amount), money(c.exact)) << where();
    }

    // A rate of 0 (currency 3 here, or a table never set) is an error, never a silent 0.
    EXPECT_THROW(ConvertCurrency(rates, 4, 0, million), MoneyError);
    EXPECT_THROW(ConvertCurrency(rates, 0, 3, million), MoneyError);
    // This overload reads the process-wide rates, which are still zero at this point.
    EXPECT_THROW(ConvertCurrency(1, 0, million), MoneyError);
    // Target 6 would be index 5, one past the five rates.
    EXPECT_THROW(ConvertCurrency(rates, 6, 0, million), MoneyError);
    // Multiplying the largest raw amount by 1.25 overflows, which must be reported and not wrap
    // around.
    EXPECT_THROW(ConvertCurrency(rates, 0, 2, Currency::fromRaw(INT64_MAX)), MoneyError);
    try {
        ConvertCurrency(rates, 4, 0, million);
    } catch (const MoneyError& e) {
        EXPECT_EQ(e.fault(), MoneyError::Fault::InvalidRate);
        EXPECT_EQ(MoneyError::text(e.fault(), 2),
                  "Le taux de change de la devise est absent ou invalide.");
    }

    SetCurrencyRates({1.0, 0.7531, 1.25, 0.0, 1.0 / 3.0});
    EXPECT_EQ(ConvertCurrency(0, 1, million), money("753099.98"));
    // Rates are kept as floats, which is why a million converts to 753,099.98 here too.
    EXPECT_EQ(currentCurrencyRates().rate[1], 0.7531f);
}

// With the last argument true the code's final digit decides: 2 to 5 give currencies 1 to 4, as 63
// gives 2. Other endings and negative codes fall back to 0, the home currency.
TEST_F(CurrencyTables, CurrencyOfJournalOrControlAccount) {
    struct Case {
        int code;
        int index;
    } fixed[] = {{42, 1}, {12, 1}, {63, 2}, {14, 3}, {65, 4},
                 {0, 0},  {6, 0},  {16, 0}, {70, 0}, {-12, 0}};
    for (const auto& c : fixed)
        EXPECT_EQ(CurrencyIndexOfCode(c.code, 0, true), c.index) << c.code;

    // Three runs of five accounts, each in currency order, so the place within a run is the index:
    // 2103 is fourth in its run and gives 3. The repeated 1102 holds the same place in both runs,
    // so either match gives 2.
    SetCurrencyCodes(
        {1100, 1101, 1102, 1103, 1104, 2100, 2101, 2102, 2103, 2104, 1000, 1001, 1102, 1003, 1004});
    EXPECT_EQ(CurrencyIndexOfCode(2103, 1, false), 3);
    EXPECT_EQ(CurrencyIndexOfCode(1001, 1, false), 1);
    EXPECT_EQ(CurrencyIndexOfCode(1102, 1, false), 2);
    // An account not in the list counts as home currency; the result does not tell the two apart.
    EXPECT_EQ(CurrencyIndexOfCode(9999, 1, false), 0);
    EXPECT_EQ(CurrencyIndexOfCode(2103, 0, false), 0);
}

TEST_F(CurrencyTables, SymbolsFormatsAndReportMasks) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Defaultinfo.txt"));
    InitCurrencySymbols(
        settings, {QStringLiteral("US"), QStringLiteral("€"), QString(), QStringLiteral("£")});
    EXPECT_EQ(currencyFormat().symbol, "$"); // defaults without a settings file
    EXPECT_EQ(currencyFormat().placement, 0);
    EXPECT_EQ(formatCurrency(money("-1234567.891")), "-$1,234,567.89");

    QStringList masks = {QStringLiteral("$###,###,##0.00"), QStringLiteral("#,##0"),
                         QStringLiteral("Total $#0.00")};
    // The argument is one above the currency index, so 2 picks the first symbol of the list. The
    // old symbol is taken out wherever it stands and the new one goes in front of the whole mask,
    // as the Total row shows; a mask without a symbol is left as it is.
    ApplyCurrencyToReport(masks, 2);
    EXPECT_EQ(masks, QStringList({"US###,###,##0.00", "#,##0", "USTotal #0.00"}));
    ApplyCurrencyToReport(masks, 3); // the previous symbol is replaced now
    EXPECT_EQ(masks[0], "€###,###,##0.00");

    IniFile::write(settings, QStringLiteral("settings"), QStringLiteral("currsmbl"),
                   QStringLiteral("Fr"));
    IniFile::write(settings, QStringLiteral("settings"), QStringLiteral("curralign"),
                   QStringLiteral("R"));
    // The file only takes effect when the symbols are initialised again. That also makes $ the
    // symbol to replace in fresh masks, although the last report call left the euro sign.
    InitCurrencySymbols(settings, {QStringLiteral("US"), {}, {}, {}});
    EXPECT_EQ(formatCurrency(money("12.5")), "12.50Fr");
    EXPECT_EQ(formatCurrency(money("-12.5")), "-12.50Fr");
    masks = {QStringLiteral("$###,##0.00")};
    ApplyCurrencyToReport(masks, 2);
    EXPECT_EQ(masks[0], "###,##0.00US");

    // -1 selects no symbol. After a selection negative amounts are shown in parentheses, with a
    // right-hand symbol inside them; formatAmount keeps the minus sign and shows no symbol.
    SelectCurrencySymbol(-1);
    EXPECT_EQ(formatCurrency(money("-3")), "(3.00)");
    SelectCurrencySymbol(1);
    EXPECT_EQ(formatCurrency(money("-3")), "(3.00US)");
    EXPECT_EQ(formatAmount(money("999.999")), "1,000.00");
    EXPECT_EQ(formatAmount(money("-100")), "-100.00");
}

// Exact decimal products: the decimals typed, multiplied without binary error, rounded once.
TEST(ExactDecimalTest, ProductsOfTypedDecimalsAreRoundedOnce) {
    const auto d = [](double x) { return ExactDecimal::fromDouble(x); };
    EXPECT_EQ((d(1.5) * d(2.65)).toCents(), money("3.98"));                   // 3.975
    // 1.5 * 350.96 is 526.44, and 87.5 percent of that is 460.635. Only this last product is
    // rounded, half away from zero.
    EXPECT_EQ((d(-1.5) * d(350.96) * d(87.5).percent()).toCents(), money("-460.64")); // -460.635
    EXPECT_EQ((d(0.1) + d(0.2)).rounded(4, Rounding::HalfAwayFromZero), money("0.3"));
    EXPECT_EQ((d(2.5) - d(3)).toCents(), money("-0.50"));
    EXPECT_EQ(ExactDecimal::fromDouble(1.0 / 3.0).rounded(4, Rounding::HalfAwayFromZero),
              money("0.3333")); // kept to eight decimals
    EXPECT_EQ(ExactDecimal::fromDouble(1.5e-9).toCents(), money("0"));
    EXPECT_EQ(ExactDecimal::fromDouble(1.25e3).toCents(), money("1250"));
    // The float rate 9.975 is the decimal 9.975.
    EXPECT_EQ(PercentOfToCents(money("2.6565"), ExactDecimal::fromFloat(9.975f)), money("0.26"));
    EXPECT_EQ(PercentOfToCents(money("10.00"), ExactDecimal::fromFloat(9.975f)), money("1.00"));
    // 5 percent of -0.10 is -0.005, a half cent that goes away from zero.
    EXPECT_EQ(PercentOfToCents(money("-0.10"), ExactDecimal::fromFloat(5.0f)), money("-0.01"));
    // A product too large for the exact form throws instead of losing digits.
    EXPECT_THROW(d(1e30) * d(1e30), MoneyError);
    EXPECT_THROW(ExactDecimal::fromDouble(std::nan("")), MoneyError);
}
