/*
 * Tests the special prices of clients from the stored rows to the printed report.
 * specialPriceEntries() selects rows of faps and works out their formulas against a product,
 * specialPriceRows() turns the entries into report rows, and Tfa16_qrfrm prints them through the
 * report engine. The fixture's rows are shared by all tests, which address entries by position, so
 * a row added to it shifts the indexes and counts they expect.
 */
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa16_report.h"
#include "report/engine.h"
#include "testsupport/session.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Clients A1 and A2 (active) and B1 (inactive); Z9 has special prices but no client record.
// Products AB/050 (price 50) and AB/100 (price 100, cost 40, stock in store 2 only: 2 at 10
// and 2 at 20, so an average cost of 15).
class SpecialPrices : public test::SessionTest {
protected:
    SpecialPrices() {
        for (const auto& [code, inactive] :
             std::vector<std::pair<QString, int>>{{"A1", 0}, {"A2", 0}, {"B1", 1}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive, Cli_currency) "
                         "VALUES (?, ?, ?, 0)",
                         {code, "Client " + code, inactive});
        // The line code is stored padded to three characters, while the tests select and expect
        // "AB", so the padding must not show in the entries.
        test::addProductRow(company, "AB ", "050", false, 0, 50);
        test::addProductRow(company, "AB ", "100", false, 40, 100);
        test::addStockRow(company, "AB ", "100", 2);
        // The average is (2 * 10 + 2 * 20) / 4 = 15. The other quantities are set to 0 so that
        // they add no weight to it.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 2, Ivinv_cost1 = 10, Ivinv_qty2 = 2, "
                     "Ivinv_cost2 = 20, Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        // Each pair is a formula and its volume break. Level 3 has a break of 20 but no formula,
        // and the last two formulas cannot be worked out.
        add("A1", "AB ", "100",
            {{"p1*0.9", 5}, {"1234.5", 10}, {"", 20}, {"ca+1", 30}, {"p1/0", 40}, {"x+1", 50}});
        // A blank item makes the price hold for the whole line; in the next row a blank line and
        // item make it hold for everything the client buys.
        add("A1", "AB ", " ", {{"P1", 0}});
        add("A1", " ", " ", {{"p1+5", 0}, {"7", 0}});
        add("B1", "AB ", "100", {{"p1", 0}});
        add("Z9", "CD ", "9", {{"c+2", 0}});
        add("A2", "XY ", "200", {});
    }
    // Writes all nine levels, those not given with a null formula and a break of 0. Three keys and
    // nine pairs make the 21 values that the statement expects; levels past the ninth would be
    // ignored.
    void add(const QString& client, const QString& line, const QString& item,
             const std::vector<std::pair<QString, int>>& levels) {
        QVariantList values{client, line, item};
        for (int k = 0; k < 9; ++k) {
            values << (k < int(levels.size()) ? levels[k].first : QString());
            values << (k < int(levels.size()) ? levels[k].second : 0);
        }
        company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, Faps_price1, "
                     "Faps_vol1, Faps_price2, Faps_vol2, Faps_price3, Faps_vol3, Faps_price4, "
                     "Faps_vol4, Faps_price5, Faps_vol5, Faps_price6, Faps_vol6, Faps_price7, "
                     "Faps_vol7, Faps_price8, Faps_vol8, Faps_price9, Faps_vol9) VALUES (?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     values);
    }
    // Blank parts stay visible as empty text: "A1//" is a client-wide row and "A1/AB/" a line-wide
    // one.
    QStringList listed(const SpecialPriceSelection& s) {
        QStringList keys;
        for (const SpecialPriceEntry& e : specialPriceEntries(company, s))
            keys << e.client + "/" + e.line + "/" + e.item;
        return keys;
    }
};

TEST_F(SpecialPrices, SelectionsListTheirRowsInClientLineAndItemOrder) {
    using A = SpecialPriceAccounts;
    // Selections are filled by position: accounts, first and last client, line, first and last
    // item. An empty bound is open.
    struct Case {
        const char* what;
        SpecialPriceSelection selection;
        QStringList expected;
    };
    const QStringList active{"A1//", "A1/AB/", "A1/AB/100", "A2/XY/200", "Z9/CD/9"};
    // Bounds compare as text. A blank item sorts below "0" and so falls out, while "100" lies
    // above "099". Lower case sorts after capitals, so nothing reaches "a1".
    const std::vector<Case> cases{
        {"active clients, and a client not on file", {A::Active}, active},
        {"inactive clients, and a client not on file", {A::Inactive}, {"B1/AB/100", "Z9/CD/9"}},
        {"all clients",
         {A::All},
         {"A1//", "A1/AB/", "A1/AB/100", "A2/XY/200", "B1/AB/100", "Z9/CD/9"}},
        {"one line: no client-wide rows",
         {A::All, "", "", "AB"},
         {"A1/AB/", "A1/AB/100", "B1/AB/100"}},
        {"a from item above a blank drops the line-wide row",
         {A::All, "", "", "AB", "0"},
         {"A1/AB/100", "B1/AB/100"}},
        {"item bounds of the line", {A::All, "", "", "AB", "", "099"}, {"A1/AB/"}},
        {"item bounds without a line are ignored", {A::Active, "", "", "", "5", "6"}, active},
        {"from a client with no end", {A::Active, "A2", ""}, {"A2/XY/200", "Z9/CD/9"}},
        {"equal client bounds", {A::All, "A1", "A1"}, {"A1//", "A1/AB/", "A1/AB/100"}},
        {"up to a client", {A::Active, "", "A9"}, {"A1//", "A1/AB/", "A1/AB/100", "A2/XY/200"}},
        {"client codes compare by character code", {A::All, "a1", ""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed(c.selection), c.expected) << c.what;
}

TEST_F(SpecialPrices, FormulasArePricedAgainstTheProductOfTheirRow) {
    const std::vector<SpecialPriceEntry> entries =
        specialPriceEntries(company, {SpecialPriceAccounts::All});
    // The tests below index up to entries[5], so a wrong count has to stop here.
    ASSERT_EQ(entries.size(), 6u);
    // Writes a level as number:formula:volume:price, with "error" for a price that has no value.
    // The number is the stored one, so 4 follows 2 where level 3 is dropped.
    const auto levels = [&](int i) {
        QStringList out;
        for (const SpecialPriceLevel& l : entries[std::size_t(i)].levels)
            out << QString("%1:%2:%3:%4")
                       .arg(l.level)
                       .arg(l.formula)
                       .arg(l.volume)
                       .arg(l.price ? QString::number(*l.price) : QString("error"));
        return out;
    };
    // Client-wide: no product, every figure 0.
    EXPECT_EQ(levels(0), QStringList({"1:p1+5:0:5", "2:7:0:7"}));
    EXPECT_TRUE(entries[0].line.isEmpty() && entries[0].item.isEmpty());
    // Line-wide: the line's first product (AB/050), without stock.
    EXPECT_EQ(levels(1), QStringList({"1:P1:0:50"}));
    EXPECT_TRUE(entries[1].item.isEmpty() && entries[1].description.isEmpty());
    // Product row: the empty level 3 is left out though its break is set; the average cost of
    // the stock row; a division by zero and an unknown name cannot be worked out.
    EXPECT_EQ(levels(2), QStringList({"1:p1*0.9:5:90", "2:1234.5:10:1234.5", "4:ca+1:30:16",
                                      "5:p1/0:40:error", "6:x+1:50:error"}));
    EXPECT_EQ(entries[2].description, "Part 100");
    EXPECT_EQ(levels(3), QStringList());
    // A client and a product not on file: the codes of the row, figures 0.
    EXPECT_EQ(entries[5].client, "Z9");
    EXPECT_TRUE(entries[5].clientName.isEmpty() && entries[5].description.isEmpty());
    EXPECT_EQ(levels(5), QStringList({"1:c+2:0:2"}));
}

TEST_F(SpecialPrices, AverageCostOfStockSummingToZeroIsZero) {
    // 3 - 3 leaves a total quantity of 0, by which no average can be divided. The average must
    // then be 0, which makes "ca+1" equal to 1.
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 3, Ivinv_qty2 = -3");
    const auto entries = specialPriceEntries(company, {SpecialPriceAccounts::Active, "A1", "A1"});
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_GE(entries[2].levels.size(), 3u);
    // Position 2 holds level 4, "ca+1", because level 3 has no formula and is left out.
    EXPECT_EQ(entries[2].levels[2].price, std::optional<double>(1));
}

TEST_F(SpecialPrices, ReportPrintsEachLevelWithItsPriceOrTheErrorText) {
    const auto entries = specialPriceEntries(company, {SpecialPriceAccounts::Active, "A1", "A2"});
    const auto rows = specialPriceRows(entries, "Error");
    // One row per printed level; an entry without levels has one row with no formula.
    EXPECT_EQ(rows->rowCount(), 2u + 1u + 5u + 1u);
    Tfa16_qrfrm form;
    form.prepare("Company", "ADMIN");
    // The form receives a plain pointer while rows keeps the ownership, so rows must live until
    // the report has been generated.
    form.setSource(rows.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    QStringList prices, names;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            // A printed item may have no control behind it, so the pointer is tested before its
            // name is read.
            if (item.control && item.control->name == "QRDBText8")
                prices << item.text;
            if (item.control && item.control->name == "QRDBText2")
                names << item.text;
        }
    // Nine rows give eight prices, since the row of A2 has no level to price. The two errors are
    // "p1/0" and "x+1".
    EXPECT_EQ(prices, QStringList({"5.00", "7.00", "50.00", "90.00", "1,234.50", "16.00", "Error",
                                   "Error"}));
    // The client's name is printed once for each entry, not for each level: three entries of A1
    // and one of A2.
    EXPECT_EQ(names, QStringList({"Client A1", "Client A1", "Client A1", "Client A2"}));
}

} // namespace
