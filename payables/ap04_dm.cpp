/*
 * Builds the purchase posting on the data module's own company connection, so that look-ups and
 * posting share it. Since monthNumber reads the posting's settings, the module must be opened
 * first.
 */
#include "payables/ap04_dm.h"

#include "foundation/scriptrunner.h"
#include "payables/openitems.h"

namespace orvel::payables {

Tap04_dm::Tap04_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : DocumentDataModule(companyConnection, session, parent),
      m_posting(std::make_unique<PurchasePosting>(m_connection, locks, std::move(user), language)) {
}

int Tap04_dm::monthNumber() {
    const int period = m_posting->postingPeriod();
    // Without a posting period the table is not asked; a missing row or a null MonthNum ends in
    // the same 99 below.
    if (m_posting->settings().apPeriod == 0 || period == 0)
        return 99;
    const QVariant month = m_connection.scalar(
        QStringLiteral("SELECT MonthNum FROM Periods WHERE Period_no = ?"), {period});
    return month.isValid() && !month.isNull() ? month.toInt() : 99;
}

QString Tap04_dm::periodMonthName(int period) {
    return ledger::monthNameOfPeriod(m_connection, period);
}

std::optional<ledger::AccountInfo> Tap04_dm::account(int number) {
    return ledger::lookUpAccount(m_connection, number);
}

QStringList Tap04_dm::invoicesOf(const QString& supplier) {
    return purchaseInvoicesOf(m_connection, supplier);
}

} // namespace orvel::payables
