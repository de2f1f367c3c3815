#pragma once

// Two workstations posting documents of one partner at once, for the document postings of
// both ledgers.
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "testsupport/installation.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace orvel::test {

// Posts a document numbered `invoice` of `amount` dated `date`; returns the message line of a
// refusal, nothing when it was posted.
using TwinPoster = std::function<std::optional<int>(const QString& invoice, const char* amount,
                                                    const QDate& date)>;

// Two workstations (sessions 1 and 2), each in a thread of its own with its own connections,
// post `rounds` times: a document "<prefix>-<round>" dated `day` (session 1: prefix "A" of 100,
// session 2: "B" of 50), then the same new number "T-<round>" of 1 dated March 10th 2026 plus
// the session, so that only one of them may get it. `open(session, locks)` runs in the
// workstation's thread and returns its poster, opened on a company connection of its own.
// Returns how many twins were refused; each refusal must be `takenLine`.
inline int postTwinsFromTwoWorkstations(Installation& installation, int rounds, const QDate& day,
                                        int takenLine,
                                        const std::function<TwinPoster(int, RecordLocks&)>& open) {
    std::atomic<int> refusedTwins{0};
    auto workstation = [&](int session, const char* amount, const char* prefix) {
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        const TwinPoster post = open(session, ownLocks);
        for (int i = 0; i < rounds; ++i) {
            const QString invoice = QStringLiteral("%1-%2").arg(QString::fromLatin1(prefix)).arg(i);
            ASSERT_FALSE(post(invoice, amount, day));
            if (const std::optional<int> refused =
                    post(QStringLiteral("T-%1").arg(i), "1", QDate(2026, 3, 10 + session))) {
                EXPECT_EQ(*refused, takenLine);
                ++refusedTwins;
            }
        }
    };
    std::thread a(workstation, 1, "100", "A");
    std::thread b(workstation, 2, "50", "B");
    a.join();
    b.join();
    return refusedTwins.load();
}

} // namespace orvel::test
