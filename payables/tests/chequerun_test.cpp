/*
 * Drives cheque runs against a test company and compares the cheque list, ledger, supplier
 * accounts, bank rows and archive afterwards. A run goes through plan, check, number and post: the
 * plan gives the pages their numbers, the check returns a refusal or nothing, and posting compares
 * the list with the plan once more, leaving out a cheque that no longer fits. The fixture holds
 * one run and the books it works on, so a test that alters the list between two steps plays
 * another user. Claims and races use further runs on connections of their own.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "ledger/journalwriter.h"
#include "payables/chequelist.h"
#include "payables/chequerun.h"
#include "payables/cheques.h"
#include "payables/openitems.h"
#include "payables/tests/payablebooks.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::payables;

namespace chequeruns {

// Falls in period 12 of the fiscal year set up below, the period the posted entries are expected
// to carry.
const QDate RunDay(2026, 3, 12);
constexpr int RunBank = 1105;     // bank account 1, home currency
constexpr int RunBankEuro = 1106; // bank account 2, currency 2
constexpr int RunPayables = 2105;
constexpr int RunDiscount = 4505;

// H = D = F = 3.5 inches, the cheque on top, three lines before the invoices.
ChequePageLayout threeSections() {
    // The cheque and one stub use 7 inches. The other stub has 3.5 x 6 = 21 lines, 18 after the
    // leading ones, so 19 invoices is the smallest count that needs a continuation page.
    ChequePageLayout l;
    l.header = l.detail = l.footer = 3.5;
    l.kinds = {0, 1, 1};
    l.leadingLines = 3;
    l.detailsLine = 2;
    return l;
}

// A company whose fiscal year starts in April (March is period 12), with suppliers S1 to S3
// each owing invoices A<n>, B<n>, C<n> of 1,000.00.
class ChequeRuns : public test::PayableBooks {
protected:
    // Each supplier starts with a balance of 3000, the sum of its three invoices, so balances and
    // open items agree before a test begins. A test that adds invoices has to raise the balance as
    // well.
    void SetUp() override {
        for (auto [account, currency] : {std::pair{RunBank, 0},
                                         {RunBankEuro, 2},
                                         {RunPayables, 0},
                                         {RunDiscount, 0},
                                         {5015, 0}})
            addAccount(account, QStringLiteral("Account %1").arg(account), currency);
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = ?, Ctrl_bank_accnt2 = ?, Ctrl_ap_accnt = ?, "
                "Ctrl_ap_chqno1 = 1050, Ctrl_ap_chqno2 = 1, Ctrl_PeriodType = 0, "
                "Ctrl_periods = 12",
                {RunBank, RunBankEuro, RunPayables});
        db.exec("DELETE FROM Periods");
        // Shifts calendar months to fiscal periods: April gives (4 + 8) % 12 + 1 = 1, January
        // gives 10 and March 12.
        for (int month = 1; month <= 12; ++month)
            db.exec("INSERT INTO Periods (Period_no, Period_mth, MonthNum) VALUES (?, ?, ?)",
                    {(month + 8) % 12 + 1, QDate(2026, month, 1).toString("MMMM"), month});
        addSuppliers({"S1", "S2", "S3"}, 0, 3000);
        for (int s = 1; s <= 3; ++s) {
            const QString code = QStringLiteral("S%1").arg(s);
            for (const char* invoice : {"A", "B", "C"})
                db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                        "Cap_du_date, Cap_type, Cap_amount) VALUES (?, ?, ?, ?, ?, '1', 1000)",
                        {code, QString::fromLatin1(invoice) + QString::number(s),
                         QString::fromLatin1(invoice), QDate(2026, 2, 1), QDate(2026, 3, 1)});
        }
    }
    // A cheque of bank account `bank` paying `invoices` of 1,000.00 of the supplier, each with
    // `discount` taken.
    int addCheque(const QString& supplier, int bank, QStringList invoices,
                  const char* discount = "0") {
        // The lines have to be in place before fixDistribution and linesPayment are called. A line
        // of 1000 with a discount of 20 makes a cheque of 980. The seq returned is how a test
        // finds the cheque in the list again to alter it.
        ChequeRecords records(db, 1);
        records.readSettings();
        Cheque c = records.newCheque(RunDay);
        c.supplier = supplier;
        c.name = supplier.isEmpty() ? QStringLiteral("Payee") : QStringLiteral("Name ") + supplier;
        c.accounts = {RunPayables, bank, RunDiscount, 0, 0, 0, 0, 0, 0, 0};
        for (const QString& invoice : invoices)
            c.lines.push_back({invoice, QDate(2026, 2, 1), QDate(2026, 3, 1), test::money("1000"),
                               test::money(discount)});
        fixDistribution(c);
        c.amount = c.linesPayment();
        records.save(c, true);
        return c.seq;
    }
    // Slots count from 0 here, so slot 0 is bank account 1, while counter() takes the account
    // number itself.
    ChequeRunPlan planOf(int slot, const char* first,
                         const ChequePageLayout& layout = threeSections()) {
        return run.plan(slot, QString::fromLatin1(first), layout);
    }
    // A refusal ends only this helper, because ASSERT_FALSE returns from the function it stands
    // in: nothing is numbered or posted, but the calling test goes on to its own expectations.
    void printAndPost(int slot, const char* first) {
        const ChequeRunPlan plan = planOf(slot, first);
        ASSERT_FALSE(run.check(plan));
        run.number(plan);
        run.post(plan);
    }
    // Reads any single integer, not just counts. A null value comes out as 0, so it cannot be told
    // from a real zero.
    int count(const QString& sql, const QVariantList& values = {}) {
        return db.scalar(sql, values).toInt();
    }
    Currency money(const QString& sql, const QVariantList& values = {}) {
        return Currency::fromVariant(db.scalar(sql, values));
    }
    int counter(int slot = 1) {
        return count(QStringLiteral("SELECT Ctrl_ap_chqno%1 FROM ctrl").arg(slot));
    }
    // A payment of 1,000.00 of the supplier's invoice, made through the payments screen.
    void payThroughPayments(const QString& supplier, const QString& invoice, const QString& ref) {
        // The supplier is prepared before the item is posted. The amount is negative and cancels
        // the 1000 of the invoice, which closes it while a cheque made out for it stays in the
        // list.
        PayableItemWriter items(db, locks, "CLERK", 1);
        items.prepare(supplier);
        PayableItem paid;
        paid.supplier = supplier;
        paid.invoice = invoice;
        paid.ref = ref;
        paid.date = RunDay;
        paid.type = QString::fromLatin1(CapType::Payment);
        paid.amount = test::money("-1000");
        items.post({paid});
    }


    // Built after the base class, whose company connection and locks it is given. ADMIN is the
    // name another run gets to see as the holder of a claim.
    ChequeRun run{company, locks, "ADMIN", 1};
};

} // namespace chequeruns

using namespace chequeruns;

TEST(ChequePages, StubLinesOfASixthOfAnInchFillTheStubLeftOutOfTheStart) {
    ChequePageLayout l = threeSections();
    EXPECT_DOUBLE_EQ(l.usedAtStart(), 7.0);
    // The height left over by usedAtStart, times six, less the leading lines, gives the capacity:
    // 3.5 x 6 - 3 = 18. No invoices still make one page, with none on it, and an exact multiple
    // such as 36 adds no empty page.
    const struct {
        int invoices;
        std::vector<int> pages;
    } cases[] = {{0, {0}}, {1, {1}}, {18, {18}}, {19, {18, 1}}, {36, {18, 18}}, {37, {18, 18, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(l.pagesOf(c.invoices), c.pages) << c.invoices;
    // The cheque in the middle: the page starts with the cheque and the bottom stub used.
    l.kinds = {1, 0, 1}; // the top stub of 4 inches holds 24 lines
    // The cheque and the bottom stub now use 3.0 + 3.5 = 6.5 inches, and the top stub takes 4.0 x
    // 6 - 3 = 21 invoices. Without leading lines it takes the full 24.
    l.header = 4.0;
    l.detail = 3.0;
    EXPECT_DOUBLE_EQ(l.usedAtStart(), 6.5);
    EXPECT_EQ(l.pagesOf(21), (std::vector<int>{21}));
    EXPECT_EQ(l.pagesOf(22), (std::vector<int>{21, 1}));
    l.leadingLines = 0;
    EXPECT_EQ(l.pagesOf(24), (std::vector<int>{24}));
    // A layout with no sections set does not cut the list: 40 invoices stay on one page.
    EXPECT_EQ(ChequePageLayout().pagesOf(40), (std::vector<int>{40}));
}

TEST_F(ChequeRuns, ChequesAreNumberedFromTheFirstNumberAndTheCounterFollowsTheLastPage) {
    // s + 1 steps over the letter S, so supplier S2 gets invoice A2. Each cheque fills one page,
    // which uses the numbers 1050 to 1052.
    for (const char* s : {"S1", "S2", "S3"})
        addCheque(s, RunBank, {QStringLiteral("A%1").arg(s + 1)});
    // Drawn on bank account 2, so the run of slot 0 has to pass it by.
    addCheque("S1", RunBankEuro, {"B1"});
    printAndPost(0, "1050");
    EXPECT_EQ(counter(), 1053);
    // One ledger entry per cheque, filed under its number. That no row follows the third shows
    // that the cheque of the other bank account was not posted.
    QSqlQuery q = db.exec("SELECT Tjlh_reference, Tjlh_period, Tjlh_journal, Tjlh_type FROM tjlh "
                          "ORDER BY Tjlh_reference");
    for (const char* number : {"1050", "1051", "1052"}) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), number);
        EXPECT_EQ(q.value(1).toInt(), 12);
        EXPECT_EQ(q.value(2).toInt(), 4);
        EXPECT_EQ(q.value(3).toString(), "4");
    }
    EXPECT_FALSE(q.next());
    // The cheque of the other bank account stays in the list with its line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqd"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM concil"), 3);
    EXPECT_EQ(dateOf(db.scalar("SELECT Sup_date_last_pmt FROM sup WHERE Sup_code = 'S2'")), RunDay);
    expectBooksSound();

    // A typed first number: the counter is the number after the last page, and the next run
    // starts there.
    for (const char* s : {"S1", "S2", "S3"})
        addCheque(s, RunBank, {QStringLiteral("C%1").arg(s + 1)});
    // Blanks around the typed number are ignored, and it need not follow on from the counter:
    // pages 2000 to 2002 move the counter from 1053 to 2003.
    printAndPost(0, " 2000 ");
    EXPECT_EQ(counter(), 2003);
    ChequeRecords records(db, 1);
    EXPECT_EQ(chequeBanks(db).front().nextCheque, 2003);
    expectBooksSound();
}

TEST_F(ChequeRuns, AnInvoiceBeyondTheStubStartsAContinuationPageWithTheNextNumber) {
    for (int i = 1; i <= 19; ++i)
        db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_type, Cap_amount) "
                "VALUES ('S2', ?, ?, '1', 10)",
                {QStringLiteral("X%1").arg(i), QDate(2026, 2, 1)});
    // 19 invoices of 10.00 make 190, which keeps the balance of S2 in step with its open items.
    db.exec("UPDATE sup SET Sup_current_bal = Sup_current_bal + 190 WHERE Sup_code = 'S2'");
    addCheque("S1", RunBank, {"A1"});
    QStringList many;
    for (int i = 1; i <= 19; ++i)
        many << QStringLiteral("X%1").arg(i);
    ChequeRecords records(db, 1);
    addCheque("S2", RunBank, many);
    addCheque("S3", RunBank, {"A3"});
    const ChequeRunPlan plan = planOf(0, "1050");
    // Four pages for three cheques: S1 on 1050, S2 on 1051 and 1052, S3 on 1053. firstInvoice is
    // an index from zero, so 18 is the nineteenth invoice.
    ASSERT_EQ(plan.pages.size(), 4u);
    EXPECT_EQ(plan.pages[1].number, "1051");
    EXPECT_EQ(plan.pages[1].invoices, 18);
    EXPECT_FALSE(plan.pages[1].continuation);
    EXPECT_EQ(plan.pages[2].number, "1052");
    EXPECT_TRUE(plan.pages[2].continuation);
    EXPECT_EQ(plan.pages[2].firstInvoice, 18);
    EXPECT_EQ(plan.pages[2].invoices, 1);
    EXPECT_EQ(plan.pages[3].number, "1053");
    // A cheque goes by the number of its first page, so the extra page of S2 pushes S3 on to 1053.
    EXPECT_EQ(plan.cheques[2].number, "1053");
    EXPECT_EQ(plan.nextNumber, 1054);
    ASSERT_FALSE(run.check(plan));
    run.number(plan);
    run.post(plan);
    EXPECT_EQ(counter(), 1054);
    // The 19 payments share the number of the first page. The continuation number 1052 is used up
    // on paper but gets no ledger entry.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_ref = '1051'"), 19);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh WHERE Tjlh_reference = '1052'"), 0);
    expectBooksSound();
}

TEST_F(ChequeRuns, TheDistributionBecomesOneEntryAndTheArchiveSlots) {
    // A cheque without supplier: 500.00 on the first account, paid 480.00 from the bank, 20.00
    // to the third.
    ChequeRecords records(db, 1);
    records.readSettings();
    Cheque c = records.newCheque(RunDay);
    c.name = QStringLiteral("Payee");
    c.accounts = {RunPayables, RunBank, RunDiscount, 0, 0, 0, 0, 0, 0, 0};
    // Positive shares are debits and negative ones credits, and together they make zero: 500 - 480
    // - 20. They are entered by hand, as the cheque has no invoice lines to derive them from.
    c.distribution[0] = test::money("500");
    c.distribution[1] = test::money("-480");
    c.distribution[2] = test::money("-20");
    c.amount = test::money("480");
    records.save(c, true);
    printAndPost(0, "1050");
    QSqlQuery h = db.exec("SELECT Tjlh_tot_debit, Tjlh_tot_credit, Tjlh_memo FROM tjlh");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(Currency::fromVariant(h.value(0)), test::money("500"));
    EXPECT_EQ(Currency::fromVariant(h.value(1)), test::money("500"));
    EXPECT_EQ(h.value(2).toString(), "Payee");
    EXPECT_FALSE(h.next());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tjld"), 3);
    // The archive keeps amounts without a sign and tells the side by the column: the share of -480
    // in the second slot becomes Credit2 480. An unused slot has account 0.
    QSqlQuery d = db.exec("SELECT Account1, Debit1, Account2, Credit2, Account3, Credit3, "
                          "Account4, Not_to_sup FROM cdorihdr");
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.value(0).toInt(), RunPayables);
    EXPECT_EQ(Currency::fromVariant(d.value(1)), test::money("500"));
    EXPECT_EQ(d.value(2).toInt(), RunBank);
    EXPECT_EQ(Currency::fromVariant(d.value(3)), test::money("480"));
    EXPECT_EQ(d.value(4).toInt(), RunDiscount);
    EXPECT_EQ(Currency::fromVariant(d.value(5)), test::money("20"));
    EXPECT_EQ(d.value(6).toInt(), 0);
    EXPECT_TRUE(d.value(7).toBool());
    // Without a supplier there is no invoice to settle, so no payment row is written. The bank row
    // keeps its sign, money paid out being negative.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_type = '2'"), 0);
    EXPECT_EQ(money("SELECT Concil_montant FROM concil"), test::money("-480"));
    expectBooksSound();
}

TEST_F(ChequeRuns, ADiscountTakenClosesTheWholeInvoiceWhileTheBankPaysTheNet) {
    addCheque("S1", RunBank, {"A1"}, "20");
    printAndPost(0, "1050");
    // The supplier's side closes at the full 1000, leaving 3000 - 1000 = 2000, while the bank pays
    // 1000 - 20 = 980. The archived line keeps both figures.
    EXPECT_EQ(money("SELECT Cap_amount FROM cap WHERE Cap_type = '2'"), test::money("-1000"));
    EXPECT_EQ(money("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'S1'"), test::money("2000"));
    EXPECT_EQ(money("SELECT Concil_montant FROM concil"), test::money("-980"));
    EXPECT_EQ(money("SELECT Invoice_amount FROM cdoridet"), test::money("1000"));
    EXPECT_EQ(money("SELECT Invoice_payment FROM cdoridet"), test::money("980"));
    // There is one header and one detail line, so these two queries compare single values: the
    // line must point at its header.
    EXPECT_EQ(count("SELECT Header_seq FROM cdoridet"), count("SELECT Seq FROM cdorihdr"));
    expectBooksSound();
}

TEST_F(ChequeRuns, ABankAccountInACurrencyPostsToItsJournal) {
    addCheque("S1", RunBankEuro, {"A1"});
    // Slot 1 is the second bank account, with a counter of its own: it goes from the typed 7 to 8
    // while that of the first account stays at 1050.
    printAndPost(1, "7");
    // The bank account decides the journal: a cheque drawn on the home currency account goes to
    // journal 4, this one to 43, in the header and in the bank line alike.
    EXPECT_EQ(count("SELECT Tjlh_journal FROM tjlh"), 43);
    EXPECT_EQ(count("SELECT Tjld_journal FROM tjld WHERE Tjld_account = ?", {RunBankEuro}), 43);
    EXPECT_EQ(counter(2), 8);
    EXPECT_EQ(counter(1), 1050);
    expectBooksSound();
}

TEST_F(ChequeRuns, AFailureLeavesCounterBooksAndListAsTheyWere) {
    // With the remote copy on, changes queued for it have to be undone along with the books.
    shared.module.RemoteCopyOn = true;
    addCheque("S1", RunBank, {"A1"});
    addCheque("S2", RunBank, {"A2", "B2"});
    const ChequeRunPlan plan = planOf(0, "1050");
    run.number(plan);
    {
        // B2 is on the second cheque, so the failure must also undo whatever was written for the
        // first. An error thrown by post undoes the whole run, unlike a refused cheque, which is
        // left out while the others post.
        test::InjectedInsertFailure failure(db, "cdoridet", "Invoice", "B2");
        EXPECT_THROW(run.post(plan), Error);
    }
    EXPECT_EQ(counter(), 1050);
    for (const char* table : {"tjlh", "tjld", "concil", "cdorihdr", "cdoridet"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_type = '2'"), 0);
    // Three suppliers at 3000 each, so no balance has moved. The list below still has both
    // cheques, with 1 + 2 lines.
    EXPECT_EQ(money("SELECT SUM(Sup_current_bal) FROM sup"), test::money("9000"));
    EXPECT_TRUE(db.scalar("SELECT Sup_date_last_pmt FROM sup WHERE Sup_code = 'S1'").isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqd"), 3);
    EXPECT_TRUE(test::queuedRemoteChanges(shared).isEmpty());
    expectBooksSound();
}

TEST_F(ChequeRuns, EveryChequeIsCheckedBeforeAnyIsNumbered) {
    addCheque("S1", RunBank, {"A1"});
    const int second = addCheque("S2", RunBank, {"A2"});
    // An account missing from the chart on the second cheque.
    db.exec("UPDATE apchqh SET Apchqh_accnt3 = 9999, Apchqh_dist3 = -1, Apchqh_dist2 = -999 "
            "WHERE Apchqh_seq = ?",
            {second});
    // The altered shares still balance, 1000 - 999 - 1, which leaves the unknown account as the
    // fault to find. The text names the number planned for the second cheque, and this refusal
    // does not offer to leave the cheque out, unlike the one for an invoice paid meanwhile.
    std::optional<ChequeRunRefusal> refusal = run.check(planOf(0, "1050"));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.contains("1051")) << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.contains("Name S2")) << refusal->text.toStdString();
    EXPECT_FALSE(refusal->canLeaveOut);
    // Posted all the same (printed regardless): the faulty cheque is left out and named, the
    // other posts, the counter follows the last page.
    {
        // post does not rely on an earlier check but judges the cheques itself. 1040 posts and
        // 1041 is refused, yet the counter goes to 1042 because both numbers count as printed.
        const ChequeRunPlan plan = planOf(0, "1040");
        run.number(plan);
        const ChequeRunResult result = run.post(plan);
        EXPECT_EQ(result.posted, 1);
        ASSERT_EQ(result.refused.size(), 1);
        EXPECT_TRUE(result.refused.front().contains("1041")) << result.refused.front().toStdString();
        EXPECT_FALSE(result.refused.front().contains("Nothing was printed"));
        EXPECT_EQ(counter(), 1042);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 1);
        expectBooksSound();
    }

    // A journal key already in the books.
    db.exec("UPDATE apchqh SET Apchqh_accnt3 = ?, Apchqh_dist3 = 0, Apchqh_dist2 = -1000 "
            "WHERE Apchqh_seq = ?",
            {RunDiscount, second});
    // The second cheque is valid again and is now the only one in the list, so it takes the first
    // number of each plan. An entry with the same period, journal and reference 1050 collides with
    // it, and starting at 1051 avoids the clash.
    ledger::JournalWriter writer(db);
    ledger::JournalEntry earlier;
    earlier.period = 12;
    earlier.journal = 4;
    earlier.reference = QStringLiteral("1050");
    earlier.date = RunDay;
    earlier.type = QStringLiteral("4");
    earlier.lines = {{5015, test::money("1"), {}, {}, {}, false},
                     {RunBank, {}, test::money("1"), {}, {}, false}};
    writer.post(earlier);
    refusal = run.check(planOf(0, "1050"));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.contains("1050"));
    ASSERT_FALSE(run.check(planOf(0, "1051")));

    // A supplier deleted since the list was made.
    db.exec("DELETE FROM cap WHERE Cap_supplier = 'S2'");
    db.exec("DELETE FROM sup WHERE Sup_code = 'S2'");
    // Planning still succeeds for a cheque whose supplier is gone; it is the check that finds it.
    refusal = run.check(planOf(0, "1051"));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.contains("S2"));
    // Letters in the first number make plan itself throw, so no plan exists that could reach the
    // check.
    EXPECT_THROW(run.plan(0, "10a", threeSections()), Error);
}

// A cheque dated in the year the year end closed (the open year starts 1 January 2026) stops
// the run before anything is numbered or posted.
TEST_F(ChequeRuns, AChequeDatedInTheClosedYearStopsTheRun) {
    const int seq = addCheque("S1", RunBank, {"A1"});
    db.exec("UPDATE apchqh SET Apchqh_date_imp = ? WHERE Apchqh_seq = ?",
            {QDate(2025, 12, 28), seq});
    // The date is tested while planning, so the error comes ahead of check, number and post. The
    // catch block looks at the message, which EXPECT_THROW would not do, and ADD_FAILURE covers a
    // plan that goes through.
    try {
        planOf(0, "1050");
        ADD_FAILURE() << "the run was planned";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("outside the open fiscal year"))
            << e.message().toStdString();
    }
    EXPECT_EQ(counter(), 1050);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh"), 0);
}

TEST_F(ChequeRuns, ThirteenPeriodsAskThePeriodOfEachDateOnce) {
    db.exec("UPDATE ctrl SET Ctrl_periods = 13");
    QList<QDate> asked;
    // An empty answer is not final, and the same date is asked again. 12 March is therefore asked
    // twice, cancelled and then 13, the second cheque of that day reuses the answer, and 31 March
    // is asked once.
    run.setPeriodQuestion([&](const QDate& date) -> std::optional<int> {
        asked << date;
        if (asked.size() == 1)
            return std::nullopt; // cancelled: asked again
        return 13;
    });
    addCheque("S1", RunBank, {"A1"});
    addCheque("S2", RunBank, {"A2"});
    const int other = addCheque("S3", RunBank, {"A3"});
    db.exec("UPDATE apchqh SET Apchqh_date_imp = ? WHERE Apchqh_seq = ?",
            {QDate(2026, 3, 31), other});
    const ChequeRunPlan plan = planOf(0, "1050");
    EXPECT_EQ(asked, (QList<QDate>{RunDay, RunDay, QDate(2026, 3, 31)}));
    // One period per cheque, in the order of the cheques, even where two of them share a date.
    EXPECT_EQ(plan.periods, (std::vector<int>{13, 13, 13}));
    run.number(plan);
    run.post(plan);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh WHERE Tjlh_period = 13"), 3);
    expectBooksSound();
}

TEST_F(ChequeRuns, TaxLinesAreReportedAndTheChangesQueuedForTheRemoteCopy) {
    shared.module.RemoteCopyOn = true;
    db.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (5015, 'VAT 20', 20, 7)");
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    const int seq = addCheque("S1", RunBank, {"A1"});
    ChequeRecords records(db, 1);
    // The third value is the tax and the fourth the gross, reported below as TaxRep_VAT 20 and
    // TaxRep_Gross 100. The second row has zero for both and must not reach the report.
    TaxWorkRow paid{QStringLiteral("VAT 20"), 20, test::money("20"), test::money("100"), 4};
    TaxWorkRow nothing{QStringLiteral("VAT 20"), 20, Currency(), Currency(), 4};
    records.writeTaxLines(seq, {paid, nothing});
    // The other bank account's cheque keeps its tax lines.
    const int other = addCheque("S2", RunBankEuro, {"A2"});
    records.writeTaxLines(other, {paid});
    printAndPost(0, "1050");
    // The work row has no tax code: 7 comes from the rate inserted above, and the reference is the
    // number the run gave the cheque.
    QSqlQuery t = db.exec("SELECT TaxRep_Code, TaxRep_Reference, TaxRep_Gross, TaxRep_VAT, "
                          "TaxRep_TypeCode FROM TaxRepP");
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 7);
    EXPECT_EQ(t.value(1).toString(), "1050");
    EXPECT_DOUBLE_EQ(t.value(2).toDouble(), 100);
    EXPECT_DOUBLE_EQ(t.value(3).toDouble(), 20);
    EXPECT_EQ(t.value(4).toInt(), 4);
    EXPECT_FALSE(t.next());
    // Posting takes the tax lines away together with their cheque, and only for cheques of this
    // run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchVAT WHERE HeaderSeq = ?", {seq}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchVAT WHERE HeaderSeq = ?", {other}), 1);
    const QStringList queued = test::queuedRemoteChanges(shared);
    // A queued change names its table and its key. For the payment, the key holds supplier,
    // invoice, cheque number and date.
    EXPECT_TRUE(queued.contains("sup 1 S1")) << queued.join('|').toStdString();
    EXPECT_TRUE(queued.contains("cap 0 S1,A1,1050,20260312")) << queued.join('|').toStdString();
    expectBooksSound();
}

// ---- The list as it stands when the run posts

TEST_F(ChequeRuns, AChequeGoneChangedRenumberedOrPaidSinceThePrintIsNamedAndNotPosted) {
    // Each case alters the first cheque after numbering and before posting, and the refusal has to
    // give the reason stated here.
    const struct {
        const char* what;
        const char* reason;
        std::function<void(int seq)> meanwhile;
    } cases[] = {
        {"gone", "no longer in the cheque list",
         [this](int seq) {
             ChequeRecords(db, 1).remove(seq);
         }},
        {"changed", "changed or renumbered",
         [this](int seq) {
             ChequeRecords records(db, 1);
             records.readSettings();
             Cheque c = *records.load(seq);
             // The line changes first, then distribution and amount follow it, so the saved cheque
             // is consistent in itself and differs from the plan only by paying 600 instead of
             // 1000. The false passed to save marks a cheque that is already in the list.
             c.lines.front().amount = test::money("600");
             fixDistribution(c);
             c.amount = c.linesPayment();
             records.save(c, false);
         }},
        {"renumbered", "changed or renumbered",
         [this](int seq) {
             // Any number other than the one this run gave the cheque will do, as if a second run
             // had numbered it since.
             db.exec("UPDATE apchqh SET Apchqh_cheque = '7' WHERE Apchqh_seq = ?", {seq});
         }},
        {"paid", "invoice A1 was paid",
         [this](int) { payThroughPayments("S1", "A1", "EFT"); }},
    };
    int first = 1050;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Payments, balances and the list are reset for each case, but ledger entries stay. The
        // first number therefore moves on by 10 each time, and the entries and the bank balance
        // are compared with values read before posting.
        db.exec("DELETE FROM cap WHERE Cap_type = '2'");
        db.exec("UPDATE sup SET Sup_current_bal = 3000");
        db.exec("DELETE FROM apchqd");
        db.exec("DELETE FROM apchqh");
        const int seq = addCheque("S1", RunBank, {"A1"});
        addCheque("S2", RunBank, {"A2"});
        const QString n1 = QString::number(first), n2 = QString::number(first + 1);
        // The temporary byte array lives to the end of this statement, and planOf has made a
        // QString of it by then.
        const ChequeRunPlan plan = planOf(0, n1.toLatin1().constData());
        ASSERT_FALSE(run.check(plan));
        run.number(plan);
        const int entries = count("SELECT COUNT(*) FROM tjlh");
        const Currency bank =
            money("SELECT COALESCE(SUM(Gla_amount), 0) FROM gla WHERE Gla_accnt = ?", {RunBank});
        c.meanwhile(seq);
        const ChequeRunResult result = run.post(plan);
        EXPECT_EQ(result.posted, 1);
        ASSERT_EQ(result.refused.size(), 1);
        const QString& refusal = result.refused.front();
        EXPECT_TRUE(refusal.contains(n1) && refusal.contains("Name S1") &&
                    refusal.contains(c.reason))
            << refusal.toStdString();
        EXPECT_FALSE(refusal.contains("Nothing was printed"));
        // The range covers the planned pages, that of the refused cheque included, and the counter
        // moves past both numbers.
        EXPECT_EQ(result.firstNumber, n1);
        EXPECT_EQ(result.lastNumber, n2);
        EXPECT_EQ(counter(), first + 2);
        // Only the second cheque went to the books.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh"), entries + 1);
        EXPECT_EQ(money("SELECT COALESCE(SUM(Gla_amount), 0) FROM gla WHERE Gla_accnt = ?",
                        {RunBank}),
                  bank - test::money("1000"));
        // The payment made in the "paid" case has the reference EFT, so no item at all may carry
        // the number of the refused cheque.
        EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_ref = ?", {n1}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_ref = ?", {n2}), 1);
        expectBooksSound();
        first += 10;
    }
}

// Two cheques of one run pay the same invoice: the first pays it, the second finds nothing
// left open and is left out.
TEST_F(ChequeRuns, TheSecondChequeOfARunPayingOneInvoiceIsLeftOut) {
    addCheque("S1", RunBank, {"A1"});
    addCheque("S2", RunBank, {"A2"});
    addCheque("S1", RunBank, {"A1"});
    const ChequeRunPlan plan = planOf(0, "1050");
    // A1 is still open while the check runs, so both cheques for it pass. Only posting, which pays
    // it with 1050, finds nothing left for 1052.
    ASSERT_FALSE(run.check(plan));
    run.number(plan);
    const ChequeRunResult result = run.post(plan);
    EXPECT_EQ(result.posted, 2);
    ASSERT_EQ(result.refused.size(), 1);
    EXPECT_TRUE(result.refused.front().contains("1052") &&
                result.refused.front().contains("invoice A1 was paid"))
        << result.refused.front().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_type = '2'"), 2);
    EXPECT_EQ(money("SELECT SUM(Cap_amount) FROM cap WHERE Cap_invoice = 'A1'"), Currency());
    // S1 is charged with one payment of 1000, not two. The refused cheque stays in the list
    // although its number is used up, which is why the counter reads 1053.
    EXPECT_EQ(money("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'S1'"), test::money("2000"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 1);
    EXPECT_EQ(counter(), 1053);
    expectBooksSound();
}

// A list longer than the statements that read, number, post and remove its cheques several at
// a time: every cheque posts once, with its own archive, bank row and payment.
TEST_F(ChequeRuns, ALongListPostsEveryChequeOnce) {
    constexpr int Suppliers = 230;
    QList<QVariantList> suppliers, invoices;
    for (int s = 0; s < Suppliers; ++s) {
        // Leading zeros give codes T000 to T229. They all sort from T on, so fromSupplier below
        // can keep S1 to S3 out of the list.
        const QString code = QStringLiteral("T%1").arg(s, 3, 10, QLatin1Char('0'));
        // The balance of 25 is the sum of the two invoices of 12.50 that follow.
        suppliers << QVariantList{code, QStringLiteral("Supplier %1").arg(code), RunBank,
                                  QVariant::fromValue(test::money("25"))};
        for (const char* invoice : {"X", "Y"})
            invoices << QVariantList{code, QString::fromLatin1(invoice), QDate(2026, 2, 1),
                                     QDate(2026, 3, 1), QVariant::fromValue(test::money("12.5"))};
    }
    db.insertRows("INSERT INTO sup (Sup_code, Sup_name, Sup_bank_account, Sup_current_bal)",
                  suppliers);
    db.insertRows("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_amount, "
                  "Cap_type)",
                  [&] {
                      QList<QVariantList> rows;
                      // row is a copy, so adding the type leaves invoices unchanged. The type goes
                      // last because Cap_type is the last column named.
                      for (QVariantList row : invoices)
                          rows << (row << QStringLiteral("1"));
                      return rows;
                  }());
    ChequeListOptions options;
    options.bankAccount = RunBank;
    options.chequeDate = RunDay;
    // The invoices are due on 1 March, well within this limit, so both invoices of a supplier go
    // on its cheque.
    options.dueBefore = QDate(2026, 4, 30);
    options.fromSupplier = QStringLiteral("T");
    ASSERT_EQ(createChequeList(db, options, 1), Suppliers);
    printAndPost(0, "5000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqd"), 0);
    // DISTINCT shows up two cheques that share a number, which a plain count of rows would miss.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Tjlh_reference) FROM tjlh"), Suppliers);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Concil_reference) FROM concil"), Suppliers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cdorihdr"), Suppliers);
    // Each archive's details name its own header and cheque.
    EXPECT_EQ(count("SELECT COUNT(*) FROM cdoridet d JOIN cdorihdr h ON h.Seq = d.Header_seq "
                    "AND h.Reference = d.Reference AND h.Supplier = d.Supplier"),
              2 * Suppliers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cap c JOIN cdorihdr h ON h.Reference = c.Cap_ref AND "
                    "h.Supplier = c.Cap_supplier WHERE c.Cap_type = '2'"),
              2 * Suppliers);
    // A zero balance together with the payment date shows that the supplier was settled in full by
    // this run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sup WHERE Sup_code LIKE 'T%' AND Sup_current_bal = 0 "
                    "AND Sup_date_last_pmt = ?",
                    {RunDay}),
              Suppliers);
    EXPECT_EQ(counter(), 5000 + Suppliers);
    expectBooksSound();
}

TEST_F(ChequeRuns, AChequeForAnInvoicePaidMeanwhileIsRefusedBeforeAnythingIsPrinted) {
    addCheque("S1", RunBank, {"A1", "B1"});
    // Paid in full through the payments screen since the list was made.
    payThroughPayments("S1", "B1", "P1");
    // One paid invoice is enough to refuse the whole cheque, although A1 is still open.
    // canLeaveOut tells the caller that leaveOut can drop the cheque from the plan.
    const std::optional<ChequeRunRefusal> refusal = run.check(planOf(0, "1050"));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->text.contains("invoice B1 was paid")) << refusal->text.toStdString();
    EXPECT_TRUE(refusal->text.contains("Name S1"));
    EXPECT_TRUE(refusal->canLeaveOut);
}

// The cheque of an invoice paid meanwhile left out of the plan: the others keep their order,
// numbered again from the same first number, and post.
TEST_F(ChequeRuns, AChequeLeftOutOfThePlanLetsTheOthersPost) {
    addCheque("S1", RunBank, {"A1"});
    const int paid = addCheque("S2", RunBank, {"A2"});
    addCheque("S3", RunBank, {"A3"});
    payThroughPayments("S2", "A2", "P1");
    const ChequeRunPlan plan = planOf(0, "1050");
    const std::optional<ChequeRunRefusal> refusal = run.check(plan);
    ASSERT_TRUE(refusal);
    ASSERT_TRUE(refusal->canLeaveOut);
    EXPECT_EQ(refusal->seq, paid);
    EXPECT_TRUE(refusal->text.contains("1051")) << refusal->text.toStdString();
    // Returns a new plan and leaves the old one alone. S3 moves up from 1052 to 1051 and the next
    // number falls from 1053 to 1052, so the numbers have no gap.
    const ChequeRunPlan rest = ChequeRun::leaveOut(plan, refusal->seq, threeSections());
    ASSERT_EQ(rest.cheques.size(), 2u);
    EXPECT_EQ(rest.cheques[0].supplier, "S1");
    EXPECT_EQ(rest.cheques[1].supplier, "S3");
    EXPECT_EQ(rest.cheques[1].number, "1051");
    // Periods belong to cheques by position, so the dropped cheque's period has to go with it.
    EXPECT_EQ(rest.periods.size(), 2u);
    EXPECT_EQ(rest.nextNumber, 1052);
    // A refusal names a single cheque, so the shortened plan is checked again before it is
    // numbered.
    ASSERT_FALSE(run.check(rest));
    run.number(rest);
    const ChequeRunResult result = run.post(rest);
    EXPECT_EQ(result.posted, 2);
    EXPECT_TRUE(result.refused.isEmpty());
    EXPECT_EQ(counter(), 1052);
    // The cheque left out stays in the list, for the user to delete or change.
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh WHERE Apchqh_seq = ?", {paid}), 1);
    expectBooksSound();
}

TEST_F(ChequeRuns, OneRunOfABankAccountAtATime) {
    // The second run works on its own company connection but is given the same locks object as the
    // first.
    Connection otherCompany{installation.companyConnection(1)};
    ChequeRun other{otherCompany, locks, "CLERK", 1};
    ASSERT_TRUE(run.claimBank(0, 7));
    QString holder;
    EXPECT_FALSE(other.claimBank(0, 8, &holder));
    // A failed claim reports, through holder, the user of the run that has the account.
    EXPECT_EQ(holder, "ADMIN");
    // Another bank account is free.
    EXPECT_TRUE(other.claimBank(1, 8));
    other.releaseBank();
    run.releaseBank();
    EXPECT_TRUE(other.claimBank(0, 8));
}

// Two workstations run the cheques of one bank account at once, both from the plan to the
// posting (the claim of the screen left out): one invoice of 1,000.00 is paid exactly once.
// Even rounds give both runs the same first number, odd rounds different ones.
TEST_F(ChequeRuns, TwoRunsOfOneBankPayTheInvoiceOnce) {
    const int rounds = test::concurrencyRounds(150);
    // The balance rises by 1000 with each round's invoice and must be back at 0 once that invoice
    // is paid.
    db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal) VALUES ('S9', 'Supplier 9', 0)");
    // Each side writes only its own element, and both are emptied before a round, so no result can
    // be left over from the round before.
    std::array<ChequeRunResult, 2> results;
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            const QString invoice = QStringLiteral("R%1").arg(round);
            db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_du_date, "
                    "Cap_type, Cap_amount) VALUES ('S9', ?, 'R', ?, ?, '1', 1000)",
                    {invoice, QDate(2026, 2, 1), QDate(2026, 3, 1)});
            db.exec("UPDATE sup SET Sup_current_bal = Sup_current_bal + 1000 WHERE Sup_code = 'S9'");
            addCheque("S9", RunBank, {invoice});
            results = {};
        },
        [&](int side) -> test::TwoSessions::Step {
            // Each side gets its own connections and locks, so the two runs meet only in the
            // database. They are built once per side and kept for all rounds.
            auto system = std::make_shared<Connection>(installation.systemConnection());
            auto sideLocks = std::make_shared<RecordLocks>(*system, [](int) { return true; });
            auto company = std::make_shared<Connection>(installation.companyConnection(1));
            auto sideRun = std::make_shared<ChequeRun>(*company, *sideLocks, "ADMIN", 1);
            // A [=] capture takes only the variables the body names. The (void) lines name the
            // connections and locks, so the step keeps alive what sideRun was built on.
            return [=, &results](int round) {
                // Round 0 starts both sides at 10000; round 1 starts them at 10010 and 10015.
                // Steps of 10 keep the numbers of different rounds apart.
                const int first = 10000 + 10 * round + (side == 1 && round % 2 ? 5 : 0);
                const ChequeRunPlan plan =
                    sideRun->plan(0, QString::number(first), threeSections());
                // Neither claimBank nor check comes first here, so number and post alone have to
                // keep the invoice from being paid twice.
                sideRun->number(plan);
                results[size_t(side)] = sideRun->post(plan);
                (void)system;
                (void)sideLocks;
                (void)company;
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            const QString invoice = QStringLiteral("R%1").arg(round);
            // Losing the race is no error: both sides must run to the end, and the loser tells of
            // it in its result.
            EXPECT_TRUE(outcome[0].done()) << outcome[0].refusal->toStdString();
            EXPECT_TRUE(outcome[1].done()) << outcome[1].refusal->toStdString();
            EXPECT_EQ(results[0].posted + results[1].posted, 1);
            EXPECT_EQ(count("SELECT COUNT(*) FROM cap WHERE Cap_invoice = ? AND Cap_type = '2'",
                            {invoice}),
                      1);
            EXPECT_EQ(money("SELECT SUM(Cap_amount) FROM cap WHERE Cap_invoice = ?", {invoice}),
                      Currency());
            EXPECT_EQ(count("SELECT COUNT(*) FROM apchqh"), 0);
            // The run that posted nothing names the cheque it left out (when it planned it at
            // all: a plan made after the other run posted finds the list empty).
            const ChequeRunResult& idle = results[0].posted ? results[1] : results[0];
            EXPECT_EQ(idle.refused.size(), idle.firstNumber.isEmpty() ? 0 : 1);
            EXPECT_EQ(money("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'S9'"), Currency());
            // The ledger carries over from round to round: the bank account stands at -1000 after
            // round 0 and at -2000 after round 1, and the entries grow by one in the same way.
            EXPECT_EQ(money("SELECT COALESCE(SUM(Gla_amount), 0) FROM gla WHERE Gla_accnt = ?",
                            {RunBank}),
                      test::money(QByteArray::number(-1000 * (round + 1)).constData()));
            EXPECT_EQ(count("SELECT COUNT(*) FROM tjlh"), round + 1);
            // The full check of the books runs on every tenth round and on the last, so a mismatch
            // it reports may stem from any round since the previous check.
            if (round % 10 == 0 || round + 1 == rounds)
                expectBooksSound();
        });
}
