#include "purchasing/stockreceipts.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/movements.h"
#include "inventory/productkey.h"
#include "inventory/serials.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/purchasingentry.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::purchasing {

using inventory::padLineCode;
using inventory::productKey;

namespace {

double sixDecimals(double v) {
    return std::round(v * 1e6) / 1e6;
}

} // namespace

double StockReceipt::total() const {
    Currency t;
    for (const StockReceiptLine& l : lines)
        t += RoundToCents(l.total);
    return t.toDouble();
}

StockReceiptPosting::StockReceiptPosting(Connection& company, RecordLocks& locks, int language)
    : m_company(company), m_locks(locks), m_language(language) {}

bool StockReceiptPosting::packingSlipUsed(Connection& company, const QString& packingSlip) {
    return company
               .scalarPrepared("SELECT COUNT(*) FROM cfrhd WHERE Cfrhd_packing_slip = ?",
                               {packingSlip.trimmed()})
               .toInt() > 0;
}

void StockReceiptPosting::PostStockReceipt(const StockReceipt& r,
                                           std::chrono::milliseconds lockTimeout) {
    if (r.packingSlip.trimmed().isEmpty())
        throw Error(msg("purchasing.packingSlipRequired", m_language));
    QStringList products;
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived != 0)
            products << productKey(l.lineCode, l.itemCode);
    products.removeDuplicates();
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);

    Transaction transaction(m_company);
    // Receipts take the inventory control row first and hold it to the commit, so a second
    // session's check of the same slip waits for this header and then finds it.
    if (m_company.execPrepared("UPDATE ivctrl SET Ivctrl_fifo = Ivctrl_fifo", {}) == 0)
        throw Error(msg("purchasing.noInventoryControl", m_language));
    if (packingSlipUsed(m_company, r.packingSlip))
        throw Error(msg("purchasing.packingSlipUsed", m_language).arg(r.packingSlip.trimmed()));
    // Then the stock rows of its lines, all in key order, before any line is posted.
    std::vector<inventory::StockRowKey> stockRows;
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived != 0 && !isNonStockLine(l.lineCode))
            stockRows.push_back({r.store, l.lineCode, l.itemCode});
    inventory::holdStockRows(m_company, stockRows);
    QList<inventory::SerialUnitKey> units;
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived > 0)
            for (const QString& serial : l.serials)
                units << inventory::SerialUnitKey{l.lineCode, l.itemCode, serial};
    inventory::holdSerialUnits(m_company, units);
    m_method = static_cast<inventory::CostingMethod>(
        m_company.scalarPrepared("SELECT Ivctrl_fifo FROM ivctrl", {}).toInt());
    m_rates = CurrencyRates::fromCompany(1, 1, 1, 1);
    m_preserveStdCost = false;
    m_company.readPrepared("SELECT Ctrl_curr1_rate, Ctrl_curr2_rate, Ctrl_curr3_rate, "
                           "Ctrl_curr4_rate, Ctrl_PreserveSTDCost FROM ctrl",
                           {}, [&](const QSqlQuery& c) {
                               auto rate = [&](int i) {
                                   const double v = storedValue(c.value(i));
                                   return v > 0 ? v : 1.0;
                               };
                               m_rates =
                                   CurrencyRates::fromCompany(rate(0), rate(1), rate(2), rate(3));
                               m_preserveStdCost = c.value(4).toBool();
                           });
    m_currency = std::clamp(m_company
                                .scalarPrepared("SELECT Sup_currency FROM sup WHERE Sup_code = ?",
                                                {r.supplier.trimmed()})
                                .toInt(),
                            0, 4);
    m_receiptTotal = Currency::fromDouble(r.total());
    m_historyHeader = m_company
                          .scalarPrepared("SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = ?",
                                          {r.packingSlip.trimmed()})
                          .toInt() > 0;
    insertHeader(r);
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived != 0)
            postLine(r, l);
    transaction.commit();
}

void StockReceiptPosting::insertHeader(const StockReceipt& r) {
    m_company.execPrepared(
        "INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, Cfrhd_supplier, Cfrhd_date, "
        "Cfrhd_date_req, Cfrhd_date_prom, Cfrhd_shp_to, Cfrhd_shp_nom, Cfrhd_shp_adr1, "
        "Cfrhd_shp_adr2, Cfrhd_shp_city, Cfrhd_shp_prov, Cfrhd_shp_cp, Cfrhd_shp_country, "
        "Cfrhd_shp_tel, Cfhrd_date_received, Cfrhd_ship_via, Cfrhd_total, Cfrhd_total_received, "
        "Cfrhd_memo, Cfrhd_store, Cfrhd_project, Cfrhd_sort) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {r.packingSlip.trimmed(),
         r.orderNumber.trimmed(),
         r.supplier.trimmed(),
         dateOrNull(r.date),
         dateOrNull(r.dateReq),
         dateOrNull(r.dateProm),
         r.shipTo,
         r.shipName,
         r.shipAdr1,
         r.shipAdr2,
         r.shipCity,
         r.shipProv,
         r.shipPostal,
         r.shipCountry,
         r.shipTel,
         dateOrNull(r.date),
         r.shipVia,
         m_receiptTotal.toDouble(),
         r.totalReceived,
         r.memo,
         r.store,
         r.project,
         orderSortKey(r.orderNumber.trimmed())});
}

void StockReceiptPosting::postLine(const StockReceipt& r, const StockReceiptLine& l) {
    const QString line = padLineCode(l.lineCode);
    const QString slip = r.packingSlip.trimmed();
    const Currency price = Currency::fromDouble(l.price);
    const Currency homeCost = ConvertCurrencyExact(m_rates, 0, m_currency, price);

    const double balance = receiveIntoStock(r, l, homeCost);
    updateStatistics(r, l);

    // History: one header per slip, whatever wrote it first.
    if (!m_historyHeader) {
        m_historyHeader = true;
        inventory::HistoryHeader h;
        h.reference = slip;
        h.date = r.date;
        h.store = r.store;
        h.type = inventory::MovementType::Reception;
        h.typeText = inventory::movementTypeText(h.type, m_language);
        h.comment = r.memo;
        h.supplier = r.supplier.trimmed();
        inventory::writeHistoryHeader(m_company, h);
    }
    inventory::HistoryLine hl;
    hl.reference = slip;
    hl.date = r.date;
    hl.lineCode = line;
    hl.itemCode = l.itemCode;
    hl.store = r.store;
    hl.qty = l.qtyReceived;
    hl.cost = homeCost;
    hl.balance = balance;
    hl.description = l.description;
    inventory::writeHistoryLine(m_company, hl);

    // The order's open-order key, never below 0.
    if (!l.orderNumber.trimmed().isEmpty())
        m_company.execPrepared(
            "UPDATE cfpkey SET Cfpkey_qty = CASE WHEN Cfpkey_qty - ? < 0 THEN 0 ELSE "
            "Cfpkey_qty - ? END WHERE Cfpkey_line_code = ? AND Cfpkey_item_code = ? AND "
            "Cfpkey_store = ? AND Cfpkey_order = ?",
            {l.qtyReceived, l.qtyReceived, line, l.itemCode, r.store, l.orderNumber.trimmed()});

    // The standard cost is the home-currency unit cost, as every other cost written here.
    if (l.price > 0 && !m_preserveStdCost &&
        m_company.execPrepared("UPDATE ivprod SET Ivprod_std_cost = ? WHERE Ivprod_line_code = ? "
                               "AND Ivprod_item_code = ?",
                               {homeCost.toDouble(), line, l.itemCode}) > 0) {
        LogRemoteChange(m_company, QStringLiteral("ivprod"), productKey(line, l.itemCode),
                        RemoteChanged);
    }

    // The order: its received total and date, and the one order line the receipt line names.
    if (l.fromPo && !r.orderNumber.trimmed().isEmpty()) {
        const QString number = r.orderNumber.trimmed();
        m_company.execPrepared(
            "UPDATE cfhdr SET Cfhdr_total_received = COALESCE(Cfhdr_total_received, 0) + ?, "
            "Cfhdr_date_received = ? WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
            {(Currency::fromDouble(l.qtyReceived * l.price)).toDouble(), r.date,
             QLatin1String(PurchaseOrderDoc), number});
        if (l.orderLine > 0)
            m_company.execPrepared(
                "UPDATE cfdet SET Cfdet_qty_received = COALESCE(Cfdet_qty_received, 0) + ? "
                "WHERE Cfdet_line = ? AND Cfdet_doc = ? AND Cfdet_order_number = ?",
                {l.qtyReceived, l.orderLine, QLatin1String(PurchaseOrderDoc), number});
    }

    m_company.execPrepared(
        "INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number, Cfrdet_line_code, "
        "Cfrdet_item_code, Cfrdet_desc, Cfrdet_qty_order, Cfrdet_qty_received, Cfrdet_price, "
        "Cfrdet_discount, Cfrdet_total, Cfrdet_bin_loc, Cfrdet_from_po, Cfrdet_sort) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {slip, l.orderNumber.trimmed(), line, l.itemCode, l.description, l.qtyOrder, l.qtyReceived,
         l.price, l.discount, RoundToCents(l.total).toDouble(), l.binLoc, l.fromPo,
         orderSortKey(l.orderNumber.trimmed())});

    if (l.qtyReceived > 0 && !l.serials.isEmpty() &&
        m_company
            .scalarPrepared("SELECT Ivprod_serial_no FROM ivprod WHERE Ivprod_line_code = ? AND "
                            "Ivprod_item_code = ?",
                            {line, l.itemCode})
            .toBool()) {
        for (const QString& s : l.serials) {
            const QString serial = s.trimmed();
            inventory::insertSerialInStock(m_company,
                                           {line, l.itemCode, serial, r.store,
                                            r.orderNumber.trimmed(), r.supplier.trimmed(), r.date});
        }
    }
}

double StockReceiptPosting::receiveIntoStock(const StockReceipt& r, const StockReceiptLine& l,
                                             Currency homeCost) {
    if (isNonStockLine(l.lineCode))
        return 0; // no stock row for a line without stock ("N" or no line code)
    std::optional<inventory::StockRow> row =
        inventory::readStockRow(m_company, l.lineCode, l.itemCode, r.store);
    if (!row)
        row = inventory::insertStockRow(m_company, l.lineCode, l.itemCode, r.store);
    inventory::ReceiveIntoCostLayers(*row, m_method, l.qtyReceived, homeCost, r.date);
    row->Ivinv_mth_rec = sixDecimals(row->Ivinv_mth_rec + l.qtyReceived);
    row->Ivinv_ytd_rec = sixDecimals(row->Ivinv_ytd_rec + l.qtyReceived);
    row->Ivinv_date_lst_rc = r.date;
    inventory::writeStockRow(m_company, *row);
    if (l.fromPo) {
        const double onOrder = storedValue(
            m_company.scalarPrepared("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_Line_Code = ? "
                                     "AND Ivinv_item_code = ? AND Ivinv_store = ?",
                                     {row->Ivinv_Line_Code, row->Ivinv_item_code, r.store}));
        // What the receipt takes off the quantity on order, never leaving it below 0.
        const double off = l.qtyReceived > onOrder ? onOrder : l.qtyReceived;
        inventory::addToOnOrder(m_company, l.lineCode, l.itemCode, r.store, -off, 0);
    }
    LogRemoteChange(m_company, QStringLiteral("ivinv"),
                    inventory::stockRowKey(r.store, l.lineCode, l.itemCode), RemoteChanged);
    return row->layerTotal();
}

void StockReceiptPosting::updateStatistics(const StockReceipt& r, const StockReceiptLine& l) {
    const bool nonStock = isNonStockLine(l.lineCode);
    const QString line = nonStock ? QStringLiteral("ns ") : padLineCode(l.lineCode);
    const QString item = nonStock ? QStringLiteral("non-stock") : l.itemCode;
    const int month = r.date.month();
    const QString number = r.orderNumber.trimmed();
    bool numeric = false;
    const qint64 po = number.toLongLong(&numeric);
    const QVariant poValue = numeric ? QVariant(po) : QVariant();
    const QString supplier = r.supplier.trimmed();
    const Currency total = RoundToCents(l.total);
    const Currency price = Currency::fromDouble(l.price);
    const Currency homeTotal = ConvertCurrency(m_rates, 0, m_currency, total);
    const Currency homePrice = ConvertCurrency(m_rates, 0, m_currency, price);
    const Currency homeReceipt = ConvertCurrency(m_rates, 0, m_currency, m_receiptTotal);
    addToStatistics("sastatsp", {"Supplier", "Line_code", "Item_code"}, {supplier, line, item},
                    true, true, month, total, l.qtyReceived, r.date, poValue, price,
                    m_receiptTotal);
    addToStatistics("sastats", {"Supplier"}, {supplier}, false, true, month, total, l.qtyReceived,
                    r.date, poValue, price, m_receiptTotal);
    addToStatistics("sastatp", {"Line_code", "Item_code"}, {line, item}, true, true, month,
                    homeTotal, l.qtyReceived, r.date, poValue, homePrice, homeReceipt);
    addToStatistics("sastatmp", {"Store", "Line_code", "Item_code"}, {r.store, line, item}, true,
                    false, month, homeTotal, l.qtyReceived, r.date, poValue, homePrice,
                    homeReceipt);
}

void StockReceiptPosting::addToStatistics(const QString& table, const QStringList& keyColumns,
                                          const QVariantList& keys, bool withCost, bool zeroFilled,
                                          int month, Currency amount, double qty, const QDate& date,
                                          const QVariant& po, Currency cost, Currency total) {
    const QString costM = QStringLiteral("Cost%1").arg(month);
    const QString qtyM = QStringLiteral("Qty%1").arg(month);
    QStringList where;
    for (const QString& k : keyColumns)
        where << k + " = ?";
    Currency oldAmount;
    double oldQty = 0;
    const bool found = m_company.readPrepared("SELECT " + costM + ", " + qtyM + " FROM " + table +
                                                  " WHERE " + where.join(" AND "),
                                              keys, [&](const QSqlQuery& q) {
                                                  oldAmount = Currency::fromVariant(q.value(0));
                                                  oldQty = storedValue(q.value(1));
                                              });
    QStringList sets{costM, qtyM, "Date", "Total"};
    if (withCost)
        sets << "Cost";
    if (!po.isNull())
        sets << "PO";
    if (found) {
        const Currency newAmount = oldAmount + amount;
        const double newQty = sixDecimals(oldQty + qty);
        QVariantList values{newAmount.toDouble(), newQty, date, total.toDouble()};
        if (withCost)
            values << cost.toDouble();
        if (!po.isNull())
            values << po;
        values << keys;
        QStringList assign;
        for (const QString& s : sets)
            assign << s + " = ?";
        m_company.execPrepared("UPDATE " + table + " SET " + assign.join(", ") + " WHERE " +
                                   where.join(" AND "),
                               values);
        return;
    }
    QStringList columns = keyColumns;
    QVariantList values = keys;
    columns << sets;
    values << amount.toDouble() << sixDecimals(qty) << date << total.toDouble();
    if (withCost)
        values << cost.toDouble();
    if (!po.isNull())
        values << po;
    if (zeroFilled) { // every other numeric column starts at 0
        for (int m = 1; m <= 12; ++m)
            if (m != month)
                columns << QStringLiteral("Cost%1").arg(m) << QStringLiteral("Qty%1").arg(m),
                    values << 0.0 << 0.0;
        if (po.isNull())
            columns << "PO", values << 0;
    }
    m_company.execPrepared("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" +
                               QStringList(columns.size(), "?").join(", ") + ")",
                           values);
}

} // namespace orvel::purchasing
