/*
 * Times the rebuilding of sales statistics from invoices spread over the archive and current
 * tables, and checks that the right number of lines was counted. The books are filled and
 * committed once in a block of their own, whose connection is gone before measuring starts. Each
 * iteration then opens a new connection and rebuilds from the same invoices. Because the generated
 * data is fixed by formulas, the expected line count is a constant that must change with them.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "repair/repair_dm.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::bench::BenchDatabases;

namespace {

const char* const Months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};

// The sales statistics rebuilt from 100,000 invoice lines: 15,000 archived invoices of 4 lines
// and 10,000 current invoices of 4 lines (with 2,000 order lines that do not count), 2,000
// clients (one in four in a foreign currency), 20 salesreps, 5 stores, 5,000 products in 50
// line codes; statements and round trips a rebuild; on SQLite (arg 0) or PostgreSQL (arg 1,
// ORVEL_BENCH_PG).
void RebuildSalesStatisticsOf100000Lines(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    BenchDatabases books(postgres, 840);
    {
        Connection db(books.company());
        Transaction t(db);
        // Currency 2 is the one with a rate other than 1, and every fourth client below is given
        // it.
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_periods, Ctrl_curr1_rate, "
                "Ctrl_curr2_rate, Ctrl_curr3_rate, Ctrl_curr4_rate) VALUES (1, 12, 1, 1.25, 1, "
                "1)");
        for (int m = 1; m <= 12; ++m)
            db.execPrepared("INSERT INTO Periods (Period_no, Period_mth, MonthNum) VALUES (?, ?, "
                            "?)",
                            {m, QString::fromLatin1(Months[m - 1]), m});
        for (int c = 0; c < 2000; ++c)
            db.execPrepared("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES (?, ?, ?)",
                            {QStringLiteral("C%1").arg(c), QStringLiteral("Client %1").arg(c),
                             c % 4 == 0 ? 2 : 0});
        int invoice = 0;
        // One counter numbers both kinds, so archived invoices are 1 to 15,000 and current ones
        // 15,001 to 25,000. The other header fields follow from the number: invoice 2003 goes to
        // client C3, salesrep S3 and store 4.
        auto addInvoice = [&](bool archived, const QString& doc) {
            const QString n = QString::number(++invoice);
            // Offsets of 0 to 699 days give dates from 1 January 2025 to 1 December 2026, none
            // before the start date passed to the rebuild.
            const QDate date = QDate(2025, 1, 1).addDays(invoice % 700);
            const QString client = QStringLiteral("C%1").arg(invoice % 2000);
            const QString rep = QStringLiteral("S%1").arg(invoice % 20);
            const int store = 1 + invoice % 5;
            // Both statements take their values in the same order, so one list serves either
            // table.
            db.execPrepared(archived ? "INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, "
                                       "Fahdra_client, Fahdra_date, Fahdra_slsm, Fahdra_store) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"
                                     : "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, "
                                       "Fahdr_client, Fahdr_date, Fahdr_slsm, Fahdr_store) "
                                       "VALUES (?, ?, ?, ?, ?, ?)",
                            {doc, n, client, date, rep, store});
            for (int l = 0; l < 4; ++l) {
                // Invoice 1 gets products 7, 20, 33 and 46. The line code comes from the product
                // number alone, so a product keeps the same code on all its invoices. Amounts grow
                // with the quantity: the third line ships 3 for 37.02 at a cost of 22.50.
                const int product = (invoice * 7 + l * 13) % 5000;
                db.execPrepared(
                    archived ? "INSERT INTO fadeta (Fadeta_doc, Fadeta_invoice, "
                               "Fadeta_line_code, Fadeta_item_code, Fadeta_total, Fadeta_cost, "
                               "Fadeta_qty_ship, Fadeta_core, Fadeta_kit) VALUES (?, ?, ?, ?, ?, "
                               "?, ?, 0, 0)"
                             : "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                               "Fadet_item_code, Fadet_total, Fadet_cost, Fadet_qty_ship, "
                               "Fadet_core, Fadet_kit) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)",
                    {doc, n, QStringLiteral("L%1").arg(product % 50, 2, 10, QLatin1Char('0')),
                     QStringLiteral("P%1").arg(product), 12.34 * (1 + l), 7.5 * (1 + l),
                     1 + l});
            }
        };
        for (int i = 0; i < 15000; ++i)
            addInvoice(true, QStringLiteral("1"));
        // i restarts at 0 here, so 500 of the 10,000 documents are orders of type 2.
        for (int i = 0; i < 10000; ++i)
            addInvoice(false, i % 20 == 0 ? QStringLiteral("2") : QStringLiteral("1"));
        t.commit();
    }
    bench::StatementMeter meter;
    for (auto _ : state) {
        Connection db(books.company());
        repair::Trepair_dm dm(db, 0);
        QElapsedTimer timer;
        timer.start();
        meter.start();
        const repair::StatisticsOutcome outcome = dm.rebuildSalesStatistics(QDate(2025, 1, 1));
        meter.stop();
        // Covers the rebuild alone, whereas the benchmark's own time also includes making the
        // connection and counting the rows below.
        state.counters["seconds"] = double(timer.elapsed()) / 1000.0;
        state.counters["lines"] = outcome.lines;
        state.counters["rows"] = db.scalar("SELECT COUNT(*) FROM svstatcp").toDouble();
        // 15,000 * 4 archived lines plus (10,000 - 500) * 4 current ones make 60,000 + 38,000 =
        // 98,000. Counting the orders too would give 100,000.
        if (outcome.lines != 98000)
            state.SkipWithError("not every invoice line was counted");
    }
    meter.report(state, state.iterations());
}

} // namespace

BENCHMARK(RebuildSalesStatisticsOf100000Lines)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
