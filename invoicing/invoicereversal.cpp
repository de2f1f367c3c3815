/*
 * Undoes a posted invoice and removes it from the database. ReverseInvoice finds the document in
 * the current or archived tables, reads its header and lines into memory, then takes the lines
 * back one by one: stock, core account, serial numbers and sales statistics. After the lines come
 * the stock history, the totals in slsm and, last, the deletion of the document. The steps share
 * one connection, and the code here opens no transaction, so a caller that needs all or nothing
 * has to provide one.
 */
#include "invoicing/invoicereversal.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/productkey.h"
#include "inventory/serials.h"
#include "inventory/stockrow.h"
#include "invoicing/documenttaxes.h"
#include "invoicing/salesstatistics.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace orvel::invoicing {

namespace {

// The document of an invoice: the current tables, else the archive of the month-end.
struct InvoiceTables {
    // A column name is a prefix plus a common ending, so one query text serves both places:
    // invoice becomes Fahdr_invoice or Fahdra_invoice.
    QString header, lines, h, d; // table names and column prefixes
};
const InvoiceTables Current{QStringLiteral("fahdr"), QStringLiteral("fadet"),
                            QStringLiteral("Fahdr_"), QStringLiteral("Fadet_")};
const InvoiceTables Archived{QStringLiteral("fahdra"), QStringLiteral("fadeta"),
                             QStringLiteral("Fahdra_"), QStringLiteral("Fadeta_")};

// The current tables are asked first, so a number present in both places is taken from there. Only
// rows with doc '1' count, and the later queries on the document repeat that condition.
std::optional<InvoiceTables> documentOf(Connection& company, const QString& number) {
    for (const InvoiceTables* t : {&Current, &Archived})
        if (company
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2doc = '1' AND "
                                       "%2invoice = ?")
                            .arg(t->header, t->h),
                        {number})
                .toInt() > 0)
            return *t;
    return std::nullopt;
}

// Stock quantities are kept to six decimals, as the postings write them.
double reversedQuantity(double v) {
    // Clears the residue of binary arithmetic: 0.3 - 0.1 gives 0.19999999999999998 in doubles and
    // is kept as 0.2.
    return std::round(v * 1e6) / 1e6;
}

// ReverseInvoice fills these fields by position, so their order must match its initializer. The
// cost is for the whole quantity, not per unit, and qty is negative for units that came back from
// the client.
struct ReversedLine {
    QString lineCode, itemCode, serials;
    bool kit = false, core = false;
    double qty = 0, price = 0, discount = 0;
    Currency cost;
};

// What the sale of a line did to its stock row: the layers (not for a kit product or a core),
// the sold counters (not for a core), or the core counters of a core line.
void returnStock(Connection& company, const ReversedLine& l, int store, Currency converted,
                 inventory::CostingMethod method) {
    std::optional<inventory::StockRow> row =
        inventory::readStockRow(company, l.lineCode, l.itemCode, store);
    // Without a stock row in the invoice's store there is nothing to correct: the core counters
    // and the queue entry are skipped along with the layers.
    if (!row)
        return;
    // This copy must be taken before the first change; writeStockRowChanges gets it together with
    // the changed row.
    const inventory::StockRow before = *row;
    QSqlQuery p = company.exec(QStringLiteral("SELECT Ivprod_kit, Ivprod_std_cost FROM ivprod "
                                              "WHERE Ivprod_line_code = ? AND "
                                              "Ivprod_item_code = ?"),
                               {inventory::padLineCode(l.lineCode), l.itemCode});
    const bool productKit = p.next() && p.value(0).toInt() != 0;
    const Currency stdCost = Currency::fromVariant(p.value(1));
    p.finish();
    // With average costing the quantity alone moves. Otherwise a sale of 3 units with a cost of 30
    // comes back as a layer of 3 at 10 each, and a line of -2 takes 2 units out again, as a sale
    // would. A quantity of 0 matches neither of those branches, so the division by it cannot
    // happen.
    if (!productKit && !l.core) {
        if (method == inventory::CostingMethod::Average)
            row->Ivinv_qty1 = reversedQuantity(row->Ivinv_qty1 + l.qty);
        else if (l.qty > 0)
            // The units come back as a new layer at the unit cost they left at.
            inventory::ReceiveIntoCostLayers(*row, method, l.qty,
                                             Currency::fromDouble(l.cost.toDouble() / l.qty),
                                             QDate::currentDate());
        else if (l.qty < 0)
            inventory::RelieveStockOnSale(*row, method, stdCost, -l.qty);
    }
    if (!l.core) {
        // For a line marked as kit the sales counters are lowered by its cost instead of its
        // converted net. This is the line's own flag, separate from the product's kit flag tested
        // above.
        const Currency sales = l.kit ? l.cost : converted;
        row->Ivinv_mth_sold = reversedQuantity(row->Ivinv_mth_sold - l.qty);
        row->Ivinv_ytd_sold = reversedQuantity(row->Ivinv_ytd_sold - l.qty);
        row->Ivinv_qty_hist0 = reversedQuantity(row->Ivinv_qty_hist0 - l.qty);
        row->Ivinv_mth_dols_sold -= sales;
        row->Ivinv_ytd_dols_sold -= sales;
        row->Ivinv_mth_dols_cost -= l.cost;
        row->Ivinv_ytd_dols_cost -= l.cost;
    }
    // A core line has changed nothing in the row so far, so for it the two copies are equal; its
    // counters follow in an UPDATE of their own.
    inventory::writeStockRowChanges(company, before, *row);
    if (l.core) {
        // A sold core lowers the three sold counters; a returned one lowers Ivinv_core and the two
        // return counters. The amount is the size of the quantity: undoing -2 takes a counter from
        // 10 to 8. NULL counts as 0.
        const bool sold = l.qty > 0;
        const QString sql =
            sold ? QStringLiteral("Ivinv_core_sold = ROUND(CAST(COALESCE(Ivinv_core_sold, 0) - "
                                  "? AS NUMERIC), 6), Ivinv_mth_core_sold = "
                                  "ROUND(CAST(COALESCE(Ivinv_mth_core_sold, 0) - ? AS NUMERIC), "
                                  "6), Ivinv_ytd_core_sold = ROUND(CAST(COALESCE("
                                  "Ivinv_ytd_core_sold, 0) - ? AS NUMERIC), 6)")
                 : QStringLiteral("Ivinv_core = ROUND(CAST(COALESCE(Ivinv_core, 0) - ? AS "
                                  "NUMERIC), 6), Ivinv_mth_core_ret = ROUND(CAST(COALESCE("
                                  "Ivinv_mth_core_ret, 0) - ? AS NUMERIC), 6), "
                                  "Ivinv_ytd_core_ret = ROUND(CAST(COALESCE(Ivinv_ytd_core_ret, "
                                  "0) - ? AS NUMERIC), 6)");
        const double q = std::abs(l.qty);
        company.exec(QStringLiteral("UPDATE ivinv SET %1 WHERE Ivinv_Line_Code = ? AND "
                                    "Ivinv_item_code = ? AND Ivinv_store = ?")
                         .arg(sql),
                     {q, q, q, inventory::padLineCode(l.lineCode), l.itemCode, store});
    }
    LogRemoteChange(company, QStringLiteral("ivinv"),
                    inventory::stockRowKey(store, inventory::padLineCode(l.lineCode), l.itemCode),
                    RemoteChanged);
}

// A core line's quantity leaves the client's core account.
void reverseCoreSale(Connection& company, const ReversedLine& l, const QString& client) {
    const QString line = inventory::padLineCode(l.lineCode);
    // At least one of the two is 0: a quantity of 3 gives sold 3 and returned 0, a quantity of -2
    // gives sold 0 and returned 2. The UPDATE can thus subtract both.
    const double sold = l.qty > 0 ? l.qty : 0;
    const double returned = l.qty > 0 ? 0 : -l.qty;
    // When the client has no row for this core, the UPDATE touches none and a row is inserted with
    // the quantities negated, so that the account still carries the reversal.
    if (company.execPrepared(QStringLiteral("UPDATE facore SET Facore_qty_sold = "
                                            "ROUND(CAST(COALESCE(Facore_qty_sold, 0) - ? AS "
                                            "NUMERIC), 6), Facore_qty_ret = "
                                            "ROUND(CAST(COALESCE(Facore_qty_ret, 0) - ? AS "
                                            "NUMERIC), 6) WHERE Facore_cli = ? AND "
                                            "Facore_line_code = ? AND Facore_item_code = ?"),
                             {sold, returned, client, line, l.itemCode}) == 0)
        company.exec(QStringLiteral("INSERT INTO facore (Facore_cli, Facore_line_code, "
                                    "Facore_item_code, Facore_qty_sold, Facore_qty_ret, "
                                    "Facore_core_price) VALUES (?, ?, ?, ?, ?, ?)"),
                     {client, line, l.itemCode, -sold, -returned, l.price});
}

// The serial numbers sold on the line go back to stock where they left from.
void returnSerialNumbers(Connection& company, const ReversedLine& l) {
    const QString line = inventory::padLineCode(l.lineCode);
    // The field holds one serial number per line. Runs of line ends count as one separator, and
    // lines of blanks are dropped after trimming.
    for (const QString& text :
         l.serials.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString serial = text.trimmed();
        if (serial.isEmpty())
            continue;
        QSqlQuery q = company.exec(QStringLiteral("SELECT Ivserout_store, Ivserout_Supplier, "
                                                  "Ivserout_date_in FROM ivserout WHERE "
                                                  "Ivserout_line_code = ? AND "
                                                  "Ivserout_item_code = ? AND Ivserout_serial = ?"),
                                   {line, l.itemCode, serial});
        // A serial number without a record in ivserout is passed over, so this step puts nothing
        // into stock that was not recorded as having left.
        if (!q.next())
            continue;
        // The store, supplier and entry date come from the outgoing record, so the unit regains
        // its place and its age. They are copied out before that record is deleted.
        inventory::SerialInStock unit;
        unit.lineCode = line;
        unit.itemCode = l.itemCode;
        unit.serial = serial;
        unit.store = q.value(0).toInt();
        unit.supplier = q.value(1).toString();
        unit.date = q.value(2).toDate();
        q.finish();
        inventory::insertSerialInStock(company, unit);
        company.exec(QStringLiteral("DELETE FROM ivserout WHERE Ivserout_line_code = ? AND "
                                    "Ivserout_item_code = ? AND Ivserout_serial = ?"),
                     {line, l.itemCode, serial});
    }
}

// The invoice's stock movement leaves the history. The later movements of each product and
// store recorded a balance without the units now back in stock: they gain them (a sale) or
// lose them (a credit), so every balance still ends at the stock row's quantity.
void deleteStockMovement(Connection& company, const QString& number, const QDate& date) {
    QSqlQuery h = company.exec(QStringLiteral("SELECT Ivtrxh_TypeCode FROM ivtrxhh WHERE "
                                              "Ivtrxh_reference = ? AND Ivtrxh_date = ?"),
                               {number, date});
    if (!h.next())
        return;
    const bool credit = h.value(0).toInt() == int(inventory::MovementType::Credit);
    h.finish();
    QSqlQuery d = company.exec(QStringLiteral("SELECT Ivtrxd_seq, Ivtrxd_line_code, "
                                              "Ivtrxd_item_code, Ivtrxd_store, Ivtrxd_qty FROM "
                                              "ivtrxdh WHERE Ivtrxd_reference = ? AND "
                                              "Ivtrxd_date = ?"),
                               {number, date});
    // The lines are collected first because the loop after this updates the same table the query
    // reads.
    std::vector<QVariantList> lines;
    while (d.next())
        lines.push_back({d.value(0), d.value(1), d.value(2), d.value(3), d.value(4)});
    d.finish();
    for (const QVariantList& l : lines) {
        // The sign comes from the movement's type: with a quantity of 5, a later balance of 12
        // becomes 17 for a sale and 7 for a credit. If the movement has the same product twice,
        // each line corrects the balances after it, and movements later than both receive the sum.
        const double back = credit ? -l[4].toDouble() : l[4].toDouble();
        company.exec(QStringLiteral("UPDATE ivtrxdh SET Ivtrxd_balance = "
                                    "ROUND(CAST(COALESCE(Ivtrxd_balance, 0) + ? AS NUMERIC), 6) "
                                    "WHERE Ivtrxd_line_code = ? AND Ivtrxd_item_code = ? AND "
                                    "Ivtrxd_store = ? AND Ivtrxd_seq > ?"),
                     {back, l[1], l[2], l[3], l[0]});
    }
    company.exec(
        QStringLiteral("DELETE FROM ivtrxdh WHERE Ivtrxd_reference = ? AND Ivtrxd_date = ?"),
        {number, date});
    company.exec(
        QStringLiteral("DELETE FROM ivtrxhh WHERE Ivtrxh_reference = ? AND Ivtrxh_date = ?"),
        {number, date});
}

} // namespace

bool invoiceDocumentExists(Connection& company, const QString& number) {
    return documentOf(company, number).has_value();
}

// Reports whether some product of the invoice has no stock row in any store. An unknown invoice
// gives false, so that answer alone does not show that the document exists.
bool invoiceProductMissing(Connection& company, const QString& number) {
    const std::optional<InvoiceTables> t = documentOf(company, number);
    if (!t)
        return false;
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1line_code, %1item_code FROM %2 WHERE "
                                              "%1doc = '1' AND %1invoice = ?")
                                   .arg(t->d, t->lines),
                               {number});
    std::vector<std::pair<QString, QString>> products;
    while (q.next())
        if (!q.value(0).toString().trimmed().isEmpty() &&
            !q.value(1).toString().trimmed().isEmpty())
            products.emplace_back(q.value(0).toString(), q.value(1).toString());
    q.finish();
    for (const auto& [line, item] : products)
        if (company
                .scalar(QStringLiteral("SELECT COUNT(*) FROM ivinv WHERE Ivinv_Line_Code = ? AND "
                                       "Ivinv_item_code = ?"),
                        {inventory::padLineCode(line), item})
                .toInt() == 0)
            return true;
    return false;
}

// Returns false, with nothing changed, when the document is not found.
bool ReverseInvoice(Connection& company, const QString& number, int bucket) {
    const std::optional<InvoiceTables> t = documentOf(company, number);
    if (!t)
        return false;
    QSqlQuery h = company.exec(QStringLiteral("SELECT %1client, %1date, %1slsm, %1total, %1store "
                                              "FROM %2 WHERE %1doc = '1' AND %1invoice = ?")
                                   .arg(t->h, t->header),
                               {number});
    h.next();
    const QString client = h.value(0).toString();
    const QDate date = h.value(1).toDate();
    const QString salesrep = h.value(2).toString().trimmed();
    const Currency total = Currency::fromVariant(h.value(3));
    const int store = h.value(4).toInt();
    h.finish();

    // Starting from ctrl keeps the rates available when the client is no longer on file; the
    // currency is then null and reads as 0.
    QSqlQuery c = company.exec(QStringLiteral("SELECT c.Cli_currency, k.Ctrl_curr1_rate, "
                                              "k.Ctrl_curr2_rate, k.Ctrl_curr3_rate, "
                                              "k.Ctrl_curr4_rate FROM ctrl k LEFT JOIN cli c ON "
                                              "c.Cli_code = ?"),
                               {client});
    c.next();
    const int currency = c.value(0).toInt();
    std::array<double, 4> rate{};
    // A rate that is missing, zero or negative is replaced by 1, so no conversion meets a zero
    // rate.
    for (size_t i = 0; i < 4; ++i)
        rate[i] = c.value(int(i) + 1).toDouble() > 0 ? c.value(int(i) + 1).toDouble() : 1.0;
    c.finish();
    const CurrencyRates rates = CurrencyRates::fromCompany(rate[0], rate[1], rate[2], rate[3]);
    // MAX makes sure of one row: an empty ivctrl gives NULL, which reads as method 0.
    const auto method = inventory::CostingMethod(
        company.scalar(QStringLiteral("SELECT MAX(Ivctrl_fifo) FROM ivctrl")).toInt());

    std::vector<ReversedLine> lines;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT %1line_code, %1item_code, %1kit, %1core, %1qty_ship, %1price, "
                       "%1discount, %1cost, %1SerialNumbers FROM %2 WHERE %1doc = '1' AND "
                       "%1invoice = ? ORDER BY %1line")
            .arg(t->d, t->lines),
        {number});
    while (q.next())
        lines.push_back({q.value(0).toString(), q.value(1).toString(), q.value(8).toString(),
                         q.value(2).toInt() != 0, q.value(3).toInt() != 0, q.value(4).toDouble(),
                         q.value(5).toDouble(), q.value(6).toDouble(),
                         Currency::fromDouble(q.value(7).toDouble())});
    q.finish();

    SalesStatistics statistics;
    for (const ReversedLine& l : lines) {
        // The net the posting recorded for the line.
        const Currency net =
            lineNet(l.price, l.qty, l.discount).rounded(4, Rounding::HalfAwayFromZero);
        const Currency converted = ConvertCurrency(rates, 0, currency, net);
        // A line without an item code has no stock to return, yet its amount still counts in the
        // statistics unless it is a core or kit line.
        const bool product = !l.itemCode.isEmpty();
        if (product)
            returnStock(company, l, store, converted, method);
        if (l.core) {
            if (product)
                reverseCoreSale(company, l, client);
        } else if (!l.kit) {
            StatisticsLine st;
            st.client = client;
            st.salesrep = salesrep;
            st.store = store;
            st.lineCode = l.lineCode;
            st.itemCode = l.itemCode;
            st.quantity = l.qty;
            st.net = net;
            st.converted = converted;
            st.cost = l.cost;
            statistics.add(st);
        }
        returnSerialNumbers(company, l);
    }
    // Called once after the loop, when the lines of the whole invoice have been added.
    statistics.takeBack(company, statisticsBucket(bucket));
    deleteStockMovement(company, number, date);
    // The header's total is used, not the sum of the lines. A negative total raises the figures.
    // The change is queued only when a row of slsm was in fact updated.
    if (!salesrep.isEmpty() &&
        company.execPrepared(QStringLiteral("UPDATE slsm SET Slsm_vente_cumul = "
                                            "ROUND(COALESCE(Slsm_vente_cumul, 0) - ?, 4), "
                                            "Slsm_vente_mois = ROUND(COALESCE(Slsm_vente_mois, "
                                            "0) - ?, 4) WHERE Slsm_code = ?"),
                             {QVariant::fromValue(ConvertCurrency(rates, 0, currency, total)),
                              QVariant::fromValue(ConvertCurrency(rates, 0, currency, total)),
                              salesrep}) > 0)
        LogRemoteChange(company, QStringLiteral("slsm"), salesrep, RemoteChanged);
    // Here %1 is the table and %2 the prefix, the reverse of the two queries in this function that
    // read the header and the lines.
    company.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2doc = '1' AND %2invoice = ?").arg(t->lines, t->d),
        {number});
    LogRemoteChange(company, QStringLiteral("fahdr"), number, RemoteDeleted);
    company.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2doc = '1' AND %2invoice = ?").arg(t->header, t->h),
        {number});
    return true;
}

} // namespace orvel::invoicing
