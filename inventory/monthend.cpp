/*
 * Closes an inventory month by deleting movements up to a date and rolling every stock row's
 * monthly figures in a single UPDATE. The run returns the holder when an adjustment has the
 * history locked, then waits on product locks and prepares the remote queue, all before its
 * transaction opens. Inside the transaction the count of month ends is taken first and written
 * back one higher at the end, so overlapping runs meet on that count before either deletes a row.
 */
#include "inventory/monthend.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/remotequeue.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>
#include <QStringList>

namespace orvel::inventory {

namespace {

constexpr int MonthEndLockClass = 0x49563132; // "IV12"

} // namespace

MonthEnd::MonthEnd(Connection& company, RecordLocks& locks, int language)
    : m_company(company), m_locks(locks), m_language(language) {}

std::optional<LockRow> MonthEnd::adjustmentsOpen() {
    return m_locks.IsRecordLocked(QStringLiteral("ivtrxhh"), QStringLiteral("."));
}

int MonthEnd::monthsClosed() {
    return m_company.scalar("SELECT COALESCE(Ivctrl_eom_count, 0) FROM ivctrl").toInt();
}

int MonthEnd::takeMonthsClosed(std::optional<int> expected) {
    // The key first, so that a company without a control row is closed once as well.
    if (const QString serialize = m_company.dialect().transactionLock(); !serialize.isEmpty())
        m_company.exec(serialize, {MonthEndLockClass, 0});
    const int closed = m_company
                           .scalar("SELECT COALESCE(Ivctrl_eom_count, 0) FROM ivctrl" +
                                   m_company.dialect().forUpdate())
                           .toInt();
    // A run started on count 4 that reads 5 here stops before the first DELETE. Without an
    // expected count there is no such check, and the run closes whatever month it finds.
    if (expected && *expected != closed)
        throw Error(msg("monthend.inventoryClosedMeanwhile", m_language));
    return closed;
}

std::optional<LockRow> MonthEnd::run(const QDate& upTo, MonthEndResult* result,
                                     std::chrono::milliseconds lockTimeout,
                                     std::optional<int> monthsClosed) {
    if (auto holder = adjustmentsOpen())
        return holder;
    // DISTINCT gives one key for a product with stock rows in several stores, and the braces end
    // the query before the wait below.
    QStringList products;
    {
        QSqlQuery q = m_company.exec("SELECT DISTINCT Ivinv_Line_Code, Ivinv_item_code FROM ivinv");
        while (q.next())
            products << productKey(q.value(0).toString(), q.value(1).toString());
    }
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);

    MonthEndResult done;
    Transaction transaction(m_company);
    const int closed = takeMonthsClosed(monthsClosed);
    // The history twins keep the base column names.
    m_company.exec("DELETE FROM ivtrxd WHERE Ivtrxd_date <= ?", {upTo});
    m_company.exec("DELETE FROM ivtrxh WHERE Ivtrxh_date <= ?", {upTo});
    // Only the deleted history lines are counted; headers and the base tables are left out of the
    // figure.
    done.purgedHistory =
        m_company.exec("DELETE FROM ivtrxdh WHERE Ivtrxd_date <= ?", {upTo}).numRowsAffected();
    m_company.exec("DELETE FROM ivtrxhh WHERE Ivtrxh_date <= ?", {upTo});

    // One statement: every right-hand side reads the row as it was, so the buckets move by
    // exactly one month whatever the order of the assignments.
    QStringList sets;
    for (const char* counter : {"sold", "rec", "adj", "trans", "defect", "purch", "core_sold",
                                "core_ret", "dols_sold", "dols_cost"})
        sets << QStringLiteral("Ivinv_mth_%1 = 0").arg(QLatin1String(counter));
    // One null layer would make the whole sum null, hence a COALESCE on each.
    sets << QStringLiteral("Ivinv_mth_start_qty = COALESCE(Ivinv_qty1, 0) + COALESCE(Ivinv_qty2, "
                           "0) + COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + "
                           "COALESCE(Ivinv_qty5, 0)");
    // With bucket 0 at 7 and bucket 1 at 4, bucket 1 becomes 7 and bucket 2 becomes 4.
    for (int bucket = 12; bucket >= 1; --bucket)
        sets << QStringLiteral("Ivinv_qty_hist%1 = COALESCE(Ivinv_qty_hist%2, 0)")
                    .arg(bucket)
                    .arg(bucket - 1);
    sets << QStringLiteral("Ivinv_qty_hist0 = 0");
    done.stockRows = m_company.exec("UPDATE ivinv SET " + sets.join(", ")).numRowsAffected();
    LogRemoteChange(m_company, QStringLiteral("ivinv"), QStringLiteral("iv12eom"), RemoteNew);
    // No row updated means no control row exists yet, so one is inserted with the count.
    if (m_company.exec("UPDATE ivctrl SET Ivctrl_eom_count = ?", {closed + 1}).numRowsAffected() ==
        0)
        m_company.exec("INSERT INTO ivctrl (Ivctrl_eom_count) VALUES (?)", {closed + 1});
    transaction.commit();
    // Filled only after the commit, so a refused or failed run leaves the caller's result
    // untouched.
    if (result)
        *result = done;
    return std::nullopt;
}

} // namespace orvel::inventory
