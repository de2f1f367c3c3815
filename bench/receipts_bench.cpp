/*
 * Times the posting of receipts against a company prepared beforehand, on SQLite or PostgreSQL.
 * ReceiptBooks fills the databases and commits before the benchmark opens its own connections, and
 * the posting loop then rebuilds each invoice's number, dates and amount from the formulas the
 * books used. The two sets of formulas have to change together, or receipts would describe
 * invoices that differ from the stored ones. A statement meter runs beside the library's timer
 * around the posting loop, so filling the books counts in neither.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "receivables/receipts.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

constexpr int Receipts = 10000;
constexpr int Clients = 1000;

// Company 1 with remote copy on, bank 1020 and receivable 1200, the periods of 2026, 1,000
// clients and two open invoices of 10.00 for every receipt to come (invoices 2i and 2i + 1 of
// client i mod 1,000, dated in February).
struct ReceiptBooks {
    explicit ReceiptBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ar_period, Ctrl_gl_period, Ctrl_ar_accnt, Ctrl_bank_accnt1, Ctrl_cr_accnt1) "
                "VALUES (1, 0, 12, 1, 3, 3, 1200, 1020, 1020)");
        bench::addAccounts(db, {1200, 1020}, true);
        bench::addPeriodsOf2026(db);
        // The balance is what the client's ten receipts will pay: 20.00 * (10,000 / 1,000) =
        // 200.00, also the sum of its twenty invoices of 10.00.
        for (int c = 0; c < Clients; ++c)
            db.execPrepared("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency, "
                            "Cli_AvgDaysPay, Cli_AvgNumInvoices) VALUES (?, ?, ?, 0, 0, 0)",
                            {client(c), QStringLiteral("Client %1").arg(c),
                             QVariant::fromValue(Currency::fromUnits(20) * (Receipts / Clients))});
        // Invoices 2006 and 2007 both halve to 1003, which client() wraps to C0003. The remainder
        // by 28 keeps the days valid in February as well as March.
        for (int i = 0; i < 2 * Receipts; ++i)
            db.execPrepared("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, "
                            "Car_type, Car_du_date, Car_amount, Car_CliSort, Car_InvSort) "
                            "VALUES (?, ?, '', ?, '1', ?, 10, '', '')",
                            {client(i / 2), QString::number(i), QDate(2026, 2, 1 + i % 28),
                             QDate(2026, 3, 1 + i % 28)});
        t.commit();
        shared.emplace(databases.system());
    }
    static QString client(int i) {
        return QStringLiteral("C%1").arg(i % Clients, 4, 10, QLatin1Char('0'));
    }
    bench::BenchDatabases databases;
    // Optional so that it can be made after the commit. Declared after databases, it is destroyed
    // before them.
    std::optional<bench::SharedCompanyModule> shared;
};

// 10,000 receipts of 20.00 paying two invoices each, each posted in its own transaction: the
// journal entry, the deposit row (one deposit number a day), the document with its two detail
// rows, the two payment items, the client and the queue rows.
void PostReceipts(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    ReceiptBooks books(postgres);
    Connection company(books.databases.company());
    company.open();
    Connection system(books.databases.system());
    RecordLocks locks(system, [](int) { return true; });
    ReceiptPosting posting(company, locks, QStringLiteral("ADMIN"), 1);
    posting.reload();
    int posted = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        for (int i = 0; i < Receipts; ++i) {
            Receipt r;
            r.client = ReceiptBooks::client(i);
            r.reference = QStringLiteral("R%1").arg(i);
            r.date = QDate(2026, 3, 1 + i % 28);
            // Receipts 0 and 28 both fall on 1 March and so share deposit D1.
            r.depositNumber = QStringLiteral("D%1").arg(r.date.day());
            // The entry balances at 20.00 a side, the total of the two invoices paid below.
            r.lines = {{1200, QString(), Currency(), Currency::fromUnits(20)},
                       {1020, QString(), Currency::fromUnits(20), Currency()}};
            for (int k : {2 * i, 2 * i + 1})
                r.invoices.push_back({QString::number(k), QStringLiteral("1"),
                                      QDate(2026, 2, 1 + k % 28), QDate(2026, 3, 1 + k % 28),
                                      Currency::fromUnits(10), Currency::fromUnits(10), QString(),
                                      QString()});
            // A result that tests true means the receipt was refused.
            if (posting.post(r, 3))
                state.SkipWithError("a receipt was refused");
            ++posted;
        }
    }
    meter.stop();
    meter.report(state, posted);
    state.SetItemsProcessed(posted);
}

} // namespace

// One iteration, because the books are made once outside the loop and a second pass would pay the
// same invoices again. Wall time includes waiting for a database server, which this process's CPU
// time would miss.
BENCHMARK_CAPTURE(PostReceipts, sqlite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PostReceipts, postgres, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
