/*
 * Ties the life of a session's tax work table to the connection it lives on. The connection opens
 * before the settings or the table are touched, and closes after the table is dropped.
 */
#include "ledger/documentmodule.h"

namespace orvel::ledger {

DocumentDataModule::DocumentDataModule(const QString& companyConnection, int session,
                                       QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_session(session) {}

DocumentDataModule::~DocumentDataModule() {
    // A destructor must not let an exception out, so a failing drop or close ends here.
    try {
        close();
    } catch (...) {
    }
}

void DocumentDataModule::open(const QString& sqlFolder, const QString& companyNumber) {
    m_connection.open();
    readSettings();
    m_vat.drop(m_connection);
    if (hasTaxSystem() && !sqlFolder.isEmpty())
        m_vat.create(m_connection, sqlFolder, m_session, companyNumber);
}

void DocumentDataModule::close() {
    m_vat.drop(m_connection);
    closing();
    m_connection.close();
}

void DocumentDataModule::writeVatTable(const std::vector<TaxWorkRow>& rows) {
    m_vat.write(m_connection, rows);
}

std::vector<TaxWorkRow> DocumentDataModule::readVatTable() {
    return m_vat.read(m_connection);
}

} // namespace orvel::ledger
