#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

class LocksTest : public ::testing::Test {
protected:
    LocksTest()
        : system(inst.systemConnection()),
          locks(system, [this](int s) { return dead.count(s) == 0; }) {}
    int count(const QString& where = "1 = 1") {
        return system.scalar("SELECT COUNT(*) FROM Locks WHERE " + where).toInt();
    }
    test::Installation inst;
    Connection system;
    std::set<int> dead; // sessions no running program holds
    RecordLocks locks;
};

} // namespace

TEST_F(LocksTest, RacingConnectionsLetExactlyOneHolderIn) {
    for (int round = 0; round < 5; ++round) {
        const QString key = QString("C%1").arg(round);
        std::atomic<int> ready{0};
        bool won[2] = {false, false};
        QString seen[2];
        auto contender = [&](int i) {
            Connection own(inst.systemConnection());
            own.open();
            RecordLocks mine(own, [](int) { return true; });
            ++ready;
            while (ready < 2) {
            }
            won[i] = mine.LockRecord("cli", key, "ar01", 10 + i, i == 0 ? "ANN" : "BOB");
            if (!won[i])
                seen[i] = mine.current().user;
        };
        std::thread a(contender, 0), b(contender, 1);
        a.join();
        b.join();
        ASSERT_NE(won[0], won[1]) << "round " << round;
        const int loser = won[0] ? 1 : 0;
        EXPECT_EQ(seen[loser], loser == 0 ? "BOB" : "ANN");
        EXPECT_EQ(count(QString("Lck_key = '%1'").arg(key)), 1);
    }
}

TEST_F(LocksTest, OwnSessionBlocksAndTheHolderIsNamed) {
    ASSERT_TRUE(locks.LockRecord("cli", "O'BRIEN", "ar01", 1, "BOB"));
    // The same session in another screen, and the key in another case, are refused too.
    EXPECT_FALSE(locks.LockRecord("cli", "o'brien", "fa02", 1, "BOB"));
    EXPECT_EQ(locks.current().user, "BOB");
    EXPECT_EQ(locks.current().app, "ar01");
    const auto holder = locks.IsRecordLocked("cli", "O'BRIEN");
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->session, 1);
    EXPECT_EQ(lockHolderText(holder->user, 1), "User: BOB");
    EXPECT_EQ(lockHolderText(holder->user, 2), "Usager: BOB");
    // Another table or key is free.
    EXPECT_TRUE(locks.LockRecord("sup", "O'BRIEN", "ap01", 2, "ANN"));
    EXPECT_FALSE(locks.IsRecordLocked("cli", "OBRIEN").has_value());
}

TEST_F(LocksTest, UnlockingTouchesOnlyItsOwnRows) {
    ASSERT_TRUE(locks.LockRecord("cli", "A", "ar01", 1, "BOB"));
    ASSERT_TRUE(locks.LockRecord("cli", "B", "ar01", 1, "BOB"));
    ASSERT_TRUE(locks.LockRecord("ivtrxhh", ".", "iv02", 1, "BOB"));
    ASSERT_TRUE(locks.LockRecord("cli", "C", "ar01", 2, "ANN"));
    ASSERT_TRUE(locks.LockRecord("sup", "D", "ap01", 3, "BOB"));

    locks.UnlockRecord("cli", "C", 1); // not ours: stays
    EXPECT_EQ(count(), 5);
    // Closing the ar01 screen of session 1.
    locks.UnlockAppSession("ar01", 1);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("Lck_app = 'iv02'"), 1);
    EXPECT_EQ(count("Lck_session = 2"), 1);
    // Login or exit of BOB: BOB's rows that no running program holds; the rows of BOB's
    // sessions still running on other workstations stay.
    dead.insert(3);
    locks.UnlockUserRecords("BOB");
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(count("Lck_user = 'ANN'"), 1);
    EXPECT_EQ(count("Lck_user = 'BOB' AND Lck_session = 1"), 1);
}

TEST_F(LocksTest, AUserAtTwoWorkstationsKeepsTheOtherSessionsLocks) {
    RecordLocks real(system); // asks the session lock files / the server
    auto first = SessionHold::acquire(system);
    auto second = SessionHold::acquire(system);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(real.LockRecord("cli", "A", "ar01", first->sessionId(), "ADMIN"));
    ASSERT_TRUE(real.LockRecord("cli", "B", "ar01", second->sessionId(), "ADMIN"));
    ASSERT_TRUE(real.LockRecord("cli", "C", "ar01", 49, "ADMIN")); // left by a killed program
    // The first workstation exits: its own rows and the user's stale ones go.
    real.UnlockUserRecords("ADMIN");
    real.UnlockSession(first->sessionId());
    first.reset();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(real.IsRecordLocked("cli", "B").has_value());
}

TEST_F(LocksTest, ASessionTakenAgainWhileFoundStaleKeepsItsNewLocks) {
    // Session 1 is stale; while the program decides so, another program takes number 1 and
    // locks a row under it. The delete of the stale rows must leave that row.
    Connection other(inst.systemConnection());
    std::unique_ptr<SessionHold> newcomer;
    RecordLocks racing(system, [&](int session) {
        if (!newcomer) {
            newcomer = SessionHold::acquire(other);
            EXPECT_EQ(newcomer->sessionId(), session);
            RecordLocks(other).LockRecord("cli", "NEW", "ar01", session, "ANN");
        }
        return false;
    });
    system.exec("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, Lck_user) "
                "VALUES ('cli', 'OLD', 'ar01', 1, 'BOB')");
    racing.RemoveStaleLocks();
    EXPECT_EQ(count("Lck_key = 'NEW'"), 1);
    // The same when the stale row is found by a test of its key.
    newcomer.reset();
    system.exec("DELETE FROM Locks");
    system.exec("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, Lck_user) "
                "VALUES ('cli', 'OLD', 'ar01', 1, 'BOB')");
    EXPECT_TRUE(racing.IsRecordLocked("cli", "OLD").has_value());
    EXPECT_EQ(count("Lck_key = 'NEW'"), 1);
}

TEST_F(LocksTest, ALockFileThatCannotBeReadCountsAsHeld) {
    EXPECT_FALSE(isSessionHeld(system, 7)); // never taken
    if (test::onPostgres())
        return; // the server answers for its advisory locks
    // A lock file this program cannot open (here a link to itself) may belong to a running
    // program of another account: its session is not free, and its rows are not stale.
    const QString file = QDir(system.parsed().dataSource()).filePath("session-7.lock");
    ASSERT_TRUE(QFile::link(file, file));
    EXPECT_TRUE(isSessionHeld(system, 7));
    RecordLocks real(system);
    ASSERT_TRUE(real.LockRecord("cli", "A", "ar01", 7, "ANN"));
    EXPECT_EQ(real.RemoveStaleLocks(), 0);
    EXPECT_TRUE(real.IsRecordLocked("cli", "A").has_value());
}

TEST_F(LocksTest, RowsOfSessionsNobodyHoldsAreStale) {
    ASSERT_TRUE(locks.LockRecord("cli", "A", "ar01", 7, "BOB"));
    ASSERT_TRUE(locks.LockRecord("cli", "B", "ar01", 7, "BOB"));
    ASSERT_TRUE(locks.LockRecord("cli", "C", "ar01", 8, "ANN"));
    dead.insert(7);
    // Found stale when tested, and taken over.
    EXPECT_FALSE(locks.IsRecordLocked("cli", "A").has_value());
    EXPECT_TRUE(locks.LockRecord("cli", "B", "ar01", 9, "CAL"));
    EXPECT_EQ(locks.RemoveStaleLocks(), 0);
    dead.insert(8);
    EXPECT_EQ(locks.RemoveStaleLocks(), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count("Lck_user = 'CAL'"), 1);
}

TEST_F(LocksTest, TheSessionLockDecidesWhatIsStale) {
    RecordLocks real(system); // asks the session lock files / the server
    auto hold = SessionHold::acquire(system);
    ASSERT_TRUE(hold);
    ASSERT_TRUE(real.LockRecord("cli", "A", "ar01", hold->sessionId(), "BOB"));
    ASSERT_TRUE(real.LockRecord("cli", "B", "ar01", 49, "ANN"));
    EXPECT_EQ(real.RemoveStaleLocks(), 1); // nobody holds session 49
    EXPECT_TRUE(real.IsRecordLocked("cli", "A").has_value());
    hold.reset();
    EXPECT_FALSE(real.IsRecordLocked("cli", "A").has_value());
}

TEST_F(LocksTest, WaitingPausesAndGivesUpWithAMessage) {
    ScriptedMessagesGuard messages;
    ASSERT_TRUE(locks.LockRecord("ivprod", "01ABC", "iv01", 1, "BOB"));
    QElapsedTimer t;
    t.start();
    QString refusal;
    try {
        locks.WaitRecordUnlocked("ivprod", "01ABC", 2, std::chrono::milliseconds(400),
                                 std::chrono::milliseconds(50));
    } catch (const Error& e) {
        refusal = e.message();
    }
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(refusal.contains("BOB")) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains("utilisée")) << refusal.toStdString();
    EXPECT_TRUE(messages->texts().isEmpty()); // the caller's screen shows it

    // Released while waiting (the event loop keeps running during the wait).
    QTimer::singleShot(150, [&] { locks.UnlockRecord("ivprod", "01ABC", 1); });
    t.restart();
    EXPECT_NO_THROW(locks.WaitRecordUnlocked("ivprod", "01ABC", 1, std::chrono::seconds(10),
                                             std::chrono::milliseconds(50)));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(messages->texts().isEmpty());
}

// Several waits after one read of their lock rows: each held key is waited for in its turn (a
// product's key in another case too, a stale row removed instead), a key of another product
// is not; once a wait has waited, the waits after it read their rows again.
TEST_F(LocksTest, WaitsInTurnAfterOneReadOfTheirRows) {
    ScriptedMessagesGuard messages;
    const QList<RecordLocks::Wait> waits{{"ivprod", {"01ABC", "01DEF"}},
                                          {"slsm", {"S1"}, true},
                                          {"cli", {"C1"}, true}};
    struct Case {
        QString table, key;
        int session;
        bool waited;
    };
    const QList<Case> cases{{"", "", 1, false},          {"ivprod", "01abc", 1, true},
                            {"ivprod", "01XYZ", 1, false}, {"slsm", "S1", 1, true},
                            {"slsm", "S2", 1, false},      {"cli", "c1", 1, true},
                            {"cli", "C1", 77, false}};     // session 77 is gone: stale
    dead.insert(77);
    for (const Case& c : cases) {
        if (!c.table.isEmpty()) {
            ASSERT_TRUE(locks.LockRecord(c.table, c.key, "x01", c.session, "BOB"));
        }
        QString refusal;
        try {
            locks.WaitUnlocked(waits, 1, std::chrono::milliseconds(300));
        } catch (const Error& e) {
            refusal = e.message();
        }
        EXPECT_EQ(!refusal.isEmpty(), c.waited) << c.table.toStdString() << " " << c.key.toStdString();
        if (c.waited) {
            EXPECT_TRUE(refusal.contains("BOB")) << refusal.toStdString();
        }
        if (!c.table.isEmpty())
            locks.UnlockRecord(c.table, c.key, c.session);
    }
    EXPECT_EQ(count(), 0);

    // The product released after a while, the client taken meanwhile: the client's turn finds
    // it and waits until it goes too.
    ASSERT_TRUE(locks.LockRecord("ivprod", "01DEF", "iv01", 1, "BOB"));
    QTimer::singleShot(150, [&] {
        ASSERT_TRUE(locks.LockRecord("cli", "C1", "ar01", 2, "ANN"));
        locks.UnlockRecord("ivprod", "01DEF", 1);
    });
    QTimer::singleShot(900, [&] { locks.UnlockRecord("cli", "C1", 2); });
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(locks.WaitUnlocked(waits, 1, std::chrono::seconds(10)));
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_TRUE(messages->texts().isEmpty());
}
