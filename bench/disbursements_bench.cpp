#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "payables/disbursements.h"
#include "payables/monthend.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace orvel;
using namespace orvel::payables;

namespace {

constexpr int Disbursements = 10000;
constexpr int InvoicesEach = 5;
constexpr int Suppliers = 1000;

// Company 1 with remote copy on and payables history kept, bank 1020 and payables 2100, the
// periods of 2026, 1,000 suppliers and five open invoices of 10.00 for every disbursement to
// come (invoices 5i to 5i + 4 of supplier i mod 1,000, dated in February).
struct PayableBooks {
    explicit PayableBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ap_period, Ctrl_gl_period, Ctrl_ap_accnt, Ctrl_bank_accnt1, Ctrl_ap_histo) "
                "VALUES (1, 0, 12, 1, 3, 3, 2100, 1020, 1)");
        bench::addAccounts(db, {2100, 1020}, true);
        bench::addPeriodsOf2026(db);
        const Currency owed = Currency::fromUnits(10) * (InvoicesEach * Disbursements / Suppliers);
        for (int s = 0; s < Suppliers; ++s)
            db.execPrepared(
                "INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_currency, "
                "Sup_purch_mth, Sup_inactive) VALUES (?, ?, ?, 0, 100, 0)",
                {supplier(s), QStringLiteral("Supplier %1").arg(s), QVariant::fromValue(owed)});
        for (int k = 0; k < InvoicesEach * Disbursements; ++k)
            db.execPrepared("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                            "Cap_type, Cap_du_date, Cap_amount, Cap_SupSort, Cap_InvSort) "
                            "VALUES (?, ?, '', ?, '1', ?, 10, '', '')",
                            {supplier(k / InvoicesEach), QString::number(k),
                             QDate(2026, 2, 1 + k % 28), QDate(2026, 3, 1 + k % 28)});
        t.commit();
        shared.emplace(databases.system());
    }
    static QString supplier(int i) {
        return QStringLiteral("S%1").arg(i % Suppliers, 4, 10, QLatin1Char('0'));
    }
    bench::BenchDatabases databases;
    std::optional<bench::SharedCompanyModule> shared;
};

// 10,000 disbursements of 50.00 paying five invoices each, each posted in its own transaction
// (the journal entry, the bank item, the document with its five detail rows, the five payment
// items, the supplier and the queue rows), then the month end over the open items: the 50,000
// settled invoices (100,000 rows) move to the history in one transaction. The time is the
// postings'; "month_end_s" is the month end's.
void PostDisbursementsThenMonthEnd(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    PayableBooks books(postgres);
    Connection company(books.databases.company());
    company.open();
    Connection system(books.databases.system());
    RecordLocks locks(system, [](int) { return true; });
    DisbursementPosting posting(company, locks, QStringLiteral("ADMIN"), 1);
    posting.readSettings();
    int posted = 0;
    double monthEnd = 0;
    StatementCounts monthEndCounts;
    bench::StatementMeter meter;
    for (auto _ : state) {
        meter.start();
        for (int i = 0; i < Disbursements; ++i) {
            Disbursement d;
            d.supplier = PayableBooks::supplier(i);
            d.reference = QStringLiteral("D%1").arg(i);
            d.date = QDate(2026, 3, 1 + i % 28);
            d.lines = {{2100, QString(), Currency::fromUnits(50), Currency()},
                       {1020, QString(), Currency(), Currency::fromUnits(50)}};
            for (int k = InvoicesEach * i; k < InvoicesEach * (i + 1); ++k)
                d.invoices.push_back({QString::number(k), QStringLiteral("1"),
                                      QDate(2026, 2, 1 + k % 28), QDate(2026, 3, 1 + k % 28),
                                      Currency::fromUnits(10), Currency::fromUnits(10)});
            if (posting.post(d))
                state.SkipWithError("a disbursement was refused");
            ++posted;
        }
        meter.stop();
        state.PauseTiming();
        const StatementCounts before = Connection::statementCounts();
        const auto start = std::chrono::steady_clock::now();
        const PayableMonthEndResult done = PayableMonthEnd(company).run(QDate(2026, 3, 31));
        monthEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        monthEndCounts = Connection::statementCounts() - before;
        if (done.removedItems != 2 * InvoicesEach * Disbursements)
            state.SkipWithError("the month end did not remove every settled invoice");
        state.ResumeTiming();
    }
    meter.report(state, posted);
    state.SetItemsProcessed(posted);
    state.counters["month_end_s"] = monthEnd;
    state.counters["month_end_stmts"] = double(monthEndCounts.statements);
    state.counters["month_end_trips"] = double(monthEndCounts.roundTrips);
}

} // namespace

BENCHMARK_CAPTURE(PostDisbursementsThenMonthEnd, sqlite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PostDisbursementsThenMonthEnd, postgres, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
