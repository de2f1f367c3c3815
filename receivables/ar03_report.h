#pragma once

#include "report/masterlist.h"
#include "report/reportmodel.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// Which clients the list holds (the "Accounts" choice, in its order).
using ClientAccounts = report::AccountStatus;

struct ClientListSelection {
    ClientAccounts accounts = ClientAccounts::Active;
    QString fromClient, toClient;     // empty: open on that side
    QString fromSalesrep, toSalesrep; // empty: open on that side
    QString territory;                // empty: every territory
    bool bySalesrep = false;          // order by salesrep, else by client code
};

// The selection of one client, in order: active/inactive, territory, client range, salesrep
// range. Codes compare as text by character code (case-sensitive: "a" sorts after "Z").
bool clientListIncludes(const ClientListSelection& s, const QString& code, bool inactive,
                        const QString& territory, const QString& salesrep);

// The rows of the list in the order chosen.
std::unique_ptr<report::ListRowSource> clientListRows(Connection& company,
                                                      const ClientListSelection& selection);

// The client list as printed: the detailed list (Tar03_qrfrm, several lines per client) or
// the summary (Tar03_qrfrm_2, one line per client). Letter, portrait; a page header with
// date, time, company, page, title and user; a band repeating the column titles that only a
// spreadsheet export prints (tested when the report prints).
class Tar03_qrfrm {
public:
    explicit Tar03_qrfrm(bool summary);
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName);
    // Captions from the table ar03<langCode> (rows of the report's form), then the tax titles
    // of a tax system other than the Canadian one (language 1 English, otherwise French).
    void translate(Connection& languages, const QString& langCode, int taxSystem, int language);
    void setSource(report::RowSource* source) { m_report.source = source; }
    // Asked as the column-title band prints: true while a spreadsheet export is made.
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report;
    bool m_summary;
};

} // namespace orvel::receivables
