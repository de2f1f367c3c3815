/*
 * Measures how fast purchase orders are posted and how many statements each one takes.
 * PurchasingCompany creates the products and their stock rows; the benchmark then builds each
 * order outside the timing and passes it to one posting object that lives for the whole run. Locks
 * go through the system connection, the orders through the company's.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "purchasing/purchaseorders.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::purchasing;
using orvel::bench::withoutServer;

namespace {

// A company with 10,000 products of one supplier stocked in two stores.
class PurchasingCompany : public bench::BenchDatabases {
public:
    explicit PurchasingCompany(bool postgres) : BenchDatabases(postgres, 709) {
        Connection db(company());
        Transaction t(db);
        for (int store : {1, 2})
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (?, 1000)",
                    {store});
        db.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (1000)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sup1, Ivprod_kit, Ivprod_inactive, Ivprod_std_cost, Ivprod_price_unit) "
                "SELECT 'L' || CAST(i % 50 + 10 AS TEXT), CAST(100000 + i AS TEXT), 'Product', "
                "'S1', 0, 0, 2.0, 0 FROM n");
        // The cross join pairs every product with both stores, giving 20,000 stock rows; it needs
        // the stores and products inserted before it.
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                "Ivinv_on_order, Ivinv_mth_purch, Ivinv_ytd_purch) SELECT p.Ivprod_line_code, "
                "p.Ivprod_item_code, m.Ivmag_store_number, 0, 0, 0 FROM ivprod p CROSS JOIN "
                "ivmag m");
        t.commit();
    }
};

// New ten-line orders posted one after the other, one transaction each: the number, the
// header, the lines, the stock rows and the open-order keys.
void PostPurchaseOrders(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    PurchasingCompany company(postgres);
    Connection system(company.system());
    Connection db(company.company());
    RecordLocks locks(system, [](int) { return true; });
    PurchaseOrderPosting posting(db, locks, 1);
    int round = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        // Building the order is kept out of the time, and the meter likewise runs only around the
        // posting call.
        state.PauseTiming();
        PurchaseOrder o;
        o.supplier = QStringLiteral("S1");
        o.date = o.dateReq = o.dateProm = QDate(2026, 3, 12);
        o.store = 1;
        ++round;
        for (int i = 0; i < 10; ++i) {
            const int n = (round * 10 + i * 37) % 10000;
            PurchaseOrderLine l;
            l.line = i + 1;
            l.lineCode = QStringLiteral("L%1").arg(n % 50 + 10);
            l.itemCode = QString::number(100000 + n);
            l.description = QStringLiteral("Product");
            l.qtyOrder = 5;
            l.price = 2.0;
            l.total = 10.0;
            o.lines << l;
        }
        state.ResumeTiming();
        meter.start();
        posting.PostPurchaseOrder(o);
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()));
    // kIsRate divides the count by the measured seconds: 10,000 orders in 20 s show as 500 per
    // second.
    state.counters["orders"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// The fixed iteration count makes both databases post the same number of orders, so their tables
// grow alike during the run.
BENCHMARK(PostPurchaseOrders)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10000)
    ->UseRealTime();
