#pragma once

#include "foundation/connection.h"
#include "foundation/taxlines.h"

#include <QObject>
#include <QString>
#include <vector>

namespace orvel::ledger {

// What the data module of a document screen (sales, purchases, receipts, disbursements) owns
// beside its posting: a company connection of its own and the session's tax-lines work table
// (VatTmp<session>). Open reads the module's settings and, when the company has a tax system,
// makes the work table; close drops it and closes the connection, as the module's end does.
class DocumentDataModule : public QObject {
public:
    DocumentDataModule(const QString& companyConnection, int session, QObject* parent);
    ~DocumentDataModule() override;

    Connection& connection() { return m_connection; }
    // Opens the connection and reads the settings; under a tax system makes the session's work
    // table from the `sqlFolder` script (none without a folder).
    void open(const QString& sqlFolder = QString(), const QString& companyNumber = QString());
    void close();

    // The session's work table (empty when none was made) and its rows.
    QString vatTable() const { return m_vat.table(); }
    VatWorkTable& vat() { return m_vat; }
    void writeVatTable(const std::vector<TaxWorkRow>& rows);
    std::vector<TaxWorkRow> readVatTable();

protected:
    // The module's settings, read when the connection has opened.
    virtual void readSettings() = 0;
    virtual bool hasTaxSystem() const = 0;
    // Before the connection closes: a posting's prepared statements go first.
    virtual void closing() {}

    Connection m_connection;
    int m_session;

private:
    VatWorkTable m_vat;
};

} // namespace orvel::ledger
