/*
 * Checks the commission report from invoice rows to printed page and screen. commissionLines
 * selects and converts document lines, buildCommissionRows stores their sums in a work table, and
 * commissionReportRows reads that table back for active, inactive or all salesreps. Tfa13_report
 * prints those rows, except for the invoice report, which loads the lines directly. The screen
 * tests run the same path through Tfa13_frm, including a reversed range and a failed build.
 */
#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "invoicing/fa13_dm.h"
#include "invoicing/fa13_frm.h"
#include "invoicing/fa13_report.h"
#include "invoicing/tests/choicelists.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "report/engine.h"
#include "testsupport/faultinjection.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Expected amounts are given as text so that they don't pass through a binary double before the
// comparison.
Currency cents(const char* text) {
    return Currency::fromText(QString::fromLatin1(text));
}

// Salesreps A1 (active), B1 (no flag), B2 (inactive) and C1 (active); clients H1 and H2 in
// the home currency, E2 in currency 2 (1.25) and E4 in currency 4 (0.50), currency 3 unnamed.
class Commissions : public test::SessionTest {
protected:
    // The language goes on to the session: 1 is English, and the French screen test passes 2.
    explicit Commissions(int language = 1) : test::SessionTest(language) {
        // A rate is the home value of one unit: 100.00 in currency 2 is 125.00 at home. Currency 3
        // has no name on purpose, to leave a gap before currency 4.
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = 'US', Ctrl_curr1_rate = 1.5, "
                     "Ctrl_curr2_name = 'Euro', Ctrl_curr2_rate = 1.25, Ctrl_curr3_name = '', "
                     "Ctrl_curr3_rate = 1, Ctrl_curr4_name = 'Pound', Ctrl_curr4_rate = 0.5");
        // The empty QVariant stores NULL as B1's inactive flag, which is different from A1's 0.
        // The salesreps' own rates differ from those on the invoices, so an amount computed from
        // the wrong one shows: 200.00 for A1 is 10.00 at the invoice's 5 % but 8.00 at his 4 %.
        for (const auto& [code, inactive, rate] :
             std::vector<std::tuple<QString, QVariant, double>>{
                 {"A1", 0, 4}, {"B1", QVariant(), 6}, {"B2", 1, 8}, {"C1", 0, 3}})
            company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1) "
                         "VALUES (?, ?, ?, ?)",
                         {code, "Rep " + code, inactive, rate});
        for (const auto& [code, currency] :
             std::vector<std::pair<QString, int>>{{"H1", 0}, {"H2", 0}, {"E2", 2}, {"E4", 4}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES (?, ?, ?)",
                         {code, "Client " + code, currency});
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        // Read only after the update of ctrl above, because the rates are kept for the whole test
        // and a later change of ctrl would not reach them.
        rates = ledger::CompanyCurrencies::read(company).currencyRates();
        table = createCommissionTable(company, installation.programFolder() + "/sql", 7, "1");
    }

    // The defaults let a test write just line, item and total. A rate of 0 means that the line has
    // none and the document's rate applies.
    struct LineSpec {
        QString line, item;
        double total;
        double rate = 0;
        double shipped = 1;
        QString desc = QString("Line");
    };
    // Writes one document straight into the tables, without the posting code, so a test can use
    // codes that are not on file. The kind is 1 for an invoice, 2 for an order and 3 for a quote;
    // history switches to the tables fahdra and fadeta.
    void invoice(const QString& number, const QString& rep, const QString& client,
                 const QDate& date, double rate, const std::vector<LineSpec>& lines,
                 const QString& doc = "1", bool history = false) {
        // The history tables have the same columns under another prefix. With the table name as %1
        // and the prefix as %2, one statement serves both.
        const QString h = history ? "fahdra" : "fahdr";
        const QString H = history ? "Fahdra" : "Fahdr";
        const QString d = history ? "fadeta" : "fadet";
        const QString D = history ? "Fadeta" : "Fadet";
        company.exec(QString("INSERT INTO %1 (%2_doc, %2_invoice, %2_client, %2_date, %2_slsm, "
                             "%2_comm) VALUES (?, ?, ?, ?, ?, ?)")
                         .arg(h, H),
                     {doc, number, client, date, rep, rate});
        for (const LineSpec& l : lines)
            company.exec(QString("INSERT INTO %1 (%2_doc, %2_invoice, %2_line_code, "
                                 "%2_item_code, %2_desc, %2_qty_ship, %2_total, %2_perc_comm) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                             .arg(d, D),
                         {doc, number, l.line, l.item, l.desc, l.shipped, l.total, l.rate});
    }
    // Covers all salesreps and clients for the year 2026, both end dates included. Tests narrow
    // the copy they get.
    CommissionSelection all(CommissionOrder order = CommissionOrder::Client) {
        CommissionSelection s;
        s.accounts = CommissionAccounts::All;
        s.fromDate = QDate(2026, 1, 1);
        s.toDate = QDate(2026, 12, 31);
        s.order = order;
        return s;
    }
    // Fills the work table anew and returns the rows. Sums are kept per client only for the client
    // order; the other orders keep line code, item and currency apart. Lines without a total are
    // dropped before they reach the table.
    std::vector<CommissionRow> build(const CommissionSelection& s) {
        return buildCommissionRows(
            company, table, commissionLines(company, s, rates, CommentLines::DropWithoutTotal),
            s.order == CommissionOrder::Client);
    }
    // Reads the work table back as salesrep/client/line/item/currency:amount:commission, for
    // example "A1/H1///0:300.00:17.50". Codes are trimmed because they may come back padded.
    // Inactive salesreps are included, so the list doesn't depend on the flag.
    QStringList stored() {
        QStringList out;
        for (const CommissionReportRow& r :
             commissionReportRows(company, table, CommissionAccounts::All))
            out << QString("%1/%2/%3/%4/%5:%6:%7")
                       .arg(r.row.salesrep, r.row.client.trimmed(), r.row.lineCode.trimmed(),
                            r.row.itemCode.trimmed())
                       .arg(r.row.currency)
                       .arg(r.row.amount.toString(2), r.row.commission.toString(2));
        return out;
    }

    CurrencyRates rates;
    // Name of the work table, which builds within a test reuse; each build replaces the rows of
    // the one before.
    QString table;
};

TEST_F(Commissions, LineAmountsFollowTheRateAndTheCurrencies) {
    // The currency list keeps each currency's number when an earlier one has no name.
    const QList<ledger::CurrencyChoice> choices =
        ledger::CompanyCurrencies::read(company).conversionChoices("None", "Default");
    // None, Default, US, Euro and Pound make five entries. Pound moves up to index 4, but its
    // number stays 5, one more than its currency number, so callers must pass the number and not
    // the list position.
    ASSERT_EQ(choices.size(), 5);
    EXPECT_EQ(choices[4].text, "Pound");
    EXPECT_EQ(choices[4].number, 5);
    struct Case {
        const char* what;
        int conversion, currency;
        const char* total;
        double lineRate, headerRate;
        const char *amount, *commission;
    };
    // The conversion uses the list numbers checked above: 0 is none, 1 the default and 5 currency
    // 4. For that last case, 100.00 at 1.25 is 125.00 at home, and divided by 0.50 gives 250.00.
    const Case cases[] = {
        {"the document's rate when the line has none", 1, 0, "200.00", 0, 5, "200.00", "10.00"},
        {"the line's own rate", 1, 0, "200.00", 7.5, 5, "200.00", "15.00"},
        {"a negative line rate is a rate", 1, 0, "200.00", -2, 5, "200.00", "-4.00"},
        {"a credit line reduces", 1, 0, "-40.00", 0, 10, "-40.00", "-4.00"},
        {"no conversion gives the home value", 0, 2, "100.00", 0, 10, "125.00", "12.50"},
        {"default gives the home value", 1, 2, "100.00", 0, 10, "125.00", "12.50"},
        {"currency 4 after an unnamed currency 3", 5, 2, "100.00", 0, 10, "250.00", "25.00"},
        {"the commission is kept to four decimals, halves to even, before cents", 1, 0, "0.25", 0,
         5, "0.25", "0.01"},
    };
    for (const Case& c : cases) {
        // Only a line rate of 0 falls back to the document's rate. A rate of -2 is used as it
        // stands, so 200.00 gives -4.00.
        const double rate = effectiveCommissionRate(c.lineRate, c.headerRate);
        const CommissionAmounts a =
            commissionAmounts(rates, c.conversion, c.currency, cents(c.total), rate);
        EXPECT_EQ(a.amount, cents(c.amount)) << c.what;
        EXPECT_EQ(a.commission, cents(c.commission)) << c.what;
    }
}

TEST_F(Commissions, ClientRowsAddTheInvoicesOfASalesrepAndClient) {
    invoice("1001", "A1", "H1", QDate(2026, 3, 17), 5, {{"AB", "100", 200}});
    invoice("1002", "A1", "H1", QDate(2026, 3, 3), 5, {{"AB", "100", 100, 7.5}});
    invoice("1003", "A1", "E2", QDate(2026, 3, 5), 10, {{"AB", "100", 100}});
    // The client's currency is converted first: 100 at 1.25 is 125.00, and 10 % of that is 12.50.
    invoice("2001", "A1", "H1", QDate(2026, 3, 4), 5, {{"AB", "100", 999}}, "2");
    // The large 999 on the order and the quote would show up at once if either kind were counted.
    invoice("3001", "A1", "H1", QDate(2026, 3, 4), 5, {{"AB", "100", 999}}, "3");
    invoice("1004", "A1", "ZZ", QDate(2026, 3, 4), 5, {{"AB", "100", 50}}); // client not on file
    invoice("1005", "B1", "H2", QDate(2026, 4, 1), 5, {{"AB", "100", 20}});
    invoice("1006", "C1", "H2", QDate(2027, 1, 1), 5, {{"AB", "100", 20}}); // after the range
    const std::vector<CommissionRow> rows = build(all());
    // Left are A1 with H1, A1 with E2, and B1 with H2. The returned rows begin with H1, while the
    // table is read back with E2 first.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].client, "H1");
    EXPECT_EQ(rows[0].amount, cents("300.00"));
    // Each invoice contributes at its own rate: 5 % of 200 is 10.00 and 7.5 % of 100 is 7.50.
    EXPECT_EQ(rows[0].commission, cents("17.50"));
    // The later date is on the first invoice, so the span has to come from the smallest and
    // largest date and not from the first and last line.
    EXPECT_EQ(rows[0].dateFrom, QDate(2026, 3, 3));
    EXPECT_EQ(rows[0].dateTo, QDate(2026, 3, 17));
    EXPECT_EQ(stored(), QStringList({"A1/E2///2:125.00:12.50", "A1/H1///0:300.00:17.50",
                                     "B1/H2///0:20.00:1.00"}));
    // Salesreps from B with no end: B onward; to B1 only.
    CommissionSelection s = all();
    // A bound needn't be an existing code. "B" sorts before B1 and so excludes A1; C1 is missing
    // only because his invoice is dated 2027.
    s.fromSalesrep = "B";
    build(s);
    EXPECT_EQ(stored(), QStringList({"B1/H2///0:20.00:1.00"}));
    s = all();
    // A9 is not a salesrep either, yet A1 falls within it. The client bound "H" then removes E2.
    s.toSalesrep = "A9";
    s.fromClient = "H";
    build(s);
    EXPECT_EQ(stored(), QStringList({"A1/H1///0:300.00:17.50"}));
    // The history: every document in range counts.
    invoice("9001", "C1", "H1", QDate(2026, 5, 1), 10, {{"AB", "100", 30}}, "2", true);
    s = all();
    // With history set, the current tables are not read at all, and the kind no longer matters:
    // the row of kind 2 counts, with 10 % of 30 giving 3.00.
    s.history = true;
    build(s);
    EXPECT_EQ(stored(), QStringList({"C1/H1///0:30.00:3.00"}));
}

TEST_F(Commissions, ProductRowsKeepTheLineItemAndCurrencyApart) {
    // The freight line has no code and nothing shipped, but its total keeps it in; 5 % of 12.50 is
    // 0.625, stored as 0.63. The comment has no total and is dropped.
    invoice("1001", "A1", "H1", QDate(2026, 3, 1), 5,
            {{"AB", "100", 200},
             {"", "", 12.5, 0, 0, "Freight"},
             {"", "", 0, 0, 0, "Comment"},
             {"XYZ", "9", 10}});
    // The same product sold in currency 2 gets a row of its own: 125.00 at 7.5 % is 9.375, stored
    // as 9.38.
    invoice("1002", "A1", "E2", QDate(2026, 3, 2), 10, {{"AB", "100", 100, 7.5}});
    build(all(CommissionOrder::ItemCode));
    EXPECT_EQ(stored(), QStringList({"A1////0:12.50:0.63", "A1//AB/100/0:200.00:10.00",
                                     "A1//AB/100/2:125.00:9.38", "A1//XYZ/9/0:10.00:0.50"}));
    // One line code: lines of other codes and lines without one are left out.
    CommissionSelection s = all(CommissionOrder::ItemCode);
    s.line = "AB";
    s.toItem = "100";
    build(s);
    EXPECT_EQ(stored(), QStringList({"A1//AB/100/0:200.00:10.00", "A1//AB/100/2:125.00:9.38"}));
    // A line code must match in full: "ABC" does not pick up the AB lines. A build that finds
    // nothing also clears the rows of the previous one.
    s.line = "ABC";
    build(s);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Commissions, LinesComeInTheOrderTheInvoiceNumbersSortIn) {
    // Mixed-case and accented numbers, each of two lines, entered out of order: the lines come
    // by invoice number as the column itself sorts the numbers on the engine, then by line.
    const QStringList numbers{"b10", "É2", "a7", "B2", "é1", "Zèbre", "ecole", "École1", "10"};
    // Each description carries its invoice number and line, so the descriptions alone show the
    // order in which the lines come back.
    for (const QString& n : numbers)
        invoice(n, "A1", "H1", QDate(2026, 3, 1), 5,
                {{"AB", "100", 10, 0, 1, n + "-1"}, {"AB", "100", 20, 0, 1, n + "-2"}});
    // Number 0 would add a line of its own if orders were not filtered out.
    invoice("0", "A1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 10}}, "2"); // an order
    // The expected order is asked of the database because its collation decides how case and
    // accents sort; a list written here, or a sort done by Qt, could differ.
    QStringList expected;
    QSqlQuery q = company.exec("SELECT Fahdr_invoice FROM fahdr WHERE Fahdr_doc = '1' ORDER BY "
                               "Fahdr_invoice");
    while (q.next())
        expected << q.value(0).toString() + "-1" << q.value(0).toString() + "-2";
    // Nine invoices of two lines give 18 entries. This guards the comparison below against passing
    // on an empty or shortened list.
    ASSERT_EQ(expected.size(), 2 * numbers.size());
    QStringList lines;
    for (const CommissionLine& l :
         commissionLines(company, all(), rates, CommentLines::DropWithoutTotal))
        lines << l.description;
    EXPECT_EQ(lines, expected);
}

TEST_F(Commissions, AnEmptyInactiveFlagIsActiveInEveryReport) {
    invoice("1001", "B1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 100}});
    invoice("1002", "B2", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 100}});
    invoice("1003", "Q9", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 100}}); // rep not on file
    build(all(CommissionOrder::SalesrepOnly));
    // The salesrep filter works on reading, so one build serves all three choices. Q9 was invoiced
    // but has no salesrep record, and therefore is missing even from All.
    const auto reps = [&](CommissionAccounts a) {
        QStringList out;
        for (const CommissionReportRow& r : commissionReportRows(company, table, a))
            out << r.row.salesrep;
        return out;
    };
    EXPECT_EQ(reps(CommissionAccounts::Active), QStringList{"B1"});
    EXPECT_EQ(reps(CommissionAccounts::Inactive), QStringList{"B2"});
    EXPECT_EQ(reps(CommissionAccounts::All), QStringList({"B1", "B2"}));
    // The invoice report keeps the same salesreps.
    Tfa13_report invoices(CommissionOrder::Invoice);
    // Here the filter is applied by load(), since the invoice report doesn't go through the work
    // table. Of the three lines only B1's remains.
    invoices.load(commissionLines(company, all(CommissionOrder::Invoice), rates,
                                  CommentLines::DropWithoutQuantityAndTotal),
                  CommissionAccounts::Active, {});
    const report::ListRowSource& rows = invoices.rows();
    EXPECT_EQ(rows.rowCount(), 1u);
}

TEST_F(Commissions, AFailedBuildLeavesTheTableAsItWas) {
    invoice("1001", "A1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 100}});
    invoice("1002", "B1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 40}});
    build(all());
    const QStringList before = stored();
    ASSERT_EQ(before.size(), 2);
    // Gives the next build a row the table doesn't have yet, A1 with H2, so a build that was kept
    // in part would be noticed.
    invoice("1003", "A1", "H2", QDate(2026, 3, 2), 5, {{"AB", "100", 60}});
    {
        // The second salesrep's row cannot be written.
        test::InjectedInsertFailure failure(company, table, "Tmpcom_salesrep", "B1");
        EXPECT_ANY_THROW(build(all()));
    }
    // The failed build has to close its transaction itself; if it stayed open, later work on this
    // connection would run inside it.
    EXPECT_FALSE(company.inTransaction());
    EXPECT_EQ(stored(), before);
    build(all());
    // With the failure gone the same build succeeds and adds the third row, so the table and the
    // connection are still usable.
    EXPECT_EQ(stored().size(), 3);
}

// Collects the texts of all pages in printing order, for checks that don't depend on which report
// field holds a text.
QStringList allPrinted(const report::RenderedDocument& doc) {
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            out << item.text;
    return out;
}

TEST_F(Commissions, ReportsPrintTheirRowsDescriptionsAndTotals) {
    // Covers three kinds of line: one with its own rate, a charge with nothing shipped and no
    // product, and a shipped line with a total of 0. The next two invoices add a client and a
    // product that are not on file.
    invoice("1001", "A1", "H1", QDate(2026, 3, 1), 5,
            {{"AB", "100", 200, 7.5}, {"", "", 40, 0, 0, "Freight"}, {"AB", "100", 0}});
    invoice("1002", "A1", "ZZ", QDate(2026, 3, 1), 5, {{"AB", "100", 80}});
    invoice("1003", "C1", "H1", QDate(2026, 3, 1), 5, {{"XY", "7", 10}});
    CommissionPrint p;
    p.company = "Company";
    p.user = "ADMIN";
    p.fromDate = QDate(2026, 1, 1);
    p.toDate = QDate(2026, 12, 31);
    p.conversion = 0;
    // Thirteen empty entries come first, so "No line code" lands at index 13 and "Charge" at 14,
    // the positions the report reads them from.
    p.lines = QStringList(13) << "No line code"
                              << "Charge";
    // The letters are the symbols of currencies 1 to 4, so amounts converted to currency 4 should
    // start with P.
    InitCurrencySymbols(QString(), {"U", "E", "T", "P"});

    build(all(CommissionOrder::ItemCode));
    Tfa13_report items(CommissionOrder::ItemCode);
    items.load(commissionReportRows(company, table, CommissionAccounts::All), p);
    const report::RenderedDocument doc = report::ReportEngine().generate(items.report());
    const QStringList texts = allPrinted(doc);
    EXPECT_TRUE(texts.contains("Commissions report: product"));
    EXPECT_TRUE(texts.contains("Grand total:"));
    // The product without a line code prints the memo's line; one not on file none.
    EXPECT_EQ(test::printedTexts(doc, "QRDBText5"), QStringList({"No line code", "Part 100", ""}));
    // The commissions are 5 % of 40, 7.5 % of 200 and 5 % of 10, which add up to the 17.50 below.
    // The 80 of client ZZ is in none of them.
    EXPECT_EQ(test::printedTexts(doc, "QRDBText8"), QStringList({"$2.00", "$15.00", "$0.50"}));
    EXPECT_EQ(test::printedTexts(doc, "GrandCommission"), QStringList{"$17.50"});

    // Salesrep only: one line per salesrep.
    build(all(CommissionOrder::SalesrepOnly));
    Tfa13_report reps(CommissionOrder::SalesrepOnly);
    reps.load(commissionReportRows(company, table, CommissionAccounts::All), p);
    const report::RenderedDocument repDoc = report::ReportEngine().generate(reps.report());
    // A1's two product rows, 200 and 40, are joined into one line of 240.00.
    EXPECT_EQ(test::printedTexts(repDoc, "SalesrepSales"), QStringList({"$240.00", "$10.00"}));
    EXPECT_TRUE(test::printedTexts(repDoc, "ColSalesx").isEmpty());

    // Invoice: the charged line without shipment prints line 14, the 0 line no amount, the
    // line of a client not on file no amount either; currency 4 prints its symbol.
    p.conversion = 5;
    Tfa13_report invoices(CommissionOrder::Invoice);
    CommissionSelection s = all(CommissionOrder::Invoice);
    // The selection and the print settings each have a conversion, and both must be set alike: the
    // first converts the amounts, the second chooses the symbol.
    s.conversion = 5;
    invoices.load(commissionLines(company, s, rates, CommentLines::DropWithoutQuantityAndTotal),
                  CommissionAccounts::All, p);
    const report::RenderedDocument invDoc = report::ReportEngine().generate(invoices.report());
    // The freight line has nothing shipped, so "Charge" is printed in place of its own
    // description. The line with total 0 stays because it was shipped; this report drops a line
    // only when both quantity and total are missing.
    EXPECT_EQ(test::printedTexts(invDoc, "QRDBText8"),
              QStringList({"Line", "Charge", "Line", "Line", "Line"}));
    QStringList amounts = test::printedTexts(invDoc, "QRDBText10");
    EXPECT_EQ(amounts.size(), 5);
    // Index 2 is the line with total 0 and index 3 the line of client ZZ; both print their
    // description but no amount.
    EXPECT_TRUE(amounts.value(2).isEmpty());
    EXPECT_TRUE(amounts.value(3).isEmpty());
    EXPECT_EQ(test::printedTexts(invDoc, "InvoiceSales").size(), 3);
    // 200, 40 and 10 make 250.00 at home, and divided by 0.50 that is 500.00. ZZ's 80 is left out
    // of the total as well.
    EXPECT_EQ(test::printedTexts(invDoc, "GrandSales").value(0), "P500.00");
    // The next run without conversion prints the home symbol again.
    p.conversion = 0;
    s.conversion = 0;
    // Loads the same report object a second time: the total of 250.00 shows that the new lines
    // replace the old ones and that the earlier symbol does not stick.
    invoices.load(commissionLines(company, s, rates, CommentLines::DropWithoutQuantityAndTotal),
                  CommissionAccounts::All, p);
    EXPECT_EQ(test::printedTexts(report::ReportEngine().generate(invoices.report()), "GrandSales")
                  .value(0),
              "$250.00");
}

// The screen: its runs, its refusals and a failed build.
class CommissionScreen : public Commissions {
protected:
    explicit CommissionScreen(int language = 1) : Commissions(language) {
        // FormActivate() is called before the dates and the salesrep choice are set, so the values
        // chosen here are the ones the tests run with.
        frm.show();
        frm.FormActivate();
        frm.FromDate->setDate(QDate(2026, 1, 1));
        frm.ToDate->setDate(QDate(2026, 12, 31));
        frm.cbx_Active->setCurrentIndex(2);
    }
    // As a member of the derived class, the form is created after the base has filled the company
    // and is destroyed before the base is.
    Tfa13_frm frm;
};

TEST_F(CommissionScreen, AReversedRangeIsEmptiedWithAMessage) {
    frm.FromClient->SetText("B");
    frm.ToClient->SetText("A");
    // A reversed range yields no document. Both boxes are emptied, so the user has to enter the
    // range again instead of getting a report for a range he didn't choose.
    EXPECT_FALSE(frm.render().has_value());
    EXPECT_TRUE(frm.FromClient->Text().isEmpty() && frm.ToClient->Text().isEmpty());
    EXPECT_EQ(messages->texts().size(), 1);
    // An empty To is no bound.
    frm.FromClient->SetText("B");
    // The message count staying at 1 proves that an open-ended range is accepted silently.
    EXPECT_TRUE(frm.render().has_value());
    EXPECT_EQ(messages->texts().size(), 1);
}

TEST_F(CommissionScreen, AFailedBuildSaysSoAndPrintsNothing) {
    invoice("1001", "A1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 100}});
    invoice("1002", "B1", "H1", QDate(2026, 3, 1), 5, {{"AB", "100", 40}});
    frm.RadioGroup2->setItemIndex(1);
    ASSERT_TRUE(frm.render().has_value());
    // Read after the first successful run, so the failure can be injected into the very table the
    // screen writes to.
    const QString table = frm.workTable();
    {
        test::InjectedInsertFailure failure(company, table, "Tmpcom_salesrep", "B1");
        // The click has to catch the error itself and turn it into one message, as there is no
        // caller here that could handle an exception.
        frm.PreviewBtn->click();
    }
    EXPECT_TRUE(dialogs.shown().isEmpty()); // no preview
    EXPECT_EQ(messages->texts().size(), 1);
    // Both buttons must be usable again after the failure, otherwise the user could not retry.
    EXPECT_TRUE(frm.PreviewBtn->isEnabled() && frm.PrintBtn->isEnabled());
    // The two rows are those of the first run, which the failed one had to leave in place.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM " + table).toInt(), 2);
}

// F2 opens the list of the box that has the focus: salesreps, products, clients.
TEST_F(CommissionScreen, F2OpensTheListOfItsBox) {
    const QStringList titles = test::expectListsOfTheirBoxes(dialogs, frm.Line, "AB",
                                                             {{frm.ToClient, "B1", "B1"},
                                                              {frm.Line, "XY 200", "XY"},
                                                              {frm.To_item, "AB 100", "100"},
                                                              {frm.Fromcli, "H2", "H2"}});
    // The titles come in the order of the boxes above. Going by its list, ToClient holds a
    // salesrep code despite its name; the client box is Fromcli. A product chosen from the list is
    // split: Line keeps "XY" of "XY 200", and To_item keeps "100" of "AB 100".
    ASSERT_EQ(titles.size(), 4);
    EXPECT_TRUE(titles[0].endsWith("TSalesMan_lookfrm"));
    EXPECT_TRUE(titles[3].endsWith("Tclient_lookfrm"));
}

TEST_F(CommissionScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa13");
    test::saveShot(frm, "fa13-en");
}

TEST_F(CommissionScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "fa13", languages);
}

class FrenchCommissionScreen : public CommissionScreen {
protected:
    // Language 2 goes down to the session, so the messages, captions and report texts all come up
    // in French.
    FrenchCommissionScreen() : CommissionScreen(2) {}
};

// The screen, its lists and its report speak French.
TEST_F(FrenchCommissionScreen, ScreenAndReportAreInFrench) {
    EXPECT_EQ(frm.windowTitle(), "Rapport des commissions");
    EXPECT_EQ(frm.ComboBox1->itemText(0), "Aucune conversion");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa13");
    // Index 2 selects the product report, as the printed title confirms.
    frm.RadioGroup2->setItemIndex(2);
    const auto doc = frm.render();
    // No invoices are entered in this test: a report without rows still gives a document with its
    // title and column headings.
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(test::printedTexts(*doc, "QRTitle"),
              QStringList{QString::fromUtf8("Rapport des commissions : produit")});
    EXPECT_EQ(test::printedTexts(*doc, "ColSales"), QStringList{"Ventes brut"});
}

} // namespace
