#pragma once

#include "foundation/connection.h"
#include "ledger/documentmodule.h"
#include "payables/purchases.h"

#include <QDate>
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
// table. Open (DocumentDataModule) reads the posting's settings.
class Tap04_dm : public ledger::DocumentDataModule {
public:
    static constexpr const char* Option = "ap04";

    Tap04_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);

    PurchasePosting& posting() { return *m_posting; }

    // The month of the posting period for the date questions (99: none).
    int monthNumber();
    // The caption's period text: the number, " : " and its month name.
    QString periodMonthName(int period);
    // The accepted transaction dates (PeriodSettings::acceptsEntryDate).
    const ledger::PeriodSettings& settings() const { return m_posting->settings(); }

    std::optional<ledger::AccountInfo> account(int number);
    // The open purchase invoices of a supplier, for the debit, credit and adjustment list.
    QStringList invoicesOf(const QString& supplier);

private:
    void readSettings() override { m_posting->readSettings(); }
    bool hasTaxSystem() const override { return m_posting->taxSystem() != 0; }

    std::unique_ptr<PurchasePosting> m_posting;
};

} // namespace orvel::payables
