/*
 * Runs the journal reports and the account summary block on small sets of postings and compares
 * rows, order, widths and totals with values worked out by hand. The fixture names one work table,
 * which the transaction journal and the general journal by entry fill while they build their rows.
 * Taking the summary afterwards returns one row per account and leaves the table empty, so a
 * report and its take belong together. The general journal by date returns its totals through a
 * vector instead.
 */
#include "foundation/connection.h"
#include "ledger/gl04_dm.h"
#include "ledger/gl23_dm.h"
#include "ledger/journalsummary.h"
#include "ledger/tests/reportfixture.h"
#include "testsupport/faultinjection.h"
#include "testsupport/invariants.h"

#include "foundation/money.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class JournalReports : public test::LedgerReportFixture {
protected:
    // The base fixture is built first, so its db and installation can be used here.
    JournalReports() {
        table = JournalWorkTable::create(db, installation.programFolder() + "/sql", 7, "1");
    }
    QString table;
    // With rates of 1 a converted amount equals the posted one, and the expected totals can be
    // read off the postings.
    CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);

    // Selects by date, the first quarter of 2026, and leaves the sort and the account and
    // reference bounds at their defaults for each test to set.
    TransactionJournalOptions sales() const {
        TransactionJournalOptions o;
        o.periodMode = false;
        o.from = QDate(2026, 1, 1);
        o.to = QDate(2026, 3, 31);
        return o;
    }
};

} // namespace

TEST(AccountSummaryBlock, LinesArePaddedToTheirColumns) {
    // The format is shared state; the dollar signs and separators expected below need its default
    // value.
    currencyFormat() = CurrencyFormat{};
    struct Case {
        int account;
        QString description;
        int accountWidth, descriptionWidth;
    };
    for (const Case& c : {Case{1000, "Cash", 11, 56}, Case{999999999, "Cash", 11, 56},
                          // A 10-digit account and a long description are written whole.
                          Case{1234567890, "Cash", 10, 56}, Case{1000, QString(60, 'd'), 11, 60}}) {
        const QString line =
            accountSummaryLine({c.account, c.description, money("1234.5"), money("0")});
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(QString::number(c.account) + (c.accountWidth > 10 ? " " : "")));
        // The 30 is two amounts of 15 characters: $0.00 takes 5 and is preceded by 10 blanks.
        // Account 1000 gives 11 + 56 + 30 = 97, while the 60-letter description pushes its line to
        // 101.
        EXPECT_EQ(line.size(), c.accountWidth + c.descriptionWidth + 30);
        EXPECT_TRUE(line.endsWith("$1,234.50" + QString(10, ' ') + "$0.00"));
    }
    // An empty block: header, rule, closing rule and a totals line of two zero amounts.
    const AccountSummaryBlock empty = accountSummaryBlock(
        SummaryStyle::Transaction, {"Account", "Description", "Debit", "Credit"}, {});
    ASSERT_EQ(empty.lines.size(), 4);
    // The titles have widths of their own: the header is 105 characters long, over a rule of 97.
    EXPECT_EQ(empty.lines[0].size(), 11 + 66 + 14 + 14);
    EXPECT_EQ(empty.lines[1], QString(97, '-'));
    EXPECT_EQ(empty.lines[3],
              QString(67, ' ') + QString(10, ' ') + "$0.00" + QString(10, ' ') + "$0.00");
    const AccountSummaryBlock byEntry = accountSummaryBlock(
        SummaryStyle::GeneralByEntry, {},
        {{1000, "Cash", money("5"), money("0")}, {4000, "Sales", money("0"), money("5")}});
    // Two rows give four lines here, so this style puts two lines beside its rows where the empty
    // block above has four.
    ASSERT_EQ(byEntry.lines.size(), 4);
    EXPECT_EQ(byEntry.lines[2].size(), 97);
    EXPECT_EQ(byEntry.debit, money("5"));
    EXPECT_EQ(byEntry.credit, money("5"));
}

TEST_F(JournalReports, AccountBoundsCompareAsNumbersInEveryLayout) {
    postYear();
    for (int sort = 0; sort < 6; ++sort) {
        SCOPED_TRACE(sort);
        TransactionJournalOptions o = sales();
        o.sort = JournalSort(sort);
        // As text "25" sorts after "2000", so a text comparison would let account 25 through this
        // bound.
        o.fromAccount = "2000";
        JournalWorkTable work(db, table);
        const auto rows = transactionJournalRows(db, o, rates, work);
        int lines = 0;
        for (const JournalReportRow& r : rows) {
            EXPECT_FALSE(r.line && r.account < 2000) << r.account;
            lines += r.line;
        }
        EXPECT_EQ(lines, 4); // the four sales lines
        // The entry layout keeps every entry, even one without a line in the range.
        if (layoutOf(o.sort) == JournalLayout::Entries) {
            EXPECT_EQ(rows.size(), 4u);
        }
        // The summary obeys the same bound as the rows, and taking it empties the table for the
        // next sort.
        const auto summary = work.take();
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0].account, 4000);
        EXPECT_EQ(summary[0].credit, money("200"));
    }
}

TEST_F(JournalReports, SortOrdersAndReferenceRanges) {
    postYear();
    // The three orders differ on purpose: as text A1, A10, A2; by number A1, A2, A10; by date A2,
    // A10, A1.
    post(1, 3, "A10", QDate(2026, 3, 1), {{1000, "1"}, {4000, "-1"}});
    post(1, 3, "A2", QDate(2026, 1, 5), {{1000, "2"}, {4000, "-2"}});
    post(1, 3, "A1", QDate(2026, 3, 2), {{1000, "3"}, {4000, "-3"}});
    TransactionJournalOptions o = sales();
    o.sort = JournalSort::Reference;
    JournalWorkTable work(db, table);
    QStringList order;
    // Only neighbouring repeats are dropped, so an entry whose lines were torn apart would show up
    // twice in the list.
    for (const JournalReportRow& r : transactionJournalRows(db, o, rates, work))
        if (order.isEmpty() || order.last() != r.reference)
            order << r.reference;
    EXPECT_EQ(order, QStringList({"A1", "A10", "A2", "S1", "S2", "S3", "S4"}));
    // A reference range compares text: A10 lies between A1 and A2.
    o.fromReference = "A1";
    o.toReference = "A2";
    o.sort = JournalSort::DateReference;
    order.clear();
    for (const JournalReportRow& r : transactionJournalRows(db, o, rates, work))
        if (order.isEmpty() || order.last() != r.reference)
            order << r.reference;
    EXPECT_EQ(order, QStringList({"A2", "A10", "A1"}));
    // Date: one group per date; period mode keeps the period only.
    o = sales();
    o.sort = JournalSort::Date;
    o.periodMode = true;
    o.period = "2";
    const auto rows = transactionJournalRows(db, o, rates, work);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].group, "2026-02-10");
    EXPECT_EQ(rows[3].group, "2026-02-20");
}

TEST_F(JournalReports, AStoppedRunLeavesNothingToTheNext) {
    postYear();
    TransactionJournalOptions o = sales();
    o.sort = JournalSort::Account;
    JournalWorkTable work(db, table);
    transactionJournalRows(db, o, rates, work);
    const auto single = work.take();
    ASSERT_EQ(single.size(), 3u);
    {
        // The run stops at its first line of account 4000, after the lines of 25 and 1000.
        db.exec("UPDATE glm SET Glm_description = 'Revenue' WHERE Glm_account = 4000");
        test::InjectedInsertFailure failure(db, table, "Tmp_desc", "Revenue");
        EXPECT_THROW(transactionJournalRows(db, o, rates, work), Error);
    }
    // Proves that the stopped run did leave rows behind; without them the next run would have
    // nothing to ignore.
    EXPECT_GT(db.scalar("SELECT COUNT(*) FROM " + table).toInt(), 0);
    transactionJournalRows(db, o, rates, work);
    const auto again = work.take();
    ASSERT_EQ(again.size(), single.size());
    for (std::size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(again[i].account, single[i].account);
        EXPECT_EQ(again[i].debit, single[i].debit);
        EXPECT_EQ(again[i].credit, single[i].credit);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + table).toInt(), 0);
}

TEST_F(JournalReports, GeneralJournalByDateJoinsOnTheWholeKey) {
    addAccount25();
    // The two entries share reference and date and differ in period. A join on reference and date
    // alone would pair both headers with all four lines: 8 rows and a debit of 28 instead of 4
    // rows and 14.
    post(0, 0, "GJ1", QDate(2026, 1, 15), {{1000, "10"}, {3000, "-10"}});
    post(0, 1, "GJ1", QDate(2026, 1, 15), {{1000, "4"}, {4000, "-4"}});
    GeneralJournalOptions o;
    o.from = QDate(2026, 1, 1);
    o.to = QDate(2026, 1, 31);
    std::vector<AccountSummaryRow> totals;
    const auto rows = generalJournalByDate(db, o, rates, totals);
    ASSERT_EQ(rows.size(), 4u);
    Currency debit;
    for (const JournalReportRow& r : rows)
        debit += r.debit;
    EXPECT_EQ(debit, money("14"));
    ASSERT_EQ(totals.size(), 3u);
    EXPECT_EQ(totals[0].account, 1000);
    EXPECT_EQ(totals[0].debit, money("14"));
    EXPECT_EQ(rows[0].group == rows[2].group, false);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalReports, GeneralJournalByEntryKeepsThePeriodAndTheYear) {
    addAccount25();
    // This entry is also in period 2, but of the year closed next; only the year span keeps it out
    // of the report.
    post(0, 2, "OLD", QDate(2026, 2, 3), {{1000, "8"}, {3000, "-8"}});
    closeYear(2026);
    post(0, 2, "NEW", QDate(2027, 2, 3), {{25, "5"}, {3000, "-5"}}, QStringLiteral("New entry"));
    post(0, 3, "OTHER", QDate(2027, 3, 3), {{1000, "1"}, {3000, "-1"}});
    GeneralJournalOptions o;
    o.period = "2";
    // Read after the close, so that the span is that of the year NEW is posted in.
    o.year = readYearSpan(db, {});
    JournalWorkTable work(db, table);
    const auto rows = generalJournalByEntry(db, o, rates, work);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].reference, "NEW");
    EXPECT_EQ(rows[0].memo, "New entry");
    EXPECT_EQ(rows[0].description, "Twenty-five"); // the account's, the line has none
    EXPECT_EQ(work.take().size(), 2u);
    // A period box that is not a number selects period 0.
    o.period = "x";
    EXPECT_TRUE(generalJournalByEntry(db, o, rates, work).empty());
}
