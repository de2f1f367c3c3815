#pragma once

#include "report/reportmodel.h"

#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace orvel {
class Dataset;
}

namespace orvel::reportwriter {

class ReportSource;

// A report definition as the print screen's list holds it.
struct ReportDefinition {
    std::array<QString, 4> titles;
    bool landscape = false;
    bool legal = false;
    QString headings, details, totals; // the three line lists
    // The definition row the cursor stands on.
    static ReportDefinition fromRow(const Dataset& definitions);
};

// The report type of a run: the family code, refined for the statistics by the report type
// chosen (sales: svc, svp, svl, svs, svcp, svsl, svm, svmp, svml; purchases: sas, sap, sasp,
// samp). Any family but ar, ap, iv, sv and sa is the ledger (gl).
QString reportTypeCode(const QString& family, int salesGroup, int purchaseGroup);
// The types whose rows are grouped, with a footer of subtotals per group.
bool isGroupedType(const QString& type);

// The column of the source a report column named `name` prints: the sales types put their
// table's prefix before the statistics names (client, Qty1, profit1, dolsytd...).
QString sourceFieldName(const QString& type, const QString& name);
// The source fields a definition prints or sums, and its group key (lower case).
QSet<QString> printedFields(const ReportDefinition& d, const QString& type);

// What a run adds to the definition.
struct BuildOptions {
    QString type = QStringLiteral("gl");
    // Spreadsheet output: the heading copies once at the top, every column left-aligned, no
    // rules. `spreadsheetAtLayout`, when set, decides it as each layout starts (an export's
    // product is chosen after the report is built) instead of `spreadsheet`.
    bool spreadsheet = false;
    std::function<bool()> spreadsheetAtLayout;
    int language = 1;
    QString companyName, userName;
    // Inventory: the group by the sort order (0 line code, 1 alternate key 1, 2 alternate key
    // 2), a new page per group, only the group footers with their line codes.
    int inventorySort = 0;
    bool newPagePerGroup = false;
    bool summaryOnly = false;
    // The currency of the amounts (0 none, 1 home, 2 to 5 the company's currencies).
    int currency = 0;
};

// A column line that cannot be read: too few items, or a left or a width that is no whole
// number, or a heading without its detail line. `line` is the line as written.
struct DefinitionLineError {
    QString line;
};

// The report of a definition over a source: page header with the titles and headings, the
// detail fields, the totals, subtotals of the grouped types, rules and the count of the
// records printed. Throws DefinitionLineError. The report reads the source; keep both alive.
std::unique_ptr<report::Report> buildReport(const ReportDefinition& definition,
                                            ReportSource& source, const BuildOptions& options);

} // namespace orvel::reportwriter
