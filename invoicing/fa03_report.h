#pragma once

#include "invoicing/fa03_dm.h"
#include "report/reportmodel.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace orvel::invoicing {

// The lines of the register screen's memo the reports print.
enum class Fa03Line : int {
    DetailedTitle = 0,
    TotalsTitle = 1,
    RangeFirst = 2, // printed for the bounds of a client (or number) range left open
    RangeLast = 3,
    QuoteKind = 4,    // kind name, caption before the first number, before the last: 4 to 6
    OrderKind = 7,    // 7 to 9
    InvoiceKind = 10, // 10 to 12
    FirstColumn = 19, // + type: invoices, orders, quotes
    TotalSales = 23,  // + type
};

// How a run prints.
struct RegisterPrint {
    int docType = 1;
    bool detailed = true;    // the lines of each document
    bool totalsOnly = false; // one total line per document (the current report only)
    bool shipTo = false;
    int conversion = 0; // the amounts' symbol: 0 none, 1 home, 2 to 5
    int taxSystem = 0;  // not 0: the tax columns are "Tax 1" and "Tax 2"
    QStringList lines;  // the screen's memo lines (Fa03Line)
    QString company, user;
    QString fromClient, toClient, fromNumber, toNumber;
    std::array<QString, 10> paymentNames;
};

// The register report: the current documents (Tfa03_qrfrm) or the invoice history
// (Tfa03_qrfrm2). One row per document line (a document without lines has one row without a
// line): the document band prints on the first row of a document, the line band on each
// line, the document footer after its last, the summary at the end.
class Tfa03_qrfrm {
public:
    explicit Tfa03_qrfrm(bool history = false);
    ~Tfa03_qrfrm();

    // Rows, texts, masks and modes of a run.
    void load(const Register& reg, const RegisterPrint& print);
    report::Report& report() { return *m_report; }
    const report::ListRowSource& rows() const { return *m_rows; }
    bool history() const { return m_history; }
    // The column-caption band prints when this says so (an export to the spreadsheet).
    std::function<bool()> columnCaptions = [] { return false; };

    // The field names of the rows.
    static QStringList rowFields();

private:
    void build();
    bool m_history;
    std::unique_ptr<report::Report> m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    std::shared_ptr<Register> m_register;
};

} // namespace orvel::invoicing
