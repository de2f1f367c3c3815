/*
 * Times the undoing of 1,000 paid purchases, on SQLite or PostgreSQL as the argument chooses. The
 * seed writes settings, accounts, periods and suppliers, then the posting classes enter each
 * purchase and its cheque, all before the timed loop. The loop finds every purchase again by the
 * supplier and invoice number that its index gives, and hands the statement item to the undo. Both
 * loops must therefore derive these keys from the index in the same way.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "payables/apundo_dm.h"
#include "payables/disbursements.h"
#include "payables/purchases.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::payables;
using orvel::bench::withoutServer;

namespace {

constexpr int UndoSuppliers = 100;
constexpr int UndoPurchases = 1000;

// Wraps round after 100, so purchase 107 belongs to U007, as do purchases 7 and 207. The seed loop
// runs over 0 to 99 and so creates each code once.
QString undoSupplier(int i) {
    return QStringLiteral("U%1").arg(i % UndoSuppliers, 3, 10, QLatin1Char('0'));
}

// Company 1 with remote copy on and 100 suppliers, each with ten purchases, every purchase
// paid by a cheque of its own; then every purchase is undone, each in its own transaction with
// its cheque: the checks, the walk over the supplier's statement, the journal entries, the
// bank item, the documents, the audit copies, the supplier's totals and the queue rows.
void UndoPurchaseWithItsCheque(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    // Leaves before a database is built when the chosen server cannot be used.
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 1);
    {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_periods, Ctrl_PeriodType, "
                "Ctrl_ap_period, Ctrl_gl_period, Ctrl_ap_accnt, Ctrl_bank_accnt1) VALUES (1, 0, "
                "12, 1, 3, 3, 2100, 1091)");
        bench::addAccounts(db, {2100, 5010, 1091});
        bench::addPeriodsOf2026(db);
        for (int i = 0; i < UndoSuppliers; ++i)
            db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_mth, "
                    "Sup_purch_ytd, Sup_currency) VALUES (?, 'Supplier', 0, 0, 0, 0)",
                    {undoSupplier(i)});
        t.commit();
    }
    bench::SharedCompanyModule shared(databases.system());

    Connection system(databases.system());
    Connection db(databases.company());
    RecordLocks locks(system, [](int) { return true; });
    PurchasePosting purchases(db, locks, QStringLiteral("ADMIN"), 1);
    DisbursementPosting cheques(db, locks, QStringLiteral("ADMIN"), 1);
    purchases.readSettings();
    cheques.readSettings();
    const Currency amount = Currency::fromUnits(100);
    for (int i = 0; i < UndoPurchases; ++i) {
        PurchaseEntry e;
        e.supplier = undoSupplier(i);
        e.invoice = QString::number(500000 + i);
        e.date = QDate(2026, 3, 1 + i % 28);
        e.dueDate = e.date.addDays(30);
        // The purchase and the cheque put the same 100 on account 2100 in opposite amount columns,
        // so the pair leaves that account at zero. Within each entry the second line balances the
        // first.
        e.rows[0] = {2100, QString(), Currency(), amount};
        e.rows[1] = {5010, QString(), amount, Currency()};
        Disbursement d;
        d.supplier = e.supplier;
        d.reference = QStringLiteral("C%1").arg(i);
        d.date = e.date;
        d.invoices.push_back({e.invoice, QStringLiteral("1"), e.date, e.dueDate, amount, amount});
        d.lines = {{2100, QString(), amount, Currency()}, {1091, QString(), Currency(), amount}};
        // A post that gives a true value was refused. The || keeps a cheque from being posted for
        // a purchase that did not go in.
        if (purchases.post(e) || cheques.post(d))
            state.SkipWithError("a posting was refused");
    }

    Tapundo_dm undo(db, QStringLiteral("ADMIN"), 1);
    int undone = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        meter.start();
        for (int i = 0; i < UndoPurchases; ++i) {
            const QString invoice = QString::number(500000 + i);
            // The statement is read afresh for every purchase, because the undos before it have
            // changed the supplier's items. Invoice number and type must both match, and the break
            // leaves the list as soon as its item has been undone. This search is part of the
            // measured time.
            for (const ledger::UndoItem& item : undo.statement(undoSupplier(i)))
                if (item.invoice == invoice && item.type == QLatin1String("1")) {
                    if (!std::holds_alternative<ledger::UndoResult>(undo.undo(item, &locks)))
                        state.SkipWithError("an undo was refused");
                    ++undone;
                    break;
                }
        }
        meter.stop();
    }
    meter.report(state, undone);
    state.SetItemsProcessed(undone);
}

} // namespace

// One iteration only: the purchases are posted once, outside the loop, and the first pass uses
// them up.
BENCHMARK(UndoPurchaseWithItsCheque)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
