#include "payables/disbursements.h"

#include "ledger/journalwriter.h"

namespace orvel::payables {

int disbursementJournal(int currency) {
    return currency == 0 ? ledger::Journal::Disbursements
                         : ledger::journalNumber(ledger::Journal::Disbursements, currency);
}

QList<PayableItem> disbursementItems(const Disbursement& disbursement, Currency controlDebits,
                                     Currency controlCredits) {
    const QString supplier = disbursement.supplier.trimmed();
    const QString reference = disbursement.reference.trimmed();
    QList<PayableItem> items;
    Currency payments;
    for (const DisbursementInvoice& invoice : disbursement.invoices) {
        if (invoice.payment.isZero())
            continue;
        payments += invoice.payment;
        PayableItem item;
        item.supplier = supplier;
        item.invoice = invoice.invoice;
        item.ref = reference;
        item.date = disbursement.date;
        item.dueDate = invoice.dueDate;
        item.type = QString::fromLatin1(CapType::Payment);
        item.amount = -invoice.payment;
        item.memo = disbursement.memo;
        items << item;
    }
    const Currency remainder = payments + controlCredits - controlDebits;
    if (!remainder.isZero()) {
        PayableItem item;
        item.supplier = supplier;
        item.invoice = reference;
        item.ref = reference;
        item.date = disbursement.date;
        item.dueDate = disbursement.date;
        item.type = QString::fromLatin1(remainder > Currency() ? CapType::Debit : CapType::Credit);
        item.amount = remainder;
        item.memo = disbursement.memo;
        items << item;
    }
    return items;
}

} // namespace orvel::payables
