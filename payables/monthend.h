#pragma once

#include <QDate>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::payables {

struct PayableMonthEndResult {
    int removedItems = 0;   // open items removed from cap (copied to caph when history is kept)
    int suppliers = 0;      // suppliers whose month purchases were set to 0
    int period = 0;         // the payables period after the run
    bool endOfYear = false; // the period was already the last one: it stayed, the year end is due
};

// The payables end of month: removes from the open items every invoice whose rows dated up to
// `upTo` add up to nothing (copying each row to caph when the company keeps payables history),
// sets every supplier's purchases of the month to 0, queues the "ap11eom" marker for the remote
// copy and moves the payables period one on, never past the last period of the year. All of it
// in one transaction: a failure (an orvel::Error) leaves the open items, the suppliers, the queue
// and the period as they were.
class PayableMonthEnd {
public:
    explicit PayableMonthEnd(Connection& company);

    // `period`: the payables period the user closes (read when the screen opened); another
    // workstation's month end of it done meanwhile refuses this one (orvel::Error), nothing
    // changed.
    PayableMonthEndResult run(const QDate& upTo, std::optional<int> period = std::nullopt,
                              int language = 1);

private:
    Connection& m_company;
};

} // namespace orvel::payables
