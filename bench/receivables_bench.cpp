#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/schemascripts.h"
#include "receivables/ar01_dm.h"
#include "receivables/ar05_dm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

QString receivablesSqlFolder() {
    const QString fromEnv = qEnvironmentVariable("ORVEL_SOURCE_DIR");
    return (fromEnv.isEmpty() ? QStringLiteral(ORVEL_SOURCE_DIR_DEFAULT) : fromEnv) +
           QStringLiteral("/sql");
}

// A system and a company database (number 1) on SQLite in a folder of their own.
struct SqliteBooks {
    SqliteBooks() {
        ConnectionString cs;
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), dir.path());
        cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
        systemString = cs.toString();
        Connection system(systemString);
        createDatabaseFromScripts(system, receivablesSqlFolder(), SchemaDatabase::System, 1);
        createDatabaseFromScripts(system, receivablesSqlFolder(), SchemaDatabase::Company, 1);
        company = companyConnectionString(systemString, 1);
    }
    QTemporaryDir dir;
    QString systemString;
    QString company;
};

// 50,000 clients and 500,000 open items (ten per client), made once for every benchmark of
// this file.
struct ClientBooks : SqliteBooks {
    ClientBooks() {
        Connection db(company);
        Transaction t(db);
        db.exec(
            "INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_ArCopies) VALUES (1, 0, 1)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_terms, Cli_current_bal, "
                "Cli_country, Cli_prov, Cli_postal_code, Cli_Inactive) "
                "SELECT printf('C%06d', i), 'Client ' || i, 'R1', 1, 100, 'Canada', 'Ontario', "
                "'K1A 0B1', 0 FROM n");
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499999) "
            "INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_amount, "
            "Car_CliSort, Car_InvSort) SELECT printf('C%06d', i / 10), printf('%d', i), '', "
            "'2026-01-15', '1', 10, '', '' FROM n");
        t.commit();
    }
};

ClientBooks& books() {
    static ClientBooks b;
    return b;
}

// Opening the client file: connection, settings and lists, the first client and its contacts.
void OpenClientFile(benchmark::State& state) {
    ClientBooks& b = books();
    Connection system(b.systemString);
    RecordLocks locks(system, [](int) { return true; });
    for (auto _ : state) {
        Tar01_dm dm(b.company, locks, 1, QStringLiteral("ADMIN"), 1);
        dm.open(&system, 1);
        benchmark::DoNotOptimize(dm.cli().recNo());
        dm.close();
    }
}

// The next client, read again by itself with its contacts, and the bound delete guard of the
// client then shown.
void NextClient(benchmark::State& state) {
    ClientBooks& b = books();
    Connection system(b.systemString);
    RecordLocks locks(system, [](int) { return true; });
    Tar01_dm dm(b.company, locks, 1, QStringLiteral("ADMIN"), 1);
    dm.open(&system, 1);
    // Deep in the table: the rows before were read as the user went there.
    for (int i = 0; i < 30000; ++i)
        dm.cli().next();
    for (auto _ : state) {
        dm.cli().next();
        dm.rereadCurrent();
        benchmark::DoNotOptimize(
            dm.connection()
                .scalar(QStringLiteral("SELECT 1 FROM car WHERE Car_client = ?"),
                        {dm.cli().field(QStringLiteral("Cli_code")).asString()})
                .isValid());
    }
}

// Company 1 of an installation (SQLite, or PostgreSQL when asked) with remote copy on, the
// accounts of a sale, the periods of 2026 and 1,000 clients; the session's shared data module
// points at it, so every posting queues its rows.
struct SalesBooks {
    explicit SalesBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ar_period, Ctrl_gl_period, Ctrl_ar_accnt, Ctrl_sales_accnt1, "
                "Ctrl_sales_accnt2) VALUES (1, 0, 12, 1, 3, 3, 1200, 4000, 2300)");
        bench::addAccounts(db, {1200, 4000, 2300});
        bench::addPeriodsOf2026(db);
        QList<QVariantList> clients;
        for (int i = 0; i < 1000; ++i)
            clients << QVariantList{QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')),
                                    QStringLiteral("Client %1").arg(i),
                                    QStringLiteral("R1"),
                                    0,
                                    0,
                                    0,
                                    0,
                                    30,
                                    0};
        db.insertRows("INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_current_bal, "
                      "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit, Cli_du_days, Cli_currency)",
                      clients);
        t.commit();
        shared.emplace(databases.system());
    }
    bench::BenchDatabases databases;
    std::optional<bench::SharedCompanyModule> shared;
};

// 10,000 sales of three lines (receivable, sales, tax), each posted in its own transaction:
// the journal entry, the open item, the client's totals, the document and the queue rows.
void PostSales(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    SalesBooks books(postgres);
    Connection system(books.databases.system());
    RecordLocks locks(system, [](int) { return true; });
    Tar05_dm dm(books.databases.company(), locks, 1, QStringLiteral("ADMIN"), 1);
    dm.open();
    constexpr int Sales = 10000;
    int posted = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        for (int i = 0; i < Sales; ++i) {
            SaleEntry e;
            e.client = QStringLiteral("C%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
            e.invoice = QString::number(100000 + posted);
            e.date = QDate(2026, 3, 1 + i % 28);
            e.dueDate = e.date.addDays(30);
            e.lines[0] = {1200, QString(), Currency::fromUnits(113), Currency()};
            e.lines[1] = {4000, QString(), Currency(), Currency::fromUnits(100)};
            e.lines[2] = {2300, QString(), Currency(), Currency::fromUnits(13)};
            if (dm.post(e))
                state.SkipWithError("a sale was refused");
            ++posted;
        }
    }
    meter.stop();
    meter.report(state, posted);
    state.SetItemsProcessed(posted);
}

} // namespace

BENCHMARK(OpenClientFile)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NextClient)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK_CAPTURE(PostSales, sqlite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PostSales, postgres, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
