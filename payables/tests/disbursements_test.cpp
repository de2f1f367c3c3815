/*
 * Checks the rules of a disbursement that need no database. disbursementItems turns the payments
 * and the totals debited and credited to the payables control into open items, and
 * disbursementJournal picks the journal for a currency. The main rule is that the items add up to
 * exactly what the control moves, with any remainder booked under the disbursement's own
 * reference.
 */
#include "payables/disbursements.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

const QDate PaymentDay(2026, 3, 12);

// A disbursement of supplier S1 under reference CHQ7 paying the given amounts on invoices
// A, B, ...
Disbursement paying(std::initializer_list<const char*> payments) {
    Disbursement d;
    d.supplier = QStringLiteral("S1");
    d.reference = QStringLiteral("CHQ7");
    d.date = PaymentDay;
    d.memo = QStringLiteral("March");
    char invoice = 'A';
    for (const char* payment : payments) {
        DisbursementInvoice i;
        i.invoice = QString(QLatin1Char(invoice++));
        // Differs from the payment day, so the test can tell whether an item took its due date
        // from the invoice or from the disbursement.
        i.dueDate = QDate(2026, 4, 1);
        i.amount = test::money("100");
        i.payment = test::money(payment);
        d.invoices.push_back(i);
    }
    return d;
}

// Each item as "invoice type amount".
QStringList described(const QList<PayableItem>& items) {
    QStringList out;
    for (const PayableItem& item : items)
        out << QStringLiteral("%1 %2 %3").arg(item.invoice, item.type, item.amount.toString());
    return out;
}

} // namespace

// Each payment gives a type 2 item with its sign reversed. A debit beyond the payments gives a
// type 5 item, and a control credit gives a type 4 item of its own.
TEST(DisbursementItems, PaymentRowsAndTheRemainderFollowThePayablesControl) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> payments;
        const char* debits;
        const char* credits;
        QStringList rows;
    };
    // In the overpayment, 60 debited less 30 and 20 paid leaves 10, a type 5 item of -10. For the
    // payment of -15 the control moves nothing, so 0 less -15 leaves 15 and the type 5 item is
    // -15. A payment of zero gives no item.
    const Case cases[] = {
        {"payments settle the control debit",
         {"30", "20"},
         "50",
         "0",
         {"A 2 -30.00", "B 2 -20.00"}},
        {"an overpayment of the control",
         {"30", "20"},
         "60",
         "0",
         {"A 2 -30.00", "B 2 -20.00", "CHQ7 5 -10.00"}},
        {"a payment on account", {}, "40", "0", {"CHQ7 5 -40.00"}},
        {"a control credit alone", {}, "0", "25", {"CHQ7 4 25.00"}},
        {"control debit and credit with payments",
         {"30", "20"},
         "50",
         "20",
         {"A 2 -30.00", "B 2 -20.00", "CHQ7 4 20.00"}},
        {"a negative payment, a zero one", {"-15", "0"}, "0", "0", {"A 2 15.00", "CHQ7 5 -15.00"}},
        {"nothing moved", {}, "0", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Currency debits = test::money(c.debits);
        const Currency credits = test::money(c.credits);
        const QList<PayableItem> items = disbursementItems(paying(c.payments), debits, credits);
        EXPECT_EQ(described(items), c.rows);
        // The supplier's balance moves by exactly what the payables control moves.
        Currency total;
        for (const PayableItem& item : items) {
            total += item.amount;
            EXPECT_EQ(item.supplier, "S1");
            EXPECT_EQ(item.ref, "CHQ7");
            EXPECT_EQ(item.date, PaymentDay);
            EXPECT_EQ(item.memo, "March");
            // The remainder is due on the day, a payment when its invoice is.
            EXPECT_EQ(item.dueDate, item.invoice == "CHQ7" ? PaymentDay : QDate(2026, 4, 1));
        }
        // Worked for a debit of 50 and a credit of 20: -30, -20 and 20 add up to -30, which is 20
        // - 50.
        EXPECT_EQ(total, credits - debits);
    }
}

// Home currency, 0, has journal 4; currencies 1 and 2 have 42 and 43.
TEST(DisbursementItems, TheJournalFollowsTheCurrency) {
    EXPECT_EQ(disbursementJournal(0), 4);
    EXPECT_EQ(disbursementJournal(1), 42);
    EXPECT_EQ(disbursementJournal(2), 43);
}
