/*
 * Runs interest charging, its reversal and the month end against a company database and checks
 * what they leave in the open items, the ledger and the client totals. The fixture adds clients
 * and posts items through the open item writer, so balances and sales totals move as they would
 * for a sale. The tests then call charge and reverse with a client list, a date and, for charges,
 * a yearly rate in percent, and read the resulting rows back by SQL. Further tests compare the
 * statement's interest with the posted charge, break a pass in the middle and try the client
 * selection for each purpose.
 */
#include "foundation/connection.h"
#include "foundation/periods.h"
#include "platform/error.h"
#include "receivables/ar08_report.h"
#include "receivables/monthend.h"
#include "receivables/openitems.h"
#include "receivables/statements.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The date falls in period 5: the first test expects that period on the journal entry, and a later
// one deletes the period to have this date refused.
const QDate PrintDate(2026, 5, 15);

// Home-currency clients A001, B002, C003 and D004 (currency 1, receivable 1210), each with an
// open item as the tests add them; interest revenue 4200 and date-sensitive periods.
class InterestPassesTest : public ::testing::Test {
protected:
    // Balances and sales totals start at zero, so what a test finds in them came from the items it
    // posted and the passes it ran.
    void SetUp() override {
        // A pass needs the revenue account: the refusal test sets Ctrl_InterestRevAcc to 0 and
        // expects an error.
        db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25, "
                "Ctrl_ar_curr2 = 1210, Ctrl_InterestRevAcc = 4200");
        if (db.scalar("SELECT COUNT(*) FROM glm WHERE Glm_account = 1210").toInt() == 0)
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) "
                    "VALUES (1210, 'Receivable USD', 'A')");
        // B002 alone has territory S and D004 alone has currency 1, which lets the selection test
        // tell them from the others.
        for (auto [code, currency, territory] :
             {std::tuple{"A001", 0, "N"}, {"B002", 0, "S"}, {"C003", 0, "N"}, {"D004", 1, "N"}})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth, "
                    "Cli_sales_ytd, Cli_currency, Cli_terr, Cli_Inactive) "
                    "VALUES (?, ?, 0, 0, 0, ?, ?, 0)",
                    {QString::fromLatin1(code), QStringLiteral("Client %1").arg(code), currency,
                     QString::fromLatin1(territory)});
    }
    // An open item posted as a sale would post it (balance and sales totals with it).
    void item(const char* client, const char* invoice, const char* amount, const QDate& due,
              const char* type = "1", const char* ref = "", const QDate& date = {}) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(invoice);
        i.ref = QString::fromLatin1(ref);
        i.type = QString::fromLatin1(type);
        // Without a date the item is dated 30 days before it is due, so one due on 15 April 2026
        // is dated 16 March.
        i.date = date.isValid() ? date : due.addDays(-30);
        i.dueDate = due;
        i.amount = test::money(amount);
        OpenItemWriter writer(db, "ADMIN", 1);
        // The tests compare the month and year sales too, so the item has to raise them along with
        // the balance: 1000.00 posted here is part of the 1014.79 expected after the first charge.
        writer.setMovesSalesTotals(true);
        writer.post({i});
    }
    // The interest purpose selects differently from a report or a print: with default settings it
    // also takes in inactive clients and those who owe nothing.
    std::vector<StatementClient> clients(StatementSelection s = {}) {
        return statementClients(db, s, StatementPurpose::Interest);
    }
    // The column goes into the SQL text because a bound value cannot stand for a name; the client
    // code is bound as usual.
    Currency clientValue(const char* column, const char* client = "A001") {
        return Currency::fromVariant(
            db.scalar(QStringLiteral("SELECT %1 FROM cli WHERE Cli_code = ?").arg(column),
                      {QString::fromLatin1(client)}));
    }
    int count(const char* table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // The books are sound and every client's balance is the sum of its open items.
    void expectBooksSound() {
        // The stored balance is compared with a fresh sum of the items, so a pass that changes one
        // without the other fails here. Each client code is streamed so that the failure names the
        // client.
        EXPECT_TRUE(test::checkLedgerInvariants(db));
        EXPECT_TRUE(test::checkReceivableInvariants(db));
        for (const char* c : {"A001", "B002", "C003", "D004"})
            EXPECT_EQ(clientValue("Cli_current_bal", c),
                      clientBalanceFromItems(db, QString::fromLatin1(c)))
                << c;
    }

    // The order of these members matters. They are built from top to bottom, and each of the later
    // ones uses one above it: the module the installation, the connection the module, the passes
    // the connection.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    InterestPasses passes{db, "ADMIN", 1};
};

// Follows one charge through each place it leaves a mark, then does the same for its reversal and
// for the charge that replaces it.
TEST_F(InterestPassesTest, ChargesOverdueInterestThenReversesAndChargesAgainNextDay) {
    item("A001", "1001", "1000", PrintDate.addDays(-30));
    InterestOutcome first = passes.charge(clients(), PrintDate, 18);
    EXPECT_EQ(first.charges, 1);
    EXPECT_EQ(first.charged, test::money("14.79")); // 1000 x 0.18 / 365 x 30 = 14.794

    QSqlQuery c = db.exec("SELECT Car_invoice, Car_type, Car_amount, Car_InterestRecord, "
                          "Car_date, Car_du_date, Car_memo FROM car WHERE Car_InterestRecord = 1");
    ASSERT_TRUE(c.next());
    // The number of the charge is also the reference of its journal entry, which is how the ledger
    // queries below find it.
    const QString charge = c.value(0).toString();
    EXPECT_EQ(charge, "i000000001");
    EXPECT_EQ(c.value(1).toString(), "1");
    EXPECT_EQ(Currency::fromVariant(c.value(2)), test::money("14.79"));
    // The charge is dated and due on the print date itself, with no payment term added.
    EXPECT_EQ(dateOf(c.value(4)), PrintDate);
    EXPECT_EQ(dateOf(c.value(5)), PrintDate);
    EXPECT_EQ(c.value(6).toString(), "Interest charges Client A001");

    QSqlQuery h = db.exec("SELECT Tjlh_journal, Tjlh_period, Tjlh_tot_debit FROM tjlh "
                          "WHERE Tjlh_reference = ?",
                          {charge});
    ASSERT_TRUE(h.next());
    // Journal 1 takes the charge of a client with currency 0; a client with currency 1 goes to
    // journal 12, as a later test checks.
    EXPECT_EQ(h.value(0).toInt(), 1);
    EXPECT_EQ(h.value(1).toInt(), 5);
    EXPECT_EQ(Currency::fromVariant(h.value(2)), test::money("14.79"));
    QSqlQuery l = db.exec("SELECT Tjld_account, Tjld_debit, Tjld_credit FROM tjld "
                          "WHERE Tjld_reference = ? ORDER BY Tjld_account",
                          {charge});
    // Sorting by account fixes the sequence of the two lines: the debit to receivable 1200, then
    // the credit to revenue 4200.
    ASSERT_TRUE(l.next());
    EXPECT_EQ(l.value(0).toInt(), 1200);
    EXPECT_EQ(Currency::fromVariant(l.value(1)), test::money("14.79"));
    ASSERT_TRUE(l.next());
    EXPECT_EQ(l.value(0).toInt(), 4200);
    EXPECT_EQ(Currency::fromVariant(l.value(2)), test::money("14.79"));
    // The charge counts as a sale as well as a debt, so all three columns show 1000.00 + 14.79.
    for (const char* column : {"Cli_current_bal", "Cli_sales_mth", "Cli_sales_ytd"})
        EXPECT_EQ(clientValue(column), test::money("1014.79")) << column;
    expectBooksSound();

    // The next day the unpaid charge is taken back and interest charged anew for 31 days.
    const QDate next = PrintDate.addDays(1);
    InterestOutcome reversal = passes.reverse(clients(), next);
    EXPECT_EQ(reversal.reversals, 1);
    QSqlQuery r = db.exec("SELECT Car_invoice, Car_ref, Car_type, Car_amount FROM car "
                          "WHERE Car_type = '5'");
    ASSERT_TRUE(r.next());
    // The reversal stays under the invoice number of the charge and has its own r number as the
    // reference, so the two rows of that invoice add up to zero.
    EXPECT_EQ(r.value(0).toString(), charge);
    EXPECT_EQ(r.value(1).toString(), "r000000001");
    EXPECT_EQ(Currency::fromVariant(r.value(3)), test::money("-14.79"));
    QSqlQuery rl = db.exec("SELECT Tjld_account, Tjld_debit, Tjld_credit FROM tjld "
                           "WHERE Tjld_reference = 'r000000001' ORDER BY Tjld_account");
    // The sides are swapped against the charge: 1200 is credited and the second account debited.
    ASSERT_TRUE(rl.next());
    EXPECT_EQ(rl.value(0).toInt(), 1200);
    EXPECT_EQ(Currency::fromVariant(rl.value(2)), test::money("14.79"));
    ASSERT_TRUE(rl.next());
    EXPECT_EQ(Currency::fromVariant(rl.value(1)), test::money("14.79"));

    InterestOutcome second = passes.charge(clients(), next, 18);
    EXPECT_EQ(second.charged, test::money("15.29")); // 31 days: 15.288
    EXPECT_EQ(db.scalar("SELECT Car_invoice FROM car WHERE Car_amount = 15.29").toString(),
              "i000000002");
    // 1000.00 + 14.79 - 14.79 + 15.29 = 1015.29. The sales total ends the same, so the reversal
    // has to lower sales too.
    EXPECT_EQ(clientValue("Cli_current_bal"), test::money("1015.29"));
    EXPECT_EQ(clientValue("Cli_sales_ytd"), test::money("1015.29"));
    // A second reversal run finds nothing more to take back than the new charge.
    EXPECT_EQ(passes.reverse(clients(), next).reversed, test::money("15.29"));
    // The run just before took back the only unpaid charge, so repeating it on the same day must
    // change nothing.
    EXPECT_EQ(passes.reverse(clients(), next).reversals, 0);
    expectBooksSound();
}

// The interest a statement prints for each client is the charge the pass posts.
Currency statementInterest(Connection& db, const std::vector<StatementClient>& clients,
                           const char* client, const QDate& printDate) {
    StatementOptions o;
    o.printDate = QDateTime(printDate, QTime(10, 0));
    // This has to be the rate the tests pass to charge, or the printed and posted amounts could
    // not agree.
    o.ratePercent = 18;
    Currency total;
    // The lines of all the clients passed in come back together, so those of other clients are
    // skipped and the rest added up.
    for (const StatementLine& l : statementLines(db, clients, o, 50))
        if (l.client == QLatin1String(client))
            total += l.interest;
    return total;
}

// A client who paid 5.00 of a 14.79 charge: the next day the unpaid 9.79 is taken back and
// the 31 days (15.29) are charged less the 5.00 already paid for them, so 15.29 is charged in
// all. A payment dated after the print date does not lower the interest up to it, and a
// half cent (1,001.25 at 18 % for 73 days = 36.045) is charged up. The statement prints
// each charge.
TEST_F(InterestPassesTest, NoDayIsChargedTwiceAndTheStatementPrintsTheCharge) {
    item("A001", "1001", "1000", PrintDate.addDays(-30));
    EXPECT_EQ(passes.charge(clients(), PrintDate, 18).charged, test::money("14.79"));
    // The payment is booked under the number of the charge and not under invoice 1001, so it
    // leaves 14.79 - 5.00 = 9.79 of the charge open.
    item("A001", "i000000001", "-5", PrintDate, "2", "P1", PrintDate);
    // The charge runs one day after the print date, which makes 73 days, a fifth of 365: 180.225
    // of yearly interest divided by 5 ends on exactly half a cent.
    item("B002", "5001", "1001.25", PrintDate.addDays(-72));
    item("C003", "6001", "1000", PrintDate.addDays(-29));
    // Dated 20 May, while the charge runs on 16 May, so the interest is still due on the full
    // 1000.00 for 30 days.
    item("C003", "6001", "-400", PrintDate.addDays(-29), "2", "P2", PrintDate.addDays(5));

    const QDate next = PrintDate.addDays(1);
    EXPECT_EQ(passes.reverse(clients(), next).reversed, test::money("9.79"));
    const std::vector<StatementClient> all = clients();
    // The statement amounts are read before the charge is posted, so both are worked out from the
    // same open items.
    const Currency printedA = statementInterest(db, all, "A001", next);
    const Currency printedB = statementInterest(db, all, "B002", next);
    const Currency printedC = statementInterest(db, all, "C003", next);
    // A001 owes 15.29 - 5.00 = 10.29, and the three clients together 61.13.
    EXPECT_EQ(passes.charge(all, next, 18).charged, test::money("10.29") + test::money("36.05") +
                                                        test::money("14.79"));
    const auto charged = [&](const char* client) {
        return Currency::fromVariant(
            db.scalar("SELECT SUM(Car_amount) FROM car WHERE Car_InterestRecord = 1 AND "
                      "Car_client = ?",
                      {QString::fromLatin1(client)}));
    };
    // 14.79 charged, 9.79 taken back and 10.29 charged again make 15.29. The reversal row
    // therefore has to carry the interest mark, while the payment row must not.
    EXPECT_EQ(charged("A001"), test::money("15.29"));
    EXPECT_EQ(charged("B002"), test::money("36.05"));
    EXPECT_EQ(charged("C003"), test::money("14.79"));
    EXPECT_EQ(printedA, test::money("10.29"));
    EXPECT_EQ(printedB, test::money("36.05"));
    EXPECT_EQ(printedC, test::money("14.79"));
    expectBooksSound();
}

// What a client paid of an interest charge is remembered across month ends: the settled
// charge stays in the open items while the invoice it charged is owed, so every later charge
// takes it off and no day is charged twice; it leaves with the invoice.
TEST_F(InterestPassesTest, NoDayIsChargedTwiceAcrossMonthEnds) {
    item("A001", "1001", "1000", PrintDate.addDays(-30));
    EXPECT_EQ(passes.charge(clients(), PrintDate, 18).charged, test::money("14.79"));
    item("A001", "i000000001", "-5", PrintDate, "2", "P1", PrintDate);
    // What the client was charged in all: the interest revenue, charges less reversals.
    const auto charged = [&] {
        // The ledger is read here because the month end removes settled rows from car. COALESCE
        // turns an empty side into zero, as the difference would otherwise be null.
        return Currency::fromVariant(db.scalar(
            "SELECT SUM(COALESCE(Tjld_credit, 0) - COALESCE(Tjld_debit, 0)) FROM tjld WHERE "
            "Tjld_account = 4200"));
    };
    // Each cycle: the unpaid interest taken back, the month end, interest charged anew for
    // the days since the due date, less the 5.00 paid.
    const struct {
        int days;
        const char* total; // the interest of the days overdue, charged once
    } cycles[] = {{31, "15.29"}, {61, "30.08"}, {92, "45.37"}};
    for (const auto& c : cycles) {
        SCOPED_TRACE(c.days);
        // The invoice fell due 30 days before the print date, so 31, 61 and 92 days give runs on
        // 16 May, 15 June and 16 July 2026.
        const QDate day = PrintDate.addDays(c.days - 30);
        // Reversing first means the month end finds the previous charge settled; charging last
        // leaves one unpaid charge for the next cycle to take back.
        passes.reverse(clients(), day);
        runMonthEnd(db, day);
        // The three rows are the charge of 14.79, the payment of 5.00 and the reversal of 9.79.
        // They add up to zero and still have to survive the month end.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_invoice = 'i000000001'").toInt(),
                  3)
            << "the paid part of the first charge stays while the invoice is owed";
        passes.charge(clients(), day, 18);
        // In the second cycle 10.29 is taken back and 25.08 charged, which moves the revenue from
        // 15.29 to 30.08.
        EXPECT_EQ(charged(), test::money(c.total));
        // One calculation over all the days gives the same total, so splitting the time into
        // cycles must add no rounding difference.
        EXPECT_EQ(interestOf(test::money("1000"), 18, c.days), test::money(c.total));
        expectBooksSound();
    }
    // The invoice and the last charge paid: the next month end takes every group away.
    const QDate last = PrintDate.addDays(62);
    item("A001", "1001", "-1000", last, "2", "P2", last);
    // Earlier charges are reversed and add nothing, so the sum is what the last one still owes:
    // 45.37 - 5.00 = 40.37.
    const Currency due = Currency::fromVariant(db.scalar(
        "SELECT SUM(Car_amount) FROM car WHERE Car_client = 'A001' AND Car_invoice <> '1001' "
        "AND Car_invoice <> 'i000000001'"));
    // The first charge and the three cycles took one number each, so the last is the fourth. The
    // temporary byte array lives until the call ends, which keeps the pointer valid.
    item("A001", "i000000004", (-due).toString().toLatin1().constData(), last, "2", "P3", last);
    runMonthEnd(db, last);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_client = 'A001'").toInt(), 0);
    expectBooksSound();
}

// One pass meets every kind of item. A type 4 item bears interest when its reference is its own
// invoice number, as with D77, but not when it names another, as with X9.
TEST_F(InterestPassesTest, OnlyOverdueInvoicesAndLoneDebitNotesBearInterest) {
    const QDate yesterday = PrintDate.addDays(-1);
    item("A001", "2001", "1000", yesterday);             // 0.49
    item("A001", "2002", "500", PrintDate);              // not overdue
    item("A001", "2003", "300", yesterday, "4", "X9");   // note of another invoice
    item("B002", "D77", "1000", yesterday, "4", "D77");  // a lone debit note: 0.49
    item("C003", "3001", "100", yesterday.addDays(-99)); // paid in full
    item("C003", "3001", "-100", yesterday, "2", "P1");
    // Ten days overdue: 2000 x 0.18 / 365 x 10 = 9.863.
    item("D004", "4001", "2000", yesterday.addDays(-9)); // currency 1: 9.86
    item("D004", "4002", "500", PrintDate.addDays(10), "1", "", PrintDate.addDays(1)); // later
    const InterestOutcome o = passes.charge(clients(), PrintDate, 18);
    EXPECT_EQ(o.charges, 3);
    QSqlQuery q = db.exec("SELECT Car_client, Car_amount FROM car WHERE Car_InterestRecord = 1 "
                          "ORDER BY Car_client");
    QStringList charged;
    while (q.next())
        charged << q.value(0).toString() + " " + Currency::fromVariant(q.value(1)).toString();
    EXPECT_EQ(charged, QStringList({"A001 0.49", "B002 0.49", "D004 9.86"}));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh t JOIN car c ON c.Car_invoice = "
                        "t.Tjlh_reference WHERE c.Car_client = 'D004' AND c.Car_InterestRecord = 1")
                  .toInt(),
              12); // the foreign sales journal of currency 1
    // The single line is the receivable side of the charge to D004; the items posted by the
    // fixture write no ledger lines.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_account = 1210").toInt(), 1);
    expectBooksSound();
}

// B002 owes 100.00 on invoice 2001 but has a credit of 1500.00 on N1, so it stands at -1400.00 and
// is charged nothing although 2001 is ten days overdue.
TEST_F(InterestPassesTest, AnInvoiceOfSeveralRowsAndCreditsBelowZeroChargeNoMoreThanOwed) {
    const QDate due = PrintDate.addDays(-10);
    item("A001", "1005", "600", due);
    item("A001", "1005", "400", due); // the same invoice: interest once, on 1000
    item("B002", "2001", "100", due);
    item("B002", "N1", "500", due, "4", "N1");
    item("B002", "N1", "-2000", PrintDate, "5", "N1"); // its balance is -1500: no charge
    passes.charge(clients(), PrintDate, 18);
    EXPECT_EQ(
        Currency::fromVariant(db.scalar("SELECT Car_amount FROM car WHERE Car_InterestRecord = 1")),
        test::money("4.93")); // 1000 x 0.18 / 365 x 10
    // One journal header means that nobody besides A001 was charged.
    EXPECT_EQ(count("tjlh"), 1);
    expectBooksSound();
}

// The failure strikes at the second of three clients, when the first is already charged, so a
// transaction for each client would not be enough to pass.
TEST_F(InterestPassesTest, AFailureAtTheSecondChargeLeavesNothingOfThatPass) {
    for (const char* c : {"A001", "B002", "C003"})
        item(c, "9001", "1000", PrintDate.addDays(-30));
    const Currency bBefore = clientValue("Cli_current_bal", "B002");
    {
        // The failure lasts only for this block; the same pass is run again below and has to
        // succeed.
        test::InjectedInsertFailure failure(db, "tjlh", "Tjlh_reference", "i000000002");
        EXPECT_THROW(passes.charge(clients(), PrintDate, 18), std::exception);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_InterestRecord = 1").toInt(), 0);
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(clientValue("Cli_current_bal"), test::money("1000"));
    EXPECT_EQ(clientValue("Cli_sales_mth"), test::money("1000"));
    EXPECT_EQ(clientValue("Cli_current_bal", "B002"), bBefore);
    expectBooksSound();

    // The reversal pass is one transaction as well.
    passes.charge(clients(), PrintDate, 18);
    ASSERT_EQ(count("tjlh"), 3);
    {
        // Here the third reversal fails, so the two before it must be undone as well.
        test::InjectedInsertFailure failure(db, "car", "Car_ref", "r000000003");
        EXPECT_THROW(passes.reverse(clients(), PrintDate.addDays(1)), std::exception);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_type = '5'").toInt(), 0);
    EXPECT_EQ(count("tjlh"), 3);
    EXPECT_EQ(clientValue("Cli_current_bal"), test::money("1014.79"));
    expectBooksSound();
}

TEST_F(InterestPassesTest, RefusesADateInNoPeriodAndAMissingRevenueAccount) {
    item("A001", "1001", "1000", PrintDate.addDays(-30));
    db.exec("DELETE FROM PeriodRanges WHERE Period = 5");
    EXPECT_THROW(passes.charge(clients(), PrintDate, 18), Error);
    EXPECT_THROW(passes.reverse(clients(), PrintDate), Error);
    db.exec("UPDATE ctrl SET Ctrl_InterestRevAcc = 0");
    EXPECT_FALSE(InterestPasses::hasRevenueAccount(db));
    // On 15 April the item is just due and not overdue, so the missing account must be refused
    // even when there is nothing to charge.
    EXPECT_THROW(passes.charge(clients(), PrintDate.addDays(-30), 18), Error);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car").toInt(), 1);
    EXPECT_EQ(count("tjlh"), 0);
}

TEST_F(InterestPassesTest, NumbersFollowTheHighestInCarAndCarh) {
    // A number is the letter and nine digits filled up with zeros.
    EXPECT_EQ(interestNumber(QLatin1Char('i'), 42), "i000000042");
    // The words income and rent begin with the same letters as the numbers but hold no digits, and
    // must not disturb the search for the highest.
    db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_type, Car_amount) "
            "VALUES ('A001', 'i000000070', 'r000000012', '1', 0), "
            "('A001', 'income', 'rent', '1', 0)");
    EXPECT_EQ(lastInterestNumber(db, QLatin1Char('i')), 70);
    EXPECT_EQ(lastInterestNumber(db, QLatin1Char('r')), 12);
    item("A001", "1001", "1000", PrintDate.addDays(-30));
    passes.charge(clients(), PrintDate, 18);
    // Car holds no charge yet, so 71 can only follow from the 70 in carh.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM car WHERE Car_invoice = 'i000000071'").toInt(), 1);
}

TEST_F(InterestPassesTest, SelectionAppliesItsRulesByPurpose) {
    item("A001", "1", "100", PrintDate);
    item("B002", "1", "500", PrintDate);
    item("D004", "1", "900", PrintDate);
    db.exec("UPDATE cli SET Cli_Inactive = 1 WHERE Cli_code = 'B002'");
    // The codes are joined in the order returned, so a case checks the sequence as well as the
    // choice of clients.
    auto codes = [&](StatementSelection s, StatementPurpose p) {
        QStringList out;
        for (const StatementClient& c : statementClients(db, s, p))
            out << c.code;
        return out.join(',');
    };
    StatementSelection all;
    StatementSelection range;
    range.fromClient = "B";
    range.toClient = "C999";
    StatementSelection north;
    // Lower case on purpose: the territory is stored as N and has to match all the same, as does
    // the listed code c003.
    north.territory = "n";
    StatementSelection minimum;
    minimum.minimumBalance = test::money("500");
    // State 2 admits active and inactive clients, state 1 only inactive ones; left unset, reports
    // and prints take active clients only.
    minimum.activeState = 2;
    StatementSelection foreign;
    foreign.printCurrency = 2;
    StatementSelection listed;
    listed.clients = {"c003", "B002"};
    listed.activeState = 1;
    struct Case {
        StatementSelection s;
        StatementPurpose p;
        const char* expected;
    };
    // The same selection is tried with several purposes because the rules depend on them: a report
    // ignores the minimum balance, and interest ignores the active state.
    const Case cases[] = {
        {all, StatementPurpose::Report, "A001,C003,D004"},
        {all, StatementPurpose::Print, "A001,D004"}, // C003 owes nothing
        {all, StatementPurpose::Interest, "A001,B002,C003,D004"},
        {range, StatementPurpose::Report, "C003"},
        {range, StatementPurpose::Interest, "B002,C003"},
        {north, StatementPurpose::Report, "A001,C003,D004"},
        {minimum, StatementPurpose::Report, "A001,B002,C003,D004"},
        {minimum, StatementPurpose::Print, "B002,D004"},
        {minimum, StatementPurpose::Interest, "B002,D004"},
        {foreign, StatementPurpose::Report, "D004"},
        {listed, StatementPurpose::Report, "B002"},
        {listed, StatementPurpose::Interest, "B002,C003"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.s, c.p), c.expected) << c.expected;
}

} // namespace
