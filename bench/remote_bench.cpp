/*
 * Measures two ways of bringing company data into a MariaDB database: a full upload of a table and
 * the replay of queued changes. Both benchmarks skip themselves when no server is configured, fill
 * SQLite books, and create a BenchRemote that owns a scratch database for the length of the run.
 * The upload reads the company rows directly, whereas the replay starts from queue rows in the
 * system database whose keys point to company rows. Each reports a rate and fails if rows could
 * not be carried over.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "remote/remotecopy.h"
#include "remote/remoteserver.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::remote;

namespace {

// The MariaDB server of scripts/mariadb-server.sh (ORVEL_MARIADB_CONN), with a mobile database
// of the benchmark's own, dropped afterwards.
struct BenchRemote {
    BenchRemote() {
        server = RemoteServer::parse(qEnvironmentVariable("ORVEL_MARIADB_CONN"));
        server.customerId = 42;
        // The process id keeps benchmarks running at the same time out of each other's database.
        // Ids are reused, so a leftover of the same name is dropped before the new one is created.
        server.mobileDatabase =
            QStringLiteral("orvel_bench_%1").arg(QCoreApplication::applicationPid());
        RemoteConnection admin(server, QString());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(server.mobileDatabase));
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4")
                       .arg(server.mobileDatabase));
    }
    ~BenchRemote() {
        // An exception leaving a destructor would end the program, so a failed drop is swallowed
        // and the scratch database may then remain on the server.
        try {
            RemoteConnection admin(server, QString());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(server.mobileDatabase));
        } catch (...) {
        }
    }
    RemoteServer server;
};

bool withoutRemote(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("ORVEL_MARIADB_CONN")) {
        state.SkipWithError("ORVEL_MARIADB_CONN is not set (scripts/mariadb-server.sh)");
        return true;
    }
    return false;
}

// The upload of 100,000 receivable rows (2,000 clients of 50 open items each) into the
// loopback MariaDB, from the SQLite books.
void UploadReceivables(benchmark::State& state) {
    if (withoutRemote(state))
        return;
    bench::BenchDatabases books(false, 1);
    Connection company(books.company());
    {
        Transaction t(company);
        // Rows 0 to 49 belong to C00000 and row 99,999 to C01999. The doubled quote is SQL's
        // escape: the stored memo is O'Neil, so the upload has an apostrophe to carry.
        company.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
            "INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_amount, "
            "Car_memo) SELECT printf('C%05d', i / 50), printf('%d', i), 'R', '2026-01-15', '1', "
            "12.5, 'O''Neil' FROM n");
        t.commit();
    }
    BenchRemote remote;
    // Declared after remote, so this connection is destroyed before the database it uses is
    // dropped.
    RemoteConnection mobile(remote.server, remote.server.mobileDatabase);
    int rows = 0;
    for (auto _ : state) {
        MobileUpload upload(company, mobile, 42);
        const UploadResult r = upload.upload();
        rows += r.rows;
        if (r.failed)
            state.SkipWithError("rows failed");
    }
    // kIsRate divides the count by the measured time: 100,000 rows in 4 seconds show as 25,000.
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
}
BENCHMARK(UploadReceivables)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The replay of 10,000 queued changes (clients and open items, half new and half changed)
// into the loopback MariaDB, from the SQLite books.
void ReplayQueuedChanges(benchmark::State& state) {
    if (withoutRemote(state))
        return;
    bench::BenchDatabases books(false, 1);
    Connection company(books.company());
    Connection system(books.system());
    const QString pc = QStringLiteral("BENCHPC");
    BenchRemote remote;
    RemoteConnection mobile(remote.server, remote.server.mobileDatabase);
    // The target tables must exist before the replay, and creating them here keeps that out of the
    // timing.
    MobileUpload(company, mobile, 42).createTables();
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Transaction t(company);
            company.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 4999) INSERT INTO cli (Cli_code, Cli_name, Cli_sales_mth) SELECT "
                         "printf('C%05d', i), 'Client ' || i, 12.5 FROM n");
            company.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 4999) INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, "
                         "Car_type, Car_amount) SELECT printf('C%05d', i), printf('%d', i), 'R', "
                         "'2026-01-15', '1', 10 FROM n");
            t.commit();
        }
        {
            Transaction t(system);
            // Client keys alternate between Action 0 and 1, while the receivable rows below all
            // have 0. The rows are queued under the same pc that the replay is given.
            system.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                        "i < 4999) INSERT INTO RemoteUpd (TableName, pc, Action, keyvalue) "
                        "SELECT 'cli', ?, i % 2, printf('C%05d', i) FROM n",
                        {pc});
            // The key joins client, invoice, reference and date with commas, the date without
            // dashes. For i = 7 it is C00007,7,R,20260115, matching the car row inserted above.
            system.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                        "i < 4999) INSERT INTO RemoteUpd (TableName, pc, Action, keyvalue) "
                        "SELECT 'car', ?, 0, printf('C%05d,%d,R,20260115', i, i) FROM n",
                        {pc});
            t.commit();
        }
        state.ResumeTiming();
        // Built after the timer resumes, so the cost of setting up the replay is part of the
        // result.
        RemoteReplay replay(remote.server, books.system(), books.company(), pc);
        std::atomic<int> busy{0};
        const ReplayResult r = replay.pass(busy);
        changes += r.applied;
        // Any change kept back fails the run, with the replay's last error as the message.
        if (r.kept)
            state.SkipWithError(qPrintable(replay.lastFailure));
    }
    state.counters["changes/s"] = benchmark::Counter(changes, benchmark::Counter::kIsRate);
}
BENCHMARK(ReplayQueuedChanges)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
