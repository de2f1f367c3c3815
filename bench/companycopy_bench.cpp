#include "bench/productfile.h"
#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "system/companycopy.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

using bench::ProductFile;
using bench::withoutServer;

// A new company filled from a company of range(1) products (three stock rows each) and as
// many clients, every box ticked: the whole copy with its resets in one transaction. The new
// company's empty database is made again, untimed, before each copy.
void CopyCompany(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    const int rows = int(state.range(1));
    ProductFile file(postgres, rows);
    {
        Connection source(file.company());
        source.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "?) INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_ytd, "
                    "Cli_credit_limit) SELECT CAST(100000 + i AS TEXT), 'Client', 125.5, 900, "
                    "5000 FROM n",
                    {rows - 1});
    }
    QTemporaryDir data;
    const CompanyCopyPlace place{QString(bench::benchSqlFolder()).chopped(4), data.path(), 1};
    const QString target = companyConnectionString(file.system(), 701);
    CompanyCopyChoice choice;
    choice.source = 700;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        if (Connection::catalogExists(target))
            Connection::dropCatalog(target);
        {
            Connection maker(file.system());
            createDatabaseFromScripts(maker, bench::benchSqlFolder(), SchemaDatabase::AddedCompany,
                                      701);
        }
        Connection company(target);
        state.ResumeTiming();
        meter.start();
        copyCompanyData(company, 701, choice, place);
        meter.stop();
    }
    meter.report(state, state.iterations());
    Connection::dropCatalog(target);
}

} // namespace

BENCHMARK(CopyCompany)
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({0, 10})
    ->Args({1, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
