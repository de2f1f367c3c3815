#pragma once

#include "foundation/connection.h"

#include <QString>
#include <memory>

namespace orvel {

// The session a running program holds. Exclusion rests on a lock that the operating system
// or the server drops when the process ends, however it ends:
//   SQLite      an open-file-description fcntl lock on "session-<n>.lock" in the folder of
//               the database files, held by a descriptor kept open for the whole session;
//   PostgreSQL  an advisory lock taken by a connection kept open for the whole session.
// The session row's Session_lock is set too, for display only: a killed program leaves it
// set, and the next program that finds the row's lock free takes it all the same.
class SessionHold {
public:
    ~SessionHold();
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

    // Takes the first row of table `session` (by Session_id) that no running program holds.
    // Returns nullptr when every row is held. Throws orvel::Error on a database or file error.
    static std::unique_ptr<SessionHold> acquire(Connection& system);

    int sessionId() const { return m_session; }
    // Lets the session go now (Session_lock cleared, lock dropped); the destructor does it
    // otherwise.
    void release();

private:
    SessionHold(Connection& system, int session, std::unique_ptr<SessionLock> lock)
        : m_system(&system), m_session(session), m_lock(std::move(lock)) {}

    Connection* m_system;
    int m_session;
    std::unique_ptr<SessionLock> m_lock;
};

// True when a running program (this one included) holds session `session` of the
// installation whose system database `system` reaches. Takes nothing.
bool isSessionHeld(Connection& system, int session);

// The engine work behind SqlDialect's session locks. The try functions return nullptr when
// another program holds the session; they throw orvel::Error on a database or file error.
std::unique_ptr<SessionLock> sqliteTryLockSession(Connection& system, int session);
bool sqliteSessionLocked(Connection& system, int session);
std::unique_ptr<SessionLock> pgTryLockSession(Connection& system, int session);
bool pgSessionLocked(Connection& system, int session);

} // namespace orvel
