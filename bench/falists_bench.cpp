/*
 * Measures two invoicing lists on SQLite and PostgreSQL: invoice lines laid out as pages, and the
 * allocation of back orders with the rows of its report. Both build the same books before timing,
 * with SQL series instead of row-by-row inserts. Inside the loop a stopwatch is restarted between
 * steps, so that each step has a counter of its own, and row counts are compared with the known
 * size of the books.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "invoicing/fa06_dm.h"
#include "invoicing/fa06_report.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// 2,000 clients, 1,000 products with 20 on hand each in store 1; 10,000 invoices and 5,000
// orders of five lines each (50,000 invoice lines, 25,000 order lines over a month of dates).
struct DocumentBooks {
    explicit DocumentBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        // The series starts at 0 and includes its bound, so a bound of 1999 gives 2,000 rows.
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT i FROM n");
        db.exec(QStringLiteral("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive, Cli_currency) "
                               "SELECT 'C' || CAST(10000 + i AS text), 'Client ' || "
                               "CAST(i AS text), 0, 0 FROM (%1) AS c")
                    .arg(numbers.arg(1999)));
        db.exec(QStringLiteral("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, "
                               "Ivprod_desc_1, Ivprod_serial_no, Ivprod_inactive) SELECT 'AB ', "
                               "CAST(1000 + i AS text), 'Part', 0, 0 FROM (%1) AS c")
                    .arg(numbers.arg(999)));
        db.exec(QStringLiteral("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                               "Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5) "
                               "SELECT 'AB ', CAST(1000 + i AS text), 1, 20, 0, 0, 0, 0 FROM "
                               "(%1) AS c")
                    .arg(numbers.arg(999)));
        // Headers: 0-9999 invoices, 10000-14999 orders.
        db.exec(QStringLiteral("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, "
                               "Fahdr_date, Fahdr_store) SELECT CASE WHEN i < 10000 THEN '1' "
                               "ELSE '2' END, CAST(100000 + i AS text), 'C' || CAST(10000 + "
                               "i %% 2000 AS text), ?, 1 FROM (%1) AS c")
                    .arg(numbers.arg(14999))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")),
                {QDate(2026, 3, 1)});
        // Headers whose number leaves 0 after division by 28 keep March 1, and the others move on
        // by their remainder: 100000 leaves 12 and gets March 13. The dates thus fill March 1 to
        // 28.
        for (int d = 1; d < 28; ++d)
            db.exec("UPDATE fahdr SET Fahdr_date = ? WHERE CAST(CAST(Fahdr_invoice AS text) AS "
                    "integer) % 28 = ?",
                    {QDate(2026, 3, 1).addDays(d), d});
        db.exec(QStringLiteral(
                    "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                    "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                    "Fadet_discount, Fadet_total, Fadet_cost, CanBeInvoiced, OnHand) SELECT "
                    "CASE WHEN i < 50000 THEN '1' ELSE '2' END, CAST(100000 + i / 5 AS text), "
                    "'AB ', CAST(1000 + (i * 7) %% 1000 AS text), 'Part', 1 + i %% 4, 1, 10, 5, "
                    "10, 4, 0, 0 FROM (%1) AS c")
                    .arg(numbers.arg(74999))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")));
        t.commit();
    }
    bench::BenchDatabases databases;
};

// The line list of every invoice line: the rows read, filtered and sorted, then laid out.
void DocumentLineList(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    DocumentBooks books(postgres);
    Connection db(books.databases.company());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Only the store is set; the other defaults must select the invoice lines alone, or the
        // count checked below would not be 50,000.
        LineListSelection s;
        s.store = 1;
        const auto lines = documentLines(db, s, CurrencyRates::fromCompany(1, 1, 1, 1));
        auto rows = documentLineRows(lines);
        // restart returns the milliseconds so far and begins again from zero, so layout_ms
        // includes creating and preparing the form.
        const qint64 read = timer.restart();
        Tfa06_qrfrm form;
        // The form gets a plain pointer while rows keeps ownership, so rows has to live until the
        // pages are generated.
        form.setSource(rows.get());
        form.prepare("Company", "ADMIN", "invoice", 0);
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        state.counters["read_ms"] = double(read);
        state.counters["layout_ms"] = double(timer.elapsed());
        state.counters["pages"] = double(doc.pageCount());
        if (lines.size() != 50000)
            state.SkipWithError("unexpected number of lines");
    }
}

// The back-order allocation over the 25,000 order lines, then the report's rows; the second
// run also clears the marks of the first.
void BackOrderAllocation(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    // The books are built once for both passes, so the second allocation starts from what the
    // first left in the database.
    DocumentBooks books(postgres);
    Connection db(books.databases.company());
    bench::StatementMeter meter;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        meter.start();
        const BackOrderOutcome outcome = allocateBackOrders(db, {});
        // Stopped here so that the statements behind the report rows stay out of the meter's
        // figures.
        meter.stop();
        const qint64 allocation = timer.restart();
        const auto lines = backOrderLines(db);
        state.counters["allocate_ms"] = double(allocation);
        state.counters["report_rows_ms"] = double(timer.elapsed());
        state.counters["allocated"] = double(outcome.allocated);
        // Each order line must be a candidate on both passes, and the report must hold one row per
        // allocated line. The counters above are overwritten, so those shown come from the last
        // pass.
        if (outcome.candidates != 25000 || int(lines.size()) != outcome.allocated)
            state.SkipWithError("unexpected number of order lines");
    }
    meter.report(state, static_cast<qint64>(state.iterations()));
}

} // namespace

BENCHMARK_CAPTURE(DocumentLineList, SQLite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(DocumentLineList, PostgreSQL, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BackOrderAllocation, SQLite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BackOrderAllocation, PostgreSQL, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
