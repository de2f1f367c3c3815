#pragma once

#include "foundation/connection.h"
#include "foundation/taxlines.h"
#include "payables/chequelist.h"
#include "payables/cheques.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvel::payables {

// The data module of the cheque screen: its own company connection, the cheque records, the
// session's work tables (the invoice picker's car_temp<N>, the cheque lines' apchqdtmp<N> that
// the print run fills, and the tax dialog's VatTmp<N>), the bank accounts and the dates a cheque
// may bear.
class Tap09_dm : public QObject {
    Q_OBJECT
public:
    Tap09_dm(const QString& companyConnection, int session, int language = 1,
             QObject* parent = nullptr);
    ~Tap09_dm() override;

    Connection& connection() { return m_connection; }
    ChequeRecords& records() { return *m_records; }
    VatWorkTable& vat() { return m_vat; }

    // Opens the connection, reads the settings and makes the work tables from the scripts of
    // `sqlFolder` (none without a folder).
    void open(const QString& sqlFolder = QString(), const QString& companyNumber = QString());
    // Drops the work tables and closes the connection.
    void close();

    const QString& pickerTable() const { return m_pickerTable; }
    const QString& linesTable() const { return m_linesTable; }

    // The bank accounts of the lists, each with its slot.
    std::vector<ChequeBank> banks();
    // From the first period's start a year back to the last period's end, both included.
    QDate firstValidDate() const { return m_firstValid; }
    QDate lastValidDate() const { return m_lastValid; }
    bool acceptsDate(const QDate& date) const;
    // The names of the cheque formats (apfrm, table order); an empty table first gets one row
    // named `defaultName` with Number 0.
    QStringList chequeFormats(const QString& defaultName);

    bool listIsEmpty();
    int createList(const ChequeListOptions& options);

private:
    void dropWorkTables();
    Connection m_connection;
    int m_session;
    int m_language;
    std::unique_ptr<ChequeRecords> m_records;
    VatWorkTable m_vat;
    QString m_pickerTable, m_linesTable;
    QDate m_firstValid, m_lastValid;
};

} // namespace orvel::payables
