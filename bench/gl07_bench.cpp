#include "bench/benchbooks.h"
#include "bench/ledgercompany.h"
#include "ledger/gl07_dm.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// The account inquiry showing one account of 20,000 ledger lines in a company of 300,000:
// the account list filtered on the account, its lines (the rows a grid shows first) and its
// budgets. range(0): 1 on PostgreSQL; range(1): 1 reads every line of the account as a grid
// scrolled to the end does.
void InquiryShowsAnAccount(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const bool allLines = state.range(1) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    bench::LedgerCompany company(postgres, 820);
    {
        Transaction t(company.db);
        // Account 1000 takes every 15th line; the others share the rest.
        company.db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
            "INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
            "Gla_amount, Gla_type, Gla_desc) "
            "SELECT CASE WHEN i % 15 = 0 THEN 1000 ELSE 1001 + i % 49 END, i % 12 + 1, 1, "
            "'2026-01-15', 'R' || CAST(i AS TEXT), (i % 997 + 1) * 1.25, 'T', 'Line' FROM n");
        bench::addPeriodsOf2026(company.db);
        t.commit();
    }
    ledger::Tgl07_dm dm(company.connectionString());
    dm.open(QStringLiteral("Dollar"));
    ledger::AccountFilter filter;
    filter.activity = ledger::AccountFilter::Activity::All;
    filter.value = QStringLiteral("1000");
    for (auto _ : state) {
        if (dm.queryAccounts(filter) != ledger::QueryOutcome::Shown) {
            state.SkipWithError("refused");
            break;
        }
        const int rows = allLines ? dm.lines().recordCount() : dm.lines().fetchedCount();
        if (allLines && rows != 20000)
            state.SkipWithError("wrong number of lines");
        benchmark::DoNotOptimize(rows);
    }
}

} // namespace

BENCHMARK(InquiryShowsAnAccount)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
