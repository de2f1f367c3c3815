/*
 * Checks the account maintenance module directly on a database, with no screen. Two Tgl01_dm
 * objects act as two sessions that meet through the company data and the Locks table, and a
 * dataset is refreshed before it is expected to show rows written elsewhere. The tests cover
 * locking, refused deletes, the numbering of currencies and a race between a delete and a posting
 * in two threads.
 */
#include "foundation/connection.h"
#include "ledger/gl01dm.h"
#include "ledger/journalwriter.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using namespace orvel;
using namespace orvel::ledger;

namespace {

class ChartMaintenance : public ::testing::Test {
protected:
    // Declaration order matters: the lock objects use the connections and the modules use the lock
    // objects, so destruction in reverse order ends the users first and the installation last.
    test::Installation installation;
    Connection system{installation.systemConnection()};
    Connection other{installation.systemConnection()};
    // Both sessions count as running programs: their rows are never stale here.
    RecordLocks locks1{system, [](int) { return true; }};
    RecordLocks locks2{other, [](int) { return true; }};
    Tgl01_dm dm{installation.companyConnection(1), locks1, 1, "ADMIN"};
    Tgl01_dm second{installation.companyConnection(1), locks2, 2, "CLERK"};

    void SetUp() override {
        dm.open();
        second.open();
    }
    int lockCount() { return system.scalar("SELECT COUNT(*) FROM Locks").toInt(); }
};

} // namespace

TEST_F(ChartMaintenance, AnAccountIsAddedAndEditedUnderItsLock) {
    dm.startInsert("Asset");
    Dataset& glm = dm.glm();
    // A refused save leaves the insert open, so the missing values are supplied one after the
    // other on the same row. The argument is the currency number, as the stored 2 confirms below.
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::NoNumber);
    glm.setValue("Glm_account", 1015);
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::NoDescription);
    glm.setValue("Glm_description", "Petty cash");
    EXPECT_EQ(dm.save(2), Tgl01_dm::SaveOutcome::Saved);
    EXPECT_EQ(glm.field("Glm_account").asInteger(), 1015);
    Connection company(installation.companyConnection(1));
    EXPECT_EQ(company.scalar("SELECT Glm_currency FROM glm WHERE Glm_account = 1015").toInt(), 2);
    EXPECT_EQ(company.scalar("SELECT Glm_type FROM glm WHERE Glm_account = 1015").toString(),
              "Asset");
    EXPECT_TRUE(Currency::fromVariant(
                    company.scalar("SELECT Glm_budget7 FROM glm WHERE Glm_account = 1015"))
                    .isZero());
    EXPECT_TRUE(company.scalar("SELECT Glm_budget7 FROM glm WHERE Glm_account = 1015").isValid());

    // The first session edits; the second is told who holds the account.
    ASSERT_FALSE(dm.startEdit());
    EXPECT_EQ(lockCount(), 1);
    // The second session read its rows before 1015 existed, so it refreshes before locateAccount
    // is expected to find the account.
    second.glm().refresh();
    ASSERT_TRUE(second.locateAccount(1015));
    EXPECT_EQ(second.startEdit(), std::optional<QString>("ADMIN"));
    EXPECT_EQ(second.glm().state(), Dataset::State::Browse);
    QString holder;
    EXPECT_EQ(second.deleteCurrent(&holder), Tgl01_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "ADMIN");
    glm.setValue("Glm_description", "Petty cash box");
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::Saved);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_FALSE(second.startEdit());
    second.cancelEdit();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(company.scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1015").toString(),
              "Petty cash box");

    // Closing the screen removes its lock rows.
    ASSERT_FALSE(dm.startEdit());
    dm.close();
    EXPECT_EQ(lockCount(), 0);
}

TEST_F(ChartMaintenance, AccountsInUseAreNotDeleted) {
    Connection company(installation.companyConnection(1));
    JournalEntry e;
    e.journal = Journal::General;
    e.period = 3;
    e.reference = "J1";
    e.date = QDate(2026, 3, 3);
    e.lines = {{1020, *Currency::parse("5"), Currency(), "", std::nullopt, false},
               {1040, Currency(), *Currency::parse("5"), "", std::nullopt, false}};
    // post writes the lines to both jgld and gla. The deletion that follows strikes gla only, so
    // 1040 is kept by its jgld line alone.
    JournalWriter(company).post(e);
    // A journal line with no ledger line (as after a purge) still keeps its account.
    company.exec("DELETE FROM gla WHERE Gla_accnt = 1040");
    // One cent in Glm_current14, the opening balance, is enough to keep an account that this entry
    // does not use.
    company.exec("UPDATE glm SET Glm_current14 = 0.01 WHERE Glm_account = 1200");
    dm.glm().refresh();

    struct Case {
        int account;
        Tgl01_dm::DeleteOutcome outcome;
    };
    for (const Case& c : {Case{1020, Tgl01_dm::DeleteOutcome::HasLines},
                          Case{1040, Tgl01_dm::DeleteOutcome::HasLines},
                          Case{1200, Tgl01_dm::DeleteOutcome::HasOpeningBalance},
                          Case{1000, Tgl01_dm::DeleteOutcome::Deleted}}) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(dm.locateAccount(c.account));
        EXPECT_EQ(dm.deleteCurrent(), c.outcome);
        EXPECT_EQ(dm.accountExists(c.account), c.outcome != Tgl01_dm::DeleteOutcome::Deleted);
    }
}

TEST_F(ChartMaintenance, TheCurrencyListKeepsTheCurrencyNumbers) {
    Connection company(installation.companyConnection(1));
    // Currencies 1 and 3 are left without a name and drop out of the list, which becomes home 0,
    // US dollar 2, Euro 4. Position and number part ways from the second entry on, so callers must
    // use the currency field. The module is opened again to work with the changed names.
    company.exec("UPDATE ctrl SET Ctrl_curr1_name = '', Ctrl_curr2_name = 'US dollar', "
                 "Ctrl_curr3_name = NULL, Ctrl_curr4_name = 'Euro'");
    dm.open();
    const auto list = dm.currencyChoices("Home");
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].currency, 0);
    EXPECT_EQ(list[1].text, "US dollar");
    EXPECT_EQ(list[1].currency, 2);
    EXPECT_EQ(list[2].currency, 4);
}

// Races a delete of account 1015 against a posting to it, 300 times. Exactly one side may win a
// round: either the account is deleted and the posting refused, or the line is posted and the
// delete answers HasLines.
TEST_F(ChartMaintenance, AnAccountDeletedWhileALineIsPostedToItLeavesNoOrphan) {
    Connection company(installation.companyConnection(1));
    const int account = 1015;
    std::mt19937 random(20);
    int deleted = 0, refusedDeletes = 0, refusedLines = 0;
    for (int round = 0; round < 300; ++round) {
        company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_currency) "
                     "VALUES (?, 'Petty cash', 'Asset', 0)",
                     {account});
        dm.glm().refresh();
        ASSERT_TRUE(dm.locateAccount(account));
        // Drawn here and not inside the thread, because the main thread also uses the generator
        // below and std::mt19937 is not protected against simultaneous use. The pause is 0, 1 or 2
        // milliseconds.
        const int pause = int(random() % 3);
        std::atomic<bool> posted{false};
        // Another workstation posts a line to the account, its transaction open a moment.
        std::thread poster([&] {
            // An exception leaving a thread function would end the whole test program, so a
            // refusal is caught here. posted turns true only after the commit, and a refused
            // posting leaves it false.
            try {
                Connection own(installation.companyConnection(1));
                JournalEntry e;
                e.journal = Journal::General;
                e.period = 3;
                e.reference = QStringLiteral("R%1").arg(round);
                e.date = QDate(2026, 3, 3);
                e.lines = {{account, *Currency::parse("5"), Currency(), "", std::nullopt, false},
                           {1040, Currency(), *Currency::parse("5"), "", std::nullopt, false}};
                Transaction t(own);
                JournalWriter(own).post(e);
                QThread::msleep(pause);
                t.commit();
                posted = true;
            } catch (const Error&) {
                // Refused: the account was gone.
            }
        });
        // A delay of 0 to 2999 microseconds lets the delete fall before, during or after the
        // poster's open transaction.
        QThread::usleep(random() % 3000);
        const Tgl01_dm::DeleteOutcome outcome = dm.deleteCurrent();
        poster.join();
        ASSERT_TRUE(outcome == Tgl01_dm::DeleteOutcome::Deleted ||
                    outcome == Tgl01_dm::DeleteOutcome::HasLines);
        if (outcome == Tgl01_dm::DeleteOutcome::Deleted)
            ++deleted;
        else
            ++refusedDeletes;
        if (!posted)
            ++refusedLines;
        // Never both: a line stays only with its account.
        ASSERT_NE(outcome == Tgl01_dm::DeleteOutcome::Deleted, posted.load()) << "round " << round;
        ASSERT_EQ(company
                      .scalar("SELECT COUNT(*) FROM jgld WHERE NOT EXISTS (SELECT 1 FROM glm "
                              "WHERE Glm_account = Jgld_account)")
                      .toInt(),
                  0)
            << "round " << round;
        // Next round on a clean account.
        if (posted)
            JournalWriter(company).remove(
                {3, Journal::General, QStringLiteral("R%1").arg(round), QDate(2026, 3, 3)});
        // Runs after the posted line has been removed, and finds nothing when the delete won. The
        // next round inserts 1015 again, so the number must be free.
        company.exec("DELETE FROM glm WHERE Glm_account = ?", {account});
    }
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    // How the rounds split depends on thread timing, so the counts are recorded with the test
    // results and not compared with fixed numbers.
    RecordProperty("deleted", deleted);
    RecordProperty("refusedDeletes", refusedDeletes);
    RecordProperty("refusedLines", refusedLines);
}
