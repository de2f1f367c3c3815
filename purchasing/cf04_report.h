#pragma once

#include "purchasing/orderlists.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The choices of the list of orders received. The order bounds compare by the padded order
// key; an empty bound leaves its side open.
struct ReceivedOrdersChoice {
    QString fromOrder, toOrder;
    QDate fromDate, toDate; // the receipt's date, both days included
    std::optional<int> store{};
    OrderListCurrency currency{};
};

// The receipts of orders that still exist (and whose supplier does), grouped by order (in the
// order of the padded number) then by packing slip, one row per receipt line that names its
// order: Cfrhd_order_number, OrderKey, Cfrhd_date, Cfrhd_supplier, Sup_name,
// Cfrhd_packing_slip, Cfhrd_date_received, Cfrhd_store, Cfrdet_line_code, Cfrdet_item_code,
// Cfrdet_desc, price (the unit cost before discount, or the net price when the line has no
// order line or a discount of 100 %), discount ("10%"), Cfrdet_qty_order,
// Cfrdet_qty_received, cost_received (price times quantity received, to cents), HasLine.
// A receipt without such a line has one row with HasLine false and no line values.
std::unique_ptr<report::ListRowSource> receivedOrderRows(Connection& company,
                                                         const ReceivedOrdersChoice& choice,
                                                         const CurrencyRates& rates);

// The printed list: a group per order (its date, supplier and name, the column titles), a
// group per receipt (packing slip, date received, store), the lines, the order's total and
// the report's.
class Tcf04_qrfrm {
public:
    Tcf04_qrfrm();
    report::Report& report() { return m_report; }
    void setSource(report::RowSource* source) { m_report.source = source; }
    // The header texts and the symbol of the amounts (`currencyTarget`: 0 none, 1 home, 2 to 5
    // the company currencies).
    void prepare(const QString& companyName, const QString& userName, const QString& fromOrder,
                 const QString& toOrder, int currencyTarget);

private:
    report::Report m_report{QStringLiteral("Tcf04_qrfrm")};
};

} // namespace orvel::purchasing
