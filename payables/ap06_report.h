#pragma once

#include "foundation/agingbuckets.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::payables {

// The printed aging of supplier accounts: the detailed report (Tap06_qrfrm, one line per open
// item under its supplier, then the supplier's sums) or the summary (Tap06_qrfrm2, one line
// of sums per supplier); both end with the grand totals. Letter, landscape; a band repeating
// the column titles prints only while a spreadsheet export is made.
class Tap06_qrfrm {
public:
    explicit Tap06_qrfrm(bool summary);
    report::Report& report() { return m_report; }
    bool summary() const { return m_summary; }
    // Captions from the screen-text table (ap06en, ...).
    void translate(Connection& languages, const QString& table);
    // The texts of a run: heading, the aging date, the five column titles, the currency of
    // the amounts (0 none, 1 home, 2 to 5: ApplyCurrencyToReport), the comments band and the
    // grand totals.
    void prepare(const QString& companyName, const QString& userName, const QString& agingDate,
                 const std::array<QString, 5>& titles, int currency, bool comments,
                 const AgingTotals& total);
    void setSource(report::RowSource* source) { m_report.source = source; }
    // Asked as the column-title band prints: true while a spreadsheet export is made.
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report;
    bool m_summary;
};

} // namespace orvel::payables
