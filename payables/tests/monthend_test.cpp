/*
 * Runs the payables month end on seeded open items and checks what it moves, resets and advances.
 * Invoices settled by the closing date leave cap, for caph when history is kept; the suppliers'
 * purchases of the month go back to zero and the period in ctrl moves on by one, except from the
 * last. The tests also cover a failure at the last write, which must undo everything, and two
 * sessions closing the same period. Tests that run the month end repeatedly call seedItems in
 * between, since a run uses up the settled rows.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/periods.h"
#include "payables/monthend.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::payables;

namespace {

const QDate MonthEndDay(2026, 3, 31);

// Suppliers S1 and S2 with their open items, balances that match them and purchases of the
// month. S1: invoice B 100 paid by -60 and -40 (settled), C 50 open, D 70 paid by -70 only in
// April (open at the end of March), E 20 with a credit of -19.996 (0.004 left: it stays open).
// S2: invoice B 30 paid by -30 (settled, the same number as S1's); F 10 paid by -10 in March
// and adjusted by 5 in April (the March rows go, the April row stays).
class PayableMonthEnds : public ::testing::Test {
protected:
    // History is kept and period 3 of 12 is open, so a run has both a place to move rows to and a
    // next period. The purchases start at 125 so that their reset to zero can be seen, and the
    // remote copy is on so that the queue is filled.
    void SetUp() override {
        shared.module.RemoteCopyOn = true;
        db.exec("UPDATE ctrl SET Ctrl_ap_histo = 1, Ctrl_periods = 12, Ctrl_ap_period = 3");
        for (const char* code : {"S1", "S2"})
            db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_mth) "
                    "VALUES (?, ?, 0, 125)",
                    {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code)});
        seedItems();
    }
    // Can be called again between runs: it empties the history as well as the open items, so the
    // counts of a later run start from zero. It does not restore the period or the purchases of
    // the month.
    void seedItems() {
        db.exec("DELETE FROM cap");
        db.exec("DELETE FROM caph");
        item("S1", "B", "1", "100", {2026, 3, 2}, "Paper");
        item("S1", "B", "2", "-60", {2026, 3, 10});
        item("S1", "B", "2", "-40", {2026, 3, 20});
        item("S1", "C", "1", "50", {2026, 3, 3});
        item("S1", "D", "1", "70", {2026, 3, 4});
        item("S1", "D", "2", "-70", {2026, 4, 2});
        item("S1", "E", "1", "20", {2026, 2, 4});
        item("S1", "E", "5", "-19.996", {2026, 3, 6});
        item("S2", "B", "1", "30", {2026, 3, 1});
        item("S2", "B", "2", "-30", {2026, 3, 31});
        item("S2", "F", "1", "10", {2026, 3, 5});
        item("S2", "F", "2", "-10", {2026, 3, 6});
        item("S2", "F", "3", "5", {2026, 4, 1});
        // The balances are taken from the rows just inserted, April's included, so that the books
        // agree before the run: S1 gets 50.004 and S2 gets 5.
        db.exec("UPDATE sup SET Sup_current_bal = (SELECT SUM(Cap_amount) FROM cap WHERE "
                "Cap_supplier = Sup_code)");
    }
    // The reference is made from the amount, R-60 for -60, so a row can be recognised after it has
    // moved. The sort columns hold the codes padded on the left with zeros to ten characters, B as
    // 000000000B.
    void item(const char* supplier, const char* invoice, const char* type, const char* amount,
              const QDate& date, const char* memo = "") {
        db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                "Cap_du_date, Cap_amount, Cap_memo, Cap_user, Cap_SupSort, Cap_InvSort) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'ADMIN', ?, ?)",
                {QString::fromLatin1(supplier), QString::fromLatin1(invoice),
                 QStringLiteral("R%1").arg(amount), date, QString::fromLatin1(type),
                 date.addDays(30), QVariant::fromValue(test::money(amount)),
                 QString::fromLatin1(memo), QString::fromLatin1(supplier).rightJustified(10, '0'),
                 QString::fromLatin1(invoice).rightJustified(10, '0')});
    }
    // The rows of a table as "supplier invoice type amount", in a stable order.
    QStringList rows(const char* table) {
        // Dates order the rows within an invoice, so the two payments on S1's invoice B come out
        // as -60, then -40.
        QSqlQuery q = db.exec(QStringLiteral("SELECT Cap_supplier, Cap_invoice, Cap_type, "
                                             "Cap_amount, Cap_ref, Cap_memo FROM %1 ORDER BY "
                                             "Cap_supplier, Cap_invoice, Cap_date")
                                  .arg(QLatin1String(table)));
        QStringList out;
        // Four decimals are shown because E's credit is -19.996; with two, the 0.004 that keeps it
        // open would be lost. trimmed removes the blank left by an empty memo.
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            Currency::fromVariant(q.value(3)).toString(4), q.value(4).toString(),
                            q.value(5).toString())
                       .trimmed();
        return out;
    }
    int apPeriod() { return db.scalar("SELECT Ctrl_ap_period FROM ctrl").toInt(); }
    QStringList purchasesOfMonth() {
        QSqlQuery q = db.exec("SELECT Sup_purch_mth FROM sup ORDER BY Sup_code");
        QStringList out;
        while (q.next())
            out << Currency::fromVariant(q.value(0)).toString();
        return out;
    }

    // The order of these members matters: C++ builds them as declared, and each later one uses an
    // earlier one. The month end works on the connection company, while the tests seed and read
    // through db.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    Connection company{installation.companyConnection(1)};
    PayableMonthEnd monthEnd{company};
};

// The rows of cap as seedItems leaves them, in the order that rows returns them, for comparison
// after a run that must change nothing.
const QStringList OpenBefore{"S1 B 1 100.0000 R100 Paper",
                             "S1 B 2 -60.0000 R-60",
                             "S1 B 2 -40.0000 R-40",
                             "S1 C 1 50.0000 R50",
                             "S1 D 1 70.0000 R70",
                             "S1 D 2 -70.0000 R-70",
                             "S1 E 1 20.0000 R20",
                             "S1 E 5 -19.9960 R-19.996",
                             "S2 B 1 30.0000 R30",
                             "S2 B 2 -30.0000 R-30",
                             "S2 F 1 10.0000 R10",
                             "S2 F 2 -10.0000 R-10",
                             "S2 F 3 5.0000 R5"};

} // namespace

// Settled is judged by supplier and invoice together, from rows dated up to the closing day. D
// stays because its payment of -70 is from April; E stays with 0.004 left. F's March rows of 10
// and -10 cancel out and go, while its April row of 5 stays.
TEST_F(PayableMonthEnds, SettledInvoicesMoveToTheHistoryAndTheMonthCloses) {
    const PayableMonthEndResult done = monthEnd.run(MonthEndDay);

    EXPECT_EQ(rows("cap"),
              (QStringList{"S1 C 1 50.0000 R50", "S1 D 1 70.0000 R70", "S1 D 2 -70.0000 R-70",
                           "S1 E 1 20.0000 R20", "S1 E 5 -19.9960 R-19.996", "S2 F 3 5.0000 R5"}));
    EXPECT_EQ(rows("caph"),
              (QStringList{"S1 B 1 100.0000 R100 Paper", "S1 B 2 -60.0000 R-60",
                           "S1 B 2 -40.0000 R-40", "S2 B 1 30.0000 R30", "S2 B 2 -30.0000 R-30",
                           "S2 F 1 10.0000 R10", "S2 F 2 -10.0000 R-10"}));
    // The history numbers its rows itself and keeps the other columns.
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT Cap_seq) FROM caph").toInt(), 7);
    EXPECT_EQ(db.scalar("SELECT Cap_InvSort FROM caph WHERE Cap_invoice = 'B' AND Cap_supplier = "
                        "'S2' AND Cap_type = '1'")
                  .toString(),
              "000000000B");
    // Seven rows: three of S1's invoice B, two of S2's invoice B and the two March rows of F.
    EXPECT_EQ(done.removedItems, 7);
    EXPECT_EQ(done.suppliers, 2);
    EXPECT_EQ(done.period, 4);
    EXPECT_FALSE(done.endOfYear);
    EXPECT_EQ(apPeriod(), 4);
    EXPECT_EQ(purchasesOfMonth(), (QStringList{"0.00", "0.00"}));
    // One queue entry stands for the reset of the supplier table, not one for each of the two
    // suppliers.
    EXPECT_EQ(test::queuedRemoteChanges(shared), QStringList{"sup 0 ap11eom"});
    EXPECT_TRUE(test::checkPayableInvariants(db));
}

// Many settled rows: every one goes to the history once, the open ones stay.
TEST_F(PayableMonthEnds, ManySettledInvoicesMoveToTheHistoryOnce) {
    // 380 invoices of two rows each make 760 rows, shared between S1 and S2 by turns. Each pair is
    // 7.25 and -7.25, so the seeded supplier balances still match the items, and the days run from
    // 1 to 28 March, all before the closing day.
    constexpr int Invoices = 380;
    QList<QVariantList> items;
    for (int i = 0; i < Invoices; ++i)
        for (const char* amount : {"7.25", "-7.25"})
            items << QVariantList{QStringLiteral("S%1").arg(1 + i % 2),
                                  QStringLiteral("M%1").arg(i),
                                  QStringLiteral("R%1").arg(i),
                                  QDate(2026, 3, 1 + i % 28),
                                  QString::fromLatin1(amount[0] == '-' ? "2" : "1"),
                                  QVariant::fromValue(test::money(amount))};
    db.insertRows("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                  "Cap_amount)",
                  items);
    const PayableMonthEndResult done = monthEnd.run(MonthEndDay);
    // The 760 new rows and the 7 settled ones of the seed make 767; the seed's 6 open rows remain.
    EXPECT_EQ(done.removedItems, 2 * Invoices + 7);
    EXPECT_EQ(rows("cap").size(), 6);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caph WHERE Cap_invoice LIKE 'M%'").toInt(),
              2 * Invoices);
    // The two rows of an invoice share a reference, so 760 rows with 380 different references show
    // that no invoice is missing from the history.
    EXPECT_EQ(
        db.scalar("SELECT COUNT(DISTINCT Cap_ref) FROM caph WHERE Cap_invoice LIKE 'M%'").toInt(),
        Invoices);
    EXPECT_TRUE(test::checkPayableInvariants(db));
}

TEST_F(PayableMonthEnds, WithoutHistoryAndAtTheLastPeriod) {
    // Each case: history kept, period before, period after.
    struct Case {
        bool history;
        int before;
        int after;
    };
    // Without history the settled rows are deleted from cap and caph stays empty. Period 12 is the
    // last: the items are still cleared, but the period stays at 12 and the result reports the end
    // of the year.
    for (const Case c : {Case{false, 5, 6}, Case{true, 12, 12}, Case{false, 12, 12}}) {
        SCOPED_TRACE(
            QStringLiteral("history %1 period %2").arg(c.history).arg(c.before).toStdString());
        db.exec("UPDATE ctrl SET Ctrl_ap_histo = ?, Ctrl_ap_period = ?",
                {c.history ? 1 : 0, c.before});
        const PayableMonthEndResult done = monthEnd.run(MonthEndDay);
        EXPECT_EQ(rows("cap").size(), 6);
        EXPECT_EQ(rows("caph").size(), c.history ? 7 : 0);
        EXPECT_EQ(apPeriod(), c.after);
        EXPECT_EQ(done.endOfYear, c.before == 12);
        EXPECT_TRUE(test::checkPayableInvariants(db));
        // Puts the settled rows back and empties the history for the next case, which sets its own
        // period and history flag.
        seedItems();
    }
}

TEST_F(PayableMonthEnds, AFailureLeavesTheBooksAsTheyWere) {
    // The period is the last write: a refusal there undoes the moves, the suppliers and the queue.
    test::InjectedUpdateFailure failure(db, "ctrl", "Ctrl_ap_period", "4");
    // The failure waits for the value 4, the period after the 3 that SetUp left, so it strikes
    // when the month end writes the new period.
    EXPECT_THROW(monthEnd.run(MonthEndDay), Error);

    // Compares references and memos as well as amounts, so rows that came back altered would also
    // be noticed.
    EXPECT_EQ(rows("cap"), OpenBefore);
    EXPECT_TRUE(rows("caph").isEmpty());
    EXPECT_EQ(purchasesOfMonth(), (QStringList{"125.00", "125.00"}));
    EXPECT_EQ(apPeriod(), 3);
    EXPECT_TRUE(test::queuedRemoteChanges(shared).isEmpty());
    EXPECT_TRUE(test::checkPayableInvariants(db));
}

// Two workstations close the same month at once: the period moves on once, the settled
// invoices go to the history once, and the later month end is refused with a message.
TEST_F(PayableMonthEnds, TwoMonthEndsOfOnePeriodAdvanceItOnce) {
    const int rounds = test::concurrencyRounds(100);
    int period = 0;
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            // Runs through 1 to 10, so the next period is at most 11 and the month end never
            // starts at period 12, where the period would not move on. The sides read this
            // variable by reference and so get the round's value.
            period = 1 + round % 10;
            db.exec("UPDATE ctrl SET Ctrl_ap_period = ?", {period});
            seedItems();
        },
        [&](int) -> test::TwoSessions::Step {
            // Each side gets a connection of its own; two month ends on one connection would not
            // be two sessions. The step holds it through the shared pointer, which keeps it open
            // as long as the step exists. Passing period states which month is to be closed, so
            // the side that comes second is refused instead of closing the following month.
            auto company = std::make_shared<Connection>(installation.companyConnection(1));
            return [company, &period](int) { PayableMonthEnd(*company).run(MonthEndDay, period); };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(db.scalar("SELECT Ctrl_ap_period FROM ctrl").toInt(), period + 1);
            // Exactly one side may succeed. Two successes would have closed two months, and none
            // would have left the month open.
            EXPECT_EQ(int(outcome[0].done()) + int(outcome[1].done()), 1);
            for (const test::SideOutcome& side : outcome)
                EXPECT_TRUE(side.done() || side.refusal->contains("closed period"))
                    << side.refusal->toStdString();
            // B of S1 (3 rows), B of S2 (2), F of S2's March rows (2): once each.
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM caph").toInt(), 7);
            // The full check of the books is made in every tenth round; the other rounds rely on
            // the counts above.
            if (round % 10 == 0) {
                EXPECT_TRUE(test::checkPayableInvariants(db));
            }
        });
}
