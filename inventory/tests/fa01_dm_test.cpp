/*
 * Checks how the special price data module validates, stores, locks, copies and deletes faps rows,
 * with two sessions working on the same company. Rows are typed into a data module, saved or
 * refused there, and then read back over a separate connection, so the checks see what reached the
 * database. One test goes on to line pricing, to show that a saved row is found under its stored
 * codes. A typed row stays pending until it is saved or cancelled, so each refused save is
 * followed by cancelEdit.
 */
#include "foundation/connection.h"
#include "inventory/fa01_dm.h"
#include "inventory/linepricing.h"
#include "inventory/tests/datamodulesessions.h"
#include "inventory/tests/inventorytestdata.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// Two sessions' special price screens on a company with client C1 and product AB/100
// (price 1 of 10) with a stock row in store 5.
class SpecialPrices : public test::DataModuleSessions<Tfa01_dm> {
protected:
    // Opens the company connection itself, because SetUp calls this first and the later SQL in the
    // tests uses the same connection.
    void addData() override {
        company.open();
        company.exec("INSERT INTO cli (Cli_code, Cli_price_list) VALUES ('C1', 1)");
        test::addProductRow(company, "AB ", "100", false, 4, 10);
        test::addStockRow(company, "AB ", "100", 5);
    }
    // Leaves the row in insert state and unsaved, so the caller decides when save() runs its
    // checks.
    void type(Tfa01_dm& d, const QString& client, const QString& line, const QString& item) {
        d.startInsert();
        d.faps1().setValue("Faps_client", client);
        d.faps1().setValue("Faps_line_code", line);
        d.faps1().setValue("Faps_item_code", item);
    }
    QStringList stored() {
        return test::joinedRows(company, "SELECT Faps_client, Faps_line_code, Faps_item_code "
                                         "FROM faps ORDER BY 1, 2, 3");
    }
    // Counts the lock rows of both sessions together, since they share one system database.
    int lockRows() { return system.scalar("SELECT COUNT(*) FROM Locks").toInt(); }
};

} // namespace

TEST_F(SpecialPrices, SavesBlankCodesAsOneSpaceAndRefusesFaultyRowsInOrder) {
    struct Case {
        const char *what, *client, *line, *item;
        std::optional<Fa01Line> refusal;
        // Compared only when a refusal is expected; for rows that save, the value is a filler.
        Fa01Box box;
    };
    for (const Case& c : {
             // The order of the cases matters: this row must be stored first for the next one,
             // with a space as line code, to collide with it.
             Case{"client only", "C1", "", "", std::nullopt, Fa01Box::Client},
             Case{"client only again", "C1", " ", "", Fa01Line::AlreadyExistsOrInvalid,
                  Fa01Box::Client},
             Case{"item without line", "C1", "", "100", Fa01Line::LineCodeNotFound,
                  Fa01Box::LineCode},
             Case{"no client", "", "AB", "", Fa01Line::ClientRequired, Fa01Box::Client},
             Case{"unknown client", "ZZ", "AB", "", Fa01Line::ClientNotFound, Fa01Box::Client},
             Case{"unknown line", "C1", "XY", "", Fa01Line::LineCodeNotFound, Fa01Box::LineCode},
             Case{"unknown item", "C1", "AB", "999", Fa01Line::ProductNotFound, Fa01Box::ItemCode},
             Case{"line row typed with two letters", "C1", "AB", "", std::nullopt, Fa01Box::Client},
             Case{"product row", "C1", "AB", "100", std::nullopt, Fa01Box::Client},
         }) {
        SCOPED_TRACE(c.what);
        type(dm, c.client, c.line, c.item);
        const std::optional<Fa01Refusal> r = dm.save();
        ASSERT_EQ(r.has_value(), c.refusal.has_value());
        if (r) {
            EXPECT_EQ(r->line, *c.refusal);
            EXPECT_EQ(r->box, c.box);
            EXPECT_EQ(r->warning, *c.refusal == Fa01Line::ClientRequired);
            EXPECT_TRUE(dm.inserting()); // the row stays as typed
            dm.cancelEdit();
        }
    }
    // Three of the nine cases are stored. Blank codes become one space and the typed AB is padded
    // to three characters.
    EXPECT_EQ(stored(), (QStringList{"C1| | ", "C1|AB | ", "C1|AB |100"}));

    // The line row is what line pricing finds for the line's products at step 5.
    company.exec("UPDATE faps SET Faps_price1 = 'P1*0.5' WHERE Faps_line_code = 'AB ' AND "
                 "Faps_item_code = ' '");
    // With the product row gone, the price must come from the line row: P1 is 10, so P1*0.5 gives
    // 5.
    company.exec("DELETE FROM faps WHERE Faps_item_code = '100'");
    LinePricing pricing(company);
    pricing.setDocument("C1", "C1", 5);
    PricedLine line;
    line.line = "AB ";
    line.item = "100";
    line.qtyOrder = 1;
    pricing.priceLine(line);
    EXPECT_EQ(line.price, 5);
}

TEST_F(SpecialPrices, TwoSessionsSavingTheSameRowSaveOnlyOne) {
    // Both rows are typed before either is saved, so the second refusal shows that the duplicate
    // check looks at the database during save().
    type(dm, "C1", "", "");
    type(second, "C1", "", "");
    // save() returns a refusal or nothing, so false here means that the row was stored.
    EXPECT_FALSE(dm.save());
    const std::optional<Fa01Refusal> r = second.save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->line, Fa01Line::AlreadyExistsOrInvalid);
    second.cancelEdit();
    // The unique key refuses the row the check could not see (a blank code as one space).
    EXPECT_THROW(company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code) "
                              "VALUES ('C1', ' ', ' ')"),
                 Error);
    EXPECT_EQ(stored(), QStringList{"C1| | "});
}

TEST_F(SpecialPrices, FormulaResultsLocksAndCopy) {
    // Only the first layer keeps stock, at cost 3, so the other layers cannot affect the cost
    // variables in the formulas below.
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 2, Ivinv_cost1 = 3, Ivinv_qty2 = 0, Ivinv_qty3 = "
                 "0, Ivinv_qty4 = 0, Ivinv_qty5 = 0");
    type(dm, "C1", "AB", "100");
    struct Case {
        const char *formula, *shown;
    };
    // Results have three decimals and a thousands separator, and variable names may be in lower
    // case. An empty formula gives an empty text, while one that cannot be evaluated gives the
    // caller's text, here "bad".
    for (const Case& c : {Case{"P1*0.8", "8.000"}, Case{"p1*1000", "10,000.000"}, Case{"", ""},
                          Case{"P1*", "bad"}, Case{"M", "bad"}, Case{"C+ca", "7.000"}}) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(dm.formulaResult(c.formula, "bad"), c.shown);
    }
    dm.faps1().setValue("Faps_price1", "P1*0.8");
    dm.faps1().setValue("Faps_vol2", 12);
    ASSERT_FALSE(dm.save());
    // On a catalogue row every variable is 0.
    type(dm, "C1", "", "");
    EXPECT_EQ(dm.formulaResult("P1+C+CA+2", "bad"), "2.000");
    ASSERT_FALSE(dm.save());

    // The other session holds the product row: no edit, no lock row added.
    ASSERT_TRUE(second.locateRow("C1", "AB", "100"));
    // No result means the edit has started and the lock is held; a refusal returns the holder's
    // user name, as dm gets below.
    ASSERT_FALSE(second.startEdit());
    EXPECT_EQ(lockRows(), 1);
    ASSERT_TRUE(dm.locateRow("C1", "AB", "100"));
    EXPECT_EQ(dm.startEdit(), "CLERK");
    EXPECT_FALSE(dm.editing());
    EXPECT_EQ(lockRows(), 1);
    // Deleting respects the same lock as editing, so the row survives while CLERK has it open.
    EXPECT_EQ(dm.deleteCurrent(), Tfa01_dm::DeleteOutcome::Locked);
    second.cancelEdit();
    EXPECT_EQ(lockRows(), 0);

    // A copy: the formulas and volumes with empty codes, not saved.
    dm.copyCurrent();
    // The refused edit and delete left dm on the product row, so that is the row copied.
    ASSERT_TRUE(dm.inserting());
    EXPECT_EQ(dm.faps1().field("Faps_price1").asString(), "P1*0.8");
    EXPECT_EQ(dm.faps1().field("Faps_vol2").asInteger(), 12);
    EXPECT_EQ(dm.faps1().field("Faps_client").asString(), "");
    EXPECT_EQ(dm.faps1().field("Faps_line_code").asString(), "");
    dm.cancelEdit();
    // Cancelling drops the copy, leaving the client row and the product row.
    EXPECT_EQ(stored().size(), 2);
    // The same delete that was refused as Locked succeeds now that the other session has released
    // the row.
    ASSERT_TRUE(dm.locateRow("C1", "AB", "100"));
    EXPECT_EQ(dm.deleteCurrent(), Tfa01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(stored(), QStringList{"C1| | "});
}
