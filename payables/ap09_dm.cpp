/*
 * Keeps a company connection for working with cheques, together with the session's work tables and
 * the span of dates it accepts. open() comes first, as it reads the settings, creates the tables
 * and loads the dates; close() or the destructor drops the tables again.
 */
#include "payables/ap09_dm.h"

#include "foundation/scriptrunner.h"

#include <QSqlQuery>

namespace orvel::payables {

Tap09_dm::Tap09_dm(const QString& companyConnection, int session, int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_session(session), m_language(language),
      m_records(std::make_unique<ChequeRecords>(m_connection, language)) {}

Tap09_dm::~Tap09_dm() {
    // An exception leaving a destructor would end the program, so a failed drop is swallowed.
    try {
        close();
    } catch (...) {
    }
}

void Tap09_dm::open(const QString& sqlFolder, const QString& companyNumber) {
    m_connection.open();
    m_records->readSettings();
    // A second open() would overwrite the table names, so the earlier tables go first.
    dropWorkTables();
    if (!sqlFolder.isEmpty()) {
        ScriptRunner runner(m_connection);
        m_pickerTable = runner.createWorkTable(
            sqlFolder + QStringLiteral("/car_temp.txt"), QStringLiteral("car_temp"),
            QStringLiteral("car_temp"), m_session, companyNumber);
        m_linesTable = runner.createWorkTable(
            sqlFolder + QStringLiteral("/apchqdtmp.txt"), QStringLiteral("apchqdtmp"),
            QStringLiteral("apchqdtmp"), m_session, companyNumber);
        // Depends on readSettings() above.
        if (m_records->settings().taxSystem != 0)
            m_vat.create(m_connection, sqlFolder, m_session, companyNumber);
    }
    QSqlQuery q =
        m_connection.exec(QStringLiteral("SELECT MIN(FromDate), MAX(ToDate) FROM PeriodRanges"));
    // The aggregates give one row even for an empty table; its null dates become invalid ones,
    // meaning no limit.
    if (q.next()) {
        const QDate from = q.value(0).toDate();
        // Periods starting 2020-01-01 accept dates from 2019-01-01.
        m_firstValid = from.isValid() ? from.addYears(-1) : QDate();
        m_lastValid = q.value(1).toDate();
    }
}

void Tap09_dm::dropWorkTables() {
    m_vat.drop(m_connection);
    for (QString* table : {&m_pickerTable, &m_linesTable}) {
        if (m_connection.isOpen() && !table->isEmpty())
            m_connection.exec(QStringLiteral("DROP TABLE ") + *table);
        table->clear();
    }
}

void Tap09_dm::close() {
    // Dropping needs the connection still open.
    dropWorkTables();
    m_connection.close();
}

std::vector<ChequeBank> Tap09_dm::banks() {
    return chequeBanks(m_connection);
}

bool Tap09_dm::acceptsDate(const QDate& date) const {
    if (!date.isValid())
        return false;
    if (m_firstValid.isValid() && date < m_firstValid)
        return false;
    // Both limits are themselves accepted.
    return !m_lastValid.isValid() || date <= m_lastValid;
}

QStringList Tap09_dm::chequeFormats(const QString& defaultName) {
    // An empty table first gets a default format numbered 0, so this call can write.
    if (m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM apfrm")).toInt() == 0)
        m_connection.exec(QStringLiteral("INSERT INTO apfrm (Number, Name) VALUES (0, ?)"),
                          {defaultName});
    QSqlQuery q = m_connection.exec(QStringLiteral("SELECT Name FROM apfrm ORDER BY Number"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool Tap09_dm::listIsEmpty() {
    return m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM apchqh")).toInt() == 0;
}

int Tap09_dm::createList(const ChequeListOptions& options) {
    return createChequeList(m_connection, options, m_language);
}

} // namespace orvel::payables
