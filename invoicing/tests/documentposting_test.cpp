/*
 * Posts documents into a test company and compares the rows written to the ledger, receivables,
 * stock, statistics and remote copy queue with figures worked out by hand. The fixture sets rates,
 * accounts and stock to known values; a test builds a document with invoice() or charged(), sends
 * it through save(), which makes a DocumentPosting for that call, and reads the result with
 * rows(), amount() and number(). The tests with two sessions give each side connections of its own
 * and check the totals after both have posted. Many tests end in expectBooksKept(), which runs the
 * ledger and receivable invariants.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/orderholdings.h"
#include "invoicing/salesstatistics.h"
#include "invoicing/serviceinvoices.h"
#include "invoicing/invoicereversal.h"
#include "invoicing/tests/invoicecompany.h"
#include "purchasing/stockreceipts.h"
#include "inventory/adjustments.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/testdb.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"
#include "testsupport/workstation.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// One workstation posting invoices: its own company and system connections, its record locks
// and its posting service.
struct PostingSession {
    // Members are built in this order and destroyed in reverse: locks takes system, and posting
    // takes company and locks, so moving posting or locks up would hand an unbuilt object to a
    // constructor.
    Connection company, system;
    RecordLocks locks;
    DocumentPosting posting;
    PostingSession(const QString& c, const QString& s)
        : company(c), system(s), locks(system, [](int) { return true; }),
          posting(company, locks, "ADMIN", 1) {
        company.open();
    }
};

// Company 1 on the Canadian system: payment mode 1 "Cash" on 1000, modes 2 and 3 on the
// receivables account 1200; client C1 of salesrep S1; products AB/100 (sales 4000, cost 5000)
// with 10 on hand at 60.00 in store 1 (inventory account 1300), average costing.
class InvoicePosting : public test::InvoicingCompany {
protected:
    // Counters at 0 make the first document of each type number 1. Ctrl_UpdateType 0 posts
    // everything with the save; modes 1 and 3 leave steps to a batch. Tax 1 is 5 % and tax 2 is 7
    // %, so 100.00 comes to 112.00. Period 3 is why tests below read statistics columns ending in
    // 3. Tests that need other settings change ctrl before they save.
    void SetUp() override {
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_UpdateType = 0, Ctrl_fa_invoice = "
                     "0, Ctrl_fa_order = 0, Ctrl_fa_quote = 0, Ctrl_fa_backorder = 0, "
                     "Ctrl_pmt_name1 = 'Cash', "
                     "Ctrl_pmt_accnt1 = 1000, Ctrl_pmt_name2 = 'Charge', Ctrl_pmt_accnt2 = 1200, "
                     "Ctrl_pmt_name3 = 'Account', Ctrl_pmt_accnt3 = 1200, Ctrl_pmt_accnt4 = 0, "
                     "Ctrl_pmt_accnt5 = 0, Ctrl_pmt_accnt6 = 0, Ctrl_fed_rate = 5, "
                     "Ctrl_HST_Rate_6 = 13, Ctrl_pro_rate1 = 7, Ctrl_fa_period = 3");
        test::addPostingBooks(company);
        addProduct("AB ", "100", 10, 60);
        addProduct("AB ", "200", 10, 5);
    }

    // Adds a product and its stock row in store 1, then sets the columns that the tests read back:
    // the whole quantity in the first of the five layers, the others empty, and sales figures,
    // reservations and back orders at 0, so that expected values are absolute and not differences.
    // The weight of 2 a unit is what Fadet_weight and Fahdr_weight are checked against.
    void addProduct(const QString& line, const QString& item, double onHand, double cost) {
        test::addProductRow(company, line, item, false, cost, 100);
        company.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4000, Ivprod_cost_accnt = 5000, "
                     "Ivprod_pkg_wght = 2, Ivprod_price_unit = 1 WHERE Ivprod_line_code = ? AND "
                     "Ivprod_item_code = ?",
                     {line, item});
        test::addStockRow(company, line, item, 1);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_cost1 = ?, Ivinv_qty2 = 0, "
                     "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_cost2 = 0, "
                     "Ivinv_cost3 = 0, Ivinv_cost4 = 0, Ivinv_cost5 = 0, Ivinv_mth_sold = 0, "
                     "Ivinv_mth_dols_sold = 0, Ivinv_mth_dols_cost = 0, Ivinv_qty_hist0 = 0, "
                     "Ivinv_backorder = 0, Ivinv_cli_order = 0 WHERE Ivinv_Line_Code = ? AND "
                     "Ivinv_item_code = ?",
                     {onHand, cost, line, item});
    }

    // What a posting changes: counts of its tables, the stock, client, salesrep and counter.
    QStringList snapshot() {
        // Row counts show rows left behind by a failed save; the balances, quantities and the
        // invoice counter show updates left in rows that existed before. Two equal snapshots
        // therefore mean that neither kind of change survived in what is listed here.
        QStringList s;
        for (const char* t : {"fahdr", "fadet", "car", "tjlh", "tjld", "ivtrxhh", "ivtrxdh",
                              "svstatc", "svstatm", "TaxRep", "CoreLines"})
            s << QString::number(
                company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt());
        s << rows("SELECT Ivinv_qty1, Ivinv_mth_sold FROM ivinv ORDER BY Ivinv_item_code");
        s << rows("SELECT Cli_current_bal, Cli_sales_ytd FROM cli");
        s << rows("SELECT Slsm_vente_cumul FROM slsm");
        s << rows("SELECT Ctrl_fa_invoice FROM ctrl");
        return s;
    }

    // A line of product AB/<item> shipping `ship` of `order` at the price, taxed GST 5 % and
    // PST 7 %.
    static PostingLine line(const QString& item, double ship, double price, double order = 0,
                            double discount = 0) {
        return test::postingLine(item, ship, price, {.order = order, .discount = discount});
    }

    // An invoice of C1 by S1 in store 1 with the lines given: totals from the lines, paid as
    // asked (the rest stays unpaid: set payments to balance).
    PostingDocument invoice(std::vector<PostingLine> lines, DocType type = DocType::Invoice) {
        PostingDocument d = test::clientDocument(std::move(lines), day, type);
        d.setValue("Fahdr_shp_cp", "H2X 1Y4");
        return d;
    }
    // Sets one payment mode, as a Currency so that no binary rounding enters. Mode 1 is cash on
    // account 1000; what goes to modes 2 and 3 lands on the receivables account 1200 and stays
    // owed by the client.
    static void pay(PostingDocument& d, int mode, const char* amount) {
        d.setValue(QStringLiteral("Fahdr_pmt%1").arg(mode), QVariant::fromValue(money(amount)));
    }
    // The invoice of the lines, its whole total charged to the client's account.
    PostingDocument charged(std::vector<PostingLine> lines) {
        PostingDocument d = invoice(std::move(lines));
        test::chargeToAccount(d);
        return d;
    }

    std::unique_ptr<Tfa02_dm> openModel(int session) {
        return test::openEntryModel<Tfa02_dm>(company,
                                              test::entryOptions<Tfa02_dm>(installation, session));
    }

    // Takes the document by value, so what the posting does to its copy stays out of the test's
    // document, and the same document can be saved again after a failure.
    SaveResult save(PostingDocument d, SaveRequest r = {}) {
        DocumentPosting posting(company, locks, "ADMIN", 1);
        return posting.SaveDocument(std::move(d), r);
    }

    // Gives one string a row, cells joined by blanks. A cell that reads as a number gets two
    // decimals, text columns included: item code 100 becomes "100.00" and document type 2 becomes
    // "2.00", while "C1" stays as it is. An empty cell leaves its blank, which is why an expected
    // string can end in one. The expected text thus does not depend on the engine's column types;
    // the order of the rows comes from the query.
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QSqlQuery q = company.exec(sql, params);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                bool number = false;
                const double d = v.toDouble(&number);
                cells << (number ? QString::number(d, 'f', 2) : v.toString());
            }
            out << cells.join(" ");
        }
        return out;
    }
    // NULL, as SUM gives over no rows, counts as 0.
    Currency amount(const QString& sql, const QVariantList& params = {}) {
        const QVariant v = company.scalar(sql, params);
        return v.isNull() ? Currency() : Currency::fromVariant(v);
    }
    double number(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params).toDouble();
    }
    void expectBooksKept() {
        EXPECT_TRUE(test::checkLedgerInvariants(company));
        EXPECT_TRUE(test::checkReceivableInvariants(company));
    }
};

} // namespace

// One unit at 100.00 with 5.00 and 7.00 of tax comes to 112.00, paid 12.00 in cash and 100.00 on
// the client's account. From this one document the test follows the figures through the journal,
// the open items, the totals of client and salesrep, the stock, the movement history and nine
// statistics tables.
TEST_F(InvoicePosting, AnInvoicePostsItsJournalEntryOpenItemsStockAndTotals) {
    PostingDocument d = invoice({line("100", 1, 100)});
    pay(d, 1, "12.00");
    pay(d, 2, "100.00");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");

    // The payments are debits, taxes and sales are credits, and the cost of 60.00 moves from stock
    // account 1300 to 5000. Debits 12 + 100 + 60 and credits 5 + 7 + 100 + 60 both give the 172.00
    // that the entry header must carry. Ordering by Tjld_autoinc checks the order in which the
    // lines were written, too.
    EXPECT_EQ(rows("SELECT Tjld_account, Tjld_debit, Tjld_credit FROM tjld WHERE Tjld_reference "
                   "= '1' ORDER BY Tjld_autoinc"),
              QStringList({"1000.00 12.00 0.00", "1200.00 100.00 0.00", "2300.00 0.00 5.00",
                           "2310.00 0.00 7.00", "4000.00 0.00 100.00", "5000.00 60.00 0.00",
                           "1300.00 0.00 60.00"}));
    EXPECT_EQ(rows("SELECT Tjlh_journal, Tjlh_period, Tjlh_tot_debit, Tjlh_tot_credit, "
                   "Tjlh_type, Tjlh_memo FROM tjlh"),
              QStringList({"1.00 3.00 172.00 172.00 1.00 Client One"}));
    // The open item carries the full 112.00, and a second one of type 2 takes off the 12.00 that
    // was not put on a receivables account. The two leave 100.00, which has to equal the client's
    // balance.
    EXPECT_EQ(rows("SELECT Car_type, Car_amount, Car_ref FROM car ORDER BY Car_type"),
              QStringList({"1.00 112.00 ", "2.00 -12.00 p1"}));
    EXPECT_EQ(amount("SELECT Cli_current_bal FROM cli"), money("100.00"));
    // Year-to-date sales of the client include the taxes, 112.00, while the salesrep's total
    // counts the net 100.00.
    EXPECT_EQ(amount("SELECT Cli_sales_ytd FROM cli"), money("112.00"));
    EXPECT_EQ(amount("SELECT Slsm_vente_cumul FROM slsm"), money("100.00"));
    EXPECT_EQ(amount("SELECT Slsm_dern_vente FROM slsm"), money("100.00"));
    // Stock, counters, history and the saved rows.
    EXPECT_EQ(number("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '100'"), 9);
    EXPECT_EQ(number("SELECT Ivinv_mth_sold FROM ivinv WHERE Ivinv_item_code = '100'"), 1);
    EXPECT_EQ(amount("SELECT Ivinv_ytd_dols_cost FROM ivinv WHERE Ivinv_item_code = '100'"),
              money("60.00"));
    EXPECT_EQ(rows("SELECT Ivtrxh_TypeCode, Ivtrxh_client FROM ivtrxhh"), QStringList({"2.00 C1"}));
    EXPECT_EQ(rows("SELECT Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance FROM ivtrxdh"),
              QStringList({"1.00 60.00 9.00"}));
    EXPECT_EQ(rows("SELECT Fadet_cost, Fadet_weight FROM fadet"), QStringList({"60.00 2.00"}));
    EXPECT_EQ(company.scalar("SELECT Fadet_Sort FROM fadet").toString(), "0000000001");
    EXPECT_EQ(rows("SELECT Fahdr_weight, Fahdr_pmt1, Fahdr_user FROM fahdr"),
              QStringList({"2.00 12.00 ADMIN"}));
    // Statistics in the period's bucket.
    for (const char* t : {"svstatc", "svstatcp", "svstats", "svstatsl", "svstatp", "svstatl",
                          "svstatm", "svstatmp", "svstatml"}) {
        // The column prefix is the table name with its first letter raised: svstatc gives
        // Svstatc_dols3, Svstatc_cost3 and so on.
        const QString p = QString(t).left(1).toUpper() + QString(t).mid(1);
        EXPECT_EQ(
            rows(
                QStringLiteral("SELECT %1_dols3, %1_cost3, %1_Qty3, %1_invoice FROM %2").arg(p, t)),
            QStringList({"100.00 60.00 1.00 1.00"}))
            << t;
    }
    expectBooksKept();
}

TEST_F(InvoicePosting, OpenItemsLeaveOwedWhatTheReceivableModesHold) {
    {
        PostingDocument d = invoice({line("100", 1, 100)});
        // The taxes are replaced in the header and in the line alike, so that the two agree:
        // 100.00 + 6.00 + 8.98 = 114.98, the total that 50.00 and 64.98 pay. Less the 50.00 of
        // cash, 64.98 stays owed.
        d.setValue("Fahdr_tax1", QVariant::fromValue(money("6.00")));
        d.setValue("Fahdr_tax2", QVariant::fromValue(money("8.98")));
        d.setValue("Fahdr_g_total", QVariant::fromValue(money("114.98")));
        d.lines[0].taxes[0] = money("6.00");
        d.lines[0].taxes[1] = money("8.98");
        pay(d, 1, "50.00");
        pay(d, 2, "64.98");
        ASSERT_TRUE(save(d).saved);
        EXPECT_EQ(rows("SELECT Car_type, Car_amount FROM car ORDER BY Car_type"),
                  QStringList({"1.00 114.98", "2.00 -50.00"}));
        EXPECT_EQ(amount("SELECT Cli_current_bal FROM cli"), money("64.98"));
    }
    company.exec("DELETE FROM car");
    company.exec("UPDATE cli SET Cli_current_bal = 0");
    {
        // Two modes on the receivables account: both stay owed.
        PostingDocument d = invoice({line("100", 1, 100)});
        // Without taxes the total is 100.00, and 30.00 + 70.00 cover it through modes 2 and 3.
        // Both post to 1200, so no item of type 2 may appear.
        d.setValue("Fahdr_tax1", QVariant::fromValue(Currency()));
        d.setValue("Fahdr_tax2", QVariant::fromValue(Currency()));
        d.setValue("Fahdr_g_total", QVariant::fromValue(money("100.00")));
        d.lines[0].taxes = {};
        pay(d, 2, "30.00");
        pay(d, 3, "70.00");
        ASSERT_TRUE(save(d).saved);
        EXPECT_EQ(rows("SELECT Car_type, Car_amount FROM car ORDER BY Car_type"),
                  QStringList({"1.00 100.00"}));
        EXPECT_EQ(amount("SELECT Cli_current_bal FROM cli"), money("100.00"));
    }
    expectBooksKept();
}

// Two units returned at 10.00 less 10 % come to -18.00, and with taxes of -0.90 and -1.26 to
// -20.16. Their cost is -2 × 60.00 = -120.00. With thirteen periods and period 13 current, the
// figures have to be in the columns ending in 12.
TEST_F(InvoicePosting, ACreditLineLowersEveryStatisticsTableAndPeriodThirteenCountsInTwelve) {
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_periods = 13, Ctrl_fa_period = 13");
    PostingDocument d = invoice({line("100", -2, 10, -2, 10)});
    pay(d, 2, "-20.16");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    for (const char* t : {"svstatc", "svstatcp", "svstats", "svstatsl", "svstatp", "svstatl",
                          "svstatm", "svstatmp", "svstatml"}) {
        const QString p = QString(t).left(1).toUpper() + QString(t).mid(1);
        EXPECT_EQ(rows(QStringLiteral("SELECT %1_dols12, %1_cost12, %1_Qty12 FROM %2").arg(p, t)),
                  QStringList({"-18.00 -120.00 -2.00"}))
            << t;
    }
    // The credit is one "5" item; the stock takes the units back under a "Credit" header.
    EXPECT_EQ(rows("SELECT Car_type, Car_amount, Car_ref FROM car"),
              QStringList({"5.00 -20.16 1.00"}));
    EXPECT_EQ(number("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '100'"), 12);
    EXPECT_EQ(rows("SELECT Ivtrxh_TypeCode FROM ivtrxhh"), QStringList({"3.00"}));
    expectBooksKept();
}

// Lines whose codes the database holds for one key add up in one statistics row; codes it
// holds apart stay apart. Letters of another case than a-z ("é", "É") are equal on one engine
// and not on the other: each row holds exactly the lines its engine matches to it.
TEST_F(InvoicePosting, StatisticsRowsFollowTheDatabaseComparisonOfCodes) {
    // AB/100 appears twice, with quantities 1 and 2 and the line code in two cases, and has to end
    // in one row of 3. The accented codes carry 1 and 2, so a row shows by its quantity which
    // lines it took: 3 when the engine holds them equal, 1 or 2 when it does not. The total is
    // 60.00, or 67.20 with taxes.
    std::vector<PostingLine> lines{line("100", 1, 10), line("100", 2, 10), line("é1", 1, 10),
                                   line("É1", 2, 10)};
    lines[1].lineCode = "ab ";
    PostingDocument d = invoice(lines);
    pay(d, 2, "67.20");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(rows("SELECT Svstatp_Qty3 FROM svstatp WHERE Svstatp_item_code = '100'"),
              QStringList({"3.00"}));
    EXPECT_EQ(rows("SELECT Svstatcp_Qty3 FROM svstatcp WHERE Svstatcp_item_code = '100'"),
              QStringList({"3.00"}));
    // Asks the engine instead of assuming its rule: one row can equal both spellings only where
    // the comparison folds accented capitals. The query needs the rows of the save, so it has to
    // run after it.
    const bool accentsFolded =
        number("SELECT COUNT(*) FROM svstatp WHERE Svstatp_item_code = ? AND "
               "Svstatp_item_code = ?",
               {"é1", "É1"}) > 0;
    for (const char* t : {"svstatp", "svstatcp", "svstatmp"}) {
        const QString p = QString(t).left(1).toUpper() + QString(t).mid(1);
        const QString sql = QStringLiteral("SELECT %1_Qty3 FROM %2 WHERE %1_item_code = ?")
                                .arg(p, QString::fromLatin1(t));
        EXPECT_EQ(rows(sql, {"é1"}), QStringList({accentsFolded ? "3.00" : "1.00"})) << t;
        EXPECT_EQ(rows(sql, {"É1"}), QStringList({accentsFolded ? "3.00" : "2.00"})) << t;
    }
    EXPECT_EQ(rows("SELECT Svstatl_Qty3 FROM svstatl"), QStringList({"6.00"}));
    expectBooksKept();
}

// 120.00 plus 14.40 of tax is the 134.40 charged. The insert into svstatm for store 1 is made to
// fail; if any part of the posting had been committed on its own by then, the invoice counter
// included, the two snapshots would differ.
TEST_F(InvoicePosting, AFailureInTheLastTableLeavesEverythingAsItWas) {
    PostingDocument d = invoice({line("100", 1, 100), line("200", 2, 10)});
    pay(d, 2, "134.40");
    const QStringList before = snapshot();
    {
        test::InjectedInsertFailure failure(company, "svstatm", "Svstatm_store", "1");
        EXPECT_ANY_THROW(save(d));
    }
    EXPECT_EQ(snapshot(), before);
    // The same invoice saves once the failure is gone, under the number the failed save gave
    // back.
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");
    expectBooksKept();
}

// A stock row that the update of a line does not find (skipped here by a trigger): the update's
// row count refuses it (on PostgreSQL when the answers of the writes sent ahead come back), and
// the whole invoice rolls back.
TEST_F(InvoicePosting, AStockRowUpdateThatFindsNoRowLeavesEverythingAsItWas) {
    // The trigger drops the update of AB/200 without an error, so the statement succeeds and
    // changes 0 rows; AB/100 is updated as usual. A posting that did not look at the row count
    // would save an invoice whose stock had not moved.
    PostingDocument d = invoice({line("100", 1, 100), line("200", 2, 10)});
    pay(d, 2, "134.40");
    const QStringList before = snapshot();
    // Each engine skips a row in its own way: a PostgreSQL BEFORE trigger returns NULL, an SQLite
    // trigger raises IGNORE.
    if (test::onPostgres()) {
        company.exec("CREATE FUNCTION skip_stock_update() RETURNS trigger LANGUAGE plpgsql AS $$ "
                     "BEGIN IF NEW.Ivinv_item_code = '200' THEN RETURN NULL; END IF; RETURN NEW; "
                     "END $$");
        company.exec("CREATE TRIGGER skip_stock BEFORE UPDATE ON ivinv FOR EACH ROW EXECUTE "
                     "FUNCTION skip_stock_update()");
    } else {
        company.exec("CREATE TRIGGER skip_stock BEFORE UPDATE ON ivinv WHEN "
                     "NEW.Ivinv_item_code = '200' BEGIN SELECT RAISE(IGNORE); END");
    }
    EXPECT_ANY_THROW(save(d));
    EXPECT_EQ(snapshot(), before);
    // PostgreSQL names the table in DROP TRIGGER, SQLite does not. The trigger has to go before
    // the second save, and that save gets number 1 because the failed one gave its number back.
    company.exec(test::onPostgres() ? "DROP TRIGGER skip_stock ON ivinv"
                                    : "DROP TRIGGER skip_stock");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");
    expectBooksKept();
}

TEST_F(InvoicePosting, RefusalsWriteNothing) {
    // A line with an amount and no sales account.
    PostingDocument noAccount = invoice({line("100", 1, 100)});
    noAccount.lines[0].salesAccount = 0;
    pay(noAccount, 2, "112.00");
    SaveResult r = save(noAccount);
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.refusal.isEmpty());

    // A date in no period of a date-sensitive company.
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    // Type 1 finds the period from the invoice date, so with the row of period 3 gone the date
    // falls into none.
    company.exec("DELETE FROM PeriodRanges WHERE Period = 3");
    PostingDocument noPeriod = invoice({line("100", 1, 100)});
    pay(noPeriod, 2, "112.00");
    r = save(noPeriod);
    EXPECT_FALSE(r.saved);
    EXPECT_FALSE(r.refusal.isEmpty());

    // A product another workstation holds.
    ASSERT_TRUE(locks.LockRecord("ivprod", "AB 100", "iv01", 99, "OTHER"));
    // The lock just taken is keyed by the padded line code followed by the item code, "AB 100". It
    // has to match the key the posting asks for, or the save would not meet it.
    PostingDocument locked = invoice({line("100", 1, 100)});
    pay(locked, 2, "112.00");
    SaveRequest quick;
    // A short wait keeps the test quick: the lock is not released, so the save runs into the
    // limit.
    quick.lockTimeout = std::chrono::milliseconds(300);
    // Period 3 is put back, here as March 2026; without it this save would be refused for its date
    // and not for the lock, and the text would not name OTHER.
    company.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (3, ?, ?)",
                 {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    r = save(locked, quick);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.refusal.contains("OTHER")) << r.refusal.toStdString();

    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fahdr").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjld").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 0);
}

// The open fiscal year runs through 2026 (a year more may be posted before the year end):
// an invoice of the closed year or beyond is refused by the posting itself.
TEST_F(InvoicePosting, AnInvoiceOutsideTheOpenFiscalYearIsRefused) {
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    // 2025-12-28 lies a few days before the open year and 2028-03-15 beyond 2027, the one further
    // year allowed, so the loop meets both ends of the range. The refusal's text is checked,
    // because a date without a period would be refused as well.
    for (const QDate& date : {QDate(2025, 12, 28), QDate(2028, 3, 15)}) {
        PostingDocument d = invoice({line("100", 1, 100)});
        d.setValue("Fahdr_date", date);
        pay(d, 2, "112.00");
        const SaveResult r = save(d);
        EXPECT_FALSE(r.saved) << date.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(r.refusal.contains("outside the open fiscal year")) << r.refusal.toStdString();
    }
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fahdr").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjld").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM car").toInt(), 0);
}

// Setting the counter back to 0 and removing the header makes the next invoice number 1 again,
// while the journal keeps its earlier entries. The reference then gets the first free suffix: 1,
// 1-1, 1-2. Without it, three entries would share reference 1.
TEST_F(InvoicePosting, AReferenceAlreadyInTheJournalGetsASuffix) {
    for (int n = 0; n < 3; ++n) {
        company.exec("UPDATE ctrl SET Ctrl_fa_invoice = 0");
        company.exec("DELETE FROM fahdr");
        PostingDocument d = invoice({line("100", 1, 100)});
        pay(d, 2, "112.00");
        ASSERT_TRUE(save(d).saved);
    }
    QStringList references;
    for (QSqlQuery q = company.exec("SELECT Tjlh_reference FROM tjlh ORDER BY Tjlh_reference");
         q.next();)
        references << q.value(0).toString();
    EXPECT_EQ(references, QStringList({"1", "1-1", "1-2"}));
    expectBooksKept();
}

// The first line is short by 10 - 6 = 4 and the second by 5 - 0 = 5; the third is short by 2 and
// has to stay out of the back order. The invoice itself bills what was shipped, 60.00 + 20.00, or
// 89.60 with taxes.
TEST_F(InvoicePosting, ShortShippedLinesMakeOneBackOrderPerInvoice) {
    PostingLine first = line("100", 6, 10, 10);
    first.bo = true;
    PostingLine second = line("200", 0, 20, 5);
    second.bo = true;
    PostingLine notMarked = line("200", 1, 20, 3); // short, but not marked for back order
    PostingDocument d = invoice({first, second, notMarked});
    pay(d, 2, "89.60");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.backOrder, "1");
    EXPECT_EQ(company.scalar("SELECT Ctrl_fa_backorder FROM ctrl").toInt(), 1);
    EXPECT_EQ(company.scalar("SELECT Fahdr_BONumber FROM fahdr WHERE Fahdr_doc = '1'").toString(),
              "1");
    // Ordered and shipped quantity of the back order are both the missing quantity, and amounts
    // and taxes are worked out anew from it: 4 at 10.00 is 40.00 with 2.00 and 2.80.
    EXPECT_EQ(
        rows("SELECT Fadet_item_code, Fadet_qty_order, Fadet_qty_ship, Fadet_total, "
             "Fadet_tax1, Fadet_tax2 FROM fadet WHERE Fadet_doc = '2' ORDER BY Fadet_line"),
        QStringList({"100.00 4.00 4.00 40.00 2.00 2.80", "200.00 5.00 5.00 100.00 5.00 7.00"}));
    // The header's totals are its lines' sums.
    EXPECT_EQ(rows("SELECT Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, Fahdr_client "
                   "FROM fahdr WHERE Fahdr_doc = '2'"),
              QStringList({"140.00 7.00 9.80 156.80 C1"}));
    // The rest is reserved for the client and back-ordered on the stock rows.
    EXPECT_EQ(rows("SELECT Ivinv_item_code, Ivinv_cli_order, Ivinv_backorder FROM ivinv ORDER "
                   "BY Ivinv_item_code"),
              QStringList({"100.00 4.00 4.00", "200.00 5.00 5.00"}));
    EXPECT_EQ(rows("SELECT Fapkey_item_code, Fapkey_qty, Fapkey_invoice FROM fapkey ORDER BY "
                   "Fapkey_item_code"),
              QStringList({"100.00 4.00 1.00", "200.00 5.00 1.00"}));

    // The next invoice gets a back order of its own.
    PostingDocument next = invoice({first});
    pay(next, 2, "67.20");
    const SaveResult r2 = save(next);
    ASSERT_TRUE(r2.saved) << r2.refusal.toStdString();
    EXPECT_EQ(r2.backOrder, "2");
    EXPECT_EQ(company
                  .scalar("SELECT Fahdr_BONumber FROM fahdr WHERE Fahdr_doc = '1' AND "
                          "Fahdr_invoice = '2'")
                  .toString(),
              "2");
    expectBooksKept();
}

// A back order reserves what an order saved from the screen reserves, so giving it back
// (recall or purge) leaves the stock rows as they were: a core line reserves nothing.
TEST_F(InvoicePosting, ABackOrderGivesBackWhatItReserved) {
    // AB/100 is short by 3 - 1 = 2 on one line and by 4 on another, so its stock row and its
    // single key hold 6. The core line is short by 2 and reserves nothing; if the release counted
    // it, AB/200 would end at -2 instead of 0.
    PostingLine part = line("100", 1, 10, 3);
    part.bo = true;
    PostingLine core = line("200", 0, 20, 2);
    core.bo = true;
    core.core = true;
    PostingLine again = line("100", 0, 10, 4); // the same product on a second line
    again.bo = true;
    PostingDocument d = invoice({part, core, again});
    pay(d, 2, "11.20");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    ASSERT_EQ(r.backOrder, "1");
    EXPECT_EQ(rows("SELECT Ivinv_item_code, Ivinv_cli_order FROM ivinv ORDER BY "
                   "Ivinv_item_code"),
              QStringList({"100.00 6.00", "200.00 0.00"}));
    EXPECT_EQ(rows("SELECT Fapkey_item_code, Fapkey_qty FROM fapkey"),
              QStringList({"100.00 6.00"}));
    {
        // The release changes stock rows and keys inside a transaction of the caller, so it lasts
        // only once commit() has been called.
        Transaction t(company);
        releaseOrderHoldings(company, r.backOrder, 1);
        t.commit();
    }
    EXPECT_EQ(rows("SELECT Ivinv_item_code, Ivinv_cli_order FROM ivinv ORDER BY "
                   "Ivinv_item_code"),
              QStringList({"100.00 0.00", "200.00 0.00"}));
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fapkey").toInt(), 0);
    expectBooksKept();
}

// Follows an order through its life: it reserves 3 + 2 = 5 units of one product and a serial unit,
// touches neither ledger nor statistics, and gives its reservations back when it is recalled into
// an invoice. A second save of the same recall is refused, because the order it names is gone.
TEST_F(InvoicePosting, AnOrderReservesStockAndKeepsOneKeyPerProduct) {
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store, Ivserin_qty, Ivserin_Reserved) VALUES ('AB ', '100', 'S9', 1, "
                 "1, 0)");
    PostingLine a = line("100", 0, 10, 3);
    a.serial = "S9";
    PostingDocument order = invoice({a, line("100", 0, 10, 2)}, DocType::Order);
    const SaveResult r = save(order);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 5);
    // The key holds what both lines of the product reserve, as the stock row does.
    EXPECT_EQ(rows("SELECT Fapkey_qty, Fapkey_client FROM fapkey"), QStringList({"5.00 C1"}));
    // The product's key points to the last of its two lines.
    EXPECT_EQ(company.scalar("SELECT Fapkey_line FROM fapkey").toInt(),
              company.scalar("SELECT MAX(Fadet_line) FROM fadet").toInt());
    EXPECT_EQ(rows("SELECT Ivserin_Reserved, Ivserin_ReservedOrder FROM ivserin"),
              QStringList({"1.00 1.00"}));
    // Each line sees the reservations of the lines saved before it.
    EXPECT_EQ(rows("SELECT Fadet_OnHand, Fadet_Available FROM fadet ORDER BY Fadet_line"),
              QStringList({"10.00 10.00", "10.00 7.00"}));
    // Nothing reaches the books, the stock layers or the statistics.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM car").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjld").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM svstatc").toInt(), 0);
    EXPECT_EQ(number("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '100'"), 10);

    // Recalled into an invoice: the reservations are given back once, the order is gone.
    PostingDocument inv = invoice({line("100", 3, 10)});
    // The invoice is for 3 units at 10.00, 33.60 with taxes, yet the whole reservation of 5 goes
    // back below: what is released follows the order, not the quantity invoiced.
    pay(inv, 2, "33.60");
    SaveRequest recall;
    recall.recalled = SaveRequest::Recalled{DocType::Order, "1", 1};
    const SaveResult saved = save(inv, recall);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    // Orders and invoices count separately, so the first invoice is number 1 although order 1
    // existed.
    EXPECT_EQ(saved.number, "1");
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fapkey").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '2'").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '2'").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT Fahdr_order FROM fahdr WHERE Fahdr_doc = '1'").toString(),
              "1");
    EXPECT_EQ(rows("SELECT Ivserin_Reserved FROM ivserin"), QStringList({"0.00"}));

    // The same recall saved a second time (another workstation took the order apart): refused.
    const SaveResult twice = save(inv, recall);
    EXPECT_FALSE(twice.saved);
    EXPECT_FALSE(twice.refusal.isEmpty());
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'").toInt(), 1);
    expectBooksKept();
}

// An order and a quote both have number 1 here. Saved again under their own type they have to
// replace themselves and keep that number, and the release has to look at the type as well as the
// number.
TEST_F(InvoicePosting, RecalledDocumentsSavedUnderTheirOwnTypeKeepTheirNumber) {
    ASSERT_TRUE(save(invoice({line("100", 0, 10, 3)}, DocType::Order)).saved);
    ASSERT_TRUE(save(invoice({line("100", 0, 10, 7)}, DocType::Quote)).saved);
    // The quote of 7 reserves nothing; 3 is the order's quantity.
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 3);

    // The order again, with another quantity: its reservation is given back and taken anew.
    SaveRequest again;
    // Keeps the number of the recalled document instead of drawing the next one.
    again.newNumber = false;
    again.recalled = SaveRequest::Recalled{DocType::Order, "1", 1};
    SaveResult r = save(invoice({line("100", 0, 10, 4)}, DocType::Order), again);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");
    // 3 given back and 4 taken make 4; without the release it would be 7.
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 4);
    EXPECT_EQ(rows("SELECT Fapkey_qty FROM fapkey"), QStringList({"4.00"}));

    // The quote again changes no stock row and no order key, though an order 1 exists.
    again.recalled = SaveRequest::Recalled{DocType::Quote, "1", 1};
    r = save(invoice({line("100", 0, 10, 9)}, DocType::Quote), again);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(r.number, "1");
    // Releasing by number alone would have taken away the 4 units of order 1.
    EXPECT_EQ(number("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = '100'"), 4);
    EXPECT_EQ(rows("SELECT Fapkey_qty FROM fapkey"), QStringList({"4.00"}));
    EXPECT_EQ(rows("SELECT Fahdr_doc, Fahdr_invoice FROM fahdr ORDER BY Fahdr_doc"),
              QStringList({"2.00 1.00", "3.00 1.00"}));
    EXPECT_EQ(company.scalar("SELECT Ctrl_fa_order FROM ctrl").toInt(), 1);
}

// Returned cores above those sold are a credit of the client: 5 returned less 2 sold leave 3.
// Selling 5 units charges 5 cores; applyCoreBank lets the 3 cover part of them, so 2 stay charged
// and 3 move to a line at price 0. The save then adds the 5 cores to those sold.
TEST_F(InvoicePosting, TheCoreBankSettlesACoreChargeAndThePostingMovesTheBalance) {
    addProduct("AB ", "CORE", 10, 50);
    company.exec("UPDATE ivprod SET Ivprod_core_price = 10, Ivprod_core_cost = 4 WHERE "
                 "Ivprod_item_code = 'CORE'");
    company.exec("UPDATE ivinv SET Ivinv_core_sold = 0, Ivinv_mth_core_sold = 0 WHERE "
                 "Ivinv_item_code = 'CORE'");
    company.exec("INSERT INTO facore (Facore_cli, Facore_line_code, Facore_item_code, "
                 "Facore_qty_sold, Facore_qty_ret) VALUES ('C1', 'AB ', 'CORE', 2, 5)");
    std::unique_ptr<Tfa02_dm> dm = openModel(7);
    dm->newDocument(DocType::Invoice, 1);
    dm->setClient("C1");
    dm->setSalesrep("S1");
    dm->setDate(day);
    dm->newLine();
    ASSERT_EQ(dm->enterProduct("AB", "CORE").result, Tfa02_dm::LineOutcome::Result::Filled);
    dm->setQtyShip(5);

    PostingDocument accepted = documentOf(*dm);
    ASSERT_EQ(accepted.lines.size(), 2u);
    ASSERT_TRUE(accepted.lines[1].core);
    EXPECT_EQ(accepted.money("Fahdr_g_total"), money("550.00"));
    applyCoreBank(company, accepted, dm->taxSetup(), 1);
    ASSERT_EQ(accepted.lines.size(), 3u);
    EXPECT_EQ(accepted.lines[1].qtyShip, 2);
    EXPECT_EQ(accepted.lines[1].total, money("20.00"));
    EXPECT_EQ(accepted.lines[2].desc, "Core Bank");
    EXPECT_EQ(accepted.lines[2].qtyShip, 3);
    EXPECT_EQ(accepted.lines[2].price, 0);
    // The total falls by 3 × 10.00, from 550.00 to 520.00, so the payment has to be set after the
    // bank is applied.
    EXPECT_EQ(accepted.money("Fahdr_g_total"), money("520.00"));
    // The screen's lines stay as they were: an abandoned accept settles them again later.
    EXPECT_EQ(documentOf(*dm).lines.size(), 2u);
    // A fresh copy from the screen, as settling the accepted document again would start from its
    // reduced core line.
    PostingDocument french = documentOf(*dm);
    applyCoreBank(company, french, dm->taxSetup(), 2);
    EXPECT_EQ(french.lines[2].desc, "Banque de cores");

    pay(accepted, 2, "520.00");
    const SaveResult r = save(accepted);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    // Sold goes from 2 to 7 and the 5 returned stay, so the bank now shows 2 cores owed.
    EXPECT_EQ(rows("SELECT Facore_qty_sold, Facore_qty_ret FROM facore"),
              QStringList({"7.00 5.00"}));
    EXPECT_EQ(rows("SELECT Qty, InvoiceNumber, ClientCode FROM CoreLines"),
              QStringList({"5.00 1.00 C1"}));
    EXPECT_EQ(rows("SELECT Ivinv_core_sold, Ivinv_mth_core_sold, Ivinv_qty1 FROM ivinv WHERE "
                   "Ivinv_item_code = 'CORE'"),
              QStringList({"5.00 5.00 5.00"}));
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fadet WHERE Fadet_core = 1").toInt(), 2);
    expectBooksKept();
    dm->close();
}

// Three units of one product leave store 1 and one that was sold from store 2 comes back, in one
// document. workLine ties a serial to its line, so the serial list may mix the lines. GONE is in
// no stock row: the document is saved without it, and it shows up in none of the rows checked.
TEST_F(InvoicePosting, SerialUnitsLeaveWithTheirLineAndComeBackIntoTheDocumentsStore) {
    addProduct("AB ", "SER", 10, 20);
    for (const char* serial : {"A", "B", "C"})
        company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                     "Ivserin_store, Ivserin_qty, Ivserin_supplier, Ivserin_date) VALUES ('AB ', "
                     "'SER', ?, 1, 1, 'SUP', ?)",
                     {serial, QDate(2026, 1, 5)});
    company.exec("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, Ivserout_serial, "
                 "Ivserout_store, Ivserout_Supplier, Ivserout_qty) VALUES ('AB ', 'SER', 'D', 2, "
                 "'SUP', 1)");
    PostingLine sold = line("SER", 3, 10);
    sold.workLine = 1;
    PostingLine returned = line("SER", -1, 10);
    returned.workLine = 2;
    PostingDocument d = invoice({sold, returned});
    d.serials = {{1, "AB", "SER", "A"},
                 {1, "AB", "SER", "B"},
                 {2, "AB", "SER", "D"},
                 {1, "AB", "SER", "C"},
                 {1, "AB", "SER", "GONE"}};
    pay(d, 2, "22.40");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    QStringList out;
    for (QSqlQuery q = company.exec("SELECT Ivserout_serial, Ivserout_qty, Ivserout_invoice, "
                                    "Ivserout_client, Ivserout_Supplier FROM ivserout ORDER BY "
                                    "Ivserout_serial");
         q.next();)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.value(0).toString())
                   .arg(q.value(1).toDouble())
                   .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
    // The quantity 3 is that of the invoice line, repeated for its units, and D has left the table
    // because it is back in stock. The supplier moves along with the unit.
    EXPECT_EQ(out, QStringList({"A 3 1 C1 SUP", "B 3 1 C1 SUP", "C 3 1 C1 SUP"}));
    QStringList in;
    for (QSqlQuery q = company.exec("SELECT Ivserin_serial, Ivserin_store, Ivserin_qty FROM "
                                    "ivserin ORDER BY Ivserin_serial");
         q.next();)
        in << QStringLiteral("%1 %2 %3")
                  .arg(q.value(0).toString())
                  .arg(q.value(1).toInt())
                  .arg(q.value(2).toDouble());
    // D is now in store 1, the document's store, and not in 2, where it was sold. A, B and C are
    // gone from here, so no unit is in both tables.
    EXPECT_EQ(in, QStringList({"D 1 1"}));
    QStringList memos;
    for (QSqlQuery q = company.exec("SELECT Fadet_SerialNumbers FROM fadet ORDER BY Fadet_line");
         q.next();)
        memos << q.value(0).toString();
    // Serial numbers of a line are joined by carriage returns, in the order of the list.
    EXPECT_EQ(memos, QStringList({"A\rB\rC", "D"}));
    expectBooksKept();
}

// The kit's cost is that of its parts, 2 × 3.00 + 1 × 5.00 = 11.00. Kit and parts are separate
// invoice lines, each with a cost, so adding up the lines would book 22.00; ledger and statistics
// have to count the 11.00 once.
TEST_F(InvoicePosting, AKitCarriesItsComponentsCostOnceIntoTheBooks) {
    addProduct("AB ", "KIT", 5, 0);
    addProduct("AB ", "C1", 10, 3);
    addProduct("AB ", "C2", 10, 5);
    company.exec("UPDATE ivprod SET Ivprod_kit = 1 WHERE Ivprod_item_code = 'KIT'");
    PostingLine kit = line("KIT", 1, 50);
    PostingLine c1 = line("C1", 2, 0);
    c1.kit = true;
    PostingLine c2 = line("C2", 1, 0);
    c2.kit = true;
    PostingDocument d = invoice({kit, c1, c2});
    pay(d, 2, "56.00");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(rows("SELECT Fadet_cost FROM fadet ORDER BY Fadet_line"),
              QStringList({"11.00", "6.00", "5.00"}));
    // The kit keeps its 5 units and the parts lose 2 and 1. As the parts are sold at 0, their
    // sales figure is their cost, while the kit shows the price of 50.00.
    EXPECT_EQ(rows("SELECT Ivinv_item_code, Ivinv_qty1, Ivinv_mth_dols_sold, Ivinv_mth_dols_cost "
                   "FROM ivinv WHERE Ivinv_item_code IN ('KIT', 'C1', 'C2') ORDER BY "
                   "Ivinv_item_code"),
              QStringList({"C1 8.00 6.00 6.00", "C2 9.00 5.00 5.00", "KIT 5.00 50.00 11.00"}));
    EXPECT_EQ(rows("SELECT Tjld_account, Tjld_debit, Tjld_credit FROM tjld WHERE Tjld_account IN "
                   "(5000, 1300)"),
              QStringList({"5000.00 11.00 0.00", "1300.00 0.00 11.00"}));
    EXPECT_EQ(rows("SELECT Svstatp_item_code, Svstatp_dols3, Svstatp_cost3 FROM svstatp"),
              QStringList({"KIT 50.00 11.00"}));
    expectBooksKept();
}

// Both threads post four invoices for the same client, salesrep and product. A posting that read a
// total and wrote it back without holding the row would lose one side's figure, and the sums below
// would fall short of eight invoices.
TEST_F(InvoicePosting, TwoSessionsPostingInvoicesOfOneClientAndProductKeepBothFigures) {
    constexpr int perSession = 4;
    // The latch releases both sides once both are connected, so that the postings overlap;
    // otherwise one side could be through before the other had connected.
    std::latch ready(2);
    std::array<QStringList, 2> numbers;
    std::array<std::string, 2> errors;
    auto run = [&](int index) {
        try {
            // Made inside the thread, because a Qt database connection may be used only by the
            // thread that created it.
            PostingSession session(installation.companyConnection(1),
                                   installation.systemConnection());
            ready.arrive_and_wait();
            for (int i = 0; i < perSession; ++i) {
                PostingDocument d = invoice({line("100", 1, 100)});
                pay(d, 2, "112.00");
                const SaveResult r = session.posting.SaveDocument(d, {});
                if (!r.saved)
                    throw std::runtime_error(r.refusal.toStdString());
                numbers[static_cast<size_t>(index)] << r.number;
            }
        } catch (const std::exception& e) {
            // An exception leaving a thread ends the program, so its text is carried to the main
            // thread and checked there.
            errors[static_cast<size_t>(index)] = e.what();
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(errors[0], "");
    ASSERT_EQ(errors[1], "");
    QList<int> all;
    for (const QStringList& n : numbers)
        for (const QString& number : n)
            all << number.toInt();
    std::sort(all.begin(), all.end());
    QList<int> expected;
    for (int i = 1; i <= 2 * perSession; ++i)
        expected << i;
    // The numbers 1 to 8 without gap or repeat, whichever session drew which.
    EXPECT_EQ(all, expected);
    // 8 × 112.00 = 896.00 with taxes for the client, 8 × 100.00 for the salesrep, and 10 - 8 = 2
    // units left on hand.
    EXPECT_EQ(amount("SELECT Cli_current_bal FROM cli"), money("112.00") * (2 * perSession));
    EXPECT_EQ(amount("SELECT Slsm_vente_cumul FROM slsm"), money("100.00") * (2 * perSession));
    EXPECT_EQ(number("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '100'"),
              10 - 2 * perSession);
    EXPECT_EQ(number("SELECT Ivinv_mth_sold FROM ivinv WHERE Ivinv_item_code = '100'"),
              2 * perSession);
    // COUNT is 1 because both sessions have to meet in the same statistics row.
    for (const char* t : {"svstatc", "svstatp", "svstatm"})
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(%1_Qty3) FROM %2")
                           .arg(QString(t).left(1).toUpper() + QString(t).mid(1), t)),
                  QStringList({QStringLiteral("1.00 %1.00").arg(2 * perSession)}))
            << t;
    expectBooksKept();
}

// The statistics keep every line's amount and cost to the cent, as its journal lines do: after
// invoices and a credit note whose lines come to fractions of a cent, and the undo of one of
// them, each money bucket of the nine tables is the sum of its lines' cents.
TEST_F(InvoicePosting, StatisticsBucketsHoldTheCentsOfTheirLines) {
    // At 7.1234 a unit, costs have fractions of a cent as well: 3 units come to 21.3702.
    addProduct("AB ", "300", 1000, 7.1234);
    const std::vector<std::vector<PostingLine>> documents{
        {line("300", 3, 10.555, 0, 7.5), line("100", 1, 19.999)}, // 29.2901 and 19.999
        {line("300", 7, 1.0049), line("200", 2, 3.3333, 0, 12.5)}, // undone below
        {line("300", -2, 3.333, 0, 10)},                           // a credit: -5.9994
        {line("300", 1, 0.005), line("200", 5, 2.2222)},           // 0.005 and 11.111
    };
    QStringList numbers;
    for (const std::vector<PostingLine>& lines : documents) {
        const SaveResult r = save(charged(lines));
        ASSERT_TRUE(r.saved) << r.refusal.toStdString();
        numbers << r.number;
    }
    // Finds the column of the period by looking for the first one with sales, so the test does not
    // depend on the current period; it ends at 12 if 1 to 11 are empty. It has to run before the
    // reversal, which is given the column.
    int bucket = 1;
    while (bucket < 12 &&
           number(QStringLiteral("SELECT COALESCE(SUM(Svstatc_dols%1), 0) FROM svstatc")
                      .arg(bucket)) == 0)
        ++bucket;
    {
        Transaction t(company);
        // Takes back the second document, whose lines come to 7.0343 and 5.8333. If the posting
        // rounded and the reversal did not, or the other way round, a fraction of a cent would
        // stay in the buckets.
        ASSERT_TRUE(ReverseInvoice(company, numbers[1], bucket));
        t.commit();
    }
    // The lines' cents: the amounts by hand, the costs as the lines kept them.
    const Currency sales = money("54.41"); // 29.29 + 20.00 - 6.00 + 0.01 + 11.11
    // Each line's cost is rounded before it is added, as a sum rounded once could differ from it
    // by cents.
    Currency cost;
    QSqlQuery q = company.exec("SELECT Fadet_cost FROM fadet WHERE Fadet_doc = '1'");
    while (q.next())
        cost += Currency::fromDouble(q.value(0).toDouble()).roundedToCents();
    // The tables group the same lines by different keys, so their sums have to be the same. Sums
    // of unrounded amounts would give 54.4057 instead of 54.41.
    for (StatisticsTable table : allStatisticsTables()) {
        const StatisticsTableLayout layout = statisticsTableLayout(table);
        SCOPED_TRACE(layout.name.toStdString());
        const QString sums = QStringLiteral("SELECT COALESCE(SUM(%1_dols%2), 0), "
                                            "COALESCE(SUM(%1_cost%2), 0) FROM %3")
                                 .arg(layout.prefix)
                                 .arg(bucket)
                                 .arg(layout.name);
        QSqlQuery t = company.exec(sums);
        ASSERT_TRUE(t.next());
        EXPECT_EQ(Currency::fromVariant(t.value(0)), sales);
        EXPECT_EQ(Currency::fromVariant(t.value(1)), cost);
    }
    for (auto [item, sold] : {std::pair{"100", "20.00"}, {"200", "11.11"}, {"300", "23.30"}})
        EXPECT_EQ(amount(QStringLiteral("SELECT Svstatp_dols%1 FROM svstatp WHERE "
                                        "Svstatp_item_code = ?")
                             .arg(bucket),
                         {QString::fromLatin1(item)}),
                  money(sold))
            << item;
    expectBooksKept();
}

// Two workstations post at once, in every round, documents naming products AB/100 and AB/200
// in opposite orders: an invoice, a stock receipt and an adjustment each take their stock rows
// first in one order, so no pair waits on the other for ever (the server would refuse one of
// them as a deadlock) and every movement counts.
TEST_F(InvoicePosting, PostingsNamingProductsInOppositeOrdersNeverDeadlock) {
    enum class Kind { Invoice, Receipt, Adjustment };
    const struct {
        const char* name;
        std::array<Kind, 2> sides;
    } pairs[] = {{"invoice/invoice", {Kind::Invoice, Kind::Invoice}},
                 {"invoice/receipt", {Kind::Invoice, Kind::Receipt}},
                 {"invoice/adjustment", {Kind::Invoice, Kind::Adjustment}},
                 {"receipt/adjustment", {Kind::Receipt, Kind::Adjustment}}};
    const int rounds = test::concurrencyRounds(12);
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 100000");
    if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
        company.exec("INSERT INTO ivctrl (Ivctrl_fifo) VALUES (0)");
    if (company.scalar("SELECT COUNT(*) FROM sup WHERE Sup_code = 'S1'").toInt() == 0)
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency) VALUES ('S1', 'Mill', 0)");
    // What one posting moves of each product.
    auto moved = [](Kind kind) { return kind == Kind::Receipt ? 1.0 : -1.0; };
    // The pairs run one after another on the same stock, and expected is carried along: a round of
    // invoice/invoice or invoice/adjustment lowers it by 2 a product, a round with a receipt
    // leaves it as it was.
    double expected = 100000;
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        test::TwoSessions::run(
            rounds, [](int) {},
            [&](int side) -> test::TwoSessions::Step {
                auto w = std::make_shared<test::Workstation>(installation);
                const Kind kind = pair.sides[size_t(side)];
                // Side 1 names the products in reverse; two sessions locking in document order
                // could each hold the row the other wants.
                const QStringList items =
                    side == 0 ? QStringList{"100", "200"} : QStringList{"200", "100"};
                const QString name = QString::fromLatin1(pair.name);
                return [w, kind, items, side, name, this](int round) {
                    // The reference is distinct for each side and round, such as inv-1-5. Three
                    // pairs begin with inv, so the receipt and the adjustment put the last three
                    // letters of the pair in front: ipt for invoice/receipt, ent for
                    // invoice/adjustment.
                    const QString reference =
                        QStringLiteral("%1-%2-%3").arg(name.left(3)).arg(side).arg(round);
                    if (kind == Kind::Invoice) {
                        std::vector<PostingLine> lines;
                        for (const QString& item : items)
                            lines.push_back(line(item, 1, 100));
                        const SaveResult r = DocumentPosting(w->company, w->locks, "ADMIN", 1)
                                                 .SaveDocument(charged(lines), {});
                        if (!r.saved)
                            throw Error(r.refusal);
                    } else if (kind == Kind::Receipt) {
                        purchasing::StockReceipt r;
                        r.packingSlip = name.right(3) + reference;
                        r.supplier = QStringLiteral("S1");
                        r.date = day;
                        r.store = 1;
                        for (const QString& item : items) {
                            purchasing::StockReceiptLine l;
                            l.lineCode = QStringLiteral("AB ");
                            l.itemCode = item;
                            l.qtyOrder = l.qtyReceived = 1;
                            l.price = l.total = 60;
                            r.lines.push_back(l);
                        }
                        purchasing::StockReceiptPosting(w->company, w->locks, 1)
                            .PostStockReceipt(r);
                    } else {
                        inventory::AdjustmentBatch b;
                        b.reference = name.right(3) + reference;
                        b.date = day;
                        b.type = inventory::MovementType::Adjustment;
                        b.store = 1;
                        for (const QString& item : items) {
                            inventory::AdjustmentLine l;
                            l.seq = int(b.lines.size()) + 1;
                            l.lineCode = QStringLiteral("AB ");
                            l.itemCode = item;
                            l.qty = -1;
                            b.lines << l;
                        }
                        if (inventory::AdjustmentPosting(w->company, w->locks, 1).post(b))
                            throw Error("the adjustment was refused");
                    }
                };
            },
            [&](int round, const test::RoundOutcome& outcome) {
                SCOPED_TRACE(round);
                // ASSERT leaves this lambda alone, so expected moves on just for rounds in which
                // both sides posted.
                ASSERT_EQ(test::refusals(outcome), "");
                expected += moved(pair.sides[0]) + moved(pair.sides[1]);
                // The five layers are added up, as a receipt need not land in the layer that the
                // other postings draw from.
                for (const char* item : {"100", "200"})
                    EXPECT_DOUBLE_EQ(
                        number("SELECT Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + "
                               "Ivinv_qty5 FROM ivinv WHERE Ivinv_item_code = ?",
                               {QString::fromLatin1(item)}),
                        expected)
                        << item;
            });
    }
    expectBooksKept();
}

// Two workstations at once, one posting an invoice, the other a service invoice under a typed
// number (which takes no counter row), both of client C1 by salesrep S1: both take the
// statistics' keys first, then the salesrep, the client and the accounts, so neither waits on
// the other for ever (the server would refuse one of them as a deadlock) and both count.
TEST_F(InvoicePosting, AnInvoiceAndATypedServiceInvoiceOfOneClientNeverDeadlock) {
    const int rounds = test::concurrencyRounds(12);
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 100000");
    test::TwoSessions::run(
        rounds, [](int) {},
        [&](int side) -> test::TwoSessions::Step {
            auto w = std::make_shared<test::Workstation>(installation);
            if (side == 0)
                return [w, this](int) {
                    const SaveResult r = DocumentPosting(w->company, w->locks, "ADMIN", 1)
                                             .SaveDocument(charged({line("100", 1, 100)}), {});
                    if (!r.saved)
                        throw Error(r.refusal);
                };
            return [w, this](int round) {
                ServiceInvoice inv;
                inv.client = QStringLiteral("C1");
                inv.salesrep = QStringLiteral("S1");
                inv.shipPostalCode = QStringLiteral("H2X 1Y4");
                inv.date = day;
                inv.dueDate = day.addDays(30);
                ServiceLine l;
                l.description = QStringLiteral("Work");
                l.total = money("50.00");
                l.salesAccount = 4000;
                inv.lines << l;
                // No tax flag is set, so line, total and grand total are the same 50.00, and one
                // payment covers it; payments that do not add up to the grand total would be
                // refused.
                inv.total = inv.grandTotal = l.total;
                inv.payments[0] = l.total;
                ServiceSaveOptions o;
                o.user = QStringLiteral("ADMIN");
                // A number such as 9004 for round 4: distinct in each round and far from the low
                // numbers the counter gives to the invoices of the other side.
                o.typedNumber = QStringLiteral("9%1").arg(round, 3, 10, QChar('0'));
                if (const std::optional<ServiceRefusal> r =
                        SaveServiceInvoice(w->company, inv, o, &w->locks))
                    throw Error(r->text);
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            ASSERT_EQ(test::refusals(outcome), "");
        });
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fahdr").toInt(), 2 * rounds);
    EXPECT_EQ(amount("SELECT Slsm_vente_cumul FROM slsm"), money("150.00") * rounds);
    expectBooksKept();
}

// Two workstations save one typed number at once: the number's unique key lets one of them save
// it whole, the other is refused as a taken number and leaves nothing behind.
TEST_F(InvoicePosting, TwoSessionsSavingOneTypedNumberSaveItOnce) {
    // Both sides of a round type the same number, 7002 in round 2. Which one wins is open; what
    // counts is that exactly one does.
    const int rounds = test::concurrencyRounds(6);
    auto numberOf = [](int round) { return QStringLiteral("7%1").arg(round, 3, 10, QChar('0')); };
    test::TwoSessions::run(
        rounds, [](int) {},
        [&](int) {
            auto session = std::make_shared<PostingSession>(installation.companyConnection(1),
                                                            installation.systemConnection());
            return [this, session, numberOf](int round) {
                PostingDocument d = invoice({line("100", 1, 100)});
                pay(d, 2, "112.00");
                SaveRequest request;
                request.typedNumber = numberOf(round);
                const SaveResult r = session->posting.SaveDocument(d, request);
                // A refusal for the taken number is shortened to one word; another refusal keeps
                // its text and so fails the comparison below.
                if (!r.saved)
                    throw std::runtime_error(r.line == Fa02Line::NumberTaken
                                                 ? "taken"
                                                 : r.refusal.toStdString());
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            ASSERT_EQ(int(outcome[0].done()) + int(outcome[1].done()), 1)
                << test::refusals(outcome).toStdString();
            for (const test::SideOutcome& o : outcome) {
                if (!o.done()) {
                    EXPECT_EQ(*o.refusal, "taken");
                }
            }
            EXPECT_EQ(number("SELECT COUNT(*) FROM fahdr WHERE Fahdr_invoice = ?",
                             {numberOf(round)}),
                      1);
            EXPECT_EQ(number("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = ?",
                             {numberOf(round)}),
                      1);
        });
    // The client owes one invoice a round, and one unit a round was sold; the refused side's
    // updates are not among them.
    EXPECT_EQ(amount("SELECT Cli_current_bal FROM cli"), money("112.00") * rounds);
    EXPECT_EQ(number("SELECT Ivinv_mth_sold FROM ivinv WHERE Ivinv_item_code = '100'"), rounds);
    expectBooksKept();
}

// Several lines of one invoice move several rows of each statistics table: rows new and rows
// already there in one invoice, two lines of one product summed into their row; each row holds
// the sums of its own lines in every table.
TEST_F(InvoicePosting, SeveralLinesMoveNewAndExistingStatisticsRowsOfEveryTable) {
    // A second product line whose item code is also 100, so a table keyed by line and item has to
    // keep AB/100 and CD/100 apart.
    addProduct("CD ", "100", 10, 5);
    auto cd = [](double ship) {
        PostingLine l = line("100", ship, 10);
        l.lineCode = "CD ";
        return l;
    };
    // Creates the rows of AB/100 and CD/100. The second invoice then updates both, creates AB/200
    // and names AB/100 twice, so AB/100 ends at 1 + 3 + 1 = 5 units with a cost of 300.00.
    const SaveResult first = save(charged({line("100", 1, 10), cd(2)}));
    ASSERT_TRUE(first.saved) << first.refusal.toStdString();
    const SaveResult second =
        save(charged({line("100", 3, 10), line("200", 4, 10), cd(5), line("100", 1, 10)}));
    ASSERT_TRUE(second.saved) << second.refusal.toStdString();
    // Quantity, amount, cost and last invoice of each row, in the order of its key.
    const QStringList products{"5.00 50.00 300.00 2.00", "4.00 40.00 20.00 2.00",
                               "7.00 70.00 35.00 2.00"};
    const QStringList lines{"9.00 90.00 320.00 2.00", "7.00 70.00 35.00 2.00"};
    const QStringList whole{"16.00 160.00 355.00 2.00"};
    const std::pair<StatisticsTable, QStringList> cases[] = {
        {StatisticsTable::Client, whole},      {StatisticsTable::ClientProduct, products},
        {StatisticsTable::Salesrep, whole},    {StatisticsTable::SalesrepLine, lines},
        {StatisticsTable::Product, products},  {StatisticsTable::Line, lines},
        {StatisticsTable::Store, whole},       {StatisticsTable::StoreProduct, products},
        {StatisticsTable::StoreLine, lines},
    };
    for (const auto& [table, expected] : cases) {
        const StatisticsTableLayout l = statisticsTableLayout(table);
        EXPECT_EQ(rows(QStringLiteral("SELECT %1_Qty3, %1_dols3, %1_cost3, %1_invoice FROM %2 "
                                      "ORDER BY %3")
                           .arg(l.prefix, l.name, l.keyColumns.join(", "))),
                  expected)
            << l.name.toStdString();
    }
    expectBooksKept();
}

// Two workstations posting invoices of several lines at once, their lines in opposite orders,
// rows both move and a row both create in each round: both invoices post, and each table ends
// with one row a key holding both sessions' figures.
TEST_F(InvoicePosting,
       TwoSessionsPostingSeveralLinesCreateEachStatisticsRowOnceAndKeepBothFigures) {
    addProduct("CD ", "100", 10, 5);
    const int rounds = test::concurrencyRounds(4);
    // A new product a round, 302 in round 2, added before the two sides start. Neither session
    // finds a statistics row for it, and both try to create one.
    auto newItem = [](int round) { return QStringLiteral("3%1").arg(round, 2, 10, QChar('0')); };
    test::TwoSessions::run(
        rounds, [&](int round) { addProduct("AB ", newItem(round), 10, 5); },
        [&](int side) {
            auto session = std::make_shared<PostingSession>(installation.companyConnection(1),
                                                            installation.systemConnection());
            return [this, session, side, newItem](int round) {
                PostingLine cd = line("100", 1, 10);
                cd.lineCode = "CD ";
                std::vector<PostingLine> lines{line("100", 1, 10), line("200", 1, 10), cd,
                                               line(newItem(round), 1, 10)};
                // One side names its lines backwards; rows taken in document order would let the
                // two sessions wait for each other.
                if (side == 1)
                    std::reverse(lines.begin(), lines.end());
                const SaveResult r = session->posting.SaveDocument(charged(lines), {});
                if (!r.saved)
                    throw std::runtime_error(r.refusal.toStdString());
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            ASSERT_EQ(test::refusals(outcome), "");
            for (StatisticsTable table : allStatisticsTables()) {
                const StatisticsTableLayout l = statisticsTableLayout(table);
                // A table keyed by item also has the line code in its key, so the item is asked
                // first. After round 1, the second one, such a table has AB/100, AB/200, CD/100
                // and two new products, 5 rows; by product line it has AB and CD.
                const bool byItem = l.keyColumns.join(" ").contains("item_code");
                const bool byLine = l.keyColumns.join(" ").contains("line_code");
                const int keys = byItem ? 3 + round + 1 : byLine ? 2 : 1;
                // Two sessions post 4 lines of one unit at 10.00 a round, hence 8 units and 80.00
                // times the rounds so far.
                EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(%1_Qty3), SUM(%1_dols3) FROM "
                                              "%2")
                                   .arg(l.prefix, l.name)),
                          QStringList({QStringLiteral("%1.00 %2.00 %3.00")
                                           .arg(keys)
                                           .arg(8 * (round + 1))
                                           .arg(80 * (round + 1))}))
                    << l.name.toStdString() << " round " << round;
            }
            expectBooksKept();
        });
}

// A reversal takes back its statistics rows in the order a posting moves them (table by table,
// each table's rows in key order): one session taking back lines B, A while the other posts
// lines A, B never waits for the other forever, and the rows end as they began.
TEST_F(InvoicePosting, TwoSessionsReversingAndPostingTheSameStatisticsRowsBothGoThrough) {
    // Builds statistics without an invoice, one unit at 10.00 and a cost of 5.00 for each item.
    // The order of the add() calls is what the two sides vary; write() and takeBack() have to
    // bring the rows into one order themselves.
    auto statistics = [](std::initializer_list<const char*> items) {
        SalesStatistics s;
        for (const char* item : items) {
            StatisticsLine l;
            l.client = "C1";
            l.salesrep = "S1";
            l.store = 1;
            l.lineCode = "AB ";
            l.itemCode = item;
            l.quantity = 1;
            l.net = l.converted = *Currency::parse("10");
            l.cost = *Currency::parse("5");
            s.add(l);
        }
        return s;
    };
    // The last value is the bucket: the figures go to the columns ending in 3, and takeBack() is
    // given the same bucket.
    const StatisticsDocument doc{QDate(2024, 3, 15), 1, money("10"), money("10"), 3};
    {
        // Puts one unit of each item there first, so that a take-back which comes before the other
        // side's write finds rows to lower.
        Connection company(installation.companyConnection(1));
        Transaction t(company);
        statistics({"A1", "B1"}).write(company, doc);
        t.commit();
    }
    test::TwoSessions::run(
        test::concurrencyRounds(40), [](int) {},
        [&](int side) {
            auto own = std::make_shared<Connection>(installation.companyConnection(1));
            return [own, side, statistics, doc](int) {
                Transaction t(*own);
                // Side 0 takes away just what side 1 adds, so a round changes nothing in sum,
                // whichever goes first.
                if (side == 0)
                    statistics({"B1", "A1"}).takeBack(*own, doc.bucket);
                else
                    statistics({"A1", "B1"}).write(*own, doc);
                t.commit();
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            ASSERT_EQ(test::refusals(outcome), "") << "round " << round;
        });
    for (StatisticsTable table : allStatisticsTables()) {
        const StatisticsTableLayout l = statisticsTableLayout(table);
        // What the first write left has to remain: two rows of 1 unit where the key holds the
        // item, else one row of 2, and 20.00 in both cases.
        const bool byItem = l.keyColumns.join(" ").contains("item_code");
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), SUM(%1_Qty3), SUM(%1_dols3) FROM %2")
                           .arg(l.prefix, l.name)),
                  QStringList({byItem ? QStringLiteral("2.00 2.00 20.00")
                                      : QStringLiteral("1.00 2.00 20.00")}))
            << l.name.toStdString();
    }
}

// Two workstations selling the same serial units at once: each unit leaves once, with the
// invoice that took it first; the other invoice posts without it.
TEST_F(InvoicePosting, TwoSessionsSellingOneSerialUnitMoveItOnce) {
    constexpr int units = 4;
    addProduct("AB ", "SER", 10, 20);
    for (int i = 0; i < units; ++i)
        company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                     "Ivserin_store, Ivserin_qty, Ivserin_supplier, Ivserin_date) VALUES ('AB ', "
                     "'SER', ?, 1, 1, 'SUP', ?)",
                     {QStringLiteral("S%1").arg(i), QDate(2026, 1, 5)});
    std::vector<PostingDocument> documents;
    // The documents are built before the threads start and are then read by both. Both sessions
    // post each of the four, so eight invoices name four units.
    for (int i = 0; i < units; ++i) {
        PostingLine sold = line("SER", 1, 20);
        sold.workLine = 1;
        PostingDocument d = invoice({sold});
        d.serials = {{1, "AB", "SER", QStringLiteral("S%1").arg(i)}};
        pay(d, 2, "22.40");
        documents.push_back(d);
    }
    std::latch ready(2);
    std::array<std::string, 2> errors;
    auto run = [&](int index) {
        try {
            PostingSession session(installation.companyConnection(1),
                                   installation.systemConnection());
            ready.arrive_and_wait();
            for (const PostingDocument& d : documents) {
                const SaveResult r = session.posting.SaveDocument(d, {});
                if (!r.saved)
                    throw std::runtime_error(r.refusal.toStdString());
            }
        } catch (const std::exception& e) {
            errors[static_cast<size_t>(index)] = e.what();
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(errors[0], "");
    ASSERT_EQ(errors[1], "");
    EXPECT_EQ(rows("SELECT Ivserout_serial, COUNT(*) FROM ivserout GROUP BY Ivserout_serial "
                   "ORDER BY Ivserout_serial"),
              QStringList({"S0 1.00", "S1 1.00", "S2 1.00", "S3 1.00"}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM ivserin"), 0);
    // Each unit is named on one invoice line only.
    EXPECT_EQ(number("SELECT COUNT(*) FROM fadet WHERE Fadet_SerialNumbers LIKE 'S%'"), units);
    expectBooksKept();
}

// Cli_PaymentMode holds the name of a mode, and Cash is the name of mode 1, so the save puts the
// full 112.00 into Fahdr_pmt1. Journal and open items then treat it like a payment typed in: 1000
// is debited, the type 2 item clears the open one, and the client gets a date of last payment.
TEST_F(InvoicePosting, AnInvoiceWithoutPaymentsIsPaidByTheClientsModeAndTheJournalPostsIt) {
    company.exec("UPDATE cli SET Cli_PaymentMode = 'Cash'");
    PostingDocument d = invoice({line("100", 1, 100)});
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(amount("SELECT Fahdr_pmt1 FROM fahdr"), money("112.00"));
    EXPECT_EQ(rows("SELECT Tjld_account, Tjld_debit FROM tjld WHERE Tjld_debit <> 0 ORDER BY "
                   "Tjld_autoinc"),
              QStringList({"1000.00 112.00", "5000.00 60.00"}));
    EXPECT_EQ(rows("SELECT Car_type, Car_amount FROM car ORDER BY Car_type"),
              QStringList({"1.00 112.00", "2.00 -112.00"}));
    EXPECT_FALSE(company.scalar("SELECT Cli_date_last_pmt FROM cli").isNull());
    expectBooksKept();
}

// Ctrl_UpdateType moves steps of the posting to a later batch. Mode 1 still writes the open item,
// the stock and its history, and leaves journal and statistics; mode 3 leaves these too, so the
// stock stays at 10.
TEST_F(InvoicePosting, BatchUpdateModesLeaveTheirStepsToTheBatch) {
    struct Case {
        int mode;
        int openItems, journalLines, statistics, history;
        double onHand;
    };
    for (const Case& c : {Case{1, 1, 0, 0, 1, 9}, Case{3, 0, 0, 0, 0, 10}}) {
        SCOPED_TRACE(c.mode);
        company.exec("UPDATE ctrl SET Ctrl_UpdateType = ?", {c.mode});
        // Both cases run in one company, so rows, balance, stock and counter are put back before
        // each; with header rows left, number 1 would be taken.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 10");
        for (const char* t : {"car", "tjld", "tjlh", "svstatc", "ivtrxdh", "ivtrxhh", "fahdr",
                              "fadet", "CoreLines"})
            company.exec(QStringLiteral("DELETE FROM %1").arg(t));
        company.exec("UPDATE cli SET Cli_current_bal = 0");
        company.exec("UPDATE ctrl SET Ctrl_fa_invoice = 0");
        PostingLine core = line("100", 1, 5);
        // The core line names the same product but takes no stock: 9 units remain in mode 1, not
        // 8. With it the total is 105.00, or 117.60 with taxes.
        core.core = true;
        PostingDocument d = invoice({line("100", 1, 100), core});
        pay(d, 2, "117.60");
        const SaveResult r = save(d);
        ASSERT_TRUE(r.saved) << r.refusal.toStdString();
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM car").toInt(), c.openItems);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjld").toInt(), c.journalLines);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM svstatc").toInt(), c.statistics);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM ivtrxdh").toInt(), c.history);
        EXPECT_EQ(number("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '100'"), c.onHand);
        // Core lines and the header with its lines are written in every mode.
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM CoreLines").toInt(), 1);
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fadet").toInt(), 2);
        expectBooksKept();
    }
}

// The first taxrates row is tax 1 and the second tax 2, here at the same 5 % and 7 % that the
// lines carry. Each tax goes to the account of its row, and the report gets one row for each code
// with the sum of both lines: 150.00 gross with 7.50 and 10.50.
TEST_F(InvoicePosting, UnderTheTwelveTaxSystemTheTaxesGoToTheirAccountsAndTheTaxReport) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    company.exec("DELETE FROM taxrates");
    company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2300, 'VAT', 5, 41)");
    company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2310, 'Other', 7, 42)");
    PostingDocument d = invoice({line("100", 1, 100), line("200", 1, 50)});
    pay(d, 2, "168.00");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    EXPECT_EQ(rows("SELECT TaxRep_Code, TaxRep_TypeCode, TaxRep_Gross, TaxRep_VAT FROM TaxRep "
                   "ORDER BY TaxRep_Code"),
              QStringList({"41.00 3.00 150.00 7.50", "42.00 3.00 150.00 10.50"}));
    EXPECT_EQ(rows("SELECT Tjld_account, Tjld_credit FROM tjld WHERE Tjld_account IN (2300, "
                   "2310) ORDER BY Tjld_account"),
              QStringList({"2300.00 7.50", "2310.00 10.50"}));
    expectBooksKept();
}

// The VAT on the freight has its own tax-report amounts: the return holds what the ledger does.
TEST_F(InvoicePosting, TheTaxReportHoldsTheVatOfTheFreightAsTheLedgerDoes) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1, Ctrl_FreightAccount = 4000");
    company.exec("DELETE FROM taxrates");
    company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2300, 'VAT', 5, 101)");
    PostingDocument d = invoice({line("100", 1, 100)});
    d.lines[0].taxFlags[1] = false;
    d.lines[0].taxes[1] = Currency();
    d.setValue("Fahdr_tax2", QVariant::fromValue(Currency()));
    // 5 % of 33.07 is 1.6535, rounded to 1.65. The document then comes to 100.00 + 33.07 + 6.65 =
    // 139.72.
    d.setValue("Fahdr_Freight", QVariant::fromValue(money("33.07")));
    d.setValue("Fahdr_tax1", QVariant::fromValue(money("6.65"))); // 5.00 + 1.65 on the freight
    d.setValue("Fahdr_g_total", QVariant::fromValue(money("139.72")));
    pay(d, 2, "139.72");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    // The report is summed, as goods and freight may be in rows of their own: 5.00 + 1.65 of tax
    // on 100.00 + 33.07.
    EXPECT_EQ(amount("SELECT SUM(TaxRep_VAT) FROM TaxRep WHERE TaxRep_Code = 101"), money("6.65"));
    EXPECT_EQ(amount("SELECT SUM(TaxRep_Gross) FROM TaxRep WHERE TaxRep_Code = 101"),
              money("133.07"));
    EXPECT_EQ(amount("SELECT SUM(Tjld_credit) - SUM(Tjld_debit) FROM tjld WHERE Tjld_account = "
                     "2300"),
              money("6.65"));
    expectBooksKept();
}

// checkAccept looks at a document that has not been saved. An invoice without a purchase order
// number stops when the client requires one; a quote does not. The salesrep is asked of a quote
// and an order alike, as long as the company has salesreps on file.
TEST_F(InvoicePosting, AcceptStopsForAMissingPurchaseOrderOrSalesrep) {
    company.exec("UPDATE cli SET Cli_po_req = 1");
    PostingDocument d = invoice({line("100", 1, 100)});
    EXPECT_EQ(checkAccept(company, d), AcceptStop::PurchaseOrderRequired);
    d.type = DocType::Quote;
    EXPECT_EQ(checkAccept(company, d), std::nullopt);
    d.setValue("Fahdr_slsm", "");
    EXPECT_EQ(checkAccept(company, d), AcceptStop::SalesrepMissing);
    d.type = DocType::Order;
    d.setValue("Fahdr_po", "PO-7");
    EXPECT_EQ(checkAccept(company, d), AcceptStop::SalesrepMissing);
    // A company without salesreps yet saves its documents without one.
    company.exec("DELETE FROM slsm");
    EXPECT_EQ(checkAccept(company, d), std::nullopt);
}

TEST_F(InvoicePosting, TheChangedRowsAreQueuedForTheRemoteCopyWithThePosting) {
    test::RemoteCopySession remote(installation.systemConnection());
    PostingDocument d = invoice({line("100", 1, 100)});
    pay(d, 1, "12.00");
    pay(d, 2, "100.00");
    const SaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.toStdString();
    QStringList queued;
    for (QSqlQuery q = remote.module.Database2.exec(
             "SELECT TableName, Action, keyvalue FROM RemoteUpd ORDER BY TableName, keyvalue");
         q.next();)
        queued << QStringLiteral("%1 %2 %3")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // A key is made from the row's own key columns: 001AB 100 is store 1 in three digits, the line
    // code with its blank, and the item code. The test looks for these rows among others, so the
    // queue may hold more.
    for (const QString& expected :
         {QStringLiteral("fahdr 0 1"), QStringLiteral("cli 1 C1"), QStringLiteral("slsm 0 S1"),
          QStringLiteral("svstatm 0 1"), QStringLiteral("ivinv 1 001AB 100")})
        EXPECT_TRUE(queued.contains(expected))
            << expected.toStdString() << " in " << queued.join(" | ").toStdString();
    // The invoice has two open items, 112.00 and -12.00, and both are queued, with keys that begin
    // with the client and the invoice number.
    EXPECT_EQ(queued.filter(QRegularExpression("^car 0 C1,1,")).size(), 2);
}
