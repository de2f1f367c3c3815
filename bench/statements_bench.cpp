/*
 * Measures the interest passes of a statement run on SQLite and on PostgreSQL. InterestBooks fills
 * a company with clients and open items through set-based inserts, then starts the shared company
 * module on the committed data. InterestPassesRun selects the clients, reverses their old interest
 * charges and posts new ones, using the same client list and print date for both. The number of
 * reversals and charges is checked at the end, so a run that did less work cannot pass as a fast
 * one.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "receivables/statements.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// 5,000 clients with 20 open items each (100,000): 19 invoices of 50.00 overdue since
// January, and an unpaid interest charge of 10.00 from the last run; remote copy on, periods
// of 2026 by date.
struct InterestBooks {
    explicit InterestBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ar_period, Ctrl_gl_period, Ctrl_ar_accnt, Ctrl_InterestRevAcc) "
                "VALUES (1, 0, 12, 1, 5, 5, 1200, 4200)");
        bench::addAccounts(db, {1200, 4200});
        bench::addPeriodsOf2026(db);
        // Both engines: a recursive count and client codes C100000 to C104999.
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT i FROM n");
        // Filled with i it numbers the clients; filled with i / 20, an integer division, it gives
        // each client twenty consecutive items. Items 0 to 19 go to C100000 and item 99999 goes to
        // C104999.
        const QString code = QStringLiteral("'C' || CAST(100000 + %1 AS text)");
        // The opening balance of 960 is the sum of the client's items: 19 invoices of 50 and one
        // charge of 10. Change the item amounts and this figure has to follow.
        db.exec(QStringLiteral("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, "
                               "Cli_sales_mth, Cli_sales_ytd, Cli_currency, Cli_Inactive) "
                               "SELECT %1, 'Client', 960, 960, 960, 0, 0 FROM (%2) AS c")
                    .arg(code.arg(QStringLiteral("i")), numbers.arg(4999)));
        // Every twentieth item is the interest charge: item 19 becomes invoice i19 for 10, while
        // item 0 is invoice 100000 for 50. The doubled percent signs keep the modulo apart from
        // the numbered placeholders and become single ones once those are filled.
        db.exec(
            QStringLiteral("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                           "Car_du_date, Car_amount, Car_CliSort, Car_InvSort, Car_InterestRecord) "
                           "SELECT %1, CASE WHEN i %% 20 = 19 THEN 'i' || CAST(i AS text) "
                           "ELSE CAST(100000 + i AS text) END, '', ?, '1', ?, "
                           "CASE WHEN i %% 20 = 19 THEN 10 ELSE 50 END, '', '', "
                           "CASE WHEN i %% 20 = 19 THEN 1 ELSE 0 END FROM (%2) AS c")
                .arg(code.arg(QStringLiteral("i / 20")), numbers.arg(99999))
                .replace(QStringLiteral("%%"), QStringLiteral("%")),
            {QDate(2026, 1, 15), QDate(2026, 2, 14)});
        t.commit();
        shared.emplace(databases.system());
    }
    bench::BenchDatabases databases;
    // Optional so that it can be created at the end of the constructor, after the commit. Declared
    // after databases, it is also destroyed before them.
    std::optional<bench::SharedCompanyModule> shared;
};

// The three interest passes of a statement run over every client: the reversal of the 5,000
// unpaid charges, then 5,000 new charges with their journal entries.
void InterestPassesRun(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    InterestBooks books(postgres);
    Connection db(books.databases.company());
    for (auto _ : state) {
        InterestPasses passes(db, QStringLiteral("ADMIN"), 1);
        // Selecting the clients counts in the benchmark's own time, but falls outside the meter
        // and the two millisecond counters.
        const std::vector<StatementClient> clients =
            statementClients(db, StatementSelection{}, StatementPurpose::Interest);
        const QDate printDate(2026, 5, 15);
        QElapsedTimer timer;
        bench::StatementMeter meter;
        meter.start();
        timer.start();
        const InterestOutcome reversed = passes.reverse(clients, printDate);
        // restart returns the elapsed milliseconds and begins again at zero, so the charge is
        // timed on its own.
        const qint64 reversal = timer.restart();
        const InterestOutcome charged = passes.charge(clients, printDate, 18);
        state.counters["reversal_ms"] = double(reversal);
        state.counters["charge_ms"] = double(timer.elapsed());
        meter.stop();
        // Per client: a reversal and a charge each.
        meter.report(state, 5000);
        if (reversed.reversals != 5000 || charged.charges != 5000)
            state.SkipWithError("unexpected number of reversals or charges");
    }
}

} // namespace

// A single iteration, because the passes change the very books they read and a second one would
// not start from the same state.
BENCHMARK_CAPTURE(InterestPassesRun, SQLite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(InterestPassesRun, PostgreSQL, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
