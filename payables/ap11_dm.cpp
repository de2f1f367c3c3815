/*
 * Runs the payables month end over one company connection. notice() reads the first control row
 * and keeps its period, and run() hands that period on to PayableMonthEnd, so notice() has to come
 * first.
 */
#include "payables/ap11_dm.h"

#include <QSqlQuery>

namespace orvel::payables {

Tap11_dm::Tap11_dm(const QString& companyConnection, QObject* parent)
    : QObject(parent), m_connection(companyConnection) {}

Tap11_dm::~Tap11_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tap11_dm::open() {
    m_connection.open();
}

void Tap11_dm::close() {
    m_connection.close();
}

Ap11Notice Tap11_dm::notice() {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT COALESCE(Ctrl_PeriodType, 0), COALESCE(Ctrl_ap_period, 0), "
                       "COALESCE(Ctrl_periods, 0) FROM ctrl ORDER BY Ctrl_record_no"));
    if (!q.next())
        return Ap11Notice::Procedure;
    // Kept before the period type is tested, so a DateMode company has its period too.
    m_period = q.value(1).toInt();
    if (q.value(0).toInt() != 0)
        return Ap11Notice::DateMode;
    // With 12 periods, period 12 gives YearEnd and 11 gives Procedure.
    return q.value(1).toInt() >= q.value(2).toInt() ? Ap11Notice::YearEnd : Ap11Notice::Procedure;
}

PayableMonthEndResult Tap11_dm::run(const QDate& upTo, int language) {
    return PayableMonthEnd(m_connection).run(upTo, m_period, language);
}

} // namespace orvel::payables
