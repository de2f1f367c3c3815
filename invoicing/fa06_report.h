#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The line list: Letter, landscape; one row per document line with its client, number, date,
// quantities, price, discount, total and cost, the store and, on an invoice line of a
// serial-numbered product, its serial number; the grand total of the quantities ordered and
// the discounts.
class Tfa06_qrfrm {
public:
    Tfa06_qrfrm();
    report::Report& report() { return m_report; }
    // `kindName` names the documents ("invoice", ...) in the sort line and the number column;
    // `currency` is the choice of the symbol of the amounts (0 none, 1 home, 2-5).
    void prepare(const QString& companyName, const QString& userName, const QString& kindName,
                 int currency);
    void translate(Connection& languages, const QString& table);
    void setSource(report::RowSource* source) { m_report.source = source; }
    // Whether the run goes to a spreadsheet: the column titles then print as a first row.
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report{QStringLiteral("Tfa06_qrfrm")};
};

// "List of orders to be delivered": Letter, landscape; the order lines the last back-order
// allocation marked, with the stock on hand in the order's store.
class TqrfrmBackOrders {
public:
    TqrfrmBackOrders();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName);
    void translate(Connection& languages, const QString& table);
    void setSource(report::RowSource* source) { m_report.source = source; }
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report{QStringLiteral("TqrfrmBackOrders")};
};

} // namespace orvel::invoicing
