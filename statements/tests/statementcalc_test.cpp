/*
 * Checks how a statement field gets its amount and percentage, first for one account with
 * accountAmount, then for whole fields with StatementCalculator. A calculator keeps state between
 * calls: detail fields add to running totals by type and level, a total field reads and restarts
 * them, and a type 23 field sets the bases for later percentages. The order of the compute() calls
 * within a test is therefore part of what it checks, and a new calculator starts from zero.
 */
#include "statements/statementcalc.h"

#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::statements;
using orvel::ledger::FieldDefinition;
using orvel::test::money;

namespace {

// Account 1000: opening 1,000.00, periods 1 to 3 of 100, 200, 300; last year's period 3 of
// 250.00 and period 12 of 777.00; chart budget 40 a period, opening budget 5.
ChartAccount sampleAccount(int number = 1000) {
    ChartAccount a;
    a.account = number;
    // Slots 0 to 12 hold periods 1 to 13 and slot 13 the opening amount, so period p is at index p
    // - 1.
    a.current[13] = money("1000");
    a.current[0] = money("100");
    a.current[1] = money("200");
    a.current[2] = money("300");
    a.lastYear[2] = money("250");
    a.lastYear[11] = money("777");
    a.lastYear[13] = money("50");
    for (std::size_t p = 0; p < 13; ++p)
        a.budget[p] = money("40");
    a.budget[13] = money("5");
    return a;
}

ChartAccount accountOf(int number, const char* periodAmount, int period = 3) {
    ChartAccount a;
    a.account = number;
    a.current[static_cast<std::size_t>(period - 1)] = money(periodAmount);
    return a;
}

// The number that starts the type selects the calculation. The accounts stand one to a line, a
// range being "-first" followed by "@last".
FieldDefinition field(const char* type, const char* accounts, bool debit = true, int level = 1) {
    return {1, QString::fromUtf8(type), debit, level, QString::fromLatin1(accounts)};
}

CalcSettings atPeriod(int period, bool fractions = true) {
    CalcSettings s;
    s.period = period;
    s.fractions = fractions;
    return s;
}

} // namespace

// At period 3 the year to date is 1000 + 100 + 200 + 300 = 1600 and the budget to date 5 + 3 x 40
// = 125, so type 16 gives 1475. Types 15, 17 and 18 are differences as well: 300 - 40, 300 - 250
// and 1600 - 300. For types 3 and 4, periods 0 and 14 both mean the opening amount. Type 24 takes
// the period before, which for period 1 is last year's period 12.
TEST(StatementAmounts, EachDetailTypeTakesItsColumns) {
    const ChartAccount a = sampleAccount();
    struct Case {
        int period;
        int type;
        std::optional<const char*> expected;
    };
    const Case cases[] = {
        {3, 4, "1600"},  {3, 3, "300"},  {3, 17, "50"},  {3, 5, "250"},  {3, 6, "300"},
        {3, 18, "1300"}, {3, 1, "40"},   {3, 2, "125"},  {3, 15, "260"}, {3, 16, "1475"},
        {1, 24, "777"},  {0, 24, "777"}, {3, 24, "200"}, {14, 24, {}},   {14, 3, "1000"},
        {14, 4, "1000"}, {0, 3, "1000"}, {0, 4, "1000"}, {0, 1, "5"},    {13, 4, "1600"},
        {3, 9, {}},      {3, 23, {}},
    };
    for (const Case& c : cases) {
        const auto v = accountAmount(a, nullptr, c.type, atPeriod(c.period));
        SCOPED_TRACE(testing::Message() << "period " << c.period << " type " << c.type);
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v) {
            EXPECT_EQ(*v, money(*c.expected));
        }
    }
}

TEST(StatementAmounts, ANamedBudgetReplacesTheChartBudget) {
    const ChartAccount a = sampleAccount();
    std::array<Currency, 14> line{};
    line[0] = money("10");
    line[1] = money("20");
    line[2] = money("30");
    line[13] = money("999"); // a named budget has no opening amount in its year to date
    CalcSettings s = atPeriod(3);
    s.namedBudget = true;
    // The chart's 40 a period no longer counts: the budget to date is 10 + 20 + 30 = 60, and type
    // 16 is 1600 - 60 = 1540.
    EXPECT_EQ(*accountAmount(a, &line, 1, s), money("30"));
    EXPECT_EQ(*accountAmount(a, &line, 2, s), money("60"));
    EXPECT_EQ(*accountAmount(a, &line, 16, s), money("1540"));
    // Without a line in the budget: 01 and 15 add nothing, 16 is the whole year to date.
    EXPECT_FALSE(accountAmount(a, nullptr, 1, s));
    EXPECT_FALSE(accountAmount(a, nullptr, 15, s));
    EXPECT_EQ(*accountAmount(a, nullptr, 16, s), money("1600"));
    EXPECT_EQ(*accountAmount(a, nullptr, 2, s), Currency());
    // Period 14 is the opening slot, which type 1 reads and type 2 leaves out.
    s.period = 14;
    EXPECT_EQ(*accountAmount(a, &line, 2, s), Currency());
    EXPECT_EQ(*accountAmount(a, &line, 1, s), money("999"));
}

TEST(StatementAmounts, RangesWalkTheChartFromAnAccountItHolds) {
    CompanyFigures chart;
    for (int n : {1000, 1500, 2000})
        chart.addAccount(accountOf(n, "1", 1));
    StatementCalculator calc(atPeriod(1));
    EXPECT_EQ(calc.compute(field("03 Current month", "-1000\n@1999"), {&chart}).amount, money("2"));
    // A range whose first account the chart lacks adds nothing; a "-" line without its "@"
    // line is ignored; single accounts count each time they are listed.
    EXPECT_EQ(calc.compute(field("03 Current month", "-1001\n@2999"), {&chart}).amount, Currency());
    // 2000 counts once despite its spaces and 1500 twice; the lone -1000, the blank line and 9999,
    // which the chart lacks, add nothing: 1 + 2 = 3.
    EXPECT_EQ(calc.compute(field("03 Current month", " 2000 \n-1000\n1500\n\n1500\n9999"), {&chart})
                  .amount,
              money("3"));
}

TEST(StatementAmounts, WithoutFractionsEachFieldIsRoundedOnceAndTheTotalAddsWhatPrinted) {
    // Halves round away from zero on both sides, 12.50 to 13 and -12.50 to -13. The debit flag
    // does not change the sign of the computed amount; the accounts themselves carry it.
    for (bool debit : {true, false}) {
        SCOPED_TRACE(debit ? "Debit" : "Credit");
        const char* sign = debit ? "" : "-";
        CompanyFigures chart;
        chart.addAccount(accountOf(1, (std::string(sign) + "12.50").c_str()));
        chart.addAccount(accountOf(2, (std::string(sign) + "10.25").c_str()));
        StatementCalculator calc(atPeriod(3, false));
        const auto a = calc.compute(field("03 Current month", "1", debit), {&chart});
        const auto b = calc.compute(field("03 Current month", "2", debit), {&chart});
        const auto total = calc.compute(field("09 Total Current month", "", debit), {&chart});
        EXPECT_EQ(a.amount, money(debit ? "13" : "-13"));
        EXPECT_EQ(b.amount, money(debit ? "10" : "-10"));
        EXPECT_EQ(total.amount, money(debit ? "23" : "-23"));
    }
    // With fractions the amounts stay to the cent.
    CompanyFigures chart;
    chart.addAccount(accountOf(1, "12.50"));
    StatementCalculator calc(atPeriod(3, true));
    EXPECT_EQ(calc.compute(field("03 Current month", "1"), {&chart}).amount, money("12.50"));
}

TEST(StatementAmounts, TotalsOfALevelRestartTheLevelsUpToIt) {
    CompanyFigures chart;
    chart.addAccount(accountOf(1, "10"));
    chart.addAccount(accountOf(2, "5"));
    StatementCalculator calc(atPeriod(3));
    const FieldDefinition ten = field("03 Current month", "1");
    const FieldDefinition five = field("03 Current month", "2");
    auto total = [&](int level) {
        return calc.compute(field("09 Total Current month", "", true, level), {&chart});
    };
    calc.compute(ten, {&chart});
    EXPECT_EQ(total(1).amount, money("10"));
    calc.compute(five, {&chart});
    EXPECT_EQ(total(2).amount, money("15")); // the details before the level-1 total as well
    EXPECT_EQ(total(1).amount, Currency());  // restarted by the level-2 total
    // Levels 1 and 2 now hold 5, while levels 3 to 6 have kept everything so far: 10 + 5 + 5 = 20.
    calc.compute(five, {&chart});
    const auto zero = total(0); // level 0 is level 1, stored as 1
    EXPECT_EQ(zero.amount, money("5"));
    EXPECT_EQ(zero.level, 1);
    // Brings levels 3 to 6 to 30, which the next total reads from level 6 although it reports the
    // level asked for.
    calc.compute(ten, {&chart});
    const auto high = total(8); // levels above 6 count as 6
    EXPECT_EQ(high.amount, money("30"));
    EXPECT_EQ(high.level, 8);
    EXPECT_EQ(calc.runningTotal(3, 6), Currency());
    // Each detail type has its own totals.
    calc.compute(field("04 Year to Date", "1"), {&chart});
    EXPECT_EQ(total(6).amount, Currency());
    EXPECT_EQ(calc.compute(field("10 Total Year to Date", ""), {&chart}).amount, money("10"));
}

TEST(StatementAmounts, PercentagesAreOfTheBasesOfTheType23FieldsMetSoFar) {
    CompanyFigures chart;
    chart.addAccount(accountOf(4000, "-1000"));
    chart.addAccount(accountOf(5000, "250"));
    chart.addAccount(accountOf(6000, "0"));
    StatementCalculator calc(atPeriod(3));
    // Before any base the percentage is 0.
    EXPECT_EQ(*calc.compute(field("03 Current month", "5000"), {&chart}).percentage, 0.0);
    // Sets the bases from account 4000, here -1000 for types 3 and 4, and has no amount or
    // percentage of its own.
    const auto base = calc.compute(field("23 Percentage", "4000"), {&chart});
    EXPECT_EQ(base.amount, Currency());
    EXPECT_FALSE(base.percentage);
    EXPECT_EQ(calc.base(3), money("-1000"));
    EXPECT_EQ(calc.base(4), money("-1000"));
    // 250 against a base of -1000 gives 25, not -25: the base's sign does not carry over.
    EXPECT_DOUBLE_EQ(*calc.compute(field("03 Current month", "5000"), {&chart}).percentage, 25.0);
    // The total is 500, as account 5000 was added twice, once before the base was set: 500 of 1000
    // is 50 percent.
    EXPECT_DOUBLE_EQ(*calc.compute(field("09 Total Current month", ""), {&chart}).percentage, 50.0);
    EXPECT_FALSE(calc.compute(field("24 Previous", "5000"), {&chart}).percentage);
    // A base of 0 in a type makes its percentages 0.
    EXPECT_EQ(*calc.compute(field("05 Last year MTD", "5000"), {&chart}).percentage, 0.0);
}

TEST(StatementAmounts, TwoCompaniesAddInTheDetailsAndCountOnceInTheTotals) {
    CompanyFigures first, second;
    first.addAccount(accountOf(1000, "100"));
    second.addAccount(accountOf(1000, "40"));
    second.addAccount(accountOf(1100, "7"));
    StatementCalculator calc(atPeriod(3));
    // The range is walked in each company's own chart: 100 from the first, which has no 1100, and
    // 40 + 7 from the second.
    EXPECT_EQ(calc.compute(field("03 Current month", "-1000\n@1100"), {&first, &second}).amount,
              money("147"));
    // The detail field added its 147 to the totals once, not once per company, so this is not 294.
    EXPECT_EQ(calc.compute(field("09 Total Current month", ""), {&first, &second}).amount,
              money("147"));
    // No company: every field is 0.
    EXPECT_EQ(calc.compute(field("03 Current month", "1000"), {}).amount, Currency());
}

TEST(StatementAmounts, ConversionTakesEachAccountFromItsOwnCurrency) {
    CompanyFigures chart;
    ChartAccount foreign = accountOf(1000, "100");
    foreign.currency = 1;
    chart.addAccount(foreign);
    chart.addAccount(accountOf(2000, "100"));
    CalcSettings s = atPeriod(3);
    // A unit of currency 1 is worth 1.5 at home and one of currency 2 is worth 2, so the accounts
    // give 150 + 100 = 250 at home and 250 / 2 = 125 in currency 2. The second account's currency
    // is left unset and counts as home.
    s.rates = CurrencyRates::fromCompany(1.5, 2, 1, 1);
    s.conversion = 1; // home
    EXPECT_EQ(
        StatementCalculator(s).compute(field("03 Current month", "1000\n2000"), {&chart}).amount,
        money("250"));
    s.conversion = 3; // currency 2
    EXPECT_EQ(
        StatementCalculator(s).compute(field("03 Current month", "1000\n2000"), {&chart}).amount,
        money("125"));
    s.conversion = 0; // as stored
    EXPECT_EQ(
        StatementCalculator(s).compute(field("03 Current month", "1000\n2000"), {&chart}).amount,
        money("200"));
}
