#pragma once

#include "layouts/layoutreader.h"
#include "payables/chequerun.h"
#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel::payables {

// The cheque catalogue: 18 entries, entry n at index n - 1.
inline constexpr int ChequeCatalogueSize = 18;
// The amount text of a continuation page.
inline const QString NotNegotiable = QStringLiteral("NON NEGOCIABLE");

// What the cheque report prints besides the run: the supplier range of the pages (empty: no
// bound; codes compared by character code), the company name of the details line, and the
// currency of the bank account (1 home, 2 to 5 the company currencies).
struct ChequePrintOptions {
    QString fromSupplier;
    QString toSupplier;
    QString companyName;
    int currencyTarget = 1;
};

// The cheque report: one printed page per page of the run whose supplier is within the range.
// The cheque section shows the layout's elements at their places with the page's values (the
// amount in words on a cheque's first page, "NON NEGOCIABLE" and no amount on a continuation
// page); each stub shows the page's lines one under the other, 1/6 inch apart: the leading
// lines (one of them the details line) then the invoices. Pages wider than 8.5 inches print in
// landscape; margins are 0.
class Tap10_qrfrm1 {
public:
    Tap10_qrfrm1(const layouts::Layout& layout, const ChequePageLayout& sections,
                 const ChequeRunPlan& plan, const ChequePrintOptions& options);
    ~Tap10_qrfrm1();
    report::Report& report() { return *m_report; }
    // No page is within the range: nothing prints.
    bool nothingToPrint() const;

private:
    struct State;
    std::unique_ptr<report::Report> m_report;
    std::shared_ptr<State> m_state;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::payables
