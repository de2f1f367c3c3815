/*
 * Checks the selections behind the label sheets directly against a company database: which rows
 * are taken, in what order, with which texts and how many copies. A test inserts rows through the
 * fixture's helpers, fills a choice and hands it to a selection function, which returns label
 * records. The counting rules and the territory mask are checked on their own first, without a
 * database, and the selections then show the same rules at work. Several boxes of a choice are
 * texts as typed, so empty, padded and non-numeric input is covered too.
 */
#include "foundation/connection.h"
#include "layouts/partnerlabels.h"
#include "layouts/receiptlabels.h"
#include "layouts/shippinglabels.h"
#include "platform/error.h"
#include "testsupport/installation.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// One element's text on every record, with each record's count.
QStringList column(const LabelRecords& records, const char* element) {
    // An entry is the text, an x and the count, so "C2x2" is client C2 printed twice. An element
    // missing from a record reads as empty text here, which is why the tests check for absence
    // with contains().
    QStringList out;
    for (const LabelRecord& r : records)
        out << r.texts.value(QLatin1String(element)) + "x" + QString::number(r.count);
    return out;
}

class LabelSelections : public ::testing::Test {
protected:
    // Starting from empty tables lets the tests compare complete lists, so a row selected by
    // mistake fails them as well.
    LabelSelections() {
        for (const char* t :
             {"cli", "sup", "ivprod", "cfhdr", "cfdet", "cfrhd", "cfrdet", "fahdr", "fadet"})
            db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // Credit limit and discount are the same for each client; a test reads them back as "5000" and
    // "2.5".
    void client(const QString& code, const QString& salesrep, const QString& terr, double balance,
                int inactive) {
        db.exec(
            "INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_terr, Cli_current_bal, "
            "Cli_Inactive, Cli_credit_limit, Cli_discount) VALUES (?, ?, ?, ?, ?, ?, 5000, 2.5)",
            {code, "Name " + code, salesrep, terr, balance, inactive});
    }
    // The territory is a QVariant so that a supplier can also be stored with a null one.
    void supplier(const QString& code, const QVariant& terr, double balance, int inactive = 0) {
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_terr, Sup_current_bal, Sup_inactive, "
                "Sup_po_req) VALUES (?, ?, ?, ?, ?, 1)",
                {code, "Supplier " + code, terr, balance, inactive});
    }
    // Unit and price are fixed: 1234.5 is expected back as "1,234.50". An empty upc makes a
    // product without a barcode.
    void product(const QString& line, const QString& item, const QString& upc) {
        db.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_um, Ivprod_price1, Ivprod_upc) VALUES (?, ?, ?, 'EA', 1234.5, ?)",
                {line, item, "Desc " + item, upc});
    }
    // Must stay declared before db, which is initialised from it. Members are built in order of
    // declaration and destroyed in reverse, so the connection also goes first.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

TEST(LabelCounts, BoxesAndQuantities) {
    // An empty or unreadable box means one label, while a number is taken at its word: 0 gives
    // none, and a negative one is held at 0.
    EXPECT_EQ(labelCountOfText(""), 1);
    EXPECT_EQ(labelCountOfText("x"), 1);
    EXPECT_EQ(labelCountOfText(" 3 "), 3);
    EXPECT_EQ(labelCountOfText("0"), 0);
    EXPECT_EQ(labelCountOfText("-2"), 0);
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2 and 3.5 gives 4. Negative
    // quantities give no labels.
    const struct {
        double quantity;
        int labels;
    } cases[] = {{2.5, 2}, {3.5, 4}, {0, 0}, {-3, 0}, {0.4, 0}, {1.5, 2}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(labelCountOfQuantity(c.quantity), c.labels) << c.quantity;
}

TEST(LabelCounts, TerritoryMask) {
    // A "?" or a space in the mask takes any character, and case is ignored. The short masks need
    // the same length, so "A" refuses AB and "A?" refuses ABC, but the three characters of "ABC"
    // accept ABCD.
    const struct {
        const char *mask, *territory;
        bool accepted;
    } cases[] = {{"??1", "AB1", true}, {"??1", "XY1", true}, {"??1", "AB2", false},
                 {"A", "", false},     {"A", "A", true},     {"A", "AB", false},
                 {"A?", "AB", true},   {"A?", "ABC", false}, {"ABC", "ABCD", true},
                 {" B", "XB", true},   {"a", "A", true}};
    for (const auto& c : cases)
        EXPECT_EQ(territoryMaskAccepts(c.mask, c.territory), c.accepted)
            << c.mask << " / " << c.territory;
}

TEST_F(LabelSelections, ClientsByRangeSalesrepTerritoryActivityAndMinimum) {
    client("C1", "R2", "EST", 99.99, 0);
    client("C2", "R1", "EST", 100, 0);
    client("C3", "R1", "WST", 500, 0);
    client("C4", "R3", "EST", 800, 1);
    client("C5", "R1", "EST", 150, 0);

    // The accounts have to be set to All because a fresh choice leaves inactive clients out, as C4
    // shows below.
    ClientLabelChoice all;
    all.accounts = LabelAccounts::All;
    EXPECT_EQ(column(clientLabels(db, all), "Label1"),
              (QStringList{"C1x1", "C2x1", "C3x1", "C4x1", "C5x1"}));

    ClientLabelChoice c;
    c.minimumBalance = "100";
    c.labelsPerClient = "2";
    // 99.99 is below the minimum; C4 is inactive.
    EXPECT_EQ(column(clientLabels(db, c), "Label1"), (QStringList{"C2x2", "C3x2", "C5x2"}));
    // Without salesrep bounds the flag drops nobody here; C3 goes because its territory is WST.
    c.bySalesrep = true;
    c.territory = "EST";
    EXPECT_EQ(column(clientLabels(db, c), "Label1"), (QStringList{"C2x2", "C5x2"}));
    // Assigning {} resets the whole choice, so the minimum of 100 and the two labels per client do
    // not carry over.
    c = {};
    c.bySalesrep = true;
    // Client and salesrep ranges apply together. C1 belongs to R2, inside R1 to R2, and is kept
    // out by the lower client bound alone.
    c.fromClient = "C2";
    c.fromSalesrep = "R1";
    c.toSalesrep = "R2";
    EXPECT_EQ(column(clientLabels(db, c), "Label1"), (QStringList{"C2x1", "C3x1", "C5x1"}));
    c = {};
    c.accounts = LabelAccounts::Inactive;
    c.minimumBalance = "99.99";
    const LabelRecords inactive = clientLabels(db, c);
    // ASSERT stops the test on a wrong size, so inactive[0] below is not read from an empty list.
    ASSERT_EQ(inactive.size(), 1u);
    EXPECT_EQ(inactive[0].texts.value("Label10"), "Name C4");
    EXPECT_EQ(inactive[0].texts.value("Label30"), "5000");
    EXPECT_EQ(inactive[0].texts.value("Label32"), "2.5");
    EXPECT_EQ(inactive[0].texts.value("Label27"), "EST");

    // A minimum that is no amount is refused before anything is read.
    EXPECT_EQ(refusalOf("abc"), PartnerLabelRefusal::MinimumNotANumber);
    // A blank minimum means no minimum, and an amount may be typed with thousands separators.
    EXPECT_FALSE(refusalOf("  "));
    EXPECT_FALSE(refusalOf("1,000.50"));
    // The selection checks the minimum itself, so a caller that skips refusalOf() gets an
    // exception instead of labels.
    c.minimumBalance = "abc";
    EXPECT_THROW(clientLabels(db, c), Error);
}

TEST_F(LabelSelections, SuppliersByMaskActivityAndMinimumOneLabelEach) {
    supplier("S1", "AB1", 10);
    supplier("S2", "XY1", 10);
    supplier("S3", "AB2", 10);
    supplier("S4", QVariant(), 10);
    supplier("S5", "A", 99.99);
    supplier("S6", "XY1", 10, 1);

    // S6 matches the mask as well, but it is inactive and a fresh choice leaves it out.
    SupplierLabelChoice s;
    s.territory = "??1";
    EXPECT_EQ(column(supplierLabels(db, s), "Label99"), (QStringList{"S1x1", "S2x1"}));
    s.territory = "A";
    EXPECT_EQ(column(supplierLabels(db, s), "Label99"), (QStringList{"S5x1"}));
    // S5 is the one supplier with territory "A", and its 99.99 is a cent too low, so the result is
    // empty without being an error.
    s.minimumBalance = "100";
    EXPECT_TRUE(supplierLabels(db, s).empty());
    s = {};
    // Both bounds are included. An empty mask filters nothing, so S4 with its null territory is
    // selected too.
    s.fromSupplier = "S2";
    s.toSupplier = "S4";
    const LabelRecords range = supplierLabels(db, s);
    EXPECT_EQ(column(range, "Label99"), (QStringList{"S2x1", "S3x1", "S4x1"}));
    EXPECT_EQ(range[0].texts.value("Label24"), "X");
    s = {};
    s.accounts = LabelAccounts::Inactive;
    EXPECT_EQ(column(supplierLabels(db, s), "Label99"), (QStringList{"S6x1"}));
    s.minimumBalance = "abc";
    EXPECT_THROW(supplierLabels(db, s), Error);
}

TEST_F(LabelSelections, ReceiptLabelsPerQuantityOrOnePerProduct) {
    product("ABC", "100", "400638133393");
    product("ABC", "200", "");
    // The slips are inserted out of order so that A before B in the results shows sorting. D has
    // no lines at all.
    db.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number) VALUES ('B', '9'), "
            "('A', '8'), ('C', '7'), ('D', '6')");
    db.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_line_code, Cfrdet_item_code, "
            "Cfrdet_desc, Cfrdet_qty_received, Cfrdet_bin_loc) VALUES "
            "('B', 'ABC', '100', 'Paper', 2.5, 'B1'), ('B', 'ABC', '200', 'Ink', 3.5, 'B2'), "
            "('B', 'ABC', '300', 'Gone', 1, ''), ('A', 'ABC', '100', 'Paper', 0, ''), "
            "('A', 'ABC', '200', 'Ink', -2, ''), ('C', 'ABC', '100', 'Paper', 1, '')");
    ReceiptLabelChoice c;
    // Has to be set, since a fresh choice selects purchase orders.
    c.source = ReceiptLabelSource::PackingSlips;
    c.from = "A";
    c.to = "B";
    std::vector<std::pair<int, int>> progress;
    const LabelRecords slips =
        receiptLabels(db, c, [&](int done, int total) { progress.emplace_back(done, total); });
    // 2.5 gives 2, 3.5 gives 4, 0 and a negative quantity none; A before B.
    EXPECT_EQ(column(slips, "Label10"), (QStringList{"ABC 100x2", "ABC 200x4", "ABC 300x1"}));
    // The first record is already one of slip B: the lines of A have quantities 0 and -2 and leave
    // no record behind.
    EXPECT_EQ(slips[0].texts.value("Label1"), "B");
    // A slip's record lacks the order number element altogether, rather than holding it empty.
    EXPECT_FALSE(slips[0].texts.contains("Label99"));
    EXPECT_EQ(slips[0].texts.value("Label7"), "1,234.50");
    EXPECT_EQ(slips[0].texts.value("Label13"), "EA");
    EXPECT_EQ(slips[0].texts.value("Label5"), "B1");
    EXPECT_EQ(slips[0].upc, "400638133393");
    EXPECT_EQ(slips[1].upc, "");
    // A product no longer on file: no unit, price or barcode.
    EXPECT_FALSE(slips[2].texts.contains("Label13"));
    EXPECT_FALSE(slips[2].texts.contains("Label7"));
    // The bar runs over the four slips of the table, advances by the two in range, ends full.
    EXPECT_EQ(progress.front(), std::make_pair(0, 4));
    EXPECT_EQ(progress.back(), std::make_pair(4, 4));
    // One call at the start, one each for A and B and one at the end make four; A counts although
    // it yields no label.
    EXPECT_EQ(progress.size(), 4u);

    // The quantity is now ignored, so both lines of A appear. The open upper bound lets in C, and
    // D is in range but has nothing to print.
    c.onePerProduct = true;
    c.to = "";
    EXPECT_EQ(column(receiptLabels(db, c), "Label1"),
              (QStringList{"Ax1", "Ax1", "Bx1", "Bx1", "Bx1", "Cx1"}));

    // A range is refused when both bounds are given and run backwards; an empty upper bound means
    // no limit.
    EXPECT_TRUE(receiptRangeRefused("B", "A"));
    EXPECT_FALSE(receiptRangeRefused("B", ""));
    EXPECT_FALSE(receiptRangeRefused("A", "B"));
}

TEST_F(LabelSelections, ReceiptLabelsOfPurchaseOrders) {
    product("ABC", "100", "4006381333931");
    db.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number) VALUES ('2', '1002'), "
            "('2', '1001')");
    // The received quantities of 0 and 9 differ from the ordered ones on purpose: the expected
    // counts 3 and 2 can come only from ordering 3 and 1.5.
    db.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
            "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received) VALUES "
            "('2', '1002', 'ABC', '100', 'Paper', 3, 0), ('2', '1001', 'ABC', '100', 'Paper', "
            "1.5, 9)");
    ReceiptLabelChoice c;
    const LabelRecords orders = receiptLabels(db, c);
    EXPECT_EQ(column(orders, "Label99"), (QStringList{"1001x2", "1002x3"}));
    EXPECT_FALSE(orders[0].texts.contains("Label1"));
    c.from = "1002";
    EXPECT_EQ(column(receiptLabels(db, c), "Label99"), (QStringList{"1002x3"}));
}

// Adds a common set of documents once the base constructor has emptied the tables. Number 00010
// exists as kind 1, an invoice, and as kind 2, an order, so the kind has to be part of each
// lookup. The kind 5 document belongs to neither and must not appear in the results.
class ShippingLabels : public LabelSelections {
protected:
    ShippingLabels() {
        product("ABC", "100", "400638133393");
        document("1", "00010", "Alpha Inc.");
        document("1", "00011", "Beta Ltd.");
        document("2", "00010", "Order Co.");
        document("5", "00012", "Recurring");
        //            doc  number   line   item   kit core shipped price cost
        line("1", "00010", "ABC", "100", 0, 0, 3, 19.99, 30);
        line("1", "00010", "ABC", "101", 1, 0, 1, 0, 0); // a kit component after it
        line("1", "00010", "", "", 0, 0, 0, 0, 0);       // a comment
        // Nothing of item 102 was shipped, so it gets labels only when a box gives the number.
        line("1", "00010", "ABC", "102", 0, 0, 0, 5, 0);
        line("1", "00011", "ABC", "100", 0, 0, 2.5, 10, 10);
        line("2", "00010", "ABC", "100", 0, 0, 1, 10, 10);
        line("5", "00012", "ABC", "100", 0, 0, 1, 10, 10);
    }
    void document(const char* doc, const char* number, const char* name) {
        db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_shp_nom, Fahdr_shp_adr1, "
                "Fahdr_shp_adr2, Fahdr_shp_city, Fahdr_shp_prov, Fahdr_shp_cp, "
                "Fahdr_shp_country, Fahdr_po) VALUES (?, ?, ?, '1 Main', 'Suite 2', 'Laval', "
                "'QC', 'H7T 1A1', 'Canada', 'PO-7')",
                {doc, number, name});
    }
    void line(const char* doc, const char* number, const char* lineCode, const char* item, int kit,
              int core, double shipped, double price, double cost) {
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_kit, Fadet_core, Fadet_qty_ship, Fadet_price, Fadet_cost) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {doc, number, lineCode, item, kit, core, shipped, price, cost});
    }
};

TEST_F(ShippingLabels, AddressSheetOneLabelPerDocumentOfTheKind) {
    EXPECT_TRUE(shippingUsesAddressSheet(false, false, false));
    EXPECT_FALSE(shippingUsesAddressSheet(false, true, false));
    ShippingLabelChoice c;
    // Invoice 00010 has four lines and still gets a single address label, because this sheet goes
    // by document.
    const LabelRecords invoices = shippingAddressLabels(db, c);
    EXPECT_EQ(column(invoices, "Label15"), (QStringList{"Alpha Inc.x1", "Beta Ltd.x1"}));
    EXPECT_EQ(invoices[0].texts.value("Label99"), "00010");
    EXPECT_EQ(invoices[0].texts.value("Label24"), "Suite 2");
    EXPECT_EQ(invoices[0].texts.value("Label98"), "QC");
    EXPECT_EQ(invoices[0].texts.value("Label32"), "PO-7");
    EXPECT_TRUE(invoices[0].upc.isEmpty());
    c.documents = ShippingDocuments::Orders;
    EXPECT_EQ(column(shippingAddressLabels(db, c), "Label15"), (QStringList{"Order Co.x1"}));
    c.documents = ShippingDocuments::Invoices;
    // Spaces around a bound are dropped before it is compared.
    c.from = " 00011 ";
    EXPECT_EQ(column(shippingAddressLabels(db, c), "Label99"), (QStringList{"00011x1"}));
    // A backward range simply selects nothing here; it raises no error.
    c.from = "00011";
    c.to = "00010";
    EXPECT_TRUE(shippingAddressLabels(db, c).empty());
}

TEST_F(ShippingLabels, LineCountsFollowTheBoxesOrTheQuantityShipped) {
    ShippingLabelChoice c;
    // Both boxes empty: shipped 3 gives 3, the kit line after it 3, the comment and the line
    // shipped 0 none, 2.5 gives 2.
    LabelRecords lines = shippingLineLabels(db, c);
    // The kit line takes the 3 of the line before it, not its own shipped 1. The last entry
    // belongs to invoice 00011.
    EXPECT_EQ(column(lines, "Label10"), (QStringList{"ABC 100x3", "ABC 101x3", "ABC 100x2"}));
    EXPECT_EQ(lines[0].texts.value("Label5"), "10"); // cost 30.00 over 3 shipped
    EXPECT_EQ(lines[0].texts.value("Label9"), "Desc 100");
    EXPECT_EQ(lines[0].texts.value("Label13"), "$19.99");
    EXPECT_EQ(lines[0].texts.value("Label99"), "00010");
    EXPECT_EQ(lines[0].texts.value("Label24"), "Suite 2");
    EXPECT_EQ(lines[0].upc, "400638133393");
    EXPECT_EQ(lines[1].upc, ""); // a product not on file: no barcode, no description
    EXPECT_FALSE(lines[1].texts.contains("Label9"));
    EXPECT_EQ(lines[1].texts.value("Label5"), "0");
    // The cost of 10 is divided by the 2.5 actually shipped; the rounded label count of 2 would
    // give 5.
    EXPECT_EQ(lines[2].texts.value("Label5"), "4");

    // Per document 2: two a line, whatever the per-product box says; the comment none.
    c.perDocument = "2";
    c.perProduct = "5";
    // Item 102 appears now, since a number in the box replaces the quantity shipped.
    EXPECT_EQ(column(shippingLineLabels(db, c), "Label10"),
              (QStringList{"ABC 100x2", "ABC 101x2", "ABC 102x2", "ABC 100x2"}));
    c.perDocument = "";
    // A typed 0 is a number and suppresses the labels, unlike an empty box, which hands over to
    // the quantity shipped.
    c.perProduct = "0";
    EXPECT_TRUE(shippingLineLabels(db, c).empty());
    c.perProduct = "x";
    c.documents = ShippingDocuments::Orders;
    EXPECT_EQ(column(shippingLineLabels(db, c), "Label15"), (QStringList{"Order Co.x1"}));

    // Up to four decimals are written and trailing zeros dropped. A quantity of 0 gives "0"
    // instead of a division by zero.
    EXPECT_EQ(averageCostText(30, 3), "10");
    EXPECT_EQ(averageCostText(100, 3), "33.3333");
    EXPECT_EQ(averageCostText(12.5, 0), "0");
}

} // namespace
