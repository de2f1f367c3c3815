#include "bench/productfile.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/iv01_dm.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::inventory::StoreListRow;
using orvel::inventory::Tiv01_dm;

namespace {

using bench::ProductFile;
using bench::withoutServer;

// The product screen's first activation: the data module opens on 100,000 products with
// 300,000 stock rows.
void OpenProductFile(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    ProductFile file(postgres, 100000);
    Connection system(file.system());
    RecordLocks locks(system, [](int) { return true; });
    for (auto _ : state) {
        Tiv01_dm dm(file.company(), locks, 1, QStringLiteral("ADMIN"), 1);
        dm.open();
        benchmark::DoNotOptimize(dm.storeList());
        dm.close();
    }
}

// One product found by its key, edited (a planning column of a stock row) and saved; with
// range(1) 1 only the save is timed (finding the product and taking its lock are not).
void SaveOneProduct(benchmark::State& state) {
    const bool onlySave = state.range(1) != 0;
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    ProductFile file(postgres, 100000);
    Connection system(file.system());
    RecordLocks locks(system, [](int) { return true; });
    Tiv01_dm dm(file.company(), locks, 1, QStringLiteral("ADMIN"), 1);
    dm.open();
    int minimum = 0;
    for (auto _ : state) {
        if (onlySave)
            state.PauseTiming();
        if (!dm.locateProduct(QStringLiteral("L35150025")) || dm.startEdit())
            state.SkipWithError("the product cannot be edited");
        StoreListRow row = dm.storeList().value(1);
        row.minimum = ++minimum;
        dm.setStoreRow(1, row);
        dm.Table1().setValue(QStringLiteral("Ivprod_desc_1"),
                             QStringLiteral("Saved %1").arg(minimum));
        if (onlySave)
            state.ResumeTiming();
        if (dm.save())
            state.SkipWithError("the save was refused");
    }
}

} // namespace

BENCHMARK(OpenProductFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveOneProduct)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
