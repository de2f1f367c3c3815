#pragma once

// A table of refused postings, for the tests of every posting that answers with a refusal
// (a message line or a text of its own, where the focus goes, and the line at fault).
#include <gtest/gtest.h>
#include <optional>

namespace orvel::test {

// One case: its name, what is posted, the message line of the refusal (-1: a text of its
// own), where the focus goes and the line or row at fault (-1: none).
template <class Entry, class Focus> struct RefusalCase {
    const char* name;
    Entry entry;
    int line;
    Focus focus;
    int atLine;
};

// Expects the refusal the case names; `atLine` is the refusal's member that holds the line or
// row at fault.
template <class Refusal, class Entry, class Focus>
void expectRefusal(const std::optional<Refusal>& refusal, const RefusalCase<Entry, Focus>& c,
                   int Refusal::*atLine) {
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, c.line);
    EXPECT_EQ(refusal->focus, c.focus);
    EXPECT_EQ((*refusal).*atLine, c.atLine);
}

} // namespace orvel::test
