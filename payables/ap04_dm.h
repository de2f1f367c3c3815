#pragma once

#include "foundation/connection.h"
#include "payables/purchases.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::payables {

// The purchase screen's data module: its own company connection, the posting service on it,
// the supplier, account and invoice look-ups, the date bounds and the session's tax-lines work
// table.
class Tap04_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "ap04";

    Tap04_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);
    ~Tap04_dm() override;

    Connection& connection() { return m_connection; }
    PurchasePosting& posting() { return *m_posting; }
    // Reads the settings; under a VAT system makes the session's work table VatTmp<session> from
    // the `sqlFolder` script.
    void open(const QString& sqlFolder = QString(), const QString& companyNumber = QString());
    void close();

    // The month of the posting period for the date questions (99: none).
    int monthNumber();
    // The caption's period text: the number, " : " and its month name.
    QString periodMonthName(int period);
    // The accepted transaction dates (PeriodSettings::acceptsEntryDate).
    const ledger::PeriodSettings& settings() const { return m_posting->settings(); }

    std::optional<ledger::AccountInfo> account(int number);
    // The open purchase invoices of a supplier, for the debit, credit and adjustment list.
    QStringList invoicesOf(const QString& supplier);

    // The session's work table (empty when none was made) and its lines.
    QString vatTable() const { return m_vat.table(); }
    VatWorkTable& vat() { return m_vat; }
    void writeVatTable(const std::vector<TaxWorkRow>& rows);
    std::vector<TaxWorkRow> readVatTable();

private:
    Connection m_connection;
    int m_session;
    std::unique_ptr<PurchasePosting> m_posting;
    VatWorkTable m_vat;
};

} // namespace orvel::payables
