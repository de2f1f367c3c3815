/*
 * Times the inventory inquiry in two situations: filling its list and reading the current row, and
 * stepping through the rows with their details and statistics. A shared fixture takes the stock
 * rows of the product file and derives statistics and history rows from them. Each benchmark
 * builds that fixture and opens the module before its timed loop.
 */
#include "bench/productfile.h"
#include "inventory/iv04_dm.h"

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// The inventory inquiry over 100,000 stock rows (33,334 products in three stores), with a
// kit row, statistics, orders, serials and history for every product of line L10.
// range(0): 1 on PostgreSQL.
struct InquiryFile {
    explicit InquiryFile(bool postgres) : products(postgres, 33334) {
        Connection db(products.company());
        Transaction t(db);
        // The inserts that select from ivinv take their keys from its stock rows, so the product
        // file must have filled that table first; as a member it is constructed before this body
        // runs.
        db.exec("INSERT INTO svstatmp (Svstatmp_store, Svstatmp_line_code, Svstatmp_item_code, "
                "Svstatmp_Qty1) SELECT Ivinv_store, Ivinv_Line_Code, Ivinv_item_code, 3 FROM "
                "ivinv");
        db.exec("INSERT INTO sastatmp (Store, Line_code, Item_code, Qty1) SELECT Ivinv_store, "
                "Ivinv_Line_Code, Ivinv_item_code, 5 FROM ivinv");
        db.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store) SELECT "
                "'R1', '2026-01-05', Ivinv_Line_Code, Ivinv_item_code, 4, 2, 4, Ivinv_store FROM "
                "ivinv");
        // The history lines above carry reference R1 and the store of their stock row, so one
        // header per store, with the same reference and date, matches them.
        db.exec("INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, Ivtrxh_type, "
                "Ivtrxh_TypeCode) VALUES ('R1', '2026-01-05', 1, 'Reception', 1), ('R1', "
                "'2026-01-05', 2, 'Reception', 1), ('R1', '2026-01-05', 3, 'Reception', 1)");
        t.commit();
    }
    bench::ProductFile products;
};

void InventoryInquiryOpensItsList(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    InquiryFile file(postgres);
    inventory::Tiv04_dm dm(file.products.company());
    dm.open();
    inventory::StockFilter all;
    all.value.clear();
    for (auto _ : state) {
        if (!dm.refresh(all, QStringLiteral("yyyy/MM/dd"))) {
            state.SkipWithError("refused");
            break;
        }
        dm.readCurrent();
        benchmark::DoNotOptimize(dm.list().fetchedCount());
    }
}

void InventoryInquiryMovesTheCursor(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    InquiryFile file(postgres);
    inventory::Tiv04_dm dm(file.products.company());
    dm.open();
    inventory::StockFilter all;
    // Filled before the loop, so the passes measure moving and reading without another refresh.
    dm.refresh(all, QStringLiteral("yyyy/MM/dd"));
    for (auto _ : state) {
        dm.list().next();
        // Wraps to the first row at the end, so the number of passes may exceed the number of
        // rows.
        if (dm.list().eof())
            dm.list().first();
        dm.readCurrent();
        benchmark::DoNotOptimize(dm.salesStatistics(false));
        benchmark::DoNotOptimize(dm.purchaseStatistics(false));
    }
}

} // namespace

// No iteration count is fixed, so the library may call the function several times while it looks
// for one, building the fixture again on each call.
BENCHMARK(InventoryInquiryOpensItsList)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(InventoryInquiryMovesTheCursor)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
