#pragma once

#include "purchasing/orderlists.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The layouts of the list of orders to receive.
enum class ToReceiveOrder { Product = 0, Supplier = 1, PurchaseOrder = 2 };

// The choices of the list. Codes compare character by character (a typed line code padded as
// products store it), order numbers by their padded keys; an empty bound leaves its side open.
struct ToReceiveChoice {
    ToReceiveOrder order = ToReceiveOrder::Product;
    QString fromSupplier{}, toSupplier{}, fromLine{}, toLine{}, fromItem{}, toItem{}, fromOrder{},
        toOrder{};
    std::optional<int> store{};
    OrderListCurrency currency{};
};

// The order lines still to receive, one row each, in the order of the layout: by product
// (line and item code, then order), by supplier (then order and line) or by order (then line).
// By product every short line is listed; by supplier and by order only the lines of orders
// whose received total is below their total (by order also their comment lines, which carry
// no quantity or amount). Columns: LINE, ITEM, description, ProductKey, Cfdet_order_number,
// OrderKey, supplier, name, store, date, Cfdet_ant_del_date, Cfdet_qty_order,
// Cfdet_qty_received, to_receive, price, total, tot_received. A non-stock line (no line code,
// or "N") shows "n", "ns" and `nonStock` by product and by supplier. With a conversion, the
// amounts of an order whose supplier is missing are empty.
std::unique_ptr<report::ListRowSource> toReceiveRows(Connection& company,
                                                     const ToReceiveChoice& choice,
                                                     const CurrencyRates& rates,
                                                     const QString& nonStock);

// One of the three printed layouts: "Tcf05_qrfrm" by product, "Tcf05_qrfrm2" by supplier,
// "Tcf05_qrfrm3" by order (with the column titles repeated for a spreadsheet).
class Tcf05_qrfrm {
public:
    explicit Tcf05_qrfrm(ToReceiveOrder order);
    report::Report& report() { return m_report; }
    void setSource(report::RowSource* source) { m_report.source = source; }
    // The header texts and the symbol of the amounts (`currencyTarget`: 0 none, 1 home, 2 to 5).
    void prepare(const QString& companyName, const QString& userName, int currencyTarget);

private:
    report::Report m_report;
};

} // namespace orvel::purchasing
