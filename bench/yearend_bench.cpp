/*
 * Times one complete year end, on SQLite or PostgreSQL, and checks that the ledger was archived.
 * The seed fills the company database in a single transaction, mostly with recursive counters,
 * while the company's own row goes to the system database. Its connections close at the end of
 * their block, and the timed loop opens new ones. The run then gets its folders and a fixed date,
 * and its refusal code and the row count of gla2026 decide whether the result stands.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "ledger/yearend.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::bench::BenchDatabases;

namespace {

// The date `days` (an SQL integer expression) after the day `from` ("YYYY-MM-DD").
QString daysAfter(bool postgres, const char* from, const char* days) {
    // PostgreSQL adds an integer to a date directly, while SQLite takes the days as a text
    // modifier of date(). The two-argument arg() fills both markers in one pass, so a % inside the
    // days expression is not read as a marker. For "i % 700" the SQLite form ends in '+' || (i %
    // 700) || ' days'.
    return postgres ? QStringLiteral("CAST('%1' AS date) + (%2)").arg(QLatin1String(from),
                                                                     QLatin1String(days))
                    : QStringLiteral("date('%1', '+' || (%2) || ' days')")
                          .arg(QLatin1String(from), QLatin1String(days));
}

// The year end of a company with 300,000 ledger lines (280,000 written straight into gla over
// 2024 to 2026, 20,000 through 10,000 general journal entries), 50 accounts, 5,000 clients
// with their statistics and history, 20,000 stock rows and 20 reversing entries waiting for
// the new year; backup included. Arg 0 SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void YearEndOfABusyCompany(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    BenchDatabases books(postgres, 830);
    // Removed with everything in it when the function returns, so backups do not pile up between
    // runs.
    QTemporaryDir folders;
    {
        Connection db(books.company());
        Connection system(books.system());
        // Names 3900 as the retained earnings account, so the account of that number inserted into
        // glm below must stay in step.
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Ret_Earn_accnt) VALUES "
                    "(830, 'Bench', 3900)");
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_periods, Ctrl_PeriodType) VALUES "
                "(1, 12, 1)");
        db.exec("INSERT INTO Fiscal_year (Fiscal_year) VALUES (2026)");
        bench::addPeriodsOf2026(db);
        db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES "
                "(3900, 'Retained earnings', 'C')");
        for (int account = 1000; account < 1050; ++account)
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES (?, "
                    "'account', ?)",
                    {account, account < 1025 ? "A" : "R"});
        // Each pair of lines with the same i / 2 carries opposite amounts, so the 280,000 lines
        // sum to zero. Dates run over 1,000 days, from 2024-01-01 to 2026-09-26. The space after
        // each SQL % keeps it from reading as a marker of arg().
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "279999) INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, "
                    "Gla_reference, Gla_amount, Gla_type, Gla_Sort) SELECT 1000 + (i / 2 + (i "
                    "% 2) * 7) % 50, 1 + (i / 2) % 12, 1, %1, 'B', (1 - 2 * (i % 2)) * ((i / 2) "
                    "% 997 + 1) * 1.25, 'T', CAST(i AS TEXT) FROM n")
                    .arg(daysAfter(postgres, "2024-01-01", "i % 1000")));
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "9999) INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date, Jglh_type, "
                    "Jglh_tot_debit, Jglh_tot_credit, Jglh_memo) SELECT 1 + i % 12, 'G' || i, "
                    "%1, 'J', 10, 10, 'entry' FROM n")
                    .arg(daysAfter(postgres, "2024-06-01", "i % 700")));
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "19999) INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, "
                    "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description) SELECT 1 + (i / "
                    "2) % 12, 'G' || (i / 2), %1, 1000 + i % 50, 10 * (1 - i % 2), 10 * (i % "
                    "2), 'line' FROM n")
                    .arg(daysAfter(postgres, "2024-06-01", "(i / 2) % 700")));
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_sales_mth, Cli_sales_ytd) SELECT 'C' "
                "|| i, 'Client ' || i, 10, 120 FROM n");
        // This statement and the next two copy their keys from cli, one row per client, so they
        // must come after the clients are inserted.
        db.exec("INSERT INTO svstatc (Svstatc_client, Svstatc_dols1) SELECT Cli_code, 50 FROM "
                "cli");
        db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_date, Car_amount) "
                "SELECT Cli_code, 'I' || Cli_code, 'R' || Cli_code, '2025-12-15', 0 FROM cli");
        db.exec("INSERT INTO arori (Reference, Client, Date) SELECT 'I' || Cli_code, Cli_code, "
                "'2025-12-15' FROM cli");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                "19999) INSERT INTO ivinv (Ivinv_line_code, Ivinv_item_code, Ivinv_store, "
                "Ivinv_ytd_sold, Ivinv_qty_hist1) SELECT 'L' || (i % 100), 'P' || i, 1 + i % 4, "
                "5, 3 FROM n");
        for (int i = 0; i < 20; ++i) {
            // Period, reference and date lead the column list of both the header and the line
            // table, so one key serves both inserts. Account 1000 gets the debit of 5 and account
            // 1030 the credit.
            const QVariantList key{12, QStringLiteral("RV%1").arg(i), QDate(2027, 1, 1 + i)};
            db.exec("INSERT INTO jglhrv (Jglh_period, Jglh_reference, Jglh_date, Jglh_type, "
                    "Jglh_tot_debit, Jglh_tot_credit, Jglh_memo) VALUES (?, ?, ?, 'R', 5, 5, "
                    "'reversal')",
                    key);
            for (int account : {1000, 1030})
                db.exec(
                    "INSERT INTO jgldrv (Jgld_period, Jgld_reference, Jgld_date, "
                    "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description) VALUES (?, ?, "
                    "?, ?, ?, ?, 'rv')",
                    key + QVariantList{account, account == 1000 ? 5 : 0, account == 1000 ? 0 : 5});
        }
        t.commit();
    }
    const QString backups = folders.filePath("backups");
    const QString companyFolder = folders.filePath("data830");
    QDir().mkpath(backups);
    QDir().mkpath(companyFolder);
    for (auto _ : state) {
        Connection db(books.company());
        Connection system(books.system());
        ledger::YearEndPlace place;
        place.company = 830;
        place.sqlFolder = books.sqlFolder();
        place.companyFolder = companyFolder;
        place.backupFolder = backups;
        // A fixed day just after the fiscal year 2026, so the run does not depend on the clock.
        place.today = QDate(2027, 1, 5);
        QElapsedTimer timer;
        bench::StatementMeter meter;
        meter.start();
        // This timer covers the year end alone, whereas the benchmark's own time also includes
        // opening the connections and the row count below.
        timer.start();
        const ledger::YearEndRefusal refusal = ledger::YearEnd(db, system, place).run();
        state.counters["seconds"] = double(timer.elapsed()) / 1000.0;
        meter.stop();
        meter.report(state, 1);
        // The count is taken only after a run that was not refused. The 280,000 lines written
        // straight into gla fall short of 300,000, so the journal entries' 20,000 must have
        // reached the archive too.
        if (refusal != ledger::YearEndRefusal::None)
            state.SkipWithError("the year end was refused");
        else if (db.scalar("SELECT COUNT(*) FROM gla2026").toInt() < 300000)
            state.SkipWithError("the ledger was not archived");
    }
}

} // namespace

// The run closes the year that the seed prepared, so a second iteration would not start from the
// same books.
BENCHMARK(YearEndOfABusyCompany)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
