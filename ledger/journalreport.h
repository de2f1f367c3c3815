#pragma once

#include "ledger/gl23_dm.h"
#include "ledger/journalsummary.h"
#include "report/reportmodel.h"

#include <memory>

namespace orvel::ledger {

// The printed journals: the general journal by entry ("Tgl04_qrfrm") and by date
// ("TqrfrmDate"), and the transaction journal's line, account and entry layouts
// ("Tgl23_qrfrm", "Tgl23_qrfrm2", "Tgl23_qrfrm3"). Each groups its rows (an entry, a date, an
// account), prints a line per journal line, optional group totals, the journal totals and
// the account summary block. Letter, portrait.
enum class JournalReportKind { GeneralByEntry, GeneralByDate, Lines, Accounts, Entries };

class JournalReport {
public:
    explicit JournalReport(JournalReportKind kind);
    report::Report& report() { return m_report; }
    JournalReportKind kind() const { return m_kind; }
    // The rows to print (in order; a row's group key starts a new group when it changes).
    void setRows(const std::vector<JournalReportRow>& rows);
    // The journal line of the transaction journal's header ("Sales - Default").
    void setJournalLine(const QString& text);
    // The account summary block under the journal totals.
    void setSummaryBlock(const QStringList& lines);
    // `dateGroupOnly`: the line layout grouped by date shows the date alone.
    void prepare(const QString& company, const QString& user, const QString& title,
                 const QString& period, const QString& range, int currencyTarget, bool groupTotals,
                 bool excel, bool dateGroupOnly = false);

private:
    JournalReportKind m_kind;
    report::Report m_report;
    report::Band* m_titles = nullptr;
    report::Band* m_summary = nullptr;
    std::unique_ptr<report::ListRowSource> m_rows;
};

SummaryStyle summaryStyleOf(JournalReportKind kind);

} // namespace orvel::ledger
