#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "payables/purchases.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::payables;
using orvel::bench::withoutServer;

namespace {

// Company 1 with remote copy on, the accounts of a purchase, the periods of 2026 and 1,000
// suppliers; the session's shared data module points at it, so every posting queues its rows.
class SupplierBooks : public bench::BenchDatabases {
public:
    explicit SupplierBooks(bool postgres) : BenchDatabases(postgres, 1) {
        Connection db(company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ap_period, Ctrl_gl_period, Ctrl_ap_accnt, Ctrl_ap_purch_accnt1, "
                "Ctrl_ap_purch_accnt2) VALUES (1, 0, 12, 1, 3, 3, 2100, 5010, 2305)");
        bench::addAccounts(db, {2100, 5010, 2305});
        bench::addPeriodsOf2026(db);
        for (int i = 0; i < 1000; ++i)
            db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_mth, "
                    "Sup_purch_ytd, Sup_last_purch, Sup_du_days, Sup_currency, Sup_inactive) "
                    "VALUES (?, ?, 0, 0, 0, 0, 30, 0, 0)",
                    {QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Supplier %1").arg(i)});
        t.commit();
        m_shared.emplace(system());
    }

private:
    std::optional<bench::SharedCompanyModule> m_shared;
};

// 10,000 purchases of three rows (payables, purchases, tax), each posted in its own
// transaction: the checks, the journal entry, the open item, the supplier's totals, the archive
// and the queue rows.
void PostPurchases(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    SupplierBooks books(postgres);
    Connection system(books.system());
    Connection db(books.company());
    RecordLocks locks(system, [](int) { return true; });
    PurchasePosting posting(db, locks, QStringLiteral("ADMIN"), 1);
    posting.readSettings();
    constexpr int Purchases = 10000;
    int posted = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        for (int i = 0; i < Purchases; ++i) {
            PurchaseEntry e;
            e.supplier = QStringLiteral("S%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
            e.invoice = QString::number(100000 + posted);
            e.date = QDate(2026, 3, 1 + i % 28);
            e.dueDate = e.date.addDays(30);
            e.rows[0] = {2100, QString(), Currency(), Currency::fromUnits(113)};
            e.rows[1] = {5010, QString(), Currency::fromUnits(100), Currency()};
            e.rows[2] = {2305, QString(), Currency::fromUnits(13), Currency()};
            if (posting.post(e))
                state.SkipWithError("a purchase was refused");
            ++posted;
        }
    }
    meter.stop();
    meter.report(state, posted);
    state.SetItemsProcessed(posted);
}

} // namespace

BENCHMARK(PostPurchases)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
