#pragma once

#include "ledger/gl09_dm.h"
#include "report/reportmodel.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The printed general ledger: the listing "Tgl09_qrfrm2" (per account its opening, its lines,
// its total and closing balance; the totals of the lines and of the closing balances) or the
// summary "Tgl09_qrfrm_sum" (per account its opening, one amount per period and journal, and
// its closing balance). Letter, portrait.
class Tgl09_qrfrm {
public:
    explicit Tgl09_qrfrm(bool summary);
    report::Report& report() { return m_report; }
    bool summary() const { return m_summary; }
    // The listing from its work table, with the run's totals.
    void setListing(Connection& company, const LedgerListing& listing);
    // The summary from the accounts of the run and the work table; `journalCaption` names a
    // journal number.
    void setSummary(Connection& company, const std::vector<LedgerAccount>& accounts,
                    const QString& workTable,
                    const std::function<QString(int journal)>& journalCaption);
    // `showPeriod`: period mode (date mode hides the period column).
    void prepare(const QString& company, const QString& user, const QString& range, int conversion,
                 bool showPeriod, bool excel);

private:
    bool m_summary;
    report::Report m_report;
    report::Band* m_titles = nullptr;
    std::unique_ptr<report::ListRowSource> m_rows;
    QHash<QString, Currency> m_pendingTotals;
};

} // namespace orvel::ledger
