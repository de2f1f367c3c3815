#pragma once

#include "ledger/postedundo.h"
#include "ledger/undosetup.h"

namespace orvel::payables {

// The data module of "Undo A/P transactions": the suppliers, a supplier's statement and undone
// transactions, and the undo of a posted purchase or payment. A purchase selected for the next
// cheque run is refused besides the shared rules.
class Tapundo_dm : public ledger::PostedTransactionUndo {
public:
    Tapundo_dm(Connection& company, QString user, int language);

protected:
    std::optional<ledger::UndoRefusal> checkInvoice(const ledger::UndoItem& item) override;
    std::vector<KeptRead> invoiceCheckReads(const ledger::UndoItem& item) override;

private:
    // The statement of checkInvoice, which puts the invoice's rows in the cheque run in
    // `count`.
    KeptRead chequeRunRead(const ledger::UndoItem& item, int& count) const;
    // What invoiceCheckReads read: the open item's seq and its rows in the cheque run.
    std::optional<std::pair<int, int>> m_chequeRun;
};

// "Undo A/P transactions": the undo window's names and texts with Tapundo_dm on the session's
// user and language.
ledger::UndoScreenSetup apUndoScreenSetup();

} // namespace orvel::payables
