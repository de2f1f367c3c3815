/*
 * Tests how report definitions and the field catalogue are edited as one unit, against a test
 * installation and without a form. A test opens a module on a family such as "gl", starts an
 * insert or an edit, changes the definition row, the layout or catalogue rows, then saves or
 * cancels. Stored results are read back through a separate connection, so what is checked is the
 * database and not just what the module holds in memory. A second module plays the other
 * workstation where two sessions meet.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "platform/error.h"
#include "reportwriter/gl18_dm.h"
#include "testsupport/installation.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

// `installation` is declared first because the connection and both modules are built from it;
// members are destroyed in reverse order, so it also outlives them.
class ReportDefinitions : public ::testing::Test {
protected:
    test::Installation installation;
    Connection system{installation.systemConnection()};
    Tgl18_dm dm{installation.systemConnection()};
    Tgl18_dm second{installation.systemConnection()};

    // The table name is spliced into the text because a bound parameter can stand only for a
    // value; the number is bound.
    int rows(const QString& table, int number) {
        return system
            .scalar(QString("SELECT COUNT(*) FROM %1 WHERE Glmrpt_report = ?").arg(table), {number})
            .toInt();
    }
    // The index is the row number that the catalogue setters take. A missing name gives -1, which
    // the caller must rule out before indexing with it.
    int catalogueRow(const QString& name) {
        for (qsizetype i = 0; i < dm.catalogue().size(); ++i)
            if (dm.catalogue()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    int storedWidth(const QString& name) {
        return system.scalar("SELECT Glrpth_width FROM glrpth WHERE Glrpth_field_name = ?", {name})
            .toInt();
    }
    // Leaves the module inserting and unsaved, so the caller decides how the entry ends.
    void addDefinition(Tgl18_dm& d, int number) {
        d.startInsert();
        d.Table1().setValue("Glmrpt_report", number);
        d.Table1().setValue("Glmrpt_desc", QString("Report %1").arg(number));
    }
};

} // namespace

TEST_F(ReportDefinitions, ADefinitionAndItsCatalogueEditsAreSavedTogetherOrNotAtAll) {
    dm.open("gl");
    ASSERT_EQ(dm.family().definitionTable, "glmrpt");
    const int row = catalogueRow("Glm_description");
    ASSERT_GE(row, 0);
    const int width = storedWidth("Glm_description");
    // The catalogue is edited only while a definition is.
    EXPECT_FALSE(dm.setCatalogueWidth(row, 200));

    addDefinition(dm, 0);
    // Only the number is emptied: the description stays "Report 0", which is why report 7 is
    // expected to carry that text further down. The refused save leaves the insert open, so the
    // same entry can be given a number and saved.
    dm.Table1().field("Glmrpt_report").clear();
    EXPECT_EQ(dm.Table1().field("Glmrpt_orientation").asBool(), true);
    EXPECT_EQ(dm.Table1().field("Glmrpt_size").asBool(), false);
    EXPECT_EQ(dm.currentPageWidth(), 1057);
    EXPECT_EQ(dm.save(), Tgl18_dm::SaveOutcome::NoNumber);
    dm.Table1().setValue("Glmrpt_report", 7);
    ColumnLayout layout;
    // The title holds a comma and quotes, which must survive the stored text for the layout to
    // compare equal after the save. The total asked for is stored as the column name plus "total",
    // then left 0 and width 80.
    addColumn(layout, "Glm_account", "Account, \"no\"", 80, true, dm.currentPageWidth());
    dm.setLayout(layout);
    ASSERT_EQ(dm.save(), Tgl18_dm::SaveOutcome::Saved);
    EXPECT_EQ(rows("glmrpt", 7), 1);
    EXPECT_EQ(dm.Table1().field("Glmrpt_report").asInteger(), 7);
    EXPECT_EQ(dm.layout(), layout);
    EXPECT_EQ(system.scalar("SELECT Glmrpt_objects3 FROM glmrpt WHERE Glmrpt_report = 7"),
              "Glm_accounttotal,0,80");

    // While the definition and the catalogue are edited no transaction is open: another
    // session takes and frees a lock row of the system database at once.
    dm.startEdit();
    dm.Table1().setValue("Glmrpt_desc", "Changed");
    ASSERT_TRUE(dm.setCatalogueWidth(row, width + 11));
    ASSERT_TRUE(dm.setCatalogueTitle(row, "Libellé", true));
    EXPECT_FALSE(dm.connection().inTransaction());
    Connection other(installation.systemConnection());
    RecordLocks locks(other, [](int) { return true; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(locks.LockRecord("glmrpt", "7", "gl18", 2, "CLERK"));
    locks.UnlockRecord("glmrpt", "7", 2);
    // Waiting for a lock held by the module's connection would show up here as elapsed time.
    EXPECT_LT(timer.elapsed(), 2000);

    // Cancel drops both.
    dm.cancelEdit();
    EXPECT_EQ(dm.catalogue()[row].width, width);
    EXPECT_EQ(storedWidth("Glm_description"), width);
    EXPECT_EQ(system.scalar("SELECT Glmrpt_desc FROM glmrpt WHERE Glmrpt_report = 7"), "Report 0");

    // Save writes both.
    dm.startEdit();
    // The same edits as before the cancel, so only the way they end differs.
    dm.Table1().setValue("Glmrpt_desc", "Changed");
    ASSERT_TRUE(dm.setCatalogueWidth(row, width + 11));
    ASSERT_EQ(dm.save(), Tgl18_dm::SaveOutcome::Saved);
    EXPECT_EQ(storedWidth("Glm_description"), width + 11);
    EXPECT_EQ(system.scalar("SELECT Glmrpt_desc FROM glmrpt WHERE Glmrpt_report = 7"), "Changed");

    ASSERT_TRUE(dm.locateDefinition(7));
    EXPECT_EQ(dm.deleteCurrent(), Tgl18_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(rows("glmrpt", 7), 0);
    EXPECT_FALSE(dm.connection().inTransaction());
}

TEST_F(ReportDefinitions, TwoSessionsAddingReportSevenSaveItOnce) {
    dm.open("ar");
    second.open("ar");
    // Both inserts begin before either is saved, so the clash can come to light only at the second
    // save.
    addDefinition(dm, 7);
    addDefinition(second, 7);
    EXPECT_EQ(dm.save(), Tgl18_dm::SaveOutcome::Saved);
    EXPECT_EQ(second.save(), Tgl18_dm::SaveOutcome::NumberTaken);
    // The refused entry stays open for another number; it takes the cancel below to end it.
    EXPECT_TRUE(second.inserting());
    EXPECT_EQ(rows("clirpt", 7), 1);
    // The unique key refuses a second row whatever the screen checked.
    EXPECT_THROW(system.exec("INSERT INTO clirpt (Glmrpt_report) VALUES (7)"), Error);
    EXPECT_EQ(rows("clirpt", 7), 1);
    second.cancelEdit();
    EXPECT_FALSE(second.editing());
}

TEST_F(ReportDefinitions, TypingTheNumberOfADefinitionEditsIt) {
    dm.open("gl");
    addDefinition(dm, 3);
    ASSERT_EQ(dm.save(), Tgl18_dm::SaveOutcome::Saved);
    addDefinition(dm, 3);
    // Number 3 is stored, so the insert gives way to an edit of that row. Number 4 below is not,
    // so its insert goes on.
    EXPECT_TRUE(dm.numberEntered(3));
    EXPECT_EQ(dm.Table1().state(), Dataset::State::Edit);
    EXPECT_EQ(dm.Table1().field("Glmrpt_desc").asString(), "Report 3");
    dm.cancelEdit();
    addDefinition(dm, 4);
    EXPECT_FALSE(dm.numberEntered(4));
    EXPECT_TRUE(dm.inserting());
}

TEST_F(ReportDefinitions, OfferedCatalogueRowsAreAddedOnceWhenNoFieldBeginsWithThem) {
    system.exec("DELETE FROM svrpth WHERE Glrpth_field_name IN ('desc', 'desc2', 'cli_name')");
    system.exec("INSERT INTO svrpth (Glrpth_field_name, Glrpth_field_title, Glrpth_width, "
                "Glrpth_total) VALUES ('desc2', 'Second', 120, 0)");
    auto count = [&](const char* name) {
        return system.scalar("SELECT COUNT(*) FROM svrpth WHERE Glrpth_field_name = ?", {name})
            .toInt();
    };
    // Opening the family adds the offered rows. "desc" is held back because "desc2" begins with
    // it, while "cli_name", deleted above, is added again.
    dm.open("sv");
    EXPECT_EQ(count("desc"), 0);
    EXPECT_EQ(count("desc2"), 1);
    EXPECT_EQ(count("cli_name"), 1);
    EXPECT_EQ(system.scalar("SELECT Glrpth_field_title_FR FROM svrpth WHERE Glrpth_field_name = "
                            "'cli_name'"),
              "Nom du client");
    // A later open finds the row already added, so the count stays at one.
    second.open("sv");
    EXPECT_EQ(count("cli_name"), 1);
    // The ledger family adds nothing.
    const int before = system.scalar("SELECT COUNT(*) FROM glrpth").toInt();
    Tgl18_dm ledger(installation.systemConnection());
    // The code "xx" ends up on the ledger tables, and the row count taken before shows that
    // opening them inserted nothing.
    ledger.open("xx");
    EXPECT_EQ(ledger.family().catalogueTable, "glrpth");
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM glrpth").toInt(), before);
}
