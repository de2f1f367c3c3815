#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/iv01_dm.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::bench::withoutServer;
using orvel::inventory::StoreListRow;
using orvel::inventory::Tiv01_dm;

namespace {

// An installation of its own with a product file of `products` products, three stock rows
// each: in a temporary folder (SQLite) or in schemas of the PostgreSQL database named by
// ORVEL_BENCH_PG (dropped again afterwards).
class ProductFile {
public:
    ProductFile(bool postgres, int products) : m_databases(postgres, 700) {
        Connection db(m_databases.company());
        Transaction t(db);
        db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (1000, 'Sales')");
        for (int store : {1, 2, 3})
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (?, 1000)",
                    {store});
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_price1) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 1000, 1000, 0, 0, 9.95 FROM n",
                {products - 1});
        db.exec(
            "INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_min, "
            "Ivinv_ytd_sold) SELECT p.Ivprod_line_code, p.Ivprod_item_code, m.Ivmag_store_number, "
            "0, 0 FROM ivprod p CROSS JOIN ivmag m");
        t.commit();
    }
    const QString& system() const { return m_databases.system(); }
    const QString& company() const { return m_databases.company(); }

private:
    bench::BenchDatabases m_databases;
};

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
