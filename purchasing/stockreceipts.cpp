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

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>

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

    // The writes whose answers no decision reads go without waiting, in a transaction of the
    // receipt's own: no QSqlQuery of the driver lives across them here.
    m_writes = m_company.writesOfNewTransaction();
    Transaction transaction(m_company, m_writes);
    // Receipts take the inventory control row first and hold it to the commit, so a second
    // session's check of the same slip waits for this header and then finds it.
    const int language = m_language;
    m_company.execWrite(m_writes, "UPDATE ivctrl SET Ivctrl_fifo = Ivctrl_fifo", {},
                        [language](int changed) {
                            if (changed == 0)
                                throw Error(msg("purchasing.noInventoryControl", language));
                        });
    // What the receipt decides on, read behind that lock: the slip, the costing method, the
    // supplier's currency, the slip's history header and the company's rates (one statement);
    // with it the stock rows of its lines, all in key order, taken and read before any line is
    // posted, and the statistics rows of its lines (read, not taken: receipts hold the control
    // row). One round trip on PostgreSQL; a slip already used is refused once they ran.
    bool slipUsed = false;
    m_method = inventory::CostingMethod::Average;
    m_rates = CurrencyRates::fromCompany(1, 1, 1, 1);
    m_preserveStdCost = false;
    m_currency = 0;
    m_historyHeader = false;
    std::vector<KeptRead> reads{
        {"SELECT (SELECT COUNT(*) FROM cfrhd WHERE Cfrhd_packing_slip = ?), "
         "(SELECT Ivctrl_fifo FROM ivctrl LIMIT 1), "
         "(SELECT Sup_currency FROM sup WHERE Sup_code = ?), "
         "(SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = ?), "
         "c.Ctrl_curr1_rate, c.Ctrl_curr2_rate, c.Ctrl_curr3_rate, c.Ctrl_curr4_rate, "
         "c.Ctrl_PreserveSTDCost FROM (SELECT 1 AS one) o LEFT JOIN (SELECT Ctrl_curr1_rate, "
         "Ctrl_curr2_rate, Ctrl_curr3_rate, Ctrl_curr4_rate, Ctrl_PreserveSTDCost FROM ctrl "
         "LIMIT 1) c ON 1 = 1",
         {r.packingSlip.trimmed(), r.supplier.trimmed(), r.packingSlip.trimmed()},
         [&](QSqlQuery& c) {
             if (!c.next())
                 return;
             slipUsed = c.value(0).toInt() > 0;
             m_method = static_cast<inventory::CostingMethod>(c.value(1).toInt());
             m_currency = std::clamp(c.value(2).toInt(), 0, 4);
             m_historyHeader = c.value(3).toInt() > 0;
             auto rate = [&](int i) {
                 const double v = storedValue(c.value(i));
                 return v > 0 ? v : 1.0;
             };
             m_rates = CurrencyRates::fromCompany(rate(4), rate(5), rate(6), rate(7));
             m_preserveStdCost = c.value(8).toBool();
         }}};
    std::vector<inventory::StockRowKey> stockRows;
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived != 0 && !isNonStockLine(l.lineCode))
            stockRows.push_back({r.store, l.lineCode, l.itemCode});
    inventory::HeldStockRows held(m_company, stockRows);
    for (KeptRead& read : held.reads())
        reads.push_back(std::move(read));
    for (KeptRead& read : statisticsReads(r))
        reads.push_back(std::move(read));
    m_company.readTogether(reads);
    if (slipUsed)
        throw Error(msg("purchasing.packingSlipUsed", m_language).arg(r.packingSlip.trimmed()));
    m_stockRows = held.finish();
    QList<inventory::SerialUnitKey> units;
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived > 0)
            for (const QString& serial : l.serials)
                units << inventory::SerialUnitKey{l.lineCode, l.itemCode, serial};
    inventory::holdSerialUnits(m_company, units);
    m_receiptTotal = Currency::fromDouble(r.total());
    insertHeader(r);
    m_historyLines.clear();
    m_detailRows.clear();
    m_statisticsWrites.clear();
    m_statisticsWriteOf.clear();
    for (const StockReceiptLine& l : r.lines)
        if (l.qtyReceived != 0)
            postLine(r, l);
    writeStatistics();
    inventory::writeHistoryLines(m_company, m_historyLines, m_writes);
    m_company.insertRowsWrite(
        m_writes,
        "INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number, Cfrdet_line_code, "
        "Cfrdet_item_code, Cfrdet_desc, Cfrdet_qty_order, Cfrdet_qty_received, Cfrdet_price, "
        "Cfrdet_discount, Cfrdet_total, Cfrdet_bin_loc, Cfrdet_from_po, Cfrdet_sort)",
        m_detailRows, {});
    transaction.commit();
}

void StockReceiptPosting::insertHeader(const StockReceipt& r) {
    m_company.execWrite(
        m_writes,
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
        inventory::writeHistoryHeader(m_company, h, m_writes);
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
    m_historyLines << hl; // written with the other lines', in their order, after the last

    // The order's open-order key, never below 0.
    if (!l.orderNumber.trimmed().isEmpty())
        m_company.execWrite(
            m_writes,
            "UPDATE cfpkey SET Cfpkey_qty = CASE WHEN Cfpkey_qty - ? < 0 THEN 0 ELSE "
            "Cfpkey_qty - ? END WHERE Cfpkey_line_code = ? AND Cfpkey_item_code = ? AND "
            "Cfpkey_store = ? AND Cfpkey_order = ?",
            {l.qtyReceived, l.qtyReceived, line, l.itemCode, r.store, l.orderNumber.trimmed()});

    // The standard cost is the home-currency unit cost, as every other cost written here.
    // Its remote-copy row only where the product was there, which then waits for the count.
    if (l.price > 0 && !m_preserveStdCost) {
        const QString update = QStringLiteral("UPDATE ivprod SET Ivprod_std_cost = ? WHERE "
                                              "Ivprod_line_code = ? AND Ivprod_item_code = ?");
        const QVariantList values{homeCost.toDouble(), line, l.itemCode};
        if (!remoteQueueActive())
            m_company.execWrite(m_writes, update, values);
        else if (m_company.execPrepared(update, values) > 0)
            LogRemoteChange(m_company, QStringLiteral("ivprod"), productKey(line, l.itemCode),
                            RemoteChanged, m_writes);
    }

    // The order: its received total and date, and the one order line the receipt line names.
    if (l.fromPo && !r.orderNumber.trimmed().isEmpty()) {
        const QString number = r.orderNumber.trimmed();
        m_company.execWrite(
            m_writes,
            "UPDATE cfhdr SET Cfhdr_total_received = COALESCE(Cfhdr_total_received, 0) + ?, "
            "Cfhdr_date_received = ? WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
            {(Currency::fromDouble(l.qtyReceived * l.price)).toDouble(), r.date,
             QLatin1String(PurchaseOrderDoc), number});
        if (l.orderLine > 0)
            m_company.execWrite(
                m_writes,
                "UPDATE cfdet SET Cfdet_qty_received = COALESCE(Cfdet_qty_received, 0) + ? "
                "WHERE Cfdet_line = ? AND Cfdet_doc = ? AND Cfdet_order_number = ?",
                {l.qtyReceived, l.orderLine, QLatin1String(PurchaseOrderDoc), number});
    }

    m_detailRows << QVariantList{slip,
                                 l.orderNumber.trimmed(),
                                 line,
                                 l.itemCode,
                                 l.description,
                                 l.qtyOrder,
                                 l.qtyReceived,
                                 l.price,
                                 l.discount,
                                 RoundToCents(l.total).toDouble(),
                                 l.binLoc,
                                 l.fromPo,
                                 orderSortKey(l.orderNumber.trimmed())};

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
    // The row as read for the receipt (or as an earlier line of it left it), else a new one.
    const QString line = padLineCode(l.lineCode);
    const QString key = inventory::foldedStockRowKey(r.store, line, l.itemCode);
    auto row = m_stockRows.find(key);
    if (row == m_stockRows.end()) {
        row = m_stockRows.insert(
            key, inventory::insertStockRow(m_company, l.lineCode, l.itemCode, r.store));
    } else {
        row->Ivinv_Line_Code = line;
        row->Ivinv_item_code = l.itemCode;
        row->Ivinv_store = r.store;
    }
    inventory::ReceiveIntoCostLayers(*row, m_method, l.qtyReceived, homeCost, r.date);
    row->Ivinv_mth_rec = sixDecimals(row->Ivinv_mth_rec + l.qtyReceived);
    row->Ivinv_ytd_rec = sixDecimals(row->Ivinv_ytd_rec + l.qtyReceived);
    row->Ivinv_date_lst_rc = r.date;
    inventory::writeStockRow(m_company, *row, m_writes);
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
                    inventory::stockRowKey(r.store, l.lineCode, l.itemCode), RemoteChanged,
                    m_writes);
    return row->layerTotal();
}

namespace {

// The four purchase statistics tables a receipt line adds to: the supplier's product, the
// supplier, the product and the product in the store. The supplier's two are kept in the
// supplier's currency, the product's two in home currency.
struct StatisticsTable {
    QString name;
    QStringList keyColumns;
    bool withCost;   // carries the unit cost
    bool zeroFilled; // a new row starts with every numeric column at 0
    bool home;       // amounts in home currency
};

const std::array<StatisticsTable, 4>& statisticsTables() {
    static const std::array<StatisticsTable, 4> tables{{
        {"sastatsp", {"Supplier", "Line_code", "Item_code"}, true, true, false},
        {"sastats", {"Supplier"}, false, true, false},
        {"sastatp", {"Line_code", "Item_code"}, true, true, true},
        {"sastatmp", {"Store", "Line_code", "Item_code"}, true, false, true},
    }};
    return tables;
}

// A line's key in statistics table `table` (an index of statisticsTables()).
QVariantList statisticsKey(std::size_t table, const StockReceipt& r, const StockReceiptLine& l) {
    const bool nonStock = isNonStockLine(l.lineCode);
    const QString line = nonStock ? QStringLiteral("ns ") : padLineCode(l.lineCode);
    const QString item = nonStock ? QStringLiteral("non-stock") : l.itemCode;
    const QString supplier = r.supplier.trimmed();
    switch (table) {
    case 0:
        return {supplier, line, item};
    case 1:
        return {supplier};
    case 2:
        return {line, item};
    default:
        return {r.store, line, item};
    }
}

// The key of a statistics row as the database compares it (text without case).
QString statisticsRowKey(std::size_t table, const QStringList& keys) {
    return QString::number(table) + QChar(0x1f) + keys.join(QChar(0x1f)).toCaseFolded();
}

QString statisticsRowKey(std::size_t table, const QVariantList& keys) {
    QStringList texts;
    for (const QVariant& k : keys)
        texts << k.toString();
    return statisticsRowKey(table, texts);
}

} // namespace

std::vector<KeptRead> StockReceiptPosting::statisticsReads(const StockReceipt& r) {
    m_statistics.clear();
    const QString month = QString::number(r.date.month());
    std::vector<std::pair<QString, QVariantList>> branches; // a select and its key
    const auto& tables = statisticsTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        QStringList columns{QString::number(t)};
        for (const QString& k : tables[t].keyColumns)
            columns << "CAST(" + k + " AS TEXT)";
        while (columns.size() < 4)
            columns << "''";
        columns << "Cost" + month << "Qty" + month;
        QStringList term;
        for (const QString& k : tables[t].keyColumns)
            term << k + " = ?";
        // One branch a key, each read through the table's key index: a chain of ORs is costed
        // by PostgreSQL as a scan of the whole table while the table is young, and a scan
        // comparing text without case against every key grows with the statistics kept.
        const QString select = "SELECT " + columns.join(", ") + " FROM " + tables[t].name +
                               " WHERE " + term.join(" AND ");
        QSet<QString> seen;
        for (const StockReceiptLine& l : r.lines) {
            if (l.qtyReceived == 0)
                continue;
            const QVariantList keys = statisticsKey(t, r, l);
            if (seen.contains(statisticsRowKey(t, keys)))
                continue;
            seen.insert(statisticsRowKey(t, keys));
            branches.emplace_back(select, keys);
        }
    }
    // One statement for the rows of every table, a hundred branches at most (SQLite takes 500
    // in one compound select); the first row of a key is the one written from, as a read of
    // that key alone gives it.
    constexpr std::size_t BranchesPerStatement = 100;
    std::vector<KeptRead> reads;
    for (std::size_t from = 0; from < branches.size(); from += BranchesPerStatement) {
        QStringList selects;
        QVariantList values;
        for (std::size_t b = from; b < std::min(branches.size(), from + BranchesPerStatement);
             ++b) {
            selects << branches[b].first;
            values << branches[b].second;
        }
        reads.push_back({selects.join(" UNION ALL "), values, [this](QSqlQuery& q) {
                             while (q.next()) {
                                 const std::size_t t = q.value(0).toUInt();
                                 QStringList keys;
                                 for (qsizetype i = 0; i < statisticsTables()[t].keyColumns.size();
                                      ++i)
                                     keys << q.value(1 + int(i)).toString();
                                 const QString key = statisticsRowKey(t, keys);
                                 if (!m_statistics.contains(key))
                                     m_statistics.insert(key, {Currency::fromVariant(q.value(4)),
                                                               storedValue(q.value(5))});
                             }
                         }});
    }
    return reads;
}

void StockReceiptPosting::updateStatistics(const StockReceipt& r, const StockReceiptLine& l) {
    const int month = r.date.month();
    const QString number = r.orderNumber.trimmed();
    bool numeric = false;
    const qint64 po = number.toLongLong(&numeric);
    const QVariant poValue = numeric ? QVariant(po) : QVariant();
    const Currency total = RoundToCents(l.total);
    const Currency price = Currency::fromDouble(l.price);
    const Currency homeTotal = ConvertCurrency(m_rates, 0, m_currency, total);
    const Currency homePrice = ConvertCurrency(m_rates, 0, m_currency, price);
    const Currency homeReceipt = ConvertCurrency(m_rates, 0, m_currency, m_receiptTotal);
    const auto& tables = statisticsTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const StatisticsTable& table = tables[t];
        addToStatistics(t, statisticsKey(t, r, l), month, table.home ? homeTotal : total,
                        l.qtyReceived, r.date, poValue, table.home ? homePrice : price,
                        table.home ? homeReceipt : m_receiptTotal);
    }
}

void StockReceiptPosting::addToStatistics(std::size_t tableIndex, const QVariantList& keys,
                                          int month, Currency amount, double qty,
                                          const QDate& date, const QVariant& po, Currency cost,
                                          Currency total) {
    // The row as read for the receipt, or as an earlier line of it left it.
    const QString key = statisticsRowKey(tableIndex, keys);
    auto found = m_statistics.find(key);
    const bool isNew = found == m_statistics.end();
    if (isNew)
        m_statistics.insert(key, {amount, sixDecimals(qty)});
    else
        *found = {found->amount + amount, sixDecimals(found->qty + qty)};
    const auto written = m_statisticsWriteOf.constFind(key);
    if (written == m_statisticsWriteOf.constEnd()) {
        m_statisticsWriteOf.insert(key, m_statisticsWrites.size());
        m_statisticsWrites << StatisticsWrite{tableIndex, keys, month, date, po, cost, total, isNew};
    } else {
        StatisticsWrite& w = m_statisticsWrites[*written];
        w.month = month;
        w.date = date;
        w.po = po;
        w.cost = cost;
        w.total = total;
    }
}

void StockReceiptPosting::writeStatistics() {
    const auto& tables = statisticsTables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const StatisticsTable& table = tables[t];
        QString insertInto;
        QList<QVariantList> inserted;
        for (const StatisticsWrite& w : std::as_const(m_statisticsWrites)) {
            if (w.table != t)
                continue;
            const StatisticsFigures figures =
                m_statistics.value(statisticsRowKey(t, w.keys));
            const QString costM = QStringLiteral("Cost%1").arg(w.month);
            const QString qtyM = QStringLiteral("Qty%1").arg(w.month);
            QStringList sets{costM, qtyM, "Date", "Total"};
            if (table.withCost)
                sets << "Cost";
            if (!w.po.isNull())
                sets << "PO";
            if (!w.isNew) {
                QVariantList values{figures.amount.toDouble(), figures.qty, w.date,
                                    w.total.toDouble()};
                if (table.withCost)
                    values << w.cost.toDouble();
                if (!w.po.isNull())
                    values << w.po;
                values << w.keys;
                QStringList assign, where;
                for (const QString& c : sets)
                    assign << c + " = ?";
                for (const QString& k : table.keyColumns)
                    where << k + " = ?";
                m_company.execWrite(m_writes,
                                    "UPDATE " + table.name + " SET " + assign.join(", ") +
                                        " WHERE " + where.join(" AND "),
                                    values);
                continue;
            }
            QStringList columns = table.keyColumns;
            QVariantList values = w.keys;
            columns << sets;
            values << figures.amount.toDouble() << figures.qty << w.date << w.total.toDouble();
            if (table.withCost)
                values << w.cost.toDouble();
            if (!w.po.isNull())
                values << w.po;
            if (table.zeroFilled) { // every other numeric column starts at 0
                for (int m = 1; m <= 12; ++m)
                    if (m != w.month)
                        columns << QStringLiteral("Cost%1").arg(m) << QStringLiteral("Qty%1").arg(m),
                            values << 0.0 << 0.0;
                if (w.po.isNull())
                    columns << "PO", values << 0;
            }
            const QString into = "INSERT INTO " + table.name + " (" + columns.join(", ") + ")";
            if (!insertInto.isEmpty() && into != insertInto) { // the receipt's rows share one
                m_company.insertRowsWrite(m_writes, insertInto, inserted, {});
                inserted.clear();
            }
            insertInto = into;
            inserted << values;
        }
        if (!inserted.isEmpty())
            m_company.insertRowsWrite(m_writes, insertInto, inserted, {});
    }
    m_statisticsWrites.clear();
    m_statisticsWriteOf.clear();
}

} // namespace orvel::purchasing
