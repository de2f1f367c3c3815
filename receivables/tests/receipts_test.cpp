/*
 * Tests the posting of cash receipts, from the distribution lines and paid invoices to the rows
 * they leave in the database. One post writes the journal entry, the bank deposit, the receipt
 * document with its invoice details, the client's open items and the client's own figures, and the
 * tests read these tables back. An amount on the receivable account that the payments do not
 * explain must appear as an extra open item under the receipt's reference. Other tests check that
 * refused or failed receipts change nothing and that two workstations can add to one deposit at
 * once. The fixture supplies the clients, the open items and the posting object.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/locks.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"
#include "receivables/receipts.h"
#include "receivables/tests/receiptaccounts.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/receivablebooks.h"
#include "testsupport/refusalcases.h"
#include "testsupport/tablerows.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::receivables;

namespace {

using namespace orvel::test::receipts;

const QDate ReceiptDay(2026, 3, 5);

// Amounts are written as text and both sides are always given; "0" stands for the empty one.
struct ReceiptLineText {
    int account;
    const char* debit;
    const char* credit;
};

// Builds a receipt without invoices or deposit number; a test adds those itself. The date defaults
// to ReceiptDay, on which the expected days to pay and queue keys are based.
Receipt receipt(const QString& reference, std::vector<ReceiptLineText> lines,
                const QString& client = "C001", const QDate& date = ReceiptDay) {
    Receipt r;
    r.client = client;
    r.reference = reference;
    r.date = date;
    r.memo = QStringLiteral("Cheque");
    for (const ReceiptLineText& l : lines)
        r.lines.push_back({l.account, QString(), test::money(l.debit), test::money(l.credit)});
    return r;
}

// A company with home-currency client C001 and C002 (credit limit 100, on hold), and the open
// items each test gives them.
class ReceiptPostingTest : public test::ReceivableBooks {
protected:
    void SetUp() override {
        // The clients start on credit hold with no payment history, so a test can see a receipt
        // release the hold and begin the averages.
        for (const char* code : {"C001", "C002"})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency, "
                    "Cli_credit_limit, Cli_credit_hold, Cli_AvgDaysPay, Cli_AvgNumInvoices) "
                    "VALUES (?, ?, 0, 0, 100, 1, 0, 0)",
                    {QString::fromLatin1(code), QStringLiteral("Client %1").arg(code)});
        // The posting object is a member and so was built before these rows existed. It is
        // reloaded before use, as the workstations at the end do with their own, and again
        // whenever a test changes the company's accounts.
        posting.reload();
    }
    // An open item as a sale leaves it.
    void owes(const char* client, const char* invoice, const char* amount, const QDate& date,
              const char* type = "1") {
        // Due 30 days after its date. The type defaults to a sale; tests pass "5" for a credit
        // note and "6" for items that are listed one by one.
        OpenItem item;
        item.client = QString::fromLatin1(client);
        item.invoice = QString::fromLatin1(invoice);
        item.date = date;
        item.dueDate = date.addDays(30);
        item.type = QString::fromLatin1(type);
        item.amount = test::money(amount);
        item.salesrep = "R1";
        OpenItemWriter writer(db, locks, "ADMIN", 1);
        writer.prepare(item.client);
        writer.post({item});
    }
    // Read afresh at each call, so a test can take the open invoices before a receipt, fill in
    // payments, and look again afterwards.
    std::vector<ReceiptInvoice> groups(const char* client = "C001") {
        return openInvoiceGroups(db, QString::fromLatin1(client));
    }
    Currency balance(const char* client = "C001") {
        return Currency::fromVariant(db.scalar("SELECT Cli_current_bal FROM cli WHERE Cli_code = ?",
                                               {QString::fromLatin1(client)}));
    }
    // Table and condition go into the statement as they stand; the default condition counts the
    // whole table.
    int count(const char* table, const char* where = "1 = 1") {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where))
            .toInt();
    }
    // The items of a receipt as "type invoice amount", in the order written.
    QStringList itemsOf(const char* ref) {
        // Sorting by Car_seq puts the payments of invoices before the item for the rest, as they
        // were written.
        return test::itemRows(
            db, "SELECT Car_type, Car_invoice, Car_amount FROM car WHERE Car_ref = ? ORDER BY Car_seq",
            {QString::fromLatin1(ref)});
    }

    ReceiptPosting posting{db, locks, "ADMIN", 1};
};

} // namespace

TEST_F(ReceiptPostingTest, AReceiptPaysTheInvoiceAndFilesTheRestUnderItsReference) {
    shared.module.RemoteCopyOn = true;
    owes("C001", "1001", "60", QDate(2026, 2, 3));
    // The receivable is credited with 100 while only 60 is applied to the invoice, which leaves 40
    // over. The third line has no amount, to show what becomes of such a line.
    Receipt r = receipt("R1", {{Receivable, "0", "100"}, {Bank, "100", "0"}, {Revenue, "0", "0"}});
    r.depositNumber = "D1";
    r.invoices = groups();
    ASSERT_EQ(r.invoices.size(), 1u);
    EXPECT_EQ(r.invoices[0].amount, test::money("60"));
    r.invoices[0].payment = test::money("60");
    // post returns a refusal or nothing, so a false result means that the receipt was posted.
    ASSERT_FALSE(posting.post(r, 3));

    // The payment is a type 2 item on invoice 1001. The remaining 40 becomes a type 5 item whose
    // invoice number is the receipt's reference.
    EXPECT_EQ(itemsOf("R1"), (QStringList{"2 1001 -60.00", "5 R1 -40.00"}));
    // 60 owed less the full 100 credited to the receivable, not just the 60 applied.
    EXPECT_EQ(balance(), test::money("-40"));
    QSqlQuery h = db.exec("SELECT Tjlh_journal, Tjlh_type, Tjlh_tot_debit, Tjlh_tot_credit, "
                          "Tjlh_memo FROM tjlh WHERE Tjlh_reference = 'R1'");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 2);
    EXPECT_EQ(h.value(1).toString(), "2");
    EXPECT_EQ(Currency::fromVariant(h.value(2)), test::money("100"));
    EXPECT_EQ(Currency::fromVariant(h.value(3)), test::money("100"));
    // The memo starts with the client's name on a line of its own, followed by the receipt's memo.
    EXPECT_EQ(h.value(4).toString(), "Client C001\r\nCheque");
    h.finish();
    // Three lines were entered, but the one without an amount makes no journal detail.
    EXPECT_EQ(count("tjld"), 2);
    // The bank row is filed under the deposit number, not under the reference R1, which is what
    // lets several receipts share it.
    QSqlQuery c = db.exec("SELECT Concil_account, Concil_type, Concil_montant, Concil_nom, "
                          "Concil_fou_cli_emp FROM concil WHERE Concil_reference = 'D1'");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toInt(), Bank);
    EXPECT_EQ(c.value(1).toInt(), 1);
    EXPECT_EQ(Currency::fromVariant(c.value(2)), test::money("100"));
    EXPECT_EQ(c.value(3).toString(), "D1");
    EXPECT_EQ(c.value(4).toString(), "");
    c.finish();
    QSqlQuery d = db.exec("SELECT d.Invoice, d.Invoice_amount, d.Invoice_payment, "
                          "d.Invoice_date, h.Client, h.DepositNumber, h.Account1, h.Credit1, "
                          "h.Account3, h.Account4 FROM croridet d JOIN crorihdr h ON "
                          "h.Seq = d.Header_seq");
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toString(), "1001");
    EXPECT_EQ(Currency::fromVariant(d.value(1)), test::money("60"));
    EXPECT_EQ(Currency::fromVariant(d.value(2)), test::money("60"));
    EXPECT_EQ(dateOf(d.value(3)), QDate(2026, 2, 3));
    EXPECT_EQ(d.value(4).toString(), "C001");
    EXPECT_EQ(d.value(5).toString(), "D1");
    EXPECT_EQ(d.value(6).toInt(), Receivable);
    EXPECT_EQ(Currency::fromVariant(d.value(7)), test::money("100"));
    // A line without an amount is kept; the columns after the last line hold account 0.
    EXPECT_EQ(d.value(8).toInt(), Revenue);
    EXPECT_EQ(d.value(9).toInt(), 0);
    EXPECT_FALSE(d.next());
    d.finish();
    // The document is found from its payment item.
    OpenItem paid;
    paid.client = "C001";
    paid.ref = "R1";
    paid.date = ReceiptDay;
    EXPECT_GT(findDocument(db, receiptDocumentOf(paid)), 0);

    // Last payment, the days to pay (30 days from February 3), one invoice, the hold released
    // (balance below the limit of 100).
    QSqlQuery s = db.exec("SELECT Cli_date_last_pmt, Cli_AvgDaysPay, Cli_AvgNumInvoices, "
                          "Cli_credit_hold, Cli_nsf_date FROM cli WHERE Cli_code = 'C001'");
    ASSERT_TRUE(s.next());
    EXPECT_EQ(dateOf(s.value(0)), ReceiptDay);
    // February 2026 has 28 days: 25 remain after the 3rd, and 5 days of March make 30. As the
    // first invoice counted, it sets the average alone.
    EXPECT_EQ(s.value(1).toInt(), 30);
    EXPECT_EQ(s.value(2).toInt(), 1);
    EXPECT_FALSE(s.value(3).toBool());
    // The NSF box was not ticked on this receipt, so the date stays empty.
    EXPECT_TRUE(s.value(4).isNull());
    s.finish();
    QSqlQuery q = shared.module.Database2.exec(
        "SELECT TableName, Action, keyvalue FROM RemoteUpd ORDER BY TableName, keyvalue");
    QStringList queued;
    while (q.next())
        queued << QStringLiteral("%1 %2 %3")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // The sale posted at the start is queued as well, so the test looks for single entries instead
    // of comparing the whole list. The unapplied item has R1 both as its invoice and as its
    // reference.
    EXPECT_TRUE(queued.contains("car 0 C001,1001,R1,20260305")) << queued.join("; ").toStdString();
    EXPECT_TRUE(queued.contains("car 0 C001,R1,R1,20260305"));
    EXPECT_TRUE(queued.contains("cli 1 C001"));
    expectBooksSound();

    // A second receipt on D1 that day collects into the same deposit row.
    Receipt second = receipt("R2", {{Receivable, "0", "50"}, {Bank, "50", "0"}});
    second.depositNumber = "D1";
    ASSERT_FALSE(posting.post(second, 3));
    // Still one row for D1, now 100 + 50 = 150. The second receipt names no invoice, so its 50 is
    // unapplied and the balance goes from -40 to -90.
    EXPECT_EQ(count("concil"), 1);
    EXPECT_EQ(Currency::fromVariant(db.scalar("SELECT Concil_montant FROM concil")),
              test::money("150"));
    EXPECT_EQ(balance(), test::money("-90"));
    expectBooksSound();
}

// A receipt that only applies a credit note to an invoice settles both and moves no account.
TEST_F(ReceiptPostingTest, ACreditAppliedToAnInvoiceSettlesBothWithoutAJournalEntry) {
    owes("C001", "1001", "30", QDate(2026, 2, 3));
    owes("C001", "CN1", "-30", QDate(2026, 2, 10), "5");
    // No distribution lines at all: the payments of 30 and -30 cancel out, so there is no amount
    // to put on an account.
    Receipt r = receipt("R9", {});
    r.invoices = groups();
    ASSERT_EQ(r.invoices.size(), 2u);
    for (ReceiptInvoice& i : r.invoices)
        i.payment = i.amount;
    // check accepts the empty distribution too, so it has to agree with post on this case.
    EXPECT_FALSE(posting.check(r, 3));
    ASSERT_FALSE(posting.post(r, 3));
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(count("tjld"), 0);
    EXPECT_EQ(balance(), test::money("0"));
    const std::vector<ReceiptInvoice> left = groups();
    // The settled groups may still be listed, so their amounts are checked and not their number.
    EXPECT_TRUE(std::all_of(left.begin(), left.end(),
                            [](const ReceiptInvoice& i) { return i.amount.isZero(); }));
    // The receipt document is kept even though no journal entry was made.
    EXPECT_EQ(count("crorihdr"), 1);
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, TheUnappliedItemMovesTheBalanceExactlyAsTheReceivableLines) {
    owes("C001", "1001", "100", QDate(2026, 2, 1));
    owes("C001", "1002", "100", QDate(2026, 2, 2));
    owes("C001", "1003", "100", QDate(2026, 2, 3));
    // Each case gives the lines and payments of one receipt and what must follow: its open items,
    // the change of the balance and the number of invoices counted as paid.
    struct Case {
        const char* name;
        const char* ref;
        std::vector<ReceiptLineText> lines;
        // The position is the invoice number less 1001, so the second amount belongs to 1002.
        std::vector<const char*> payments; // on 1001, 1002, 1003
        QStringList items;
        // Equal to the receivable debits less its credits, whatever the payments are: 30 - 100 =
        // -70 in the second case, 0 where no line touches the receivable.
        const char* moves;
        int invoicesPaid;
    };
    // The extra item is the receivable movement less what the payments already moved. In the first
    // case -100 + 60 = -40 gives a type 5 item; in the third 0 + 60 = 60 gives a type 4 item;
    // where the two agree, as in the last case with 10 + 20 = 30, there is none.
    const std::vector<Case> cases{
        {"receivable credit above the payments",
         "R1",
         {{Receivable, "0", "100"}, {Bank, "100", "0"}},
         {"60", "0", "0"},
         {"2 1001 -60.00", "5 R1 -40.00"},
         "-100",
         1},
        {"both sides of the receivable",
         "R2",
         {{Receivable, "30", "0"}, {Receivable, "0", "100"}, {Bank, "70", "0"}},
         {"0", "70", "0"},
         {"2 1002 -70.00"},
         "-70",
         1},
        {"payments without a receivable line",
         "R3",
         {{Bank, "60", "0"}, {Revenue, "0", "60"}},
         {"0", "0", "60"},
         {"2 1003 -60.00", "4 R3 60.00"},
         "0",
         1},
        {"a receivable debit with no payment",
         "R4",
         {{Receivable, "50", "0"}, {Bank, "0", "50"}},
         {"0", "0", "0"},
         {"4 R4 50.00"},
         "50",
         0},
        {"a negative payment",
         "R5",
         {{Receivable, "50", "0"}, {Bank, "0", "50"}},
         {"-50", "0", "0"},
         {"2 1001 50.00"},
         "50",
         1},
        {"payments equal to the receivable",
         "R6",
         {{Receivable, "0", "30"}, {Bank, "30", "0"}},
         {"10", "20", "0"},
         {"2 1001 -10.00", "2 1002 -20.00"},
         "-30",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run one after another on the same client, so each is measured from the state
        // the one before it left.
        const Currency before = balance();
        const int counted =
            db.scalar("SELECT Cli_AvgNumInvoices FROM cli WHERE Cli_code = 'C001'").toInt();
        const int details = count("croridet");
        Receipt r = receipt(QString::fromLatin1(c.ref), c.lines);
        // Taken again for each case because earlier receipts have changed the open amounts.
        // Invoice 1001 stands at 40 after the first case and at 90 after the negative payment.
        r.invoices = groups();
        // The earlier receipts' own items are listed too; they are not paid.
        for (ReceiptInvoice& i : r.invoices)
            if (i.invoice.startsWith("100"))
                i.payment = test::money(c.payments[size_t(i.invoice.toInt() - 1001)]);
        ASSERT_FALSE(posting.post(r, 3));
        EXPECT_EQ(itemsOf(c.ref), c.items);
        EXPECT_EQ(balance() - before, test::money(c.moves));
        EXPECT_EQ(db.scalar("SELECT Cli_AvgNumInvoices FROM cli WHERE Cli_code = 'C001'").toInt(),
                  counted + c.invoicesPaid);
        // Only payments above zero get a detail row. The negative payment of R5 writes an item and
        // counts as an invoice paid, but adds no row to croridet.
        int positive = 0;
        for (const char* p : c.payments)
            positive += test::money(p) > Currency() ? 1 : 0;
        EXPECT_EQ(count("croridet"), details + positive);
        expectBooksSound();
    }
}

TEST_F(ReceiptPostingTest, InvoiceNumbersArePaidAsTheyAreAndReservedItemsStandAlone) {
    // An invoice number may begin with a letter, and that letter has to survive into the payment
    // item and the detail row.
    owes("C001", "H123", "40", QDate(2026, 2, 1));
    owes("C001", "55", "25", QDate(2026, 2, 2), "6");
    owes("C001", "55", "5", QDate(2026, 2, 3), "6");
    owes("C001", "77", "10", QDate(2026, 2, 4));
    owes("C001", "77", "-4", QDate(2026, 2, 5), "5");
    std::vector<ReceiptInvoice> listed = groups();
    // Five items make four groups: the two of type 6 under number 55 stay apart, while the 10 and
    // -4 on 77 are joined.
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[1].invoice, "55");
    EXPECT_EQ(listed[1].type, "6");
    EXPECT_EQ(listed[2].amount, test::money("5"));
    // 10 - 4 = 6, dated as the sale of 4 February and not as the later credit.
    EXPECT_EQ(listed[3].amount, test::money("6"));
    EXPECT_EQ(listed[3].date, QDate(2026, 2, 4));

    Receipt r = receipt("R1", {{Receivable, "0", "65"}, {Bank, "65", "0"}});
    r.invoices = listed;
    // The indexes follow the order of the list: H123 first, then the 55 for 25. The other 55 and
    // the 77 are left unpaid.
    r.invoices[0].payment = test::money("40");
    r.invoices[1].payment = test::money("25");
    ASSERT_FALSE(posting.post(r, 3));
    // 40 + 25 uses up the 65 on the receivable, so no third item appears.
    EXPECT_EQ(itemsOf("R1"), (QStringList{"2 H123 -40.00", "2 55 -25.00"}));
    EXPECT_TRUE(invoiceBalance(db, "C001", "H123").isZero());
    EXPECT_EQ(count("croridet", "Invoice = 'H123'"), 1);
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, AReceiptNotFromAClientWritesNoClientRows) {
    shared.module.RemoteCopyOn = true;
    // A client code and a paid invoice are given on purpose; notFromClient must win over both.
    Receipt r = receipt("R1", {{Bank, "80", "0"}, {Revenue, "0", "80"}}, "C001");
    r.notFromClient = true;
    r.memo = "Rent refund";
    r.invoices = {ReceiptInvoice{"1001", "1", ReceiptDay, ReceiptDay, test::money("80"),
                                 test::money("80"), QString(), QString()}};
    ASSERT_FALSE(posting.post(r, 3));
    // Neither the client nor the invoice on the receipt leaves a trace: no open item, no invoice
    // detail and an empty client on the document.
    EXPECT_EQ(count("car"), 0);
    EXPECT_EQ(count("croridet"), 0);
    EXPECT_EQ(db.scalar("SELECT Client FROM crorihdr").toString(), "");
    // The memo stands alone here, without the line holding a client's name.
    EXPECT_EQ(db.scalar("SELECT Tjlh_memo FROM tjlh").toString(), "Rent refund");
    QSqlQuery c = db.exec("SELECT Concil_reference, Concil_nom, Concil_fou_cli_emp FROM concil");
    ASSERT_TRUE(c.next());
    // Without a deposit number the bank row takes the receipt's reference, and the memo serves as
    // its name.
    EXPECT_EQ(c.value(0).toString(), "R1");
    EXPECT_EQ(c.value(1).toString(), "Rent refund");
    EXPECT_EQ(c.value(2).toString(), "");
    c.finish();
    EXPECT_TRUE(db.scalar("SELECT Cli_date_last_pmt FROM cli WHERE Cli_code = 'C001'").isNull());
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, AForeignCurrencyReceiptGoesToItsOwnReceiptsJournal) {
    // Currency 1: receivable 1210, bank 1040 (an account of that currency).
    db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_ar_curr2 = 1210, "
            "Ctrl_bank_accnt2 = 1040");
    db.exec("UPDATE glm SET Glm_currency = 1 WHERE Glm_account = 1040");
    db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency) "
            "VALUES ('F001', 'Foreign', 0, 1)");
    // The accounts in ctrl were changed after SetUp had loaded the posting object, so it has to
    // read them again.
    posting.reload();
    ASSERT_FALSE(posting.post(receipt("F1", {{1210, "0", "25"}, {1040, "25", "0"}}, "F001"), 3));
    // A client in currency 1 goes to journal 22, where a home-currency receipt goes to journal 2.
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'F1'").toInt(), 22);
    // No invoice was named, so the whole 25 becomes an unapplied item.
    EXPECT_EQ(itemsOf("F1"), QStringList{"5 F1 -25.00"});
    // Not from a client: the currency of the first bank line's account.
    Receipt other = receipt("F2", {{Revenue, "0", "10"}, {1040, "10", "0"}});
    other.notFromClient = true;
    other.memo = "Refund";
    ASSERT_FALSE(posting.post(other, 3));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'F2'").toInt(), 22);
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, RefusalsWriteNothing) {
    owes("C001", "1001", "60", QDate(2026, 2, 3));
    // Posted so that its reference is in use. It also gives the baseline for the counts below: one
    // journal entry, one document, one bank row.
    ASSERT_FALSE(posting.post(receipt("TAKEN", {{Receivable, "0", "10"}, {Bank, "10", "0"}}), 3));
    const int entries = count("tjlh");
    const Currency before = balance();

    Receipt notFromClient = receipt("R2", {{Receivable, "0", "10"}, {Bank, "10", "0"}});
    notFromClient.notFromClient = true;
    Receipt tooMany = receipt("R3", {});
    // The loop includes the limit itself, so it adds one line too many; the line refused has the
    // zero-based index ReceiptLines.
    for (int i = 0; i <= ReceiptLines; ++i)
        tooMany.lines.push_back({Bank, QString(), Currency(), Currency()});
    using Case = test::RefusalCase<Receipt, ReceiptFocus>;
    // Each case lists the name, the receipt, the expected message line, the field to focus and the
    // distribution line. A message line of -1 means the refusal brings its own text; a
    // distribution line of -1 means that no single line is to blame. A reference of one blank
    // counts as none, and an unknown account is refused even without an amount.
    const std::vector<Case> cases{
        {"no reference", receipt(" ", {{Receivable, "0", "10"}, {Bank, "10", "0"}}),
         int(Ar06Line::NoReference), ReceiptFocus::Reference, -1},
        {"unknown account without amount",
         receipt("R1", {{Receivable, "0", "10"}, {Bank, "10", "0"}, {99999, "0", "0"}}),
         int(Ar06Line::UnknownAccount), ReceiptFocus::Distribution, 2},
        {"amount without account", receipt("R1", {{Receivable, "0", "10"}, {0, "10", "0"}}),
         int(Ar06Line::UnknownAccount), ReceiptFocus::Distribution, 1},
        {"unbalanced", receipt("R1", {{Receivable, "0", "10"}, {Bank, "9.99", "0"}}),
         int(Ar06Line::Unbalanced), ReceiptFocus::Distribution, -1},
        {"receivable not from a client", notFromClient, int(Ar06Line::ReceivableNotFromClient),
         ReceiptFocus::Distribution, 0},
        {"outside the fiscal year",
         receipt("R1", {{Receivable, "0", "10"}, {Bank, "10", "0"}}, "C001", QDate(2031, 1, 1)),
         int(Ar06Line::OutsideFiscalYear), ReceiptFocus::Date, -1},
        {"more than twenty lines", tooMany, -1, ReceiptFocus::Distribution, ReceiptLines},
        {"unknown client", receipt("R1", {{Receivable, "0", "10"}, {Bank, "10", "0"}}, "C9"), -1,
         ReceiptFocus::Client, -1},
        {"reference taken", receipt("TAKEN", {{Receivable, "0", "10"}, {Bank, "10", "0"}}), -1,
         ReceiptFocus::Reference, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // check and post must give the same refusal, so a receipt that passes the check is not
        // judged by other rules when it is posted.
        for (bool posted : {false, true}) {
            const std::optional<ReceiptRefusal> refusal =
                posted ? posting.post(c.entry, 3) : posting.check(c.entry, 3);
            test::expectRefusal(refusal, c, &ReceiptRefusal::line);
            ASSERT_TRUE(refusal);
            // A refusal has either a message line or a text of its own, never both and never
            // neither.
            EXPECT_EQ(refusal->messageLine >= 0, refusal->text.isEmpty());
        }
    }
    // Still the figures of the receipt TAKEN alone, after each case has been through post as well.
    EXPECT_EQ(count("tjlh"), entries);
    EXPECT_EQ(count("crorihdr"), 1);
    EXPECT_EQ(count("concil"), 1);
    EXPECT_EQ(balance(), before);
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, AFailureAtTheInvoiceDetailLeavesTheBooksAsTheyWere) {
    shared.module.RemoteCopyOn = true;
    owes("C001", "1001", "60", QDate(2026, 2, 3));
    // The sale has already queued its rows, so the test compares with this count and not with
    // zero.
    const int queued = shared.module.Database2.scalar("SELECT COUNT(*) FROM RemoteUpd").toInt();
    Receipt r = receipt("R1", {{Receivable, "0", "100"}, {Bank, "100", "0"}});
    r.depositNumber = "D1";
    r.nsf = true;
    r.invoices = groups();
    r.invoices[0].payment = test::money("60");
    {
        // The invoice detail is refused while the journal, the bank row and the document belong to
        // the same posting, so they must vanish with it.
        test::InjectedInsertFailure failure(db, "croridet", "Reference", "R1");
        EXPECT_THROW(posting.post(r, 3), Error);
    }
    for (const char* table : {"tjlh", "tjld", "gla", "concil", "crorihdr", "croridet"})
        EXPECT_EQ(count(table), 0) << table;
    // The sale's own item is the one row left, and the 60 it owes is unchanged.
    EXPECT_EQ(count("car"), 1);
    EXPECT_EQ(balance(), test::money("60"));
    QSqlQuery s = db.exec("SELECT Cli_date_last_pmt, Cli_AvgNumInvoices, Cli_credit_hold, "
                          "Cli_nsf_date FROM cli WHERE Cli_code = 'C001'");
    ASSERT_TRUE(s.next());
    EXPECT_TRUE(s.value(0).isNull());
    EXPECT_EQ(s.value(1).toInt(), 0);
    // The hold set up at the start is still on; only a completed receipt may release it.
    EXPECT_TRUE(s.value(2).toBool());
    EXPECT_TRUE(s.value(3).isNull());
    s.finish();
    EXPECT_EQ(shared.module.Database2.scalar("SELECT COUNT(*) FROM RemoteUpd").toInt(), queued);
    expectBooksSound();
    // Nothing was half stored: the same receipt posts once the fault is gone, and the NSF box
    // sets the client's NSF date.
    ASSERT_FALSE(posting.post(r, 3));
    EXPECT_EQ(itemsOf("R1"), (QStringList{"2 1001 -60.00", "5 R1 -40.00"}));
    EXPECT_EQ(dateOf(db.scalar("SELECT Cli_nsf_date FROM cli WHERE Cli_code = 'C001'")),
              ReceiptDay);
    expectBooksSound();
}

TEST_F(ReceiptPostingTest, TwoWorkstationsDepositingAtOnceBothCount) {
    // Set before the threads start, because they share the session's module but post over
    // connections of their own.
    shared.module.RemoteCopyOn = false;
    constexpr int Rounds = 10;
    auto workstation = [&](const char* amount, const char* prefix) {
        // Opened inside the thread, since Qt ties a database connection to the thread that created
        // it.
        Connection company(installation.companyConnection(1));
        company.open();
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        ReceiptPosting own(company, ownLocks, "CLERK", 1);
        // Each workstation has its own posting object; the reload in SetUp reached only the
        // fixture's.
        own.reload();
        for (int i = 0; i < Rounds; ++i) {
            // The prefix keeps the references apart, A0 to A9 and B0 to B9, so none is refused as
            // taken.
            Receipt r = receipt(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(i),
                                {{Receivable, "0", amount}, {Bank, amount, "0"}});
            // With one deposit number on all receipts, both threads keep changing the same bank
            // row and the same client.
            r.depositNumber = "D1";
            // A failed assertion leaves only this lambda, and the totals after the joins would
            // then fall short as well.
            ASSERT_FALSE(own.post(r, 3));
        }
    };
    std::thread a(workstation, "100", "A");
    std::thread b(workstation, "50", "B");
    a.join();
    b.join();
    // Each round takes 100 + 50 off the balance, so ten rounds end at -1500. An update lost
    // between the threads would show here or in the deposit of 1500.
    EXPECT_EQ(balance(), test::money("-150") * Rounds);
    EXPECT_EQ(count("concil"), 1);
    EXPECT_EQ(Currency::fromVariant(db.scalar("SELECT Concil_montant FROM concil")),
              test::money("150") * Rounds);
    // Ten receipts from each thread make 20 documents, although they share a single bank row.
    EXPECT_EQ(count("crorihdr"), 2 * Rounds);
    expectBooksSound();
}
