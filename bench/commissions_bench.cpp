/*
 * Seeds a fresh company database for each iteration, then times two stages that share one work
 * table: the commission lines are gathered and built into it, then its rows are read back, loaded
 * into the report and laid out in pages. Seeding, creating the table and checking the row count
 * stay outside the benchmark clock. The statement meter spans both stages, while one elapsed
 * timer, restarted between them, splits the time into the two averaged counters.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "invoicing/fa13_dm.h"
#include "invoicing/fa13_report.h"
#include "report/engine.h"

#include <QDate>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// The "Client" commissions run over 10,000 current invoices of five lines (50,000 lines, 50
// salesreps, 2,000 clients, a fifth of them billed in currency 2): the work table built, then
// the report laid out; statements and round trips a run. Arg 0 SQLite, 1 PostgreSQL
// (ORVEL_BENCH_PG).
void fillCommissionInvoices(Connection& db, int invoices) {
    // One transaction holds more than 62,000 inserts, so the seeding does not pay for a commit on
    // each row.
    Transaction t(db);
    db.exec("UPDATE ctrl SET Ctrl_curr2_name = 'Euro', Ctrl_curr2_rate = 1.25");
    for (int s = 0; s < 50; ++s)
        db.execPrepared("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1) "
                        "VALUES (?, ?, 0, 5)",
                        {QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Salesrep %1").arg(s)});
    for (int c = 0; c < 2000; ++c)
        db.execPrepared(
            "INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES (?, ?, ?)",
            {QStringLiteral("C%1").arg(c), QStringLiteral("Client %1").arg(c), c % 5 == 0 ? 2 : 0});
    const QDate day(2026, 3, 1);
    // The client repeats every 2,000 invoices and the salesrep every 50. As 50 divides 2,000, a
    // client always meets the same salesrep: invoices 57 and 2057 both give C57 and S07. That
    // keeps the salesrep and client pairs at 2,000, which the benchmark checks.
    for (int i = 1; i <= invoices; ++i) {
        const QString number = QString::number(i);
        db.execPrepared("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                        "Fahdr_slsm, Fahdr_comm) VALUES ('1', ?, ?, ?, ?, 5)",
                        {number, QStringLiteral("C%1").arg(i % 2000), day.addDays(i % 28),
                         QStringLiteral("S%1").arg(i % 50, 2, 10, QLatin1Char('0'))});
        // The first line has its own rate of 7.5 and the other four have 0, under a header rate of
        // 5, so the run meets both kinds of line.
        for (int l = 0; l < 5; ++l)
            db.execPrepared("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                            "Fadet_item_code, Fadet_desc, Fadet_qty_ship, Fadet_total, "
                            "Fadet_perc_comm) VALUES ('1', ?, 'AB ', ?, 'A product', 2, 100, ?)",
                            {number, QString::number((i * 5 + l) % 200), l == 0 ? 7.5 : 0});
    }
    t.commit();
}

void CommissionsClientRun(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    constexpr int Invoices = 10000;
    double buildMs = 0, layoutMs = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabases databases(postgres, 1);
        Connection company(databases.company());
        company.open();
        fillCommissionInvoices(company, Invoices);
        const QString table = createCommissionTable(company, databases.sqlFolder(), 1, "1");
        // Read after the seeding, so that the rate of 1.25 set there is already in the table.
        const CurrencyRates rates = ledger::CompanyCurrencies::read(company).currencyRates();
        CommissionSelection s;
        s.accounts = CommissionAccounts::Active;
        s.fromDate = QDate(2026, 1, 1);
        s.toDate = QDate(2026, 12, 31);
        s.order = CommissionOrder::Client;
        s.conversion = 1;
        Tfa13_report report(CommissionOrder::Client);
        state.ResumeTiming();
        meter.start();
        QElapsedTimer timer;
        timer.start();
        // The lines are fetched as an argument of this call, so build_ms covers reading them as
        // well as building the rows.
        const auto rows = buildCommissionRows(
            company, table, commissionLines(company, s, rates, CommentLines::DropWithoutTotal),
            true);
        buildMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        CommissionPrint p;
        p.fromDate = s.fromDate;
        p.toDate = s.toDate;
        p.conversion = 1;
        report.load(commissionReportRows(company, table, s.accounts), p);
        const int pages = report::ReportEngine().generate(report.report()).pageCount();
        layoutMs += timer.nsecsElapsed() / 1e6;
        meter.stop();
        state.PauseTiming();
        // This holds only while at least 2,000 invoices are seeded and the client count stays a
        // multiple of the salesrep count; change the seeding and this number together.
        if (rows.size() != 2000u)
            state.SkipWithError("not one row per salesrep and client");
        state.counters["pages"] = pages;
        company.close();
        state.ResumeTiming();
    }
    state.counters["build_ms"] = buildMs / double(state.iterations());
    state.counters["layout_ms"] = layoutMs / double(state.iterations());
    meter.report(state, state.iterations());
    // An item is one invoice line, 50,000 in a run, not an invoice.
    state.SetItemsProcessed(state.iterations() * Invoices * 5);
}

} // namespace

BENCHMARK(CommissionsClientRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
