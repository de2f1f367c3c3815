/*
 * Fits the general undo of posted ledger transactions to receivables by overriding two steps of
 * PostedTransactionUndo: the test whether an invoice may be undone, and the reversal of its
 * invoicing side. undoArScreenSetup takes the general screen setup and replaces its data module
 * factory with one that builds this class.
 */
#include "invoicing/undoar_dm.h"

#include "foundation/linksection.h"
#include "invoicing/invoicereversal.h"

namespace orvel::invoicing {

Tundoar_dm::Tundoar_dm(Connection& company, QString user, int language)
    : PostedTransactionUndo(company, ledger::ReceivableUndo, std::move(user), language) {}

// Returns the first reason that applies, in this order, or nothing when no check here stands in
// the way.
std::optional<ledger::UndoRefusal> Tundoar_dm::checkInvoice(const ledger::UndoItem& item) {
    if (invoiceProductMissing(m_company, item.invoice))
        return ledger::UndoRefusal::ProductMissing;
    if (!findJournalEntry(item.invoice, item.date))
        return ledger::UndoRefusal::JournalMissing;
    if (!invoiceDocumentExists(m_company, item.invoice))
        return ledger::UndoRefusal::DocumentMissing;
    return std::nullopt;
}

void Tundoar_dm::reverseInvoice(const ledger::UndoItem& item) {
    // The statistics bucket of the invoice's posting period: that of its journal entry, just
    // taken back, else of its date.
    ReverseInvoice(m_company, item.invoice, period() > 0 ? period() : 1);
}

ledger::UndoScreenSetup undoArScreenSetup() {
    ledger::UndoScreenSetup s = ledger::undoScreenSetup(false);
    // User and language are read when the factory runs, not when the setup is built.
    s.dataModule = [](Connection& company) -> std::unique_ptr<ledger::PostedTransactionUndo> {
        return std::make_unique<Tundoar_dm>(company, ModuleLink.user, MainLink.language);
    };
    return s;
}

} // namespace orvel::invoicing
