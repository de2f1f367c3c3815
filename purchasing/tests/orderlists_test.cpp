/*
 * Checks the list of received orders and the list of goods still to be received, from the rows
 * their queries give up to the printed report. The fixtures insert orders, order lines and
 * receipts straight into the tables, then received() and toReceive() run a query with a choice of
 * ranges, store and currency and copy the result into plain maps. Two tests also pass a row source
 * to a report form and count texts or footers in the rendered pages. Sort keys, rates and net
 * prices must be stored consistently, because the expected orders and amounts are worked out from
 * them.
 */
#include "foundation/money.h"
#include "inventory/tests/inventorytestdata.h"
#include "purchasing/cf04_report.h"
#include "purchasing/cf05_report.h"
#include "purchasing/purchaseorders.h"
#include "report/engine.h"
#include "testsupport/session.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

using Row = QMap<QString, QVariant>;

// Reads the source from its first row to the end and copies each field by name, so the result can
// be indexed freely and outlives the source.
QList<Row> rowsOf(report::ListRowSource& rows) {
    QList<Row> out;
    for (rows.first(); !rows.eof(); rows.next()) {
        Row r;
        for (const QString& f : rows.fieldNames())
            r.insert(f, rows.value(f));
        out << r;
    }
    return out;
}

// An amount of a row as the list prints it ("" when empty).
QString amount(const QVariant& v, int decimals = 2) {
    // Null is tested before the conversion so that an empty amount stays distinct from a zero one,
    // which prints as "0.00".
    return v.isNull() ? QString() : formatAmount(v.value<Currency>(), decimals);
}

// Suppliers S1 (home) and S2 (currency 2 at 1.25), stores 1 and 2; orders are written as the
// posting writes them, with their padded keys.
class PurchaseLists : public test::SessionTest {
protected:
    PurchaseLists() {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Main");
        test::addStore(company, 2, "Depot");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) VALUES "
                     "('S1', 'Paper Mill', 0, 0), ('S2', 'Euro Ink', 2, 0)");
        // The rate of currency 2 is held both in ctrl and in the rates object given to the lists;
        // change the two together.
        company.exec("UPDATE ctrl SET Ctrl_curr2_name = 'EUR', Ctrl_curr2_rate = 1.25");
        rates = CurrencyRates::fromCompany(1, 1.25, 1, 1);
    }
    // Only the number, supplier, amounts and store vary; the document type is '2' and the date 1
    // March 2026. The sort key comes from the number, which places 9 before 10.
    void order(const QString& number, const QString& supplier, double total, double received,
               int store = 1) {
        company.exec(
            "INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
            "Cfhdr_date, Cfhdr_total, Cfhdr_total_received, Cfhdr_store, Cfhdr_Sort) "
            "VALUES ('2', ?, ?, ?, ?, ?, ?, ?)",
            {number, supplier, QDate(2026, 3, 1), total, received, store, orderSortKey(number)});
    }
    void orderLine(const QString& number, const QString& line, const QString& item,
                   const QString& desc, double ordered, double received, double price,
                   double discount = 0) {
        // The price is stored as already net of the discount, so the total does not deduct it
        // again: 10 at 18 with a discount of 10 gives 180.00.
        company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                     "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
                     "Cfdet_price, Cfdet_discount, Cfdet_total, Cfdet_ant_del_date, Cfdet_Sort) "
                     "VALUES ('2', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {number, line, item, desc, ordered, received, price, discount,
                      RoundToCents(ordered * price).toDouble(), QDate(2026, 4, 1),
                      orderSortKey(number)});
    }
    // One date fills both date columns, and its default lies within the year that received() uses
    // when no range is given.
    void receipt(const QString& slip, const QString& number, const QString& supplier, int store = 1,
                 const QDate& date = QDate(2026, 3, 10)) {
        company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, "
                     "Cfrhd_supplier, Cfrhd_date, Cfhrd_date_received, Cfrhd_store, Cfrhd_sort) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {slip, number, supplier, date, date, store, orderSortKey(number)});
    }
    void receiptLine(const QString& slip, const QString& number, const QString& line,
                     const QString& item, const QString& desc, double received, double net,
                     double discount) {
        // The received quantity is also written as the ordered one. The total is quantity times
        // net price, so 5 at 18 gives 90.00; the discount is only recorded.
        company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number, "
                     "Cfrdet_line_code, Cfrdet_item_code, Cfrdet_desc, Cfrdet_qty_order, "
                     "Cfrdet_qty_received, Cfrdet_price, Cfrdet_discount, Cfrdet_total) VALUES "
                     "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {slip, number, line, item, desc, received, received, net, discount,
                      RoundToCents(received * net).toDouble()});
    }
    // Without a valid start date both bounds are set to cover 2026, replacing an end date given
    // alone. The choice is passed by value, so the caller's copy keeps its dates.
    QList<Row> received(ReceivedOrdersChoice c) {
        if (!c.fromDate.isValid())
            c.fromDate = QDate(2026, 1, 1), c.toDate = QDate(2026, 12, 31);
        // The temporary source lives until the end of this expression, by which time rowsOf has
        // copied its rows.
        return rowsOf(*receivedOrderRows(company, c, rates));
    }
    QList<Row> toReceive(const ToReceiveChoice& c) {
        return rowsOf(*toReceiveRows(company, c, rates, "Non-Stock"));
    }
    CurrencyRates rates;
};

// As plain text "9" would come after "10"; with padded keys 9..10 is in order and 10..9 is
// reversed. An empty bound at either end makes no range reversed.
TEST(OrderRanges, OrderNumbersCompareByTheirPaddedKeysAndAnEmptyBoundIsOpen) {
    const struct {
        const char *from, *to;
        bool reversed;
    } cases[] = {{"9", "10", false}, {"10", "9", true}, {"1", "2", false},
                 {"10", "", false},  {"", "9", false},  {"", "", false}};
    for (const auto& c : cases)
        EXPECT_EQ(orderRangeReversed(c.from, c.to), c.reversed) << c.from << ".." << c.to;
    EXPECT_TRUE(codeRangeReversed("B", "A"));
    EXPECT_FALSE(codeRangeReversed("B", ""));
    // Blanks around a number are accepted, a letter before it makes the store invalid, and a blank
    // text gives no store number.
    EXPECT_FALSE(listStore("x7").valid);
    EXPECT_EQ(listStore(" 7 ").number, 7);
    EXPECT_FALSE(listStore(" ").number);
}

TEST_F(PurchaseLists, ReceivedLinesShowTheirCostBeforeDiscountAndTheirReceivedCost) {
    order("9", "S1", 200, 90);
    // The net price of 18 is what remains after 10 %, so the price before discount is 18 / 0.9 =
    // 20.
    orderLine("9", "ABC", "100", "Paper", 10, 5, 18, 10);
    // At a discount of 100 % the same division would be by zero; the list must show a price of
    // 0.000 instead.
    orderLine("9", "ABC", "200", "Free sample", 1, 1, 0, 100);
    receipt("PS1", "9", "S1");
    receiptLine("PS1", "9", "ABC", "100", "Paper", 5, 18, 10);
    receiptLine("PS1", "9", "abc", "200", "FREE SAMPLE", 1, 0, 100);
    // A line received without an order is neither printed nor added up.
    receiptLine("PS1", "", "XYZ", "1", "Loose", 3, 7, 0);
    // A line with no order line shows its net price.
    receiptLine("PS1", "9", "ABC", "300", "Not ordered", 2, 18, 10);
    // A receipt whose only line names no order shows its band alone.
    receipt("PS3", "9", "S1");
    receiptLine("PS3", "", "XYZ", "2", "Loose", 1, 7, 0);
    // The order of this receipt is gone.
    receipt("PS2", "77", "S1");
    receiptLine("PS2", "77", "ABC", "100", "Paper", 1, 18, 0);

    const QList<Row> rows = received({});
    // PS1 gives three rows and PS3 one without a line. The lines naming no order and the receipt
    // of order 77 give none.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3]["Cfrhd_packing_slip"].toString(), "PS3");
    EXPECT_FALSE(rows[3]["HasLine"].toBool());
    EXPECT_TRUE(rows[3]["cost_received"].isNull());
    EXPECT_EQ(amount(rows[0]["price"], 3), "20.000");
    EXPECT_EQ(amount(rows[0]["cost_received"]), "90.00");
    EXPECT_EQ(rows[0]["discount"].toString(), "10%");
    EXPECT_EQ(amount(rows[1]["price"], 3), "0.000");
    EXPECT_EQ(amount(rows[1]["cost_received"]), "0.00");
    // This line also has a discount of 10, but with no order line behind it the price stays at
    // 18.000 and is not raised to 20.000.
    EXPECT_EQ(amount(rows[2]["price"], 3), "18.000");
    EXPECT_EQ(amount(rows[2]["cost_received"]), "36.00");
    for (const Row& r : rows)
        EXPECT_EQ(r["Cfrhd_order_number"].toString(), "9");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rows[i]["HasLine"].toBool());

    // The printed totals hold the listed lines only.
    Tcf04_qrfrm form;
    // The form receives a plain pointer, so this owner must stay alive until the report has been
    // generated.
    auto source = receivedOrderRows(company, {"", "", {2026, 1, 1}, {2026, 12, 31}}, rates);
    form.setSource(source.get());
    form.prepare("Company", "ADMIN", "", "", 0);
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    QStringList texts;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            texts << item.text.trimmed();
    // The total is 90 + 0 + 36 = 126 and is printed twice. Adding the loose lines of 21 and 7
    // would give 154.00.
    EXPECT_EQ(texts.count("126.00"), 2) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("PS3"));
    EXPECT_FALSE(texts.contains("Loose"));
}

TEST_F(PurchaseLists, ReceiptsAreChosenByPaddedOrderRangeStoreCurrencyAndDate) {
    // Each filter has its own order to single out: 11 belongs to S2, 100 to store 2, and 10 was
    // received in 2025. Comparing with QLatin1String compares the characters; two plain literals
    // would compare addresses.
    for (const char* n : {"9", "10", "11", "100"}) {
        order(n, n == QLatin1String("11") ? "S2" : "S1", 100, 10,
              n == QLatin1String("100") ? 2 : 1);
        orderLine(n, "ABC", "100", "Paper", 10, 1, 10);
        receipt(QStringLiteral("P%1").arg(n), n, n == QLatin1String("11") ? "S2" : "S1",
                n == QLatin1String("100") ? 2 : 1,
                n == QLatin1String("10") ? QDate(2025, 12, 31) : QDate(2026, 3, 10));
        receiptLine(QStringLiteral("P%1").arg(n), n, "ABC", "100", "Paper", 1, 10, 0);
    }
    const auto numbers = [&](const ReceivedOrdersChoice& c) {
        QStringList out;
        for (const Row& r : received(c))
            out << r["Cfrhd_order_number"].toString();
        return out;
    };
    // These dates span both receipt years, so the date removes nothing except in the case that
    // narrows it.
    const QDate y0(2025, 1, 1), y1(2026, 12, 31);
    struct Case {
        const char* what;
        ReceivedOrdersChoice choice;
        QStringList expected;
    };
    // In the second case text order would let 10, 11 and 100 fall between 1 and 2, while padded
    // keys put them all after 2. The last pair of a choice holds the currency to convert to, 0 for
    // none, and the supplier currency to keep.
    const std::vector<Case> cases{
        {"all, 10 after 9", {"", "", y0, y1}, {"9", "10", "11", "100"}},
        {"1..2 leaves out 10 and 100", {"1", "2", y0, y1}, {}},
        {"9..10", {"9", "10", y0, y1}, {"9", "10"}},
        {"an empty To is no bound", {"10", "", y0, y1}, {"10", "11", "100"}},
        {"the receipt's date", {"", "", {2026, 1, 1}, y1}, {"9", "11", "100"}},
        {"store 2", {"", "", y0, y1, 2}, {"100"}},
        {"currency 2 only", {"", "", y0, y1, std::nullopt, {0, 2}}, {"11"}},
        {"home currency only", {"", "", y0, y1, std::nullopt, {0, 0}}, {"9", "10", "100"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers(c.choice), c.expected) << c.what;
}

TEST_F(PurchaseLists, AForeignSuppliersAmountsAreConvertedToTheChosenCurrency) {
    order("5", "S2", 100, 90);
    orderLine("5", "ABC", "100", "Paper", 10, 5, 18, 10);
    receipt("PS5", "5", "S2");
    receiptLine("PS5", "5", "ABC", "100", "Paper", 5, 18, 10);
    // The empty dates are replaced by received(), and the final pair asks for conversion to
    // currency 1 without filtering by currency.
    const QList<Row> rows = received({"", "", {}, {}, std::nullopt, {1, std::nullopt}});
    ASSERT_EQ(rows.size(), 1);
    // 5 x 18 = 90, times 1.25 is 112.50. The price is first brought back to 20 before discount,
    // then converted to 25.
    EXPECT_EQ(amount(rows[0]["cost_received"]), "112.50");
    EXPECT_EQ(amount(rows[0]["price"], 3), "25.000");
}

// Order 20 of S1: ABC/100 ordered 10, received 4 at 12.50, a comment line, a non-stock line;
// order 21 of S2 received in full by total although XYZ/100 is short; order 22 of a supplier
// no longer on file.
class OrdersToReceive : public PurchaseLists {
protected:
    OrdersToReceive() {
        test::addProductRow(company, "ABC", "100", false, 10, 20);
        company.exec("UPDATE ivprod SET Ivprod_desc_1 = 'Bond paper'");
        // The received total of 50 equals the 4 units received at 12.50, which leaves the order
        // open by total as well as by quantity.
        order("20", "S1", 200, 50);
        orderLine("20", "ABC", "100", "", 10, 4, 12.5);
        orderLine("20", "", "", "Deliver to the back door", 0, 0, 0);
        orderLine("20", "n", "misc", "Pallets", 2, 0, 5);
        // Received in full, 3 of 3, so this line must not appear in any of the layouts.
        orderLine("20", "ABC", "200", "", 3, 3, 1);
        // Header and line disagree on purpose: the totals say fully received while 4 of 5 units
        // are still due. The product layout goes by the line and lists it; the other two layouts
        // leave it out.
        order("21", "S2", 100, 100);
        orderLine("21", "XYZ", "100", "Ink", 5, 1, 20);
        order("22", "GONE", 100, 0, 2);
        orderLine("22", "ABC", "100", "", 1, 0, 7);
    }
    // Writes a row as order:LINE/ITEM, so one string list checks both which lines are listed and
    // their order.
    QStringList keys(const ToReceiveChoice& c) {
        QStringList out;
        for (const Row& r : toReceive(c))
            out << r["Cfdet_order_number"].toString() + ":" + r["LINE"].toString() + "/" +
                       r["ITEM"].toString();
        return out;
    }
};

// In the product layout n/ns comes before XYZ/100; a comparison that minded letter case would put
// the capital X first.
TEST_F(OrdersToReceive, EachLayoutListsItsLinesWithTheQuantityLeftAndTheValueReceived) {
    using O = ToReceiveOrder;
    // Codes in the columns' order, letter case ignored.
    EXPECT_EQ(keys({O::Product}),
              (QStringList{"20:ABC/100", "22:ABC/100", "20:n/ns", "21:XYZ/100"}));
    EXPECT_EQ(keys({O::Supplier}), (QStringList{"22:ABC/100", "20:ABC/100", "20:n/ns"}));
    // This layout alone keeps the comment line, shown as "20:/", and gives the non-stock line its
    // own item code where the others show "ns".
    EXPECT_EQ(keys({O::PurchaseOrder}),
              (QStringList{"20:ABC/100", "20:/", "20:n/misc", "22:ABC/100"}));

    const QList<Row> rows = toReceive({O::Product});
    // 10 ordered less 4 received leaves 6. At 12.50 each, the order line is worth 125.00 and the
    // received part 50.00.
    EXPECT_EQ(rows[0]["to_receive"].toDouble(), 6.0);
    EXPECT_EQ(amount(rows[0]["total"]), "125.00");
    EXPECT_EQ(amount(rows[0]["tot_received"]), "50.00");
    EXPECT_EQ(amount(rows[0]["price"], 3), "12.500");
    // The order line has an empty description, so the text comes from the product record.
    EXPECT_EQ(rows[0]["description"].toString(), "Bond paper");
    EXPECT_EQ(rows[0]["name"].toString(), "Paper Mill");
    // The product layout shows the caller's text for non-stock goods, while the order layout below
    // keeps the line's own "Pallets".
    EXPECT_EQ(rows[2]["description"].toString(), "Non-Stock");

    const QList<Row> byOrder = toReceive({O::PurchaseOrder});
    EXPECT_EQ(byOrder[1]["description"].toString(), "Deliver to the back door");
    // The comment line is stored with zeros, yet its quantity and total come back null so that
    // they print as blanks and not as 0.
    EXPECT_TRUE(byOrder[1]["Cfdet_qty_order"].isNull());
    EXPECT_TRUE(byOrder[1]["total"].isNull());
    EXPECT_EQ(byOrder[2]["description"].toString(), "Pallets");
}

TEST_F(OrdersToReceive, RangesStoreAndCurrencyNarrowTheList) {
    using O = ToReceiveOrder;
    struct Case {
        const char* what;
        ToReceiveChoice choice;
        QStringList expected;
    };
    // The choices are filled by position: layout, then from and to for supplier, line code, item
    // code and order, then store and currencies. The order range 3..21 would be reversed as text;
    // by padded key it takes in 20 and 21 and leaves out 22.
    const std::vector<Case> cases{
        {"supplier range", {O::Product, "S1", "S1"}, {"20:ABC/100", "20:n/ns"}},
        {"line code range, typed unpadded",
         {O::Product, "", "", "ABC", "ABC"},
         {"20:ABC/100", "22:ABC/100"}},
        {"item code alone, whatever the line",
         {O::Product, "", "", "", "", "100", "100"},
         {"20:ABC/100", "22:ABC/100", "21:XYZ/100"}},
        {"order range by padded key",
         {O::Product, "", "", "", "", "", "", "3", "21"},
         {"20:ABC/100", "20:n/ns", "21:XYZ/100"}},
        {"store 2", {O::Product, "", "", "", "", "", "", "", "", 2}, {"22:ABC/100"}},
        {"currency 2, and the order whose supplier is gone",
         {O::Product, "", "", "", "", "", "", "", "", std::nullopt, {0, 2}},
         {"22:ABC/100", "21:XYZ/100"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(c.choice), c.expected) << c.what;

    // A conversion leaves the amounts of an order without supplier empty.
    const QList<Row> converted =
        toReceive({O::Product, "", "", "", "", "", "", "", "", std::nullopt, {1, std::nullopt}});
    // Row 1 is order 22, whose supplier is not on file and so gives no currency to convert from;
    // null keeps an unconverted amount from being printed.
    EXPECT_TRUE(converted[1]["total"].isNull());
    EXPECT_EQ(amount(converted[3]["total"]), "125.00"); // XYZ/100: 5 x 20 at 1.25
}

TEST_F(OrdersToReceive, ProductsSharingAnItemCodeAreTwoGroups) {
    // ABD/100 sorts directly after ABC/100, so a group break on the item code alone would merge
    // the two and give 3 footers.
    orderLine("20", "ABD", "100", "Ink", 2, 0, 3);
    order("30", "S1", 10, 0);
    orderLine("30", "ABC", "100", "", 1, 0, 10);
    // The form and the query are both given the product layout; the rows have to arrive in the
    // order in which the form groups them.
    Tcf05_qrfrm form(ToReceiveOrder::Product);
    auto rows = toReceiveRows(company, {ToReceiveOrder::Product}, rates, "Non-Stock");
    form.setSource(rows.get());
    form.prepare("Company", "ADMIN", 0);
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    // Each comparison adds 1 when the printed item comes from the footer label, so the sum is the
    // number of groups closed, over all pages.
    int footers = 0;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            footers += item.control->name == "QRLabelFooter";
    // ABC/100 (orders 20, 22, 30), then ABD/100 of order 20, n/ns, XYZ/100.
    EXPECT_EQ(footers, 4);
}

} // namespace
