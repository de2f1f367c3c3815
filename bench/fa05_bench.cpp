/*
 * Measures how soon the document browser has rows, when it opens and when it searches serial
 * numbers. SQL series fill a SQLite company, and both benchmarks pass their action to one helper
 * that times it by hand and checks that the header list has fetched something. The search
 * benchmark opens the module before its timing starts.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "invoicing/fa05_dm.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// A company of 2,000 clients with `documents` invoices, orders and quotes of five lines each,
// every line with a serial number of its own (SQLite).
class BrowserCompany : public bench::BenchDatabases {
public:
    explicit BrowserCompany(int documents) : BenchDatabases(false, 705) {
        Connection db(company());
        Transaction t(db);
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_Inactive, Cli_currency) SELECT 'C' || "
                "i, 'Client ' || i, i % 50 = 0, 0 FROM n");
        // Numbers ending in 0 become type '2', those ending in 1 type '3' and the rest type '1'.
        // Dates cover 700 days, 2024-01-01 to 2025-11-30, and so precede the date given to the
        // module. Fahdr_Sort pads the number to ten digits, 42 becoming 0000000042, so that text
        // order equals numeric order.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                "Fahdr_store, Fahdr_shp_nom, Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, "
                "Fahdr_Sort) SELECT CASE WHEN i % 10 = 0 THEN '2' WHEN i % 10 = 1 THEN '3' ELSE "
                "'1' END, i, 'C' || (i % 2000 + 1), date('2024-01-01', '+' || (i % 700) || ' "
                "days'), 1, 'Ship ' || i, 100, 5, 9.98, 114.98, substr('0000000000' || i, -10) "
                "FROM n",
                {documents});
        // The unrestricted join gives each header five lines, with serials such as SN-123456-1.
        // Five lines of 20 add up to the header's 100.
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, Fadet_total, "
                "Fadet_cost, Fadet_Serial) SELECT h.Fahdr_doc, h.Fahdr_invoice, 'AB ', l.k, "
                "'Product', 1, 1, 20, 20, 12, 'SN-' || h.Fahdr_invoice || '-' || l.k FROM fahdr "
                "h, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION "
                "ALL SELECT 5) l");
        t.commit();
    }
};

// The time until the list has its first rows.
void firstRows(benchmark::State& state, Tfa05_dm& dm, const std::function<void()>& run,
               const char* counter) {
    // Kept outside the loop, so the counter reports the last pass, while the benchmark averages
    // the times set for each one.
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        run();
        if (dm.headers(false).fetchedCount() == 0) {
            state.SkipWithError("no rows");
            return;
        }
        seconds = double(timer.nsecsElapsed()) / 1e9;
        // UseManualTime takes the duration from this call, so each measured pass has to make it.
        state.SetIterationTime(seconds);
    }
    state.counters[counter] = seconds;
}

// Opening the document browser on 200,000 documents (1,000,000 lines): both lists read, the
// current one showing its first rows.
void DocumentBrowserOpening(benchmark::State& state) {
    BrowserCompany company(static_cast<int>(state.range(0)));
    Tfa05_dm dm(company.company());
    dm.setTypeWords({"Invoice", "Order", "Quote", "Recurring"});
    firstRows(
        state, dm, [&] { dm.open(QDate(2026, 1, 1), QStringLiteral("yyyy/mm/dd")); }, "opening_s");
}

// A serial-number search with CONTAINING over every line.
void DocumentBrowserSerialSearch(benchmark::State& state) {
    BrowserCompany company(static_cast<int>(state.range(0)));
    Tfa05_dm dm(company.company());
    dm.open(QDate(2026, 1, 1), QStringLiteral("yyyy/mm/dd"));
    firstRows(
        state, dm,
        [&] {
            // The stored serials begin with a capital SN, so this lower-case text finds rows only
            // if the comparison ignores case. It fits the five lines of document 123456 alone.
            if (!dm.search(false, FirstLineSearchField, 4, QStringLiteral("n-123456-"),
                           DocumentActivity::Active, QDate(2026, 1, 1),
                           QStringLiteral("yyyy/mm/dd")))
                state.SkipWithError("refused");
        },
        "search_s");
}

} // namespace

BENCHMARK(DocumentBrowserOpening)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(DocumentBrowserSerialSearch)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
