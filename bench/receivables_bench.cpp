#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/schemascripts.h"
#include "receivables/ar01_dm.h"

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

// A system and a company database on SQLite with 50,000 clients and 500,000 open items (ten
// per client), made once for every benchmark of this file.
struct ClientBooks {
    ClientBooks() {
        ConnectionString cs;
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), dir.path());
        cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
        systemString = cs.toString();
        Connection system(systemString);
        createDatabaseFromScripts(system, receivablesSqlFolder(), SchemaDatabase::System, 1);
        createDatabaseFromScripts(system, receivablesSqlFolder(), SchemaDatabase::Company, 1);
        company = companyConnectionString(systemString, 1);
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
    QTemporaryDir dir;
    QString systemString;
    QString company;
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

} // namespace

BENCHMARK(OpenClientFile)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NextClient)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(500);
