#pragma once

#include "foundation/connection.h"

#include <QString>
#include <memory>

namespace orvel {

// A lock of this process that the operating system or the server drops when the process
// ends, however it ends:
//   SQLite      an open-file-description fcntl lock on "<word>-<n>.lock" in the folder of
//               the database files, held by a descriptor kept open while the lock lasts;
//   PostgreSQL  an advisory lock (class, n) taken by a connection of its own kept open while
//               the lock lasts.
// SqlDialect::processLockHeld tests one from SQL.
struct ProcessLockKind {
    const char* word;
    qint64 advisoryClass;
};
inline constexpr ProcessLockKind SessionLock{"session", 0x4F52564C}; // "ORVL"
inline constexpr ProcessLockKind CompanyLock{"company", 0x4F52564D}; // "ORVM"

class HeldProcessLock {
public:
    ~HeldProcessLock();
    HeldProcessLock(const HeldProcessLock&) = delete;
    HeldProcessLock& operator=(const HeldProcessLock&) = delete;

    // nullptr when another holder (another program, or another hold of this one) has it.
    // Throws orvel::Error on a database or file error.
    static std::unique_ptr<HeldProcessLock> tryTake(Connection& system, ProcessLockKind kind,
                                                    int number);
    // False once the lock is known to be lost: on PostgreSQL the connection holding it ended
    // (the server restarted, the connection was cut), so another program may take it now.
    bool intact();
    void release();

private:
    HeldProcessLock(ProcessLockKind kind, int number) : m_kind(kind), m_number(number) {}

    ProcessLockKind m_kind;
    int m_number;
    int m_fd = -1;                        // SQLite: the lock file's descriptor
    std::unique_ptr<Connection> m_holder; // PostgreSQL: the connection holding the lock
    bool m_lost = false;
};

// True while a running program (this one included) holds lock (kind, number) of the
// installation whose system database `system` reaches. Takes nothing.
bool isProcessLockHeld(Connection& system, ProcessLockKind kind, int number);

// The session a running program holds. The session row's Session_lock is set too, for
// display only: a killed program leaves it set, and the next program that finds the row's
// lock free takes it all the same.
class SessionHold {
public:
    ~SessionHold();
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

    // Takes the first row of table `session` (by Session_id) that no running program holds.
    // Returns nullptr when every row is held. Throws orvel::Error on a database or file error.
    static std::unique_ptr<SessionHold> acquire(Connection& system);

    int sessionId() const { return m_session; }
    // False once the session's lock is lost (see HeldProcessLock::intact): the program must
    // end without touching what is kept under its session number.
    bool intact();
    // Lets the session go now (Session_lock cleared, lock dropped); the destructor does it
    // otherwise.
    void release();

private:
    SessionHold(Connection& system, int session, std::unique_ptr<HeldProcessLock> lock)
        : m_system(&system), m_session(session), m_lock(std::move(lock)) {}

    Connection* m_system;
    int m_session;
    std::unique_ptr<HeldProcessLock> m_lock;
};

// True when a running program (this one included) holds session `session` of the
// installation whose system database `system` reaches. Takes nothing.
bool isSessionHeld(Connection& system, int session);
// The SQL condition that holds while a running program holds the session numbered by the SQL
// expression `session` (SqlDialect::processLockHeld).
QString sessionHeldCondition(const Connection& system, const QString& session);

// A company being added, restored or deleted: held by the program doing it for as long as
// the work lasts. Other programs do not open the company meanwhile (isCompanyBusy).
using CompanyHold = HeldProcessLock;
std::unique_ptr<CompanyHold> takeCompanyHold(Connection& system, int company);
bool isCompanyBusy(Connection& system, int company);

} // namespace orvel
