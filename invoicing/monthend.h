#pragma once

#include <QDate>
#include <functional>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

struct InvoicingMonthEndResult {
    int moved = 0;    // invoices moved into the history
    int lines = 0;    // their lines
    int heldBack = 0; // dated up to the day but left for the batch update
    int coreRowsDropped = 0;
    int period = 0; // Ctrl_fa_period after the run
};

// The invoicing end of month, in one transaction on `company`:
// - Ctrl_fa_period moves one on, never past Ctrl_periods (whether or not anything moves);
// - every current invoice (type "1") dated up to `upTo`, or without date, moves into the
//   history: its header into fahdra and its lines into fadeta, column for column as stored
//   (the history lines numbered anew by the database), then leaves fahdr and fadet. Under a
//   batch-update mode (Ctrl_UpdateType not 0) an invoice whose Fahdr_Updated is false waits
//   for the batch update and stays. Orders, quotes and recurring documents never move;
// - the core-bank row (facore) of a moved line's client and product is dropped when the
//   client returned at least as many cores as were sold;
// - each moved invoice is queued for the remote copy ("fahdr", its number, deleted).
// `progress` hears (invoices done, invoices selected). A database error throws and leaves
// everything as it was, the period included. `period`: the invoicing period the user closes
// (read when the screen opened); another workstation's month end of it done meanwhile refuses
// this one (orvel::Error), nothing changed.
InvoicingMonthEndResult runInvoicingMonthEnd(Connection& company, const QDate& upTo,
                                             const std::function<void(int, int)>& progress = {},
                                             std::optional<int> period = std::nullopt,
                                             int language = 1);

} // namespace orvel::invoicing
