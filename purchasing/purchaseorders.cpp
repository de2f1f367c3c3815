/*
 * Reads purchase orders back from cfhdr and cfdet, and posts an order by removing what is stored
 * under its number and writing it again whole. PostPurchaseOrder drives the private steps: product
 * locks are waited out, then one transaction settles the number, writes header, lines and
 * open-order keys, and ends with the stock rows. The steps share m_kept, filled by the removal and
 * read by insertHeader, and m_moves, where the old lines' negative moves meet the new lines'
 * positive ones. The removal therefore has to come before the inserts.
 */
#include "purchasing/purchaseorders.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/locks.h"
#include "foundation/remotequeue.h"
#include "foundation/rowcolumns.h"
#include "inventory/productkey.h"
#include "inventory/stockrow.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace orvel::purchasing {

using inventory::padLineCode;
using inventory::productKey;

namespace {

// The key of a product's open-order row within one order and store.
QString openOrderKeyOf(const PurchaseOrderLine& l) {
    return productKey(l.lineCode, l.itemCode);
}

} // namespace

QVariant dateOrNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

double storedValue(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

// Padding makes text order follow number order: as text "9" sorts after "10", while "0000000009"
// sorts before "0000000010".
QString orderSortKey(const QString& number) {
    return PadWithZeroes(number, 10);
}

// Trimmed so that a number with stray blanks reaches the same lock: " 1042 " and "1042" both give
// "21042".
QString orderLockKey(const QString& number) {
    return QLatin1String(PurchaseOrderDoc) + number.trimmed();
}

// Ten ordered and twelve received give 0, not -2, so an over-received line does not lower what
// other lines of the product add.
double PurchaseOrderLine::outstanding() const {
    return std::max(0.0, qtyOrder - qtyReceived);
}

std::optional<PurchaseOrder> readPurchaseOrder(Connection& company, const QString& number) {
    QSqlQuery h = company.exec(
        "SELECT Cfhdr_order_number, Cfhdr_supplier, Cfhdr_date, Cfhdr_date_req, Cfhdr_date_prom, "
        "Cfhdr_shp_to, Cfhdr_shp_nom, Cfhdr_shp_adr1, Cfhdr_shp_adr2, Cfhdr_shp_city, "
        "Cfhdr_shp_prov, Cfhdr_shp_cp, Cfhdr_shp_country, Cfhdr_shp_tel, Cfhdr_ship_via, "
        "Cfhdr_total, Cfhdr_memo, Cfhdr_store, Cfhdr_total_received, Cfhdr_date_received "
        "FROM cfhdr WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
        {QLatin1String(PurchaseOrderDoc), number.trimmed()});
    if (!h.next())
        return std::nullopt;
    PurchaseOrder o;
    // Values are taken by position with a running index, so the assignments below must stay in the
    // order of the SELECT list.
    int c = 0;
    o.number = h.value(c++).toString().trimmed();
    o.supplier = h.value(c++).toString().trimmed();
    o.date = h.value(c++).toDate();
    o.dateReq = h.value(c++).toDate();
    o.dateProm = h.value(c++).toDate();
    for (QString* f : {&o.shipTo, &o.shipName, &o.shipAdr1, &o.shipAdr2, &o.shipCity, &o.shipProv,
                       &o.shipPostal, &o.shipCountry, &o.shipTel, &o.shipVia})
        *f = h.value(c++).toString();
    o.total = storedValue(h.value(c++));
    o.memo = h.value(c++).toString();
    o.store = h.value(c++).toInt();
    o.totalReceived = storedValue(h.value(c++));
    o.dateReceived = h.value(c++).toDate();
    QSqlQuery d = company.exec(
        "SELECT Cfdet_line, Cfdet_line_code, Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, "
        "Cfdet_qty_received, Cfdet_price, Cfdet_discount, Cfdet_total, Cfdet_bin_loc, "
        "Cfdet_ant_del_date FROM cfdet WHERE Cfdet_doc = ? AND Cfdet_order_number = ? "
        "ORDER BY Cfdet_line",
        {QLatin1String(PurchaseOrderDoc), o.number});
    while (d.next()) {
        PurchaseOrderLine l;
        readColumns(d, 0, l.line, l.lineCode, l.itemCode, l.description);
        l.qtyOrder = storedValue(d.value(4));
        l.qtyReceived = storedValue(d.value(5));
        l.price = storedValue(d.value(6));
        l.discount = storedValue(d.value(7));
        l.total = storedValue(d.value(8));
        l.binLoc = d.value(9).toString();
        l.antDelDate = d.value(10).toDate();
        o.lines << l;
    }
    return o;
}

PurchaseOrderPosting::PurchaseOrderPosting(Connection& company, RecordLocks& locks, int language)
    : m_company(company), m_locks(locks), m_language(language) {}

// A number in `order` makes it a recalled order, a blank one a new order. Its total, totalReceived
// and dateReceived are not used: insertHeader sums the lines again and takes the receiving columns
// from the stored header. The lines' qtyReceived is written as handed in, so the caller must have
// carried it over.
QString PurchaseOrderPosting::PostPurchaseOrder(const PurchaseOrder& order,
                                                std::chrono::milliseconds lockTimeout) {
    const bool changed = !order.number.trimmed().isEmpty();
    // Every product whose stock row the posting changes: the new lines' and, for a recalled
    // order, the stored lines' (read again inside the transaction; the order's lock keeps
    // them as they are).
    QStringList products;
    for (const PurchaseOrderLine& l : order.lines)
        products << productKey(l.lineCode, l.itemCode);
    if (changed) {
        QSqlQuery q = m_company.exec("SELECT Cfdet_line_code, Cfdet_item_code FROM cfdet WHERE "
                                     "Cfdet_doc = ? AND Cfdet_order_number = ?",
                                     {QLatin1String(PurchaseOrderDoc), order.number.trimmed()});
        while (q.next())
            products << productKey(q.value(0).toString(), q.value(1).toString());
    }
    products.removeDuplicates();
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);

    // Both outlive a posting. Without the reset a new order would inherit the received total and
    // project of the order posted before it, and moves left by a posting that threw would be added
    // to this order's stock rows.
    m_kept.reset();
    m_moves.clear();
    // The writes whose answers no decision reads go without waiting, in a transaction of the
    // order's own: no QSqlQuery of the driver lives across them here.
    m_writes = m_company.inTransaction() ? m_callersWrites : Writes::Defer;
    Transaction transaction(m_company, m_writes);
    QString number;
    if (changed) {
        number = order.number.trimmed();
        removeStoredOrder(number);
        // Kept apart from removeStoredOrder, which returns early when the header is gone: the old
        // keys must go in that case too, or writeOpenOrderKeys would add a second set beside them.
        DeleteOrderKeys(number);
    } else {
        number = nextOrderNumber();
    }
    insertHeader(order, number);
    insertLines(order, number);
    // Uses the order's present store, while the removal used the stored one, so a change from
    // store 1 to store 2 moves the quantity between their stock rows.
    for (const PurchaseOrderLine& l : order.lines)
        AddOnOrder(l, order.store);
    writeOpenOrderKeys(order, number);
    writeStockMoves();
    transaction.commit();
    return number;
}

// A null counter counts as 0, so the first number handed out is 1.
QString PurchaseOrderPosting::nextOrderNumber() {
    // One statement: the database holds the row until the commit, so a second session waits
    // and takes the number after this one.
    QSqlQuery& q = m_company.queryPrepared("UPDATE ivctrl SET Ivctrl_po_number = "
                                           "COALESCE(Ivctrl_po_number, 0) + 1 RETURNING "
                                           "Ivctrl_po_number",
                                           {});
    // Exactly one control row is expected. With none there is no counter, and with two the update
    // has touched both, so either case throws before the number is used.
    const bool one = q.next();
    const qint64 n = one ? q.value(0).toLongLong() : 0;
    const bool more = one && q.next();
    // Finished before the throw and before the deferred writes that follow, which allow no open
    // query on the connection.
    q.finish();
    if (!one || more)
        throw Error(msg("purchasing.noInventoryControl"));
    return QString::number(n);
}

// Gathers before it deletes: the header gives m_kept and the old store, the lines give the
// negative stock moves, and only then do the rows go. When the header is missing, m_kept stays
// empty and no move is made.
void PurchaseOrderPosting::removeStoredOrder(const QString& number) {
    const QVariantList key{QLatin1String(PurchaseOrderDoc), number};
    int oldStore = 0;
    Kept kept;
    if (!m_company.readPrepared("SELECT Cfhdr_store, Cfhdr_total_received, Cfhdr_date_received, "
                                "Cfhdr_project, Cfhdr_UpdatedJC, Cfhdr_Period FROM cfhdr WHERE "
                                "Cfhdr_doc = ? AND Cfhdr_order_number = ?",
                                key, [&](const QSqlQuery& h) {
                                    oldStore = h.value(0).toInt();
                                    kept.totalReceived = storedValue(h.value(1));
                                    readColumns(h, 2, kept.dateReceived, kept.project,
                                                kept.updatedJC, kept.period);
                                }))
        return; // gone meanwhile: the order is written again as it stands
    m_kept = kept;
    QSqlQuery& d = m_company.queryPrepared("SELECT Cfdet_line_code, Cfdet_item_code, "
                                           "Cfdet_qty_order, Cfdet_qty_received FROM cfdet WHERE "
                                           "Cfdet_doc = ? AND Cfdet_order_number = ? ORDER BY "
                                           "Cfdet_line",
                                           key);
    while (d.next()) {
        const double ordered = storedValue(d.value(2));
        const double received = storedValue(d.value(3));
        // For 10 ordered and 4 received, 6 comes off the quantity on order and 10 off the
        // quantities ordered. The figures are those of the stored line, which may differ from the
        // new one.
        RemoveOnOrder(d.value(0).toString(), d.value(1).toString(), ordered,
                      std::max(0.0, ordered - received), oldStore);
    }
    d.finish();
    m_company.execWrite(m_writes, "DELETE FROM cfdet WHERE Cfdet_doc = ? AND Cfdet_order_number = ?",
                        key);
    m_company.execWrite(m_writes, "DELETE FROM cfhdr WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
                        key);
}

void PurchaseOrderPosting::insertHeader(const PurchaseOrder& o, const QString& number) {
    // A new order has no kept columns, so it starts with nothing received, a null receipt date, an
    // empty project and zeros.
    const Kept kept = m_kept.value_or(Kept{});
    // The header's total is the sum of its lines, added exactly.
    Currency total;
    for (const PurchaseOrderLine& l : o.lines)
        total = total + Currency::fromDouble(l.total);
    m_company.execWrite(
        m_writes,
        "INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, Cfhdr_date, "
        "Cfhdr_date_req, Cfhdr_date_prom, Cfhdr_shp_to, Cfhdr_shp_nom, Cfhdr_shp_adr1, "
        "Cfhdr_shp_adr2, Cfhdr_shp_city, Cfhdr_shp_prov, Cfhdr_shp_cp, Cfhdr_shp_country, "
        "Cfhdr_shp_tel, Cfhdr_date_received, Cfhdr_ship_via, Cfhdr_total, Cfhdr_total_received, "
        "Cfhdr_memo, Cfhdr_store, Cfhdr_project, Cfhdr_UpdatedJC, Cfhdr_Period, Cfhdr_Sort) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {QLatin1String(PurchaseOrderDoc),
         number,
         o.supplier.trimmed(),
         dateOrNull(o.date),
         dateOrNull(o.dateReq),
         dateOrNull(o.dateProm),
         o.shipTo,
         o.shipName,
         o.shipAdr1,
         o.shipAdr2,
         o.shipCity,
         o.shipProv,
         o.shipPostal,
         o.shipCountry,
         o.shipTel,
         dateOrNull(kept.dateReceived),
         o.shipVia,
         total.toDouble(),
         kept.totalReceived,
         o.memo,
         o.store,
         kept.project,
         kept.updatedJC,
         kept.period,
         orderSortKey(number)});
}

void PurchaseOrderPosting::insertLines(const PurchaseOrder& o, const QString& number) {
    QList<QVariantList> rows;
    for (const PurchaseOrderLine& l : o.lines)
        rows << QVariantList{QLatin1String(PurchaseOrderDoc), number, padLineCode(l.lineCode),
                             l.itemCode, l.description, l.qtyOrder, l.qtyReceived, l.price,
                             l.discount, l.total, l.binLoc, dateOrNull(l.antDelDate),
                             orderSortKey(number)};
    // Cfdet_line is not in the column list, so its value comes from the database.
    // readPurchaseOrder sorts by it, so the rows have to be handed over in the order's own
    // sequence.
    m_company.insertRowsWrite(
        m_writes,
        "INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, Cfdet_item_code, "
        "Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, Cfdet_price, Cfdet_discount, "
        "Cfdet_total, Cfdet_bin_loc, Cfdet_ant_del_date, Cfdet_Sort)",
        rows, {});
}

void PurchaseOrderPosting::AddOnOrder(const PurchaseOrderLine& l, int store) {
    // A key not seen yet starts as a move of zero, so lines of the same product and store add up
    // in one entry. A recalled line of 10 with 4 received, changed to 12, brings -6 and +8 on
    // order and -10 and +12 ordered: the row moves by 2 and 2.
    StockMove& m = m_moves[inventory::stockRowKey(store, l.lineCode, l.itemCode)];
    m.lineCode = l.lineCode;
    m.itemCode = l.itemCode;
    m.store = store;
    m.onOrder += l.outstanding();
    m.ordered += l.qtyOrder;
}

void PurchaseOrderPosting::RemoveOnOrder(const QString& lineCode, const QString& itemCode,
                                         double ordered, double outstanding, int store) {
    StockMove& m = m_moves[inventory::stockRowKey(store, lineCode, itemCode)];
    m.lineCode = lineCode;
    m.itemCode = itemCode;
    m.store = store;
    m.onOrder -= outstanding;
    m.ordered -= ordered;
}

void PurchaseOrderPosting::writeStockMoves() {
    // With the remote queue active each row is written by itself, because the answer of
    // addToOnOrder decides whether a queue row follows. Otherwise no answer is needed and the
    // moves are collected for one call.
    std::vector<inventory::OnOrderMove> moves;
    for (const auto& [key, m] : m_moves) {
        // A tolerance rather than 0, since a stored 0.3 replaced by 0.1 and 0.2 leaves a tiny
        // remainder in doubles. Both figures must be still: a line whose received quantity alone
        // differs moves the on-order figure and has to be written.
        if (std::abs(m.onOrder) < 1e-9 && std::abs(m.ordered) < 1e-9)
            continue; // a line accepted unchanged
        // Its remote-copy row only where the stock row was there, which then waits for the
        // count.
        if (!remoteQueueActive())
            moves.push_back({m.lineCode, m.itemCode, m.store, m.onOrder, m.ordered});
        else if (inventory::addToOnOrder(m_company, m.lineCode, m.itemCode, m.store, m.onOrder,
                                         m.ordered))
            LogRemoteChange(m_company, QStringLiteral("ivinv"), key, RemoteChanged, m_writes);
    }
    inventory::addToOnOrder(m_company, moves, m_writes);
    m_moves.clear();
}

void PurchaseOrderPosting::writeOpenOrderKeys(const PurchaseOrder& o, const QString& number) {
    // One key per product: what is still to receive of its lines, the cost of its last line,
    // the work-table number of its first line.
    struct Key {
        const PurchaseOrderLine* first = nullptr;
        double qty = 0;
        double cost = 0;
    };
    QHash<QString, int> index;
    QList<Key> keys;
    for (const PurchaseOrderLine& l : o.lines) {
        const QString k = openOrderKeyOf(l);
        auto it = index.constFind(k);
        if (it == index.constEnd()) {
            index.insert(k, keys.size());
            keys << Key{&l, l.outstanding(), l.price};
        } else {
            // Lines of 5 at 2.00 and 3 at 2.50 for one product, nothing received, give one key
            // with quantity 8 and cost 2.50.
            keys[*it].qty += l.outstanding();
            keys[*it].cost = l.price;
        }
    }
    QList<QVariantList> rows;
    // A product received in full still gets its key, with quantity 0.
    for (const Key& k : keys)
        rows << QVariantList{padLineCode(k.first->lineCode), k.first->itemCode, o.store, number,
                             k.first->line, o.supplier.trimmed(), k.qty, k.cost,
                             dateOrNull(o.date)};
    m_company.insertRowsWrite(m_writes,
                              "INSERT INTO cfpkey (Cfpkey_line_code, Cfpkey_item_code, "
                              "Cfpkey_store, Cfpkey_order, Cfpkey_line, Cfpkey_supplier, "
                              "Cfpkey_qty, Cfpkey_cost, Cfpkey_date)",
                              rows, {});
}

// Matched on the number alone, so keys written under an earlier store of the order go as well.
void PurchaseOrderPosting::DeleteOrderKeys(const QString& number) {
    m_company.execWrite(m_writes, "DELETE FROM cfpkey WHERE Cfpkey_order = ?", {number});
}

} // namespace orvel::purchasing
