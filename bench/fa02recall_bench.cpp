/*
 * Times recalling a saved order into a new invoice, among a million document lines. The large
 * company is built once, before the loop, and all iterations share it along with one data module
 * and one recall object. Each round starts an invoice, recalls a different order into it and
 * releases it, so that the next round begins with nothing held. The data module must be open
 * before the first round, and it is closed after the last.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/fa02_recall.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::withoutServer;

namespace {

// A company of 20,000 products and 20,000 saved orders of 50 lines each (1,000,000 document
// lines), one client, Canadian taxes.
class RecallCompany : public bench::BenchDatabases {
public:
    explicit RecallCompany(bool postgres) : BenchDatabases(postgres, 737) {
        Connection db(company());
        Transaction t(db);
        // The settings below are written with an UPDATE, which would change nothing in an empty
        // ctrl table, so a row is made first if there is none.
        if (!db.scalar("SELECT COUNT(*) FROM ctrl").toInt())
            db.exec("INSERT INTO ctrl (Ctrl_fa_invoice) VALUES (0)");
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_6 = 13");
        db.exec("INSERT INTO cli (Cli_code, Cli_tax_fed, Cli_tax_pro, Cli_current_bal, "
                "Cli_credit_limit) VALUES ('C1', 1, 1, 0, 0)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_fed_tax_rate) SELECT 'L' || "
                "CAST(i % 50 + 10 AS TEXT), CAST(100000 + i AS TEXT), 'Product', 4000, 5000, "
                "'1' FROM n");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                "20000) INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_store, "
                "Fahdr_shp_cp, Fahdr_Freight) SELECT '2', CAST(i AS TEXT), 'C1', 1, 'M5V', 0 "
                "FROM n");
        // Integer division groups the lines by 50: i = 0 to 49 belong to order 1, i = 50 starts
        // order 2, and i = 999999 ends order 20000, matching the headers made above.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                "999999) INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                "Fadet_cost, Fadet_total, Fadet_tax1, Fadet_tax2, Fadet_tax1_code, "
                "Fadet_tax2_code) SELECT '2', CAST(i / 50 + 1 AS TEXT), 'L' || CAST(i % 50 + 10 "
                "AS TEXT), CAST(100000 + (i * 37) % 20000 AS TEXT), 'Product', 3, 3, 9.95, 6, "
                "29.85, 1.49, 2.09, 1, 1 FROM n");
        t.commit();
    }
};

// One order of 50 lines recalled into an invoice (header, lines, unit costs, totals, the
// lock row) and released.
void RecallOrderIntoInvoice(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    RecallCompany company(postgres);
    Connection db(company.company());
    Connection system(company.system());
    // The locks work through the system database's connection, apart from the company connection
    // that carries the documents.
    RecordLocks locks(system, [](int) { return true; });
    Tfa02_dm::Options o;
    // The same session number is given to the recall object below; keep the two equal.
    o.session = 9;
    o.sqlFolder = company.sqlFolder();
    Tfa02_dm dm(db, o);
    dm.open();
    DocumentRecall recall(db, locks, 9, QStringLiteral("BENCH"), 1);
    int round = 0;
    for (auto _ : state) {
        dm.newDocument(DocType::Invoice, 1);
        // Strides through the orders instead of taking neighbours: rounds 0, 1, 2 and 3 recall
        // orders 1, 7920, 15839 and 3758. As 7919 shares no factor with 20,000, no order comes
        // back before all have been used.
        const QString number = QString::number(1 + (round * 7919) % 20000);
        // A recall that loads nothing would be quick, so it is reported as an error instead of
        // passing for a good time.
        if (!recall.recall(dm, DocType::Order, number).loaded())
            state.SkipWithError("the order was not recalled");
        recall.release();
        ++round;
    }
    dm.close();
}

} // namespace

BENCHMARK(RecallOrderIntoInvoice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
