/*
 * Runs the cash receipt data module against a company set up afresh for each test, from starting a
 * receipt through spreading an amount over invoices to posting it and editing its lines. Open
 * items are posted before startReceipt, which loads what the client owes into invoices() and lays
 * out the lines. Payments, typed or distributed, then drive the receivable and bank lines, and
 * post writes the receipt to the car table and empties the entry. distribute and post give back an
 * empty result on success, so ASSERT_FALSE on them means the call was accepted.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "receivables/ar06_dm.h"
#include "receivables/openitems.h"
#include "receivables/tests/receiptaccounts.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/tablerows.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

using namespace orvel::test::receipts;

// A company with client C001 (alpha key "ACME") and the data module of one session.
class CashReceipts : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency, Cli_AphaKey) "
                "VALUES ('C001', 'Client C001', 0, 0, 'ACME')");
        dm.open(installation.programFolder() + "/sql", "1");
    }
    // Posts one open item of C001, due 30 days after its date. The amount keeps its sign, so "-10"
    // makes a credit the client can still use. The writer is prepared for the client before it
    // posts.
    void owes(const char* invoice, const char* amount, const QDate& date) {
        OpenItem item;
        item.client = "C001";
        item.invoice = QString::fromLatin1(invoice);
        item.date = date;
        item.dueDate = date.addDays(30);
        item.amount = test::money(amount);
        OpenItemWriter writer(db, locks, "ADMIN", 1);
        writer.prepare(item.client);
        writer.post({item});
    }
    // The amounts of the first receivable and first bank line: "receivable Dr/Cr, bank Dr/Cr".
    QString followed() {
        // The receivable comes first in the text whatever the order of the lines. The break keeps
        // a second line on the same account out of the result.
        QStringList out;
        for (int account : {Receivable, Bank})
            for (const ReceiptLine& line : dm.lines())
                if (line.account == account) {
                    out << line.debit.toString(2) + "/" + line.credit.toString(2);
                    break;
                }
        return out.join(", ");
    }

    // Members are built in this order and destroyed in reverse. The locks are made on the system
    // connection and dm is made with the locks, so both have to stand above it.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    Connection system{installation.systemConnection()};
    RecordLocks locks{system, [](int) { return true; }};
    Tar06_dm dm{installation.companyConnection(1), locks, 1, "ADMIN"};
};

} // namespace

TEST_F(CashReceipts, AClientStartsWithItsInvoicesAndTheDefaultLines) {
    owes("1001", "60", QDate(2026, 2, 3));
    const std::optional<ReceiptClient> client = dm.findClient("ACME");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->code, "C001");
    EXPECT_FALSE(dm.findClient("NOBODY"));
    dm.startReceipt(client);
    ASSERT_EQ(dm.invoices().size(), 1u);
    // The receivable, then the default receipt accounts 1020, 1000, 1040, 4030.
    std::vector<int> accounts;
    for (const ReceiptLine& line : dm.lines()) {
        accounts.push_back(line.account);
        EXPECT_FALSE(line.description.isEmpty()) << line.account;
    }
    EXPECT_EQ(accounts, (std::vector<int>{Receivable, 1020, 1000, 1040, 4030}));

    // Payments move the receivable and bank lines to their total, either sign.
    dm.setPayment(0, test::money("60"));
    EXPECT_EQ(followed(), "0.00/60.00, 60.00/0.00");
    // A negative payment swaps the sides: the receivable is debited and the bank credited. The
    // amount is rounded to cents on the way, 25.004 becoming 25.00, and the totals still agree.
    dm.setPayment(0, test::money("-25.004"));
    EXPECT_EQ(followed(), "25.00/0.00, 0.00/25.00");
    EXPECT_EQ(dm.totalDebit(), dm.totalCredit());

    // Not from a client: no invoices, the same lines.
    dm.startReceipt(std::nullopt);
    EXPECT_TRUE(dm.invoices().empty());
    EXPECT_EQ(dm.lines().size(), 5u);
}

TEST_F(CashReceipts, DistributingPaysTheOldestInvoicesFirst) {
    // The newer invoice is posted first and is listed first, so paying by age gives a different
    // result from paying in list order.
    owes("1002", "50", QDate(2026, 2, 10));
    owes("1001", "30", QDate(2026, 2, 1));
    owes("CN1", "-10", QDate(2026, 1, 1));
    dm.startReceipt(dm.findClient("C001"));
    ASSERT_EQ(dm.invoices().size(), 3u);

    for (const char* refused : {"abc", "0", "-5", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(dm.distribute(QString::fromLatin1(refused)), Ar06Line::BadDistributionAmount);
    }
    // Of the 100, invoice 1001 of 1 Feb takes 30 and 1002 of 10 Feb takes 50. The credit CN1 is
    // the oldest item but takes nothing. The remaining 20 belongs to no invoice, yet the
    // receivable and bank lines carry the full 100.
    ASSERT_FALSE(dm.distribute("100.00"));
    EXPECT_EQ(dm.invoices()[0].payment, test::money("50"));
    EXPECT_EQ(dm.invoices()[1].payment, test::money("30"));
    EXPECT_TRUE(dm.invoices()[2].payment.isZero());
    EXPECT_EQ(followed(), "0.00/100.00, 100.00/0.00");

    // The receipt posts -30, -50 and the rest of 20 as a credit note.
    Receipt fields;
    fields.reference = "R1";
    fields.date = QDate(2026, 3, 5);
    ASSERT_FALSE(dm.post(dm.receipt(fields)));
    // Rows come back in posting order, which follows the list and not the ages. The unapplied 20
    // becomes a type 5 row filed under the receipt's own reference, so the three rows add up to
    // -100.
    EXPECT_EQ(test::itemRows(db, "SELECT Car_type, Car_invoice, Car_amount FROM car "
                                 "WHERE Car_ref = 'R1' ORDER BY Car_seq"),
              (QStringList{"2 1002 -50.00", "2 1001 -30.00", "5 R1 -20.00"}));
    EXPECT_TRUE(dm.invoices().empty());
    EXPECT_TRUE(test::checkLedgerInvariants(db));
    EXPECT_TRUE(test::checkReceivableInvariants(db));

    // Less than the oldest invoice pays part of it.
    owes("2001", "40", QDate(2026, 2, 1));
    dm.startReceipt(dm.findClient("C001"));
    ASSERT_FALSE(dm.distribute("25"));
    EXPECT_EQ(dm.paymentTotal(), test::money("25"));
    EXPECT_EQ(followed(), "0.00/25.00, 25.00/0.00");
}

TEST_F(CashReceipts, AReceiptHoldsTwentyLinesCountingTheDeletedOnes) {
    dm.startReceipt(dm.findClient("C001"));
    const int defaults = int(dm.lines().size());
    // Stops one short of the limit, at 19 lines. Removing one leaves 18 on view but 19 counted, so
    // a single further line is still accepted.
    for (int i = defaults; i < ReceiptLines - 1; ++i)
        ASSERT_TRUE(dm.addLine()) << i;
    dm.removeLine(int(dm.lines().size()) - 1);
    ASSERT_TRUE(dm.addLine()); // the twentieth
    dm.removeLine(int(dm.lines().size()) - 1);
    EXPECT_FALSE(dm.addLine()); // a twenty-first, though one was deleted
    EXPECT_EQ(int(dm.lines().size()), ReceiptLines - 2);

    // Accounts: not in the chart or inactive leave the line as it was.
    db.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 1040");
    const int last = int(dm.lines().size()) - 1;
    EXPECT_EQ(dm.setLineAccount(last, 99999), AccountCheck::NotInChart);
    EXPECT_EQ(dm.setLineAccount(last, 1040), AccountCheck::Inactive);
    // An added line starts with account 0, and both refused accounts leave it there.
    EXPECT_EQ(dm.lines()[size_t(last)].account, 0);
    EXPECT_EQ(dm.setLineAccount(last, Bank), AccountCheck::Accepted);
    // A line holds a debit or a credit, not both: setting one clears the other. The debit of
    // 12.345 is gone once the credit of 3 is set, and when set again it is rounded to 12.35 and
    // clears the credit.
    dm.setLineDebit(last, test::money("12.345"));
    dm.setLineCredit(last, test::money("3"));
    EXPECT_TRUE(dm.lines()[size_t(last)].debit.isZero());
    EXPECT_EQ(dm.lines()[size_t(last)].credit, test::money("3"));
    dm.setLineDebit(last, test::money("12.345"));
    EXPECT_EQ(dm.lines()[size_t(last)].debit, test::money("12.35"));
    EXPECT_TRUE(dm.lines()[size_t(last)].credit.isZero());
}
