/*
 * Posts disbursements through DisbursementPosting against a seeded company and reads the result
 * back from the tables. A Disbursement holds the invoices it pays and the account lines of its
 * entry; post returns an empty optional when it succeeds, a refusal when the input is not
 * acceptable, and throws Error when the database fails. The tests check that the open items, the
 * supplier balance, the bank row and the journal agree after a posting, and that a refusal or
 * failure leaves no rows. The posting takes its settings from ctrl through readSettings, so a
 * change of ctrl here is followed by that call before the next use.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "payables/disbursements.h"
#include "payables/tests/payablebooks.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/tablerows.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

const QDate DisbursementDay(2026, 3, 12);
constexpr int Bank = 1091;    // home currency
constexpr int BankUsd = 1092; // currency 1
constexpr int Payables = 2100;
constexpr int Expense = 5010;

// The amounts are given as text so that the cases can state them as exact decimals; the unused
// side is "0".
DisbursementLine lineOf(int account, const char* debit, const char* credit) {
    return {account, QString(), test::money(debit), test::money(credit)};
}

// A company with suppliers S1 to S5 in home currency and F2 in currency 2, each without open
// items, and two bank accounts.
class DisbursementPostings : public test::PayableBooks {
protected:
    // The order matters: the accounts exist before ctrl names them as banks and payables control,
    // and readSettings comes last so that the posting starts from the finished ctrl row.
    void SetUp() override {
        addAccount(Bank, "Bank");
        addAccount(BankUsd, "USD", 1);
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = ?, Ctrl_bank_accnt2 = ?, Ctrl_ap_accnt = ?",
                {Bank, BankUsd, Payables});
        addSuppliers({"S1", "S2", "S3", "S4", "S5"});
        addSuppliers({"F2"}, 2);
        posting.readSettings();
    }
    // The reference is derived from the supplier, CHQS1 for S1, so postings to different suppliers
    // can be told apart by reference. Each payment is put on its own invoice of 100, lettered in
    // order: {"30", "20"} pays 30 on A and 20 on B. The lines are taken as given, so a test can
    // make them disagree with the payments.
    Disbursement paying(const char* supplier, std::initializer_list<const char*> payments,
                        std::vector<DisbursementLine> lines) {
        Disbursement d;
        d.supplier = QString::fromLatin1(supplier);
        d.reference = QStringLiteral("CHQ%1").arg(supplier);
        d.date = DisbursementDay;
        d.memo = QStringLiteral("March");
        char invoice = 'A';
        for (const char* payment : payments)
            d.invoices.push_back({QString(QLatin1Char(invoice++)), QStringLiteral("1"),
                                  QDate(2026, 3, 1), QDate(2026, 4, 1), test::money("100"),
                                  test::money(payment)});
        d.lines = std::move(lines);
        return d;
    }
    // Ordered by Cap_seq, so the expected rows also fix the sequence: the invoice payments first,
    // then the row for the remainder.
    QStringList items(const char* supplier) {
        return test::itemRows(db,
                              "SELECT Cap_invoice, Cap_type, Cap_amount FROM cap WHERE "
                              "Cap_supplier = ? ORDER BY Cap_seq",
                              {QString::fromLatin1(supplier)});
    }
    Currency balance(const char* supplier) { return supplierValue("Sup_current_bal", supplier); }

    // Built after the base class, whose company connection and locks it uses, and built anew for
    // each test, so settings read in one test do not reach the next.
    DisbursementPosting posting{company, locks, "ADMIN", 1};
};

} // namespace

// What the lines move on the payables control must equal what the supplier's items add up to.
// Where the invoice payments do not account for it, a further item under the disbursement's own
// reference makes up the difference.
TEST_F(DisbursementPostings, TheSupplierMovesByExactlyThePayablesControl) {
    // One posting and what it must leave: rows lists the items as "invoice type amount", balance
    // is the supplier's afterwards, and details counts the rows in cdoridet.
    struct Case {
        const char* supplier;
        std::initializer_list<const char*> payments;
        std::vector<DisbursementLine> lines;
        QStringList rows;
        const char* balance;
        int details;
        const char* bank; // the concil row, "" for none
    };
    // S2 debits the control with 60 but pays 50 on invoices, so the other 10 becomes a type 5 item
    // of -10. S3 credits the control with 25 and gets a type 4 item of +25. S4 keeps its debit and
    // credit apart: -30, -20 and +20 give -30. S5 has no control line, so its payment of -15, an
    // item of +15, is offset by a type 5 item of -15 and the balance stays 0.
    const Case cases[] = {
        {"S1",
         {"30", "20"},
         {lineOf(Payables, "50", "0"), lineOf(Bank, "0", "50")},
         {"A 2 -30.00", "B 2 -20.00"},
         "-50",
         2,
         "-50.00"},
        {"S2",
         {"30", "20"},
         {lineOf(Payables, "60", "0"), lineOf(Bank, "0", "60")},
         {"A 2 -30.00", "B 2 -20.00", "CHQS2 5 -10.00"},
         "-60",
         2,
         "-60.00"},
        {"S3",
         {},
         {lineOf(Bank, "25", "0"), lineOf(Payables, "0", "25")},
         {"CHQS3 4 25.00"},
         "25",
         0,
         "25.00"},
        {"S4",
         {"30", "20"},
         {lineOf(Payables, "50", "0"), lineOf(Payables, "0", "20"), lineOf(Bank, "0", "30")},
         {"A 2 -30.00", "B 2 -20.00", "CHQS4 4 20.00"},
         "-30",
         2,
         "-30.00"},
        {"S5",
         {"-15"},
         {lineOf(Expense, "15", "0"), lineOf(Bank, "0", "15")},
         {"A 2 15.00", "CHQS5 5 -15.00"},
         "0",
         0,
         "-15.00"},
    };
    // Each case has a supplier of its own, so its items, balance and reference start empty
    // although all five postings go into the same books.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.supplier);
        const Disbursement d = paying(c.supplier, c.payments, c.lines);
        ASSERT_FALSE(posting.post(d));
        EXPECT_EQ(items(c.supplier), c.rows);
        EXPECT_EQ(balance(c.supplier), test::money(c.balance));
        // In these cases the detail rows follow the positive payments: two for S1, none for S3,
        // which pays no invoice, and none for S5, whose payment is -15.
        EXPECT_EQ(
            db.scalar("SELECT COUNT(*) FROM cdoridet WHERE Supplier = ?", {d.supplier}).toInt(),
            c.details);
        // The bank row is signed from the bank's side: a credit to the bank of 50 is stored as
        // -50.00 and the debit of S3 as 25.00.
        EXPECT_EQ(Currency::fromVariant(db.scalar("SELECT Concil_montant FROM concil WHERE "
                                                  "Concil_reference = ?",
                                                  {d.reference}))
                      .toString(),
                  c.bank);
        // The date of the last payment is set in all five cases, also for S3, where the money
        // comes in.
        EXPECT_EQ(
            dateOf(db.scalar("SELECT Sup_date_last_pmt FROM sup WHERE Sup_code = ?", {d.supplier})),
            DisbursementDay);
        expectBooksSound();
    }
    // The home currency entry goes to journal 4, and its memo puts the supplier on a first line,
    // with a CR LF before the memo that was entered.
    QSqlQuery h = db.exec("SELECT Tjlh_journal, Tjlh_type, Tjlh_memo FROM tjlh WHERE "
                          "Tjlh_reference = 'CHQS1'");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 4);
    EXPECT_EQ(h.value(1).toString(), "4");
    EXPECT_EQ(h.value(2).toString(), "Supplier S1\r\nMarch");
    // One header for each of the five postings, including S3, which has no invoices.
    EXPECT_EQ(count("cdorihdr"), 5);
}

// A disbursement that only applies a credit of 30.00 to an invoice of 30.00 settles both
// and moves no account.
TEST_F(DisbursementPostings, ACreditAppliedToAnInvoiceSettlesBothWithoutAJournalEntry) {
    // The payments 30 and -30 add up to zero, so an empty distribution is complete; both check and
    // post have to accept it. The document header is still written, although there is no journal
    // entry.
    const Disbursement d = paying("S1", {"30", "-30"}, {});
    EXPECT_FALSE(posting.check(d));
    ASSERT_FALSE(posting.post(d));
    EXPECT_EQ(items("S1"), (QStringList{"A 2 -30.00", "B 2 30.00"}));
    EXPECT_EQ(balance("S1"), Currency());
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(count("tjld"), 0);
    EXPECT_EQ(count("cdorihdr"), 1);
    expectBooksSound();
}

// A disbursement dated in the closed year or beyond the open one is refused by the posting.
TEST_F(DisbursementPostings, ADateOutsideTheOpenFiscalYearIsRefused) {
    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    posting.readSettings();
    for (const QDate& date : {QDate(2025, 12, 28), QDate(2028, 3, 15)}) {
        // The entry is valid apart from its date: 30 paid, 30 debited to the control and 30
        // credited to the bank. This way the refusal can come from nothing but the date.
        Disbursement d =
            paying("S1", {"30"}, {lineOf(Payables, "30", "0"), lineOf(Bank, "0", "30")});
        d.date = date;
        const std::optional<Ap05Refusal> refusal = posting.post(d);
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->text.contains("outside the open fiscal year"));
        EXPECT_EQ(refusal->focus, Ap05Focus::Date);
    }
    // Counted after both dates, so neither refused posting may have left a row.
    for (const char* table : {"tjlh", "concil", "cap", "cdorihdr", "cdoridet"})
        EXPECT_EQ(count(table), 0) << table;
}

// With a supplier, the supplier's currency decides: F2 has currency 2 and gives 43 even without
// any lines. When notToSupplier is set, the currency of the bank account in the lines decides:
// BankUsd has currency 1 and gives 42.
TEST_F(DisbursementPostings, TheJournalFollowsTheSupplierOrTheBank) {
    Disbursement foreign = paying("F2", {}, {});
    EXPECT_EQ(posting.journalOf(foreign), 43);
    Disbursement notToSupplier =
        paying("", {}, {lineOf(Expense, "10", "0"), lineOf(BankUsd, "0", "10")});
    notToSupplier.notToSupplier = true;
    EXPECT_EQ(posting.journalOf(notToSupplier), 42);
    ASSERT_FALSE(posting.post(notToSupplier));
    // The lookup needs no condition, because this is the one entry posted in the test; the entry
    // must carry the same journal that journalOf announced.
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh").toInt(), 42);
    EXPECT_EQ(count("cap"), 0);
    expectBooksSound();
}

// Each disbursement has one thing wrong with it, so the expected refusal is the one for that
// fault. They share the same books, and the row counts at the end cover all five.
TEST_F(DisbursementPostings, RefusalsWriteNothing) {
    Disbursement unknown =
        paying("NOPE", {"10"}, {lineOf(Payables, "10", "0"), lineOf(Bank, "0", "10")});
    // The control account may not be used when the disbursement is not to a supplier: its balance
    // would move with no supplier's items to match.
    Disbursement payable = paying("", {}, {lineOf(Payables, "10", "0"), lineOf(Bank, "0", "10")});
    payable.notToSupplier = true;
    Disbursement unbalanced =
        paying("S1", {"10"}, {lineOf(Payables, "10", "0"), lineOf(Bank, "0", "9")});
    Disbursement noReference =
        paying("S1", {"10"}, {lineOf(Payables, "10", "0"), lineOf(Bank, "0", "10")});
    // A reference of blanks counts as no reference.
    noReference.reference = QStringLiteral("  ");
    // The 21 lines are zero on both sides, so they balance; it is their number that is refused.
    Disbursement tooLong =
        paying("S1", {}, std::vector<DisbursementLine>(21, lineOf(Expense, "0", "0")));
    // line is the expected message number, -1 where the refusal carries its own text; focus is the
    // input the refusal points at.
    const struct {
        Disbursement d;
        int line;
        Ap05Focus focus;
    } cases[] = {{unknown, -1, Ap05Focus::Supplier},
                 {payable, int(Ap05Line::PayableNotToSupplier), Ap05Focus::Distribution},
                 {unbalanced, int(Ap05Line::Unbalanced), Ap05Focus::Distribution},
                 {noReference, int(Ap05Line::NoReference), Ap05Focus::Reference},
                 {tooLong, -1, Ap05Focus::Distribution}};
    for (const auto& c : cases) {
        const std::optional<Ap05Refusal> refusal = posting.post(c.d);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->messageLine, c.line);
        EXPECT_EQ(refusal->focus, c.focus);
        // A refusal has either a message number or a text, not both and not neither: -1 goes with
        // a text, and a number with an empty text.
        EXPECT_EQ(refusal->messageLine == -1, !refusal->text.isEmpty());
    }
    for (const char* table : {"tjlh", "concil", "cap", "cdorihdr", "cdoridet"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(DisbursementPostings, AFailureLeavesTheBooksAsTheyWere) {
    // With the remote copy on, a posting queues its changes. Without it the check for an empty
    // queue below would prove nothing.
    shared.module.RemoteCopyOn = true;
    // The failure is set on the second invoice, B, so a posting that writes its detail rows in
    // order already has A's row behind it and must undo it with the rest.
    test::InjectedInsertFailure failure(db, "cdoridet", "Invoice", "B");
    EXPECT_THROW(posting.post(paying("S1", {"30", "20"},
                                     {lineOf(Payables, "50", "0"), lineOf(Bank, "0", "50")})),
                 Error);
    for (const char* table : {"tjlh", "tjld", "concil", "cap", "cdorihdr", "cdoridet"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(balance("S1"), Currency());
    // The supplier row must be restored too: its balance is zero again and the last payment date
    // is still null.
    EXPECT_TRUE(db.scalar("SELECT Sup_date_last_pmt FROM sup WHERE Sup_code = 'S1'").isNull());
    EXPECT_TRUE(test::queuedRemoteChanges(shared).isEmpty());
    expectBooksSound();
}

TEST_F(DisbursementPostings, TheConfirmedTaxLinesAreReportedUnlessItIsATaxPayment) {
    constexpr int Vat = 1180;
    // The tax account needs both rows: glm makes 1180 an account, and taxratesP ties it to rate 20
    // and code 7, by which the tax report later names it.
    db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'VAT paid')", {Vat});
    db.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (?, 'VAT 20', 20, 7)",
            {Vat});
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    posting.readSettings();

    // Paper of 100 with 20 of tax, paid from the bank, not to a supplier.
    auto paperBought = [](const char* reference) {
        Disbursement d;
        d.notToSupplier = true;
        d.reference = QString::fromLatin1(reference);
        d.date = DisbursementDay;
        d.memo = QStringLiteral("Paper");
        d.lines = {lineOf(Expense, "100", "0"), lineOf(Vat, "20", "0"), lineOf(Bank, "0", "120")};
        return d;
    };
    // taxWork only proposes rows: the line on 1180 gives one row with 20 of tax, and expectedNet
    // is the 100 of the expense line. The caller confirms the rows and hands them to post.
    // touchesTaxAccount stays false under this tax system, although a line is on the tax account.
    const TaxWork work = posting.taxWork(paperBought("P1"));
    ASSERT_EQ(work.rows.size(), 1u);
    EXPECT_EQ(work.rows[0].type, 4);
    EXPECT_EQ(work.rows[0].taxAmount, test::money("20"));
    EXPECT_EQ(work.expectedNet, test::money("100"));
    EXPECT_FALSE(posting.touchesTaxAccount(paperBought("P1")));

    // The confirmed totals have to add up to expectedNet: 90 against 100 is refused as a mismatch
    // and nothing is posted. The same disbursement with 100 then goes through under the same
    // reference, P1.
    std::vector<TaxWorkRow> confirmed = work.rows;
    confirmed[0].taxTotal = test::money("90");
    const std::optional<Ap05Refusal> refusal = posting.post(paperBought("P1"), confirmed);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Ap05Line::TaxMismatch));
    EXPECT_EQ(count("tjlh"), 0);

    confirmed[0].taxTotal = test::money("100");
    ASSERT_FALSE(posting.post(paperBought("P1"), confirmed));
    // P2 is posted with the same confirmed rows, but as a tax payment, so it must add nothing to
    // TaxRepP.
    Disbursement taxPayment = paperBought("P2");
    taxPayment.taxPayment = true;
    ASSERT_FALSE(posting.post(taxPayment, confirmed));

    // One row, the purchase's: code 7, type 4, reference P1, gross 100, tax 20.
    EXPECT_EQ(test::tableRows(db, "SELECT TaxRep_Code, TaxRep_TypeCode, TaxRep_Reference, "
                                  "TaxRep_Gross, TaxRep_VAT FROM TaxRepP"),
              QStringList{"7.0000|4.0000|P1|100.0000|20.0000"});
    // The journal marks no tax payment under the VAT systems.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_TaxPayment = ?", {true}).toInt(), 0);
    expectBooksSound();
}

// Under tax system 0 a tax payment shows in the journal instead of the tax report. A line on the
// federal tax account named in ctrl makes touchesTaxAccount true, while taxWork has no rows to
// confirm.
TEST_F(DisbursementPostings, ACanadianTaxPaymentMarksTheJournal) {
    constexpr int Gst = 2391;
    db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'GST')", {Gst});
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_tax_accnt = ?", {Gst});
    posting.readSettings();
    Disbursement d;
    d.notToSupplier = true;
    d.reference = QStringLiteral("GST1");
    d.date = DisbursementDay;
    d.memo = QStringLiteral("GST remittance");
    d.lines = {lineOf(Gst, "40", "0"), lineOf(Bank, "0", "40")};
    EXPECT_TRUE(posting.touchesTaxAccount(d));
    EXPECT_TRUE(posting.taxWork(d).rows.empty());
    d.taxPayment = true;
    ASSERT_FALSE(posting.post(d));
    // Both lines of the entry carry the mark, the bank line as well as the tax line.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_TaxPayment = ?", {true}).toInt(), 2);
    EXPECT_EQ(count("TaxRepP"), 0);
    expectBooksSound();
}
