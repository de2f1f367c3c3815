/*
 * Tests the open items of suppliers: posting them, reading balances, finding a purchase and
 * storing its source document. PayableItemWriter inserts the rows of one supplier, moves that
 * supplier's balance by their sum and queues the changes for the remote copy, and the reading
 * functions must then agree with what it wrote. The suppliers S1 and S10 and the invoices A1 and
 * A10 are chosen because one code begins with the other, so a lookup that matched only the
 * beginning would mix them up.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "testsupport/companybooks.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/openitemcases.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Hands the shared helper a pointer to the supplier member, which tells it which field of this
// item type takes the party's code.
PayableItem payableItem(const QString& supplier, const QString& invoice, const QString& ref,
                        const QDate& date, const char* type, const char* amount) {
    return test::openItemOf(&PayableItem::supplier, supplier, invoice, ref, date, type, amount);
}

// A company with suppliers S1 and S10, on the shared data module of a session.
class PayableItems : public test::CompanyBooks {
protected:
    // Both balances start at zero, so after a posting they equal the sum of the posted items.
    void SetUp() override {
        for (const char* code : {"S1", "S10"})
            company().exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal) VALUES (?, ?, 0)",
                           {QString::fromLatin1(code), QStringLiteral("Supplier")});
    }
    Connection& company() { return db; }
    Currency balance(const char* supplier) {
        return Currency::fromVariant(company().scalar(
            "SELECT Sup_current_bal FROM sup WHERE Sup_code = ?", {QString::fromLatin1(supplier)}));
    }
    QStringList queued() { return test::queuedRemoteChanges(shared); }
};

} // namespace

// The cases of the rule are in the test support; supplierDueDate is passed in as the function to
// try them on.
TEST(SupplierTerms, DaysAfterTheDocumentOrADayOfTheNextMonth) {
    test::expectTermsRule(supplierDueDate);
}

// The balances of many invoices read together are those read one by one: in the asked order,
// over more invoices than one statement reads, an invoice asked twice, in another case, or
// with no rows (zero), and another supplier's rows never mixed in.
TEST_F(PayableItems, BalancesOfManyInvoicesMatchThoseReadOneByOne) {
    PayableItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 1, 15);
    QList<PayableItem> rows;
    for (int k = 0; k < 40; ++k) {
        const QString invoice = QStringLiteral("I%1").arg(k);
        // Each invoice is 10.25, and those whose number is divisible by 3, from 0 to 39, also have
        // a payment of -4.10. That makes 14 payments, and a paid invoice is left with 6.15.
        rows << payableItem("S1", invoice, "", day, CapType::Purchase, "10.25");
        if (k % 3 == 0)
            rows << payableItem("S1", invoice, "P", day, CapType::Payment, "-4.10");
    }
    writer.prepare("S1");
    writer.post(rows);
    writer.prepare("S10");
    // S10 has an invoice I5 too. Its 1000 would stand out in the balance of S1's I5, which is
    // 10.25.
    writer.post({payableItem("S10", "I5", "", day, CapType::Purchase, "1000")});
    // Asked from I39 down to I0, against the order of writing, so the answers must be placed by
    // what was asked. Then follow a number in lower case, a repeated one and one without rows, 43
    // in all.
    QStringList asked;
    for (int k = 39; k >= 0; --k)
        asked << QStringLiteral("I%1").arg(k);
    asked << "i7" << "I5" << "NONE";
    // The answer has one balance for each number asked, repeated or unknown ones included, so a
    // caller can match the two lists by position.
    const std::vector<Currency> balances = payableInvoiceBalances(company(), "S1", asked);
    ASSERT_EQ(balances.size(), size_t(asked.size()));
    for (qsizetype i = 0; i < asked.size(); ++i)
        EXPECT_EQ(balances[size_t(i)], payableInvoiceBalance(company(), "S1", asked[i]))
            << asked[i].toStdString();
    EXPECT_EQ(balances[0], test::money("6.15"));  // I39: paid in part
    EXPECT_EQ(balances[1], test::money("10.25")); // I38
    EXPECT_TRUE(balances.back().isZero());
    // The 40 invoices of S1 and their 14 payments, written together.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM cap WHERE Cap_supplier = 'S1'").toInt(), 54);
    EXPECT_TRUE(test::checkPayableInvariants(company()));
}

TEST_F(PayableItems, APostingInsertsItsRowsMovesTheBalanceAndQueuesBoth) {
    // Must be on before the postings, or nothing would be queued for the last check.
    shared.module.RemoteCopyOn = true;
    PayableItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 1, 15);
    writer.prepare("S1");
    writer.post({payableItem("S1", "A1", "", day, CapType::Purchase, "115.00"),
                 payableItem("S1", "A1", "CHQ7", day.addDays(3), CapType::Payment, "-15.50")});
    writer.prepare("S10");
    writer.post({payableItem("S10", "A1", "", day, CapType::Purchase, "40.00")});
    EXPECT_EQ(balance("S1"), test::money("99.50"));
    EXPECT_EQ(balance("S10"), test::money("40.00"));
    // The two suppliers' invoices "A1" never mix.
    EXPECT_EQ(payableInvoiceBalance(company(), "S1", "A1"), test::money("99.50"));
    EXPECT_EQ(payableInvoiceBalance(company(), "S10", "A1"), test::money("40.00"));
    EXPECT_EQ(purchaseInvoicesOf(company(), "S1"), QStringList{"A1"});
    EXPECT_EQ(supplierBalanceFromItems(company(), "S1"), test::money("99.50"));
    EXPECT_TRUE(test::checkPayableInvariants(company()));

    // The first row, S1's purchase, is checked for what the posting adds itself: sort keys padded
    // with zeros to ten characters, the user, the stamp and a sequence number. The due date of 14
    // February is 30 days after 15 January.
    QSqlQuery q = company().exec("SELECT Cap_SupSort, Cap_InvSort, Cap_user, Cap_stamp, Cap_type, "
                                 "Cap_du_date, Cap_seq FROM cap ORDER BY Cap_seq");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "00000000S1");
    EXPECT_EQ(q.value(1).toString(), "00000000A1");
    EXPECT_EQ(q.value(2).toString(), "ADMIN");
    EXPECT_EQ(dateOf(q.value(3)), QDate::currentDate());
    EXPECT_EQ(q.value(4).toString(), "1");
    EXPECT_EQ(dateOf(q.value(5)), QDate(2026, 2, 14));
    EXPECT_GT(q.value(6).toInt(), 0);
    // Only the first row was fetched, so the query is still active; finish releases it before the
    // queue is read.
    q.finish();
    // An item is queued under its supplier, invoice, reference and date, and an empty reference
    // leaves two commas together. S1 has two items but one supplier entry, as its balance moved in
    // one posting.
    EXPECT_EQ(queued(), (QStringList{"cap 0 S1,A1,,20260115", "cap 0 S1,A1,CHQ7,20260118",
                                     "cap 0 S10,A1,,20260115", "sup 1 S1", "sup 1 S10"}));
}

TEST_F(PayableItems, AnUnknownSupplierOrMixedSuppliersWriteNothing) {
    PayableItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 1, 15);
    // S2 has no supplier row, so there is no balance to move and the posting throws.
    EXPECT_THROW(writer.post({payableItem("S2", "A1", "", day, CapType::Purchase, "10")}), Error);
    // One posting moves one supplier's balance. Both suppliers exist here, so it is the mixture
    // that is refused, and the valid first row must not remain either.
    EXPECT_THROW(writer.post({payableItem("S1", "A1", "", day, CapType::Purchase, "10"),
                              payableItem("S10", "A1", "", day, CapType::Purchase, "10")}),
                 Error);
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM cap").toInt(), 0);
    EXPECT_TRUE(balance("S1").isZero());
    EXPECT_TRUE(test::checkPayableInvariants(company()));
}

TEST_F(PayableItems, APurchaseIsFoundByExactlyItsSupplierAndNumber) {
    PayableItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 1, 15);
    // Posted without a call of prepare, which a posting therefore does not require. A1 is dated a
    // day after A10, so the date returned shows which of the two was found.
    writer.post({payableItem("S10", "A10", "", day, CapType::Purchase, "10"),
                 payableItem("S10", "A1", "", day.addDays(1), CapType::Purchase, "10"),
                 payableItem("S10", "B1", "DN", day, CapType::Debit, "10")});
    // Written straight into the history, where a purchase is no longer among the open items; the
    // search has to cover caph too.
    company().exec("INSERT INTO caph (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                   "Cap_amount) VALUES ('S1', 'H1', '', ?, '1', 5)",
                   {QDate(2025, 6, 1)});
    EXPECT_EQ(findPurchaseInvoice(company(), "S10", "A1"), QDate(2026, 1, 16));
    EXPECT_EQ(findPurchaseInvoice(company(), "S10", "A10"), day);
    EXPECT_FALSE(findPurchaseInvoice(company(), "S1", "A1"));  // another supplier's
    EXPECT_FALSE(findPurchaseInvoice(company(), "S10", "B1")); // not a purchase
    EXPECT_FALSE(findPurchaseInvoice(company(), "S10", "a1")); // numbers are upper case
    EXPECT_EQ(findPurchaseInvoice(company(), "S1", "H1"), QDate(2025, 6, 1)); // history
}

TEST_F(PayableItems, TheSourceDocumentKeepsElevenRowsAndZeroesTheRest) {
    PurchaseDocument d;
    d.reference = "A1";
    d.supplier = "S1";
    d.date = QDate(2026, 3, 5);
    d.dueDate = QDate(2026, 4, 4);
    d.type = CapType::Credit;
    d.drCrReference = "CR1";
    d.comments = "Returned";
    d.po = "PO9";
    // Rows 0 and 10 are the first and last of the eleven, so filling just these two checks both
    // ends of the numbered account columns.
    d.rows.resize(11);
    d.rows[0] = {2100, QString(), test::money("40"), Currency()};
    d.rows[10] = {5010, QString(), Currency(), test::money("40")};
    writePurchaseDocument(company(), d, "ADMIN");
    // The same document is written again as a direct cash purchase. Its supplier is deliberately
    // still S1, to show that the stored row leaves it out.
    d.reference = "CASH1";
    d.directCash = true;
    d.type = CapType::Purchase;
    writePurchaseDocument(company(), d, "ADMIN");
    // Seq returns the two documents in the order they were written. The column user is quoted
    // because the word is reserved in SQL.
    QSqlQuery q = company().exec(
        "SELECT Supplier, Trx_type, DebitCredit, Dr_cr_reference, PO, Account1, Debit1, "
        "Account11, Credit11, Account12, Debit15, \"user\", Direct_cash_purchase FROM apori "
        "ORDER BY Seq");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "S1");
    // A credit is stored as type 5 with DebitCredit set; the purchase in the second row has the
    // flag off.
    EXPECT_EQ(q.value(1).toString(), "5");
    EXPECT_TRUE(q.value(2).toBool());
    EXPECT_EQ(q.value(3).toString(), "CR1");
    EXPECT_EQ(q.value(4).toString(), "PO9");
    EXPECT_EQ(q.value(5).toInt(), 2100);
    EXPECT_EQ(Currency::fromVariant(q.value(6)), test::money("40"));
    EXPECT_EQ(q.value(7).toInt(), 5010);
    EXPECT_EQ(Currency::fromVariant(q.value(8)), test::money("40"));
    // The columns after the eleventh row, here Account12 and Debit15, have no row behind them and
    // must read as zero.
    EXPECT_EQ(q.value(9).toInt(), 0);
    EXPECT_TRUE(Currency::fromVariant(q.value(10)).isZero());
    EXPECT_EQ(q.value(11).toString(), "ADMIN");
    EXPECT_FALSE(q.value(12).toBool());
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), ""); // a direct cash purchase names no supplier
    EXPECT_FALSE(q.value(2).toBool());
    EXPECT_TRUE(q.value(12).toBool());
}
