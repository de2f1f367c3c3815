/*
 * Tests the entry model of invoices and orders on a company database the fixture fills. A test
 * opens a document, sets client and postal code and enters products, and the lines' amounts and
 * taxes move the header totals. reconcileDocumentTaxes then works the taxes out again on the
 * document's sums and moves the difference onto a line, so that lines and header agree apart from
 * the tax on freight. save takes a typed number or the company's counter and writes the document
 * whole or not at all. Settings are read when a model opens, so a test that changes ctrl closes
 * the model and opens a new one.
 */
#include "foundation/connection.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <thread>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;
using Result = Tfa02_dm::LineOutcome::Result;

namespace {

// A company on the Canadian system (GST 5, HST 13 in Ontario, PST 10 in Québec) with client
// C1 (both taxes), product AB/100 at 100.00 taxed both ways with 5 on hand in store 1, and the
// document models of two sessions.
class DocumentModel : public ::testing::Test {
protected:
    // Declared before the connections and the model, which depend on it. Members are destroyed in
    // reverse order, so the model goes first and the installation last.
    test::Installation installation;
    Connection company{installation.companyConnection(1)};
    Connection other{installation.companyConnection(1)};
    std::unique_ptr<Tfa02_dm> dm;

    // With these rates 100.00 gives taxes of 5.00 and 10.00 in Québec and 13.00 in Ontario. The
    // counters start at 0, so the first automatic number is 1.
    void SetUp() override {
        company.open();
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_6 = 13, "
                     "Ctrl_pro_rate1 = 10, Ctrl_pro_rate6 = 0, Ctrl_pro_rate9 = 0, "
                     "Ctrl_fa_invoice = 0, Ctrl_fa_order = 0, Ctrl_FreightTax1 = 0, "
                     "Ctrl_FreightTax2 = 0, Ctrl_RepeatLineCode = 0");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_contact, Cli_email, Cli_price_list, "
                     "Cli_discount, Cli_tax_fed, Cli_tax_pro, Cli_credit_limit, Cli_current_bal) "
                     "VALUES ('C1', 'Client One', 'Ann', 'ann@example.com', 1, 0, 1, 1, 0, 0)");
        addProduct("AB ", "100", 100, 5);
        dm = openModel(company, 7);
    }
    void TearDown() override {
        if (dm)
            dm->close();
    }
    std::unique_ptr<Tfa02_dm> openModel(Connection& c, int session) {
        return test::openEntryModel<Tfa02_dm>(c,
                                              test::entryOptions<Tfa02_dm>(installation, session));
    }
    // The line code is passed padded to three characters, as the tables hold it, while the tests
    // type "AB". With stockRow false the product has no row in ivinv and its entry is refused. The
    // package weight of 2 is what the saved header weight is added up from.
    void addProduct(const QString& line, const QString& item, double price, double onHand,
                    bool stockRow = true) {
        test::addProductRow(company, line, item, false, 1, price);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0, "
                     "Ivprod_pkg_wght = 2 WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?",
                     {line, item});
        if (stockRow) {
            test::addStockRow(company, line, item, 1);
            company.exec("UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                         "Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_bin = 'B1' WHERE "
                         "Ivinv_Line_Code = ? AND Ivinv_item_code = ?",
                         {onHand, line, item});
        }
    }
    // The postal code decides the province and with it the taxes of the lines entered afterwards.
    // An empty one leaves the province unknown.
    void startInvoice(const QString& postalCode, DocType type = DocType::Invoice) {
        dm->newDocument(type, 1);
        dm->setClient("C1");
        dm->setShipPostalCode(postalCode);
    }
    Tfa02_dm::LineOutcome enter(const QString& line, const QString& item) {
        dm->newLine();
        return dm->enterProduct(line, item);
    }
    Currency header(const char* column) { return dm->header().field(column).asCurrency(); }
    // Moves the model to the row it reads and leaves it there, which sets the line that a
    // following change applies to.
    Currency lineMoney(int row, const char* column) {
        dm->lines().setRecNo(row);
        return dm->lines().field(column).asCurrency();
    }
    // Lists the lines in document order, with a mark for kit components and core lines. The walk
    // ends past the last line, so a test must set the row again before it changes a line.
    QStringList lineKeys() {
        QStringList keys;
        for (dm->lines().first(); !dm->lines().eof(); dm->lines().next())
            keys << dm->lines().field("Fadet_item_code").asString() +
                        (dm->lines().field("Fadet_kit").asBool() ? "/kit" : "") +
                        (dm->lines().field("Fadet_core").asBool() ? "/core" : "");
        return keys;
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params).toInt();
    }
};

} // namespace

// The line takes 10 % of its own 100.00, while the check takes it of 105.00, amount plus tax 1,
// and gets 10.50. The extra 0.50 goes to the line as well as to the header, so the two still add
// up to the same total.
TEST_F(DocumentModel, QuebecPstOnTaxOneIsReconciledOntoTheLineAndTheHeader) {
    company.exec("UPDATE ctrl SET Ctrl_PstOnTax1 = 1"); // a company set up before
    dm->close();
    dm = openModel(company, 7);
    startInvoice("H2X 1Y4");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    EXPECT_EQ(dm->lines().field("Fadet_line_code").asString(), "AB ");
    EXPECT_EQ(dm->lines().field("Fadet_bin_loc").asString(), "B1");
    EXPECT_EQ(lineMoney(1, "Fadet_tax1"), money("5.00"));
    EXPECT_EQ(lineMoney(1, "Fadet_tax2"), money("10.00"));
    EXPECT_EQ(header("Fahdr_g_total"), money("115.00"));

    dm->reconcileDocumentTaxes();
    EXPECT_EQ(lineMoney(1, "Fadet_tax2"), money("10.50"));
    EXPECT_EQ(header("Fahdr_tax2"), money("10.50"));
    EXPECT_EQ(header("Fahdr_g_total"), money("115.50"));
    EXPECT_EQ(dm->taxTotal(), money("15.50"));
}

// A company set up today (`Ctrl_PstOnTax1` 0) charges QST on the price alone: the totals the
// screen shows before Accept are those the check leaves and the save writes; a company set up
// before keeps the QST on the GST in both.
TEST_F(DocumentModel, TheTotalsShownBeforeAcceptAreTheTotalsSaved) {
    struct Case {
        const char* name;
        QVariant pstOnTax1;
        const char* tax2;
        const char* total;
    };
    // 9.975 % of 100.00 gives 9.98, and 9.975 % of 105.00 is 10.47375, rounded to 10.47. The
    // second case writes NULL to the setting, which the model reads as switched on.
    const Case cases[] = {{"new company", 0, "9.98", "114.98"},
                          {"company set up before", QVariant(), "10.47", "115.47"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        company.exec("UPDATE ctrl SET Ctrl_pro_rate1 = 9.975, Ctrl_PstOnTax1 = ?", {c.pstOnTax1});
        dm->close();
        dm = openModel(company, 7);
        EXPECT_EQ(dm->taxSetup().pstOnTax1, c.pstOnTax1.isNull());
        startInvoice("H2X 1Y4");
        ASSERT_EQ(enter("AB", "100").result, Result::Filled);
        // Posts the line still being edited so that totalsToPost counts it. The totals it returns
        // already hold the reconciled tax, although reconcileDocumentTaxes runs only afterwards.
        dm->lines().checkBrowseMode();
        const Tfa02_dm::TotalsToPost shown = dm->totalsToPost();
        EXPECT_EQ(shown.tax1, money("5.00"));
        EXPECT_EQ(shown.tax2, money(c.tax2));
        EXPECT_EQ(shown.total, money(c.total));
        dm->reconcileDocumentTaxes();
        const Tfa02_dm::SaveOutcome saved = dm->save();
        ASSERT_TRUE(saved.saved);
        // Reads the header back from the table by the number save returned, so the comparison is
        // with what was written and not with the model's own copy.
        auto stored = [&](const char* column) {
            return Currency::fromVariant(
                company.scalar(QStringLiteral("SELECT %1 FROM fahdr WHERE Fahdr_invoice = ?")
                                   .arg(QLatin1String(column)),
                               {saved.number}));
        };
        EXPECT_EQ(stored("Fahdr_tax1"), money("5.00"));
        EXPECT_EQ(stored("Fahdr_tax2"), money(c.tax2));
        EXPECT_EQ(stored("Fahdr_g_total"), money(c.total));
    }
}

TEST_F(DocumentModel, RoundingDifferencesGoToTheFirstLineThatCanTakeThem) {
    company.exec("UPDATE ivprod SET Ivprod_price1 = 0.33, Ivprod_tax2 = 0");
    startInvoice("T2P"); // Alberta: GST only
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    EXPECT_EQ(header("Fahdr_tax1"), money("0.06"));
    dm->reconcileDocumentTaxes();
    EXPECT_EQ(lineMoney(1, "Fadet_tax1"), money("0.01"));
    EXPECT_EQ(lineMoney(2, "Fadet_tax1"), money("0.02"));
    EXPECT_EQ(lineMoney(3, "Fadet_tax1"), money("0.02"));
    EXPECT_EQ(header("Fahdr_tax1"), money("0.05"));
    EXPECT_EQ(header("Fahdr_g_total"), money("1.04"));
}

// The line figures follow the line rule (each tax rounded per line, PST on the amount alone);
// the reconciled document takes tax 1 and PST of its sums (PST on amount and tax 1 in Québec and
// Prince Edward Island). After the check the lines add up to the header again.
TEST_F(DocumentModel, LineAndDocumentTaxesAgreeAfterTheCheck) {
    // A company set up before the QST was charged on the amount alone.
    company.exec("UPDATE ctrl SET Ctrl_pro_rate3 = 10, Ctrl_HST_Rate_2 = 0, Ctrl_pro_rate10 = 7, "
                 "Ctrl_PstOnTax1 = 1");
    dm->close();
    dm = openModel(company, 7);
    struct Line {
        double price, qty;
    };
    struct Case {
        const char* name;
        const char* postalCode;
        QList<Line> lines;
        const char* lineTax1; // the header's tax 1 and 2 as the lines add them up
        const char* lineTax2;
        const char* tax1; // the reconciled document's
        const char* tax2;
        const char* grandTotal;
        // Puts Ontario in both the GST and the HST list of the product. The case expects 13.00 on
        // 100.00, so the HST list wins; GST would give 5.00.
        bool flexibleInBothLists = false;
    };
    // On 200.00 the compounding provinces go from 20.00 to 10 % of 210.00, which is 21.00, and an
    // unknown province stays at 20.00. A credit mirrors the sale with the sign turned, and a sale
    // with a credit is taxed on the net 100.00. In the rounding case tax 1 loses a cent, 0.06 to
    // 0.05, while tax 2 gains one, 0.09 to 0.10.
    const Case cases[] = {
        {"Quebec compounds", "H2X 1Y4", {{100, 2}}, "10.00", "20.00", "10.00", "21.00", "231.00"},
        {"PEI compounds", "C1A 4P3", {{100, 2}}, "10.00", "20.00", "10.00", "21.00", "231.00"},
        {"BC does not", "V6B 1A1", {{100, 2}}, "10.00", "14.00", "10.00", "14.00", "224.00"},
        {"Ontario HST", "M5V 2T6", {{100, 2}}, "26.00", "0.00", "26.00", "0.00", "226.00"},
        {"Unknown province", "", {{100, 2}}, "10.00", "20.00", "10.00", "20.00", "230.00"},
        {"Quebec credit",
         "H2X 1Y4",
         {{100, -2}},
         "-10.00",
         "-20.00",
         "-10.00",
         "-21.00",
         "-231.00"},
        {"Quebec sale and credit",
         "H2X 1Y4",
         {{100, 2}, {100, -1}},
         "5.00",
         "10.00",
         "5.00",
         "10.50",
         "115.50"},
        {"Quebec rounding",
         "H2X 1Y4",
         {{0.33, 1}, {0.33, 1}, {0.33, 1}},
         "0.06",
         "0.09",
         "0.05",
         "0.10",
         "1.14"},
        {"Flexible in both lists",
         "M5V 2T6",
         {{100, 1}},
         "13.00",
         "0.00",
         "13.00",
         "0.00",
         "113.00",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the lines are entered, because entry takes the rate settings from the
        // product. The default values also clear what an earlier case left there.
        company.exec("UPDATE ivprod SET Ivprod_fed_tax_rate = ?, Ivprod_gst_flex_rate = ?, "
                     "Ivprod_hst_flex_rate = ?",
                     c.flexibleInBothLists ? QVariantList{"2 - Flexible", "_ON_QC", "_NS_ON"}
                                           : QVariantList{"1-  Default", "", ""});
        // A new document drops the unsaved one of the case before, so the sums start from zero
        // again.
        startInvoice(c.postalCode);
        for (const Line& l : c.lines) {
            ASSERT_EQ(enter("AB", "100").result, Result::Filled);
            dm->setPrice(l.price);
            dm->setQtyShip(l.qty);
        }
        dm->lines().checkBrowseMode();
        EXPECT_EQ(header("Fahdr_tax1"), money(c.lineTax1));
        EXPECT_EQ(header("Fahdr_tax2"), money(c.lineTax2));
        dm->reconcileDocumentTaxes();
        EXPECT_EQ(header("Fahdr_tax1"), money(c.tax1));
        EXPECT_EQ(header("Fahdr_tax2"), money(c.tax2));
        EXPECT_EQ(header("Fahdr_g_total"), money(c.grandTotal));
        // The lines are added up apart from the header, so a cent moved on one side and not on the
        // other shows here.
        Currency lines1, lines2, amounts;
        for (dm->lines().first(); !dm->lines().eof(); dm->lines().next()) {
            lines1 += dm->lines().field("Fadet_tax1").asCurrency();
            lines2 += dm->lines().field("Fadet_tax2").asCurrency();
            amounts += dm->lines().field("Fadet_total").asCurrency();
        }
        EXPECT_EQ(lines1, header("Fahdr_tax1"));
        EXPECT_EQ(lines2, header("Fahdr_tax2"));
        EXPECT_EQ(amounts + lines1 + lines2, header("Fahdr_g_total"));
        // A second check finds nothing more to move.
        dm->reconcileDocumentTaxes();
        EXPECT_EQ(header("Fahdr_g_total"), money(c.grandTotal));
    }
}

// Line amounts are worked exactly and rounded once, halves away from zero.
TEST_F(DocumentModel, LineAmountsRoundHalfCentsAwayFromZero) {
    struct Case {
        double price, qty, discount;
        const char* total;
    };
    startInvoice("T2P");
    // 2.65 x 1.5 is 3.975, 350.96 x -1.5 less 12.5 % is -460.635, and 0.35 x 3 at half price is
    // 0.525, so each total hangs on a half cent. Decimals such as 2.65 have no exact binary form,
    // and rounding a product of plain doubles could fall on the wrong side.
    for (const Case& c : {Case{2.65, 1.5, 0, "3.98"}, Case{350.96, -1.5, 12.5, "-460.64"},
                          Case{0.35, 3, 50, "0.53"}}) {
        ASSERT_EQ(enter("AB", "100").result, Result::Filled);
        dm->setPrice(c.price);
        dm->setQtyShip(c.qty);
        dm->setDiscount(c.discount);
        EXPECT_EQ(dm->lines().field("Fadet_total").asCurrency(), money(c.total)) << c.price;
    }
    dm->lines().checkBrowseMode();
    EXPECT_EQ(header("Fahdr_total"), money("-456.13"));
}

// The document's taxes are exact sums rounded once: QST 9.975 % of 2.53 + GST 0.13 is
// 0.26498..., 0.26 (not 0.2650 then 0.27); Nova Scotia HST 15 % of 12,571.10 is exactly
// 1,885.665, 1,885.67, as the lines already hold it.
TEST_F(DocumentModel, DocumentTaxesAreExactSumsRoundedOnce) {
    // A company set up before the QST was charged on the amount alone.
    company.exec("UPDATE ctrl SET Ctrl_pro_rate1 = 9.975, Ctrl_HST_Rate_3 = 15, "
                 "Ctrl_PST_Rate_3 = 0, Ctrl_PstOnTax1 = 1");
    dm->close();
    dm = openModel(company, 7);
    struct Case {
        const char* postalCode;
        QList<double> prices;
        const char* tax1;
        const char* tax2;
    };
    // The QST base takes the GST unrounded: 2.53 + 0.1265 is 2.6565, and 9.975 % of that stays
    // below 0.265. With the rounded 0.13 the base would be 2.66 and the tax 0.27. In the second
    // case the lines hold 628.56, 628.56 and 628.55, which already make 1885.67, so the check has
    // nothing to move.
    for (const Case& c : {Case{"H2X 1Y4", {2.53}, "0.13", "0.26"},
                          Case{"B3H 1A1", {4190.37, 4190.37, 4190.36}, "1885.67", "0.00"}}) {
        SCOPED_TRACE(c.postalCode);
        startInvoice(c.postalCode);
        for (double price : c.prices) {
            ASSERT_EQ(enter("AB", "100").result, Result::Filled);
            dm->setPrice(price);
        }
        dm->lines().checkBrowseMode();
        dm->reconcileDocumentTaxes();
        EXPECT_EQ(header("Fahdr_tax1"), money(c.tax1));
        EXPECT_EQ(header("Fahdr_tax2"), money(c.tax2));
        Currency lines1, lines2;
        for (dm->lines().first(); !dm->lines().eof(); dm->lines().next()) {
            lines1 += dm->lines().field("Fadet_tax1").asCurrency();
            lines2 += dm->lines().field("Fadet_tax2").asCurrency();
        }
        EXPECT_EQ(lines1, header("Fahdr_tax1"));
        EXPECT_EQ(lines2, header("Fahdr_tax2"));
    }
}

// A client exempt from GST in Québec: no tax 1 is charged, so the QST base holds the amounts
// alone, a flexible line's as well as a standard one's (QST 9.975 % on the freight too).
TEST_F(DocumentModel, QstOfAGstExemptClientTakesNoGstIntoItsBase) {
    company.exec("UPDATE ctrl SET Ctrl_pro_rate1 = 9.975, Ctrl_FreightTax1 = 1, "
                 "Ctrl_FreightTax2 = 1");
    company.exec("UPDATE cli SET Cli_tax_fed = 0");
    // Item 200 gets its rate through the flexible lists, with Québec in the GST list, and item 100
    // through the default. The client's exemption has to hold for both.
    addProduct("AB ", "200", 200, 5);
    company.exec("UPDATE ivprod SET Ivprod_fed_tax_rate = '2 - Flexible', "
                 "Ivprod_gst_flex_rate = '_QC_ON', Ivprod_hst_flex_rate = '_NS' WHERE "
                 "Ivprod_item_code = '200'");
    dm->close();
    dm = openModel(company, 7);
    startInvoice("H2X 1Y4");
    ASSERT_EQ(enter("AB", "200").result, Result::Filled);
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    dm->setPrice(50);
    dm->lines().checkBrowseMode();
    dm->setFreight(money("10.00"));
    dm->reconcileDocumentTaxes();
    EXPECT_TRUE(header("Fahdr_tax1").isZero());
    // 200.00, 50.00 and 10.00 of freight make 260.00, and 9.975 % of it is 25.935, rounded to
    // 25.94. With 5 % GST in the base it would be 273.00 and the tax 27.23.
    EXPECT_EQ(header("Fahdr_tax2"), money("25.94"));
    EXPECT_EQ(header("Fahdr_g_total"), money("285.94"));
}

TEST_F(DocumentModel, FreightTaxesAreReplacedAndNoLineAbsorbsThem) {
    company.exec("UPDATE ctrl SET Ctrl_FreightTax1 = 1");
    company.exec("UPDATE ivprod SET Ivprod_tax2 = 0");
    dm->close();
    dm = openModel(company, 7);
    startInvoice("M5V"); // Ontario
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    EXPECT_EQ(lineMoney(1, "Fadet_tax1"), money("13.00"));
    // Freight of 10.00 adds 1.30 of tax to the header alone. Setting it a second time must replace
    // that 1.30, or tax 1 would grow to 15.60.
    dm->setFreight(money("10.00"));
    EXPECT_EQ(header("Fahdr_tax1"), money("14.30"));
    dm->setFreight(money("10.00"));
    EXPECT_EQ(header("Fahdr_tax1"), money("14.30"));
    EXPECT_EQ(header("Fahdr_g_total"), money("124.30"));

    dm->reconcileDocumentTaxes();
    EXPECT_EQ(lineMoney(1, "Fadet_tax1"), money("13.00"));
    EXPECT_EQ(header("Fahdr_tax1"), money("14.30"));
    EXPECT_EQ(header("Fahdr_g_total"), money("124.30"));

    // Quantity, discount and removal move the header by their differences; freight stays.
    dm->lines().first();
    // Two units make 200.00 and half off brings back 100.00, so the grand total returns to 124.30.
    // Once the line is deleted, the freight of 10.00 and its 1.30 remain.
    dm->setQtyShip(2);
    EXPECT_EQ(header("Fahdr_total"), money("200.00"));
    EXPECT_FALSE(dm->lines().field("Fadet_bo").asBool());
    dm->setDiscount(50);
    EXPECT_EQ(header("Fahdr_g_total"), money("124.30"));
    dm->deleteLine();
    EXPECT_TRUE(header("Fahdr_total").isZero());
    EXPECT_EQ(header("Fahdr_tax1"), money("1.30"));
    EXPECT_EQ(header("Fahdr_g_total"), money("11.30"));
}

TEST_F(DocumentModel, ProductsAreFoundByKeyAlternateKeyOrSerialAndRefusedByTheRules) {
    company.exec("UPDATE ivprod SET Ivprod_alt_key1 = 'SKU9' WHERE Ivprod_item_code = '100'");
    addProduct("AB ", "OLD", 10, 5);
    company.exec("UPDATE ivprod SET Ivprod_inactive = 1, Ivprod_alt_key2 = 'OLDSKU' WHERE "
                 "Ivprod_item_code = 'OLD'");
    // NOSTOCK has no stock row and is refused, while EMPTY has a row with 0 on hand, which leads
    // to the offer of its equivalent.
    addProduct("AB ", "NOSTOCK", 10, 0, false);
    company.exec("UPDATE ivprod SET Ivprod_alt_key1 = 'NSK' WHERE Ivprod_item_code = 'NOSTOCK'");
    addProduct("AB ", "EMPTY", 10, 0);
    company.exec("UPDATE ivprod SET Ivprod_equiv = 'AB 100' WHERE Ivprod_item_code = 'EMPTY'");
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store) VALUES ('AB ', '100', 'SN-77', 1)");
    startInvoice("M5V");

    EXPECT_EQ(enter("", "SKU9").result, Result::Filled);
    EXPECT_EQ(dm->lines().field("Fadet_item_code").asString(), "100");
    // A leading dot searches by serial number, whatever the case typed. The line gets the item
    // code but is not filled yet: it has no description and adds nothing to the total checked at
    // the end.
    EXPECT_EQ(enter("", ".sn-77").result, Result::FoundBySerial);
    EXPECT_EQ(dm->lines().field("Fadet_item_code").asString(), "100");
    EXPECT_TRUE(dm->lines().field("Fadet_desc").asString().isEmpty());

    struct Refusal {
        const char *line, *item;
        std::optional<Fa02Line> message;
        bool inactive;
    };
    // An inactive product is refused with the inactive flag and no message; the other refusals
    // carry a message. The unknown item has to stay last, because the checks after the loop look
    // at the line it leaves.
    for (const Refusal& r :
         {Refusal{"AB", "OLD", std::nullopt, true}, Refusal{"", "OLDSKU", std::nullopt, true},
          Refusal{"AB", "NOSTOCK", Fa02Line::NoStockRow, false},
          Refusal{"", "NSK", Fa02Line::NoStockRow, false},
          Refusal{"", ".NOPE", Fa02Line::SerialUnknown, false},
          Refusal{"AB", "NOTHING", Fa02Line::UnknownProduct, false}}) {
        SCOPED_TRACE(r.item);
        const Tfa02_dm::LineOutcome o = enter(r.line, r.item);
        EXPECT_EQ(o.result, Result::Refused);
        EXPECT_EQ(o.message, r.message);
        EXPECT_EQ(o.inactive, r.inactive);
    }
    // The last refusal, an unknown item, starts its line again with the line code typed.
    EXPECT_EQ(dm->lines().field("Fadet_line_code").asString().trimmed(), "AB");
    EXPECT_TRUE(dm->lines().field("Fadet_item_code").asString().isEmpty());
    dm->lines().checkBrowseMode();
    // Two lines for the products found and one for the entry restarted by the last refusal. The
    // earlier refusals leave no lines behind.
    EXPECT_EQ(dm->lines().recordCount(), 3);

    const Tfa02_dm::LineOutcome offer = enter("AB", "EMPTY");
    ASSERT_EQ(offer.result, Result::OfferEquivalent);
    EXPECT_EQ(offer.equivalent, "AB 100");
    // acceptEquivalent finishes the entry that the offer suspended: true fills the line with AB
    // 100, false keeps the item typed in spite of its empty stock. The total of 210.00 is 100 by
    // alternate key, 100 for the equivalent and 10 for EMPTY.
    EXPECT_EQ(dm->acceptEquivalent(true).result, Result::Filled);
    EXPECT_EQ(dm->lines().field("Fadet_item_code").asString(), "100");
    ASSERT_EQ(enter("AB", "EMPTY").result, Result::OfferEquivalent);
    EXPECT_EQ(dm->acceptEquivalent(false).result, Result::Filled);
    EXPECT_EQ(dm->lines().field("Fadet_item_code").asString(), "EMPTY");
    EXPECT_EQ(header("Fahdr_total"), money("210.00"));
}

TEST_F(DocumentModel, CodesTypedInAnotherCaseFillTheLineFromTheProductsOwnRows) {
    // The product's stock row, special price and price unit are read with the product, by the
    // codes as typed: they must be the product's own whatever the case typed.
    company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, Faps_price1) "
                 "VALUES ('C1', 'AB ', '100', '80')");
    addProduct("AB ", "X7", 30, 2);
    company.exec("UPDATE ivinv SET Ivinv_bin = 'B7' WHERE Ivinv_item_code = 'X7'");
    company.exec("UPDATE ivprod SET Ivprod_price_unit = 2 WHERE Ivprod_item_code = 'X7'");
    startInvoice("M5V");
    struct Case {
        const char *line, *item, *stored;
        double price;
        const char *bin, *total;
    };
    // The special price of 80 replaces the list price of 100 for C1, and the price unit of 2
    // doubles X7's 30 to 60.00. If the codes typed in lower case missed these rows, the price
    // would be 100 or the total 30.00.
    for (const Case& c : {Case{"AB", "100", "100", 80, "B1", "80.00"},
                          Case{"ab", "100", "100", 80, "B1", "80.00"},
                          Case{"AB", "X7", "X7", 30, "B7", "60.00"},
                          Case{"ab", "x7", "X7", 30, "B7", "60.00"}}) {
        SCOPED_TRACE(std::string(c.line) + c.item);
        ASSERT_EQ(enter(c.line, c.item).result, Result::Filled);
        const Dataset& l = dm->lines();
        EXPECT_EQ(l.field("Fadet_item_code").asString(), c.stored);
        EXPECT_EQ(l.field("Fadet_price").asFloat(), c.price);
        EXPECT_EQ(l.field("Fadet_bin_loc").asString(), c.bin);
        EXPECT_EQ(l.field("Fadet_total").asCurrency(), money(c.total));
        EXPECT_EQ(l.field("Fadet_sales_accnt").asInteger(), 1000);
        EXPECT_TRUE(l.field("Fadet_tax1_code").asBool());
    }
    EXPECT_EQ(header("Fahdr_total"), money("280.00"));
}

TEST_F(DocumentModel, KitsExpandInTableOrderWithTheCoreLineAfterThem) {
    addProduct("KT ", "KIT", 50, 5);
    company.exec("UPDATE ivprod SET Ivprod_kit = 1, Ivprod_core_price = 7, Ivprod_core_cost = 3 "
                 "WHERE Ivprod_item_code = 'KIT'");
    // P2 goes in before P1, so table order differs from alphabetical order. It has 1 on hand
    // against 3 per kit, which gives a warning but does not stop the kit from being filled.
    addProduct("CP ", "P2", 0, 1);
    addProduct("CP ", "P1", 0, 5);
    for (const auto& [item, qty] : {std::pair{"P2", 3.0}, std::pair{"P1", 1.0}})
        company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                     "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('KT ', 'KIT', 'CP ', ?, ?)",
                     {item, qty});
    startInvoice("M5V");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    const Tfa02_dm::LineOutcome kit = enter("KT", "KIT");
    ASSERT_EQ(kit.result, Result::Filled);
    ASSERT_EQ(kit.warnings.size(), 1); // 3 of P2 wanted, 1 on hand
    EXPECT_TRUE(kit.warnings[0].endsWith("CP  P2"));
    EXPECT_EQ(lineKeys(), QStringList({"100", "KIT", "P2/kit", "P1/kit", "KIT/core"}));
    EXPECT_EQ(header("Fahdr_total"), money("157.00")); // 100 + 50 + core 7

    // A kit ordered 0 then shipped 2 scales its components by their per-kit quantity.
    dm->lines().setRecNo(2);
    // From an order of 0 there is no ratio of new to old quantity to scale by, so a component
    // takes the kits shipped times its quantity per kit: 2 x 3 = 6 for P2.
    dm->setQtyOrder(0);
    dm->setQtyShip(2, true);
    dm->lines().setRecNo(3);
    EXPECT_EQ(dm->lines().field("Fadet_qty_ship").asFloat(), 6);
    EXPECT_TRUE(dm->lines().field("Fadet_bo").asBool() == false);

    dm->lines().setRecNo(2);
    // Deleting the kit takes its components along but leaves its core line. That is why two
    // KIT/core lines stand at the end when the kit is entered again below.
    dm->deleteLine();
    EXPECT_EQ(lineKeys(), QStringList({"100", "KIT/core"}));

    // A kit typed over a line in the middle keeps its components right below it.
    dm->lines().first();
    // Without newLine the entry works on the current line, so item 100 is replaced in place. The
    // kit's line is current again afterwards; it is checked before lineKeys, which moves the row.
    ASSERT_EQ(dm->enterProduct("KT", "KIT").result, Result::Filled);
    EXPECT_EQ(dm->lines().field("Fadet_item_code").asString(), "KIT");
    EXPECT_EQ(lineKeys(), QStringList({"KIT", "P2/kit", "P1/kit", "KIT/core", "KIT/core"}));
}

// An order of -2 passes to the core line as -2 shipped and changes its description. Unlike a kit's
// core line, this one is removed together with its product.
TEST_F(DocumentModel, CoreLinesFollowTheirProductAndComments) {
    company.exec("UPDATE ivprod SET Ivprod_core_price = 12, Ivprod_core_cost = 4");
    startInvoice("M5V");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    EXPECT_EQ(lineKeys(), QStringList({"100", "100/core"}));
    dm->lines().first();
    dm->setQtyOrder(-2);
    dm->lines().setRecNo(2);
    EXPECT_EQ(dm->lines().field("Fadet_qty_ship").asFloat(), -2);
    EXPECT_EQ(dm->lines().field("Fadet_desc").asString(), "Core returned");
    dm->lines().first();
    dm->deleteLine();
    EXPECT_TRUE(dm->lines().isEmpty());
    EXPECT_TRUE(header("Fahdr_g_total").isZero());

    dm->newLine();
    // A description on a line without a product makes a comment line: its quantity is 0 and it is
    // posted at once.
    dm->enterDescription("Delivered Monday");
    EXPECT_EQ(dm->lines().field("Fadet_qty_order").asFloat(), 0);
    EXPECT_EQ(dm->lines().state(), Dataset::State::Browse);
}

TEST_F(DocumentModel, TypedNumbersAreCheckedAndTheSaveWritesTheDocumentOrNothing) {
    company.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice) VALUES ('1', '77')");
    struct Case {
        DocType type;
        const char* text;
        std::optional<Fa02Line> refusal;
    };
    // 9999999999 fits the length but exceeds a 32-bit integer, whose largest value, 2147483647,
    // passes. Eleven characters are too long even when the value is 12. The row in fahdra takes 77
    // for invoices and leaves it free for orders, because numbers are checked per document type.
    for (const Case& c : {Case{DocType::Invoice, "00012", std::nullopt},
                          Case{DocType::Invoice, "2147483647", std::nullopt},
                          Case{DocType::Invoice, "9999999999", Fa02Line::NumberOutOfRange},
                          Case{DocType::Invoice, "00000000012", Fa02Line::NumberTooLong},
                          Case{DocType::Invoice, "abc", Fa02Line::NumberOutOfRange},
                          Case{DocType::Invoice, "77", Fa02Line::NumberTaken},
                          Case{DocType::Order, "77", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checkTypedNumber(company, c.type, c.text), c.refusal);
    }

    // Two sessions type 00012 and both pass the check; the second save is refused whole.
    other.open();
    std::unique_ptr<Tfa02_dm> second = openModel(other, 8);
    startInvoice("M5V");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    second->newDocument(DocType::Invoice, 1);
    second->setClient("C1");
    second->newLine();
    ASSERT_EQ(second->enterProduct("AB", "100").result, Result::Filled);
    second->newLine();
    ASSERT_EQ(second->enterProduct("AB", "100").result, Result::Filled);

    const Tfa02_dm::SaveOutcome first = dm->save("00012");
    ASSERT_TRUE(first.saved);
    // A number that passed the check while typing can be gone by the time of the save, so save
    // checks it again. The second session typed two lines, so finding one line on file shows that
    // none of its own were written.
    const Tfa02_dm::SaveOutcome late = second->save("00012");
    EXPECT_FALSE(late.saved);
    EXPECT_EQ(late.refusal, Fa02Line::NumberTaken);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '00012'"), 1);
    EXPECT_EQ(
        company.scalar("SELECT Fahdr_Sort FROM fahdr WHERE Fahdr_invoice = '00012'").toString(),
        "0000000012");
    EXPECT_EQ(company.scalar("SELECT Fahdr_weight FROM fahdr").toDouble(), 2);
    // A typed number leaves the automatic counter where it was.
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);

    // Automatic numbers follow the counter; a number already on file is refused and takes no
    // number from the counter.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice) VALUES ('1', '2')");
    // The first save moves the counter from 0 to 1. The next number, 2, is on file, so the save is
    // refused and the counter stays at 1, which makes the third try meet the same 2.
    for (const auto& [expected, saved] :
         {std::pair{"1", true}, std::pair{"", false}, std::pair{"", false}}) {
        dm->newDocument(DocType::Invoice, 1);
        dm->setClient("C1");
        ASSERT_EQ(enter("AB", "100").result, Result::Filled);
        const Tfa02_dm::SaveOutcome o = dm->save();
        EXPECT_EQ(o.saved, saved);
        if (saved)
            EXPECT_EQ(o.number, expected);
        else
            EXPECT_EQ(o.refusal, Fa02Line::NumberTaken);
    }
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '1' AND Fadet_invoice = '1' "
                    "AND Fadet_Sort = '0000000001'"),
              1);
    second->close();
}

TEST_F(DocumentModel, ASaveThatFailsInTheMiddleWritesNothingAndKeepsTheDocument) {
    addProduct("AB ", "200", 50, 5);
    startInvoice("M5V");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    ASSERT_EQ(enter("AB", "200").result, Result::Filled);
    {
        // The second line's insert is refused: the header, the first line and the number go.
        test::InjectedInsertFailure failure(company, "fadet", "Fadet_item_code", "200");
        try {
            dm->save();
            ADD_FAILURE() << "the save did not fail";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith("The document could not be saved")) << e.what();
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet"), 0);
    // Taking the number must be undone along with the rows. If the counter stayed at 1, the retry
    // below would save as 2.
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);
    // The document is still there and saves once the failure is gone.
    const Tfa02_dm::SaveOutcome o = dm->save();
    ASSERT_TRUE(o.saved);
    EXPECT_EQ(o.number, "1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '1'"), 2);
    EXPECT_EQ(company.scalar("SELECT Fahdr_weight FROM fahdr").toDouble(), 4);
    EXPECT_EQ(Currency::fromVariant(company.scalar("SELECT Fahdr_total FROM fahdr")), money("150.00"));
}

// The whole total goes to the mode with the given name, here at index 1. With no name it goes to
// the mode whose account is the 1200 passed in, at index 3, and the focus falls back to 0.
TEST(Payments, ProposalAndCheckOfTheDistribution) {
    std::array<PaymentMode, 10> modes;
    modes[0] = {"Cash", 1010};
    modes[1] = {"Cheque", 1020};
    modes[3] = {"On account", 1200};
    PaymentProposal p = proposePayments(modes, money("100.00"), "Cheque", 1200);
    EXPECT_EQ(p.amounts[1], money("100.00"));
    EXPECT_EQ(p.focus, 1);
    EXPECT_TRUE(p.amounts[3].isZero());
    p = proposePayments(modes, money("-25.00"), "", 1200);
    EXPECT_EQ(p.amounts[3], money("-25.00"));
    EXPECT_EQ(p.focus, 0);

    struct Case {
        const char *total, *a, *b;
        bool accepted;
    };
    // The amounts must match the total to the cent, sign included: 99.99 against 100.00 is
    // refused. They stand at places 0 and 4, so a sum that stopped at the first empty mode would
    // fail.
    for (const Case& c :
         {Case{"100.00", "60.00", "40.00", true}, Case{"100.00", "60.00", "39.99", false},
          Case{"-50.00", "-20.00", "-30.00", true}, Case{"0", "0", "0", true}}) {
        std::array<Currency, 10> amounts{};
        amounts[0] = money(c.a);
        amounts[4] = money(c.b);
        EXPECT_EQ(paymentsBalance(amounts, money(c.total)), c.accepted) << c.a << " " << c.b;
    }
}

TEST_F(DocumentModel, SerializedLinesNeedOneSerialPerUnitShipped) {
    // This UPDATE has no WHERE and serializes the products that exist at this point. PLAIN is
    // added after it and stays without serials; in the other order it would ask for them too.
    company.exec("UPDATE ivprod SET Ivprod_serial_no = 1");
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store) VALUES ('AB ', '100', 'S1', 1), ('AB ', '100', 'S2', 1)");
    addProduct("AB ", "PLAIN", 10, 5); // not serialized
    startInvoice("M5V");
    // The lines' products are read together: the serialized one is found whatever the case
    // typed, after a line whose product needs no serials.
    ASSERT_EQ(enter("AB", "PLAIN").result, Result::Filled);
    ASSERT_EQ(enter("ab", "100").result, Result::Filled);
    const int serialLine = dm->lines().field("Fadet_line").asInteger();
    dm->setQtyShip(2);
    // The first call finds no serials for the line, makes two empty rows for the units shipped and
    // reports the gap without a message. Once one row is filled and the other is not, the gap
    // comes with SerialMissing.
    std::optional<Tfa02_dm::SerialGap> gap = dm->checkSerialsComplete();
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->line, serialLine);
    EXPECT_EQ(gap->units, 2);
    EXPECT_FALSE(gap->message);
    EXPECT_EQ(dm->serials().recordCount(), 2);

    dm->serials().first();
    // S9 is not in ivserin and is refused, while S1 is there and passes. After S1 is posted on a
    // row, "s1" counts as the same serial and is refused as given twice.
    EXPECT_EQ(dm->checkSerial("S9"), Fa02Line::SerialUnknown);
    EXPECT_FALSE(dm->checkSerial("S1"));
    dm->serials().edit();
    dm->serials().field("Ivserout_serial").setAsString("S1");
    dm->serials().post();
    EXPECT_EQ(dm->checkSerial("s1"), Fa02Line::SerialTwice);
    gap = dm->checkSerialsComplete();
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->message, Fa02Line::SerialMissing);
    dm->serials().setRecNo(2);
    dm->serials().edit();
    dm->serials().field("Ivserout_serial").setAsString("S2");
    dm->serials().post();
    EXPECT_FALSE(dm->checkSerialsComplete());

    // Fewer units than captured serials sends the line back to the dialog.
    ASSERT_TRUE(dm->lines().locate("Fadet_line", serialLine));
    // The two serials stay captured while one unit ships, so the counts differ and the line is
    // reported again.
    dm->setQtyShip(1);
    EXPECT_TRUE(dm->checkSerialsComplete());
}

TEST_F(DocumentModel, HeaderRulesStatisticsRowsAndTheMailTrace) {
    company.exec("INSERT INTO slsm (Slsm_code, Slsm_taux1, Slsm_inactive) VALUES ('S1', 4.5, 0), "
                 "('S2', 6, 1)");
    company.exec("INSERT INTO arterms (Arterms_code, Arterms_days) VALUES (93, 30)");
    startInvoice("M5V");
    // The commission comes from the sales rep's row. An inactive rep sets it to 0 instead of
    // leaving the 4.5 of the rep before.
    dm->setSalesrep("S1");
    EXPECT_EQ(dm->header().field("Fahdr_comm").asFloat(), 4.5);
    dm->setSalesrep("S2");
    EXPECT_EQ(dm->header().field("Fahdr_comm").asFloat(), 0);
    dm->setDate(QDate(2026, 3, 1));
    dm->setTerms(93);
    EXPECT_EQ(dm->header().field("Fahdr_du_date").asDate(), QDate(2026, 3, 31));
    // This test adds no terms 99. The due date stays where terms 93 put it, 1 March plus 30 days,
    // even when the document date moves afterwards.
    dm->setTerms(99);
    dm->setDate(QDate(2026, 4, 1));
    EXPECT_EQ(dm->header().field("Fahdr_du_date").asDate(), QDate(2026, 3, 31));

    company.exec("DELETE FROM PeriodRanges");
    company.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (1, ?, ?), (12, ?, ?)",
                 {QDate(2026, 1, 1), QDate(2026, 1, 31), QDate(2026, 12, 1), QDate(2026, 12, 31)});
    // The range runs from a year before the start of the first period to the end of the last one,
    // whatever periods lie between them.
    EXPECT_EQ(dm->documentDateRange(), std::pair(QDate(2025, 1, 1), QDate(2026, 12, 31)));

    // Zeros pad the number to ten places, so that text order follows number order; without them
    // "12" would sort after "100". A longer number is left uncut.
    EXPECT_EQ(documentSortKey("12"), "0000000012");
    EXPECT_EQ(documentSortKey("12345678901"), "12345678901");

    insertStatisticsRow(company, "svstatc", {"Svstatc_client"}, {"C1"});
    EXPECT_EQ(company
                  .scalar("SELECT Svstatc_dols52 + Svstatc_invoice + Svstatc_total FROM "
                          "svstatc WHERE Svstatc_client = 'C1'")
                  .toDouble(),
              0);
    EXPECT_TRUE(company.scalar("SELECT Svstatc_dols1 FROM svstatc").isValid());

    const QString pdf = installation.root() + "/Invoice 12.PDF";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the content holds a zero byte, which would end a C string after
    // %PDF. The last comparison shows that the bytes behind it were stored too.
    f.write("%PDF\0body", 9);
    f.close();
    dm->logDocumentEmail(pdf, "Thank you", "Invoice 12");
    QSqlQuery q = company.exec("SELECT EMailClient, EMailSentAddress, EMailAttatchmentType, "
                               "EMailDocumentType, EMailTextOnEMail, EMailAttatchment FROM "
                               "EMailClientTrace");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "C1");
    EXPECT_EQ(q.value(1).toString(), "ann@example.com");
    EXPECT_EQ(q.value(2).toString(), "pdf"); // ".PDF" in capitals is a PDF too
    EXPECT_EQ(q.value(3).toString(), "1");
    // The client's name and contact are put above the message, separated by carriage returns, with
    // an empty line before the message itself.
    EXPECT_EQ(q.value(4).toString(), "Client One\rAnn\r\rThank you");
    EXPECT_EQ(q.value(5).toByteArray(), QByteArray("%PDF\0body", 9));
}

TEST_F(DocumentModel, LineCodesNonStockLinesCoreReturnsAndTheCreditWarning) {
    company.exec("UPDATE ctrl SET Ctrl_RepeatLineCode = 1");
    company.exec("UPDATE cli SET Cli_credit_limit = 200, Cli_current_bal = 50");
    dm->close();
    dm = openModel(company, 7);
    startInvoice("M5V");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    EXPECT_FALSE(dm->creditLimitPassed()); // 50 + 113.00 is not above 200
    // Two units make 226.00 with tax, and 50 + 226.00 passes the limit of 200.
    dm->setQtyShip(2);
    EXPECT_TRUE(dm->creditLimitPassed());

    // A new line repeats the line code posted last; changing it to no product removes it.
    dm->newLine();
    EXPECT_EQ(dm->lines().field("Fadet_line_code").asString(), "AB ");
    dm->lines().cancel();
    dm->lines().first();
    // The item code stays 100, so the new line code asks for XY/100, which does not exist. The
    // line is gone once the edit is settled, and its amounts leave the header with it.
    const Tfa02_dm::LineOutcome unknown = dm->enterLineCode("XY");
    EXPECT_EQ(unknown.result, Result::Refused);
    EXPECT_EQ(unknown.message, Fa02Line::UnknownProduct);
    dm->lines().checkBrowseMode();
    EXPECT_TRUE(dm->lines().isEmpty());
    EXPECT_TRUE(header("Fahdr_g_total").isZero());

    // "n" makes a non-stock line, which asks for its cost.
    dm->newLine();
    dm->enterLineCode("n");
    EXPECT_EQ(dm->lines().field("Fadet_qty_order").asFloat(), 1);
    // The price of 40 counts in the total. The cost of 25 does not, and is found again in
    // Fadet_cost when the order is saved below.
    dm->enterNonStockLine("n", "Labour", 40, 25);
    EXPECT_TRUE(dm->needsNonStockCost());
    EXPECT_EQ(header("Fahdr_total"), money("40.00"));

    // The price-list menu prices the line at a level of its product.
    company.exec("UPDATE ivprod SET Ivprod_price3 = 80");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    ASSERT_EQ(dm->priceListPrices().size(), 9);
    // The list counts from 0 and the levels from 1, so level 3 is entry 2. At that level the line
    // is worth 80.00, beside the 40.00 of labour.
    EXPECT_EQ(dm->priceListPrices()[2], 80);
    dm->priceAtLevel(3);
    EXPECT_EQ(header("Fahdr_total"), money("120.00"));
    dm->deleteLine();

    // A core returned without a core balance is warned of.
    company.exec("UPDATE ivprod SET Ivprod_core_price = 12");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    // The core line stands last, and the steps below act on it, not on its product.
    dm->lines().last();
    ASSERT_TRUE(dm->lines().field("Fadet_core").asBool());
    EXPECT_FALSE(dm->needsNonStockCost());
    dm->setQtyOrder(-1);
    EXPECT_TRUE(dm->coreReturnWithoutBalance());
    EXPECT_EQ(dm->lines().field("Fadet_desc").asString(), "Core returned");
    // One core sold and none returned gives the client a balance that covers the -1 on the line,
    // so the warning stops.
    company.exec("INSERT INTO facore (Facore_cli, Facore_line_code, Facore_item_code, "
                 "Facore_qty_sold, Facore_qty_ret) VALUES ('C1', 'AB ', '100', 1, 0)");
    EXPECT_FALSE(dm->coreReturnWithoutBalance());

    // A price typed on a kit component is refused.
    dm->lines().edit();
    dm->lines().field("Fadet_kit").setAsBool(true);
    dm->lines().post();
    EXPECT_FALSE(dm->setPrice(9));
    EXPECT_EQ(dm->lines().field("Fadet_price").asFloat(), 0);

    // An order keeps its lines' stock figures and the non-stock cost.
    dm->newDocument(DocType::Order, 1);
    dm->setClient("C1");
    ASSERT_EQ(enter("AB", "100").result, Result::Filled);
    dm->newLine();
    dm->enterNonStockLine("N", "Labour", 40, 25);
    const Tfa02_dm::SaveOutcome saved = dm->save();
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.number, "1");
    EXPECT_EQ(company
                  .scalar("SELECT Fadet_OnHand FROM fadet WHERE Fadet_doc = '2' AND "
                          "Fadet_item_code = '100'")
                  .toDouble(),
              5);
    EXPECT_EQ(company
                  .scalar("SELECT Fadet_cost FROM fadet WHERE Fadet_doc = '2' AND "
                          "Fadet_desc = 'Labour'")
                  .toDouble(),
              25);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '2' AND Fahdr_Updated = 1"), 1);
}

TEST_F(DocumentModel, TwoSessionsSavingOneTypedNumberAtOnceSaveItOnce) {
    // Makes both sessions finish typing before either one saves, so that the two saves compete for
    // the number.
    std::latch ready(2);
    std::array<Tfa02_dm::SaveOutcome, 2> outcomes;
    std::array<std::string, 2> errors;
    auto run = [&](int index) {
        try {
            // A Qt database connection belongs to the thread that created it, so each session
            // opens its own here instead of using the fixture's.
            Connection c(installation.companyConnection(1));
            c.open();
            std::unique_ptr<Tfa02_dm> m = openModel(c, 20 + index);
            m->newDocument(DocType::Invoice, 1);
            m->setClient("C1");
            // Session 0 types one line and session 1 two, so the number of lines on file tells
            // whose save went through.
            for (int i = 0; i <= index; ++i) {
                m->newLine();
                m->enterProduct("AB", "100");
            }
            ready.arrive_and_wait();
            outcomes[static_cast<size_t>(index)] = m->save("00012");
            m->close();
        } catch (const std::exception& e) {
            // An exception that left the thread would end the program, so its text is kept and
            // checked after the join. Each thread writes its own array element, so no lock is
            // needed.
            errors[static_cast<size_t>(index)] = e.what();
        }
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    ASSERT_EQ(errors[0], "");
    ASSERT_EQ(errors[1], "");
    // One save must succeed and the other be refused, whichever thread comes first.
    EXPECT_NE(outcomes[0].saved, outcomes[1].saved);
    const Tfa02_dm::SaveOutcome& refused = outcomes[0].saved ? outcomes[1] : outcomes[0];
    EXPECT_EQ(refused.refusal, Fa02Line::NumberTaken);
    // The lines written are those of the session that saved (one or two lines).
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_invoice = '00012'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '00012'"),
              outcomes[0].saved ? 1 : 2);
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);
}
