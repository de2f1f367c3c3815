/*
 * Checks the receivables month end against a real company database: invoices settled up to a given
 * day leave the open items, monthly sales are reset and the period moves on. Each test posts items
 * through OpenItemWriter, calls runMonthEnd, and compares the remaining rows, the history, the
 * totals and the remote queue with what it expects. The remaining tests cover amounts under a
 * cent, a failure halfway, and two sessions closing one period at the same moment. The fixture's
 * connection belongs to the session's module, so changes made through it are queued for the remote
 * copy.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "platform/error.h"
#include "receivables/monthend.h"
#include "receivables/openitems.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/twosessions.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Two clients with monthly sales and one salesrep, on the session's module with the remote
// copy on; the company keeps the history of removed items and is in period 11 of 12.
class ReceivableMonthEnd : public ::testing::Test {
protected:
    void SetUp() override {
        shared.module.RemoteCopyOn = true;
        for (const char* code : {"C1", "C2"})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth) "
                    "VALUES (?, 'Client', 0, 75)",
                    {QString::fromLatin1(code)});
        // Together with the two clients at 75 each, this makes the starting totals 150.00 and
        // 40.00.
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_vente_mois) VALUES "
                "('R1', 'Ann', 0, 40)");
        settings(11, 12, true);
    }
    // Overwrites the period, the number of periods and the history switch, so a test can also call
    // it again between two month ends.
    void settings(int period, int periods, bool history) {
        db.exec("UPDATE ctrl SET Ctrl_ar_period = ?, Ctrl_periods = ?, Ctrl_ar_histo = ?",
                {period, periods, history});
    }
    // The amount must be text that Currency::parse accepts, because the result is dereferenced at
    // once. Its sign chooses the type: "-100.00" becomes a payment, "100.00" an invoice. The
    // reference is set to the invoice number, and the client's balance moves with the item.
    void post(const char* client, const char* invoice, const QDate& date, const char* amount) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(invoice);
        i.ref = i.invoice;
        i.date = date;
        i.dueDate = date.addDays(30);
        i.amount = *Currency::parse(QString::fromLatin1(amount));
        i.type = QString::fromLatin1(amount[0] == '-' ? CarType::Payment : CarType::Invoice);
        OpenItemWriter writer(db, QStringLiteral("CLERK"), 1);
        writer.prepare(i.client);
        writer.post({i});
    }
    // The rows of a table as "client invoice date amount", in that order.
    QStringList items(const char* table) {
        // A table name cannot be bound as a parameter, so it is put into the text. The same query
        // serves car and carh because both have these columns.
        QSqlQuery q = db.exec(QStringLiteral("SELECT Car_client, Car_invoice, Car_date, Car_amount "
                                             "FROM %1 ORDER BY Car_client, Car_invoice, Car_date")
                                  .arg(QLatin1String(table)));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.value(0).toString(), q.value(1).toString(),
                            q.value(2).toDate().toString(Qt::ISODate),
                            Currency::fromVariant(q.value(3)).toString());
        return out;
    }
    // Gives the clients' monthly sales, the salesreps' monthly sales, the period and the number of
    // queued month-end rows, in that order. Before a month end that reads "150.00 40.00 11 0".
    QString totals() {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(Currency::fromVariant(db.scalar("SELECT SUM(Cli_sales_mth) FROM cli")).toString(),
                 Currency::fromVariant(db.scalar("SELECT SUM(Slsm_vente_mois) FROM slsm"))
                     .toString(),
                 db.scalar("SELECT Ctrl_ar_period FROM ctrl").toString(),
                 QString::number(queued().size()));
    }
    // The items posted by a test are queued as well. The filter drops those and keeps what the
    // month end queues: the rows marked ar11eom and the "car 2" rows for removed invoices.
    QStringList queued() {
        QStringList rows = test::queuedRemoteChanges(shared);
        rows.removeIf(
            [](const QString& r) { return !r.contains("ar11eom") && !r.startsWith("car 2"); });
        return rows;
    }
    // Run after each month end, since removing items and resetting totals must leave receivables
    // and ledger consistent.
    void expectBooksSound() {
        EXPECT_TRUE(test::checkReceivableInvariants(db));
        EXPECT_TRUE(test::checkLedgerInvariants(db));
    }

    // The order of these members matters: shared is built from installation and db refers into
    // shared, so each needs the one above it to exist first and to be destroyed after it.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    const QDate may5{2026, 5, 5}, may20{2026, 5, 20}, may31{2026, 5, 31};
};

} // namespace

TEST_F(ReceivableMonthEnd, SettledInvoicesUpToTheDayLeaveIntoTheHistory) {
    post("C1", "1001", may5, "100.00");
    post("C1", "1001", may20, "-100.00");
    post("C1", "1001", QDate(2026, 6, 3), "30.00"); // after the day: neither counted nor removed
    post("C1", "1002", may5, "50.00");              // +50 and -50 in two invoices both stay
    post("C1", "1003", may5, "-50.00");
    post("C2", "1004", may5, "10.00"); // -0.01 stays open
    post("C2", "1004", may20, "-10.01");
    post("C2", "1005", QDate(2026, 4, 1), "20.00"); // settled in another client
    post("C2", "1005", may5, "-20.00");

    const MonthEndResult r = runMonthEnd(db, may31);
    // Settled are C1 1001 (100.00 - 100.00) and C2 1005 (20.00 - 20.00). Each has two rows up to
    // the day, so four of the nine posted rows go and five stay.
    EXPECT_EQ(r.settledInvoices, 2);
    EXPECT_EQ(r.removedItems, 4);
    EXPECT_EQ(r.period, 12);
    EXPECT_EQ(items("car"), (QStringList{"C1 1001 2026-06-03 30.00", "C1 1002 2026-05-05 50.00",
                                         "C1 1003 2026-05-05 -50.00", "C2 1004 2026-05-05 10.00",
                                         "C2 1004 2026-05-20 -10.01"}));
    EXPECT_EQ(items("carh"),
              (QStringList{"C1 1001 2026-05-05 100.00", "C1 1001 2026-05-20 -100.00",
                           "C2 1005 2026-04-01 20.00", "C2 1005 2026-05-05 -20.00"}));
    // One entry stands for a removed invoice, not for each of its rows: four rows make two car
    // entries. The resets of cli and slsm add one entry each.
    EXPECT_EQ(queued(),
              (QStringList{"car 2 C1,1001", "car 2 C2,1005", "cli 0 ar11eom", "slsm 0 ar11eom"}));
    EXPECT_EQ(totals(), "0.00 0.00 12 4");
    expectBooksSound();

    // At the last period the period stays; nothing more is settled.
    const MonthEndResult again = runMonthEnd(db, may31);
    // The 30.00 of 3 June is still after the day, and no other remaining invoice adds up to zero.
    EXPECT_EQ(again.settledInvoices, 0);
    EXPECT_EQ(again.period, 12);
    expectBooksSound();
}

TEST_F(ReceivableMonthEnd, TheDayDecidesAndTheHistoryIsOptional) {
    post("C1", "1001", may5, "100.00");
    post("C1", "1001", may20, "-100.00");
    // On 19 May the invoice still owes 100.00.
    EXPECT_EQ(runMonthEnd(db, QDate(2026, 5, 19)).settledInvoices, 0);
    EXPECT_EQ(items("car").size(), 2);
    // The 2 counts the reset entries of cli and slsm alone; no invoice left, so no car entry was
    // queued. The period still went from 11 to 12.
    EXPECT_EQ(totals(), "0.00 0.00 12 2"); // the resets run all the same
    // Without history the settled rows go and carh stays empty.
    settings(3, 12, false);
    const MonthEndResult r = runMonthEnd(db, may31);
    EXPECT_EQ(r.removedItems, 2);
    EXPECT_EQ(r.period, 4);
    EXPECT_TRUE(items("car").isEmpty());
    EXPECT_TRUE(items("carh").isEmpty());
    expectBooksSound();
}

TEST_F(ReceivableMonthEnd, AGroupSettledByLessThanACentKeepsTheBalanceEqualToItsItems) {
    post("C1", "1001", may5, "100.00");
    // Inserted past the writer, so the client's balance does not follow and is set by hand below:
    // 100.00 - 99.995 = 0.005, less than a cent and therefore settled.
    db.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_amount) "
            "VALUES ('C1', '1001', 'P1', ?, '2', -99.995)",
            {may20});
    db.exec("UPDATE cli SET Cli_current_bal = 0.005 WHERE Cli_code = 'C1'");
    EXPECT_EQ(runMonthEnd(db, may31).removedItems, 2);
    EXPECT_TRUE(items("car").isEmpty());
    // The 0.005 has to leave the client's balance together with the two rows. Left behind, it
    // would differ from the sum of the client's items, which is now nothing.
    expectBooksSound();
}

TEST_F(ReceivableMonthEnd, AFailureInTheMiddleLeavesEverythingAsItWas) {
    post("C1", "1001", may5, "100.00");
    post("C1", "1001", may20, "-100.00");
    post("C2", "1005", may5, "20.00");
    post("C2", "1005", may20, "-20.00");
    const QStringList before = items("car");
    const QStringList queuedBefore = queued();
    {
        // The second group's history copy is refused after the first group has gone.
        test::InjectedInsertFailure failure(db, "carh", "Car_client", "C2");
        // The fault ends with this block, so the month end repeated further down runs without it.
        EXPECT_THROW(runMonthEnd(db, may31), Error);
    }
    EXPECT_EQ(items("car"), before);
    EXPECT_TRUE(items("carh").isEmpty());
    EXPECT_EQ(queued(), queuedBefore);
    // These are the starting values: 75 for each of two clients, 40 for the salesrep, period 11
    // and nothing queued. The removal of the first invoice was undone too.
    EXPECT_EQ(totals(), "150.00 40.00 11 0");
    expectBooksSound();
    // The same month end then runs.
    EXPECT_EQ(runMonthEnd(db, may31).settledInvoices, 2);
    EXPECT_EQ(totals(), "0.00 0.00 12 4");
    expectBooksSound();
}

// Two workstations close the same month at once: the period moves on once, the settled
// invoice goes to the history once, and the later month end is refused with a message.
TEST_F(ReceivableMonthEnd, TwoMonthEndsOfOnePeriodAdvanceItOnce) {
    const int rounds = test::concurrencyRounds(100);
    const QDate day(2026, 3, 31);
    int period = 0;
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            // Runs through 1 to 10, so the next period is at most 11. At 12 of 12 the period would
            // stay where it is and the check for period + 1 would fail.
            period = 1 + round % 10;
            settings(period, 12, true);
            const QByteArray invoice = "I" + QByteArray::number(round);
            post("C1", invoice.constData(), day, "100");
            post("C1", invoice.constData(), day, "-100");
        },
        [&](int) -> test::TwoSessions::Step {
            // Each session works on a connection of its own. The step holds it through the shared
            // pointer, so it lives as long as the step does.
            auto company = std::make_shared<Connection>(installation.companyConnection(1));
            // The period is captured by reference, because the preparation sets it anew each
            // round. Passing it along says which period is to be closed: the later session finds
            // the company already one further and is refused.
            return [company, &period](int) { runMonthEnd(*company, QDate(2026, 3, 31), period); };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(db.scalar("SELECT Ctrl_ar_period FROM ctrl").toInt(), period + 1);
            // Exactly one side may finish. Two would mean the period was closed twice, none that
            // the sessions blocked each other.
            EXPECT_EQ(int(outcome[0].done()) + int(outcome[1].done()), 1);
            for (const test::SideOutcome& side : outcome)
                EXPECT_TRUE(side.done() || side.refusal->contains("closed period"))
                    << side.refusal->toStdString();
            const QString invoice = QStringLiteral("I%1").arg(round);
            // Two rows, the invoice and its payment; four would mean that both sessions had copied
            // them.
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM carh WHERE Car_invoice = ?", {invoice}).toInt(),
                      2);
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_invoice = ?", {invoice}).toInt(),
                      0);
            if (round % 10 == 0) {
                EXPECT_TRUE(test::checkReceivableInvariants(db));
            }
        });
}
