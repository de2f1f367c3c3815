/*
 * Lists the products of a document and gives back what an order holds: the quantity on client
 * order in stock, its fapkey rows and its reserved serial numbers. The release works from the
 * order's lines as stored in fadet, so it has to run before those lines are deleted or changed.
 * Stock rows it touches are queued for the remote copy.
 */
#include "invoicing/orderholdings.h"

#include "foundation/connection.h"
#include "foundation/remotequeue.h"
#include "inventory/productkey.h"
#include "inventory/stockrow.h"

#include <QSqlQuery>
#include <vector>

namespace orvel::invoicing {

using inventory::padLineCode;

// Lines without an item code are left out, and a product on several lines is listed once, at its
// first place.
QStringList documentProducts(Connection& company, DocType type, const QString& number) {
    QStringList products;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Fadet_line_code, Fadet_item_code FROM fadet "
                                              "WHERE Fadet_doc = ? AND Fadet_invoice = ?"),
                               {docCode(type), number});
    while (q.next())
        if (!q.value(1).toString().isEmpty())
            products << inventory::productKey(q.value(0).toString(), q.value(1).toString());
    products.removeDuplicates();
    return products;
}

void releaseOrderHoldings(Connection& db, const QString& number, int store) {
    struct Released {
        QString line, item;
        double qty;
        bool core;
    };
    // The lines are read in full and the query closed before the updates start on the same
    // connection.
    std::vector<Released> lines;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Fadet_line_code, Fadet_item_code, "
                                             "Fadet_qty_order, Fadet_core FROM fadet WHERE "
                                             "Fadet_doc = ? AND Fadet_invoice = ? ORDER BY "
                                             "Fadet_line"),
                              {docCode(DocType::Order), number});
        while (q.next())
            lines.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                             q.value(3).toInt() != 0});
    }
    for (const Released& l : lines) {
        if (l.item.isEmpty() && l.line.trimmed().isEmpty())
            continue; // a comment line holds nothing
        const QString line = padLineCode(l.line);
        // Only an ordinary line lowers the client-order quantity, and it is queued only if a stock
        // row was updated. A core line changes no quantity here but still queues its stock row
        // when there is one.
        if (!l.core) {
            // Rounding to six decimals removes floating-point residue: 0.3 less 0.1 is stored as
            // 0.2, not 0.19999999999999998. A null quantity counts as 0.
            if (db.execPrepared(QStringLiteral("UPDATE ivinv SET Ivinv_cli_order = "
                                               "ROUND(CAST(COALESCE(Ivinv_cli_order, 0) - ? AS "
                                               "NUMERIC), 6) WHERE Ivinv_Line_Code = ? AND "
                                               "Ivinv_item_code = ? AND Ivinv_store = ?"),
                                {l.qty, line, l.item, store}) > 0)
                LogRemoteChange(db, QStringLiteral("ivinv"),
                                inventory::stockRowKey(store, line, l.item), RemoteChanged);
        } else if (inventory::readStockRow(db, line, l.item, store)) {
            LogRemoteChange(db, QStringLiteral("ivinv"),
                            inventory::stockRowKey(store, line, l.item), RemoteChanged);
        }
        db.execPrepared(QStringLiteral("DELETE FROM fapkey WHERE Fapkey_line_code = ? AND "
                                       "Fapkey_item_code = ? AND Fapkey_store = ? AND "
                                       "Fapkey_invoice = ?"),
                        {line, l.item, store, number});
    }
    // Found by the order number alone, so this runs once after the loop, whatever products the
    // lines name.
    db.execPrepared(QStringLiteral("UPDATE ivserin SET Ivserin_Reserved = 0 WHERE "
                                   "Ivserin_ReservedOrder = ?"),
                    {number});
}

} // namespace orvel::invoicing
