/*
 * Times the general ledger: posting entries, trial balances, reports, recurring models and
 * budgets. Each benchmark builds a LedgerCompany, fills it outside the timed loop and then calls
 * the ledger code as the program would, through the company's connection or a new one. Two
 * yardsticks run comparable SQL directly through the SQLite library, which shows what the
 * program's own layers add. Several loops also check a row count or a zero total, so that a fast
 * but wrong answer fails the run. Those on SQLite alone pass false to LedgerCompany; the others
 * take the backend as first argument.
 */
#include "bench/benchbooks.h"
#include "bench/ledgercompany.h"
#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "ledger/balances.h"
#include "ledger/gl03_dm.h"
#include "ledger/gl08_dm.h"
#include "ledger/gl09_dm.h"
#include "ledger/gl20_dm.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace orvel;
using orvel::bench::benchSqlFolder;
using orvel::bench::LedgerCompany;
using orvel::bench::withoutServer;

namespace {

// The i-th sale of a run: one amount debited and credited between two of accounts 1000 to
// 1049, in period 1 + i mod 12, dated in 2026.
ledger::JournalEntry benchmarkSale(int i, const QString& reference) {
    // Everything follows from i, so a run can be repeated exactly. Sale 45 falls in period 10, is
    // dated February 15, debits account 1045 and credits 1002. Period and date are computed
    // separately and need not belong to the same month.
    ledger::JournalEntry e;
    e.journal = ledger::Journal::Sales;
    e.period = 1 + i % 12;
    e.reference = reference;
    e.date = QDate(2026, 1, 1).addDays(i % 365);
    e.memo = QStringLiteral("Benchmark sale");
    e.user = QStringLiteral("ADMIN");
    // Raw values go from 10000 to 1242766 and start again after 1,000 sales. The same amount is
    // used on both sides, so the entry balances, and the offset of 7 between the accounts keeps
    // them different for every i.
    const Currency amount = Currency::fromRaw(10000 + 1234 * (i % 1000));
    e.lines = {
        {1000 + i % 50, amount, Currency(), QStringLiteral("debit"), std::nullopt, false},
        {1000 + (i + 7) % 50, Currency(), amount, QStringLiteral("credit"), std::nullopt, false}};
    return e;
}

// Two-line entries through the journal writer, each in a transaction of its own.
void PostEntriesThroughTheWriter(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const int entries = int(state.range(1));
    if (withoutServer(state, postgres))
        return;
    LedgerCompany company(postgres, 810);
    ledger::JournalWriter writer(company.db);
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        // No transaction is opened around this loop, unlike the posting in SqliteSettings, so the
        // cost of a commit per entry is part of the result.
        for (int i = 0; i < entries; ++i) {
            writer.post(benchmarkSale(i, QStringLiteral("B%1").arg(i)));
        }
    }
    meter.stop();
    meter.report(state, state.iterations() * entries);
    state.SetItemsProcessed(state.iterations() * entries);
}

// Trial balances over a ledger of a million lines written straight into gla.
void TrialBalance(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const bool fromLedger = state.range(1) != 0;
    if (withoutServer(state, postgres))
        return;
    LedgerCompany company(postgres, 811);
    company.fillLedger(1000000);
    for (auto _ : state) {
        // The sales made here use periods 1 to 12, so a limit of 13 takes in the whole year. The
        // second argument chooses between adding up the gla lines and reading the balances from
        // the chart.
        const auto balances = fromLedger ? ledger::balancesFromLedger(company.db, 13)
                                         : ledger::balancesFromChart(company.db, 13);
        benchmark::DoNotOptimize(balances.size());
        // Debits and credits cancel out over the whole ledger, so the total must be exactly zero.
        // This addition is inside the timed loop, but it runs over the balances returned and not
        // over the million lines.
        if (fromLedger) {
            Currency total;
            for (const auto& b : balances)
                total += b.balance;
            if (!total.isZero())
                state.SkipWithError("the ledger does not add up to 0");
        }
    }
}

// The trial balance of a million gla lines as a screen asks for it: a connection of its own,
// opened with the program's settings, and balancesFromLedger.
void TrialBalanceFreshConnection(benchmark::State& state) {
    LedgerCompany company(false, 812);
    company.fillLedger(1000000);
    // The filling connection is closed first, so that its page cache plays no part in what the
    // loop measures.
    company.db.close();
    for (auto _ : state) {
        // The connection is made and dropped inside the loop, so each iteration pays for opening
        // it and starts with an empty page cache of its own.
        Connection c(company.connectionString());
        const auto balances = ledger::balancesFromLedger(c, 13);
        Currency total;
        for (const auto& b : balances)
            total += b.balance;
        if (balances.size() != 50 || !total.isZero())
            state.SkipWithError("the ledger does not add up to 0");
    }
}

// The yardstick: the same GROUP BY run straight through the SQLite library on the same file,
// opened afresh with SQLite's own settings. range(0): 1 the statement balancesFromLedger
// runs (its exact sum), 0 a plain SUM of the doubles.
void TrialBalanceDirectSqlite(benchmark::State& state) {
    LedgerCompany company(false, 813);
    company.fillLedger(1000000);
    // The path and the statement are both taken from company.db, so they are made before it is
    // closed. The byte arrays stay alive through the loop because constData() only points into
    // them.
    const QByteArray file = sqliteFileOf(company.db.parsed()).toUtf8();
    const QByteArray sql =
        QStringLiteral("SELECT Gla_accnt, %1 FROM gla WHERE Gla_period <= ? GROUP BY Gla_accnt "
                       "ORDER BY Gla_accnt")
            .arg(state.range(0) ? company.db.dialect().exactMoneySum(QStringLiteral("Gla_amount"))
                                : QStringLiteral("SUM(Gla_amount)"))
            .toUtf8();
    company.db.close();
    for (auto _ : state) {
        sqlite3* h = nullptr;
        sqlite3_stmt* statement = nullptr;
        // The statement is prepared only if the file opened. SQLite can hand back a handle even
        // when opening fails, so the handle is closed on this path too; closing a null one does
        // nothing. There is no statement to finalize, as a failed prepare leaves it null.
        if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(h, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
            state.SkipWithError("cannot run the statement");
            sqlite3_close(h);
            break;
        }
        // Parameters count from 1 but result columns from 0, so column 1 below is the sum and not
        // the account. The 13 is the same period limit as in the benchmarks above.
        sqlite3_bind_int(statement, 1, 13);
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            sum += sqlite3_column_double(statement, 1);
        }
        // The statement must be finalized first: sqlite3_close refuses a connection that still has
        // one, and the file would stay open.
        sqlite3_finalize(statement);
        sqlite3_close(h);
        benchmark::DoNotOptimize(sum);
        if (rows != 50)
            state.SkipWithError("wrong number of accounts");
    }
}

// The connection settings, measured: the page cache (KiB) and the memory-mapped size (MiB)
// of a SQLite connection, on the trial balance (a covering-index GROUP BY) and on a posting of
// 5,000 entries through the ledger triggers. 0 keeps the program's own setting.
void SqliteSettings(benchmark::State& state) {
    const auto cacheKiB = state.range(0);
    const auto mmapMiB = state.range(1);
    const bool posting = state.range(2) != 0;
    LedgerCompany company(false, 814);
    // The posting variant skips the million lines, so its entries go into a ledger that this
    // benchmark has not filled.
    if (!posting)
        company.fillLedger(1000000);
    company.db.close();
    // Both settings belong to a connection and are not kept in the file, so they are applied again
    // after each opening. A negative cache_size is read as KiB, a positive one as pages. The
    // mapped size is in bytes: 256 MiB becomes 268435456.
    auto configure = [&](Connection& c) {
        if (cacheKiB)
            c.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
        if (mmapMiB)
            c.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(mmapMiB * 1024 * 1024));
    };
    int batch = 0;
    for (auto _ : state) {
        Connection c(company.connectionString());
        configure(c);
        if (!posting) {
            benchmark::DoNotOptimize(ledger::balancesFromLedger(c, 13).size());
            continue;
        }
        ledger::JournalWriter writer(c);
        Transaction t(c);
        for (int i = 0; i < 5000; ++i) {
            // The batch number keeps references apart between iterations, S0-17 and then S1-17,
            // because the entries of earlier batches stay in the ledger.
            writer.post(benchmarkSale(i, QStringLiteral("S%1-%2").arg(batch).arg(i)));
        }
        t.commit();
        ++batch;
    }
}

// The ledger reports on SQLite over a chart of 500 accounts and `lines` ledger lines dated
// through the year. range(0): 0 the period-mode trial balance (from glm), 1 the date-mode
// trial balance (its work table), 2 the summary ledger's work table (every period), 3 the
// yardstick: the date-mode trial balance's GROUP BY straight through the SQLite library.
void LedgerReports(benchmark::State& state) {
    const int mode = int(state.range(0));
    const int lines = int(state.range(1));
    LedgerCompany company(false, 817);
    {
        Transaction t(company.db);
        // 450 accounts, 1050 to 1499, which bring the chart to the 500 that the statement below
        // spreads its lines over.
        for (int account = 1050; account < 1500; ++account)
            company.db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')",
                            {account});
        bench::addPeriodsOf2026(company.db);
        company.db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
            "Gla_amount, Gla_type, Gla_Sort) "
            "SELECT 1000 + (i / 2 + (i % 2) * 7) % 500, 1 + (i / 2) % 12, 1 + (i / 2) % 4, "
            "date('2026-01-01', '+' || ((i / 2) % 365) || ' days'), 'B', "
            "(1 - 2 * (i % 2)) * ((i / 2) % 997 + 1) * 1.25, 'T', CAST(i AS TEXT) FROM n",
            {lines - 1});
        // Committed before the loop, because the direct mode reads through a second handle that
        // sees only committed rows.
        t.commit();
    }
    const CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);
    // Created once, outside the timed loop; mode 2 then builds the summary in this same table at
    // each iteration.
    const QString summaryTable =
        ledger::createLedgerSummaryTable(company.db, benchSqlFolder(), 7, QStringLiteral("815"));
    const QByteArray file = sqliteFileOf(company.db.parsed()).toUtf8();
    // The dates cover January 1 to December 31, 2026, the upper bound being left out of the range,
    // to match the closing date given to buildTrialBalanceToDate.
    const QByteArray direct =
        QStringLiteral("SELECT Gla_accnt, %1 FROM gla WHERE Gla_date < '2027-01-01' AND "
                       "Gla_period <> 0 AND Gla_date >= '2026-01-01' GROUP BY Gla_accnt")
            .arg(company.db.dialect().exactMoneySum(QStringLiteral("Gla_amount")))
            .toUtf8();
    for (auto _ : state) {
        if (mode == 0) {
            ledger::TrialBalanceOptions o;
            benchmark::DoNotOptimize(ledger::periodTrialBalance(company.db, o, 12, rates).size());
        } else if (mode == 1) {
            ledger::TrialBalanceOptions o;
            benchmark::DoNotOptimize(ledger::buildTrialBalanceToDate(company.db, benchSqlFolder(),
                                                                     7, QStringLiteral("815"), o,
                                                                     QDate(2026, 12, 31), rates));
        } else if (mode == 2) {
            ledger::LedgerOptions o;
            o.accounts.accounts = ledger::ChartAccounts::All;
            ledger::buildLedgerSummary(company.db, summaryTable, o, rates);
        } else {
            sqlite3* h = nullptr;
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
                sqlite3_prepare_v2(h, direct.constData(), -1, &statement, nullptr) != SQLITE_OK) {
                state.SkipWithError("cannot run the statement");
                sqlite3_close(h);
                break;
            }
            int rows = 0;
            while (sqlite3_step(statement) == SQLITE_ROW)
                ++rows;
            sqlite3_finalize(statement);
            sqlite3_close(h);
            // Even the shorter ledger has 15,000 pairs, far more than the 500 accounts, so each
            // account has lines and must give one group.
            if (rows != 500)
                state.SkipWithError("wrong number of accounts");
        }
    }
}

} // namespace

// "Post Entries" of the general journal: 1,000 recurring models of 4 lines each, chosen in the
// session's update list, posted in one transaction. Only the posting is timed; the making of
// the list (each model copied into it) is the counter "list_ms" (ms a list of 1,000).
void PostRecurringModels(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    LedgerCompany company(postgres, 815);
    const int models = 1000;
    {
        Transaction t(company.db);
        for (int i = 0; i < models; ++i) {
            const QString reference = QStringLiteral("M%1").arg(i);
            const QDate date = QDate(2026, 1, 1).addDays(i % 28);
            company.db.exec("INSERT INTO jglhr (Jglh_period, Jglh_reference, Jglh_date, "
                            "Jglh_type, Jglh_tot_debit, Jglh_tot_credit, Jglh_memo) "
                            "VALUES (1, ?, ?, '1- Recurring', 30, 30, 'Monthly model')",
                            {reference, date});
            for (int l = 0; l < 4; ++l)
                company.db.exec(
                    "INSERT INTO jgldr (Jgld_period, Jgld_reference, Jgld_date, "
                    "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description) "
                    "VALUES (1, ?, ?, ?, ?, ?, 'line')",
                    {reference, date, 1000 + (i + l) % 50, l < 2 ? 15.0 : 0.0, l < 2 ? 0.0 : 15.0});
        }
        t.commit();
    }
    int round = 0;
    qint64 listNs = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        ledger::Tgl03_dm dm(company.connectionString(), 1, QStringLiteral("ADMIN"),
                            benchSqlFolder(), QStringLiteral("815"));
        dm.open();
        // The same models are posted in every round, dated a day later each time: February 1, 2
        // and 3 for the three iterations registered.
        const QDate posting = QDate(2026, 2, 1).addDays(round++);
        QElapsedTimer list;
        list.start();
        // Reference and date must be computed as they were when the models were inserted, or the
        // list would ask for models that do not exist.
        for (int i = 0; i < models; ++i)
            dm.addModel({1, 0, QStringLiteral("M%1").arg(i), QDate(2026, 1, 1).addDays(i % 28)},
                        posting);
        listNs += list.nsecsElapsed();
        state.ResumeTiming();
        // The meter starts only here, so the statements that copied the models into the list are
        // not counted.
        meter.start();
        if (dm.postRecurring() != models)
            state.SkipWithError("not every model was posted");
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()) * models);
    // The list is made while the benchmark's timer is paused, so its time comes from the separate
    // timer, as an average per iteration.
    state.counters["list_ms"] = double(listNs) / 1e6 / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * models);
}

BENCHMARK(PostRecurringModels)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
// A budget made on this year's amounts over a chart of 5,000 accounts, raised by 10 %. Arg 0
// SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void CreateBudgetOnCurrent(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    LedgerCompany company(postgres, 816);
    // Accounts 2000 to 6949 are 4,950 rows; with the 50 of the company they make the 5,000 budget
    // lines checked below.
    company.db.exec("WITH RECURSIVE n(i) AS (SELECT 2000 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "6949) INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_current1, "
                    "Glm_current7) SELECT i, 'account', 'Expense', i * 1.25, i * 0.5 FROM n");
    ledger::Tgl20_dm budgets(company.connectionString());
    int run = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        // A new name for each iteration, so that create makes another plan and the check reads the
        // lines of this one only.
        const QString name = QStringLiteral("Plan %1").arg(++run);
        meter.start();
        budgets.create(name, {}, ledger::BudgetBase::Current, 10);
        meter.stop();
        state.PauseTiming();
        // Read back with the timer paused and the meter stopped, so the check adds nothing to
        // either figure.
        if (budgets.lines(name).size() != 5000)
            state.SkipWithError("not one line per account");
        state.ResumeTiming();
    }
    meter.report(state, state.iterations());
}
// Real time is used because PostgreSQL does its work in a server process, whose CPU time is not
// counted for this one.
BENCHMARK(CreateBudgetOnCurrent)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Report 3 comes straight after report 1 at the same size, so the yardstick is printed next to the
// trial balance it is compared with.
BENCHMARK(LedgerReports)
    ->ArgNames({"report", "lines"})
    ->Args({0, 30000})
    ->Args({0, 300000})
    ->Args({1, 300000})
    ->Args({3, 300000})
    ->Args({2, 300000})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(TrialBalanceFreshConnection)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrialBalanceDirectSqlite)
    ->ArgNames({"exact"})
    ->Args({0})
    ->Args({1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Each group starts from the program's own settings, all zeros before the posting flag, as the
// base for the rows after it. Memory mapping is tried only on the trial balance, with the 2000 KiB
// cache, so it compares with the second row.
BENCHMARK(SqliteSettings)
    ->ArgNames({"cacheKiB", "mmapMiB", "posting"})
    ->Args({0, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({32768, 0, 0})
    ->Args({2000, 256, 0})
    ->Args({0, 0, 1})
    ->Args({2000, 0, 1})
    ->Args({8192, 0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// One iteration posts the 10,000 entries once. A second would use the references B0 to B9999 again
// and post into a ledger already holding them.
BENCHMARK(PostEntriesThroughTheWriter)
    ->ArgNames({"postgres", "entries"})
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// Both sources are run on both backends; gla 1 adds up the lines, gla 0 reads the chart.
BENCHMARK(TrialBalance)
    ->ArgNames({"postgres", "gla"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
