/*
 * Times the entry of an invoice through Tfa02_dm, from the new document to the save.
 * InvoicingCompany fills and commits the database first, then the benchmark opens its own
 * connection on it. One data module serves the rounds, opened before the loop and closed after it.
 * Nothing inside the loop is paused, so the time covers typing the fifty products as well as
 * saving them.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "invoicing/fa02_dm.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::withoutServer;

namespace {

// A company with 20,000 products stocked in store 1, one client and a Canadian tax setup.
class InvoicingCompany : public bench::BenchDatabases {
public:
    explicit InvoicingCompany(bool postgres) : BenchDatabases(postgres, 702) {
        Connection db(company());
        Transaction t(db);
        // The UPDATE below has no WHERE clause and would change nothing in an empty table, so a
        // missing ctrl row is inserted first.
        if (!db.scalar("SELECT COUNT(*) FROM ctrl").toInt())
            db.exec("INSERT INTO ctrl (Ctrl_fa_invoice) VALUES (0)");
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_6 = 13, "
                "Ctrl_fa_invoice = 0");
        db.exec("INSERT INTO cli (Cli_code, Cli_price_list, Cli_tax_fed, Cli_tax_pro) VALUES "
                "('C1', 1, 1, 1)");
        // The recursion ends when i reaches 19999, which makes 20,000 rows. Both codes are
        // computed from i, and the benchmark must repeat the same arithmetic to find a product:
        // row 124 is line L34, item 100124.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1, Ivprod_tax1, Ivprod_tax2, "
                "Ivprod_core_price) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 4000, 5000, 0, 0, 0, 2.0, 9.95, 1, 1, 0 "
                "FROM n");
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                "Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5) SELECT Ivprod_line_code, "
                "Ivprod_item_code, 1, 100, 0, 0, 0, 0 FROM ivprod");
        t.commit();
    }
};

// One invoice of 50 lines typed through the document model (product lookup, pricing, taxes,
// header totals), reconciled and saved (counter, header, lines in one transaction).
void EnterAndSaveInvoice(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    InvoicingCompany company(postgres);
    Connection db(company.company());
    Tfa02_dm::Options o;
    o.session = 9;
    o.sqlFolder = company.sqlFolder();
    Tfa02_dm dm(db, o);
    dm.open();
    int round = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        dm.newDocument(DocType::Invoice, 1);
        dm.setClient(QStringLiteral("C1"));
        dm.setShipPostalCode(QStringLiteral("M5V"));
        for (int i = 0; i < 50; ++i) {
            // Round 1 with i = 2 gives 50 + 74 = 124. Two lines could share a product only if
            // their i differed by a multiple of 50, so the 250 lines of the five registered rounds
            // name 250 different products.
            const int n = (round * 50 + i * 37) % 20000;
            dm.newLine();
            dm.enterProduct(QStringLiteral("L%1").arg(n % 50 + 10), QString::number(100000 + n));
        }
        dm.reconcileDocumentTaxes();
        if (!dm.save().saved)
            state.SkipWithError("the invoice was refused");
        ++round;
    }
    meter.stop();
    meter.report(state, state.iterations());
    dm.close();
}

} // namespace

BENCHMARK(EnterAndSaveInvoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
