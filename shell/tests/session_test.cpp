/*
 * Checks that each running program holds a session number of its own and that the number becomes
 * free when its holder ends. The first test starts real program processes and watches them from
 * outside through the system database; the second takes holds directly in this process until the
 * table has no free row.
 */
#include "foundation/connection.h"
#include "foundation/sessionlock.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;

namespace {

// Waits until session n is held (or free), at most 20 s.
bool waitHeld(Connection& system, int session, bool held) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // Polls because another process takes or loses the hold at a moment this test cannot
        // observe directly.
        if (isSessionHeld(system, session) == held)
            return true;
        QThread::msleep(50);
    }
    return false;
}

std::unique_ptr<QProcess> startOrvel(const test::Installation& inst) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(test::besideTestProgram(QStringLiteral(ORVEL_PROGRAM)), {inst.settingsPath()});
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
}

} // namespace

TEST(Sessions, RunningProgramsHoldDifferentSessionsAndAKilledOneFreesIts) {
    test::Installation inst;
    Connection system(inst.systemConnection());
    auto first = startOrvel(inst);
    // Waiting here before the second start makes the numbers predictable: the first program has 1,
    // so the second must take 2.
    ASSERT_TRUE(waitHeld(system, 1, true));
    auto second = startOrvel(inst);
    ASSERT_TRUE(waitHeld(system, 2, true));
    EXPECT_FALSE(isSessionHeld(system, 3));
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(10000);
    // SIGKILL leaves the program no chance to clean up, so the hold has to end with the process
    // itself.
    ASSERT_TRUE(waitHeld(system, 1, false));
    auto third = startOrvel(inst);
    EXPECT_TRUE(waitHeld(system, 1, true));
    EXPECT_TRUE(isSessionHeld(system, 2));
    for (auto* p : {second.get(), third.get()}) {
        p->kill();
        p->waitForFinished(10000);
    }
}

TEST(Sessions, WhenEveryRowIsHeldNoSessionIsGiven) {
    test::Installation inst;
    Connection system(inst.systemConnection());
    // Leaves rows 1 and 2, so the third acquire has nothing to take and returns null.
    system.exec("DELETE FROM session WHERE Session_id > 2");
    auto a = SessionHold::acquire(system);
    auto b = SessionHold::acquire(system);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->sessionId(), b->sessionId());
    EXPECT_EQ(SessionHold::acquire(system), nullptr);
    // The refused attempt must leave the marks of the two holders as they were.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM session WHERE Session_lock = 1").toInt(), 2);
    // Read before the reset, which destroys the hold and leaves the pointer null.
    const int freed = a->sessionId();
    a.reset();
    EXPECT_FALSE(isSessionHeld(system, freed));
    auto c = SessionHold::acquire(system);
    ASSERT_TRUE(c);
    // Only one row was free, so the new hold must reuse its number.
    EXPECT_EQ(c->sessionId(), freed);
}
