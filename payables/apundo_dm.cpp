#include "payables/apundo_dm.h"

#include "foundation/connection.h"
#include "foundation/linksection.h"

namespace orvel::payables {

Tapundo_dm::Tapundo_dm(Connection& company, QString user, int language)
    : PostedTransactionUndo(company, ledger::PayableUndo, std::move(user), language) {}

std::optional<ledger::UndoRefusal> Tapundo_dm::checkInvoice(const ledger::UndoItem& item) {
    if (m_company
            .scalarPrepared(QStringLiteral("SELECT COUNT(*) FROM apchqd WHERE Apchqd_fou = ? "
                                           "AND Apchqd_invoice = ?"),
                            {item.owner, item.invoice})
            .toInt() > 0)
        return ledger::UndoRefusal::InChequeRun;
    return std::nullopt;
}

ledger::UndoScreenSetup apUndoScreenSetup() {
    ledger::UndoScreenSetup s = ledger::undoScreenSetup(true);
    s.dataModule = [](Connection& company) -> std::unique_ptr<ledger::PostedTransactionUndo> {
        return std::make_unique<Tapundo_dm>(company, ModuleLink.user, MainLink.language);
    };
    return s;
}

} // namespace orvel::payables
