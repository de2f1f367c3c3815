#include "foundation/currency.h"

#include <gtest/gtest.h>

using orvel::Currency;

TEST(Currency, DoublesAreTakenAtTheirDecimalValue) {
    EXPECT_EQ(Currency::fromDouble(0.1) + Currency::fromDouble(0.2), Currency::fromDouble(0.3));
    EXPECT_EQ(Currency::fromDouble(2.675).raw(), 26750);
    EXPECT_EQ(Currency::fromDouble(-0.00005).raw(), -1);
    EXPECT_EQ(Currency::fromDouble(123456789.1234).raw(), 1234567891234LL);
}

TEST(Currency, ParsesDecimalText) {
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {{"12.5", 125000}, {"-0.0001", -1}, {"1e2", 1000000},  {"0.00005", 1},
                 {"  7 ", 70000},  {".5", 5000},    {"1.23456", 12346}};
    for (const auto& c : cases) {
        auto v = Currency::parse(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    EXPECT_FALSE(Currency::parse("abc"));
    EXPECT_FALSE(Currency::parse(""));
    EXPECT_FALSE(Currency::parse("1.2.3"));
    EXPECT_EQ(Currency::parse("922337203685476.5")->raw(), 9223372036854765000LL);
    EXPECT_FALSE(Currency::parse("922337203685477"));
}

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
    EXPECT_EQ(Currency::fromDouble(-1234.5).toString(), "-1234.50");
    EXPECT_EQ(Currency::fromDouble(0.005).toString(2), "0.01");
    EXPECT_EQ(Currency::fromDouble(19.99).multipliedBy(3), Currency::fromDouble(59.97));
    EXPECT_EQ(Currency::fromDouble(10).multipliedBy(1.0 / 3.0), Currency::fromDouble(3.3333));
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("0.3000"))), Currency::fromDouble(0.3));
    EXPECT_EQ(Currency::fromVariant(QVariant()), Currency());
}
