/*
 * Checks how an order line gets its price. The first test calls the formula choice alone; the
 * others build a company with two clients, one product and one stock row, give LinePricing the
 * document's clients through setDocument, and then price lines one at a time. A special-price row,
 * when one is found, decides through its formula; without one the product's own breaks or price
 * list decide. The prices in the data differ from each other, so the figure on the line tells
 * which source was used.
 */
#include "foundation/connection.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

TEST(LinePricingBands, FormulaByQuantityBandOrPriceList) {
    // Bands ending at 10 and 20: 10 units still take formula 1, 15 take formula 2, and 25, past
    // the last band, take formula 9. The fraction in 20.5 does not move it out of the band that
    // ends at 20.
    SpecialPriceRow banded;
    banded.formulas[0] = "P1";
    banded.volumes = {10, 20, 0, 0, 0, 0, 0, 0, 0};
    SpecialPriceRow byList;
    byList.formulas[0] = "P1";
    // Without a formula 1, neither the row's list 7 nor its volumes count: the document's list is
    // used, so 3 gives formula 3, while 0 and 10 give none.
    SpecialPriceRow noFirst;
    noFirst.volumes = {10, 20, 0, 0, 0, 0, 0, 0, 0};
    SpecialPriceRow notAscending;
    notAscending.formulas[0] = "P1";
    notAscending.volumes = {1, 2, 3, 4, 5, 6, 7, 8, 20};
    struct Case {
        const char* what;
        const SpecialPriceRow& row;
        int priceList;
        double quantity;
        int documentList;
        std::optional<int> formula;
    };
    for (const Case& c : {
             Case{"q 10", banded, 0, 10, 0, 1},
             Case{"q 15", banded, 0, 15, 0, 2},
             Case{"q 20.5", banded, 0, 20.5, 0, 2},
             Case{"q 25", banded, 0, 25, 0, 9},
             Case{"q 0", banded, 0, 0, 0, 1},
             Case{"list 5", byList, 5, 1, 0, 5},
             Case{"list 0", byList, 0, 1, 0, 1},
             Case{"list 1", byList, 1, 1, 0, 1},
             Case{"list 12", byList, 12, 1, 0, 9},
             Case{"list 9", byList, 9, 1, 0, 9},
             Case{"formula 1 empty, document list 3", noFirst, 7, 15, 3, 3},
             Case{"formula 1 empty, document list 0", noFirst, 7, 15, 0, std::nullopt},
             Case{"formula 1 empty, document list 10", noFirst, 7, 15, 10, std::nullopt},
             Case{"q 15 in no band", notAscending, 0, 15, 0, std::nullopt},
             Case{"q 8.5 in band 8", notAscending, 0, 8.5, 0, 8},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(specialPriceFormula(c.row, c.priceList, c.quantity, c.documentList), c.formula);
    }
}

namespace {

// A company with a document client DOC (price list 3, discount 5) and a charge-to client CHG
// (price list 2, discount 7), product "AB "/100 with cost 4, prices 20, 21, ... 28 and a stock
// row in store 1.
class LinePricingTest : public ::testing::Test {
protected:
    // The order of these three members matters: the connection is built from the installation and
    // the pricing from the connection.
    test::Installation installation;
    Connection company{installation.companyConnection(1)};
    LinePricing pricing{company};

    void SetUp() override {
        company.open();
        addClient("DOC", 3, 5);
        addClient("CHG", 2, 7);
        test::addProductRow(company, "AB ", "100", false, 4, 20);
        // Prices 2 to 9 become 21 to 28, one more per list, so a price p shows list p - 19.
        for (int i = 2; i <= 9; ++i)
            company.exec(QString("UPDATE ivprod SET Ivprod_price%1 = ?").arg(i), {19 + i});
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 0, Ivprod_sales_accnt = "
                     "4100, Ivprod_fed_tax_rate = '2-  Flex', Ivprod_vol1 = 0, Ivprod_vol2 = 0");
        test::addStockRow(company, "AB ", "100", 1);
        pricing.setDocument("DOC", "CHG", 1);
    }
    void addClient(const QString& code, int priceList, double discount) {
        company.exec("INSERT INTO cli (Cli_code, Cli_price_list, Cli_discount, Cli_tax_fed, "
                     "Cli_tax_pro) VALUES (?, ?, ?, 1, 1)",
                     {code, priceList, discount});
    }
    // A special-price row with formula 1 .. 9 all `formula`, unless `formulas` are given.
    void addSpecialPrice(const QString& client, const QString& line, const QString& item,
                         const QStringList& formulas) {
        QVariantList values{client, line, item};
        // value(i) gives an empty string past the end of a short list, so a list holding only
        // "P1*0.5" fills formula 1 and leaves 2 to 9 empty. The nine volumes are written as 0,
        // which leaves the choice to the price list.
        for (int i = 0; i < 9; ++i)
            values << formulas.value(i);
        company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, "
                     "Faps_price1, Faps_price2, Faps_price3, Faps_price4, Faps_price5, "
                     "Faps_price6, Faps_price7, Faps_price8, Faps_price9, Faps_vol1, Faps_vol2, "
                     "Faps_vol3, Faps_vol4, Faps_vol5, Faps_vol6, Faps_vol7, Faps_vol8, "
                     "Faps_vol9) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, "
                     "0, 0)",
                     values);
    }
    // The default -1 is no price in the data, so a line that was not priced stands out. The
    // discount 3 differs from both clients' 5 and 7 and from 0, which shows whether it was kept,
    // replaced or cleared.
    PricedLine line(double price = -1) {
        PricedLine l;
        l.line = "AB ";
        l.item = "100";
        l.qtyOrder = 1;
        l.price = price;
        l.discount = 3;
        return l;
    }
};

QStringList allFormulas(const QString& formula) {
    return QStringList(9, formula);
}

} // namespace

TEST_F(LinePricingTest, SearchesChargeToRowsThenTheDocumentClientsThenTheProduct) {
    // Each formula is a bare number, so the resulting price names the row that won. For the
    // charge-to client first, rows are tried from the product to its line to the row with both
    // codes blank; deleting the winner after each step lets the next one through.
    addSpecialPrice("CHG", "AB ", "100", allFormulas("101"));
    addSpecialPrice("CHG", "AB ", " ", allFormulas("102"));
    addSpecialPrice("CHG", " ", " ", allFormulas("103"));
    addSpecialPrice("DOC", "AB ", "100", allFormulas("104"));
    addSpecialPrice("DOC", "AB ", " ", allFormulas("105"));
    addSpecialPrice("DOC", " ", " ", allFormulas("106"));
    struct Step {
        const char *client, *lineCode, *item; // the row that wins, removed afterwards
        double price;
    };
    for (const Step& s : {Step{"CHG", "AB ", "100", 101}, Step{"CHG", "AB ", " ", 102},
                          Step{"CHG", " ", " ", 103}, Step{"DOC", "AB ", "100", 104},
                          Step{"DOC", "AB ", " ", 105}, Step{"DOC", " ", " ", 106}}) {
        SCOPED_TRACE(s.price);
        PricedLine l = line();
        pricing.priceLine(l);
        EXPECT_EQ(l.price, s.price);
        EXPECT_EQ(l.discount, 0);
        company.exec("DELETE FROM faps WHERE Faps_client = ? AND Faps_line_code = ? AND "
                     "Faps_item_code = ?",
                     {s.client, s.lineCode, s.item});
    }
    // No row left: the product's price by the document client's list 3, discount kept.
    PricedLine l = line();
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 22);
    EXPECT_EQ(l.discount, 3);
}

TEST_F(LinePricingTest, AChargeToRowWithoutAFormulaForItsListGivesTheProductPriceAtNoDiscount) {
    addSpecialPrice("CHG", "AB ", "100", {"P1*0.5"}); // charge-to list 2: formula 2 is empty
    // The charge-to row is the one found, so this row's 104 is not used although the other has no
    // formula 2; finding that row still clears the discount.
    addSpecialPrice("DOC", "AB ", "100", allFormulas("104"));
    PricedLine l = line();
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 22); // product price 3, the document client's list
    EXPECT_EQ(l.discount, 0);
}

TEST_F(LinePricingTest, FormulasIgnoreCaseAndAFailingFormulaKeepsThePrice) {
    struct Case {
        const char* formula;
        double price; // the line starts at 7.5
    };
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 2, Ivinv_cost1 = 3, Ivinv_qty2 = 2, Ivinv_cost2 = "
                 "5, Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0");
    // P1 is 20, so p1*0.9 is 18, and C is the cost 4, so C*2 is 8. SQR squares: SQR(3) is 9. The
    // last four cannot be worked out and leave 7.5, yet the discount still goes to 0 because a row
    // was found.
    for (const Case& c : {Case{"p1*0.9", 18}, Case{"P1*0.9", 18}, Case{"C*2", 8}, Case{"ca+cm", 8},
                          Case{"SQR(3)", 9}, Case{"7 MOD 3", 1}, Case{"Q1*2", 7.5},
                          Case{"1/0", 7.5}, Case{"P1*", 7.5}, Case{"M", 7.5}}) {
        SCOPED_TRACE(c.formula);
        company.exec("DELETE FROM faps");
        addSpecialPrice("CHG", "AB ", "100", allFormulas(c.formula));
        PricedLine l = line(7.5);
        pricing.priceLine(l);
        EXPECT_DOUBLE_EQ(l.price, c.price);
        EXPECT_EQ(l.discount, 0);
    }
    // Layer quantities summing to 0: CA has no value and the price stays.
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 0, Ivinv_qty2 = 0");
    PricedLine l = line(7.5);
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 7.5);
}

TEST_F(LinePricingTest, ALineRowTypedWithTwoLettersIsFoundForTheLinesProducts) {
    // The special-price screen pads a typed "AB" and stores the blank item as one space.
    addSpecialPrice("DOC", padLineCode("AB"), " ", allFormulas("P1-1"));
    // The line carries the padded code "AB ", the form padLineCode gives, so row and line meet: P1
    // is 20 and P1-1 gives 19.
    PricedLine l = line();
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 19);
    // Another line's product is not priced by it.
    test::addProductRow(company, "ABC", "100", false, 0, 50);
    company.exec("UPDATE ivprod SET Ivprod_price3 = 50 WHERE Ivprod_line_code = 'ABC'");
    PricedLine other = line();
    other.line = "ABC";
    pricing.priceLine(other);
    EXPECT_EQ(other.price, 50);
}

TEST_F(LinePricingTest, ProductBreaksDefaultsAndPriceLevels) {
    PricedLine l = line();
    // vol1 and vol2 at 0: the breaks are ignored even with vol3 set.
    company.exec("UPDATE ivprod SET Ivprod_vol3 = 5");
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 22);
    // Breaks 10, 20, 0...: 15 units take price 2; 25 price 9.
    company.exec("UPDATE ivprod SET Ivprod_vol1 = 10, Ivprod_vol2 = 20, Ivprod_vol3 = 0");
    l.qtyOrder = 15;
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 21);
    l.qtyOrder = 25;
    pricing.priceLine(l);
    EXPECT_EQ(l.price, 28);

    pricing.setLineQuantityDefaults(l);
    EXPECT_EQ(l.discount, 7); // the charge-to client's
    EXPECT_EQ(l.qtyOrder, 1);
    EXPECT_EQ(l.qtyShip, 1);
    pricing.setLineProductDefaults(l);
    EXPECT_EQ(l.salesAccount, 4100);
    EXPECT_TRUE(l.taxCodes[0]);
    EXPECT_FALSE(l.taxCodes[1]); // the product is not taxed provincially
    EXPECT_EQ(l.fedTaxRate, "2-  Flex");
    // Level 6 is the product's price 6, 19 + 6 = 25, whatever the quantity breaks say; the
    // discount just set stays.
    pricing.priceFromLevel(l, 6);
    EXPECT_EQ(l.price, 25);
    EXPECT_EQ(l.discount, 7);

    // A kit or core line keeps its price and defaults; a product not on file is priced 0.
    PricedLine kit = line(12);
    kit.kit = true;
    pricing.priceLine(kit);
    pricing.setLineQuantityDefaults(kit);
    EXPECT_EQ(kit.price, 12);
    EXPECT_EQ(kit.discount, 3);
    PricedLine missing = line(12);
    missing.item = "999";
    pricing.priceLine(missing);
    EXPECT_EQ(missing.price, 0);
}
