/*
 * Tests taking payables postings back. Purchases and cheques are posted through the posting
 * classes, a row is picked from the supplier's statement and handed to the undo, and the book
 * tables are compared with a snapshot taken earlier. A successful undo must restore the books and
 * leave copies in the audit tables; a refused or failed one must change neither. The last test
 * lets two connections undo the same purchase at once.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "ledger/tests/undocases.h"
#include "payables/apundo_dm.h"
#include "payables/disbursements.h"
#include "payables/purchases.h"
#include "payables/tests/payablebooks.h"
#include "platform/error.h"
#include "testsupport/documententries.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/tablerows.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::payables;
using ledger::UndoItem;
using ledger::UndoRefusal;
using ledger::UndoResult;

namespace {

// Both days fall in one month, and they reappear as 20260305 and 20260320 in the queued remote
// changes.
const QDate PurchaseDay(2026, 3, 5);
const QDate ChequeDay(2026, 3, 20);
constexpr int Bank = 1020; // the chequing account of the default chart
constexpr int Payables = 2100;
constexpr int Expense = 5010;

// Everything a posting of purchases and cheques writes (of the suppliers, the totals the undo
// takes back), and the audit tables of the undo.
const QStringList Books{
    "cap",      "SELECT Sup_code, Sup_current_bal, Sup_purch_mth, Sup_purch_ytd FROM sup",
    "tjlh",     "tjld",
    "gla",      "glm",
    "concil",   "apori",
    "cdorihdr", "cdoridet"};
// Kept apart from the books because a successful undo adds rows here; only refusals and failures
// are compared over both lists.
const QStringList Audit{"CapUndo", "aporidel", "CdoriHdrDel", "cdoridetDel", "glundoap"};

// A company with home-currency suppliers S1 and S2, a bank and the payables account.
class PayableUndo : public test::PayableBooks {
protected:
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = ?, Ctrl_ap_accnt = ?", {Bank, Payables});
        addSuppliers({"S1", "S2"});
        // The posting objects are members and so exist before this function runs; they have to
        // read the settings after the accounts are written to ctrl.
        purchases.readSettings();
        disbursements.readSettings();
    }
    // Posts a balanced entry: for 100, the payables account is credited 100 and the expense
    // account debited 100. Only documents other than type 1 get a reference. The assertion at the
    // end leaves just this helper, so a refused posting is reported but the test itself goes on.
    void purchase(const char* supplier, const char* invoice, const char* amount,
                  const char* type = "1", const QDate& date = PurchaseDay) {
        // A debit note, like a purchase, raises what is owed.
        PurchaseEntry e = test::typedDocument(
            &PurchaseEntry::supplier, &PurchaseEntry::rows, QString::fromLatin1(supplier),
            QString::fromLatin1(invoice), {{Payables, "0", amount}, {Expense, amount, "0"}}, type,
            date, QStringLiteral("Paper"));
        e.reference =
            QString::fromLatin1(type) == QLatin1String("1") ? QString() : QStringLiteral("DB1");
        const auto refusal = purchases.post(e);
        ASSERT_FALSE(refusal) << refusal->messageLine << " " << refusal->text.toStdString();
    }
    // A cheque paying the invoices (number, payment); `extra` more paid out than the invoices
    // leaves a debit of the cheque.
    void cheque(const char* supplier, const char* number,
                std::vector<std::pair<const char*, const char*>> paid, const char* total) {
        Disbursement d;
        d.supplier = QString::fromLatin1(supplier);
        d.reference = QString::fromLatin1(number);
        d.date = ChequeDay;
        d.memo = QStringLiteral("March");
        // Each invoice is named by type 1 and PurchaseDay, so this helper suits only purchases
        // posted with the default type and date.
        for (auto [invoice, payment] : paid)
            d.invoices.push_back({QString::fromLatin1(invoice), QStringLiteral("1"), PurchaseDay,
                                  PurchaseDay.addDays(30), test::money(payment),
                                  test::money(payment)});
        // The whole total is debited to payables and credited to the bank, so the entry balances
        // even when the total exceeds what the invoices take.
        d.lines = {{Payables, QString(), test::money(total), Currency()},
                   {Bank, QString(), Currency(), test::money(total)}};
        ASSERT_FALSE(disbursements.post(d));
    }
    // Reads the statement afresh at each call, so the item reflects the books at that moment. With
    // no match it records a failure and returns an empty item, which the undo refuses as no
    // selection.
    UndoItem row(const char* supplier, const char* invoice, const char* type) {
        for (const UndoItem& item : undo.statement(QString::fromLatin1(supplier)))
            if (item.invoice == QLatin1String(invoice) && item.type == QLatin1String(type))
                return item;
        ADD_FAILURE() << "no row " << invoice << " " << type;
        return {};
    }
    QStringList books() { return test::tablesRows(db, Books); }
    QStringList everything() { return test::tablesRows(db, Books + Audit); }

    PurchasePosting purchases{company, locks, "ADMIN", 1};
    DisbursementPosting disbursements{company, locks, "ADMIN", 1};
    // Works under another user than the postings, so the audit rows can be shown to carry the name
    // of whoever undid them.
    Tapundo_dm undo{company, "CLERK", 1};
};

} // namespace

TEST_F(PayableUndo, APurchaseTakesBackItsChequeWithTheOtherInvoicesItPaid) {
    purchase("S1", "A2", "50");
    purchase("S2", "B1", "30");
    // Taken after A2 and B1 but before A1 and the cheque: exactly the state the undo of A1 has to
    // bring back.
    const QStringList before = books();
    purchase("S1", "A1", "100");
    cheque("S1", "CHQ1", {{"A1", "100"}, {"A2", "50"}}, "150");
    // Switched on after the postings and before the undo, whose changes are looked for in the
    // queue below.
    shared.module.RemoteCopyOn = true;
    // Reference, journal, account, debit and credit of each line, in the order read.
    auto linesOf = [&](const QString& sql) {
        QStringList out;
        QSqlQuery q = db.exec(sql);
        while (q.next())
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               Currency::fromVariant(q.value(3)).toString(4),
                               Currency::fromVariant(q.value(4)).toString(4)}
                       .join('|');
        return out;
    };
    // The purchase's entry, then the cheque's, each in its lines' order.
    const QStringList entries = linesOf(
        "SELECT Tjld_reference, Tjld_journal, Tjld_account, Tjld_debit, Tjld_credit FROM tjld "
        "WHERE Tjld_reference IN ('A1', 'CHQ1') ORDER BY CASE WHEN Tjld_reference = 'A1' THEN 0 "
        "ELSE 1 END, Tjld_autoinc");

    // The cheque paid both invoices, so undoing A1 removes three statement rows: the purchase A1
    // and the payments of A1 and A2. The four journal lines are two of the purchase and two of the
    // cheque.
    const UndoResult result = test::undoneAll(undo.undo(row("S1", "A1", "1"), &locks));
    EXPECT_EQ(result.items, 3);
    EXPECT_EQ(result.journalLines, 4);
    // The audit copy holds the lines taken back, in their order.
    EXPECT_EQ(linesOf("SELECT Gla_reference, Gla_journal, Gla_account, Gla_debit, Gla_credit "
                      "FROM glundoap ORDER BY Gla_inc"),
              entries);
    // The purchase A2 stays, unpaid again; nothing of A1 and of the cheque is left.
    EXPECT_EQ(test::changedRows(before, books()), QStringList{});
    expectBooksSound();
    // Only A2 is left of the month's purchases of S1; the 30 of B1 belongs to S2.
    EXPECT_EQ(supplierValue("Sup_purch_mth"), test::money("50"));
    EXPECT_EQ(count("CapUndo"), 3);
    EXPECT_EQ(count("aporidel"), 1);
    EXPECT_EQ(count("CdoriHdrDel"), 1);
    EXPECT_EQ(count("cdoridetDel"), 2);
    EXPECT_EQ(count("glundoap"), 4);
    EXPECT_EQ(db.scalar("SELECT Not_from_Sup FROM CdoriHdrDel").toInt(), 0);
    // Each of the three audit rows carries the undoing user and today's date, not the date of the
    // document.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM CapUndo WHERE Cap_user = 'CLERK' AND Cap_Stamp = ?",
                        {QDate::currentDate()})
                  .toInt(),
              3);
    // The audit line keeps the account's description as well as its number.
    EXPECT_EQ(
        db.scalar("SELECT Gla_description FROM glundoap WHERE Gla_account = ?", {Bank}).toString(),
        "Bank - chequing account");
    const QStringList queued = test::queuedRemoteChanges(shared);
    // The key is made of supplier, invoice, reference and date. A purchase has no reference, hence
    // the two commas in a row, while the payment of A2 carries the cheque number.
    EXPECT_TRUE(queued.contains("cap 2 S1,A1,,20260305")) << queued.join("; ").toStdString();
    EXPECT_TRUE(queued.contains("cap 2 S1,A2,CHQ1,20260320")) << queued.join("; ").toStdString();
    EXPECT_TRUE(queued.contains("sup 1 S1"));

    // The third page: the undone rows with their journal lines.
    const std::vector<ledger::UndoneItem> undone = undo.undone("S1");
    ASSERT_EQ(undone.size(), 3u);
    // One of the three undone rows is a purchase, the others being payments, so the type alone
    // identifies it.
    const auto purchaseRow =
        std::find_if(undone.begin(), undone.end(), [](const auto& u) { return u.type == "1"; });
    ASSERT_NE(purchaseRow, undone.end());
    // The purchase's own two lines, without the two of the cheque undone along with it.
    EXPECT_EQ(undo.journalOf(*purchaseRow).size(), 2u);
}

TEST_F(PayableUndo, APaymentTakesBackTheWholeChequeAndItsDebit) {
    purchase("S1", "A1", "100");
    purchase("S1", "A2", "50");
    const QStringList before = books();
    // 170 paid: 20 more than the two invoices, left as a debit of the cheque.
    cheque("S1", "CHQ1", {{"A1", "100"}, {"A2", "50"}}, "170");
    // Two purchases, two payments and the debit of 20.
    ASSERT_EQ(count("cap"), 5);

    // Selecting one payment takes back everything the cheque wrote: both payments and the debit
    // make the three items, and the two purchases stay.
    const UndoResult result = test::undoneAll(undo.undo(row("S1", "A2", "2")));
    EXPECT_EQ(result.items, 3);
    EXPECT_EQ(test::changedRows(before, books()), QStringList{});
    expectBooksSound();
    // Both invoices are owed again, 100 + 50.
    EXPECT_EQ(supplierValue("Sup_current_bal"), test::money("150"));
    EXPECT_EQ(supplierValue("Sup_purch_ytd"), test::money("150"));
}

// The starting point is A1 paid in full by CHQ1, A2 unpaid, and a debit of 10 on A1 dated a day
// later. Each case changes the tables so that one undo must be refused, and then puts them back
// for the next.
TEST_F(PayableUndo, RefusalsChangeNothing) {
    purchase("S1", "A1", "100");
    purchase("S1", "A2", "50");
    cheque("S1", "CHQ1", {{"A1", "100"}}, "100");
    purchase("S1", "A1", "10", "4", PurchaseDay.addDays(1));
    auto nothing = [] {};
    // A case holds its name, the change to make, the row to select, the expected refusal and the
    // change back. The row is given as a function because some rows, such as the payment without a
    // reference, exist only once the change is made. Codes written in lower case, as in the cheque
    // run case, must still match the books.
    const test::UndoRefusalCase cases[] = {
        {"payment reconciled", [&] { db.exec("UPDATE concil SET Concil_tag = 1"); },
         [&] { return row("S1", "A1", "2"); }, UndoRefusal::NotReconcilable,
         [&] { db.exec("UPDATE concil SET Concil_tag = 0"); }},
        {"payment without its bank item",
         [&] { db.exec("UPDATE concil SET Concil_reference = 'OTHER'"); },
         [&] { return row("S1", "A1", "2"); }, UndoRefusal::NotReconcilable,
         [&] { db.exec("UPDATE concil SET Concil_reference = 'CHQ1'"); }},
        {"purchase paid by a reconciled cheque",
         [&] { db.exec("UPDATE concil SET Concil_tag = 1"); }, [&] { return row("S1", "A1", "1"); },
         UndoRefusal::PaymentReconciled, [&] { db.exec("UPDATE concil SET Concil_tag = 0"); }},
        {"purchase in the cheque run",
         [&] { db.exec("INSERT INTO apchqd (Apchqd_fou, Apchqd_invoice) VALUES ('s1', 'a2')"); },
         [&] { return row("S1", "A2", "1"); }, UndoRefusal::InChequeRun,
         [&] { db.exec("DELETE FROM apchqd"); }},
        {"payment gone to history",
         [&] {
             // Stands for another payment of CHQ1, on an invoice A9, that has already moved to
             // history: part of the cheque is then out of reach, so the payment of A1 cannot be
             // taken back either.
             db.exec("INSERT INTO caph (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                     "Cap_amount) VALUES ('S1', 'A9', 'CHQ1', ?, '2', 0)",
                     {ChequeDay});
         },
         [&] { return row("S1", "A1", "2"); }, UndoRefusal::InHistory,
         [&] { db.exec("DELETE FROM caph"); }},
        {"purchase whose cheque went partly to history (codes in another case)",
         [&] {
             // The same situation reached from the purchase, whose undo would have to take the
             // cheque back too. Supplier and reference are in lower case, so an exact comparison
             // would miss the row.
             db.exec("INSERT INTO caph (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                     "Cap_amount) VALUES ('s1', 'A9', 'chq1', ?, '2', 0)",
                     {ChequeDay});
         },
         [&] { return row("S1", "A1", "1"); }, UndoRefusal::InHistory,
         [&] { db.exec("DELETE FROM caph"); }},
        {"debit on its own", nothing, [&] { return row("S1", "A1", "4"); },
         UndoRefusal::NotOnItsOwn, nothing},
        {"payment without a reference",
         [&] {
             // With an empty reference nothing tells which cheque the payment belongs to. A2 has
             // no other payment, so the deletion below can find this row by type and invoice.
             db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                     "Cap_amount) VALUES ('S1', 'A2', '', ?, '2', -5)",
                     {ChequeDay});
         },
         [&] { return row("S1", "A2", "2"); }, UndoRefusal::NotOnItsOwn,
         [&] { db.exec("DELETE FROM cap WHERE Cap_type = '2' AND Cap_invoice = 'A2'"); }},
        {"nothing selected", nothing, [] { return UndoItem{}; }, UndoRefusal::NoSelection, nothing},
    };
    // The snapshot covers the audit tables too, so a refusal that had already written an audit row
    // would show up.
    test::expectRefusals(
        undo, cases, [this] { return everything(); }, test::changedRows);
    // A debit is taken back with its purchase.
    const QStringList before = books();
    // A2 was never paid, so its undo takes one row; A1 brings its payment and its debit along,
    // which makes three. Both succeed only if each case above restored what it changed.
    EXPECT_EQ(test::undoneAll(undo.undo(row("S1", "A2", "1"))).items, 1);
    EXPECT_EQ(test::undoneAll(undo.undo(row("S1", "A1", "1"))).items, 3);
    EXPECT_EQ(count("cap"), 0);
    EXPECT_EQ(count("tjlh"), 0);
    expectBooksSound();
}

TEST_F(PayableUndo, AFailureInTheMiddleLeavesEverythingAsItWas) {
    purchase("S1", "A1", "100");
    purchase("S1", "A2", "50");
    cheque("S1", "CHQ1", {{"A1", "100"}, {"A2", "50"}}, "150");
    shared.module.RemoteCopyOn = true;
    // Includes the audit tables, since by the time of the failure copies of earlier rows have been
    // written and must vanish as well.
    const QStringList before = everything();
    const QStringList queuedBefore = test::queuedRemoteChanges(shared);
    {
        // The second payment row's audit copy fails, after the purchase and the first payment.
        test::InjectedInsertFailure failure(db, "CapUndo", "Cap_invoice", "A2");
        EXPECT_THROW(undo.undo(row("S1", "A1", "1")), std::exception);
    }
    EXPECT_EQ(test::changedRows(before, everything()), QStringList{});
    // Queued remote changes have to be withdrawn with the rest, or the other copy would receive
    // deletions that never took place here.
    EXPECT_EQ(test::queuedRemoteChanges(shared), queuedBefore);
    {
        // A second failure at another point, the supplier's totals, this time starting from a
        // payment. It runs on the same undo object, which must still be usable after the first
        // failure.
        test::InjectedUpdateFailure failure(db, "sup", "Sup_code", "S1");
        EXPECT_THROW(undo.undo(row("S1", "A2", "2")), std::exception);
    }
    EXPECT_EQ(test::changedRows(before, everything()), QStringList{});
    expectBooksSound();
}

// Two workstations undo the same purchase at once: one takes it back, the other is refused;
// the supplier owes nothing and the books stay sound.
TEST_F(PayableUndo, TwoUndosOfOnePurchaseTakeItBackOnce) {
    const int rounds = test::concurrencyRounds(100);
    // Filled anew in each round's preparation and then read by both sides, so both ask for the
    // same row.
    UndoItem selected;
    // Each side writes only its own element. Array elements are separate memory locations, so no
    // lock is needed, which would not hold for a packed vector of bool.
    std::array<bool, 2> undone{};
    // The three functions prepare a round, build each side's step, and check the round once both
    // have run.
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            // Every round has its own invoice number, U0, U1 and so on, so the count of rows left
            // over concerns that round alone. The array must outlive the calls that use its
            // pointer.
            const QByteArray invoice = "U" + QByteArray::number(round);
            purchase("S1", invoice.constData(), "100");
            selected = row("S1", invoice.constData(), "1");
            undone = {};
        },
        [&](int side) -> test::TwoSessions::Step {
            // Each side has its own connection and undo object, as two workstations would. They
            // are shared pointers because the returned step goes on using them after this function
            // has ended.
            auto connection = std::make_shared<Connection>(installation.companyConnection(1));
            auto sideUndo = std::make_shared<Tapundo_dm>(*connection, "CLERK", 1);
            // The undo was given a reference to the connection. A default capture takes only the
            // names that the body uses, so mentioning the connection is what keeps it alive as
            // long as the step.
            return [=, &selected, &undone](int) {
                (void)connection;
                // Stays false for a refusal, and also when the undo throws, because the
                // preparation reset it.
                undone[size_t(side)] =
                    std::holds_alternative<UndoResult>(sideUndo->undo(selected, nullptr));
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            // A sum of 0 would mean that the sides blocked each other, 2 that both believed they
            // had taken the purchase back.
            EXPECT_EQ(int(undone[0]) + int(undone[1]), 1);
            // The other was refused (or stopped with the message of a change meanwhile).
            for (const test::SideOutcome& side : outcome)
                EXPECT_TRUE(side.done() || side.refusal->contains("nothing was undone"))
                    << side.refusal->toStdString();
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM cap WHERE Cap_invoice = ?",
                                {QStringLiteral("U%1").arg(round)})
                          .toInt(),
                      0);
            // If the purchase were deducted twice, the balance would stand at -100 here.
            EXPECT_EQ(supplierValue("Sup_current_bal"), Currency());
            // The full check runs every tenth round and after the last: of 100 rounds, after 0, 10
            // and so on up to 90, and after 99.
            if (round % 10 == 0 || round + 1 == rounds)
                expectBooksSound();
        });
}
