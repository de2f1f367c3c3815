/*
 * Checks how the inventory lists choose and add up their rows, first for stores and then for kits.
 * The two selection tests run tables of cases through functions that need no database. The other
 * two fill company 1 of their own installation, read it back through the list functions and
 * compare rows, order and amounts.
 */
#include "foundation/connection.h"
#include "inventory/iv14_report.h"
#include "inventory/iv16_report.h"
#include "inventory/tests/inventorytestdata.h"
#include "report/rowsource.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

TEST(InventoryLists, StoreRangesCompareNumbers) {
    struct Case {
        const char *from, *to;
        int store;
        bool in;
    };
    // The bounds are texts but compare as numbers: 5 lies in 2-10, although "5" sorts after "10"
    // as text. An empty bound leaves its end open, while a bound that is no number, such as "x",
    // lets store 1 through at neither end.
    for (const Case& c :
         {Case{"2", "10", 5, true}, Case{"3", "3", 3, true}, Case{"3", "3", 30, false},
          Case{"", "", 30, true}, Case{"", "10", 11, false}, Case{"x", "", 1, false}}) {
        SCOPED_TRACE(QString("%1-%2 %3").arg(c.from, c.to).arg(c.store).toStdString());
        EXPECT_EQ(storeInRange({c.from, c.to}, c.store), c.in);
    }
}

TEST(InventoryLists, TheListOfStoresReadsTheRange) {
    test::Installation installation;
    Connection company(installation.companyConnection(1));
    company.exec("DELETE FROM ivmag");
    for (int store : {1, 2, 3, 5, 10, 20})
        test::addStore(company, store);
    auto rows = storeRows(company, {"2", "10"});
    QList<int> listed;
    for (rows->first(); !rows->eof(); rows->next())
        listed << rows->value("Ivmag_store_number").toInt();
    // In text order 10 would come before 2.
    EXPECT_EQ(listed, QList<int>({2, 3, 5, 10}));
    EXPECT_EQ(storeRows(company, {"3", "3"})->rowCount(), 1u);
}

TEST(InventoryLists, KitsAreSelectedByTheirCodes) {
    struct Case {
        KitSelection selection;
        const char *line, *item;
        bool in;
    };
    // ALL passes item 050 although the selection starts at 100; under line A1 the same item is
    // refused. TOUT is no second ALL, since 300 stays out. DEBUT leaves the start open: 001
    // passes, although it sorts before that word.
    for (const Case& c : {Case{{"ALL", "100", ""}, "A1 ", "050", true},
                          Case{{"A1", "100", ""}, "A1 ", "050", false},
                          Case{{"TOUT", "", "200"}, "B2 ", "300", false},
                          Case{{"A1", "", "FIN"}, "A1 ", "300", true},
                          Case{{"A1", "DEBUT", ""}, "A1 ", "001", true},
                          Case{{"A1", "", ""}, "B2 ", "001", false}}) {
        SCOPED_TRACE(QString("%1 %2").arg(c.line, c.item).toStdString());
        EXPECT_EQ(kitSelected(c.selection, c.line, c.item), c.in);
    }
}

TEST(InventoryLists, KitLinesAndTotals) {
    test::Installation installation;
    Connection company(installation.companyConnection(1));
    test::addProductRow(company, "ABC", "P1", false, 1.5, 3);
    test::addProductRow(company, "ABC", "P2", false, 4, 7.25);
    test::addProductRow(company, "ABC", "KIT", true, 0, 1);
    test::addProductRow(company, "ABC", "KIT2", true, 0, 2);
    company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                 "Ivkit_kit_item_code, Ivkit_kit_qty, Ivkit_kit_desc) VALUES "
                 "('ABC', 'KIT', 'ABC', 'P1', 2, 'Part one'), "
                 "('ABC', 'KIT', 'ABC', 'P2', 1, 'Part two'), "
                 "('ABC', 'KIT2', 'ABC', 'P2', 3, 'Part two')");
    const QList<KitListing> kits = kitListings(company, {"ALL", "", ""});
    ASSERT_EQ(kits.size(), 2);
    const KitListing& kit = kits[0];
    EXPECT_EQ(kit.item, "KIT");
    ASSERT_EQ(kit.components.size(), 2);
    // Quantity times the part's own amounts: 2 x 1.50 cost and 2 x 3.00 price.
    EXPECT_EQ(kit.components[0].cost, test::money("3.00"));
    EXPECT_EQ(kit.components[0].price, test::money("6.00"));
    EXPECT_EQ(kit.components[1].cost, test::money("4.00"));
    EXPECT_EQ(kit.components[1].price, test::money("7.25"));
    // 3.00 + 4.00 for the cost, 6.00 + 7.25 for the price.
    EXPECT_EQ(kit.totalCost, test::money("7.00"));
    EXPECT_EQ(kit.totalPrice, test::money("13.25"));
    // The kit's own price, which is independent of the sum of its parts.
    EXPECT_EQ(kit.price, test::money("1"));
    // The totals restart for each kit.
    EXPECT_EQ(kits[1].totalCost, test::money("12.00"));
    auto rows = kitRows(kits);
    // One row for each component: two of KIT and one of KIT2.
    EXPECT_EQ(rows->rowCount(), 3u);
}
