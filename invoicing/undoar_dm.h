#pragma once

#include "ledger/postedundo.h"
#include "ledger/undosetup.h"

namespace orvel::invoicing {

// The data module of "Undo accounts receivable transactions": an invoice of the invoicing module
// with every open item of its invoice and the receipts that paid it, or a receipt whole. Besides
// the shared rules, an invoice is refused when a product of it has no stock row any more, when
// its journal entry is gone, or when it has no document (a sale entered in receivables); its
// undo also takes back what the invoice posting did to stock, statistics, salesrep, cores,
// serial numbers and the stock history, and deletes the document.
class Tundoar_dm : public ledger::PostedTransactionUndo {
public:
    Tundoar_dm(Connection& company, QString user, int language);

protected:
    std::optional<ledger::UndoRefusal> checkInvoice(const ledger::UndoItem& item) override;
    void reverseInvoice(const ledger::UndoItem& item) override;
};

// "Undo accounts receivable transactions": the undo window's names and texts with Tundoar_dm
// on the session's user and language.
ledger::UndoScreenSetup undoArScreenSetup();

} // namespace orvel::invoicing
