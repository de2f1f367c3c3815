/*
 * Measures how long ten thousand sales take to post on a SQLite installation built from the schema
 * scripts. SalesBooks makes the system and company databases in a temporary folder, seeds the
 * company and publishes its own data module through the global Co_DataModule. PostSales then opens
 * a receivables module on the same company and posts the sales one by one. The global points into
 * the local SalesBooks, so it is set while the books are built and cleared before they go out of
 * scope.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/schemascripts.h"
#include "receivables/ar05_dm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The environment variable wins over the folder fixed at build time; a variable that is set but
// empty counts as not set.
QString salesSqlFolder() {
    const QString fromEnv = qEnvironmentVariable("ORVEL_SOURCE_DIR");
    return (fromEnv.isEmpty() ? QStringLiteral(ORVEL_SOURCE_DIR_DEFAULT) : fromEnv) +
           QStringLiteral("/sql");
}

// Company 1 of an installation on SQLite with remote copy on, the accounts of a sale, the
// periods of 2026 and 1,000 clients; the session's shared data module points at it, so every
// posting queues its rows.
struct SalesBooks {
    SalesBooks() {
        ConnectionString cs;
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), dir.path());
        cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
        systemString = cs.toString();
        Connection system(systemString);
        createDatabaseFromScripts(system, salesSqlFolder(), SchemaDatabase::System, 1);
        createDatabaseFromScripts(system, salesSqlFolder(), SchemaDatabase::Company, 1);
        company = companyConnectionString(systemString, 1);
        Connection db(company);
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ar_period, Ctrl_gl_period, Ctrl_ar_accnt, Ctrl_sales_accnt1, "
                "Ctrl_sales_accnt2) VALUES (1, 0, 12, 1, 3, 3, 1200, 4000, 2300)");
        for (int account : {1200, 4000, 2300})
            db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')",
                    {account});
        // The last day comes from stepping to the next month and back one day, so month lengths
        // need no table: February runs from 2026-02-01 to 2026-02-28.
        for (int month = 1; month <= 12; ++month) {
            const QDate from(2026, month, 1);
            db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                    {month, from, from.addMonths(1).addDays(-1)});
        }
        // The count starts at 0 and stops at 999, giving codes C0000 to C0999. PostSales builds
        // the same codes, so the padding to four digits must agree in both places.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_current_bal, "
                "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit, Cli_du_days, Cli_currency) "
                "SELECT printf('C%04d', i), 'Client ' || i, 'R1', 0, 0, 0, 0, 30, 0 FROM n");
        // Committed before the module opens the company, so that it finds the control row, periods
        // and clients in place.
        t.commit();
        module.setSystemConnection(systemString);
        module.openCompany(QStringLiteral("1"));
        module.RemoteCopyOn = true;
        Co_DataModule = &module;
    }
    // Declared first and so destroyed last: the folder is removed only after the module that works
    // on its databases is gone.
    QTemporaryDir dir;
    QString systemString;
    QString company;
    TCo_DataModule module;
};

// 10,000 sales of three lines (receivable, sales, tax), each posted in its own transaction:
// the journal entry, the open item, the client's totals, the document and the queue rows.
void PostSales(benchmark::State& state) {
    SalesBooks books;
    Connection system(books.systemString);
    RecordLocks locks(system, [](int) { return true; });
    Tar05_dm dm(books.company, locks, 1, QStringLiteral("ADMIN"), 1);
    dm.open();
    constexpr int Sales = 10000;
    int posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < Sales; ++i) {
            SaleEntry e;
            e.client = QStringLiteral("C%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
            // The number follows posted, not i, so it stays unique even if the outer loop runs
            // more than once.
            e.invoice = QString::number(100000 + posted);
            e.date = QDate(2026, 3, 1 + i % 28);
            e.dueDate = e.date.addDays(30);
            // The two sides must balance: 113 on the receivable account against 100 of sales and
            // 13 of tax.
            e.lines[0] = {1200, QString(), Currency::fromUnits(113), Currency()};
            e.lines[1] = {4000, QString(), Currency(), Currency::fromUnits(100)};
            e.lines[2] = {2300, QString(), Currency(), Currency::fromUnits(13)};
            // A result that converts to true means the sale was refused.
            if (dm.post(e))
                state.SkipWithError("a sale was refused");
            ++posted;
        }
    }
    state.SetItemsProcessed(posted);
    Co_DataModule = nullptr;
}

} // namespace

BENCHMARK(PostSales)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
