#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "invoicing/documentposting.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::withoutServer;

namespace {

// A company posting invoices at once (batch update "None") on the Canadian system: 20,000
// products stocked in store 1 at 2.00, 100 clients of one salesrep, the ledger accounts of the
// entries, period-sensitive periods.
class PostingCompany {
public:
    explicit PostingCompany(bool postgres) : m_databases(postgres, 703) {
        Connection db(m_databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_fa_invoice, Ctrl_fa_backorder, Ctrl_UpdateType, "
                "Ctrl_TaxSystem, Ctrl_PeriodType, Ctrl_periods, Ctrl_fa_period, Ctrl_fed_rate, "
                "Ctrl_pro_rate1, Ctrl_ar_accnt, Ctrl_fed_tax_accnt, Ctrl_Pro_tax_accnt, "
                "Ctrl_general_sales_accnt, Ctrl_pmt_name1, Ctrl_pmt_accnt1, Ctrl_pmt_name2, "
                "Ctrl_pmt_accnt2) VALUES (0, 0, 0, 0, 0, 12, 1, 5, 7, 1200, 2300, 2310, 4000, "
                "'Charge', 1200, 'Cash', 1000)");
        db.exec("INSERT INTO ivctrl (Ivctrl_fifo) VALUES (0)");
        db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name, Ivmag_inv_account) "
                "VALUES (1, 'Main', 1300)");
        for (int account : {1000, 1200, 1300, 2300, 2310, 4000, 5000})
            db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'account')",
                    {account});
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                "VALUES ('S1', 'Rep', 0, 0)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_current_bal, "
                "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit) SELECT 'C' || CAST(i AS TEXT), "
                "'Client', 0, 0, 0, 0, 0 FROM n");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1, Ivprod_pkg_wght, "
                "Ivprod_price_unit, Ivprod_core_price) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 4000, 5000, 0, 0, 0, 2.0, 9.95, 1, 1, 0 "
                "FROM n");
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                "Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, Ivinv_cost2, "
                "Ivinv_cost3, Ivinv_cost4, Ivinv_cost5, Ivinv_mth_sold, Ivinv_ytd_sold, "
                "Ivinv_mth_dols_sold, Ivinv_ytd_dols_sold, Ivinv_mth_dols_cost, "
                "Ivinv_ytd_dols_cost, Ivinv_qty_hist0, Ivinv_cli_order, Ivinv_backorder) SELECT "
                "Ivprod_line_code, Ivprod_item_code, 1, 1000000, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, "
                "0, 0, 0, 0, 0, 0, 0 FROM ivprod");
        t.commit();
    }
    const QString& company() const { return m_databases.company(); }
    const QString& system() const { return m_databases.system(); }

private:
    bench::BenchDatabases m_databases;
};

// A five-line invoice of client `round` % 100: products spread over the 20,000, 1 to 3 units at
// 9.95, GST and PST, all on account.
PostingDocument fiveLineInvoice(int round) {
    PostingDocument d;
    d.type = DocType::Invoice;
    Currency total, tax1, tax2;
    for (int k = 0; k < 5; ++k) {
        const int n = ((round * 5 + k) * 7919) % 20000;
        PostingLine l;
        l.lineCode = QStringLiteral("L%1").arg(n % 50 + 10);
        l.itemCode = QString::number(100000 + n);
        l.desc = QStringLiteral("Product");
        l.qtyShip = l.qtyOrder = 1 + (round + k) % 3;
        l.price = 9.95;
        l.total = lineAmount(l.price, l.qtyShip, 0, 1);
        l.taxFlags[0] = l.taxFlags[1] = true;
        l.taxes[0] = l.total.multipliedBy(0.05).roundedToCents();
        l.taxes[1] = l.total.multipliedBy(0.07).roundedToCents();
        l.salesAccount = 4000;
        l.costAccount = 5000;
        total += l.total;
        tax1 += l.taxes[0];
        tax2 += l.taxes[1];
        d.lines.push_back(l);
    }
    const QDate day(2026, 1, 15);
    d.setValue(QStringLiteral("Fahdr_client"), QStringLiteral("C%1").arg(round % 100));
    d.setValue(QStringLiteral("Fahdr_slsm"), QStringLiteral("S1"));
    d.setValue(QStringLiteral("Fahdr_date"), day);
    d.setValue(QStringLiteral("Fahdr_du_date"), day.addDays(30));
    d.setValue(QStringLiteral("Fahdr_store"), 1);
    d.setValue(QStringLiteral("Fahdr_shp_cp"), QStringLiteral("H2X 1Y4"));
    d.setValue(QStringLiteral("Fahdr_total"), QVariant::fromValue(total));
    d.setValue(QStringLiteral("Fahdr_tax1"), QVariant::fromValue(tax1));
    d.setValue(QStringLiteral("Fahdr_tax2"), QVariant::fromValue(tax2));
    d.setValue(QStringLiteral("Fahdr_g_total"), QVariant::fromValue(total + tax1 + tax2));
    d.setValue(QStringLiteral("Fahdr_Freight"), QVariant::fromValue(Currency()));
    d.setValue(QStringLiteral("Fahdr_pmt1"), QVariant::fromValue(total + tax1 + tax2));
    return d;
}

// Posting of five-line invoices, one transaction each: numbering, header and lines, stock
// relief, sold counters and history, the nine statistics tables, salesrep and client totals,
// open items and the sales journal entry.
void PostFiveLineInvoices(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    PostingCompany company(postgres);
    Connection db(company.company());
    Connection system(company.system());
    RecordLocks locks(system, [](int) { return true; });
    DocumentPosting posting(db, locks, QStringLiteral("ADMIN"), 1);
    int round = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        state.PauseTiming();
        PostingDocument d = fiveLineInvoice(round++);
        state.ResumeTiming();
        if (!posting.SaveDocument(std::move(d), {}).saved) {
            state.SkipWithError("the invoice was refused");
            break;
        }
    }
    meter.stop();
    meter.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(PostFiveLineInvoices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10000);
