/*
 * Tests how budgets are created, edited, deleted and reported. A budget is one row in budgeth with
 * a row for each of its accounts in budgetd; create copies amounts from the chart, allocate
 * spreads one amount over periods, and saveLine writes a whole line. A line holds 14 amounts:
 * index 0 is period 1, index 12 is period 13, and the last is the opening balance, which the
 * report calls period 0. Budget names are matched without regard to case, both in storage and in
 * the report.
 */
#include "foundation/connection.h"
#include "ledger/gl20_dm.h"
#include "ledger/gl25_report.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

// Amounts not given stay at zero, so "0" and "12.00" mean 12.00 in period 2 alone. The index is
// not checked, so at most 14 strings may be passed.
std::array<Currency, 14> amounts(std::initializer_list<const char*> amounts) {
    std::array<Currency, 14> p{};
    int i = 0;
    for (const char* a : amounts)
        p[i++] = money(a);
    return p;
}

// A company whose chart holds accounts 2, 3, 4, 5, 10 and 40 besides the default chart:
// 2 to 5 and 10 expenses, 40 revenue in currency 1.
class Budgets : public ::testing::Test {
protected:
    // The order of these members matters: the installation must exist before the two connections
    // made from it and outlive them. The checks use company, while dm works over a connection of
    // its own.
    test::Installation installation;
    Connection company{installation.companyConnection(1)};
    Tgl20_dm dm{installation.companyConnection(1)};

    void SetUp() override {
        // The three blocks differ in period 1, with 100, 200 and -50, so a creation that read the
        // wrong one would show.
        for (int account : {2, 3, 4, 5, 10, 40})
            company.exec(
                "INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_currency, "
                "Glm_current1, Glm_budget1, Glm_ly1) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {account, QString("Account %1").arg(account), account == 40 ? "Revenue" : "Expense",
                 account == 40 ? 1 : 0, QVariant::fromValue(money("100.00")),
                 QVariant::fromValue(money("200.00")), QVariant::fromValue(money("-50.00"))});
    }
    int count(const QString& sql) { return company.scalar(sql).toInt(); }
};

} // namespace

TEST(BudgetSpread, SpreadsWithTheRemainderOnTheLastPeriodAndRefusesBadRanges) {
    // 100.00 over three periods gives 33.33 twice and 33.34 at the end, so the parts add up to the
    // amount; 0.05 over two gives 0.02 and 0.03. A range must start at 1 or later, not run
    // backwards, and end within the year: 13 is accepted with 13 periods and refused with 12. The
    // debit flag only decides the sign.
    struct Case {
        const char* amount;
        int from, to, periods;
        bool debit;
        std::optional<std::array<Currency, 14>> expected;
    } cases[] = {
        {"100.00", 1, 3, 12, true, amounts({"33.33", "33.33", "33.34"})},
        {"100.00", 1, 3, 12, false, amounts({"-33.33", "-33.33", "-33.34"})},
        {"0.05", 12, 13, 13, true,
         amounts({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0.02", "0.03"})},
        {"12.00", 2, 2, 12, true, amounts({"0", "12.00"})},
        {"100.00", 3, 2, 12, true, std::nullopt},
        {"100.00", 0, 3, 12, true, std::nullopt},
        {"100.00", 1, 13, 12, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 over %2-%3").arg(c.amount).arg(c.from).arg(c.to).toStdString());
        const auto spread = spreadBudget(money(c.amount), c.from, c.to, c.periods, c.debit);
        // This has to stop the test on a mismatch, because the comparison below reads the expected
        // value and a refused range has none.
        ASSERT_EQ(spread.has_value(), c.expected.has_value());
        if (spread) {
            EXPECT_EQ(*spread, *c.expected);
        }
    }
    // Types are recognised in English and in French, and "actif" shows that a small first letter
    // does not matter. A blank type counts as a credit one.
    for (const char* type : {"Asset", "actif", "Expense", "Dépense"})
        EXPECT_TRUE(isDebitNatured(type)) << type;
    for (const char* type : {"Liability", "Passif", "Capital", "Revenue", "Revenu", ""})
        EXPECT_FALSE(isDebitNatured(type)) << type;
}

TEST_F(Budgets, ARaisedAmountIsRoundedOnceFromItsExactValue) {
    // Each product lands on a half cent, where a product in binary floating point falls on
    // either side; the exact value is rounded once with halves to even.
    const struct {
        const char* amount;
        double percent;
        const char* expected;
    } cases[] = {
        {"100.05", 50, "150.08"}, // 150.075
        {"3.35", 50, "5.02"},     // 5.025
        {"100.15", 10, "110.16"}, // 110.165
        {"2.45", -10, "2.20"},    // 2.205
        {"100.00", 10.5, "110.50"},
        {"-0.15", 10, "-0.16"},   // -0.165
        {"-0.25", -50, "-0.12"},  // -0.125
        {"1.0050", 0, "1.00"},    // a tie at the amount's own fourth decimal
        {"0.0001", 12.5, "0.00"}, // 0.0001125
        {"-7.7777", 33.3333, "-10.37"},
        {"123456789.1234", 12.345678, "138698366.78"}, // 138698366.777713986652
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2%").arg(c.amount).arg(c.percent).toStdString());
        // Only period 1 is changed. At 0 percent the copied amount is still rounded to cents, so
        // 1.0050 becomes 1.00.
        company.exec("UPDATE glm SET Glm_current1 = ? WHERE Glm_account = 2",
                     {QVariant::fromValue(money(c.amount))});
        const QString name = QString("Raised %1").arg(++n);
        // Each case needs a new name, because creation under a name already taken is refused.
        dm.create(name, {2, 2}, BudgetBase::Current, c.percent);
        EXPECT_EQ(dm.line(name, 2)->periods[0], money(c.expected));
        // A period the chart leaves without an amount stays at zero.
        EXPECT_EQ(dm.line(name, 2)->periods[12], Currency());
    }
}

TEST_F(Budgets, CreationCopiesTheChosenBlockOverANumericRange) {
    // Compared as text, 40 would fall between 2 and 5 and slip in; compared as numbers it stays
    // out.
    const AccountRange twoToFive{2, 5};
    dm.create("Plus ten", twoToFive, BudgetBase::Current, 10);
    QList<int> accounts;
    for (const BudgetLine& line : dm.lines("Plus ten")) {
        accounts << line.account;
        EXPECT_EQ(line.periods[0], money("110.00"));
        EXPECT_EQ(line.total(), money("110.00"));
    }
    EXPECT_EQ(accounts, QList<int>({2, 3, 4, 5}));

    dm.create("Budget", {40, 40}, BudgetBase::Budget, 0);
    dm.create("Last year", {40, 40}, BudgetBase::LastYear, -10);
    dm.create("Empty", {2, 3}, BudgetBase::None, 50);
    dm.create("Batch", {2, 3}, BudgetBase::Batch, 0);
    // Budget copies 200.00 unchanged, while -10 percent turns last year's -50.00 into -45.00,
    // nearer to zero.
    EXPECT_EQ(dm.line("Budget", 40)->periods[0], money("200.00"));
    EXPECT_EQ(dm.line("Last year", 40)->periods[0], money("-45.00"));
    EXPECT_EQ(dm.line("Empty", 3)->total(), Currency());
    // None writes lines of zero whatever the percentage, but Batch writes no lines and leaves them
    // to allocate.
    EXPECT_TRUE(dm.lines("Batch").isEmpty());
    EXPECT_EQ(dm.accounts({2, 5}), QList<int>({2, 3, 4, 5}));

    // Bounds left blank take the whole chart, from either end.
    const int chart = count("SELECT COUNT(*) FROM glm");
    EXPECT_EQ(dm.accounts({}).size(), chart);
    EXPECT_EQ(dm.accounts({std::nullopt, 5}), QList<int>({2, 3, 4, 5}));
    dm.create("Whole chart", {}, BudgetBase::Current, 0);
    EXPECT_EQ(dm.lines("Whole chart").size(), chart);
    dm.create("From forty", {40, std::nullopt}, BudgetBase::None, 0);
    QList<int> fromForty;
    for (const BudgetLine& line : dm.lines("From forty"))
        fromForty << line.account;
    EXPECT_EQ(fromForty, dm.accounts({40, std::nullopt}));
    EXPECT_EQ(fromForty.first(), 40);

    // Budget names are found without regard to case.
    EXPECT_EQ(dm.find("plus TEN"), std::optional<QString>("Plus ten"));
    // A name has to match as a whole; its beginning finds nothing. A match returns the spelling
    // used at creation.
    EXPECT_FALSE(dm.find("Plus"));
}

// A budget's lines are found by its name in any case of its (unaccented) letters, through
// the name's index, and an account's budgets are listed in the names' order, accented or not.
TEST_F(Budgets, NamesAreComparedWithoutRegardToCaseAndSortedInTheirOrder) {
    // Accounts 2 and 3 give each budget two lines, six in all, which the count after the removal
    // relies on.
    for (const char* name : {"Épargne", "ebauche", "Epsilon"})
        dm.create(name, {2, 3}, BudgetBase::Current, 0);
    EXPECT_EQ(dm.lines("ÉpARGNE").size(), 2);
    EXPECT_EQ(dm.lines("EBAUCHE").size(), 2);
    ASSERT_TRUE(dm.line("epsilon", 3));
    EXPECT_EQ(dm.line("epsilon", 3)->periods[0], money("100.00"));
    EXPECT_FALSE(dm.line("epsilons", 3));
    QStringList order;
    QSqlQuery q = company.exec("SELECT Budgetd_name FROM budgetd WHERE Budgetd_account = 2 "
                               "ORDER BY Budgetd_name");
    while (q.next())
        order << q.value(0).toString();
    // Comparing bytes would put the capital of Epsilon before ebauche. Here case is ignored and
    // the accented letter sorts after the plain one, so Épargne comes last even though a comes
    // before b.
    EXPECT_EQ(order, QStringList({"ebauche", "Epsilon", "Épargne"}));
    dm.remove("ÉpARGNE");
    // Two of the six lines went with the removed budget, although its name was given in another
    // case.
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd"), 4);
    EXPECT_TRUE(dm.lines("Épargne").isEmpty());
}

TEST_F(Budgets, LinesAreWrittenOncePerAccountAndABudgetIsDeletedWhole) {
    // Batch creates the budget without lines, so those checked below can only come from allocate.
    dm.create("Spread", {2, 40}, BudgetBase::Batch, 0);
    EXPECT_EQ(dm.allocate("Spread", 2, money("100.00"), 1, 3),
              Tgl20_dm::AllocateOutcome::Allocated);
    // A second Allocate on the same account replaces its line.
    EXPECT_EQ(dm.allocate("Spread", 2, money("60.00"), 1, 3), Tgl20_dm::AllocateOutcome::Allocated);
    EXPECT_EQ(dm.allocate("Spread", 40, money("100.00"), 1, 3),
              Tgl20_dm::AllocateOutcome::Allocated);
    // A bad range or an account missing from the chart, such as 7, is reported through the result
    // and not thrown.
    EXPECT_EQ(dm.allocate("Spread", 3, money("1.00"), 4, 2), Tgl20_dm::AllocateOutcome::BadRange);
    EXPECT_EQ(dm.allocate("Spread", 3, money("1.00"), 1, 13), Tgl20_dm::AllocateOutcome::BadRange);
    EXPECT_EQ(dm.allocate("Spread", 7, money("1.00"), 1, 2), Tgl20_dm::AllocateOutcome::NoAccount);
    EXPECT_EQ(dm.line("Spread", 2)->periods, amounts({"20.00", "20.00", "20.00"}));
    // Account 40 is revenue, so the positive 100.00 is stored as negative amounts, with the odd
    // cent on the last period.
    EXPECT_EQ(dm.line("Spread", 40)->periods, amounts({"-33.33", "-33.33", "-33.34"}));

    // Adding an account already in the budget edits its line.
    BudgetLine typed = *dm.line("Spread", 2);
    typed.periods[4] = money("5.00");
    // The line is replaced as a whole: the three amounts of 20.00 come along from the copy read
    // before, and 5.00 in period 5 brings the total to 65.00.
    dm.saveLine("Spread", typed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd WHERE Budgetd_account = 2"), 1);
    EXPECT_EQ(dm.line("Spread", 2)->total(), money("65.00"));
    dm.deleteLine("Spread", 2);
    EXPECT_FALSE(dm.line("Spread", 2));

    // Spread still has the line of account 40, so its removal must take lines along as well as the
    // header. Other shows that only the named budget goes.
    dm.create("Other", {2, 2}, BudgetBase::None, 0);
    dm.remove("Spread");
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgeth WHERE Budgeth_name = 'Spread'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd WHERE Budgetd_name = 'Spread'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd WHERE Budgetd_name = 'Other'"), 1);
}

TEST_F(Budgets, AFailureAtTheThirdLineLeavesNoBudget) {
    {
        test::InjectedInsertFailure failure(company, "budgetd", "Budgetd_account", "4");
        EXPECT_ANY_THROW(dm.create("Broken", {2, 5}, BudgetBase::Current, 0));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgeth"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd"), 0);
}

// Two workstations make the same budget at once, then both add the same account to it: one
// budget with one line per account; the later creation is refused with a message.
TEST_F(Budgets, TwoWorkstationsMakeOneBudgetWithOneLinePerAccount) {
    // One slot for each side, cleared before every round. A side writes only to its own slot, and
    // the check then reads both.
    std::array<std::optional<QString>, 2> createRefused;
    test::TwoSessions::run(
        test::concurrencyRounds(100), [&](int) { createRefused = {}; },
        [&](int side) -> test::TwoSessions::Step {
            // Each side gets a connection of its own, as a workstation has. The returned step
            // holds the shared pointer, which keeps that connection open from round to round.
            auto own = std::make_shared<Tgl20_dm>(installation.companyConnection(1));
            return [own, side, &createRefused](int round) {
                const QString name = QStringLiteral("Plan %1").arg(round);
                try {
                    own->create(name, {2, 5}, BudgetBase::Current, 0);
                } catch (const Error& e) {
                    // Catching the refusal here lets the losing side go on to allocate into the
                    // budget that the other side made.
                    createRefused[size_t(side)] = e.message();
                }
                own->allocate(name, 10, money(side == 0 ? "12.00" : "24.00"), 1, 12);
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(test::refusals(outcome), "");
            // Two refusals would mean that nobody made the budget, and none that a duplicate was
            // let through.
            EXPECT_EQ(int(bool(createRefused[0])) + int(bool(createRefused[1])), 1);
            for (const auto& refused : createRefused)
                EXPECT_TRUE(!refused || refused->contains("already exists"))
                    << refused->toStdString();
            const QString name = QStringLiteral("Plan %1").arg(round);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM budgeth WHERE Budgeth_name = "
                                           "'%1'")
                                .arg(name)),
                      1);
            // Accounts 2 to 5 from the creation and account 10, one line each.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM budgetd WHERE Budgetd_name = "
                                           "'%1'")
                                .arg(name)),
                      5);
            EXPECT_EQ(dm.lines(name).size(), 5);
            // The later allocation replaces the earlier one, so the total is 12.00 or 24.00
            // depending on the order; 36.00 would mean that the two had been added together.
            const Currency total = dm.line(name, 10)->total();
            EXPECT_TRUE(total == money("12.00") || total == money("24.00"));
        });
    // A budget deleted at another workstation takes no line.
    dm.remove("Plan 0");
    // The save must look for the budget itself and throw, otherwise it would leave a line that
    // belongs to no budget.
    EXPECT_THROW(dm.saveLine("Plan 0", {3, amounts({"1.00"})}), Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budgetd WHERE Budgetd_name = 'Plan 0'"), 0);
}

TEST_F(Budgets, TheReportPrintsThePeriodAndTheYearToDate) {
    // None gives the chart's accounts from 2 to 40 lines of zero, and the saves below replace
    // those of 3 and 40.
    dm.create("Plan", {2, 40}, BudgetBase::None, 0);
    dm.saveLine("Plan", {3, amounts({"100", "200", "300", "0", "0", "0", "0", "0", "0", "0", "0",
                                     "0", "0", "500"})});
    dm.saveLine("Plan", {40, amounts({"0", "0", "0", "-80"})});
    dm.saveLine("Plan", {99, amounts({"0", "0", "7"})}); // an account not in the chart
    const CurrencyRates rates = CurrencyRates::fromCompany(2.0, 1, 1, 1);
    auto rows = [&](int period, bool zero, AccountRange range = {}, int convertTo = 0) {
        // The report is asked for PLAN although the budget was created as Plan, so it has to
        // ignore case too.
        return budgetReportRows(company, {"PLAN", range, period, zero, convertTo}, rates);
    };

    const auto third = rows(3, false);
    ASSERT_EQ(third.size(), 2); // 2, 4, 5, 10 and 40 are 0 in both columns
    EXPECT_EQ(third[0].account, 3);
    EXPECT_EQ(third[0].current, money("300"));
    // The year to date starts from the opening balance: 500 + 100 + 200 + 300. Account 40 is
    // absent because its -80 falls in period 4.
    EXPECT_EQ(third[0].yearToDate, money("1100"));
    EXPECT_EQ(third[1].account, 99);
    // saveLine accepts an account that is not in the chart, where allocate refuses one. The report
    // keeps its amounts and leaves the description empty.
    EXPECT_EQ(third[1].description, "");
    EXPECT_EQ(third[1].current, money("7"));

    const auto opening = rows(0, false);
    // Period 0 shows the opening balance in both columns. Account 99 has none, so its line is
    // dropped with the other zero lines.
    ASSERT_EQ(opening.size(), 1);
    EXPECT_EQ(opening[0].current, money("500"));
    EXPECT_EQ(opening[0].yearToDate, money("500"));

    // Zero lines print when asked; the range is numeric (2..5 leaves 10 and 40 out).
    QList<int> accounts;
    for (const auto& row : rows(3, true, {2, 5}))
        accounts << row.account;
    EXPECT_EQ(accounts, QList<int>({2, 3, 4, 5}));

    // Converted to home currency: account 40 is in currency 1 (rate 2.0).
    const auto home = rows(4, false, {40, 40}, 1);
    ASSERT_EQ(home.size(), 1);
    // The -80 of period 4 times the rate of 2.0.
    EXPECT_EQ(home[0].current, money("-160.00"));
    EXPECT_EQ(home[0].description, "Account 40");

    // Even with zero lines asked for, an unknown budget prints nothing, since the rows come from
    // the budget's lines and not from the chart.
    EXPECT_TRUE(budgetReportRows(company, {"Nothing", {}, 3, true, 0}, rates).isEmpty());
}
