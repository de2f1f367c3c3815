#pragma once

#include "foundation/currency.h"
#include "payables/openitems.h"

#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace orvel::payables {

// A disbursement holds at most this many distribution lines.
inline constexpr int DisbursementLines = 20;

// One open invoice of the supplier as the disbursement lists it, with the payment applied.
struct DisbursementInvoice {
    QString invoice;
    QString type = QString::fromLatin1(CapType::Purchase);
    QDate date;
    QDate dueDate;
    Currency amount; // the open amount when the supplier was chosen
    Currency payment;
};

// One distribution line.
struct DisbursementLine {
    int account = 0;
    QString description;
    Currency debit;
    Currency credit;
    bool hasAmount() const { return !debit.isZero() || !credit.isZero(); }
};

// One disbursement as typed: to a supplier (its open invoices with their payments) or not.
struct Disbursement {
    QString supplier;
    bool notToSupplier = false;
    QString reference;
    QDate date;
    QString memo;
    std::vector<DisbursementInvoice> invoices;
    std::vector<DisbursementLine> lines;
    bool taxPayment = false;
};

// The journal of a disbursement: the disbursements journal (4) in home currency, else its
// currency journal (41 + currency): the supplier's currency, or, not to a supplier, that of the
// first line on a bank account.
int disbursementJournal(int currency);

// The open items a supplier disbursement writes, given what its lines move on the payables
// control accounts (`controlDebits` D, `controlCredits` C): one payment row (type "2") of minus
// the payment for every listed invoice with a payment, and, when P + C - D is not 0 (P the sum
// of the payments), one row of that remainder under the reference as invoice number, dated and
// due on the day: type "4" when positive, "5" when negative. The rows add up to C - D, so the
// supplier's balance moves by exactly what the payables control moves.
QList<PayableItem> disbursementItems(const Disbursement& disbursement, Currency controlDebits,
                                     Currency controlCredits);

} // namespace orvel::payables
