#pragma once

// The company database the ledger benchmarks run on.

#include "foundation/connection.h"
#include "foundation/schemascripts.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace orvel::bench {

inline QString ledgerSqlFolder() {
    const QString fromEnv = qEnvironmentVariable("ORVEL_SOURCE_DIR");
    return (fromEnv.isEmpty() ? QStringLiteral(ORVEL_SOURCE_DIR_DEFAULT) : fromEnv) +
           QStringLiteral("/sql");
}

// A company database of its own for each run: in a temporary folder on SQLite, in a schema of
// the PostgreSQL database named by ORVEL_BENCH_PG (dropped again afterwards).
class LedgerCompany {
public:
    LedgerCompany(bool postgres, int number) {
        ConnectionString cs;
        if (postgres) {
            cs = ConnectionString::parse(qEnvironmentVariable("ORVEL_BENCH_PG"));
        } else {
            cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
            cs.set(QStringLiteral("Data Source"), m_dir.path());
        }
        cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
        m_company = companyConnectionString(cs.toString(), number);
        if (Connection::catalogExists(m_company))
            Connection::dropCatalog(m_company);
        Connection system(cs.toString());
        createDatabaseFromScripts(system, ledgerSqlFolder(), SchemaDatabase::Company, number);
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

inline bool noServer(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ORVEL_BENCH_PG")) {
        state.SkipWithError("ORVEL_BENCH_PG is not set");
        return true;
    }
    return false;
}

} // namespace orvel::bench
