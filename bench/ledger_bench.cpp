#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "ledger/balances.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

QString ledgerSqlFolder() {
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
    Connection db;

private:
    QTemporaryDir m_dir;
    QString m_company;
};

bool noServer(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ORVEL_BENCH_PG")) {
        state.SkipWithError("ORVEL_BENCH_PG is not set");
        return true;
    }
    return false;
}

// Two-line entries through the journal writer, each in a transaction of its own.
void PostEntriesThroughTheWriter(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const int entries = int(state.range(1));
    if (noServer(state, postgres))
        return;
    LedgerCompany company(postgres, 810);
    ledger::JournalWriter writer(company.db);
    for (auto _ : state) {
        for (int i = 0; i < entries; ++i) {
            ledger::JournalEntry e;
            e.journal = ledger::Journal::Sales;
            e.period = 1 + i % 12;
            e.reference = QStringLiteral("B%1").arg(i);
            e.date = QDate(2026, 1, 1).addDays(i % 365);
            e.memo = QStringLiteral("Benchmark sale");
            e.user = QStringLiteral("ADMIN");
            const Currency amount = Currency::fromRaw(10000 + 1234 * (i % 1000));
            e.lines = {
                {1000 + i % 50, amount, Currency(), QStringLiteral("debit"), std::nullopt, false},
                {1000 + (i + 7) % 50, Currency(), amount, QStringLiteral("credit"), std::nullopt,
                 false}};
            writer.post(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// Trial balances over a ledger of a million lines written straight into gla.
void TrialBalance(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const bool fromLedger = state.range(1) != 0;
    if (noServer(state, postgres))
        return;
    LedgerCompany company(postgres, 811);
    {
        Transaction t(company.db);
        company.db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
            "INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
            "Gla_amount, Gla_type, Gla_Sort) "
            "SELECT 1000 + (i / 2 + (i % 2) * 7) % 50, "
            "(i / 2) % 14, 1, '2026-01-15', 'B', "
            "(1 - 2 * (i % 2)) * ((i / 2) % 997 + 1) * 1.25, 'T', CAST(i AS TEXT) FROM n");
        t.commit();
    }
    for (auto _ : state) {
        const auto balances = fromLedger ? ledger::balancesFromLedger(company.db, 13)
                                         : ledger::balancesFromChart(company.db, 13);
        benchmark::DoNotOptimize(balances.size());
        if (fromLedger) {
            Currency total;
            for (const auto& b : balances)
                total += b.balance;
            if (!total.isZero())
                state.SkipWithError("the ledger does not add up to 0");
        }
    }
}

} // namespace

BENCHMARK(PostEntriesThroughTheWriter)
    ->ArgNames({"postgres", "entries"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(TrialBalance)
    ->ArgNames({"postgres", "gla"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
