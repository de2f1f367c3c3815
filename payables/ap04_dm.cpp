#include "payables/ap04_dm.h"

#include "foundation/scriptrunner.h"
#include "payables/openitems.h"

namespace orvel::payables {

Tap04_dm::Tap04_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_session(session),
      m_posting(std::make_unique<PurchasePosting>(m_connection, locks, std::move(user), language)) {
}

Tap04_dm::~Tap04_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tap04_dm::open(const QString& sqlFolder, const QString& companyNumber) {
    m_connection.open();
    m_posting->readSettings();
    m_vat.drop(m_connection);
    if (m_posting->taxSystem() != 0 && !sqlFolder.isEmpty())
        m_vat.create(m_connection, sqlFolder, m_session, companyNumber);
}

void Tap04_dm::close() {
    m_vat.drop(m_connection);
    m_connection.close();
}

int Tap04_dm::monthNumber() {
    const int period = m_posting->postingPeriod();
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

void Tap04_dm::writeVatTable(const std::vector<TaxWorkRow>& rows) {
    m_vat.write(m_connection, rows);
}

std::vector<TaxWorkRow> Tap04_dm::readVatTable() {
    return m_vat.read(m_connection);
}

} // namespace orvel::payables
