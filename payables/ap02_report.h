#pragma once

#include "report/masterlist.h"
#include "report/reportmodel.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::payables {

struct SupplierListSelection {
    report::AccountStatus accounts = report::AccountStatus::Active;
    QString fromSupplier, toSupplier; // empty: open on that side
    QString territory;                // empty: every territory; else exactly this code
};

// The selection of one supplier, in order: active/inactive (an empty flag is active),
// territory, code range (by character code, case-sensitive).
bool supplierListIncludes(const SupplierListSelection& s, const QString& code, bool inactive,
                          const QString& territory);

// The rows of the list in the order of the supplier code.
std::unique_ptr<report::ListRowSource> supplierListRows(Connection& company,
                                                        const SupplierListSelection& selection);

// The supplier list as printed: the detailed list (Tap02_qrfrm, several lines per supplier) or
// the summary (Tap02_qrfrm2, one line per supplier, whose date column is the last purchase).
// Letter, portrait; a page header with date, time, company, page, title and user; a band
// repeating the column titles that only a spreadsheet export prints.
class Tap02_qrfrm : public report::MasterList {
public:
    explicit Tap02_qrfrm(bool summary);
    // Captions from the screen-text table (ap02en, ...); the spreadsheet cell of the detailed
    // list's three dates joins their captions.
    void translate(Connection& languages, const QString& table);
};

} // namespace orvel::payables
