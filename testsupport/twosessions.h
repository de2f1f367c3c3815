#pragma once

#include "platform/error.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <barrier>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace orvel::test {

// The rounds of a two-session test: `rounds`, or ORVEL_CONCURRENCY_ROUNDS when set (a longer
// hunt for a rare interleaving).
inline int concurrencyRounds(int rounds) {
    bool ok = false;
    const int set = qEnvironmentVariableIntValue("ORVEL_CONCURRENCY_ROUNDS", &ok);
    return ok && set > 0 ? set : rounds;
}

// What one side of a round did: nothing thrown, or the message of what it threw.
struct SideOutcome {
    std::optional<QString> refusal;
    bool done() const { return !refusal; }
};
using RoundOutcome = std::array<SideOutcome, 2>;

// What the sides of a round refused, one line each ("" when both were done): what a test that
// expects both postings to go through compares with "".
inline QString refusals(const RoundOutcome& outcome) {
    QString out;
    for (size_t side = 0; side < outcome.size(); ++side)
        if (outcome[side].refusal)
            out += QStringLiteral("side %1: %2\n").arg(side).arg(*outcome[side].refusal);
    return out;
}

// Two workstations at once: each side runs in a thread of its own on connections it opens
// there (`open(side)` runs in that thread and returns the side's step), and in every round both
// steps are released together by a barrier, after `prepare(round)` set the round up on the test's
// thread; `check(round, outcome)` then looks at the books with both sides at rest. A side's
// connections are made and closed in its own thread, as Qt's SQL drivers require.
//
//     test::TwoSessions::run(200, prepare,
//         [&](int side) {
//             auto db = std::make_shared<Connection>(installation.companyConnection(1));
//             return [db](int round) { ... post on *db ... };
//         },
//         [&](int round, const test::RoundOutcome& o) { EXPECT_TRUE(...); });
class TwoSessions {
public:
    using Step = std::function<void(int round)>;
    using Open = std::function<Step(int side)>;
    using Prepare = std::function<void(int round)>;
    using Check = std::function<void(int round, const RoundOutcome& outcome)>;

    static void run(int rounds, const Prepare& prepare, const Open& open, const Check& check) {
        std::barrier<> start(3), finish(3);
        RoundOutcome outcome;
        std::array<std::optional<QString>, 2> openFailure;
        auto side = [&](int s) {
            Step step;
            try {
                step = open(s);
            } catch (const std::exception& e) {
                openFailure[size_t(s)] = QString::fromUtf8(e.what());
            } catch (...) {
                openFailure[size_t(s)] = QStringLiteral("unknown failure");
            }
            for (int round = 0; round < rounds; ++round) {
                start.arrive_and_wait();
                SideOutcome result;
                if (!step) {
                    result.refusal = openFailure[size_t(s)];
                } else {
                    try {
                        step(round);
                    } catch (const Error& e) {
                        result.refusal = e.message();
                    } catch (const std::exception& e) {
                        result.refusal = QString::fromUtf8(e.what());
                    } catch (...) {
                        result.refusal = QStringLiteral("unknown failure");
                    }
                }
                outcome[size_t(s)] = result;
                finish.arrive_and_wait();
            }
            // The step and the connections it holds go in this thread.
            step = {};
        };
        std::thread first(side, 0), second(side, 1);
        for (int round = 0; round < rounds; ++round) {
            std::exception_ptr failure;
            try {
                prepare(round);
            } catch (...) {
                failure = std::current_exception();
            }
            start.arrive_and_wait();
            finish.arrive_and_wait();
            if (!failure) {
                try {
                    check(round, outcome);
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (failure) {
                // The sides wait at the barriers of the remaining rounds: let them through
                // (their steps run on whatever state there is) and end them before throwing.
                for (int r = round + 1; r < rounds; ++r) {
                    start.arrive_and_wait();
                    finish.arrive_and_wait();
                }
                first.join();
                second.join();
                std::rethrow_exception(failure);
            }
        }
        first.join();
        second.join();
    }
};

} // namespace orvel::test
