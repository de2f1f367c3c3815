/*
 * Times a report in three stages on SQLite and PostgreSQL: reading the rows, laying them out and
 * writing the PDF. OpenOrders fills the company with generated SQL and commits before the
 * benchmark opens its own connection to it. The inserts build their keys from the same formulas,
 * so suppliers, products and orders match without lookups, and a formula changed in one insert
 * must change in the others.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "purchasing/cf05_report.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// 500 suppliers, 5,000 products, 10,000 open orders of five lines each (50,000 lines, each
// ordered 10 and received 4).
struct OpenOrders {
    explicit OpenOrders(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT i FROM n");
        // The series starts at 0, so the bound is count - 1: a count of 500 yields 0 to 499.
        // QString::arg leaves a doubled percent sign as it is; the replace turns it into SQL's
        // modulo operator.
        const auto run = [&](const QString& sql, int count) {
            db.exec(QString(sql)
                        .arg(numbers.arg(count - 1))
                        .replace(QStringLiteral("%%"), QStringLiteral("%")));
        };
        db.exec("INSERT INTO ivmag (Ivmag_store_number) VALUES (1)");
        run("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) SELECT 'S' || "
            "CAST(1000 + i AS text), 'Supplier ' || CAST(i AS text), 0, 0 FROM (%1) AS c",
            500);
        run("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
            "Ivprod_inactive) SELECT 'L' || CAST(10 + i %% 50 AS text), CAST(100000 + i AS "
            "text), 'Product ' || CAST(i AS text), 0 FROM (%1) AS c",
            5000);
        run("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, Cfhdr_date, "
            "Cfhdr_total, Cfhdr_total_received, Cfhdr_store, Cfhdr_Sort) SELECT '2', CAST(10000 + "
            "i "
            "AS text), 'S' || CAST(1000 + i %% 500 AS text), '2026-03-01', 500, 200, 1, "
            "'00000' || CAST(10000 + i AS text) FROM (%1) AS c",
            10000);
        run("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
            "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, Cfdet_price, "
            "Cfdet_discount, Cfdet_total, Cfdet_ant_del_date, Cfdet_Sort) SELECT '2', CAST(10000 + "
            "i / 5 AS text), 'L' || CAST(10 + ((i * 7) %% 5000) %% 50 AS text), CAST(100000 + (i "
            "* 7) %% 5000 AS text), 'Product', 10, 4, 12.5, 0, 125, '2026-04-01', '00000' || "
            "CAST(10000 + i / 5 AS text) FROM (%1) AS c",
            50000);
        t.commit();
    }
    bench::BenchDatabases databases;
};

// The list by product over every open line: read and laid out, then written to PDF.
void OrdersToReceiveByProduct(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    OpenOrders books(postgres);
    Connection db(books.databases.company());
    QTemporaryDir dir;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto rows =
            toReceiveRows(db, {ToReceiveOrder::Product}, CurrencyRates::fromCompany(1, 1, 1, 1),
                          QStringLiteral("Non-Stock"));
        // restart() returns the milliseconds so far and starts the next stage, so layout_ms also
        // covers building and preparing the form.
        const qint64 read = timer.restart();
        Tcf05_qrfrm form(ToReceiveOrder::Product);
        // The form gets a bare pointer; rows is declared before the form and therefore outlives
        // it.
        form.setSource(rows.get());
        form.prepare("Company", "ADMIN", 0);
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        const qint64 layout = timer.restart();
        report::writePdf(doc, dir.filePath(QStringLiteral("cf05.pdf")));
        state.counters["read_ms"] = double(read);
        state.counters["layout_ms"] = double(layout);
        state.counters["pdf_ms"] = double(timer.elapsed());
        state.counters["pages"] = double(doc.pageCount());
        if (rows->rowCount() != 50000)
            state.SkipWithError("unexpected number of lines");
    }
}

} // namespace

// Wall time is used because a PostgreSQL server works in its own process, which this program's CPU
// time would leave out.
BENCHMARK_CAPTURE(OrdersToReceiveByProduct, SQLite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(OrdersToReceiveByProduct, PostgreSQL, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
