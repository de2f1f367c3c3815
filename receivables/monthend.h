#pragma once

#include <QDate>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

struct MonthEndResult {
    int settledInvoices = 0; // invoice groups removed from the open items
    int removedItems = 0;    // open items removed (copied to carh when history is kept)
    int period = 0;          // Ctrl_ar_period after the run
};

// The receivable end of month, in one transaction on `company`: every invoice group of a client
// whose items dated up to `upTo` (or undated) add up to less than one cent either way
// (isSettled) leaves car, copied to carh first when Ctrl_ar_histo is set; items dated after
// `upTo` stay, and so does every group of another balance. A settled interest charge the client
// paid part of stays while the client still owes an interest-bearing item due before the
// charge's date: the next charge takes off what it kept, so no day is charged twice. Each
// removed group is queued for the
// remote copy ("car", client "," invoice, deleted). The month's sales of every client and every
// salesrep go to 0 (queued as "ar11eom" markers of cli and slsm), and Ctrl_ar_period moves one
// on unless it has reached Ctrl_periods. A client's balance keeps equal to the sum of its open
// items: a group that is settled by less than a cent takes its remainder off the balance. A
// database error throws orvel::Error and leaves everything as it was.
// `period`: the receivable period the user closes (read when the screen opened); another
// workstation's month end of it done meanwhile refuses this one (orvel::Error), nothing changed.
MonthEndResult runMonthEnd(Connection& company, const QDate& upTo,
                           std::optional<int> period = std::nullopt, int language = 1);

} // namespace orvel::receivables
