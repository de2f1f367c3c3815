/*
 * Measures saving and posting service invoices on SQLite or PostgreSQL. ServiceCompany prepares
 * the control row, accounts, periods and clients in one transaction, and only then does the
 * benchmark read the tax setup from it. Each invoice is built in memory: lines are taxed and
 * summed, the taxes reconciled, and the payments split from the resulting total before save is
 * called. One connection and one ServiceInvoicePosting serve the whole run, and a StatementMeter
 * brackets each iteration.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "invoicing/serviceinvoices.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::withoutServer;

namespace {

// A company on the Canadian system (Québec), twelve monthly periods of 2026, the accounts a
// service invoice posts to, 100 clients and a salesrep.
class ServiceCompany : public bench::BenchDatabases {
public:
    explicit ServiceCompany(bool postgres) : BenchDatabases(postgres, 703) {
        Connection db(company());
        Transaction t(db);
        // The scripts may or may not have left a control row. Inserting one only when the table is
        // empty lets the update below set the values in either case.
        if (!db.scalar("SELECT COUNT(*) FROM ctrl").toInt())
            db.exec("INSERT INTO ctrl (Ctrl_fa_invoice) VALUES (0)");
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_5 = 0, "
                "Ctrl_pro_rate1 = 9.975, Ctrl_fa_invoice = 0, Ctrl_PeriodType = 1, "
                "Ctrl_periods = 12, Ctrl_ar_accnt = 1200, Ctrl_fed_tax_accnt = 2300, "
                "Ctrl_Pro_tax_accnt = 2310, Ctrl_pmt_name1 = 'Charge', Ctrl_pmt_accnt1 = 1200, "
                "Ctrl_pmt_name2 = 'Cash', Ctrl_pmt_accnt2 = 1000");
        bench::addAccounts(db, {1000, 1200, 2300, 2310, 4000, 4010, 4020});
        bench::addPeriodsOf2026(db);
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                "VALUES ('R1', 'Rep', 0, 0)");
        // Codes run from C0 to C99 without padding, and the benchmark picks clients by round % 100
        // in the same form.
        for (int c = 0; c < 100; ++c)
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth, "
                    "Cli_sales_ytd, Cli_currency, Cli_salesrep, Cli_tax_fed, Cli_tax_pro) "
                    "VALUES (?, 'Client', 0, 0, 0, 0, 'R1', 1, 1)",
                    {QStringLiteral("C%1").arg(c)});
        t.commit();
    }
};

// Invoices of three taxed lines on three sales accounts, reconciled, paid half on account and
// half in cash, each saved and posted in its own transaction: counter, header, lines,
// salesrep, client, open item, journal entry and three statistics rows.
void SaveServiceInvoices(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    ServiceCompany company(postgres);
    Connection db(company.company());
    // Read once before the timed loop, as the rates stay the same for every invoice.
    const TaxSetup setup = readTaxSetup(db);
    ServiceInvoicePosting posting(db, QStringLiteral("BENCH"));
    const int invoices = static_cast<int>(state.range(1));
    int round = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        meter.start();
        for (int i = 0; i < invoices; ++i, ++round) {
            ServiceInvoice inv;
            inv.client = QStringLiteral("C%1").arg(round % 100);
            inv.shipPostalCode = QStringLiteral("H2X 1Y4");
            inv.salesrep = QStringLiteral("R1");
            // The month cycles through 1 to 12, so every invoice falls in one of the periods of
            // 2026 added above.
            inv.date = QDate(2026, round % 12 + 1, 15);
            inv.dueDate = inv.date.addDays(30);
            for (int l = 0; l < 3; ++l) {
                ServiceLine line;
                line.description = QStringLiteral("Service");
                // The whole part runs from 10 to 99: round 0 gives lines of 10, 11 and 12, each
                // with 700 raw units added.
                line.total = Currency::fromUnits(10 + (round + l) % 90) + Currency::fromRaw(700);
                line.salesAccount = 4000 + 10 * l;
                // Set before the tax call, which takes the flags as input.
                line.flags[0] = line.flags[1] = true;
                line.taxes = serviceLineTaxes(setup, Quebec, line.total, line.flags);
                inv.total += line.total;
                inv.taxes[0] += line.taxes[0];
                inv.taxes[1] += line.taxes[1];
                inv.lines.append(line);
            }
            inv.grandTotal = inv.total + inv.taxes[0] + inv.taxes[1];
            ReconcileTaxes(setup, inv);
            // The first payment is a fixed 20 and the second takes the rest, computed after
            // ReconcileTaxes so that both add up to the final grand total. The smallest invoice
            // has lines of 10, 11 and 12, already more than 20, so the second payment stays
            // positive.
            inv.payments[0] = Currency::fromUnits(20);
            inv.payments[1] = inv.grandTotal - inv.payments[0];
            // A result that converts to true means refusal; the benchmark then ends without
            // reporting counters.
            if (posting.save(inv)) {
                state.SkipWithError("an invoice was refused");
                return;
            }
        }
        meter.stop();
    }
    meter.report(state, static_cast<qint64>(state.iterations()) * invoices);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * invoices);
}

} // namespace

BENCHMARK(SaveServiceInvoices)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
