#pragma once

// What the posting benchmarks set up in their company besides its own rows: the ledger
// accounts they post to, the periods of 2026, and the session's shared data module on the
// company, so that every posting queues its rows for the remote copy.
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"

#include <QDate>
#include <initializer_list>
#include <optional>

namespace orvel::bench {

// The accounts, each described "account"; in the home currency (0) when asked, otherwise
// without a currency.
inline void addAccounts(Connection& db, std::initializer_list<int> accounts,
                        bool homeCurrency = false) {
    for (int account : accounts)
        if (homeCurrency)
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_currency) "
                    "VALUES (?, 'account', 0)",
                    {account});
        else
            db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')",
                    {account});
}

// The twelve months of 2026 as periods 1 to 12 (PeriodRanges).
inline void addPeriodsOf2026(Connection& db) {
    for (int month = 1; month <= 12; ++month) {
        const QDate from(2026, month, 1);
        db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                {month, from, from.addMonths(1).addDays(-1)});
    }
}

// The session's shared data module open on company 1 of the installation, remote copy on,
// while this lives; the one before it is shared again afterwards.
class SharedCompanyModule {
public:
    explicit SharedCompanyModule(const QString& systemConnection) {
        m_module.setSystemConnection(systemConnection);
        m_module.openCompany(QStringLiteral("1"));
        m_module.RemoteCopyOn = true;
        m_previous = Co_DataModule;
        Co_DataModule = &m_module;
    }
    ~SharedCompanyModule() { Co_DataModule = m_previous; }
    SharedCompanyModule(const SharedCompanyModule&) = delete;
    SharedCompanyModule& operator=(const SharedCompanyModule&) = delete;

private:
    TCo_DataModule m_module;
    TCo_DataModule* m_previous = nullptr;
};

} // namespace orvel::bench
