#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The record-lock step of a master-file screen, kept behind one seam so that the screen
// takes the shared lock service without change once the shell provides it. The rows live in
// the system table Locks (table, key, option, session, user, stamp); a unique key on
// (table, key) makes taking a lock atomic between sessions.
struct RecordLockStep {
    // The user code of the lock row on (table, key), whoever holds it.
    std::function<std::optional<QString>(const QString& table, const QString& key)> lockedBy;
    // Inserts the lock row; false when another session took it first.
    std::function<bool(const QString& table, const QString& key, const QString& option)> lock;
    // Removes this session's row on (table, key).
    std::function<void(const QString& table, const QString& key)> unlock;
    // Removes every row of this option and session (when the screen closes).
    std::function<void(const QString& option)> unlockAppSession;
};

// The step on the Locks table of the system database, for session `session` and user `user`.
RecordLockStep systemTableLocks(Connection& system, int session, const QString& user);

} // namespace orvel::ledger
