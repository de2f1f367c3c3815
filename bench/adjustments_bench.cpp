/*
 * Measures the posting of stock adjustments in a company that already holds a large stock and a
 * long history. The tables are filled before timing starts; each iteration then builds a new batch
 * with the clock paused and times its posting. The batches find their products because the set-up
 * and the batch derive line and item codes from the same number. One company serves all the
 * iterations, so a posting works on the rows left by the ones before it.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/adjustments.h"
#include "inventory/movements.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::inventory;
using orvel::bench::withoutServer;

namespace {

// A company with 50,000 products stocked in two stores (100,000 stock rows) and 500,000
// history lines.
class StockedCompany : public bench::BenchDatabases {
public:
    explicit StockedCompany(bool postgres) : BenchDatabases(postgres, 701) {
        Connection db(company());
        Transaction t(db);
        for (int store : {1, 2})
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (?, 1000)",
                    {store});
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1) SELECT 'L' || "
                "CAST(i % 50 + 10 AS TEXT), CAST(100000 + i AS TEXT), 'Product', 1000, 1000, 0, "
                "0, 0, 2.0, 9.95 FROM n");
        // Stores and products must both be in before this cross join, which makes one stock row
        // per pair.
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                "Ivinv_cost1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5) SELECT "
                "p.Ivprod_line_code, p.Ivprod_item_code, m.Ivmag_store_number, 100, 2.5, 0, 0, "
                "0, 0 FROM ivprod p CROSS JOIN ivmag m");
        // The store follows the parity of i and 50,000 is even, so the ten lines of a product all
        // fall in one store: item 101037 has its history in store 2.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499999) "
                "INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store, "
                "Ivtrxd_desc, Ivtrxd_selling) SELECT 'OLD' || CAST(i / 1000 AS TEXT), "
                "CAST('2025-06-01' AS DATE), 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i % 50000 AS TEXT), 1, 2.5, 100, i % 2 + 1, 'Product', 9.95 FROM n");
        t.commit();
    }
};

// One adjustment batch of 1,000 lines (1,000 products of store 1) posted: waiting for the
// products' locks, the checks, the stock rows, the history, in one transaction.
void PostAdjustmentBatch(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    StockedCompany company(postgres);
    // Declared after the company, so the connections are destroyed before its destructor drops the
    // databases.
    Connection system(company.system());
    Connection db(company.company());
    RecordLocks locks(system, [](int) { return true; });
    AdjustmentPosting posting(db, locks, 1);
    int round = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        AdjustmentBatch b;
        b.reference = QStringLiteral("B%1").arg(++round);
        b.date = QDate(2026, 3, 12);
        b.type = MovementType::Adjustment;
        b.typeText = movementTypeText(b.type, 1);
        b.store = 1;
        for (int i = 0; i < 1000; ++i) {
            // Steps of 37 keep the products of a batch distinct, since 999 * 37 = 36,963 stays
            // below 50,000. In round 1, i = 1 gives n = 1037, which is line L47, item 101037.
            const int n = (round * 1000 + i * 37) % 50000;
            AdjustmentLine l;
            l.seq = i + 1;
            l.lineCode = QStringLiteral("L%1").arg(n % 50 + 10);
            l.itemCode = QString::number(100000 + n);
            l.qty = 1;
            l.cost = Currency::fromDouble(2.75);
            b.lines << l;
        }
        state.ResumeTiming();
        meter.start();
        if (posting.post(b))
            state.SkipWithError("the batch was refused");
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()));
}

} // namespace

// The argument chooses SQLite (0) or PostgreSQL (1). With a fixed count the library need not call
// the function again to find one, which would build the whole company each time.
BENCHMARK(PostAdjustmentBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
