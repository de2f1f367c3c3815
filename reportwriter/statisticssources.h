#pragma once

#include "reportwriter/reportsources.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvel::reportwriter {

// The selections of the sales statistics page. Codes compare by character code; the line
// box is an equality (sales) and the boxes are taken as typed, not trimmed.
struct SalesStatisticsSelection {
    QString fromClient, toClient, line, fromItem, toItem, fromSalesrep, toSalesrep;
    QString store; // blank: every store
};

// The selections of the purchase statistics page; its line box is a from-bound.
struct PurchaseStatisticsSelection {
    QString fromSupplier, toSupplier, line, fromItem, toItem;
    QString store;
};

// The sales statistics of one report type (svc, svcp, svl, svp, svs, svsl, svm, svml, svmp):
// the table of the current year or of the closed year chosen, its twelve periods in the report
// currency (a client's rows from the client's currency, a client not on file and every other
// table from the home currency), profits, year totals, the same for the year before (the
// previous-year table, or the yearly copy of the year before a closed year: blank when there
// is none), and the names of clients, salesreps, stores and products. `nonStockText` is what
// the descriptions of non-stock rows print. Throws SelectionRefused when the store is not a
// number.
std::unique_ptr<ReportSource> openSalesStatisticsSource(Connection& company, const QString& type,
                                                        std::optional<int> year,
                                                        const SalesStatisticsSelection& selection,
                                                        const ReportCurrency& currency,
                                                        const QString& nonStockText);

// The purchase statistics of one report type (sas, sap, sasp, samp), likewise.
std::unique_ptr<ReportSource>
openPurchaseStatisticsSource(Connection& company, const QString& type, std::optional<int> year,
                             const PurchaseStatisticsSelection& selection,
                             const ReportCurrency& currency, const QString& nonStockText);

} // namespace orvel::reportwriter
