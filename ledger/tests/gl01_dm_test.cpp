/*
 * Exercises the chart of accounts screen's data module with two sessions on one company, ADMIN and
 * CLERK, each with the locks of its own workstation. The tests follow an account through insert,
 * edit and delete, and check results through a separate connection, so they see what reached the
 * database. Locks are followed by counting the rows of the Locks table. The last test races a
 * delete against a journal posting over many rounds, with two counters keeping the threads in
 * step.
 */
#include "foundation/connection.h"
#include "ledger/gl01_dm.h"
#include "ledger/journalwriter.h"
#include "ledger/tests/chartcases.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/workstation.h"

#include <QDate>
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
    // Must come first: the workstations and both sessions are built from it, and each session
    // takes the locks of a workstation declared above it.
    test::Installation installation;
    // Both sessions count as running programs: their rows are never stale here.
    test::Workstation one{installation}, two{installation};
    Tgl01_dm dm{installation.companyConnection(1), one.locks, 1, "ADMIN"};
    Tgl01_dm second{installation.companyConnection(1), two.locks, 2, "CLERK"};

    void SetUp() override {
        dm.open();
        second.open();
    }
    // Counts the lock rows of both sessions alike, so 0 means that nobody holds anything.
    int lockCount() { return one.system.scalar("SELECT COUNT(*) FROM Locks").toInt(); }
};

} // namespace

TEST_F(ChartMaintenance, AnAccountIsAddedAndEditedUnderItsLock) {
    dm.startInsert("Asset");
    Dataset& glm = dm.glm();
    // A refused save leaves the insert open: the missing values are filled in one by one and the
    // save tried again. The number is asked for before the description.
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::NoNumber);
    glm.setValue("Glm_account", 1015);
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::NoDescription);
    glm.setValue("Glm_description", "Petty cash");
    // The argument ends up as the account's currency, checked as 2 just below.
    EXPECT_EQ(dm.save(2), Tgl01_dm::SaveOutcome::Saved);
    EXPECT_EQ(glm.field("Glm_account").asInteger(), 1015);
    Connection company(installation.companyConnection(1));
    EXPECT_EQ(company.scalar("SELECT Glm_currency FROM glm WHERE Glm_account = 1015").toInt(), 2);
    EXPECT_EQ(company.scalar("SELECT Glm_type FROM glm WHERE Glm_account = 1015").toString(),
              "Asset");
    EXPECT_TRUE(Currency::fromVariant(
                    company.scalar("SELECT Glm_budget7 FROM glm WHERE Glm_account = 1015"))
                    .isZero());
    // Makes sure the query gave a value at all, not merely something that converts to zero.
    EXPECT_TRUE(company.scalar("SELECT Glm_budget7 FROM glm WHERE Glm_account = 1015").isValid());
    // The row says who saved it and when.
    EXPECT_EQ(company.scalar("SELECT Glm_user FROM glm WHERE Glm_account = 1015").toString(),
              "ADMIN");
    EXPECT_EQ(company.scalar("SELECT Glm_stamp FROM glm WHERE Glm_account = 1015").toDate(),
              QDate::currentDate());

    // The first session edits; the second is told who holds the account.
    ASSERT_FALSE(dm.startEdit());
    EXPECT_EQ(lockCount(), 1);
    // The second session opened its data before 1015 was added and must read it again to find it.
    second.glm().refresh();
    ASSERT_TRUE(second.locateAccount(1015));
    EXPECT_EQ(second.startEdit(), std::optional<QString>("ADMIN"));
    EXPECT_EQ(second.glm().state(), Dataset::State::Browse);
    QString holder;
    // Deleting respects the same lock as editing, and passes the holder's name back through the
    // pointer.
    EXPECT_EQ(second.deleteCurrent(&holder), Tgl01_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "ADMIN");
    glm.setValue("Glm_description", "Petty cash box");
    EXPECT_EQ(dm.save(0), Tgl01_dm::SaveOutcome::Saved);
    // Saving releases the lock, which lets the second session begin its edit; cancelling that edit
    // releases it in turn.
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
    test::putAccountsInUse(company);
    // The rows were changed through another connection after the session had opened, so they are
    // read again.
    dm.glm().refresh();

    struct Case {
        int account;
        Tgl01_dm::DeleteOutcome outcome;
    };
    // 1020 still has its ledger line while 1040 has only the journal line, yet both must be
    // refused for the same reason. The opening balance of 1200 is a single cent, so even the
    // smallest amount counts.
    for (const Case& c : {Case{1020, Tgl01_dm::DeleteOutcome::HasLines},
                          Case{1040, Tgl01_dm::DeleteOutcome::HasLines},
                          Case{1200, Tgl01_dm::DeleteOutcome::HasOpeningBalance},
                          Case{1000, Tgl01_dm::DeleteOutcome::Deleted}}) {
        SCOPED_TRACE(c.account);
        ASSERT_TRUE(dm.locateAccount(c.account));
        EXPECT_EQ(dm.deleteCurrent(), c.outcome);
        // A refused delete must leave the account in place; only 1000 may be gone afterwards.
        EXPECT_EQ(dm.accountExists(c.account), c.outcome != Tgl01_dm::DeleteOutcome::Deleted);
    }
}

TEST_F(ChartMaintenance, TheCurrencyListKeepsTheCurrencyNumbers) {
    Connection company(installation.companyConnection(1));
    company.exec("UPDATE ctrl SET Ctrl_curr1_name = '', Ctrl_curr2_name = 'US dollar', "
                 "Ctrl_curr3_name = NULL, Ctrl_curr4_name = 'Euro'");
    // Opened again because SetUp opened the session before the currency names changed.
    dm.open();
    const auto list = dm.currencyChoices("Home");
    // The home currency comes first as 0. Currencies 1 and 3, with an empty and a NULL name, are
    // left out, while 2 and 4 keep their numbers and are not renumbered by list position.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].currency, 0);
    EXPECT_EQ(list[1].text, "US dollar");
    EXPECT_EQ(list[1].currency, 2);
    EXPECT_EQ(list[2].currency, 4);
}

TEST_F(ChartMaintenance, AnAccountDeletedWhileALineIsPostedToItLeavesNoOrphan) {
    Connection company(installation.companyConnection(1));
    constexpr int Rounds = 300;
    const int account = 1015;
    const QDate day(2026, 3, 3);
    auto reference = [](int round) { return QStringLiteral("R%1").arg(round); };
    // The fixed seed gives the same delays on each run, though not the same thread timing. Both
    // sides start 0 to 1999 microseconds into the round, and the poster holds its transaction open
    // for 0 to 2 ms.
    std::mt19937 random(20);
    std::vector<int> posterDelay(Rounds), deleterDelay(Rounds), holdOpen(Rounds);
    for (int i = 0; i < Rounds; ++i) {
        posterDelay[i] = int(random() % 2000);
        deleterDelay[i] = int(random() % 2000);
        holdOpen[i] = int(random() % 3);
    }
    // The main thread sets go to round + 1 to start a round, and the poster sets done to round + 1
    // to end it: round 0 starts when go becomes 1. Each posted entry is written before done is set
    // and read only after it, so it needs no lock.
    std::atomic<int> go{0}, done{0};
    std::vector<char> posted(Rounds, 0);
    // Another workstation posts a line to the account in each round, its transaction open a
    // moment after the line is written.
    std::thread poster([&] {
        Connection own(installation.companyConnection(1));
        JournalWriter writer(own);
        for (int round = 0; round < Rounds; ++round) {
            while (go.load() <= round)
                std::this_thread::yield();
            QThread::usleep(posterDelay[round]);
            try {
                JournalEntry e;
                e.journal = Journal::General;
                e.period = 3;
                e.reference = reference(round);
                e.date = day;
                e.lines = {{account, *Currency::parse("5"), Currency(), "", std::nullopt, false},
                           {1040, Currency(), *Currency::parse("5"), "", std::nullopt, false}};
                Transaction t(own);
                writer.post(e);
                QThread::msleep(holdOpen[round]);
                t.commit();
                // Set only once the commit has succeeded, so a refused or failed posting stays at
                // 0.
                posted[round] = 1;
            } catch (const Error&) {
                // Refused: the account was gone.
            }
            // Outside the try block, so a refused posting also ends its round; otherwise the main
            // thread would wait forever.
            done = round + 1;
        }
    });
    int deleted = 0;
    for (int round = 0; round < Rounds; ++round) {
        company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_currency) "
                     "VALUES (?, 'Petty cash', 'Asset', 0)",
                     {account});
        dm.glm().refresh();
        ASSERT_TRUE(dm.locateAccount(account));
        // The session already stands on the account before the poster is let go, so only the
        // delete itself is raced.
        go = round + 1;
        QThread::usleep(deleterDelay[round]);
        const Tgl01_dm::DeleteOutcome outcome = dm.deleteCurrent();
        while (done.load() <= round)
            std::this_thread::yield();
        EXPECT_TRUE(outcome == Tgl01_dm::DeleteOutcome::Deleted ||
                    outcome == Tgl01_dm::DeleteOutcome::HasLines);
        deleted += outcome == Tgl01_dm::DeleteOutcome::Deleted;
        // Either the delete or the line was refused, never neither: no line without account.
        EXPECT_NE(outcome == Tgl01_dm::DeleteOutcome::Deleted, posted[round] != 0)
            << "round " << round;
        EXPECT_EQ(company
                      .scalar("SELECT COUNT(*) FROM jgld WHERE NOT EXISTS (SELECT 1 FROM glm "
                              "WHERE Glm_account = Jgld_account)")
                      .toInt(),
                  0)
            << "round " << round;
        // Next round on a clean account.
        if (posted[round])
            JournalWriter(company).remove({3, Journal::General, reference(round), day});
        // Removes the account when the posting won, and does nothing when the delete did. The
        // insert at the top of the next round needs the number free.
        company.exec("DELETE FROM glm WHERE Glm_account = ?", {account});
        if (HasFailure()) {
            // Lets the poster run through its remaining rounds without waiting, so that the join
            // below can finish.
            go = Rounds;
            break;
        }
    }
    go = Rounds;
    poster.join();
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    // Both ways of losing the race happened.
    EXPECT_GT(deleted, 0);
    EXPECT_LT(deleted, Rounds);
    RecordProperty("deleted", deleted);
}
