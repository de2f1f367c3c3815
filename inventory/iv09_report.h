#pragma once

#include "inventory/iv07_report.h"

namespace orvel::inventory {

// The choices of the count analysis.
// The line code and items serve only by item code; by bin "START"/"DEBUT" and "END"/"FIN" are
// open bounds.
struct CountAnalysisChoice : CountRanges {
    QString fromStore, toStore; // numbers, bounds included; empty: open
    bool differencesOnly = false;
};
// By item code: stores, no kit, line code, items and bins; with differences only, rows whose
// count equals the book are left out (neither printed nor counted).
bool analysisByItemIncludes(const CountAnalysisChoice& choice, const CountReportRow& row);
// By bin: stores, no kit, bins, and never a row counted 0. Rows whose count equals the book are
// kept (counted) and the report does not print them when differences only are asked.
bool analysisByBinIncludes(const CountAnalysisChoice& choice, const CountReportRow& row);
// The rows of the analysis: Ivinv_Line_Code, Ivinv_item_code, Ivprod_desc_1, Ivinv_store,
// Ivinv_bin, OnHand, Ivinv_physical1, Difference.
std::unique_ptr<report::ListRowSource> countAnalysisRows(Connection& company,
                                                         const CountAnalysisChoice& choice);

// The printed analysis by item code (group per line code) and by bin location (group per bin),
// with a count of rows per group and for the report. `language` 1 is English.
class Tiv09_qrfrm {
public:
    explicit Tiv09_qrfrm(bool byBin);
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName, bool differencesOnly,
                 int language);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report;
    bool m_byBin;
    bool m_differencesOnly = false;
};

} // namespace orvel::inventory
