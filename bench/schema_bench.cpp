/*
 * Times two operations on a company database, on SQLite or PostgreSQL: creating it from the schema
 * scripts, and inserting one journal entry with a great many lines. Both benchmarks leave early
 * when withoutServer says so, then take their connection strings from a Place, which holds the
 * temporary folder for as long as the benchmark runs. The company databases are dropped
 * explicitly, since a PostgreSQL schema does not disappear with that folder.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/schemascripts.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// Where the benchmark's databases go: a temporary folder (SQLite) or the PostgreSQL database
// named by ORVEL_BENCH_PG, in schemas dropped again afterwards.
class Place {
public:
    explicit Place(bool postgres)
        : m_system(bench::benchSystemConnection(postgres, m_dir.path())) {}
    QString system() const { return m_system; }
    QString company(int n) const { return companyConnectionString(m_system, n); }

private:
    // Must stay above m_system, whose initializer reads this folder's path; members are
    // initialized in the order of their declaration.
    QTemporaryDir m_dir;
    QString m_system;
};

void CreateCompanyDatabase(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    Place place(postgres);
    Connection system(place.system());
    int company = 900;
    for (auto _ : state) {
        // Each iteration creates a company under a new number, starting at 901.
        ++company;
        createDatabaseFromScripts(system, bench::benchSqlFolder(), SchemaDatabase::Company,
                                  company);
        // The drop is left out of the time, so the result is the cost of creation alone.
        state.PauseTiming();
        Connection::dropCatalog(place.company(company));
        state.ResumeTiming();
    }
}

void PostJournalLines(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    const int lines = int(state.range(1));
    if (bench::withoutServer(state, postgres))
        return;
    Place place(postgres);
    Connection system(place.system());
    const int company = 800;
    // Clears a catalog left by a run that stopped before its final drop, so that the scripts start
    // on an empty one.
    if (Connection::catalogExists(place.company(company)))
        Connection::dropCatalog(place.company(company));
    createDatabaseFromScripts(system, bench::benchSqlFolder(), SchemaDatabase::Company, company);
    Connection db(place.company(company));
    for (int account = 1000; account < 1010; ++account)
        db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')", {account});
    int entry = 0;
    for (auto _ : state) {
        const QString ref = QStringLiteral("B%1").arg(++entry);
        Transaction t(db);
        db.exec("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, "
                "Tjlh_memo) VALUES (3, 1, ?, ?, 'bulk')",
                {ref, QDate(2024, 3, 1)});
        QSqlQuery q(db.database());
        // Prepared once per entry and run for each line. Values are bound by position, so the five
        // addBindValue calls must keep the order of the question marks; exec sets the position
        // back to the first.
        q.prepare("INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, "
                  "Tjld_account, Tjld_debit, Tjld_credit) VALUES (3, 1, ?, ?, ?, ?, ?)");
        // Converted once, outside the line loop, as the same zero goes into every line.
        const QVariant zero = db.bindable(QVariant::fromValue(Currency()));
        for (int i = 0; i < lines; ++i) {
            const QVariant amount =
                db.bindable(QVariant::fromValue(Currency::fromRaw(12345 + i % 100)));
            q.addBindValue(ref);
            q.addBindValue(QDate(2024, 3, 1));
            q.addBindValue(1000 + i % 10);
            q.addBindValue(i % 2 ? amount : zero);
            q.addBindValue(i % 2 ? zero : amount);
            if (!q.exec()) {
                state.SkipWithError(q.lastError().text().toUtf8().constData());
                return;
            }
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    Connection::dropCatalog(place.company(company));
}

} // namespace

BENCHMARK(CreateCompanyDatabase)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PostJournalLines)
    ->ArgNames({"postgres", "lines"})
    ->Args({0, 100000})
    ->Args({1, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
