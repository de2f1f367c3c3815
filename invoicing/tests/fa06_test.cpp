/*
 * Checks two jobs over document lines, the line list and the allocation of stock to back orders,
 * each from the database to the printed report. The shared fixture empties the tables and offers
 * helpers that insert headers, lines and stock. Line list tests pass a selection to documentLines
 * and compare the rows it returns. Back order tests first run allocateBackOrders, which records
 * its result in work columns of the line and stock tables; marked, freeStock and backOrderLines
 * then read those columns, so they mean nothing before a run.
 */
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa06_dm.h"
#include "invoicing/fa06_report.h"
#include "report/engine.h"
#include "testsupport/faultinjection.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

class DocumentLines : public test::SessionTest {
protected:
    // The tables are emptied first, so the expected lists hold nothing but what a test inserts. Of
    // the clients, C3 is inactive and C2 uses currency 1; the others are active or home-currency
    // cases.
    DocumentLines() {
        company.exec("DELETE FROM fadet");
        company.exec("DELETE FROM fahdr");
        company.exec("DELETE FROM ivinv");
        company.exec("DELETE FROM cli");
        for (const auto& [code, name, inactive, currency] :
             std::vector<std::tuple<QString, QString, int, int>>{{"C1", "Alpha", 0, 0},
                                                                 {"C2", "Beta", 0, 1},
                                                                 {"C3", "Gamma", 1, 0},
                                                                 {"C4", "Delta", 0, 0}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive, Cli_currency) "
                         "VALUES (?, ?, ?, ?)",
                         {code, name, inactive, currency});
        // The line code is stored padded to three characters, "AB ". Only SER is created with the
        // last flag set, and it is the item whose serial numbers the list shows.
        test::addProductRow(company, "AB ", "100");
        test::addProductRow(company, "AB ", "SER", false, 0, 0, true);
    }
    // Numbers are unique only within a type: tests give an invoice and an order the same number on
    // purpose.
    void header(const QString& doc, const QString& number, const QString& client, QDate date,
                int store) {
        company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                     "Fahdr_store) VALUES (?, ?, ?, ?, ?)",
                     {doc, number, client, date, store});
    }
    // The defaults let a back order test give just the ordered quantity. Both work columns start
    // at 0, so a mark found later comes from a run or from the test itself.
    void line(const QString& doc, const QString& number, const QString& lineCode,
              const QString& item, double ordered, double shipped = 0, double price = 0,
              double discount = 0, double total = 0, double cost = 0,
              const QString& serial = QString()) {
        company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                     "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                     "Fadet_discount, Fadet_total, Fadet_cost, Fadet_Serial, CanBeInvoiced, "
                     "OnHand) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
                     {doc, number, lineCode, item, "Line " + item, ordered, shipped, price,
                      discount, total, cost, serial});
    }
    // The quantity on hand is the sum of five columns. It is split over the first and the last, so
    // 8 is stored as 7 and 1, and code that read the first column alone would come out one short.
    void stock(const QString& item, int store, double onHand) {
        test::addStockRow(company, "AB ", item, store);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                     "Ivinv_qty4 = 0, Ivinv_qty5 = 0 WHERE Ivinv_item_code = ? AND "
                     "Ivinv_store = ?",
                     {onHand - 1, item, store});
        company.exec("UPDATE ivinv SET Ivinv_qty5 = 1 WHERE Ivinv_item_code = ? AND "
                     "Ivinv_store = ?",
                     {item, store});
    }
    // The marked order lines as "order/item".
    QStringList marked() {
        QStringList out;
        // Lines come back in the order they were inserted, not in the order stock was given to
        // them. The ordered quantity is added as a third part, as in "O1/100/5".
        QSqlQuery q = company.exec("SELECT Fadet_invoice, Fadet_item_code, Fadet_qty_order FROM "
                                   "fadet WHERE CanBeInvoiced = 1 ORDER BY Fadet_line");
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "/" +
                       QString::number(q.value(2).toDouble());
        return out;
    }
    // What the last run left over after its allocations: 8 on hand less an allocated 3 gives 5.
    double freeStock(const QString& item, int store) {
        return value("SELECT Ivinv_TempQty FROM ivinv WHERE Ivinv_item_code = ? AND "
                     "Ivinv_store = ?",
                     {item, store})
            .toDouble();
    }
};

class LineList : public DocumentLines {
protected:
    LineList() {
        header("1", "10", "C1", QDate(2026, 1, 10), 1);
        line("1", "10", "AB ", "SER", 1, 1, 200, 0, 200, 120, "S-1");
        // Two shipped at 10 less 10 % make the total of 18. The item is not one whose serial
        // numbers are shown, so the serial given here must stay out of the list.
        line("1", "10", "AB ", "100", 3, 2, 10, 10, 18, 8, "never printed");
        line("1", "10", "", "", 0);      // comment
        // The code for free lines is written once as "N" and once as "n  ", so neither case nor
        // padding may let such a line into the list.
        line("1", "10", "N", "FREE", 1); // free lines
        line("1", "10", "n  ", "FREE", 1);
        // This invoice alone is in store 2 and belongs to the client with currency 1, so the store
        // and currency selections can both be checked with it.
        header("1", "11", "C2", QDate(2026, 1, 11), 2);
        line("1", "11", "AB ", "100", 1, 1, 100, 0, 100, 50);
        header("1", "12", "C3", QDate(2026, 1, 12), 1);
        line("1", "12", "AB ", "100", 1, 1, 5, 0, 5, 1);
        // Number 9 comes after 12 in the expected lists, because numbers are ordered as text.
        header("1", "9", "C4", QDate(2026, 1, 9), 1);
        line("1", "9", "AB ", "100", 1, 1, 7, 0, 7, 2);
        // An order with the number of invoice 10. It has a shipped quantity of 4, which the order
        // list must report as 0.
        header("2", "10", "C1", QDate(2026, 1, 5), 1);
        line("2", "10", "AB ", "100", 5, 4, 10, 0, 50, 20);
        header("3", "20", "C1", QDate(2026, 1, 6), 1);
        line("3", "20", "AB ", "100", 2, 0, 10, 0, 20, 8);
    }
    // The first rate, 1.25, converts currency 1 to home amounts: 100 becomes 125.
    CurrencyRates rates = CurrencyRates::fromCompany(1.25, 1, 1, 1);
    QStringList listed(const LineListSelection& s) {
        QStringList out;
        for (const DocumentLineRow& r : documentLines(company, s, rates))
            out << r.number + "/" + r.item;
        return out;
    }
};

TEST_F(LineList, SelectionsListTheLinesOfTheirKindInProductAndNumberOrder) {
    struct Case {
        const char* what;
        LineListSelection s;
        QStringList expected;
    };
    // Accounts is 0 for active, 1 for inactive and 2 for all clients. Kind is the document type: 1
    // invoice, 2 order, 3 quote.
    const auto sel = [](int accounts, int kind) {
        LineListSelection s;
        s.accounts = accounts;
        s.kind = kind;
        return s;
    };
    // The range ends at the inactive C3, so inactive clients have to be included for both to
    // appear.
    LineListSelection clients = sel(2, 1);
    clients.fromClient = "C2";
    clients.toClient = "C3";
    // Compared as text, "100" comes before "2" and "SER" after it, so only SER is left. With a
    // numeric comparison 100 would be in the range.
    LineListSelection items = sel(0, 1);
    items.fromItem = "2";
    LineListSelection numbers = sel(0, 1);
    numbers.fromNumber = "10";
    numbers.toNumber = "10";
    LineListSelection store2 = sel(2, 1);
    store2.store = 2;
    // Currency 0 selects home-currency clients, which differs from leaving the currency unset:
    // unset takes clients of every currency.
    LineListSelection home = sel(2, 1);
    home.printCurrency = 0;
    LineListSelection foreign = sel(2, 1);
    foreign.printCurrency = 1;
    LineListSelection lines = sel(2, 1);
    lines.fromLine = "AB";
    lines.toLine = "AB";
    // Expected lists are sorted by item first and then by number, so both lines of invoice 10
    // stand apart, one at the start and one at the end.
    const std::vector<Case> cases{
        {"active clients' invoices, no comment or free line",
         sel(0, 1),
         {"10/100", "11/100", "9/100", "10/SER"}},
        {"inactive clients", sel(1, 1), {"12/100"}},
        {"all clients", sel(2, 1), {"10/100", "11/100", "12/100", "9/100", "10/SER"}},
        {"orders", sel(0, 2), {"10/100"}},
        {"quotes", sel(0, 3), {"20/100"}},
        {"client range", clients, {"11/100", "12/100"}},
        {"item range by character code", items, {"10/SER"}},
        {"number range", numbers, {"10/100", "10/SER"}},
        {"store", store2, {"11/100"}},
        {"home-currency clients", home, {"10/100", "12/100", "9/100", "10/SER"}},
        {"clients of the first currency", foreign, {"11/100"}},
        {"a line code typed without its padding",
         lines,
         {"10/100", "11/100", "12/100", "9/100", "10/SER"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.s), c.expected) << c.what;
}

TEST_F(LineList, AmountsAreConvertedAndOrderLinesShipNothing) {
    LineListSelection all;
    all.accounts = 2;
    const auto rows = documentLines(company, all, rates);
    // The checks below use fixed positions up to 4, so the test stops if the count is wrong. In
    // order the rows are 10, 11, 12 and 9 for item 100, then 10 for SER.
    ASSERT_EQ(rows.size(), 5u);
    // Every currency: home amounts.
    EXPECT_EQ(rows[1].number, "11");
    // Invoice 11 is in currency 1: 100 x 1.25 = 125.00, and its cost 50 x 1.25 = 62.50.
    EXPECT_EQ(rows[1].total, test::money("125.00"));
    EXPECT_EQ(rows[1].cost, test::money("62.50"));
    // The discount on what was shipped: 2 x 10 x 10 %.
    EXPECT_EQ(rows[0].discount, test::money("2.00"));
    EXPECT_EQ(rows[0].shipped, 2);
    // The line does have a serial number in the table, but its product does not show serials, so
    // the text is left empty too.
    EXPECT_FALSE(rows[0].showSerial);
    EXPECT_TRUE(rows[0].serial.isEmpty());
    EXPECT_TRUE(rows[4].showSerial);
    EXPECT_EQ(rows[4].serial, "S-1");
    // One currency: its amounts stay in it.
    all.printCurrency = 1;
    // Only client C2 uses this currency, so its invoice 11 is now the first row, with its 100 not
    // converted.
    EXPECT_EQ(documentLines(company, all, rates).at(0).total, test::money("100.00"));
    // An order line: nothing shipped.
    all.printCurrency.reset();
    // The currency has been unset again; otherwise order 10, which belongs to a home-currency
    // client, would be left out.
    all.kind = 2;
    const auto order = documentLines(company, all, rates);
    ASSERT_EQ(order.size(), 1u);
    // The table holds 4 as shipped for this order line. The ordered 5 is passed on unchanged.
    EXPECT_EQ(order[0].shipped, 0);
    EXPECT_EQ(order[0].qtyOrder, 5);
}

TEST_F(LineList, ReportRowsPrintTheLinesAndTheGrandTotal) {
    LineListSelection s;
    s.accounts = 2;
    const auto lines = documentLines(company, s, rates);
    const auto rows = documentLineRows(lines);
    Tfa06_qrfrm form;
    form.prepare("Company", "ADMIN", "invoice", 0);
    // The form receives a plain pointer, so rows has to live until the report has been generated.
    form.setSource(rows.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    QStringList numbers, serials, totals;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            // Rendered items are recognised by the name of their control; an item may come without
            // one, and then the name is empty.
            const QString name = item.control ? item.control->name : QString();
            if (name == "QRDBText3")
                numbers << item.text;
            if (name == "QRDBText12")
                serials << item.text;
            if (name == "QRExpr1" || name == "QRExpr2")
                totals << item.text.trimmed();
            if (name == "NumberTitle") {
                EXPECT_EQ(item.text, "invoice");
            }
        }
    EXPECT_EQ(numbers, QStringList({"10", "11", "12", "9", "10"}));
    // Five lines are printed but one serial appears, so a line without a serial to show prints
    // nothing in that place.
    EXPECT_EQ(serials, QStringList({"S-1"}));
    ASSERT_EQ(totals.size(), 2);
    // The ordered quantities add up to 3 + 1 + 1 + 1 + 1 = 7; the shipped ones would give 6. The
    // second total is the one discount of 2.00.
    EXPECT_EQ(totals[0], "7.0000");
    EXPECT_TRUE(totals[1].contains("2.00")) << totals[1].toStdString();
}

// Uses the shared clients and products but none of the LineList documents, which would add orders
// competing for the stock.
class BackOrders : public DocumentLines {};

TEST_F(BackOrders, StockGoesToTheOldestOrdersLinesThatFitWhole) {
    struct Order {
        QString number;
        QDate date;
        int store;
        std::vector<std::pair<QString, double>> lines;
    };
    struct Case {
        const char* what;
        std::vector<std::tuple<QString, int, double>> stock; // item, store, on hand
        std::vector<Order> orders;
        // Filled by position in the cases below: the first two values limit the order numbers, and
        // the ninth is the store.
        BackOrderSelection selection;
        QStringList expected;
    };
    const QDate d1(2026, 2, 1), d2(2026, 2, 2), d3(2026, 2, 3);
    // Orders are served by date, then by number, and a line gets its whole quantity or nothing.
    // With 8 on hand, the 6 leaves 2, the 5 is skipped and the later 2 still fits; with 7, only 1
    // is left and the 2 fails too. The line of -5 is not marked and leaves the stock at 5, so the
    // 10 behind it does not fit.
    const std::vector<Case> cases{
        {"two orders of 5 with 8 on hand: the older one",
         {{"100", 1, 8}},
         {{"O2", d2, 1, {{"100", 5}}}, {"O1", d1, 1, {{"100", 5}}}},
         {},
         {"O1/100/5"}},
        {"with 10 on hand: both",
         {{"100", 1, 10}},
         {{"O2", d2, 1, {{"100", 5}}}, {"O1", d1, 1, {{"100", 5}}}},
         {},
         {"O2/100/5", "O1/100/5"}},
        {"6, 5, 2 with 8: the 6 and the 2",
         {{"100", 1, 8}},
         {{"O1", d1, 1, {{"100", 6}}}, {"O2", d2, 1, {{"100", 5}}}, {"O3", d3, 1, {{"100", 2}}}},
         {},
         {"O1/100/6", "O3/100/2"}},
        {"6, 5, 2 with 7: the 6 only",
         {{"100", 1, 7}},
         {{"O1", d1, 1, {{"100", 6}}}, {"O2", d2, 1, {{"100", 5}}}, {"O3", d3, 1, {{"100", 2}}}},
         {},
         {"O1/100/6"}},
        {"only the second line of three fits",
         {{"100", 1, 2}, {"200", 1, 1}},
         {{"O1", d1, 1, {{"100", 9}, {"200", 1}, {"300", 1}}}},
         {},
         {"O1/200/1"}},
        {"no stock row in the order's store",
         {{"100", 2, 50}},
         {{"O1", d1, 1, {{"100", 1}}}},
         {},
         {}},
        {"same date: the lower number first",
         {{"100", 1, 5}},
         {{"O2", d1, 1, {{"100", 5}}}, {"O1", d1, 1, {{"100", 5}}}},
         {},
         {"O1/100/5"}},
        {"a returned quantity adds no stock",
         {{"100", 1, 5}},
         {{"O1", d1, 1, {{"100", -5}}}, {"O2", d2, 1, {{"100", 10}}}},
         {},
         {}},
        {"outside the order range: no competition",
         {{"100", 1, 5}},
         {{"O1", d1, 1, {{"100", 5}}}, {"O2", d2, 1, {{"100", 5}}}},
         {"O2", "O9"},
         {"O2/100/5"}},
        {"another store is left out",
         {{"100", 1, 5}, {"100", 2, 5}},
         {{"O1", d1, 2, {{"100", 5}}}, {"O2", d2, 1, {{"100", 5}}}},
         {"", "", "", "", "", "", "", "", 1},
         {"O2/100/5"}},
    };
    // Each case starts from empty tables, so neither stock nor marks of the case before can affect
    // it.
    for (const Case& c : cases) {
        company.exec("DELETE FROM fadet");
        company.exec("DELETE FROM fahdr");
        company.exec("DELETE FROM ivinv");
        for (const auto& [item, store, onHand] : c.stock)
            stock(item, store, onHand);
        // Orders are inserted as listed, often the newer one first, so that the insertion order
        // cannot pass for the date order.
        for (const Order& o : c.orders) {
            header("2", o.number, "C1", o.date, o.store);
            for (const auto& [item, qty] : o.lines)
                line("2", o.number, "AB ", item, qty);
        }
        allocateBackOrders(company, c.selection);
        EXPECT_EQ(marked(), c.expected) << c.what;
    }
}

TEST_F(BackOrders, WorkColumnsAreResetForTheWholeCompany) {
    stock("100", 1, 8);
    header("1", "10", "C1", QDate(2026, 1, 1), 1);
    line("1", "10", "AB ", "100", 1, 1);
    header("3", "11", "C1", QDate(2026, 1, 1), 1);
    line("3", "11", "AB ", "100", 1);
    header("2", "12", "C1", QDate(2026, 1, 2), 1);
    line("2", "12", "AB ", "100", 3);
    // Fills the work columns with old values on the invoice and quote lines too. A reset limited
    // to orders would leave those marks behind.
    company.exec("UPDATE fadet SET CanBeInvoiced = 1, OnHand = 4");
    company.exec("UPDATE ivinv SET Ivinv_TempTreated = 1, Ivinv_TempQty = 99");
    const BackOrderOutcome outcome = allocateBackOrders(company, {});
    // Only the order line takes part; the invoice and the quote use the same item but are not
    // candidates.
    EXPECT_EQ(outcome.candidates, 1);
    EXPECT_EQ(outcome.allocated, 1);
    EXPECT_EQ(marked(), QStringList({"12/100/3"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet WHERE OnHand <> 0").toInt(), 0);
    // The old 99 is replaced by the stock of 8 less the 3 allocated.
    EXPECT_EQ(freeStock("100", 1), 5);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivinv WHERE Ivinv_TempTreated <> 0").toInt(), 0);
}

TEST_F(BackOrders, ARunAgainMarksWhatFitsNowAndClearsTheRest) {
    // Twelve lines of one and a line of ten: enough lines for PostgreSQL to look the marked
    // ones up in a hash of the list.
    header("2", "O1", "C1", QDate(2026, 1, 1), 1);
    // All twelve lines are alike in item and quantity, so a run may mark some of them and leave
    // the others, as it does with 5 on hand.
    for (int i = 0; i < 12; ++i)
        line("2", "O1", "AB ", "100", 1);
    header("2", "O2", "C1", QDate(2026, 1, 2), 1);
    line("2", "O2", "AB ", "100", 10);
    stock("100", 1, 20);
    const auto markedOf = [&](const QString& order) {
        return value("SELECT COUNT(*) FROM fadet WHERE CanBeInvoiced = 1 AND Fadet_invoice = ?",
                     {order})
            .toInt();
    };
    // Each run gives the stock, the lines marked in each order and what is left. With 20, the
    // twelve ones leave 8, too little for the 10. With 5, five ones are marked and seven earlier
    // marks must go. With 30, 18 are left after the ones, the 10 fits and 8 remain. The repeated
    // first run must change nothing.
    const struct {
        double onHand;
        int o1, o2;
        double free;
    } runs[]{{20, 12, 0, 8}, {20, 12, 0, 8}, {5, 5, 0, 0}, {30, 12, 1, 8}, {0, 0, 0, 0}};
    for (const auto& r : runs) {
        company.exec("UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_qty5 = 0", {r.onHand});
        // Dirties one order before each run, so that the reset has something to clear every time.
        company.exec("UPDATE fadet SET OnHand = 2 WHERE Fadet_invoice = 'O2'");
        const BackOrderOutcome outcome = allocateBackOrders(company, {});
        EXPECT_EQ(outcome.allocated, r.o1 + r.o2) << r.onHand;
        EXPECT_EQ(markedOf("O1"), r.o1) << r.onHand;
        EXPECT_EQ(markedOf("O2"), r.o2) << r.onHand;
        // NULL is counted separately, because in SQL a comparison of NULL with 0 is not true and
        // such a row would slip through.
        EXPECT_EQ(value("SELECT COUNT(*) FROM fadet WHERE OnHand IS NULL OR OnHand <> 0").toInt(),
                  0);
        EXPECT_EQ(freeStock("100", 1), r.free) << r.onHand;
    }
}

TEST_F(BackOrders, FailureInTheMiddleLeavesTheWorkColumnsAsTheyWere) {
    stock("100", 1, 8);
    header("2", "12", "C1", QDate(2026, 1, 2), 1);
    line("2", "12", "AB ", "100", 3);
    line("2", "12", "AB ", "100", 1);
    company.exec("UPDATE fadet SET OnHand = 4");
    company.exec("UPDATE ivinv SET Ivinv_TempTreated = 1, Ivinv_TempQty = 99");
    {
        // The reset and the stock are written before the first line is marked.
        test::InjectedUpdateFailure failure(company, "fadet", "CanBeInvoiced", "1");
        // The failure is in force only inside this block, so the run after it can succeed.
        EXPECT_ANY_THROW(allocateBackOrders(company, {}));
    }
    // Both lines hold the 4 set before the run, and the stock row its 99 and 1. The writes made
    // before the failure were therefore undone with the rest.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet WHERE OnHand = 4").toInt(), 2);
    EXPECT_EQ(freeStock("100", 1), 99);
    EXPECT_EQ(value("SELECT Ivinv_TempTreated FROM ivinv").toInt(), 1);
    allocateBackOrders(company, {});
    // The same call now works on the same data: 3 + 1 are allocated and 4 of the 8 are left.
    EXPECT_EQ(marked().size(), 2);
    EXPECT_EQ(freeStock("100", 1), 4);
}

TEST_F(BackOrders, ReportShowsTheMarkedOrderLinesOnceWithTheirOrdersClient) {
    stock("100", 1, 8);
    stock("200", 1, 8);
    header("1", "50", "C2", QDate(2026, 3, 1), 1); // an invoice of the order's number
    // The client here is C2, Beta. If lines were joined to headers by number alone, order 50 would
    // show that client or appear twice.
    line("1", "50", "AB ", "100", 1, 1);
    header("2", "50", "C4", QDate(2026, 1, 2), 1);
    line("2", "50", "AB ", "100", 9); // does not fit
    line("2", "50", "AB ", "200", 2);
    // The 9 before it took nothing, so all 8 are still there for this line.
    line("2", "50", "AB ", "100", 8);
    header("2", "51", "C1", QDate(2026, 1, 3), 1);
    line("2", "51", "AB ", "200", 1);
    allocateBackOrders(company, {});
    const auto lines = backOrderLines(company);
    ASSERT_EQ(lines.size(), 3u);
    // Order 51 comes first although order 50 is older and has the lower number, so the rows are
    // grouped by client.
    EXPECT_EQ(lines[0].clientName, "Alpha");
    EXPECT_EQ(lines[1].clientName, "Delta");
    EXPECT_EQ(lines[1].item, "200");
    EXPECT_EQ(lines[1].date, QDate(2026, 1, 2));
    // The stock shown is the full quantity on hand, not the 5 left after the two orders took 2 and
    // 1.
    EXPECT_EQ(lines[1].inStock, 8);
    EXPECT_EQ(lines[2].item, "100");
    EXPECT_EQ(lines[2].qtyOrder, 8);
    const auto rows = backOrderRows(lines);
    TqrfrmBackOrders form;
    form.prepare("Company", "ADMIN");
    form.setSource(rows.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    QStringList clients;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.control && item.control->name == "QRDBText4")
                clients << item.text;
    // The name is printed on each line, so Delta appears twice for its two marked lines, and the
    // line of 9 that did not fit is missing.
    EXPECT_EQ(clients, QStringList({"Alpha", "Delta", "Delta"}));
}

} // namespace
