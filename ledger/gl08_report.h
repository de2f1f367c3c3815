#pragma once

#include "ledger/gl08_dm.h"
#include "report/reportmodel.h"

#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The printed trial balance: "Tgl08_qrfrm" (period mode: current period and year to date)
// or "Tgl08qrfrmDate" (date mode: one pair from the work table). Letter, portrait; the
// column titles repeat in a band only a spreadsheet export turns on.
class Tgl08_qrfrm {
public:
    explicit Tgl08_qrfrm(bool dateMode);
    report::Report& report() { return m_report; }
    bool dateMode() const { return m_dateMode; }
    // Rows of the period mode, or of the work table (in account order).
    void setRows(const std::vector<TrialBalanceRow>& rows);
    void setRows(Connection& company, const QString& workTable);
    void prepare(const QString& company, const QString& user, const QString& range, int conversion,
                 bool excel);

private:
    bool m_dateMode;
    report::Report m_report;
    report::Band* m_titles = nullptr;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::ledger
