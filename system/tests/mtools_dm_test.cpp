/*
 * Checks the rules for entries of the tools menu, first as plain functions and then through the
 * apps dataset, where a broken rule raises Abort and leaves the dataset as it was.
 */
#include "platform/error.h"
#include "system/mtools_dm.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ToolsMenu, TitlesAndTheOwnEntry) {
    EXPECT_TRUE(Tmtools_dm::titleAccepted("Calculator"));
    EXPECT_FALSE(Tmtools_dm::titleAccepted(""));
    // An empty title or one that starts with a space or tab is refused.
    EXPECT_FALSE(Tmtools_dm::titleAccepted(" Calculator"));
    EXPECT_FALSE(Tmtools_dm::titleAccepted("\tCalculator"));
    EXPECT_FALSE(Tmtools_dm::deletable("mtools"));
    // The comparison ignores case but needs the whole name, so "mtools2" can be deleted.
    EXPECT_FALSE(Tmtools_dm::deletable("MTOOLS"));
    EXPECT_TRUE(Tmtools_dm::deletable("mtools2"));
}

TEST(ToolsMenu, RowsFollowTheRules) {
    test::Installation inst;
    Tmtools_dm dm(inst.systemConnection());
    dm.open();
    Dataset& apps = dm.apps();
    // A new installation's entries: this screen's first, then the backup.
    const int rows = apps.recordCount();
    ASSERT_GE(rows, 2);
    EXPECT_EQ(apps.field("Application_pgm").asString(), "mtools");
    // The entry of this screen cannot be deleted.
    EXPECT_THROW(apps.remove(), Abort);
    EXPECT_EQ(apps.recordCount(), rows);

    apps.append();
    EXPECT_FALSE(apps.field("Application_type").asBool());
    apps.setValue("Application_name", " Calculator");
    apps.setValue("Application_pgm", "galculator");
    EXPECT_THROW(apps.post(), Abort);
    // The refused post keeps the new row pending, so correcting the title and posting again is
    // enough.
    EXPECT_EQ(apps.state(), Dataset::State::Insert);
    apps.setValue("Application_name", "Calculator");
    apps.post();
    EXPECT_EQ(apps.recNo(), rows + 1);

    // A second data module reads the table afresh, which proves that the entry was stored and not
    // merely held in the first dataset.
    Tmtools_dm again(inst.systemConnection());
    again.open();
    ASSERT_EQ(again.apps().recordCount(), rows + 1);
    again.apps().last();
    EXPECT_EQ(again.apps().field("Application_pgm").asString(), "galculator");
    EXPECT_FALSE(again.apps().field("Application_type").asBool());
    // Any other entry can be edited and deleted.
    EXPECT_TRUE(again.apps().field("Application_name_fr").isNull());
    again.apps().edit();
    again.apps().setValue("Application_about", "Sums");
    again.apps().post();
    again.apps().remove();
    EXPECT_EQ(again.apps().recordCount(), rows);
}
