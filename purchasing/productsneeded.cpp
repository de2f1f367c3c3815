/*
 * Works out which products of a supplier a store should order, how many and at what cost.
 * SelectProductsNeeded reads the product and stock rows in one query, computes availability,
 * shortfall and cost for each row, and marks the rows that do not qualify instead of dropping
 * them. A second pass copies the remaining ones out and reports progress. ValidateLineCode is a
 * looser check of typed text, by prefix and without regard to case, whereas the selection compares
 * the padded line code exactly.
 */
#include "purchasing/productsneeded.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "inventory/productkey.h"
#include "purchasing/purchaseorders.h"

#include <QSqlQuery>

namespace orvel::purchasing {

bool ValidateLineCode(Connection& company, const QString& lineCode) {
    const QString code = lineCode.trimmed();
    if (code.isEmpty())
        return true;
    // Compared in the program: the typed text is data, never part of a pattern.
    QSqlQuery q = company.exec("SELECT DISTINCT Ivprod_line_code FROM ivprod");
    while (q.next())
        if (q.value(0).toString().startsWith(code, Qt::CaseInsensitive))
            return true;
    return false;
}

QList<NeededProduct> SelectProductsNeeded(Connection& company, const QString& supplier, int store,
                                          const QString& lineCode, NeedQuantity quantity,
                                          NeedCost cost,
                                          const std::function<void(int, int)>& progress,
                                          const HistoryTarget& history) {
    const QString line =
        lineCode.trimmed().isEmpty() ? QString() : inventory::padLineCode(lineCode.trimmed());
    // By product code as the key sorts it (on PostgreSQL its texts folded once a row).
    const SqlDialect& d = company.dialect();
    QSqlQuery q = company.exec(
        "SELECT p.Ivprod_line_code, p.Ivprod_item_code, p.Ivprod_std_cost, p.Ivprod_kit, "
        "p.Ivprod_inactive, i.Ivinv_qty1, i.Ivinv_qty2, i.Ivinv_qty3, i.Ivinv_qty4, "
        "i.Ivinv_qty5, i.Ivinv_on_order, i.Ivinv_cli_order, i.Ivinv_min, i.Ivinv_max, "
        "i.Ivinv_min_order, i.Ivinv_cost1, i.Ivinv_cost2, i.Ivinv_cost3, i.Ivinv_cost4, "
        "i.Ivinv_cost5, p.Ivprod_desc_1, p.Ivprod_price_unit, i.Ivinv_bin, i.Ivinv_lead_days "
        "FROM ivprod p JOIN ivinv i ON "
        "i.Ivinv_Line_Code = p.Ivprod_line_code AND i.Ivinv_item_code = p.Ivprod_item_code "
        "AND i.Ivinv_store = ? WHERE p.Ivprod_sup1 = ? "
        "ORDER BY " +
            d.caselessSortKey("p.Ivprod_line_code") + ", " +
            d.caselessSortKey("p.Ivprod_item_code"),
        {store, supplier.trimmed()});
    // A row that does not qualify stays in the list with its mark, so that the progress total
    // counts every row the query gave.
    struct Row {
        NeededProduct product;
        bool passedOver = false;
    };
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.product.lineCode = q.value(0).toString();
        r.product.itemCode = q.value(1).toString();
        // The line code is compared exactly: "abc" is not the line "ABC".
        r.passedOver = (!line.isEmpty() && r.product.lineCode != line) || q.value(3).toInt() != 0 ||
                       q.value(4).toInt() != 0;
        // Columns 5 to 9 are the layer quantities and 10 the quantity on order; column 11, the
        // client orders, is taken off. Layers of 4 in all, 3 on order and 2 for clients give 5
        // available.
        double available = 0;
        for (int c = 5; c <= 10; ++c)
            available += storedValue(q.value(c));
        available -= storedValue(q.value(11));
        const double target =
            quantity == NeedQuantity::History
                ? (history ? history(r.product.lineCode, r.product.itemCode) : 0.0)
                : storedValue(q.value(quantity == NeedQuantity::Minimum ? 12 : 13));
        const double shortfall = target - available;
        // With a target of 10 and 5 available the shortfall is 5: proposed at a minimum order of
        // 5, passed over at 6. The first test is needed when the minimum order is 0, as a
        // shortfall of 0 would otherwise pass.
        if (target <= available || shortfall < storedValue(q.value(14)))
            r.passedOver = true;
        r.product.qty = shortfall;
        r.product.cost = storedValue(q.value(cost == NeedCost::Standard ? 2 : 15));
        // The average is weighted by quantity: 2 units at 5.00 and 3 at 10.00 give 40 / 5 = 8.00.
        // When the quantities add up to 0 the division is skipped and the cost taken from column
        // 15 stands.
        if (cost == NeedCost::Average) {
            double units = 0, value = 0;
            for (int layer = 0; layer < 5; ++layer) {
                const double qty = storedValue(q.value(5 + layer));
                units += qty;
                value += qty * storedValue(q.value(15 + layer));
            }
            if (units != 0)
                r.product.cost = value / units;
        }
        r.product.description = q.value(20).toString().trimmed();
        r.product.priceUnit = storedValue(q.value(21));
        r.product.binLoc = q.value(22).toString().trimmed();
        r.product.leadDays = q.value(23).toInt();
        rows << r;
    }
    QList<NeededProduct> out;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].passedOver)
            out << rows[i].product;
        if (progress)
            progress(i + 1, static_cast<int>(rows.size()));
    }
    return out;
}

} // namespace orvel::purchasing
