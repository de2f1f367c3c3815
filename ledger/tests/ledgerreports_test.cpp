/*
 * Checks the figures behind the ledger reports without any screen, comparing them with the chart's
 * balances and with amounts worked out by hand. periodTrialBalance returns its rows directly,
 * while the trial balance to a date, the listing and the summary are built in work tables, which
 * the fixture's methods read into maps keyed by account. Each test posts a year first and then
 * calls the report functions with an options object. That object is often changed and used again,
 * so a setting made in one block stays in force in the next.
 */
#include "foundation/connection.h"
#include "foundation/yearlists.h"
#include "ledger/balances.h"
#include "ledger/gl08_dm.h"
#include "ledger/gl09_dm.h"
#include "ledger/journalwriter.h"
#include "ledger/tests/reportfixture.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class LedgerReports : public test::LedgerReportFixture {
protected:
    QString sqlFolder() const { return installation.programFolder() + "/sql"; }
    // All rates are 1, so amounts come out unconverted; the conversion test takes its rates from
    // the company instead.
    CurrencyRates rates() const { return CurrencyRates::fromCompany(1, 1, 1, 1); }

    // These balances are the yardstick for the reports, with debits positive and credits negative.
    // Tests read them with at(), which throws for an unknown account, so a stray row makes the
    // test fail.
    std::map<int, Currency> chartBalances(int period) {
        std::map<int, Currency> out;
        for (const AccountBalance& b : balancesFromChart(db, period))
            out[b.account] = b.balance;
        return out;
    }
    // Debit minus credit per account of the trial balance work table.
    std::map<int, Currency> workTableBalances(const QString& table) {
        // The rows are copied into a map, so a result stays usable after a later call builds its
        // work table.
        std::map<int, Currency> out;
        QSqlQuery q = db.exec("SELECT Account, Debit, Credit FROM " + table);
        while (q.next())
            out[q.value(0).toInt()] =
                Currency::fromVariant(q.value(1)) - Currency::fromVariant(q.value(2));
        return out;
    }
    // Opening balance and the sum of the listed amounts per account of a listing.
    std::map<int, std::pair<Currency, Currency>> listing(const LedgerOptions& o) {
        const LedgerListing l = buildLedgerListing(db, sqlFolder(), 7, "1", o, rates(), "Opening");
        std::map<int, std::pair<Currency, Currency>> out;
        QSqlQuery q = db.exec("SELECT Account, Opening, Amount FROM " + l.table);
        while (q.next()) {
            // The opening is assigned but the amounts are added, because each row of an account
            // carries the opening again; adding it would count it once per line. A new account
            // starts from zero in both.
            auto& [opening, lines] = out[q.value(0).toInt()];
            opening = Currency::fromVariant(q.value(1));
            lines += Currency::fromVariant(q.value(2));
        }
        return out;
    }
    // An account can have several rows, so they are added up. One without a row is missing from
    // the map, which is why callers ask count first where that can happen.
    std::map<int, Currency> summary(const LedgerOptions& o) {
        const QString table = createLedgerSummaryTable(db, sqlFolder(), 7, "1");
        buildLedgerSummary(db, table, o, rates());
        std::map<int, Currency> out;
        QSqlQuery q = db.exec("SELECT Glatmp_accnt, Glatmp_amount FROM " + table);
        while (q.next())
            out[q.value(0).toInt()] += Currency::fromDouble(q.value(1).toDouble());
        return out;
    }
};

} // namespace

TEST_F(LedgerReports, PeriodTrialBalanceShowsOpeningAndYearToDate) {
    postYear();
    TrialBalanceOptions o;
    o.accounts.accounts = ChartAccounts::All;
    // Period 0: the opening balance in both pairs.
    for (const TrialBalanceRow& r : periodTrialBalance(db, o, 0, rates())) {
        EXPECT_EQ(r.currentDebit, r.ytdDebit) << r.account;
        EXPECT_EQ(r.currentCredit, r.ytdCredit) << r.account;
    }
    const auto rows = periodTrialBalance(db, o, 3, rates());
    const auto chart = chartBalances(3);
    int listed = 0;
    for (const TrialBalanceRow& r : rows) {
        EXPECT_EQ(r.ytdDebit - r.ytdCredit, chart.at(r.account)) << r.account;
        // A balance is shown net on one side, so debit and credit cannot both be filled.
        EXPECT_TRUE(r.ytdDebit.isZero() || r.ytdCredit.isZero());
        ++listed;
    }
    EXPECT_EQ(listed, 4); // only the accounts with something to show
    const auto cash = std::find_if(rows.begin(), rows.end(),
                                   [](const TrialBalanceRow& r) { return r.account == 1000; });
    ASSERT_NE(cash, rows.end());
    // Period 3 itself moves 1000 by 30; the 680 is that plus the 650 from the opening balance and
    // the earlier periods.
    EXPECT_EQ(cash->currentDebit, money("30"));
    EXPECT_EQ(cash->ytdDebit, money("680"));
    o.zeroAccounts = true;
    EXPECT_EQ(periodTrialBalance(db, o, 3, rates()).size(),
              std::size_t(db.scalar("SELECT COUNT(*) FROM glm").toInt()));
    // From-account 2000 compares as a number: account 25 is left out.
    o.accounts.fromAccount = "2000";
    // zeroAccounts is still on, so only the range can keep account 25 out. Compared as text, "25"
    // would come after "2000" and be listed.
    for (const TrialBalanceRow& r : periodTrialBalance(db, o, 3, rates()))
        EXPECT_GE(r.account, 2000);
}

TEST_F(LedgerReports, DateTrialBalanceEqualsTheChartAndListsInactiveAccountsWithLines) {
    postYear();
    // The flag is set after the posting, so the account is inactive and yet has lines in the
    // range.
    db.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 25");
    TrialBalanceOptions o;
    const QString table =
        buildTrialBalanceToDate(db, sqlFolder(), 7, "1", o, QDate(2026, 3, 31), rates());
    // The 7 passed in ends the name of the work table.
    EXPECT_EQ(table, "tbtmp7");
    const auto got = workTableBalances(table);
    for (const auto& [account, balance] : chartBalances(3)) {
        // An account with a zero balance may be absent from the table; one with a balance must be
        // there.
        if (balance.isZero())
            continue;
        ASSERT_TRUE(got.count(account)) << account;
        EXPECT_EQ(got.at(account), balance) << account;
    }
    EXPECT_TRUE(got.count(25)); // inactive, but with lines in the range
    // Up to 15 February: the March and late February lines are left out.
    const auto feb = workTableBalances(
        buildTrialBalanceToDate(db, sqlFolder(), 7, "1", o, QDate(2026, 2, 15), rates()));
    // The 650 is the 680 of the end of March less the 30 posted in March.
    EXPECT_EQ(feb.at(1000), money("650"));
    o.accounts.fromAccount = "2000";
    for (const auto& [account, balance] : workTableBalances(
             buildTrialBalanceToDate(db, sqlFolder(), 7, "1", o, QDate(2026, 3, 31), rates())))
        EXPECT_GE(account, 2000);
}

TEST_F(LedgerReports, ListingOpensAtTheEarlierPeriodsAndClosesAtTheYearsBalance) {
    postYear();
    LedgerOptions o;
    o.accounts.accounts = ChartAccounts::All;
    o.period = 3;
    const auto p3 = listing(o);
    // Opening of period 3 = Glm_current14 + periods 1 and 2; the period's lines follow.
    EXPECT_EQ(p3.at(1000).first, money("650"));
    EXPECT_EQ(p3.at(1000).second, money("30"));
    EXPECT_EQ(p3.at(25).first, money("20"));

    // The whole year is period 13 for the chart but 14 for the listing and the summary.
    const auto year = chartBalances(13);
    o.period = 14;
    const auto all = listing(o);
    const auto sums = summary(o);
    const auto accounts = ledgerAccounts(db, o, rates());
    // Two routes must reach the same closing balance: the listing's opening plus its lines, and
    // the opening from ledgerAccounts plus the summary. The listing has a placeholder row for an
    // account without lines, so at() finds it, while a missing summary row counts as zero.
    for (const LedgerAccount& a : accounts) {
        SCOPED_TRACE(a.account);
        EXPECT_EQ(all.at(a.account).first + all.at(a.account).second, year.at(a.account));
        EXPECT_EQ(a.opening + (sums.count(a.account) ? sums.at(a.account) : Currency()),
                  year.at(a.account));
    }
    // Period 0 lists the opening lines over an opening without them.
    o.period = 0;
    // The 500 appears here as a line, so the opening has to be 0 or it would be counted twice.
    const auto p0 = listing(o);
    EXPECT_EQ(p0.at(1000).first, money("0"));
    EXPECT_EQ(p0.at(1000).second, money("500"));
    // Date mode: the lines of the range over the balance the day before.
    o.dateMode = true;
    // o.period is still 0, but in date mode the range decides: 1000 opens at 600, the opening 500
    // plus 100 from January, and February adds 50.
    o.from = QDate(2026, 2, 1);
    o.to = QDate(2026, 2, 28);
    const auto feb = listing(o);
    EXPECT_EQ(feb.at(1000).first, money("600"));
    EXPECT_EQ(feb.at(1000).second, money("50"));
    EXPECT_EQ(summary(o).at(1000), money("50"));
    // A from-account of 2000 leaves account 25 out of the listing and the summary.
    o.accounts.fromAccount = "2000";
    EXPECT_FALSE(listing(o).count(25));
    EXPECT_FALSE(summary(o).count(25));
}

TEST_F(LedgerReports, ListingTotalsAndPlaceholders) {
    postYear();
    LedgerOptions o;
    o.period = 3;
    const LedgerListing l = buildLedgerListing(db, sqlFolder(), 7, "1", o, rates(), "Opening");
    // Credits are totalled with their sign, so a balanced period gives 30 and -30.
    EXPECT_EQ(l.totals.transactionsDebit, money("30"));
    EXPECT_EQ(l.totals.transactionsCredit, money("-30"));
    // Closing balances of every active account: the debits and credits of the chart at p3.
    Currency debit, credit;
    // The condition picks the variable that receives the balance, so credit ends as a negative
    // sum; a zero balance lands there without changing it.
    for (const auto& [account, balance] : chartBalances(3))
        (balance > Currency() ? debit : credit) += balance;
    EXPECT_EQ(l.totals.accountsDebit, debit);
    EXPECT_EQ(l.totals.accountsCredit, credit);
    // An account without lines has one placeholder row.
    EXPECT_EQ(db.scalar("SELECT Reference FROM " + l.table + " WHERE Account = 1010").toString(),
              "Opening");
}

TEST_F(LedgerReports, CurrentYearReportsLeaveOutTheEarlierYearsLines) {
    postYear();
    // Taken before closeYear, since the chart belongs to the new year afterwards.
    const auto closing = chartBalances(13);
    closeYear(2026);
    // The new year: one line in period 1 of 2027.
    post(1, 1, "J27", QDate(2027, 1, 12), {{1000, "7"}, {4000, "-7"}});

    TrialBalanceOptions t;
    const auto tb = workTableBalances(
        buildTrialBalanceToDate(db, sqlFolder(), 7, "1", t, QDate(2027, 1, 31), rates()));
    // Lines of 2026 read as well would be counted on top of the opening balance that already
    // contains them.
    EXPECT_EQ(tb.at(1000), closing.at(1000) + money("7"));

    LedgerOptions o;
    o.period = 1;
    auto p1 = listing(o);
    EXPECT_EQ(p1.at(1000).first, closing.at(1000));
    EXPECT_EQ(p1.at(1000).second, money("7"));
    EXPECT_EQ(summary(o).at(1000), money("7"));
    o.period = 14;
    auto all = listing(o);
    EXPECT_EQ(all.at(1000).first + all.at(1000).second, closing.at(1000) + money("7"));

    // The closed year reads its archives, and only its own lines.
    o.year.archived = 2026;
    o.period = 3;
    auto archived = listing(o);
    // The archive gives the same 650 and 30 as period 3 did before the closing, without the 7 of
    // 2027.
    EXPECT_EQ(archived.at(1000).first, money("650"));
    EXPECT_EQ(archived.at(1000).second, money("30"));
    t.year.archived = 2026;
    const auto old = workTableBalances(
        buildTrialBalanceToDate(db, sqlFolder(), 7, "1", t, QDate(2026, 12, 31), rates()));
    EXPECT_EQ(old.at(1000), closing.at(1000));
}

TEST_F(LedgerReports, ConversionAppliesTheAccountsCurrency) {
    postYear();
    db.exec("UPDATE ctrl SET Ctrl_curr2_name = 'USD', Ctrl_curr2_rate = 1.25");
    db.exec("UPDATE glm SET Glm_currency = 2 WHERE Glm_account = 1000");
    // Read after the update of ctrl, so that the name USD and the rate 1.25 are picked up.
    const CompanyCurrencies currencies = CompanyCurrencies::read(db);
    const auto choices = currencies.conversionChoices("No conversion", "Default");
    // The unnamed currency 1 is left out; USD keeps its number: target 3.
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[2].text, "USD");
    // The number is the currency's own 2 plus 1, not its place in the list, so leaving out an
    // unnamed currency does not shift the ones after it.
    EXPECT_EQ(choices[2].number, 3);
    TrialBalanceOptions o;
    o.conversion = 1; // to home: 1000's amounts times 1.25
    const auto rows = periodTrialBalance(db, o, 3, currencies.currencyRates());
    const auto cash = std::find_if(rows.begin(), rows.end(),
                                   [](const TrialBalanceRow& r) { return r.account == 1000; });
    ASSERT_NE(cash, rows.end());
    // 680 times 1.25 is 850; with the fixture's rates() it would stay at 680.
    EXPECT_EQ(cash->ytdDebit, money("850"));
}
