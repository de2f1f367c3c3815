#pragma once

// The ledger company the ledger benchmarks run on.
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/schemascripts.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace orvel::bench {

// A company database of its own for each run: in a temporary folder on SQLite, in a schema of
// the PostgreSQL database named by ORVEL_BENCH_PG (dropped again afterwards).
class LedgerCompany {
public:
    LedgerCompany(bool postgres, int number) {
        const QString systemConnection = benchSystemConnection(postgres, m_dir.path());
        m_company = companyConnectionString(systemConnection, number);
        if (Connection::catalogExists(m_company))
            Connection::dropCatalog(m_company);
        Connection system(systemConnection);
        createDatabaseFromScripts(system, benchSqlFolder(), SchemaDatabase::Company, number);
        db.setConnectionString(m_company);
        for (int account = 1000; account < 1050; ++account)
            db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')",
                    {account});
    }
    ~LedgerCompany() {
        db.close();
        Connection::dropCatalog(m_company);
    }
    // Ledger lines written straight into gla: entries of two lines over 50 accounts and 14
    // periods, amounts of 1.25 to 1246.25.
    void fillLedger(int lines) {
        Transaction t(db);
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
                "Gla_amount, Gla_type, Gla_Sort) "
                "SELECT 1000 + (i / 2 + (i % 2) * 7) % 50, "
                "(i / 2) % 14, 1, '2026-01-15', 'B', "
                "(1 - 2 * (i % 2)) * ((i / 2) % 997 + 1) * 1.25, 'T', CAST(i AS TEXT) FROM n",
                {lines - 1});
        t.commit();
    }
    const QString& connectionString() const { return m_company; }
    Connection db;

private:
    QTemporaryDir m_dir;
    QString m_company;
};

} // namespace orvel::bench
