#pragma once

#include "foundation/locks.h"

#include <QDate>
#include <chrono>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

struct MonthEndResult {
    int stockRows = 0;     // stock rows reset
    int purgedHistory = 0; // history lines deleted
};

// The inventory end of month: purges the company's movement tables (base batch tables and the
// history, headers and lines) up to and including a date, zeroes the month counters of every
// stock row, sets its opening quantity (`Ivinv_mth_start_qty`) to the layer total and moves the
// monthly sold history one month on (bucket 12 dropped, bucket 0 emptied), then queues one
// "iv12eom" marker for the remote copy in place of every row. Refused while an adjustment
// screen is open anywhere; waits until no product is held locked; all of it in one
// transaction, so a failure leaves the history and every stock row as they were.
// Each run adds one to the count of month ends of the inventory control row
// (`Ivctrl_eom_count`), taken first inside the transaction: a run told the count it was
// started on (what `monthsClosed()` read when the screen opened) is refused when another
// workstation closed a month since, so two workstations at once close the month once.
class MonthEnd {
public:
    MonthEnd(Connection& company, RecordLocks& locks, int language);

    // The adjustment screen's hold on the history ("ivtrxhh" "."), when a session has it open.
    std::optional<LockRow> adjustmentsOpen();
    // How many inventory month ends the company has run (0 before the first).
    int monthsClosed();
    // The holder when refused (nothing changed). A database error, a product lock not
    // released within `lockTimeout`, or a count of month ends no longer `monthsClosed` (when
    // given) throws orvel::Error with nothing changed.
    std::optional<LockRow> run(const QDate& upTo, MonthEndResult* result = nullptr,
                               std::chrono::milliseconds lockTimeout = std::chrono::seconds(30),
                               std::optional<int> monthsClosed = std::nullopt);

private:
    // The count of month ends, held until the transaction ends.
    int takeMonthsClosed(std::optional<int> expected);

    Connection& m_company;
    RecordLocks& m_locks;
    int m_language;
};

} // namespace orvel::inventory
