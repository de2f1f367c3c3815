#pragma once

#include "ledger/gl12_dm.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QStringList>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The texts a reconciliation prints beside its amounts.
struct ReconciliationHeader {
    QString company, user, period, bankAccount;
    QDate date;
    int currency = 0;          // the bank account's currency (0 home, 1 to 4)
    QStringList groupCaptions; // deposits, cheques, payroll cheques
};

// The printed bank reconciliation: letter, portrait. The page header; on the first page the
// reconciliation amounts; then the items in circulation grouped by type with their sums, and
// the total of the cheques in circulation.
class Tgl12_qrfrm {
public:
    Tgl12_qrfrm();
    report::Report& report() { return m_report; }
    // The rows and texts of a run.
    void prepare(const ReconciliationHeader& header, const ReconciliationAmounts& amounts,
                 const QList<ConcilItem>& items);
    // Captions from the screen-text table gl12<langCode> (rows of form Tgl12_qrfrm).
    void translate(Connection& languages, const QString& langCode);

private:
    report::Report m_report{QStringLiteral("Tgl12_qrfrm")};
    std::unique_ptr<report::ListRowSource> m_rows;
    QStringList m_groupCaptions;
};

} // namespace orvel::ledger
