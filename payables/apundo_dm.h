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
};

// "Undo A/P transactions": the undo window's names and texts with Tapundo_dm on the session's
// user and language.
ledger::UndoScreenSetup apUndoScreenSetup();

} // namespace orvel::payables
