#include "inventory/physicalcount.h"

#include "foundation/connection.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/productkey.h"
#include "report/masterlist.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>

namespace orvel::inventory {

namespace {

struct CountedRow {
    QString line, item;
    int store = 0;
    double counted = 0;
    bool kit = false;
    Currency stdCost;
};

QString padBound(const QString& lineCode) {
    return lineCode.isEmpty() ? lineCode : padLineCode(lineCode);
}

// The net quantity each stock row (by stockRowKey) moved since the count: sales lower it,
// every other movement adds its quantity as the history stores it (a transfer's source line
// is negative), cores and cylinder lines are left out. A line whose header is gone counts as
// the movement it shows. Headers of one reference and day are taken as one movement.
QHash<QString, double> movementsSince(Connection& company, const QDate& from) {
    QHash<QString, double> sums;
    // The headers are grouped by reference and day and joined to the lines: the server hashes
    // them (a look-up a line ran once for each place naming it), SQLite looks them up through
    // an index of its own. A left-out line adds 0.
    std::unique_ptr<RowReader> q = company.readRows(
        "SELECT d.Ivtrxd_line_code, d.Ivtrxd_item_code, d.Ivtrxd_store, SUM(CASE h.code WHEN 2 "
        "THEN -d.Ivtrxd_qty WHEN 5 THEN 0 WHEN 7 THEN 0 WHEN 8 THEN 0 ELSE d.Ivtrxd_qty END) "
        "FROM ivtrxdh d LEFT JOIN (SELECT Ivtrxh_reference AS reference, Ivtrxh_date AS dated, "
        "MIN(Ivtrxh_TypeCode) AS code FROM ivtrxhh GROUP BY Ivtrxh_reference, Ivtrxh_date) h ON "
        "h.reference = d.Ivtrxd_reference AND h.dated = d.Ivtrxd_date WHERE d.Ivtrxd_date >= ? "
        "GROUP BY d.Ivtrxd_line_code, d.Ivtrxd_item_code, d.Ivtrxd_store",
        {from});
    while (q->next())
        sums[stockRowKey(q->value(2).toInt(), padLineCode(q->value(0).toString()),
                         q->value(1).toString())] += q->value(3).toDouble();
    return sums;
}

} // namespace

bool storeNumberExists(Connection& company, int store) {
    return company.scalar("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = ?", {store})
               .toInt() > 0;
}

bool lineCodeBegun(Connection& company, const QString& text) {
    QSqlQuery q = company.exec("SELECT DISTINCT Ivprod_line_code FROM ivprod");
    while (q.next())
        if (q.value(0).toString().startsWith(text, Qt::CaseSensitive))
            return true;
    return false;
}

int firstStoreNumber(Connection& company) {
    return company.scalar("SELECT MIN(Ivmag_store_number) FROM ivmag").toInt();
}

CountUpdate::CountUpdate(Connection& company, RecordLocks& locks, int language)
    : m_company(company), m_locks(locks), m_language(language) {}

std::optional<LockRow> CountUpdate::countEntryOpen() {
    return m_locks.IsRecordLocked(QStringLiteral("ivinv"), QStringLiteral("."));
}

std::optional<LockRow> CountUpdate::run(const CountUpdateOptions& options,
                                        CountUpdateResult* result,
                                        const std::function<void(int, int)>& progress,
                                        std::chrono::milliseconds lockTimeout) {
    if (auto holder = countEntryOpen())
        return holder;
    const bool ranged = !options.fromLine.isEmpty() || !options.toLine.isEmpty() ||
                        !options.fromBin.isEmpty() || !options.toBin.isEmpty();
    const QString fromLine = padBound(options.fromLine), toLine = padBound(options.toLine);
    QList<CountedRow> rows;
    QStringList products;
    {
        QString sql = QStringLiteral(
            "SELECT i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_store, i.Ivinv_bin, "
            "i.Ivinv_physical1, p.Ivprod_kit, p.Ivprod_std_cost FROM ivinv i LEFT JOIN ivprod p "
            "ON p.Ivprod_line_code = i.Ivinv_Line_Code AND p.Ivprod_item_code = "
            "i.Ivinv_item_code");
        QVariantList params;
        if (options.store != 0) {
            sql += QStringLiteral(" WHERE i.Ivinv_store = ?");
            params << options.store;
        }
        sql += QStringLiteral(" ORDER BY i.Ivinv_store, i.Ivinv_Line_Code, i.Ivinv_item_code");
        std::unique_ptr<RowReader> q = m_company.readRows(sql, params);
        while (q->next()) {
            CountedRow r;
            r.line = q->value(0).toString();
            r.item = q->value(1).toString();
            r.store = q->value(2).toInt();
            if (ranged &&
                !(report::codeInRange(r.line, fromLine, toLine) &&
                  report::codeInRange(q->value(3).toString(), options.fromBin, options.toBin)))
                continue;
            r.kit = q->value(5).toInt() != 0;
            if (r.kit)
                continue;
            r.counted = q->value(4).toDouble();
            r.stdCost = q->value(6).isNull() ? Currency() : Currency::fromVariant(q->value(6));
            rows << r;
            products << productKey(r.line, r.item);
        }
    }
    products.removeDuplicates();
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);

    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    CountUpdateResult done;
    // The rows are read before the first write; the writes then go without waiting, their
    // answers checked with the commit.
    const Writes how = m_company.writesOfNewTransaction();
    Transaction transaction(m_company, how);
    // Every row of the store is read (for update) at once; the listing above names those the
    // count applies to.
    QHash<QString, StockRow> current;
    for (StockRow& row : readStockRows(m_company, options.store))
        current.insert(stockRowKey(row.Ivinv_store, row.Ivinv_Line_Code, row.Ivinv_item_code),
                       std::move(row));
    // The counted quantities as the held rows have them now: a count typed since the list
    // was read is the one applied.
    QHash<QString, double> counted;
    {
        QVariantList params;
        QString where;
        if (options.store != 0) {
            where = QStringLiteral(" WHERE Ivinv_store = ?");
            params << options.store;
        }
        std::unique_ptr<RowReader> q = m_company.readRows(
            QStringLiteral("SELECT Ivinv_store, Ivinv_Line_Code, Ivinv_item_code, "
                           "Ivinv_physical1 FROM ivinv") +
                where,
            params);
        while (q->next())
            counted.insert(stockRowKey(q->value(0).toInt(), q->value(1).toString(),
                                       q->value(2).toString()),
                           q->value(3).toDouble());
    }
    // The movements since the count are summed once the rows are held: a movement posted
    // meanwhile is then either in the sum and in the rows read, or in neither.
    const QHash<QString, double> since = options.considerTransactions
                                             ? movementsSince(m_company, options.fromDate)
                                             : QHash<QString, double>();
    // The rows are written once all are counted, each once (in the order of the listing, the
    // order they are held in), with their remote-copy rows.
    std::vector<const StockRow*> written;
    written.reserve(rows.size());
    QSet<QString> seen;
    QList<RemoteChange> changes;
    for (const CountedRow& r : rows) {
        const QString key = stockRowKey(r.store, r.line, r.item);
        auto row = current.find(key);
        if (row == current.end()) // deleted since the list was read
            continue;
        if (ApplyPhysicalCount(*row, counted.value(key, r.counted), since.value(key), r.stdCost,
                               today))
            ++done.changed;
        if (!seen.contains(key)) {
            seen.insert(key);
            written.push_back(&*row);
        }
        changes << RemoteChange{QStringLiteral("ivinv"), key, RemoteChanged};
        ++done.rows;
        if (progress)
            progress(done.rows, static_cast<int>(rows.size()));
    }
    writeStockRows(m_company, written, how);
    LogRemoteChanges(m_company, changes, how);
    transaction.commit();
    if (result)
        *result = done;
    return std::nullopt;
}

} // namespace orvel::inventory
