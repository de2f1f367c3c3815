/*
 * Prepares the data that invoice posting needs, all in the constructor and in one transaction, on
 * top of the databases its base class sets up. Settings, store and accounts come first, then
 * clients and products, and last the stock, which is derived from the product rows. A benchmark
 * constructs the object and then opens its own connection through company().
 */
#pragma once

#include "bench/benchbooks.h"
#include "foundation/connection.h"

namespace orvel::bench {

// A company posting invoices at once (batch update "None") on the Canadian system: 20,000
// products stocked in store 1 at 2.00, 100 clients of one salesrep, the ledger accounts of the
// entries, period-sensitive periods.
class PostingCompany : public bench::BenchDatabases {
public:
    explicit PostingCompany(bool postgres) : BenchDatabases(postgres, 703) {
        Connection db(company());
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
        // These are exactly the accounts named by the control row, the store and the products in
        // this constructor. An account number used in a new or changed row belongs in this list
        // too.
        bench::addAccounts(db, {1000, 1200, 1300, 2300, 2310, 4000, 5000});
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                "VALUES ('S1', 'Rep', 0, 0)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_current_bal, "
                "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit) SELECT 'C' || CAST(i AS TEXT), "
                "'Client', 0, 0, 0, 0, 0 FROM n");
        // The line code repeats every 50 products while the item code is unique: product 123
        // becomes L33 with item 100123. Code that picks a product by number has to use the same
        // two formulas.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1, Ivprod_pkg_wght, "
                "Ivprod_price_unit, Ivprod_core_price) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 4000, 5000, 0, 0, 0, 2.0, 9.95, 1, 1, 0 "
                "FROM n");
        // Selecting from ivprod gives each product exactly one stock row with a matching key, so
        // this must run after the product insert. The quantity of 1,000,000 sits in the first of
        // five quantity and cost pairs, at the same 2.00 as the standard cost.
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                "Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, Ivinv_cost2, "
                "Ivinv_cost3, Ivinv_cost4, Ivinv_cost5, Ivinv_mth_sold, Ivinv_ytd_sold, "
                "Ivinv_mth_dols_sold, Ivinv_ytd_dols_sold, Ivinv_mth_dols_cost, "
                "Ivinv_ytd_dols_cost, Ivinv_qty_hist0, Ivinv_cli_order, Ivinv_backorder) SELECT "
                "Ivprod_line_code, Ivprod_item_code, 1, 1000000, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, "
                "0, 0, 0, 0, 0, 0, 0 FROM ivprod");
        t.commit();
    }
};

} // namespace orvel::bench
