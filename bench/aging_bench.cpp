/*
 * Times the aging report of client accounts in two steps, first reading and aging the rows, then
 * laying out the pages, in a detailed and a summary form. AgingBooks creates and fills the
 * databases before the loop, and the benchmark reads its aging limits from them. The row source
 * feeds the form by pointer and the form's report goes to the engine, so the source must live
 * until the pages are made.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "receivables/ar07_dm.h"
#include "receivables/ar07_report.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// 5,000 clients with 20 open items each (100,000): 10 invoice rows and 10 part payments over
// 10 invoice numbers, entered in mixed order, dated 11, 75 and 149 days before the report.
struct AgingBooks {
    explicit AgingBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_ar_days1, Ctrl_ar_days2, Ctrl_ar_days3, "
                "Ctrl_ar_days4, Ctrl_ar_days5, Ctrl_ar_dname1, Ctrl_ar_dname2, Ctrl_ar_dname3, "
                "Ctrl_ar_dname4, Ctrl_ar_dname5) VALUES (1, 30, 60, 90, 120, 150, 'Current', "
                "'31-60', '61-90', '91-120', 'Over 120')");
        // %1 is the last number, not the count: 4999 gives 5,000 rows and 99999 gives 100,000.
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT i FROM n");
        // %1 is the expression that numbers the client: i for the clients themselves, i / 20 for
        // their items. The division is a whole one, so items 40 to 59 belong to C100002. Both
        // inserts must build the code alike or the items would have no client.
        const QString code = QStringLiteral("'C' || CAST(100000 + %1 AS text)");
        db.exec(QStringLiteral("INSERT INTO cli (Cli_code, Cli_name, Cli_tel, Cli_current_bal, "
                               "Cli_currency, Cli_Inactive) "
                               "SELECT %1, 'Client', '555-0100', 1, 0, 0 FROM (%2) AS c")
                    .arg(code.arg(QStringLiteral("i")), numbers.arg(4999)));
        // Item i: client i / 20, one of ten invoice numbers, an invoice row for i % 20 < 10,
        // else a payment.
        db.exec(QStringLiteral(
                    "INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                    "Car_du_date, Car_amount, Car_CliSort, Car_InvSort, Car_PO) "
                    "SELECT %1, CAST(1000 + (i * 7) %% 10 AS text), '', ?, "
                    "CASE WHEN i %% 20 < 10 THEN '1' ELSE '2' END, ?, "
                    "CASE WHEN i %% 20 < 10 THEN 100 ELSE -30 END, '', '', 'PO' FROM (%2) AS c")
                    .arg(code.arg(QStringLiteral("i / 20")), numbers.arg(99999))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")),
                {QDate(2026, 1, 15), QDate(2026, 2, 14)});
        // Two thirds of the rows move to other dates.
        db.exec("UPDATE car SET Car_date = ?, Car_du_date = ? WHERE Car_seq % 3 = 0",
                {QDate(2026, 3, 20), QDate(2026, 4, 19)});
        // Rows with remainder 2 keep the January date, 75 days before the report. In all three
        // groups the due date is 30 days after the item's date.
        db.exec("UPDATE car SET Car_date = ?, Car_du_date = ? WHERE Car_seq % 3 = 1",
                {QDate(2025, 11, 2), QDate(2025, 12, 2)});
        t.commit();
    }
    bench::BenchDatabases databases;
};

void AgingReport(benchmark::State& state, bool postgres, bool summary) {
    if (bench::withoutServer(state, postgres))
        return;
    AgingBooks books(postgres);
    // Destroyed before the books, whose destructor drops the database it is connected to.
    Connection db(books.databases.company());
    receivables::AgingOptions o;
    o.reportDate = QDate(2026, 3, 31);
    o.today = QDate(2026, 6, 30);
    o.limits = receivables::AgingLimits::read(db);
    const QStringList abbreviations{"Inv", "Pay", "Adj", "Deb", "Cred", "Oth"};
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        AgingRowSource rows(agingOfAccounts(db, o), summary, abbreviations);
        // restart() returns the time spent so far and begins the next span, so the layout time
        // below excludes the reading.
        const qint64 read = timer.restart();
        Tar07_qrfrm form(summary);
        form.setSource(&rows);
        form.prepare("Company", "ADMIN", "2026/03/31", o.limits.names, 1);
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        state.counters["read_ms"] = double(read);
        state.counters["layout_ms"] = double(timer.elapsed());
        state.counters["pages"] = doc.pageCount();
        // Checked after both times are taken, so it adds nothing to the counters; it catches a
        // change in the set-up or the grouping that would make the figures incomparable.
        if (rows.clients().size() != 5000)
            state.SkipWithError("unexpected number of clients");
    }
}

} // namespace

// The two flags are postgres and summary, in that order. Real time is used because the work of a
// database server does not show in this process's CPU time. The counters are assigned rather than
// added up, so they describe the single iteration.
BENCHMARK_CAPTURE(AgingReport, DetailedSQLite, false, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(AgingReport, SummarySQLite, false, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(AgingReport, DetailedPostgreSQL, true, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
