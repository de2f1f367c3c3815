/*
 * Checks how the ledger inquiry's data module filters accounts and their lines, totals them and
 * prepares chart figures. The fixture posts a year and then opens the module; rows changed by
 * direct SQL afterwards are picked up by the module's next query. An account query comes first,
 * because it sets the current account whose lines, totals and series are read next. A refused
 * filter is an outcome of its own, distinct from a query that runs and finds nothing.
 */
#include "ledger/gl07_dm.h"
#include "ledger/tests/reportfixture.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class Gl07Dm : public test::LedgerReportFixture {
protected:
    // Built after the base fixture, whose installation member supplies the connection; opening
    // waits for SetUp, once the year is posted.
    Tgl07_dm dm{installation.companyConnection(1)};
    // Goes to queryLines with each filter; date values in the cases, such as 2026/02/10, are typed
    // in this order.
    const QString dateFormat = QStringLiteral("yyyy/mm/dd");

    void SetUp() override {
        postYear();
        dm.open(QStringLiteral("Canadian dollar"));
    }
    // Walks the whole dataset, then returns the cursor to the first row so that a later read of
    // the current record does not start at the end.
    QList<int> column(Dataset& d, const QString& name) {
        QList<int> out;
        for (d.first(); !d.eof(); d.next())
            out << d.field(name).asInteger();
        d.first();
        return out;
    }
    QStringList references() {
        QStringList out;
        for (dm.lines().first(); !dm.lines().eof(); dm.lines().next())
            out << dm.lines().field("Gla_reference").asString();
        return out;
    }
    // Filters on field 0, the account number, with the operator left at its default, so the second
    // assertion is what proves the wanted account became current. A fatal assertion here leaves
    // this helper alone; the calling test still runs on.
    void showAccount(int account) {
        AccountFilter f;
        f.activity = AccountFilter::Activity::All;
        f.field = 0;
        f.value = QString::number(account);
        ASSERT_EQ(dm.queryAccounts(f), QueryOutcome::Shown);
        ASSERT_EQ(dm.currentAccount(), account);
    }
};

} // namespace

TEST_F(Gl07Dm, AccountFiltersBindTheirValuesAndRefuseWhatTheColumnCannotHold) {
    struct Case {
        int field;
        FilterOperator op;
        const char* value;
        std::optional<QList<int>> accounts; // nullopt: refused
    };
    // An empty list means the query ran and matched nothing. Quotes and % have to match literally:
    // taken as SQL or as a wildcard they would list other accounts. Containing is refused on a
    // balance but works on the digits of an account number, so 02 finds 1020, 4020 and 5020.
    const Case cases[] = {
        {46, FilterOperator::Containing, "1", std::nullopt}, // containing on a balance
        {1, FilterOperator::Containing, "ENTY-F", QList<int>{25}},
        {1, FilterOperator::Containing, "x' OR '1'='1' --", QList<int>{}},
        {1, FilterOperator::Equal, "x' OR '1'='1' --", QList<int>{}},
        {1, FilterOperator::Containing, "%", QList<int>{}}, // wildcards are plain text
        {46, FilterOperator::Greater, "600", QList<int>{1000}},
        {46, FilterOperator::Less, "-499.99", QList<int>{3000}},
        {4, FilterOperator::Equal, "100", QList<int>{1000}}, // Current1
        {0, FilterOperator::Equal, "x'--", std::nullopt},    // not an account number
        {5, FilterOperator::Greater, "a", std::nullopt},     // not an amount
        {0, FilterOperator::Containing, "02", QList<int>{1020, 4020, 5020}},
    };
    for (const Case& c : cases) {
        AccountFilter f;
        f.field = c.field;
        f.op = c.op;
        f.value = QString::fromUtf8(c.value);
        const QueryOutcome outcome = dm.queryAccounts(f);
        // A refusal must also close the dataset, otherwise rows from the previous case could pass
        // for this one's answer.
        if (!c.accounts) {
            EXPECT_EQ(outcome, QueryOutcome::Refused) << c.value;
            EXPECT_FALSE(dm.accounts().active());
            continue;
        }
        ASSERT_EQ(outcome, QueryOutcome::Shown) << c.value;
        EXPECT_EQ(column(dm.accounts(), "Glm_account"), *c.accounts) << c.field << " " << c.value;
    }
    // The activity choice.
    db.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 25");
    AccountFilter f;
    f.activity = AccountFilter::Activity::Inactive;
    ASSERT_EQ(dm.queryAccounts(f), QueryOutcome::Shown);
    EXPECT_EQ(column(dm.accounts(), "Glm_account"), QList<int>{25});
}

TEST_F(Gl07Dm, LinesOfTheChosenYearWithTheirFilter) {
    closeYear(2026);
    // The entry balances, 7 against -7, and is posted after the closing so that it belongs to the
    // new current year.
    post(1, 1, "J27", QDate(2027, 1, 12), {{1000, "7"}, {4000, "-7"}});
    showAccount(1000);
    // gla still holds 2026: the current year shows only its own line.
    EXPECT_EQ(references(), QStringList{"J27"});

    dm.setYear(2026);
    // The account is queried again after the year change, before its lines and balance are read.
    // The total is then 500 + 100 + 50 + 30 = 680, without the 7 of 2027.
    showAccount(1000);
    EXPECT_EQ(references(), (QStringList{"OPEN", "S1", "S2", "S4"}));
    EXPECT_EQ(dm.accounts().field("GlmTotal").asCurrency(), money("680"));

    struct Case {
        LineFilter::Field field;
        FilterOperator op;
        const char* value;
        std::optional<QStringList> refs;
    };
    // Greater leaves out the bound itself: S2 is exactly 50 and dated 2026/02/10, so it is missing
    // from both Greater cases. The lower-case s finds S1, S2 and S4, which shows that the
    // reference match ignores case.
    const Case cases[] = {
        {LineFilter::Field::Date, FilterOperator::Equal, "2026/02/10", QStringList{"S2"}},
        {LineFilter::Field::Date, FilterOperator::Greater, "2026/02/10", QStringList{"S4"}},
        {LineFilter::Field::Date, FilterOperator::NotEqual, "2026/02/10",
         QStringList{"OPEN", "S1", "S4"}},
        {LineFilter::Field::Date, FilterOperator::Containing, "2026", std::nullopt},
        {LineFilter::Field::Date, FilterOperator::Equal, "tomorrow", std::nullopt},
        {LineFilter::Field::Reference, FilterOperator::Containing, "s",
         QStringList{"S1", "S2", "S4"}},
        {LineFilter::Field::Reference, FilterOperator::Equal, "S1' --", QStringList{}},
        {LineFilter::Field::Amount, FilterOperator::Greater, "50", QStringList{"OPEN", "S1"}},
        {LineFilter::Field::Period, FilterOperator::Equal, "2", QStringList{"S2"}},
    };
    // Each filter replaces the one before it: S4 comes back right after a case that had narrowed
    // the list to S2.
    for (const Case& c : cases) {
        const LineFilter f{c.field, c.op, QString::fromUtf8(c.value)};
        const QueryOutcome outcome = dm.queryLines(f, dateFormat);
        if (!c.refs) {
            EXPECT_EQ(outcome, QueryOutcome::Refused) << c.value;
            continue;
        }
        ASSERT_EQ(outcome, QueryOutcome::Shown) << c.value;
        EXPECT_EQ(references(), *c.refs) << c.value;
    }
}

TEST_F(Gl07Dm, TotalsBudgetsAndTheGraphsSeries) {
    // Slot 13 gets a large 1000 so that a sum taking it in by mistake stands out. Slot 14 does
    // count, which makes the budget 10 + 5 = 15.
    db.exec("UPDATE glm SET Glm_current13 = 1000, Glm_budget1 = 10, Glm_budget14 = 5, "
            "Glm_ly2 = 3 WHERE Glm_account = 4000");
    db.exec("INSERT INTO budgetd (Budgetd_name, Budgetd_account, Budgetd_period1, "
            "Budgetd_period12, Budgetd_period13) VALUES ('Plan', 4000, 10, 2, 1000)");
    showAccount(4000);
    // Twelve periods: period 13 counts in GlmTotal only.
    const AccountTotals t = dm.totals();
    // Periods 1 to 3 hold -100, -70 and -30, together -200; adding the 1000 of period 13 gives the
    // 800 expected in GlmTotal.
    EXPECT_EQ(t.current, money("-200"));
    EXPECT_EQ(t.budget, money("15"));
    EXPECT_EQ(t.lastYear, money("3"));
    EXPECT_EQ(dm.accounts().field("GlmTotal").asCurrency(), money("800"));
    EXPECT_EQ(dm.budgetNames(), QStringList{"Plan"});
    // 10 + 2 = 12, again without period 13. The name is found in another letter case, and an
    // unknown name totals zero instead of failing.
    EXPECT_EQ(dm.budgetTotal("plan"), money("12"));
    EXPECT_EQ(dm.budgetTotal("none"), money("0"));

    // A revenue account's credits are drawn as positive bars; an asset's as stored.
    const QList<Currency> sales = dm.series(ChartSeries::Current);
    ASSERT_EQ(sales.size(), 12);
    EXPECT_EQ(sales[0], money("100"));
    EXPECT_EQ(sales[1], money("70"));
    EXPECT_EQ(sales[2], money("30"));
    // The sign is turned for budgets as well, so the 10 stored on this revenue account comes out
    // as -10.
    EXPECT_EQ(dm.series(ChartSeries::Budget)[0], money("-10"));
    showAccount(1000);
    EXPECT_EQ(dm.series(ChartSeries::Current)[0], money("100"));
    EXPECT_EQ(dm.accounts().field("curr_name").asString(), "Canadian dollar");
}

TEST(Gl07Lines, DerivedFields) {
    struct Case {
        int journal;
        const char* family;
    };
    // The family is not simply the first digit: 12 and 15 give 1, yet 11 and 16 give an empty
    // string.
    for (const Case& c :
         {Case{0, ""}, Case{1, "1"}, Case{12, "1"}, Case{15, "1"}, Case{16, ""}, Case{2, "2"},
          Case{25, "2"}, Case{33, "3"}, Case{42, "4"}, Case{5, ""}, Case{6, ""}, Case{11, ""}})
        EXPECT_EQ(Tgl07_dm::journalFamily(c.journal), c.family) << c.journal;
    EXPECT_EQ(Tgl07_dm::memoLine("Entry", "Line", "Cash"), "Line");
    // A line text that is blank or equal to the third argument gives way to the entry's text.
    EXPECT_EQ(Tgl07_dm::memoLine("Entry", "Cash", "Cash"), "Entry");
    EXPECT_EQ(Tgl07_dm::memoLine("Entry", " ", "Cash"), "Entry");
}
