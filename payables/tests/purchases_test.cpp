/*
 * Tests the purchase posting against real books: each test builds a typed document, hands it to
 * `posting`, then reads the ledger, supplier, open item, archive and queue tables through `db`.
 * `post` gives an empty optional when it has stored the document and a refusal when a rule stops
 * it, so ASSERT_FALSE around a post means success; a failing store or a lock that stays held is
 * thrown as Error instead. The posting writes through its own connection, `company`, while the
 * assertions read through another. Settings changed in `ctrl` or the tax rates are followed by
 * `readSettings` before the next post. Most of the amounts are small enough to add up by hand, and
 * `expectBooksSound` cross-checks the totals against the ledger and the open items.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "payables/openitems.h"
#include "payables/purchases.h"
#include "payables/tests/payablebooks.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "testsupport/documententries.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/refusalcases.h"
#include "testsupport/tablerows.h"
#include "testsupport/twinpostings.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::payables;

namespace {

// The expected values hang on this day: it lies in period 3, and 30 days to pay from it end on 4
// April.
const QDate PurchaseDay(2026, 3, 5);

using Row = test::TypedRow;

// Builds a document from rows of account, debit and credit. Rows that are not given stay in the
// entry as empty ones, so a test can fill `rows[3]` or `rows[5]` later. In the tests below type
// "1" is a purchase, "3" an adjustment, "4" a debit and "5" a credit.
PurchaseEntry purchaseEntry(const QString& supplier, const QString& invoice, std::vector<Row> rows,
                            const char* type = "1", const QDate& date = PurchaseDay) {
    return test::typedDocument(&PurchaseEntry::supplier, &PurchaseEntry::rows, supplier, invoice,
                               rows, type, date, QStringLiteral("Office paper"));
}

// A purchase of `amount`: payables (2100) credit, purchases (5010) debit.
PurchaseEntry purchaseOf(const QString& supplier, const QString& invoice, const char* amount) {
    // The order counts: the refusal cases change `rows[1]` to upset or restore the balance, and
    // expect row 0 to be named when the payables row is at fault.
    return purchaseEntry(supplier, invoice, {{2100, "0", amount}, {5010, amount, "0"}});
}

// A company with home-currency suppliers S1 (30 days) and S10, and F2 in currency 2 whose
// payables account is 2110.
class PurchasePostings : public test::PayableBooks {
protected:
    // Currency 2 takes its payables account from Ctrl_ap_curr3, as `payableAccount(2)` confirms
    // further down. The settings are read last, once the account is in `ctrl`.
    void SetUp() override {
        addAccount(2110, "Payables EUR");
        db.exec("UPDATE ctrl SET Ctrl_ap_curr3 = 2110");
        addSuppliers({"S1", "S10"});
        addSuppliers({"F2"}, 2);
        posting.readSettings();
    }
    // The movement of an account in the ledger lines.
    Currency movement(int account) {
        // Debits less credits, so an account that is credited on balance comes out negative: 100
        // credit and 30 debit on 2100 give -70.
        return Currency::fromVariant(
            db.scalar("SELECT SUM(Tjld_debit) - SUM(Tjld_credit) FROM tjld WHERE Tjld_account = ?",
                      {account}));
    }
    QStringList queued() { return test::queuedRemoteChanges(shared); }

    // Built from the base class's `company`, which exists by then because bases are constructed
    // before members.
    PurchasePosting posting{company, locks, "ADMIN", 1};
};

} // namespace

// Follows one purchase of 100 through all the tables it touches, then posts a second one to tell
// the columns that add up from the one that is replaced.
TEST_F(PurchasePostings, APurchaseWritesTheEntryTheSupplierTheItemTheDocumentAndTheQueue) {
    shared.module.RemoteCopyOn = true;
    ASSERT_FALSE(posting.post(purchaseOf("S1", "A1", "100")));

    // One entry: journal 3, type "3", period 3 (date-range periods: March), 100 on each side.
    EXPECT_EQ(test::tableRows(db, "SELECT Tjlh_journal, Tjlh_type, Tjlh_period, Tjlh_tot_debit, "
                                  "Tjlh_tot_credit, Tjlh_memo FROM tjlh "
                                  "WHERE Tjlh_reference = 'A1'"),
              QStringList{"3.0000|3.0000|3.0000|100.0000|100.0000|Supplier S1\r\nOffice paper"});
    // One ledger line for each of the two typed rows.
    EXPECT_EQ(count("tjld"), 2);

    QSqlQuery c = db.exec("SELECT Cap_type, Cap_amount, Cap_du_date, Cap_ref, Cap_InvSort, "
                          "Cap_memo FROM cap WHERE Cap_supplier = 'S1'");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "1");
    EXPECT_EQ(Currency::fromVariant(c.value(1)), test::money("100"));
    // 5 March plus the supplier's 30 days: 26 days reach 31 March, the other 4 make it 4 April.
    EXPECT_EQ(dateOf(c.value(2)), QDate(2026, 4, 4));
    EXPECT_EQ(c.value(3).toString(), "");
    // The sort key is the invoice number filled with zeros on the left to ten characters, so A1
    // gets eight of them.
    EXPECT_EQ(c.value(4).toString(), "00000000A1");
    EXPECT_EQ(c.value(5).toString(), "Office paper");
    EXPECT_FALSE(c.next());

    // The supplier started with zeros, so one purchase leaves the same 100 in all four columns.
    for (const char* column :
         {"Sup_current_bal", "Sup_purch_mth", "Sup_purch_ytd", "Sup_last_purch"})
        EXPECT_EQ(supplierValue(column), test::money("100")) << column;
    EXPECT_EQ(dateOf(db.scalar("SELECT Sup_date_last_purch FROM sup WHERE Sup_code = 'S1'")),
              PurchaseDay);
    QSqlQuery a = db.exec("SELECT Supplier, Trx_type, DebitCredit, Due_date, Account1, Credit1 "
                          "FROM apori");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "S1");
    EXPECT_EQ(a.value(1).toString(), "1");
    // False marks a document that credits the payables; the credit note in the next test has true
    // here.
    EXPECT_FALSE(a.value(2).toBool());
    EXPECT_EQ(dateOf(a.value(3)), QDate(2026, 4, 4));
    EXPECT_EQ(a.value(4).toInt(), 2100);
    EXPECT_EQ(Currency::fromVariant(a.value(5)), test::money("100"));
    // The item's key is supplier, invoice, reference and date. A purchase has no reference, hence
    // the two commas in a row. The item is queued ahead of the supplier.
    EXPECT_EQ(queued(), (QStringList{"cap 0 S1,A1,,20260305", "sup 1 S1"}));
    expectBooksSound();

    // Ends both selects, releasing what they hold, before the next posting writes to the tables
    // they read.
    c.finish();
    a.finish();
    // The last purchase is this purchase's amount, not a sum.
    ASSERT_FALSE(posting.post(purchaseOf("S1", "A2", "250")));
    EXPECT_EQ(supplierValue("Sup_last_purch"), test::money("250"));
    EXPECT_EQ(supplierValue("Sup_current_bal"), test::money("350"));
    expectBooksSound();
}

// Posts a purchase, a credit, an adjustment and a debit on one invoice. The documents carry
// different dates because the ledger refuses a second entry with the same invoice number, journal,
// period and date.
TEST_F(PurchasePostings, ACreditLowersTheTotalsAndIsDueWithItsPurchase) {
    ASSERT_FALSE(posting.post(purchaseOf("S1", "A1", "100")));
    PurchaseEntry credit =
        purchaseEntry("S1", "A1", {{2100, "40", "0"}, {5010, "0", "40"}}, "5", QDate(2026, 3, 20));
    credit.reference = "CR1";
    ASSERT_FALSE(posting.post(credit));
    QSqlQuery c = db.exec("SELECT Cap_amount, Cap_du_date, Cap_ref FROM cap WHERE Cap_type = '5'");
    ASSERT_TRUE(c.next());
    // An item is the payables credit less the debit, so 40 on the debit side is stored as -40.
    EXPECT_EQ(Currency::fromVariant(c.value(0)), test::money("-40"));
    // Due on the date of the purchase, 5 March: neither the credit's own 20 March nor the 4 April
    // on which the purchase itself falls due.
    EXPECT_EQ(dateOf(c.value(1)), PurchaseDay);
    EXPECT_EQ(c.value(2).toString(), "CR1");
    for (const char* column : {"Sup_current_bal", "Sup_purch_mth", "Sup_purch_ytd"})
        EXPECT_EQ(supplierValue(column), test::money("60")) << column;
    // A credit lowers the running totals to 60 but leaves the amount and the date of the last
    // purchase alone.
    EXPECT_EQ(supplierValue("Sup_last_purch"), test::money("100"));
    EXPECT_EQ(dateOf(db.scalar("SELECT Sup_date_last_purch FROM sup WHERE Sup_code = 'S1'")),
              PurchaseDay);
    QSqlQuery a = db.exec("SELECT DebitCredit, Dr_cr_reference, Due_date FROM apori "
                          "WHERE Trx_type = '5'");
    ASSERT_TRUE(a.next());
    EXPECT_TRUE(a.value(0).toBool());
    EXPECT_EQ(a.value(1).toString(), "CR1");
    EXPECT_EQ(dateOf(a.value(2)), PurchaseDay);
    c.finish();
    a.finish();

    // An adjustment is due on the date the screen shows; a debit with its purchase.
    PurchaseEntry adjustment = purchaseEntry("S1", "A1", {{2100, "0", "1.50"}, {5010, "1.50", "0"}},
                                             "3", QDate(2026, 3, 25));
    adjustment.reference = "ADJ1";
    // Differs from both the adjustment's date and the purchase's, so the check below can tell
    // which one was stored.
    adjustment.dueDate = QDate(2026, 4, 30);
    ASSERT_FALSE(posting.post(adjustment));
    EXPECT_EQ(dateOf(db.scalar("SELECT Cap_du_date FROM cap WHERE Cap_type = '3'")),
              QDate(2026, 4, 30));
    PurchaseEntry debit =
        purchaseEntry("S1", "A1", {{2100, "0", "5"}, {5020, "5", "0"}}, "4", QDate(2026, 3, 26));
    debit.reference = "DB1";
    ASSERT_FALSE(posting.post(debit));
    EXPECT_EQ(dateOf(db.scalar("SELECT Cap_du_date FROM cap WHERE Cap_type = '4'")), PurchaseDay);
    // 100 - 40 + 1.50 + 5 = 66.50, reached by the supplier's balance and by the sum of the
    // invoice's four items alike.
    EXPECT_EQ(supplierValue("Sup_current_bal"), test::money("66.50"));
    EXPECT_EQ(payableInvoiceBalance(db, "S1", "A1"), test::money("66.50"));
    expectBooksSound();
}

// The currency of the supplier selects the journal, 33 here against 3 for a home supplier, and the
// payables account 2110 in place of 2100. The balance is kept as the 80 that was typed.
TEST_F(PurchasePostings, AForeignSupplierPostsToItsJournalAndControlAccount) {
    ASSERT_FALSE(posting.post(purchaseEntry("F2", "E1", {{2110, "0", "80"}, {5010, "80", "0"}})));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'E1'").toInt(), 33);
    EXPECT_EQ(posting.payableAccount(2), 2110);
    EXPECT_EQ(posting.defaultAccounts(2)[0], 2110);
    EXPECT_EQ(supplierValue("Sup_current_bal", "F2"), test::money("80"));
    expectBooksSound();
}

// Two payables rows on opposite sides make one item of 100 - 30 = 70, while the ledger keeps them
// as separate lines.
TEST_F(PurchasePostings, EveryPayablesRowIsNettedIntoTheOneOpenItem) {
    PurchaseEntry e = purchaseEntry("S1", "N1", {{2100, "0", "100"}, {5010, "70", "0"}});
    // The 30 debited here joins the 70 on 5010 to match the credit of 100. Row 2 stays empty, and
    // the count of three ledger lines shows that such a gap is skipped.
    e.rows[3] = {2100, QString(), test::money("30"), Currency()};
    ASSERT_FALSE(posting.post(e));
    EXPECT_EQ(count("cap"), 1);
    EXPECT_EQ(Currency::fromVariant(db.scalar("SELECT Cap_amount FROM cap")), test::money("70"));
    EXPECT_EQ(supplierValue("Sup_current_bal"), test::money("70"));
    EXPECT_EQ(movement(2100), -test::money("70"));
    EXPECT_EQ(count("tjld"), 3);
    expectBooksSound();
}

// A cash purchase leaves the supplier out of everything it writes: journal 3 although F2 would
// lead to 33, a memo without the supplier's name, an archive row with a blank supplier, and no
// item.
TEST_F(PurchasePostings, ADirectCashPurchaseIsJournalThreeWithoutSupplierOrItem) {
    shared.module.RemoteCopyOn = true;
    // The screen still names the foreign supplier it showed last.
    PurchaseEntry cash = purchaseEntry("F2", "CASH1", {{1020, "0", "25"}, {5230, "25", "0"}});
    cash.cashPurchase = true;
    ASSERT_FALSE(posting.post(cash));
    QSqlQuery h = db.exec("SELECT Tjlh_journal, Tjlh_memo FROM tjlh");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 3);
    EXPECT_EQ(h.value(1).toString(), "Office paper");
    EXPECT_EQ(count("cap"), 0);
    EXPECT_TRUE(supplierValue("Sup_purch_ytd", "F2").isZero());
    QSqlQuery a = db.exec("SELECT Supplier, Direct_cash_purchase FROM apori");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "");
    EXPECT_TRUE(a.value(1).toBool());
    // The remote copy is on, so an empty queue means that neither an item nor a supplier was
    // changed.
    EXPECT_TRUE(queued().isEmpty());
    expectBooksSound();
}

// A purchase dated in the closed year or beyond the open one is refused by the posting.
TEST_F(PurchasePostings, ADateOutsideTheOpenFiscalYearIsRefused) {
    // SetUp has read the earlier period type already, so the settings are read again.
    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    posting.readSettings();
    // One date on each side of the open year. March 2028 shares its month with ordinary purchases
    // here, so the year has to be compared and not just the month.
    for (const QDate& date : {QDate(2025, 12, 28), QDate(2028, 3, 15)}) {
        PurchaseEntry e = purchaseOf("S1", "Y1", "100");
        e.date = date;
        const std::optional<Ap04Refusal> refusal = posting.post(e);
        // Stops the test if the post was accepted, since reading an empty optional would be
        // undefined.
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->text.contains("outside the open fiscal year"))
            << refusal->text.toStdString();
    }
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(count("cap"), 0);
    EXPECT_EQ(supplierValue("Sup_current_bal"), Currency());
}

// Gives each rule a document that breaks it, checks the message, the field to focus and the row,
// then shows that the books have not moved. The last part posts two debits that look close to
// refused ones but are valid.
TEST_F(PurchasePostings, RefusalsNameTheirLineAndWriteNothing) {
    // A10 is stored ahead of A1, so a search by the beginning of the number would meet the wrong
    // invoice first.
    ASSERT_FALSE(posting.post(purchaseOf("S10", "A10", "10")));
    ASSERT_FALSE(posting.post(purchaseOf("S10", "A1", "10")));
    // H1 exists in the history table alone: its number is taken for a new purchase, yet a debit
    // may still refer to it.
    db.exec("INSERT INTO caph (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
            "Cap_amount) VALUES ('S1', 'H1', '', ?, '1', 10)",
            {QDate(2025, 12, 1)});
    // With PO1 on file, PO2 in the cases below is a number that matches no order.
    db.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number) VALUES ('2', 'PO1')");
    const int entries = count("tjlh");

    // A document of 5 that credits the payables. That is the right side for a debit (type "4") and
    // the wrong one for a credit (type "5"), which the `creditOnPayable` case relies on.
    auto note = [](const char* supplier, const char* invoice, const char* type, const char* ref) {
        PurchaseEntry e = purchaseEntry(QString::fromLatin1(supplier), QString::fromLatin1(invoice),
                                        {{2100, "0", "5"}, {5010, "5", "0"}}, type);
        e.reference = QString::fromLatin1(ref);
        return e;
    };
    PurchaseEntry unbalanced = purchaseOf("S1", "B1", "100");
    // 100 credit against 99 debit, one short.
    unbalanced.rows[1].debit = test::money("99");
    PurchaseEntry cash = purchaseOf("S1", "B2", "100");
    cash.cashPurchase = true;
    PurchaseEntry unknownAccount = purchaseOf("S1", "B3", "100");
    unknownAccount.rows[4] = {99999, QString(), test::money("1"), Currency()};
    // 99 here and 1 on the unknown account still make 100, so the entry balances and the account
    // is its one fault.
    unknownAccount.rows[1].debit = test::money("99");
    PurchaseEntry noAccount = purchaseOf("S1", "B4", "100");
    noAccount.rows[5] = {0, QString(), test::money("1"), Currency()};
    noAccount.rows[1].debit = test::money("99");
    PurchaseEntry debitOnPayable = note("S10", "A1", "4", "DB1");
    // Both sides are exchanged, keeping the document balanced while the payables are debited.
    debitOnPayable.rows[0] = {2100, QString(), test::money("5"), Currency()};
    debitOnPayable.rows[1] = {5010, QString(), Currency(), test::money("5")};
    PurchaseEntry creditOnPayable = note("S10", "A1", "5", "CR1");
    PurchaseEntry unknownOrder = purchaseOf("S1", "B5", "100");
    unknownOrder.po = "PO2";
    PurchaseEntry unknownSupplier = purchaseOf("S2", "B6", "100");
    PurchaseEntry otherCase = purchaseOf("s1", "B7", "100");

    using Case = test::RefusalCase<PurchaseEntry, Ap04Focus>;
    // Each case holds a label, the document, the expected message line, the field to focus and the
    // row at fault counted from 0, with -1 where no row is meant.
    const std::vector<Case> cases{
        {"no invoice", purchaseOf("S1", " ", "1"), int(Ap04Line::NoInvoice), Ap04Focus::Invoice,
         -1},
        {"debit without reference", note("S10", "A1", "4", " "), int(Ap04Line::NoReference),
         Ap04Focus::Reference, -1},
        {"unbalanced", unbalanced, int(Ap04Line::Unbalanced), Ap04Focus::None, -1},
        {"unknown purchase order", unknownOrder, int(Ap04Line::UnknownOrder), Ap04Focus::Order, -1},
        {"cash purchase on the payables", cash, int(Ap04Line::CashPurchasePayable),
         Ap04Focus::Account, 0},
        {"unknown account", unknownAccount, int(Ap04Line::UnknownAccount), Ap04Focus::Account, 4},
        {"amount without account", noAccount, int(Ap04Line::UnknownAccount), Ap04Focus::Account, 5},
        {"debit document debiting the payables", debitOnPayable, int(Ap04Line::DebitOnPayable),
         Ap04Focus::Account, 0},
        {"credit document crediting the payables", creditOnPayable, int(Ap04Line::CreditOnPayable),
         Ap04Focus::Account, 0},
        {"purchase number taken", purchaseOf("S10", "A1", "3"), int(Ap04Line::InvoiceTaken),
         Ap04Focus::Invoice, -1},
        {"purchase number in history", purchaseOf("S1", "H1", "3"), int(Ap04Line::InvoiceTaken),
         Ap04Focus::Invoice, -1},
        {"debit on another supplier's invoice", note("S1", "A1", "4", "DB1"),
         int(Ap04Line::NotAPurchaseOfSupplier), Ap04Focus::Invoice, -1},
        {"debit on the beginning of a number", note("S10", "A", "4", "DB1"),
         int(Ap04Line::NotAPurchaseOfSupplier), Ap04Focus::Invoice, -1},
    };
    // `check` runs first and `post` second, and both must give the same refusal. This works on one
    // set of books because a refused document stores nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool posted : {false, true})
            test::expectRefusal(posted ? posting.post(c.entry) : posting.check(c.entry), c,
                                &Ap04Refusal::row);
    }
    // A supplier that was never accepted, or a code of another case, posts nothing.
    for (const PurchaseEntry& e : {unknownSupplier, otherCase}) {
        // The message repeats the code as it was typed, so "s1" is reported as such and is not
        // taken for S1.
        const std::optional<Ap04Refusal> refusal = posting.post(e);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->text, msg("ap04.unknownSupplier", 1).arg(e.supplier));
        EXPECT_EQ(refusal->focus, Ap04Focus::Supplier);
    }
    // The key of an entry already posted (same period, journal, reference and date).
    PurchaseEntry adjustment = note("S10", "A1", "3", "ADJ");
    // The ledger entry goes by the invoice number, not by "ADJ": A1 on 5 March in journal 3 is
    // there already. The focus is therefore on the invoice.
    const std::optional<Ap04Refusal> taken = posting.post(adjustment);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->text, msg("ap04.referenceExists", 1));
    EXPECT_EQ(taken->focus, Ap04Focus::Invoice);

    // Still the two purchases of S10 posted at the start, in the ledger, the items and the
    // archive.
    EXPECT_EQ(count("tjlh"), entries);
    EXPECT_EQ(count("cap"), 2);
    EXPECT_EQ(count("apori"), 2);
    EXPECT_TRUE(supplierValue("Sup_current_bal", "S1").isZero());
    expectBooksSound();

    // With A10 then A1 stored, a debit on A1 finds A1 and is due with it.
    PurchaseEntry debit = note("S10", "A1", "4", "DB1");
    // A day later than the purchase, which gives the entry a key of its own where the adjustment
    // above was refused.
    debit.date = QDate(2026, 3, 6);
    ASSERT_FALSE(posting.post(debit));
    // 10 from the purchase and 5 from the debit; had it gone to A10, A1 would still show 10.
    EXPECT_EQ(payableInvoiceBalance(db, "S10", "A1"), test::money("15"));
    // A debit on an invoice in history only is accepted too.
    PurchaseEntry onHistory = note("S1", "H1", "4", "DB2");
    ASSERT_FALSE(posting.post(onHistory));
    // The due date comes from the history row's Cap_date, as no open purchase H1 exists.
    EXPECT_EQ(dateOf(db.scalar("SELECT Cap_du_date FROM cap WHERE Cap_invoice = 'H1'")),
              QDate(2025, 12, 1));
    expectBooksSound();
}

// Takes the tax lines from `taxWork`, fills in the amounts they were charged on, and posts them
// with the document. Those amounts must add up to `expectedNet`.
TEST_F(PurchasePostings, TheTaxLinesMustAddUpAndBecomePurchaseTaxReportRows) {
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    db.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (2305, 'VAT 20', 20, 1), (2315, 'VAT 0', 0, 2)");
    posting.readSettings();
    const PurchaseEntry entry = purchaseEntry(
        "S1", "V1", {{2100, "0", "120"}, {5010, "100", "0"}, {2305, "20", "0"}, {2315, "0", "0"}});
    TaxWork work = posting.taxWork(entry);
    ASSERT_EQ(work.rows.size(), 2u); // the zero rate without amount too
    // The 120 owed without the 20 of tax.
    EXPECT_EQ(work.expectedNet, test::money("100"));
    EXPECT_EQ(work.rows[0].type, 4);
    EXPECT_EQ(work.rows[0].taxAmount, test::money("20"));
    EXPECT_EQ(work.rows[1].type, 4);

    // A cent below the expected 100 is enough for a refusal.
    work.rows[0].taxTotal = test::money("99.99");
    const std::optional<Ap04Refusal> refusal = posting.post(entry, work.rows);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Ap04Line::TaxMismatch));
    EXPECT_EQ(count("tjlh"), 0);

    work.rows[0].taxTotal = test::money("100");
    ASSERT_FALSE(posting.post(entry, work.rows));
    QSqlQuery t = db.exec("SELECT TaxRep_Code, TaxRep_TypeCode, TaxRep_Gross, TaxRep_VAT, "
                          "TaxRep_Reference, TaxRep_Purchase FROM TaxRepP");
    ASSERT_TRUE(t.next());
    // Only the 20 percent line is reported: the zero rate has neither tax nor a base amount, and
    // the last `next()` finds no second row. TaxRep_Gross takes the base of 100, not the 120 owed.
    EXPECT_EQ(t.value(0).toInt(), 1);
    EXPECT_EQ(t.value(1).toInt(), 4);
    EXPECT_EQ(Currency::fromVariant(t.value(2)), test::money("100"));
    EXPECT_EQ(Currency::fromVariant(t.value(3)), test::money("20"));
    EXPECT_EQ(t.value(4).toString(), "V1");
    EXPECT_TRUE(t.value(5).toBool());
    EXPECT_FALSE(t.next());
    t.finish();

    // A credit's tax lines are credits ("6") and lower the tax reported.
    PurchaseEntry credit = purchaseEntry(
        "S1", "V1", {{2100, "12", "0"}, {2315, "0", "0"}, {5010, "0", "10"}, {2305, "0", "2"}}, "5",
        QDate(2026, 3, 20));
    // The invoice number stays V1, so the credit's own number goes into the reference.
    credit.reference = "CR1";
    work = posting.taxWork(credit);
    ASSERT_EQ(work.rows.size(), 2u);
    EXPECT_EQ(work.rows[0].type, 6);
    EXPECT_EQ(work.rows[1].type, 6);
    EXPECT_EQ(work.expectedNet, test::money("10"));
    // The work rows follow the order of the document. Here 2315 was typed ahead of 2305, so the
    // taxed line is at index 1, unlike in the purchase above.
    work.rows[1].taxTotal = test::money("10");
    ASSERT_FALSE(posting.post(credit, work.rows));
    QSqlQuery n = db.exec("SELECT TaxRep_Gross, TaxRep_VAT FROM TaxRepP WHERE TaxRep_TypeCode = 6");
    ASSERT_TRUE(n.next());
    // The work rows hold a credit's amounts as positive, 10 and 2; the minus sign appears in the
    // stored report row.
    EXPECT_EQ(Currency::fromVariant(n.value(0)), test::money("-10"));
    EXPECT_EQ(Currency::fromVariant(n.value(1)), test::money("-2"));
    expectBooksSound();
}

// Makes the insert into `apori` fail and expects that nothing written for the same purchase
// survives, which holds only if all of it belongs to one transaction.
TEST_F(PurchasePostings, AFailureAtTheArchiveLeavesTheBooksAsTheyWere) {
    shared.module.RemoteCopyOn = true;
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    db.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (2305, 'VAT 20', 20, 1)");
    posting.readSettings();
    const PurchaseEntry entry =
        purchaseEntry("S1", "F1", {{2100, "0", "120"}, {5010, "100", "0"}, {2305, "20", "0"}});
    TaxWork work = posting.taxWork(entry);
    // The tax has to add up, or the posting would be refused before it got as far as the archive.
    work.rows[0].taxTotal = work.expectedNet;
    {
        // The fault lasts as long as this block, so the second post below runs without it.
        test::InjectedInsertFailure failure(db, "apori", "Reference", "F1");
        EXPECT_THROW(posting.post(entry, work.rows), Error);
    }
    for (const char* table : {"tjlh", "tjld", "gla", "cap", "TaxRepP", "apori"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_TRUE(queued().isEmpty());
    for (const char* column : {"Sup_current_bal", "Sup_purch_ytd", "Sup_last_purch"})
        EXPECT_TRUE(supplierValue(column).isZero()) << column;
    // An unset date may come back as an invalid variant or as a null one; either will do.
    EXPECT_FALSE(db.scalar("SELECT Sup_date_last_purch FROM sup WHERE Sup_code = 'S1'").isValid() &&
                 !db.scalar("SELECT Sup_date_last_purch FROM sup WHERE Sup_code = 'S1'").isNull());
    expectBooksSound();
    // Nothing was half stored: the same purchase posts once the fault is gone.
    ASSERT_FALSE(posting.post(entry, work.rows));
    EXPECT_EQ(count("cap"), 1);
    expectBooksSound();
}

// A record lock on the supplier makes the posting wait, then fail with an Error and not with a
// refusal, since the document itself has no fault.
TEST_F(PurchasePostings, ASupplierBeingEditedHoldsThePostingUntilItsLockGoes) {
    ASSERT_TRUE(locks.LockRecord("sup", "S1", "ap01", 7, "CLERK"));
    // Keeps the wait for the held lock short; the post below has to run into this limit.
    posting.setLockTimeout(std::chrono::milliseconds(300));
    EXPECT_THROW(posting.post(purchaseOf("S1", "L1", "10")), Error);
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(count("cap"), 0);
    // Released with the same number, 7, it was taken with.
    locks.UnlockRecord("sup", "S1", 7);
    ASSERT_FALSE(posting.post(purchaseOf("S1", "L1", "10")));
    expectBooksSound();
}

// Two workstations post for the same supplier at once, which would lose an amount if either worked
// from a balance the other had since changed.
TEST_F(PurchasePostings, TwoWorkstationsPostingAtOnceBothCount) {
    shared.module.RemoteCopyOn = false;
    constexpr int Rounds = 10;
    // Both type the same new invoice of the supplier on different days: one gets it.
    const int refusedTwins = test::postTwinsFromTwoWorkstations(
        installation, Rounds, PurchaseDay, int(Ap04Line::InvoiceTaken),
        [&](int, RecordLocks& ownLocks) -> test::TwinPoster {
            // The posting on a company connection of the workstation's own.
            struct Own {
                // `company` is declared ahead of `posting` because members are built in that order
                // and the posting needs the connection; they are destroyed in reverse.
                Own(test::Installation& from, RecordLocks& locks)
                    : company(from.companyConnection(1)), posting(company, locks, "CLERK", 1) {}
                Connection company;
                PurchasePosting posting;
            };
            // Shared ownership keeps the connection and the posting alive inside the returned
            // function after this factory has ended, and lets that function be copied.
            auto own = std::make_shared<Own>(installation, ownLocks);
            // SetUp read the settings for the fixture's posting only, so each workstation reads
            // its own.
            own->posting.readSettings();
            return [own](const QString& invoice, const char* amount, const QDate& date) {
                PurchaseEntry e = purchaseOf("S1", invoice, amount);
                e.date = date;
                const std::optional<Ap04Refusal> refused = own->posting.post(e);
                // Hands back the message line of a refusal, or nothing when the purchase was
                // stored.
                return refused ? std::optional<int>(refused->messageLine) : std::nullopt;
            };
        });
    EXPECT_EQ(refusedTwins, Rounds);
    // Ten rounds of 150 and 1 make 1510. A lost update would leave less, a refused purchase that
    // was booked all the same would leave more.
    EXPECT_EQ(supplierValue("Sup_current_bal"),
              test::money("150") * Rounds + test::money("1") * Rounds);
    // Purchases are all that was posted, so both columns must have grown by the same amounts.
    EXPECT_EQ(supplierValue("Sup_purch_ytd"), supplierValue("Sup_current_bal"));
    expectBooksSound();
}
