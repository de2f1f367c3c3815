/*
 * Times the creation of a cheque list from a large set of open supplier items. The books are
 * filled first, with control row, accounts, suppliers and items in one transaction, and the list
 * is then created from options whose bank account and dates match those books. The number of
 * cheques returned is compared with the number of suppliers, so a run that leaves one out is
 * reported as an error.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "payables/chequelist.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::payables;
using orvel::bench::withoutServer;

namespace {

constexpr int ListSuppliers = 2000;
// Must be a multiple of ListSuppliers: the whole division below would otherwise leave items over
// for a supplier code that has no row.
constexpr int ListItems = 50000;

// 2,000 suppliers of bank account 1010 with a 2 % discount and 50,000 open items due by the
// list's last due date: 25 per supplier, purchases with a payment on every fifth invoice.
void fillChequeListBooks(Connection& db) {
    Transaction t(db);
    db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_ap_accnt, Ctrl_bank_accnt1, "
            "Ctrl_ap_disb_accnt2, Ctrl_dollars1, Ctrl_cents1) VALUES (1, 0, 2100, 1010, 5900, "
            "'DOLLARS', 'CENTS')");
    bench::addAccounts(db, {2100, 1010, 5900});
    for (int s = 0; s < ListSuppliers; ++s)
        db.execPrepared("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_bank_account, "
                        "Sup_pmt_discount) VALUES (?, ?, 0, 1010, 2)",
                        {QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Supplier %1").arg(s)});
    const int perSupplier = ListItems / ListSuppliers;
    for (int i = 0; i < ListItems; ++i) {
        // Items come in blocks of 25 per supplier. In each five rows, four are purchases and the
        // last is a payment of 50 on the purchase just before it: i = 29 gives supplier S0001, n =
        // 4, a payment on I3, whose purchase was 103. Due days run from 10 to 29 March, inside the
        // list's limit of 30 April.
        const int s = i / perSupplier;
        const int n = i % perSupplier;
        const bool payment = n % 5 == 4;
        db.execPrepared(
            "INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
            "Cap_amount) VALUES (?, ?, ?, ?, ?, ?)",
            {QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0')),
             QStringLiteral("I%1").arg(payment ? n - 1 : n), QDate(2026, 3, 1),
             QDate(2026, 3, 10 + n % 20), payment ? QStringLiteral("2") : QStringLiteral("1"),
             QVariant::fromValue(payment ? Currency::fromUnits(-50)
                                         : Currency::fromUnits(100 + n))});
    }
    t.commit();
}

// Creates the cheque list of the bank account: 2,000 cheques with their lines, in one
// transaction.
void CreateChequeList(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 1);
    Connection db(databases.company());
    fillChequeListBooks(db);
    ChequeListOptions options;
    options.bankAccount = 1010;
    options.chequeDate = QDate(2026, 3, 12);
    options.dueBefore = QDate(2026, 4, 30);
    int cheques = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        meter.start();
        cheques = createChequeList(db, options, 1);
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()));
    if (cheques != ListSuppliers)
        state.SkipWithError("not every supplier got a cheque");
    state.counters["cheques"] = cheques;
    // The rate reported is in open items per second, not cheques; the total is right for one
    // iteration.
    state.SetItemsProcessed(ListItems);
}

} // namespace

BENCHMARK(CreateChequeList)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
