#include "invoicing/fa06_dm.h"

#include "foundation/coderange.h"
#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/periods.h"
#include "foundation/readswithoutstatistics.h"
#include "foundation/rowcolumns.h"
#include "inventory/productkey.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::invoicing {

namespace {

// A line code compared without its padding blanks.
QString bareLineCode(const QString& code) {
    QString s = code;
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace

std::vector<DocumentLineRow> documentLines(Connection& company, const LineListSelection& s,
                                           const CurrencyRates& rates) {
    QString sql = QStringLiteral(
        "SELECT Fadet_line_code, Fadet_item_code, Fadet_invoice, Fahdr_client, Cli_name, "
        "Fadet_Serial, Fahdr_date, Fadet_qty_order, Fadet_qty_ship, Fadet_price, Fadet_discount, "
        "Fadet_total, Fadet_cost, Fahdr_store, Cli_currency, Ivprod_serial_no "
        "FROM fadet INNER JOIN fahdr ON Fahdr_doc = Fadet_doc AND Fahdr_invoice = Fadet_invoice "
        "INNER JOIN cli ON Cli_code = Fahdr_client "
        "LEFT JOIN ivprod ON Ivprod_line_code = Fadet_line_code AND "
        "Ivprod_item_code = Fadet_item_code WHERE Fadet_doc = ?");
    QVariantList params{QString::number(s.kind)};
    if (s.accounts == 0)
        sql += QStringLiteral(" AND (Cli_inactive IS NULL OR Cli_inactive = 0)");
    else if (s.accounts == 1)
        sql += QStringLiteral(" AND Cli_inactive <> 0");
    if (s.store) {
        sql += QStringLiteral(" AND Fahdr_store = ?");
        params << *s.store;
    }
    if (s.printCurrency) {
        sql += *s.printCurrency == 0
                   ? QStringLiteral(" AND (Cli_currency = ? OR Cli_currency IS NULL)")
                   : QStringLiteral(" AND Cli_currency = ?");
        params << *s.printCurrency;
    }
    const QString fromLine = bareLineCode(s.fromLine), toLine = bareLineCode(s.toLine);
    // With one currency the amounts stay in it; with all of them they become home amounts.
    const int target = s.printCurrency ? *s.printCurrency + 1 : 0;
    std::vector<DocumentLineRow> rows;
    QSqlQuery q = company.exec(sql, params);
    while (q.next()) {
        const QString line = bareLineCode(q.value(0).toString());
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.toUpper() == QLatin1String("N"))
            continue;
        DocumentLineRow r;
        r.line = line;
        r.item = q.value(1).toString();
        r.number = q.value(2).toString();
        r.client = q.value(3).toString();
        if (!textInRange(line, fromLine, toLine) || !textInRange(r.item, s.fromItem, s.toItem) ||
            !textInRange(r.client, s.fromClient, s.toClient) ||
            !textInRange(r.number, s.fromNumber, s.toNumber))
            continue;
        r.clientName = q.value(4).toString();
        r.date = dateOf(q.value(6));
        r.qtyOrder = q.value(7).toDouble();
        r.shipped = s.kind == 1 ? q.value(8).toDouble() : 0;
        r.price = q.value(9).toDouble();
        // The discount given on what was shipped (an invoice line's shipped quantity).
        r.discount =
            Currency::fromDouble(q.value(8).toDouble() * r.price * q.value(10).toDouble() / 100);
        const int currency = std::clamp(q.value(14).toInt(), 0, 4);
        r.total = ConvertCurrency(rates, target, currency, Currency::fromVariant(q.value(11)));
        r.cost = ConvertCurrency(rates, target, currency, Currency::fromVariant(q.value(12)));
        r.store = q.value(13).toInt();
        r.showSerial = s.kind == 1 && !q.value(15).isNull() && q.value(15).toInt() != 0;
        r.serial = r.showSerial ? q.value(5).toString() : QString();
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (const int c = QString::compare(a.line, b.line))
            return c < 0;
        if (const int c = QString::compare(a.item, b.item))
            return c < 0;
        return QString::compare(a.number, b.number) < 0;
    });
    return rows;
}

std::unique_ptr<report::ListRowSource> documentLineRows(const std::vector<DocumentLineRow>& lines) {
    auto rows = std::make_unique<report::ListRowSource>(QStringList{
        "Fahdr_client", "Cli_name", "Fahdr_invoice", "Fahdr_date", "Fadet_qty_order", "shipped",
        "price", "discount", "total", "cost", "Fahdr_store", "Fadet_Serial", "ShowSerial"});
    for (const DocumentLineRow& l : lines)
        rows->addRow({l.client, l.clientName, l.number, l.date, l.qtyOrder, l.shipped, l.price,
                      l.discount.toDouble(), l.total.toDouble(), l.cost.toDouble(), l.store,
                      l.serial, l.showSerial});
    return rows;
}

BackOrderOutcome allocateBackOrders(Connection& company, const BackOrderSelection& s) {
    struct Candidate {
        QDate date;
        QString order;
        qint64 id = 0;
        QString line, item;
        double quantity = 0;
        int store = 0;
    };
    BackOrderOutcome outcome;
    QString sql = QStringLiteral(
        "SELECT Fahdr_date, Fadet_invoice, Fadet_line, Fadet_line_code, Fadet_item_code, "
        "Fadet_qty_order, Fahdr_store, Fahdr_client FROM fadet INNER JOIN fahdr ON "
        "Fahdr_doc = Fadet_doc AND Fahdr_invoice = Fadet_invoice INNER JOIN cli ON "
        "Cli_code = Fahdr_client WHERE Fadet_doc = '2'");
    QVariantList params;
    if (s.store) {
        sql += QStringLiteral(" AND Fahdr_store = ?");
        params << *s.store;
    }
    const QString fromLine = bareLineCode(s.fromLine), toLine = bareLineCode(s.toLine);
    std::vector<Candidate> candidates;
    {
        // The order lines are read before the allocation's transaction, joined to their
        // headers and clients by hashes whatever statistics the tables have: PostgreSQL, taking
        // tables filled since their last statistics for a few rows, looked up the lines of each
        // order through their index (180-200 ms for 25,000 lines, against 80-120 ms hashed).
        // The marks the allocation writes are not read here, and the free stock is read in its
        // transaction, after the stock rows are taken.
        ReadsWithoutStatistics unplanned(company);
        QSqlQuery q = company.exec(sql, params);
        while (q.next()) {
            Candidate c{dateOf(q.value(0)),    q.value(1).toString(), q.value(2).toLongLong(),
                        q.value(3).toString(), q.value(4).toString(), q.value(5).toDouble(),
                        q.value(6).toInt()};
            if (!textInRange(c.order, s.fromOrder, s.toOrder) ||
                !textInRange(q.value(7).toString(), s.fromClient, s.toClient) ||
                !textInRange(bareLineCode(c.line), fromLine, toLine) ||
                !textInRange(c.item, s.fromItem, s.toItem))
                continue;
            candidates.push_back(std::move(c));
        }
        q.finish();
        unplanned.commit();
    }

    // The writes after the reads go without waiting in a transaction of its own: no query of
    // the driver lives across them.
    const Writes writes = company.writesOfNewTransaction();
    Transaction transaction(company, writes);
    company.exec(QStringLiteral(
        "UPDATE ivinv SET Ivinv_TempTreated = 0, Ivinv_TempQty = COALESCE(Ivinv_qty1, 0) + "
        "COALESCE(Ivinv_qty2, 0) + COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + "
        "COALESCE(Ivinv_qty5, 0)"));
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (const int c = QString::compare(a.order, b.order))
            return c < 0;
        return a.id < b.id;
    });
    outcome.candidates = int(candidates.size());

    // The free stock of each product and store met, as the allocation lowers it.
    struct Stock {
        QString line, item;
        int store = 0;
        bool exists = false;
        double free = 0;
        bool changed = false;
    };
    QHash<QString, Stock> stock;
    // The stock row of every product and store met, read in one round trip.
    for (const Candidate& c : candidates) {
        // Nothing ordered (or a return) is not a back order and never adds stock.
        if (c.line.trimmed().isEmpty() || !(c.quantity > 0))
            continue;
        const QString key = inventory::stockRowKey(c.store, c.line, c.item);
        if (!stock.contains(key))
            stock.insert(key, Stock{inventory::padLineCode(c.line), c.item, c.store});
    }
    std::vector<KeptRead> reads;
    reads.reserve(size_t(stock.size()));
    for (Stock& st : stock)
        reads.push_back({QStringLiteral("SELECT Ivinv_TempQty FROM ivinv WHERE "
                                        "Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND "
                                        "Ivinv_store = ?"),
                         {st.line, st.item, st.store},
                         [&st](QSqlQuery& q) {
                             st.exists = q.next();
                             st.free = st.exists ? q.value(0).toDouble() : 0;
                         }});
    company.readTogether(reads);

    std::vector<qint64> allocated; // the lines marked, by identity
    for (const Candidate& c : candidates) {
        if (c.line.trimmed().isEmpty() || !(c.quantity > 0))
            continue;
        Stock& found = stock[inventory::stockRowKey(c.store, c.line, c.item)];
        if (!found.exists || c.quantity > found.free)
            continue;
        found.free -= c.quantity;
        found.changed = true;
        allocated.push_back(c.id);
    }
    for (const Stock& st : std::as_const(stock))
        if (st.changed)
            company.execWrite(
                writes,
                QStringLiteral("UPDATE ivinv SET Ivinv_TempQty = ? WHERE Ivinv_Line_Code = ? AND "
                               "Ivinv_item_code = ? AND Ivinv_store = ?"),
                {st.free, st.line, st.item, st.store});
    // Every current line cleared and the allocated ones marked by one statement (their
    // identities bound as one list, planned for that list: not kept), which writes only the
    // lines whose columns change, so a run again over the same stock changes nothing. The
    // identity is compared as the list's type: PostgreSQL then looks each line up in a hash of
    // the list instead of walking the list (an integer against a bigint list has no common
    // hash). Each engine tests first what costs it less on every line of the company (both
    // stop at the first false): PostgreSQL the hashed list (the kind's caseless comparison of
    // 75,000 lines up to 35 ms more), SQLite the kind (its probe of the list 4 ms more).
    const SqlDialect& dialect = company.dialect();
    const QString inList = dialect.inKeyList(QStringLiteral("CAST(Fadet_line AS BIGINT)"));
    const QString ofKind = QStringLiteral("Fadet_doc = '2'");
    const QString marked = dialect.keyListTestedFirst()
                               ? QStringLiteral("(%1 AND %2)").arg(inList, ofKind)
                               : QStringLiteral("(%1 AND %2)").arg(ofKind, inList);
    const QVariant ids = dialect.keyList(allocated);
    company.exec(
        QStringLiteral("UPDATE fadet SET CanBeInvoiced = CASE WHEN %1 THEN 1 ELSE 0 END, "
                       "OnHand = 0 WHERE OnHand IS NULL OR OnHand <> 0 OR CanBeInvoiced IS NULL "
                       "OR CanBeInvoiced <> CASE WHEN %1 THEN 1 ELSE 0 END")
            .arg(marked),
        {ids, ids});
    outcome.allocated = int(allocated.size());
    transaction.commit();
    return outcome;
}

std::vector<BackOrderRow> backOrderLines(Connection& company) {
    // The marks were written by the allocation just before, on lines the server may hold no
    // statistics of: PostgreSQL then looped through 25,000 lines (144 ms against 30 ms hashed).
    ReadsWithoutStatistics unplanned(company);
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Fadet_line_code, Fadet_item_code, Fadet_desc, Cli_name, Fadet_invoice, "
        "Fahdr_date, Fadet_qty_order, Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, "
        "Ivinv_qty5, Fadet_line FROM fadet INNER JOIN fahdr ON Fahdr_doc = Fadet_doc AND "
        "Fahdr_invoice = Fadet_invoice INNER JOIN cli ON Cli_code = Fahdr_client "
        "LEFT JOIN ivinv ON Ivinv_Line_Code = Fadet_line_code AND "
        "Ivinv_item_code = Fadet_item_code AND Ivinv_store = Fahdr_store "
        "WHERE Fadet_doc = '2' AND CanBeInvoiced = 1"));
    std::vector<std::pair<qint64, BackOrderRow>> rows;
    while (q.next()) {
        BackOrderRow r;
        readColumns(q, 0, r.line, r.item, r.description, r.clientName, r.order);
        r.date = dateOf(q.value(5));
        r.qtyOrder = q.value(6).toDouble();
        for (int i = 7; i < 12; ++i)
            r.inStock += q.value(i).toDouble();
        rows.emplace_back(q.value(12).toLongLong(), std::move(r));
    }
    q.finish();
    unplanned.commit();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (const int c =
                QString::compare(a.second.clientName, b.second.clientName, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = QString::compare(a.second.order, b.second.order))
            return c < 0;
        return a.first < b.first;
    });
    std::vector<BackOrderRow> out;
    out.reserve(rows.size());
    for (auto& r : rows)
        out.push_back(std::move(r.second));
    return out;
}

std::unique_ptr<report::ListRowSource> backOrderRows(const std::vector<BackOrderRow>& lines) {
    auto rows = std::make_unique<report::ListRowSource>(
        QStringList{"Fadet_line_code", "Fadet_item_code", "Fadet_desc", "cli_name", "Fadet_invoice",
                    "fahdr_date", "Fadet_qty_order", "InvQty"});
    for (const BackOrderRow& l : lines)
        rows->addRow(
            {l.line, l.item, l.description, l.clientName, l.order, l.date, l.qtyOrder, l.inStock});
    return rows;
}

} // namespace orvel::invoicing
