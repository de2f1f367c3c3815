/*
 * Tests the rebuilds of Trepair_dm against a real company database, with reads and writes going
 * through plain SQL. The fixture sets up the company, posts documents through the ordinary posting
 * classes and reads totals back as text lists that can be compared whole. One test damages the
 * totals and expects the rebuilds to return them to what the postings wrote; three more build
 * ledger lines, orders and invoices by hand and check worked figures. The last makes a write fail
 * inside each rebuild and expects no total to have moved. Expected numbers depend on the rates,
 * accounts and prices given in SetUp, so a change there shifts results further down.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/tests/invoicecompany.h"
#include "purchasing/purchaseorders.h"
#include "repair/repair_dm.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::repair;
using invoicing::DocType;
using invoicing::PostingDocument;
using invoicing::PostingLine;
using test::money;

namespace {

// The three arrays are parallel: statistics() reads one index from each of them, so a table added,
// removed or moved here must be changed at the same place in the other two, and in the loop limit
// of 9.
const char* const StatisticsTables[] = {"svstatc",  "svstatcp", "svstatl",  "svstatp", "svstats",
                                        "svstatsl", "svstatm",  "svstatml", "svstatmp"};
// Columns are named from the prefix, a figure and a bucket: "Svstatc", "dols" and 3 give
// Svstatc_dols3.
const char* const StatisticsPrefixes[] = {"Svstatc",  "Svstatcp", "Svstatl",  "Svstatp", "Svstats",
                                          "Svstatsl", "Svstatm",  "Svstatml", "Svstatmp"};
// Each entry serves as both the selected key columns and the ORDER BY list. It has to name the
// whole key of its table; otherwise rows with equal partial keys could come back in a different
// order and make equal contents compare as different.
const char* const StatisticsKeys[] = {"Svstatc_client",
                                      "Svstatcp_client, Svstatcp_line_code, Svstatcp_item_code",
                                      "Svstatl_line_code",
                                      "Svstatp_line_code, Svstatp_item_code",
                                      "Svstats_salesrep",
                                      "Svstatsl_salesrep, Svstatsl_line_code",
                                      "Svstatm_store",
                                      "Svstatml_store, Svstatml_line_code",
                                      "Svstatmp_store, Svstatmp_line_code, Svstatmp_item_code"};

// Company 1 as the invoice posting tests set it up: invoices post in period 3 (March), client
// C1 of salesrep S1, products AB/100 and AB/200 with stock in store 1.
class Repair : public test::InvoicingCompany {
protected:
    // The control row comes first, since the posting and the rebuilds read their settings from it.
    // Client C1 has currency 0, which the statistics rebuild also uses for a client it can't find,
    // so its amounts need no conversion.
    void SetUp() override {
        // Two values here reappear in expected results: period 3 is the column that invoices post
        // to (Glm_current3, Svstatc_dols3), and the rate 1.25 of currency 2 turns 100.00 into
        // 125.00 in the statistics test.
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_UpdateType = 0, Ctrl_fa_invoice = "
                     "0, Ctrl_fa_order = 0, Ctrl_fa_quote = 0, Ctrl_fa_backorder = 0, "
                     "Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_accnt1 = 1000, Ctrl_pmt_name2 = "
                     "'Charge', Ctrl_pmt_accnt2 = 1200, Ctrl_pmt_accnt3 = 0, Ctrl_pmt_accnt4 = "
                     "0, Ctrl_pmt_accnt5 = 0, Ctrl_pmt_accnt6 = 0, Ctrl_fed_rate = 5, "
                     "Ctrl_pro_rate1 = 7, Ctrl_fa_period = 3, Ctrl_curr2_rate = 1.25");
        company.exec("UPDATE ivctrl SET Ivctrl_fifo = 0");
        company.exec("UPDATE ivmag SET Ivmag_inv_account = 1300 WHERE Ivmag_store_number = 1");
        addClient("C1", 0);
        company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                     "VALUES ('S1', 'Rep', 0, 0)");
        addProduct("AB ", "100");
        addProduct("AB ", "200");
    }

    // Balance and sales start at 0 rather than null, so whatever a test finds there later comes
    // from a posting, a rebuild or its own update.
    void addClient(const QString& code, int currency) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_current_bal, "
                     "Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit) VALUES (?, 'Client', ?, 0, "
                     "0, 0, 0)",
                     {code, currency});
    }

    // The line code is passed as "AB ", with its trailing blank, by every caller, and the
    // hand-written detail rows use the same form. rows() trims text, so the blank does not show in
    // the compared lists.
    void addProduct(const QString& line, const QString& item) {
        test::addProductRow(company, line, item, false, 60, 100);
        company.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4000, Ivprod_cost_accnt = 5000, "
                     "Ivprod_price_unit = 1 WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?",
                     {line, item});
        test::addStockRow(company, line, item, 1);
        // The three order quantities are set to 0 so that the open-order figures start from a
        // known state. The update names no store, which is enough because a product gets a single
        // stock row here, in store 1.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 50, Ivinv_cost1 = 60, Ivinv_qty2 = 0, "
                     "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_cost2 = 0, "
                     "Ivinv_cost3 = 0, Ivinv_cost4 = 0, Ivinv_cost5 = 0, Ivinv_cli_order = 0, "
                     "Ivinv_on_order = 0, Ivinv_backorder = 0 WHERE Ivinv_Line_Code = ? AND "
                     "Ivinv_item_code = ?",
                     {line, item});
    }

    // Lines are untaxed, so the amount a line brings to the totals is simply its quantity times
    // its price: 3 at 7.25 is 21.75.
    static PostingLine line(const QString& item, double qty, double price) {
        return test::postingLine(item, qty, price, {.taxed = false});
    }

    // Takes the document through DocumentPosting, so the totals it leaves are the postings' own
    // and can serve as the expected result of a rebuild. The lines are taken by value and moved on
    // into the document.
    void post(std::vector<PostingLine> lines, DocType type = DocType::Invoice) {
        PostingDocument d = test::clientDocument(std::move(lines), day, type);
        d.setValue("Fahdr_shp_cp", "H2X 1Y4");
        // Only an invoice is given a payment here, charged to the client's account; an order goes
        // in without one.
        if (type == DocType::Invoice)
            test::chargeToAccount(d);
        invoicing::DocumentPosting posting(company, locks, "ADMIN", 1);
        const invoicing::SaveResult r = posting.SaveDocument(std::move(d), {});
        // A fatal assertion in a helper leaves only the helper. A refused document marks the test
        // as failed, but the calling test carries on with its next statement, so later mismatches
        // may merely follow from this one.
        ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    }

    // Each pair is an item and the quantity ordered. Lines are numbered from 1 in the order given,
    // with the total kept equal to price times quantity: 10 ordered at 12.5 gives 125.
    void postPurchaseOrder(const QList<std::pair<QString, double>>& lines) {
        purchasing::PurchaseOrder o;
        o.supplier = "SUP1";
        o.date = day;
        o.store = 1;
        int n = 0;
        for (const auto& [item, qty] : lines) {
            purchasing::PurchaseOrderLine l;
            l.line = ++n;
            l.lineCode = "AB ";
            l.itemCode = item;
            l.qtyOrder = qty;
            l.price = 12.5;
            l.total = 12.5 * qty;
            o.lines << l;
        }
        purchasing::PurchaseOrderPosting(company, locks, 1).PostPurchaseOrder(o);
    }

    // Every row of a query, each value as text (money to 1/10000, quantities to 1e-6).
    QStringList rows(const QString& sql) {
        // Whatever parses as a number is written with four decimals, codes included: item "100"
        // becomes "100.0000", and 5 and 5.0 compare equal. Other text is trimmed, and a null gives
        // an empty string between the bars. A null and a 0 therefore differ here, unless the query
        // itself evens them out.
        QStringList out;
        QSqlQuery q = company.exec(sql);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                bool isNumber = false;
                const double d = v.toString().toDouble(&isNumber);
                values << (isNumber ? QString::number(d, 'f', 4) : v.toString().trimmed());
            }
            out << values.join('|');
        }
        return out;
    }

    // The key and twelve buckets of every statistics row, nulls as 0.
    QStringList statistics() {
        // Each line starts with its table's name, so equal keys and figures in two tables can't be
        // mistaken for each other. A rebuild writes 0 in buckets without sales where a posted row
        // may hold null; COALESCE makes the two compare equal.
        QStringList out;
        for (int t = 0; t < 9; ++t) {
            QStringList columns;
            // Builds 36 columns, twelve buckets for each of amount, cost and quantity. Columns
            // outside these, such as the last invoice's number and date, are left out because a
            // rebuild does not restore them.
            for (const char* f : {"dols", "cost", "Qty"})
                for (int b = 1; b <= 12; ++b)
                    columns << QStringLiteral("COALESCE(%1_%2%3, 0)")
                                   .arg(QLatin1String(StatisticsPrefixes[t]), QLatin1String(f))
                                   .arg(b);
            for (const QString& r :
                 rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                          .arg(QLatin1String(StatisticsKeys[t]), columns.join(", "),
                               QLatin1String(StatisticsTables[t]))))
                out << QLatin1String(StatisticsTables[t]) + '|' + r;
        }
        return out;
    }

    // Joins three lists in a fixed order: stock quantities, client order keys, purchase order
    // keys. The sorting makes the result independent of the order in which a rebuild inserts its
    // rows.
    QStringList orderFigures() {
        return rows("SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_cli_order, "
                    "Ivinv_on_order FROM ivinv ORDER BY Ivinv_Line_Code, Ivinv_item_code") +
               rows("SELECT Fapkey_line_code, Fapkey_item_code, Fapkey_store, Fapkey_invoice, "
                    "Fapkey_line, Fapkey_client, Fapkey_qty, Fapkey_price, Fapkey_date FROM "
                    "fapkey ORDER BY Fapkey_invoice, Fapkey_item_code") +
               rows("SELECT Cfpkey_line_code, Cfpkey_item_code, Cfpkey_store, Cfpkey_order, "
                    "Cfpkey_line, Cfpkey_supplier, Cfpkey_qty, Cfpkey_cost, Cfpkey_date FROM "
                    "cfpkey ORDER BY Cfpkey_order, Cfpkey_item_code");
    }

    // Open items of supplier SUP1 (a purchase and a payment) and of client C2 (a credit).
    void addOpenItems() {
        // The stored balances are set by hand to the sum of the open items, as these rows bypass
        // the postings: 250.1234 - 100 = 150.1234 for SUP1 and -40.5 for C2. The receivable and
        // payable invariants can then hold before a test disturbs them. The four decimals would
        // show a rebuild that rounds to cents.
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal) VALUES ('SUP1', "
                     "'Supplier', 0)");
        company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_type, Cap_amount, Cap_date) "
                     "VALUES ('SUP1', 'P1', '1', 250.1234, ?), ('SUP1', 'P1', '2', -100, ?)",
                     {day, day});
        company.exec("UPDATE sup SET Sup_current_bal = 150.1234 WHERE Sup_code = 'SUP1'");
        addClient("C2", 0);
        company.exec("INSERT INTO car (Car_client, Car_invoice, Car_type, Car_amount, Car_date) "
                     "VALUES ('C2', 'X1', '5', -40.5, ?)",
                     {day});
        company.exec("UPDATE cli SET Cli_current_bal = -40.5 WHERE Cli_code = 'C2'");
    }
};

// Totals drifted away from their detail rows come back to what the postings keep: the ledger,
// receivable and payable invariants hold again, and the open-order figures and the statistics
// equal what the postings wrote.
TEST_F(Repair, EveryRebuildRestoresWhatThePostingsKeep) {
    // Three invoice lines in all, which is the count the statistics rebuild must report. The
    // return has a negative quantity and nets against the first sale of item 100; the order below
    // adds no statistics line, since only current documents of type '1' are read.
    post({line("100", 2, 100), line("200", 3, 7.25)});
    post({line("100", -1, 100)}); // a return
    post({line("200", 4, 10)}, DocType::Order);
    postPurchaseOrder({{"100", 10}, {"200", 5}});
    addOpenItems();
    ASSERT_TRUE(test::checkLedgerInvariants(company));
    ASSERT_TRUE(test::checkReceivableInvariants(company));
    ASSERT_TRUE(test::checkPayableInvariants(company));
    // Taken after the invariants are known to hold and before any damage, these two lists are the
    // reference for the final comparison.
    const QStringList postedStatistics = statistics();
    const QStringList postedOrders = orderFigures();
    // The tables keyed by item (svstatcp, svstatp, svstatmp) have a row for each of the two
    // products and the other six have one row: 3 x 2 + 6 = 12. This also guards against comparing
    // two empty lists later.
    ASSERT_EQ(postedStatistics.size(), 9 + 3); // two products in three tables
    // Two stock rows, one client order key and two purchase order keys.
    ASSERT_EQ(postedOrders.size(), 2 + 1 + 2);

    // The damage covers both a period column and column 14, the opening balance, so a rebuild that
    // left out either one would be noticed.
    company.exec("UPDATE glm SET Glm_current3 = COALESCE(Glm_current3, 0) + 12.34, "
                 "Glm_current14 = 77 WHERE Glm_account IN (1200, 4000)");
    company.exec("UPDATE cli SET Cli_current_bal = 999");
    company.exec("UPDATE sup SET Sup_current_bal = -1");
    company.exec("UPDATE ivinv SET Ivinv_cli_order = 42, Ivinv_on_order = 42");
    // Keys are damaged in three ways: missing rows, a wrong quantity, and a key whose order does
    // not exist. Correcting quantities alone would not pass; stale rows must go and lost ones must
    // come back.
    company.exec("DELETE FROM fapkey");
    company.exec("UPDATE cfpkey SET Cfpkey_qty = 1");
    company.exec("INSERT INTO cfpkey (Cfpkey_order, Cfpkey_qty) VALUES ('GONE', 3)");
    // The same three kinds of damage for statistics: a wrong figure, an emptied table and a row
    // without any sales behind it. The rebuild handles them alike because it empties each table
    // before writing.
    company.exec("UPDATE svstatc SET Svstatc_dols3 = 1");
    company.exec("DELETE FROM svstatp");
    company.exec("INSERT INTO svstatl (Svstatl_line_code, Svstatl_dols1) VALUES ('ZZ', 5)");
    // Makes sure that the checks really notice the damage; without this, their success after the
    // rebuilds would prove little.
    EXPECT_FALSE(test::checkLedgerInvariants(company));
    EXPECT_FALSE(test::checkReceivableInvariants(company));
    EXPECT_FALSE(test::checkPayableInvariants(company));

    // The second argument is the retained earnings account, which the whole-year ledger rebuild
    // needs: with 0 it refuses to run, as the next test shows.
    Trepair_dm dm(company, 3200);
    std::vector<std::pair<int, int>> progress;
    dm.setProgress([&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(dm.rebuildLedgerBalances(""), Trepair_dm::LedgerOutcome::Done);
    dm.rebuildClientBalances();
    dm.rebuildSupplierBalances();
    dm.rebuildStockOrderQuantities();
    dm.rebuildClientOrderKeys();
    dm.rebuildPurchaseOrderKeys();
    // The date is a lower limit and includes the day itself. The posted documents must fall on or
    // after it, or their lines would be missing from the rebuilt tables.
    const StatisticsOutcome outcome = dm.rebuildSalesStatistics(QDate(2026, 1, 1));
    EXPECT_EQ(outcome.lines, 3);
    EXPECT_EQ(outcome.invoicesWithoutPeriod, 0);

    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkReceivableInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
    EXPECT_EQ(orderFigures(), postedOrders);
    EXPECT_EQ(statistics(), postedStatistics);
    // Every rebuild ends with the bar empty.
    ASSERT_FALSE(progress.empty());
    // The last entry comes from the statistics rebuild, which reports 0 of 0 after its commit.
    EXPECT_EQ(progress.back(), std::make_pair(0, 0));

    // A second run finds nothing to change.
    dm.rebuildSalesStatistics(QDate(2026, 1, 1));
    EXPECT_EQ(statistics(), postedStatistics);
}

// The ledger rebuild: last year's balances open the balance-sheet accounts, the revenue and
// expense accounts' go to retained earnings, period 0 lines add to the opening balance; a
// period alone rebuilds its column only; a period box it does not accept changes nothing.
TEST_F(Repair, LedgerBalancesFromLastYearAndTheLedgerLines) {
    struct Account {
        int number;
        const char* type;
    };
    // Asset and Passif are carried forward as balance-sheet accounts; Revenu and dépense are
    // closed into 99000. Each account has 400 + 600 = 1000 from last year. The 3 in columns 5 and
    // 14 is a stale value that shows whether a column was rewritten.
    for (const Account& a :
         {Account{91000, "Asset"}, Account{92000, "Revenu"}, Account{93000, "dépense"},
          Account{94000, "Passif"}, Account{99000, "Capital"}})
        company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_ly1, Glm_ly5, "
                     "Glm_ly14, Glm_current5, Glm_current14) VALUES (?, 'A', ?, 400, 600, 0, "
                     "3, 3)",
                     {a.number, QString::fromUtf8(a.type)});
    auto addLine = [&](int account, int period, const char* amount) {
        company.exec("INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
                     "Gla_amount) VALUES (?, ?, 0, ?, 'R', ?)",
                     {account, period, day, QVariant::fromValue(money(amount))});
    };
    // Period 0 belongs to the opening balance and period 3 to its own column. Apart from the
    // period 14 line, which must be ignored, the amounts balance: 50 + 20 - 8 - 62 = 0.
    addLine(91000, 0, "50");
    addLine(91000, 3, "20");
    addLine(91000, 14, "999"); // no period of the year
    addLine(92000, 0, "-8");
    addLine(99000, 3, "-62");
    auto column = [&](int account, int c) {
        return Currency::fromVariant(company.scalar(
            QStringLiteral("SELECT Glm_current%1 FROM glm WHERE Glm_account = ?").arg(c),
            {account}));
    };

    Trepair_dm dm(company, 99000);
    // Covers numbers outside the accepted range, a sign, a letter and a fraction. Column 5 must
    // keep its stale 3 after each, as a refused period must not fall back to rebuilding the whole
    // year.
    for (const char* refused : {"0", "14", "-1", "x3", "3.5"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(dm.rebuildLedgerBalances(QString::fromLatin1(refused)),
                  Trepair_dm::LedgerOutcome::InvalidPeriod);
        EXPECT_EQ(column(91000, 5), money("3"));
    }

    // Blanks around the number are accepted. Only column 3 may change, so the stale 3 must survive
    // in columns 5 and 14.
    EXPECT_EQ(dm.rebuildLedgerBalances(" 3 "), Trepair_dm::LedgerOutcome::Done);
    EXPECT_EQ(column(91000, 3), money("20"));
    EXPECT_EQ(column(92000, 3), money("0"));
    EXPECT_EQ(column(91000, 5), money("3"));
    EXPECT_EQ(column(91000, 14), money("3"));

    // An empty box means the whole year, opening balance included.
    EXPECT_EQ(dm.rebuildLedgerBalances(""), Trepair_dm::LedgerOutcome::Done);
    // 400 + 600 from last year plus the 50 of period 0. The 999 of period 14 must not appear,
    // although column 14 is where the opening balance is kept.
    EXPECT_EQ(column(91000, 14), money("1050"));
    EXPECT_EQ(column(91000, 3), money("20"));
    // No ledger line falls in period 5, so the stale 3 must become 0: accounts without lines have
    // to be reset too.
    EXPECT_EQ(column(91000, 5), money("0"));
    EXPECT_EQ(column(94000, 14), money("1000"));
    // Last year's 1000 has moved to retained earnings, leaving only the account's own period 0
    // line. 93000 has no such line and opens at 0.
    EXPECT_EQ(column(92000, 14), money("-8"));
    EXPECT_EQ(column(93000, 14), money("0"));
    // Its own 1,000.00 and the two income-statement accounts' 2,000.00.
    EXPECT_EQ(column(99000, 14), money("3000"));
    EXPECT_EQ(column(99000, 3), money("-62"));

    // Without a retained-earnings account to take the carry, nothing is written.
    company.exec("UPDATE glm SET Glm_current14 = 5 WHERE Glm_account = 91000");
    Trepair_dm without(company, 0);
    EXPECT_EQ(without.rebuildLedgerBalances(""),
              Trepair_dm::LedgerOutcome::NoRetainedEarningsAccount);
    // A rebuild that wrote before looking for the account would have put 1050 back here.
    EXPECT_EQ(column(91000, 14), money("5"));
}

// Open-order figures: what is still to receive counts per line, never below 0 and whatever
// the order of the lines; a line received in full has no key; order lines of stock products
// count, other documents' lines do not.
TEST_F(Repair, OpenOrderQuantitiesAndKeys) {
    // The first two cases hold the same lines in opposite order. Line by line they give 10 + 0 =
    // 10, as 5 ordered and 8 received leaves nothing open; netting over the order would give 15 -
    // 8 = 7, and a running total cut at 0 would depend on the order.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> lines; // ordered, received of AB/100
        double onOrder;
        int keys;
        double keyQty;
    } cases[] = {
        {"over-received last", {{10, 0}, {5, 8}}, 10, 1, 10},
        {"over-received first", {{5, 8}, {10, 0}}, 10, 1, 10},
        {"part received", {{10, 4}}, 6, 1, 6},
        {"received in full", {{10, 10}}, 0, 0, 0},
    };
    Trepair_dm dm(company, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Header and details are replaced for each case, while the stock row and keys of the
        // previous case stay. The rebuild must therefore also clear old results: the last case has
        // to bring 6 down to 0 and remove the key.
        company.exec("DELETE FROM cfhdr");
        company.exec("DELETE FROM cfdet");
        company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
                     "Cfhdr_date, Cfhdr_store) VALUES ('2', '77', 'SUP1', ?, 1)",
                     {day});
        for (const auto& [ordered, received] : c.lines)
            company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                         "Cfdet_item_code, Cfdet_qty_order, Cfdet_qty_received, Cfdet_price) "
                         "VALUES ('2', '77', 'AB ', '100', ?, ?, 4)",
                         {ordered, received});
        dm.rebuildStockOrderQuantities();
        dm.rebuildPurchaseOrderKeys();
        EXPECT_DOUBLE_EQ(company
                             .scalar("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_item_code = "
                                     "'100'")
                             .toDouble(),
                         c.onOrder);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM cfpkey").toInt(), c.keys);
        // A line received in full leaves no key, so there is no quantity to read.
        if (c.keys) {
            EXPECT_DOUBLE_EQ(company.scalar("SELECT Cfpkey_qty FROM cfpkey").toDouble(), c.keyQty);
        }
    }

    // Client documents: only the order counts; a company without open orders has no keys.
    for (const char* doc : {"1", "3", "5", "2"}) {
        company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                     "Fahdr_store) VALUES (?, '5', 'C1', ?, 1)",
                     {doc, day});
        company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                     "Fadet_item_code, Fadet_qty_order, Fadet_price, Fadet_core) VALUES (?, '5', "
                     "'AB ', '200', 4, 9, 0)",
                     {doc});
        dm.rebuildStockOrderQuantities();
        dm.rebuildClientOrderKeys();
        const bool order = QLatin1String(doc) == QLatin1String("2");
        EXPECT_DOUBLE_EQ(
            company.scalar("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '200'")
                .toDouble(),
            order ? 4 : 0);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fapkey").toInt(), order ? 1 : 0);
    }
}

// The statistics rebuild from the documents themselves: the first date, the month's period
// whatever the year, the client's currency, core lines, orders and quotes, a header without a
// store, a month that no period names.
TEST_F(Repair, SalesStatisticsFromTheInvoiceLines) {
    addClient("C5", 2); // currency 2 at 1.25
    int number = 0;
    // Writes a header and its lines straight into the archive or current tables. Each line gets
    // cost 3 and shipped quantity 2, so those figures simply tell how many lines were counted. A
    // store of 0 is stored as null.
    auto invoice = [&](const char* header, const char* doc, const QDate& date, const char* client,
                       int store, const QList<std::tuple<const char*, double, bool>>& lines) {
        const QString h = QLatin1String(header);
        const QString d = h == "fahdr" ? "fadet" : "fadeta";
        const QString hp = h == "fahdr" ? "Fahdr" : "Fahdra";
        const QString dp = h == "fahdr" ? "Fadet" : "Fadeta";
        // Every document gets a new number, so a line can join only its own header.
        const QString n = QString::number(++number);
        company.exec(QStringLiteral("INSERT INTO %1 (%2_doc, %2_invoice, %2_client, %2_date, "
                                    "%2_slsm, %2_store) VALUES (?, ?, ?, ?, 'S1', ?)")
                         .arg(h, hp),
                     {doc, n, client, date, store == 0 ? QVariant() : QVariant(store)});
        for (const auto& [item, total, core] : lines)
            company.exec(QStringLiteral("INSERT INTO %1 (%2_doc, %2_invoice, %2_line_code, "
                                        "%2_item_code, %2_total, %2_cost, %2_qty_ship, %2_core, "
                                        "%2_kit) VALUES (?, ?, 'AB ', ?, ?, 3, 2, ?, 0)")
                             .arg(d, dp),
                         {doc, n, item, total, core});
    };
    const QDate first(2025, 1, 1);
    // Dated exactly on the first date, so it counts; the 1000 of the day before must not.
    invoice("fahdra", "1", first, "C1", 1, {{"100", 10, false}});
    invoice("fahdra", "1", first.addDays(-1), "C1", 1, {{"100", 1000, false}});
    // The 5 counts, while the core line of 70 on the same invoice is skipped.
    invoice("fahdr", "1", QDate(2026, 1, 20), "C1", 1, {{"100", 5, false}, {"100", 70, true}});
    // Types 2 and 3 are left out of the current documents, so neither 500 may show up.
    invoice("fahdr", "2", QDate(2026, 1, 20), "C1", 1, {{"100", 500, false}});
    invoice("fahdr", "3", QDate(2026, 1, 20), "C1", 1, {{"100", 500, false}});
    // The header has no store and must be counted under store 1. The next invoice is from March of
    // the year before and goes to the same bucket.
    invoice("fahdr", "1", QDate(2026, 3, 2), "C5", 0, {{"200", 100, false}});
    invoice("fahdr", "1", QDate(2025, 3, 2), "C5", 1, {{"200", -20, false}});
    // No client row exists for this code. The line must still be counted, with its amount
    // unconverted.
    invoice("fahdr", "1", QDate(2026, 3, 2), "GONE", 1, {{"200", 1, false}});
    // French names in capitals, one written without its accent, must still be recognised as July
    // and February. 'Unknown' matches no month, which leaves August without a period.
    company.exec("UPDATE Periods SET Period_mth = 'JUILLET' WHERE Period_no = 7");
    company.exec("UPDATE Periods SET Period_mth = 'FEVRIER' WHERE Period_no = 2");
    company.exec("UPDATE Periods SET Period_mth = 'Unknown' WHERE Period_no = 8");
    invoice("fahdr", "1", QDate(2026, 7, 4), "C1", 1, {{"200", 7, false}});
    invoice("fahdr", "1", QDate(2026, 2, 4), "C1", 1, {{"200", 9, false}});
    invoice("fahdr", "1", QDate(2026, 8, 4), "C1", 1, {{"200", 11, false}});
    company.exec("INSERT INTO svstatc (Svstatc_client, Svstatc_dols1) VALUES ('OLD', 1)");

    Trepair_dm dm(company, 0);
    const StatisticsOutcome outcome = dm.rebuildSalesStatistics(first);
    EXPECT_EQ(outcome.invoicesWithoutPeriod, 1);
    // One archive line, one in January 2026, three in March, one in July and one in February. The
    // August line is not among them; its invoice is counted separately.
    EXPECT_EQ(outcome.lines, 7);

    auto figure = [&](const QString& sql) { return Currency::fromVariant(company.scalar(sql)); };
    // 10 from the archive plus 5 from the current invoices.
    EXPECT_EQ(figure("SELECT Svstatc_dols1 FROM svstatc WHERE Svstatc_client = 'C1'"), money("15"));
    EXPECT_EQ(figure("SELECT Svstatc_dols7 FROM svstatc WHERE Svstatc_client = 'C1'"), money("7"));
    EXPECT_EQ(figure("SELECT Svstatc_dols2 FROM svstatc WHERE Svstatc_client = 'C1'"), money("9"));
    EXPECT_EQ(figure("SELECT Svstatc_dols8 FROM svstatc WHERE Svstatc_client = 'C1'"), money("0"));
    // Two lines at cost 3: the line's cost is added as it stands, not multiplied by the quantity
    // of 2.
    EXPECT_EQ(figure("SELECT Svstatc_cost1 FROM svstatc WHERE Svstatc_client = 'C1'"), money("6"));
    EXPECT_EQ(figure("SELECT Svstatc_Qty1 FROM svstatc WHERE Svstatc_client = 'C1'"), money("4"));
    // Both Marches in period 3, the client's currency kept in the client tables only.
    EXPECT_EQ(figure("SELECT Svstatc_dols3 FROM svstatc WHERE Svstatc_client = 'C5'"), money("80"));
    EXPECT_EQ(figure("SELECT Svstatcp_dols3 FROM svstatcp WHERE Svstatcp_client = 'C5'"),
              money("80"));
    // 125.00 - 25.00 for C5 and 1.00 of a client no longer on file, taken as home currency.
    EXPECT_EQ(figure("SELECT Svstatp_dols3 FROM svstatp WHERE Svstatp_item_code = '200'"),
              money("101"));
    EXPECT_EQ(figure("SELECT Svstats_dols3 FROM svstats WHERE Svstats_salesrep = 'S1'"),
              money("101"));
    EXPECT_EQ(figure("SELECT Svstatm_dols3 FROM svstatm WHERE Svstatm_store = 1"), money("101"));
    // A single row shows that the header without a store was merged into store 1 and made no row
    // for store 0.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM svstatm").toInt(), 1);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM svstatc WHERE Svstatc_client = 'OLD'").toInt(),
              0);
    // A row made by the rebuild: 0 in its invoice and total and beyond bucket 12, no date.
    EXPECT_EQ(rows("SELECT Svstatc_invoice, Svstatc_total, Svstatc_dols13, Svstatc_Qty52, "
                   "Svstatc_date FROM svstatc WHERE Svstatc_client = 'C1'"),
              QStringList{"0.0000|0.0000|0.0000|0.0000|"});
}

// A failure in the middle of a rebuild leaves every total as it was.
TEST_F(Repair, AFailurePartWayLeavesTheTotalsAsTheyWere) {
    post({line("100", 2, 100), line("200", 3, 7.25)});
    post({line("200", 4, 10)}, DocType::Order);
    postPurchaseOrder({{"100", 10}, {"200", 5}});
    addOpenItems();
    // Totals are moved off their correct values first. A rebuild then has real changes to make,
    // and any part of it that outlived the failure would show against the list taken below.
    company.exec("UPDATE glm SET Glm_current3 = 1 WHERE Glm_account IN (1000, 4000)");
    company.exec("UPDATE cli SET Cli_current_bal = 999");
    company.exec("UPDATE sup SET Sup_current_bal = 999");
    company.exec("UPDATE ivinv SET Ivinv_cli_order = 42, Ivinv_on_order = 42");
    company.exec("UPDATE fapkey SET Fapkey_qty = 42");
    company.exec("UPDATE cfpkey SET Cfpkey_qty = 42");
    company.exec("UPDATE svstatc SET Svstatc_dols3 = 42");
    const QString everything = "SELECT Glm_account, Glm_current3 FROM glm ORDER BY Glm_account";
    const QStringList before = rows(everything) + orderFigures() + statistics() +
                               rows("SELECT Cli_code, Cli_current_bal FROM cli ORDER BY 1") +
                               rows("SELECT Sup_code, Sup_current_bal FROM sup");

    Trepair_dm dm(company, 3200);
    // Table, column and value select the row whose update or insert is made to fail. In the update
    // cases it is a row whose total was changed above, so the rebuild has to write it.
    struct Case {
        const char* name;
        test::InjectedFailure::On on;
        const char* table;
        const char* column;
        const char* value;
        std::function<void()> rebuild;
    } cases[] = {
        {"ledger", test::InjectedFailure::On::Update, "glm", "Glm_account", "4000",
         [&] { dm.rebuildLedgerBalances(""); }},
        {"clients", test::InjectedFailure::On::Update, "cli", "Cli_code", "C2",
         [&] { dm.rebuildClientBalances(); }},
        {"suppliers", test::InjectedFailure::On::Update, "sup", "Sup_code", "SUP1",
         [&] { dm.rebuildSupplierBalances(); }},
        {"stock", test::InjectedFailure::On::Update, "ivinv", "Ivinv_item_code", "200",
         [&] { dm.rebuildStockOrderQuantities(); }},
        {"client orders", test::InjectedFailure::On::Insert, "fapkey", "Fapkey_item_code", "200",
         [&] { dm.rebuildClientOrderKeys(); }},
        {"purchase orders", test::InjectedFailure::On::Insert, "cfpkey", "Cfpkey_item_code", "200",
         [&] { dm.rebuildPurchaseOrderKeys(); }},
        {"statistics", test::InjectedFailure::On::Insert, "svstatp", "Svstatp_item_code", "200",
         [&] { dm.rebuildSalesStatistics(QDate(2026, 1, 1)); }},
    };
    // One data module serves all the cases, so it must remain usable after a rebuild has thrown.
    // The injected failure is local to the loop body and ends with its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::InjectedFailure failure(company, c.on, QLatin1String(c.table),
                                      QLatin1String(c.column), QLatin1String(c.value));
        EXPECT_ANY_THROW(c.rebuild());
        // The queries must be the same as for the first list and in the same order. For the
        // statistics case this means that svstatp, emptied before its insert failed, has its
        // former rows again because the transaction was not committed.
        EXPECT_EQ(rows(everything) + orderFigures() + statistics() +
                      rows("SELECT Cli_code, Cli_current_bal FROM cli ORDER BY 1") +
                      rows("SELECT Sup_code, Sup_current_bal FROM sup"),
                  before);
    }
}

} // namespace
