/*
 * Times one run of automatic purchase ordering over a company where every product needs ordering.
 * The set-up writes stores, suppliers, products and stock in one transaction on a connection that
 * is gone before the measured ones open. The run is described once, outside the loop, and its
 * outcome is checked after the timing, both by the orders returned and by the detail lines in the
 * database.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "purchasing/autopurchaseorders.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::purchasing;
using orvel::bench::withoutServer;

namespace {

// Automatic orders for 5 suppliers over 20,000 active products stocked in store 1, every one
// short of its minimum: one run writes five orders of 4,000 lines each, in one transaction.
void RunAutomaticOrders(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 712);
    {
        {
            // Lives in this inner block only, so the set-up connection ends before the benchmark
            // opens its own.
            Connection db(databases.company());
            Transaction t(db);
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (1, 1000)");
            db.exec("INSERT INTO ivctrl (Ivctrl_po_number, Ivctrl_fifo) VALUES (1000, 1)");
            for (int s = 1; s <= 5; ++s)
                db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) VALUES "
                        "(?, 'Supplier', 0, 0)",
                        {QStringLiteral("S%1").arg(s)});
            // The supplier follows i % 5, giving each of the five 4,000 products, and must match a
            // code inserted above. Product i = 7 is line L17, item 100007, supplier S3.
            db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "19999) INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, "
                    "Ivprod_desc_1, Ivprod_sup1, Ivprod_kit, Ivprod_inactive, Ivprod_serial_no, "
                    "Ivprod_std_cost, Ivprod_price_unit) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                    "CAST(100000 + i AS TEXT), 'Product', 'S' || CAST(i % 5 + 1 AS TEXT), 0, 0, "
                    "0, 2.0, 0 FROM n");
            // Each product has 2 on hand and nothing on order against a minimum of 10 and a
            // maximum of 20, which is what makes it short.
            db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                    "Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, "
                    "Ivinv_on_order, Ivinv_cli_order, Ivinv_min, Ivinv_max, Ivinv_min_order, "
                    "Ivinv_lead_days, Ivinv_mth_purch, Ivinv_ytd_purch) SELECT "
                    "Ivprod_line_code, Ivprod_item_code, 1, 2, 0, 0, 0, 0, 1.5, 0, 0, 10, 20, 0, "
                    "3, 0, 0 FROM ivprod");
            t.commit();
        }
        Connection system(databases.system());
        Connection db(databases.company());
        RecordLocks locks(system, [](int) { return true; });
        AutomaticPurchaseOrders orders(db, system, locks, 1);
        AutoOrderRun run;
        run.store = 1;
        run.date = QDate(2026, 5, 4);
        run.company = "1";
        // Takes both dates of each supplier from run.date, which must therefore be set first.
        for (int s = 1; s <= 5; ++s)
            run.suppliers << AutoOrderSupplier{QStringLiteral("S%1").arg(s), 0, run.date, run.date};
        QList<CreatedOrder> created;
        bench::StatementMeter meter;
        for (auto _ : state) {
            meter.start();
            created = orders.run(run);
            meter.stop();
        }
        meter.report(state, static_cast<qint64>(state.iterations()));
        // The count covers the whole table, so the expected 20,000 holds for a single iteration.
        if (created.size() != 5 || db.scalar("SELECT COUNT(*) FROM cfdet").toInt() != 20000)
            state.SkipWithError("the run did not order every product");
    }
}

} // namespace

BENCHMARK(RunAutomaticOrders)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
