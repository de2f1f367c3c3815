/*
 * Times runInvoicingMonthEnd alone on a company filled for the purpose. Closing the month moves
 * the invoices away, so an iteration cannot reuse the data of the one before: it creates its
 * databases, fills them, runs the closing and drops them. The timer and the statement meter run
 * only around the closing itself. The result is then checked against the number of invoices and
 * lines that fillInvoices wrote.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "invoicing/monthend.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// The invoicing end of month over 10,000 current invoices of five lines (500 clients, 200
// products, 2,000 core-bank rows of which half settled), all dated in the month closed, beside
// 1,000 orders that stay. Arg 0 SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void fillInvoices(Connection& db, int invoices) {
    Transaction t(db);
    db.exec("UPDATE ctrl SET Ctrl_fa_period = 3, Ctrl_periods = 12, Ctrl_UpdateType = 0");
    const QDate day(2026, 3, 1);
    // Invoices take numbers 1 to 10000 and orders carry on from 10001 to 11000. The i % 28 below
    // keeps document dates between March 1 and March 28, inside the month closed, while due dates
    // run from March 31 to April 27.
    for (int i = 1; i <= invoices + 1000; ++i) {
        const bool order = i > invoices;
        const QString number = QString::number(i);
        // The fixed amounts agree with the five lines inserted below: 5 * 100 = 500, taxes of 5 *
        // 5 = 25 and 5 * 10 = 50, 575 in all. The sort key is the number padded on the left to ten
        // characters, so that as text 2 comes before 10.
        db.execPrepared(
            "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_Sort, Fahdr_client, Fahdr_date, "
            "Fahdr_du_date, Fahdr_slsm, Fahdr_shp_nom, Fahdr_shp_adr1, Fahdr_shp_city, "
            "Fahdr_shp_cp, Fahdr_terms, Fahdr_store, Fahdr_total, Fahdr_tax1, Fahdr_tax2, "
            "Fahdr_g_total, Fahdr_pmt1, Fahdr_user, Fahdr_stamp, Fahdr_memo, Fahdr_Updated) "
            "VALUES (?, ?, ?, ?, ?, ?, 'S1', 'Garage', '12 rue Principale', 'Montreal', "
            "'H2X 1Y4', 1, 1, 500, 25, 50, 575, 575, 'ADMIN', ?, 'Deliver at the back', 1)",
            {order ? "2" : "1", number, number.rightJustified(10),
             QStringLiteral("C%1").arg(i % 500), day.addDays(i % 28), day.addDays(30 + i % 28),
             day.addDays(i % 28)});
        for (int l = 0; l < 5; ++l)
            db.execPrepared(
                "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_desc, Fadet_kit, Fadet_core, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                "Fadet_discount, Fadet_sales_accnt, Fadet_cost_accnt, Fadet_cost, Fadet_total, "
                "Fadet_tax1, Fadet_tax2, Fadet_tax1_code, Fadet_tax2_code, Fadet_Sort) VALUES (?, "
                "?, 'AB ', ?, 'A product of the line', 0, 0, 2, 2, 50, 0, 4000, 5000, 60, 100, "
                "5, 10, 1, 1, ?)",
                {order ? "2" : "1", number, QString::number((i * 5 + l) % 200),
                 number.rightJustified(10)});
    }
    // Products 0, 50, 100 and 150 for each client. Three units are sold; an even p has all three
    // returned and is settled, an odd p has two returned and one still out.
    for (int c = 0; c < 500; ++c)
        for (int p = 0; p < 4; ++p)
            db.execPrepared("INSERT INTO facore (Facore_cli, Facore_line_code, Facore_item_code, "
                            "Facore_qty_sold, Facore_qty_ret) VALUES (?, 'AB ', ?, 3, ?)",
                            {QStringLiteral("C%1").arg(c), QString::number(p * 50), p % 2 ? 2 : 3});
    t.commit();
}

void InvoicingMonthEnd(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    constexpr int Invoices = 10000;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchDatabases databases(postgres, 1);
            Connection company(databases.company());
            company.open();
            fillInvoices(company, Invoices);
            state.ResumeTiming();
            meter.start();
            const invoicing::InvoicingMonthEndResult r =
                invoicing::runInvoicingMonthEnd(company, QDate(2026, 3, 31));
            meter.stop();
            state.PauseTiming();
            // Exactly 10,000 invoices and 50,000 lines must move. If the 1,000 orders went too,
            // the counts would be 11,000 and 55,000 and the run would be marked as failed.
            if (r.moved != Invoices || r.lines != Invoices * 5)
                state.SkipWithError("not every invoice moved");
            state.counters["coreRowsDropped"] = r.coreRowsDropped;
            company.close();
        } // the databases go while the clock stands still
        state.ResumeTiming();
    }
    meter.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations() * Invoices);
}

} // namespace

BENCHMARK(InvoicingMonthEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
