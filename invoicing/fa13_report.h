#pragma once

#include "invoicing/fa13_dm.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QStringList>
#include <memory>

namespace orvel::invoicing {

// The memo lines of the commissions screen the reports print.
enum class Fa13Line : int {
    NoLineCode = 13,       // description of a product row without a line code
    ChargeNotShipped = 14, // description of an invoice line without product, charged, not shipped
};

// What every commissions report prints besides its rows.
struct CommissionPrint {
    QString company, user;
    QDate fromDate, toDate;
    QString periodCaption = QStringLiteral("Date period");
    int conversion = 0;   // the currency choice: 0 none, 1 home, 2 to 5
    QString salesCaption; // "Gross sales" in the session's language
    QStringList lines;    // the screen's memo lines (Fa13Line)
};

// One of the four commissions reports (Letter, portrait, printed even without rows):
// "Salesrep only" (Tfa13_qrfrm2: one line per salesrep, the spreadsheet titles in an Excel
// export), "Client" (Tfa13_qrfrm3: per salesrep and client), "Item code" (Tfa13_qrfrm: per
// salesrep and product) and "Invoice" (Tfa13_qrfrm4: per salesrep, invoice and line).
class Tfa13_report {
public:
    explicit Tfa13_report(CommissionOrder order);
    ~Tfa13_report();

    // The work-table rows of a run ("Salesrep only", "Client", "Item code").
    void load(const std::vector<CommissionReportRow>& rows, const CommissionPrint& print);
    // The invoice lines of a run ("Invoice"): salesreps that pass `accounts` and are on file.
    void load(const std::vector<CommissionLine>& lines, CommissionAccounts accounts,
              const CommissionPrint& print);

    report::Report& report() { return *m_report; }
    const report::ListRowSource& rows() const { return *m_rows; }
    CommissionOrder order() const { return m_order; }

    // The report's form name (Tfa13_qrfrm, Tfa13_qrfrm2, ...), which its texts address.
    static QString formName(CommissionOrder order);

private:
    void build();
    void prepare(const CommissionPrint& print);

    CommissionOrder m_order;
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::invoicing
