#pragma once

#include "foundation/locks.h"
#include "inventory/stockrow.h"

#include <QDate>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// The checks of the count screens' boxes: a store number of ivmag; a typed text that begins a
// line code of the product file (by character code); the first store (0 with none).
bool storeNumberExists(Connection& company, int store);
bool lineCodeBegun(Connection& company, const QString& text);
int firstStoreNumber(Connection& company);

// What the count update works on: one store (0: every store), line codes and bins by character
// code (bounds included, empty = open), and optionally the movements posted since the count.
struct CountUpdateOptions {
    int store = 0;
    QString fromLine, toLine;
    QString fromBin, toBin;
    bool considerTransactions = false;
    QDate fromDate; // the day of the count
    QDate today;    // the date of a layer priced by the count (invalid: the current date)
};

struct CountUpdateResult {
    int rows = 0;    // stock rows written and queued
    int changed = 0; // of which their layers changed
};

// The physical count update: replaces the book quantity of each stock row by its count
// (`Ivinv_physical1`). Kits are passed over; movements since the count are those of the stock
// row's own store, a sale (code 2) lowering the sum and a core or cylinder line (codes 5, 7, 8)
// left out, as they move no layers. The products' lock rows are waited out first; then every
// row is read for update, written and queued for the remote copy in one transaction, so a
// failure leaves every row as it was.
class CountUpdate {
public:
    CountUpdate(Connection& company, RecordLocks& locks, int language);

    // The count entry's hold on the stock table ("ivinv" "."), when a session has it open.
    std::optional<LockRow> countEntryOpen();
    // Refused (the holder returned, nothing written) while a count entry is open. A database
    // error or a product lock not released in time throws orvel::Error with nothing written.
    // `progress` gets (rows done, rows in all).
    std::optional<LockRow> run(const CountUpdateOptions& options,
                               CountUpdateResult* result = nullptr,
                               const std::function<void(int, int)>& progress = {},
                               std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));

private:
    Connection& m_company;
    RecordLocks& m_locks;
    int m_language;
};

} // namespace orvel::inventory
