/*
 * Times two store-wide procedures, the count update and the month end, on a company whose stock
 * rows and history are seeded in bulk. Both benchmarks hand a lambda to one shared runner, which
 * makes the databases, connections and locks with the clock paused, then times and meters the
 * lambda alone between the meter's start and stop. Each iteration gets a new company, because a
 * procedure that has already run would leave different data for the next one.
 */
#include "bench/benchdatabases.h"
#include "bench/productfile.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/monthend.h"
#include "inventory/physicalcount.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::inventory;
using orvel::bench::withoutServer;

namespace {

// The product file with 33,334 products in three stores (100,002 stock rows), layers and
// counts on every row, and 500,000 history lines (with their 500 headers) over March: half of
// them dated from the 5th, the day of the count.
class CountedCompany : public bench::ProductFile {
public:
    explicit CountedCompany(bool postgres) : ProductFile(postgres, 33334) {
        Connection db(company());
        Transaction t(db);
        // There is no WHERE, so every stock row gets the same figures, with qty1 at 10 and
        // physical1 at 12: no row is already in agreement.
        db.exec("UPDATE ivinv SET Ivinv_qty1 = 10, Ivinv_cost1 = 2.5, Ivinv_qty2 = 0, Ivinv_qty3 "
                "= 0, Ivinv_qty4 = 0, Ivinv_qty5 = 4, Ivinv_cost5 = 2, Ivinv_physical1 = 12, "
                "Ivinv_bin = 'B' || Ivinv_item_code");
        // Each day of March 1 to 10: 50 movements of 1,000 lines, the date bound.
        for (int day = 0; day < 10; ++day) {
            const QDate date = QDate(2026, 3, 1).addDays(day);
            // The references run from R3-0 to R3-49 for day 3; the detail lines below rebuild the
            // same text to belong to these headers.
            db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
                    "INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, "
                    "Ivtrxh_type, Ivtrxh_TypeCode) SELECT 'R' || CAST(? AS TEXT) || '-' || "
                    "CAST(i AS TEXT), ?, 1, 'Sale', i % 4 + 1 FROM n",
                    {day, date});
            // Integer division puts 1,000 lines under each header: on day 3, i = 12345 goes to
            // R3-12. The product number runs on from day to day and wraps at 33,334, and the line
            // code is derived from that wrapped number. Day 1 with i = 0 gives 50000 % 33334 =
            // 16666, so item 116666 in line L26. The day's offset is bound twice because both
            // codes need it.
            db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "49999) INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                    "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store, "
                    "Ivtrxd_desc, Ivtrxd_selling) SELECT 'R' || CAST(? AS TEXT) || '-' || "
                    "CAST(i / 1000 AS TEXT), ?, 'L' || CAST((? + i) % 33334 % 50 + 10 AS TEXT), "
                    "CAST(100000 + (? + i) % 33334 AS TEXT), 1, 2.5, 10, i % 3 + 1, 'Product', "
                    "9.95 FROM n",
                    {day, date, day * 50000, day * 50000});
        }
        t.commit();
    }
};

// Runs `procedure` (timed) on a fresh counted company per iteration.
template <class Procedure> void onCountedCompany(benchmark::State& state, Procedure procedure) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        // The order of these locals matters: they are destroyed in reverse, so the locks and both
        // connections go before the databases they use.
        CountedCompany company(postgres);
        Connection system(company.system());
        Connection db(company.company());
        RecordLocks locks(system, [](int) { return true; });
        state.ResumeTiming();
        meter.start();
        procedure(db, locks);
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()));
}

void CountUpdateAllStores(benchmark::State& state) {
    onCountedCompany(state, [&state](Connection& db, RecordLocks& locks) {
        CountUpdateOptions o;
        o.considerTransactions = true;
        o.fromDate = QDate(2026, 3, 5);
        CountUpdateResult r;
        // A true result means that the run was refused; the figures come back through r.
        if (CountUpdate(db, locks, 1).run(o, &r))
            state.SkipWithError("refused");
        state.counters["rows"] = r.rows;
    });
}

void MonthEndAllStores(benchmark::State& state) {
    onCountedCompany(state, [&state](Connection& db, RecordLocks& locks) {
        MonthEndResult r;
        if (MonthEnd(db, locks, 1).run(QDate(2026, 3, 5), &r))
            state.SkipWithError("refused");
        state.counters["rows"] = r.stockRows;
        state.counters["purged"] = r.purgedHistory;
    });
}

} // namespace

BENCHMARK(CountUpdateAllStores)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MonthEndAllStores)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
