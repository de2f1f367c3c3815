#include "inventory/physicalcount.h"

#include "foundation/connection.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/productkey.h"
#include "report/masterlist.h"

#include <QHash>
#include <QList>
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
    QSqlQuery q = company.exec(
        "SELECT d.Ivtrxd_line_code, d.Ivtrxd_item_code, d.Ivtrxd_store, "
        "SUM(CASE WHEN h.code = 2 THEN -d.Ivtrxd_qty ELSE d.Ivtrxd_qty END) FROM ivtrxdh d "
        "LEFT JOIN (SELECT Ivtrxh_reference, Ivtrxh_date, MIN(Ivtrxh_TypeCode) AS code FROM "
        "ivtrxhh WHERE Ivtrxh_date >= ? GROUP BY Ivtrxh_reference, Ivtrxh_date) h ON "
        "h.Ivtrxh_reference = d.Ivtrxd_reference AND h.Ivtrxh_date = d.Ivtrxd_date "
        "WHERE d.Ivtrxd_date >= ? AND (h.code IS NULL OR h.code NOT IN (5, 7, 8)) "
        "GROUP BY d.Ivtrxd_line_code, d.Ivtrxd_item_code, d.Ivtrxd_store",
        {from, from});
    while (q.next())
        sums[stockRowKey(q.value(2).toInt(), padLineCode(q.value(0).toString()),
                         q.value(1).toString())] += q.value(3).toDouble();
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
        QSqlQuery q = m_company.exec(sql, params);
        while (q.next()) {
            CountedRow r;
            r.line = q.value(0).toString();
            r.item = q.value(1).toString();
            r.store = q.value(2).toInt();
            if (ranged &&
                !(report::codeInRange(r.line, fromLine, toLine) &&
                  report::codeInRange(q.value(3).toString(), options.fromBin, options.toBin)))
                continue;
            r.kit = q.value(5).toInt() != 0;
            if (r.kit)
                continue;
            r.counted = q.value(4).toDouble();
            r.stdCost = q.value(6).isNull() ? Currency() : Currency::fromVariant(q.value(6));
            rows << r;
            products << productKey(r.line, r.item);
        }
    }
    products.removeDuplicates();
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);

    const QDate today = options.today.isValid() ? options.today : QDate::currentDate();
    CountUpdateResult done;
    Transaction transaction(m_company);
    const QHash<QString, double> since = options.considerTransactions
                                             ? movementsSince(m_company, options.fromDate)
                                             : QHash<QString, double>();
    for (const CountedRow& r : rows) {
        std::optional<StockRow> row = readStockRow(m_company, r.line, r.item, r.store);
        if (!row) // deleted since the list was read
            continue;
        const QString key = stockRowKey(r.store, row->Ivinv_Line_Code, r.item);
        if (ApplyPhysicalCount(*row, r.counted, since.value(key), r.stdCost, today))
            ++done.changed;
        writeStockRow(m_company, *row);
        LogRemoteChange(m_company, QStringLiteral("ivinv"), key, RemoteChanged);
        ++done.rows;
        if (progress)
            progress(done.rows, static_cast<int>(rows.size()));
    }
    transaction.commit();
    if (result)
        *result = done;
    return std::nullopt;
}

} // namespace orvel::inventory
