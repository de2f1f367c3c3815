#include "bench/productfile.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/iv01_dm.h"
#include "inventory/iv01_pricechange.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::inventory::Tiv01_dm;
using orvel::inventory::Tiv01_priceChange;

namespace {

// The automatic price change over 10,000 products of one line code (three stock rows each),
// no manual slot: a new cost and two prices, each product locked, saved in its own
// transaction with its store rows, and unlocked. Statements and round trips a product.
void PriceChangeOfOneLine(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    bench::ProductFile file(postgres, 10000, 1);
    Connection system(file.system());
    RecordLocks locks(system, [](int) { return true; });
    Tiv01_dm dm(file.company(), locks, 1, QStringLiteral("ADMIN"), 1);
    dm.open();
    Tiv01_priceChange change(dm);
    change.open();
    if (change.chooseLineCode(QStringLiteral("L10")))
        state.SkipWithError("no product of line L10");
    change.setFormula(0, QStringLiteral("Z*1.01+1"));
    change.setFormula(1, QStringLiteral("Round(Z*1.333)"));
    change.setFormula(2, QStringLiteral("A*0.9"));
    bench::StatementMeter meter;
    for (auto _ : state) {
        meter.start();
        if (change.start().state != Tiv01_priceChange::Step::State::Finished ||
            change.savedCount() != 10000)
            state.SkipWithError("the run did not save every product");
        meter.stop();
    }
    meter.report(state, state.iterations() * 10000);
    dm.close();
}

} // namespace

BENCHMARK(PriceChangeOfOneLine)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
