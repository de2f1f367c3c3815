#pragma once

// What the tests of both undos share: an undo that must go through, and a table of refusals.
#include "ledger/postedundo.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace orvel::test {

// The result of an undo that is expected to go through (a failure of the test otherwise).
inline ledger::UndoResult
undoneAll(const std::variant<ledger::UndoRefusal, ledger::UndoResult>& o) {
    EXPECT_TRUE(std::holds_alternative<ledger::UndoResult>(o));
    return std::holds_alternative<ledger::UndoResult>(o) ? std::get<ledger::UndoResult>(o)
                                                         : ledger::UndoResult{};
}

// One refusal: what the case changes first, the row selected, the refusal expected and how the
// change is taken back for the next case.
struct UndoRefusalCase {
    const char* name;
    std::function<void()> arrange;
    std::function<ledger::UndoItem()> selected;
    ledger::UndoRefusal refusal;
    std::function<void()> restore;
};

// Runs the cases in order: each is refused as expected and `tables` (a reading of every table
// the undo could write) reads the same after it as before.
template <typename Cases, typename Changed>
void expectRefusals(ledger::PostedTransactionUndo& undo, const Cases& cases,
                    const std::function<QStringList()>& tables, Changed changed) {
    for (const UndoRefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const QStringList before = tables();
        const auto outcome = undo.undo(c.selected());
        ASSERT_TRUE(std::holds_alternative<ledger::UndoRefusal>(outcome));
        EXPECT_EQ(std::get<ledger::UndoRefusal>(outcome), c.refusal);
        EXPECT_EQ(changed(before, tables()), QStringList{});
        c.restore();
    }
}

} // namespace orvel::test
