#pragma once

#include "reportwriter/reportsources.h"

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace orvel::reportwriter {

// The selections of the statistics pages. Codes compare by character code and the boxes are
// taken as typed, not trimmed. The line box is an equality on the sales page and a from-bound
// on the purchase page; the item range of the product tables applies once a line is chosen
// (sales by product and by store and product). Each report type reads the boxes of its page.
struct StatisticsSelection {
    QString fromClient, toClient, fromSalesrep, toSalesrep, fromSupplier, toSupplier;
    QString line, fromItem, toItem;
    QString store; // blank: every store
    // The fields the report reads (any case); empty: every field. The calculated fields left
    // out stay blank, and their sums are not worked out.
    QSet<QString> fields;
};

// The statistics of one report type: sales (svc, svcp, svl, svp, svs, svsl, svm, svml, svmp)
// or purchases (sas, sap, sasp, samp). The table of the current year or of the closed year
// chosen, its twelve periods in the report currency (a client's rows from the client's
// currency, a client not on file and every other table from the home currency), profits and
// year totals, the same for the year before (the previous-year table, or the yearly copy of
// the year before a closed year: blank when there is none), and the names of clients,
// salesreps, suppliers, stores and products. `nonStockText` is what the descriptions of
// non-stock rows print. Throws SelectionRefused when the store is not a number.
std::unique_ptr<ReportSource> openStatisticsSource(Connection& company, const QString& type,
                                                   std::optional<int> year,
                                                   const StatisticsSelection& selection,
                                                   const ReportCurrency& currency,
                                                   const QString& nonStockText);

} // namespace orvel::reportwriter
