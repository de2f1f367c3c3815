#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// Which accounts the chart lists (the "Accounts" choice, in its order).
enum class ChartAccounts { Active = 0, Inactive = 1, All = 2 };

struct ChartSelection {
    ChartAccounts accounts = ChartAccounts::Active;
    QString fromAccount; // empty or not a number: from 0
    QString toAccount;   // empty: no upper bound; not a number: 999999999
};

bool chartIncludes(const ChartSelection& selection, int account, bool inactive);

// The rows of the chart (Glm_account, Glm_description, Glm_type, Currency) in account order;
// the currency column holds `homeText` for the home currency, else the company's name of
// the currency.
std::unique_ptr<report::ListRowSource>
chartRows(Connection& company, const ChartSelection& selection, const QString& homeText);

// The printed chart of accounts: portrait, letter size; a page header with the company
// name, title, date, time, page number, user name and the column titles; a detail band per
// account; a group band repeating the column titles that only a spreadsheet export turns on.
class Tgl15_qrfrm {
public:
    Tgl15_qrfrm();
    report::Report& report() { return m_report; }
    // Texts of the session and the language before each printing; `excel` switches on the
    // column titles for a spreadsheet export.
    void prepare(const QString& companyName, const QString& userName, bool excel);
    // Captions from the screen-text table gl15<langCode> of the Languages database (rows of
    // form Tgl15_qrfrm); langCode is "en", "fr" or "enu".
    void translate(Connection& languages, const QString& langCode);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tgl15_qrfrm")};
    report::Band* m_titlesGroup = nullptr;
};

} // namespace orvel::ledger
