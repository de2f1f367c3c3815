/*
 * Adds the payables check to the shared undo of posted transactions: an invoice with rows in
 * apchqd is refused. invoiceCheckReads() hands out the count query to be read along with others,
 * and checkInvoice() uses that count when the item's seq matches, or else runs the same query
 * itself.
 */
#include "payables/apundo_dm.h"

#include "foundation/connection.h"
#include "foundation/linksection.h"

#include <QSqlQuery>

namespace orvel::payables {

Tapundo_dm::Tapundo_dm(Connection& company, QString user, int language)
    : PostedTransactionUndo(company, ledger::PayableUndo, std::move(user), language) {}

std::optional<ledger::UndoRefusal> Tapundo_dm::checkInvoice(const ledger::UndoItem& item) {
    int count = 0;
    if (m_chequeRun && m_chequeRun->first == item.seq)
        count = m_chequeRun->second;
    else
        m_company.readTogether({chequeRunRead(item, count)});
    // A kept count serves one check only; the next one without a new read queries again.
    m_chequeRun.reset();
    if (count > 0)
        return ledger::UndoRefusal::InChequeRun;
    return std::nullopt;
}

std::vector<KeptRead> Tapundo_dm::invoiceCheckReads(const ledger::UndoItem& item) {
    // The count lives in a member because the returned reader writes to it after this method has
    // ended.
    m_chequeRun = std::pair{item.seq, 0};
    return {chequeRunRead(item, m_chequeRun->second)};
}

KeptRead Tapundo_dm::chequeRunRead(const ledger::UndoItem& item, int& count) const {
    return {QStringLiteral("SELECT COUNT(*) FROM apchqd WHERE Apchqd_fou = ? AND "
                           "Apchqd_invoice = ?"),
            {item.owner, item.invoice},
            [&count](QSqlQuery& q) { count = q.next() ? q.value(0).toInt() : 0; }};
}

ledger::UndoScreenSetup apUndoScreenSetup() {
    ledger::UndoScreenSetup s = ledger::undoScreenSetup(true);
    s.dataModule = [](Connection& company) -> std::unique_ptr<ledger::PostedTransactionUndo> {
        return std::make_unique<Tapundo_dm>(company, ModuleLink.user, MainLink.language);
    };
    return s;
}

} // namespace orvel::payables
