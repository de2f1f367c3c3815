/*
 * Deletes purchase orders one at a time, and receipts that belong to no order up to a given day.
 * purgeOrder takes the order's record lock, then in one transaction takes the quantities still to
 * receive off the stock rows, drops the open-order keys line by line and deletes the lines,
 * receipts and header. purgeReceiptsWithoutOrder takes no record lock and touches no stock. In
 * both, receipt lines go before receipt headers, because they are found through them.
 */
#include "purchasing/purchasepurge.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "foundation/remotequeue.h"
#include "inventory/productkey.h"
#include "purchasing/purchaseorders.h"

#include <QSqlQuery>

namespace orvel::purchasing {

PurchaseOrderPurge::PurchaseOrderPurge(Connection& company, RecordLocks& locks, int session,
                                       const QString& user, int language)
    : m_company(company), m_locks(locks), m_session(session), m_user(user), m_language(language) {}

PurchaseOrderPurge::Outcome PurchaseOrderPurge::purgeOrder(const QString& number) {
    const QVariantList orderKey{QLatin1String(PurchaseOrderDoc), number};
    if (m_company
            .scalar("SELECT COUNT(*) FROM cfhdr WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
                    orderKey)
            .toInt() == 0)
        return Outcome::NotFound;
    // Held for the purge, so no screen takes the order while it goes.
    const QString lockKey = orderLockKey(number);
    if (!m_locks.LockRecord(QLatin1String(OrderLockTable), lockKey, QStringLiteral("cf07"),
                            m_session, m_user)) {
        m_holder = m_locks.current();
        return Outcome::Held;
    }
    // Releases the lock on each way out, exceptions included. Declared ahead of the transaction,
    // it is destroyed after it, so the order is still locked while the transaction commits or is
    // undone. The catch keeps an unlocking error from leaving a destructor, which would end the
    // program.
    struct Unlock {
        PurchaseOrderPurge* p;
        QString key;
        ~Unlock() {
            try {
                p->m_locks.UnlockRecord(QLatin1String(OrderLockTable), key, p->m_session);
            } catch (...) {
            }
        }
    } unlock{this, lockKey};

    prepareRemoteQueue(m_company);
    Transaction transaction(m_company);
    const int store =
        m_company
            .scalar("SELECT Cfhdr_store FROM cfhdr WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?",
                    orderKey)
            .toInt();
    QSqlQuery lines = m_company.exec(
        "SELECT Cfdet_line_code, Cfdet_item_code, Cfdet_qty_order, Cfdet_qty_received FROM "
        "cfdet WHERE Cfdet_doc = ? AND Cfdet_order_number = ? ORDER BY Cfdet_line",
        orderKey);
    struct Line {
        QString lineCode, itemCode;
        double outstanding = 0;
    };
    QList<Line> read;
    while (lines.next())
        read << Line{lines.value(0).toString(), lines.value(1).toString(),
                     storedValue(lines.value(2)) - storedValue(lines.value(3))};
    // The new quantity is worked out here and written as an absolute value, so the row has to stay
    // locked between the read and the update.
    const QString forUpdate = m_company.dialect().forUpdate();
    for (const Line& l : read) {
        const QVariantList stockKey{inventory::padLineCode(l.lineCode), l.itemCode, store};
        QVariant onOrder;
        const bool stocked = m_company.readPrepared(
            "SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? "
            "AND Ivinv_store = ?" +
                forUpdate,
            stockKey, [&](const QSqlQuery& q) { onOrder = q.value(0); });
        // An over-received line (10 ordered, 12 received) gives -2 and must not raise the quantity
        // on order. With 25 on order, a line of 10 with 4 received leaves 19; a second line of the
        // same product reads that 19 and goes on from it.
        if (stocked && l.outstanding > 0) {
            m_company.execPrepared(
                "UPDATE ivinv SET Ivinv_on_order = ? WHERE Ivinv_Line_Code = ? AND "
                "Ivinv_item_code = ? AND Ivinv_store = ?",
                QVariantList{RoundTo3Decimals(storedValue(onOrder) - l.outstanding)} + stockKey);
            LogRemoteChange(m_company, QStringLiteral("ivinv"),
                            inventory::stockRowKey(store, l.lineCode, l.itemCode), RemoteChanged);
        }
        // Runs for fully received and unstocked lines too, since writeOpenOrderKeys gives them
        // keys as well; a second line of the product finds nothing left.
        m_company.execPrepared("DELETE FROM cfpkey WHERE Cfpkey_line_code = ? AND "
                               "Cfpkey_item_code = ? AND Cfpkey_store = ? AND Cfpkey_order = ?",
                               stockKey + QVariantList{number});
    }
    m_company.exec("DELETE FROM cfdet WHERE Cfdet_doc = ? AND Cfdet_order_number = ?", orderKey);
    m_company.exec("DELETE FROM cfrdet WHERE Cfrdet_paking_slip IN (SELECT Cfrhd_packing_slip "
                   "FROM cfrhd WHERE Cfrhd_order_number = ?)",
                   {number});
    m_company.exec("DELETE FROM cfrhd WHERE Cfrhd_order_number = ?", {number});
    m_company.exec("DELETE FROM cfhdr WHERE Cfhdr_doc = ? AND Cfhdr_order_number = ?", orderKey);
    transaction.commit();
    return Outcome::Purged;
}

int PurchaseOrderPurge::purgeReceiptsWithoutOrder(const QDate& day,
                                                  const std::function<void(int, int)>& progress) {
    // Without order number; dated on or before the day, whatever the time, or not dated.
    const QString chosen =
        QStringLiteral("(Cfrhd_order_number IS NULL OR TRIM(Cfrhd_order_number) = '') AND "
                       "(Cfrhd_date IS NULL OR Cfrhd_date < ?)");
    // The bound is the start of the next day and is excluded: for the 14th, a receipt of 17:45
    // that day goes and one of the 15th at 0:00 stays.
    const QVariantList until{day.addDays(1)};
    Transaction transaction(m_company);
    // Both counts come before the deletes, as the rows are gone afterwards. This one covers
    // receipts with an order too and serves `progress`, which is called once, after the commit.
    const int total = m_company.scalar("SELECT COUNT(*) FROM cfrhd").toInt();
    const int purged =
        m_company.scalar("SELECT COUNT(*) FROM cfrhd WHERE " + chosen, until).toInt();
    m_company.exec("DELETE FROM cfrdet WHERE Cfrdet_paking_slip IN (SELECT Cfrhd_packing_slip "
                   "FROM cfrhd WHERE " +
                       chosen + ")",
                   until);
    m_company.exec("DELETE FROM cfrhd WHERE " + chosen, until);
    transaction.commit();
    if (progress)
        progress(total, total);
    return purged;
}

} // namespace orvel::purchasing
