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
class Tar03_qrfrm : public report::MasterList {
public:
    explicit Tar03_qrfrm(bool summary);
    // Captions from the table ar03<langCode> (rows of the report's form), then the tax titles
    // of a tax system other than the Canadian one (language 1 English, otherwise French).
    void translate(Connection& languages, const QString& langCode, int taxSystem, int language);
};

} // namespace orvel::receivables
