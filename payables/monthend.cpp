/*
 * Closes a payables month: settled invoices leave the open items, the suppliers' month purchases
 * go back to 0 and the period in ctrl moves on. The queue is readied first because that must
 * happen outside a transaction. Everything after it runs in one transaction, so the counts
 * returned describe changes committed together.
 */
#include "payables/monthend.h"

#include "foundation/connection.h"
#include "foundation/openitems.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"

#include <QSqlQuery>

namespace orvel::payables {

PayableMonthEnd::PayableMonthEnd(Connection& company) : m_company(company) {}

PayableMonthEndResult PayableMonthEnd::run(const QDate& upTo, std::optional<int> period,
                                           int language) {
    prepareRemoteQueue(m_company);

    PayableMonthEndResult done;
    Transaction transaction(m_company);
    // The period held first: a second month end of the same period waits, then is refused.
    checkMonthEndPeriod(m_company, QStringLiteral("Ctrl_ap_period"), period, language);
    QSqlQuery ctrl = m_company.exec(
        QStringLiteral("SELECT Ctrl_record_no, Ctrl_ap_histo, COALESCE(Ctrl_ap_period, 0), "
                       "COALESCE(Ctrl_periods, 0) FROM ctrl ORDER BY Ctrl_record_no"));
    const bool found = ctrl.next();
    const QVariant record = found ? ctrl.value(0) : QVariant();
    const bool keepHistory = found && ctrl.value(1).toInt() != 0;
    const int current = found ? ctrl.value(2).toInt() : 0;
    const int periods = found ? ctrl.value(3).toInt() : 0;
    // The values needed are copied out above, so the read is closed before the writes start on the
    // same connection.
    ctrl.finish();

    done.removedItems = moveSettledInvoices(m_company, PayableItems, upTo, keepHistory);
    done.suppliers =
        m_company.exec(QStringLiteral("UPDATE sup SET Sup_purch_mth = 0")).numRowsAffected();
    LogRemoteChange(m_company, QStringLiteral("sup"), QStringLiteral("ap11eom"), RemoteNew);

    // The period advance is the last write.
    done.endOfYear = current >= periods;
    // With 12 periods, closing period 11 gives 12. Closing 12 leaves it at 12 with endOfYear set,
    // and ctrl is not updated.
    done.period = done.endOfYear ? current : current + 1;
    if (found && !done.endOfYear)
        m_company.exec(
            QStringLiteral("UPDATE ctrl SET Ctrl_ap_period = ? WHERE Ctrl_record_no = ?"),
            {done.period, record});
    transaction.commit();
    return done;
}

} // namespace orvel::payables
