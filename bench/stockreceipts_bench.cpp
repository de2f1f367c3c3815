/*
 * Measures the posting of stock receipts, one at a time, on SQLite or PostgreSQL. ReceivingCompany
 * seeds the suppliers, products and empty stock rows that the receipts refer to. The benchmark
 * keeps one StockReceiptPosting for the whole run, with record locks on the system database and
 * the posting itself on the company database. Each receipt is put together with the clock paused,
 * so only PostStockReceipt and the meter around it are timed.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "purchasing/stockreceipts.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::purchasing;
using orvel::bench::withoutServer;

namespace {

// A FIFO company with 10,000 products stocked in store 1, a home supplier S1 and a supplier
// S2 of currency 2.
class ReceivingCompany : public bench::BenchDatabases {
public:
    explicit ReceivingCompany(bool postgres) : BenchDatabases(postgres, 711) {
        Connection db(company());
        Transaction t(db);
        db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (1, 1000)");
        db.exec("INSERT INTO ivctrl (Ivctrl_po_number, Ivctrl_fifo) VALUES (1000, 1)");
        // Makes sure a control row exists, since the update that follows changes nothing in an
        // empty table.
        if (db.scalar("SELECT COUNT(*) FROM ctrl").toInt() == 0)
            db.exec("INSERT INTO ctrl (Ctrl_curr1_rate) VALUES (1)");
        db.exec("UPDATE ctrl SET Ctrl_curr1_rate = 1, Ctrl_curr2_rate = 1.25, Ctrl_curr3_rate = "
                "1, Ctrl_curr4_rate = 1, Ctrl_PreserveSTDCost = 0");
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency) VALUES ('S1', 'Home', 0)");
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency) VALUES ('S2', 'Abroad', 2)");
        // Product i gets line code L10 to L59 and item code 100000 + i. The benchmark derives both
        // codes again by the same rule: product 1234 is L44 with item 101234.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sup1, Ivprod_kit, Ivprod_inactive, Ivprod_serial_no, Ivprod_std_cost, "
                "Ivprod_price_unit) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 'S1', 0, 0, 0, 2.0, 0 FROM n");
        // Built from ivprod, so it has to come after the products. Every product gets a row in
        // store 1 with zero quantities and costs.
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                "Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, "
                "Ivinv_cost2, Ivinv_cost3, Ivinv_cost4, Ivinv_cost5, Ivinv_on_order, "
                "Ivinv_mth_rec, Ivinv_ytd_rec) SELECT Ivprod_line_code, Ivprod_item_code, 1, "
                "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 FROM ivprod");
        t.commit();
    }
};

// Ten-line receipts posted one after the other, one transaction each, from a home and a
// foreign supplier in turn: stock rows, statistics, history, standard costs and the lines.
void PostStockReceipts(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    ReceivingCompany company(postgres);
    Connection system(company.system());
    Connection db(company.company());
    RecordLocks locks(system, [](int) { return true; });
    StockReceiptPosting posting(db, locks, 1);
    int round = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        state.PauseTiming();
        StockReceipt r;
        ++round;
        r.packingSlip = QStringLiteral("B%1").arg(round);
        // round is raised first, so the first receipt is from S1, and even rounds go to S2.
        r.supplier = round % 2 ? QStringLiteral("S1") : QStringLiteral("S2");
        r.date = QDate(2026, 3, 12);
        r.store = 1;
        for (int i = 0; i < 10; ++i) {
            // Steps of 37 spread a receipt over ten different products: round 1 takes 10, 47, 84
            // and so on up to 343. A product comes back only after 1,000 rounds, so the 2,000
            // iterations receive each of the 10,000 products exactly twice.
            const int n = (round * 10 + i * 37) % 10000;
            StockReceiptLine l;
            l.lineCode = QStringLiteral("L%1").arg(n % 50 + 10);
            l.itemCode = QString::number(100000 + n);
            l.description = QStringLiteral("Product");
            l.qtyOrder = l.qtyReceived = 5;
            l.price = 2.0;
            // Entered by hand as 5 received at 2.0, so it must change along with the quantity or
            // the price.
            l.total = 10.0;
            r.lines << l;
        }
        state.ResumeTiming();
        meter.start();
        posting.PostStockReceipt(r);
        meter.stop();
    }
    meter.report(state, static_cast<int>(state.iterations()));
    // kIsRate divides the count by the measured time, which gives receipts per second.
    state.counters["receipts"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PostStockReceipts)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->UseRealTime();
