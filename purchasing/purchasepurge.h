#pragma once

#include "foundation/locks.h"

#include <QDate>
#include <QString>
#include <functional>

namespace orvel {
class Connection;
} // namespace orvel

namespace orvel::purchasing {

// The purge of purchase orders and of the receipts without order, each in one transaction
// with its remote-copy queue rows.
class PurchaseOrderPurge {
public:
    PurchaseOrderPurge(Connection& company, RecordLocks& locks, int session, const QString& user,
                       int language);

    // Deletes the order whose number is exactly `number`: its lines, their open-order keys
    // and every receipt of the order. What a line still had to receive (ordered - received,
    // when above 0) comes off the quantity on order of its product in the order's store,
    // rounded to three decimals, and the stock row is queued. Held: the entry or the receipt
    // screen holds the order's record lock (holder() names it); nothing is deleted then.
    enum class Outcome { Purged, NotFound, Held };
    Outcome purgeOrder(const QString& number);
    const LockRow& holder() const { return m_holder; }

    // Deletes the receipts without order number dated up to `day` (a receipt without date
    // included) with their lines; returns how many. `progress` hears (done, total).
    int purgeReceiptsWithoutOrder(const QDate& day,
                                  const std::function<void(int, int)>& progress = {});

private:
    Connection& m_company;
    RecordLocks& m_locks;
    int m_session;
    QString m_user;
    int m_language;
    LockRow m_holder;
};

} // namespace orvel::purchasing
