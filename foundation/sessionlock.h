#pragma once

#include "foundation/connection.h"

#include <QString>
#include <memory>

namespace orvel {

// The process locks of an installation: locks that the operating system or the server drops
// when the process ends, however it ends:
//   SQLite      an open-file-description fcntl lock on "<word>-<n>.lock" in the folder of
//               the database files, held by a descriptor kept open while the lock lasts;
//   PostgreSQL  an advisory lock (class, n) taken by a connection of its own kept open while
//               the lock lasts.
inline constexpr ProcessLockKind SessionLockKind{"session", 0x4F52564C}; // "ORVL"
inline constexpr ProcessLockKind CompanyLockKind{"company", 0x4F52564D}; // "ORVM"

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
    // False once the session's lock is lost (ProcessLock::intact): the program must end
    // without touching what is kept under its session number.
    bool intact();
    // Lets the session go now (Session_lock cleared, lock dropped); the destructor does it
    // otherwise.
    void release();

private:
    SessionHold(Connection& system, int session, std::unique_ptr<ProcessLock> lock)
        : m_system(&system), m_session(session), m_lock(std::move(lock)) {}

    Connection* m_system;
    int m_session;
    std::unique_ptr<ProcessLock> m_lock;
};

// True when a running program (this one included) holds session `session` of the
// installation whose system database `system` reaches. Takes nothing.
bool isSessionHeld(Connection& system, int session);
// The SQL condition that holds while a running program holds the session numbered by the SQL
// expression `session` (SqlDialect::processLockHeld).
QString sessionHeldCondition(const Connection& system, const QString& session);

// True when the installation's databases live on a server that several workstations share
// rather than in files of this workstation: there every user needs a password.
bool sharedInstallation(Connection& system);

// A company being added, restored or deleted: held by the program doing it for as long as
// the work lasts. Other programs do not open the company meanwhile (isCompanyBusy).
using CompanyHold = ProcessLock;
// nullptr when another program holds the company.
std::unique_ptr<CompanyHold> takeCompanyHold(Connection& system, int company);
bool isCompanyBusy(Connection& system, int company);
// A deleted company's hold let go with what it left: on SQLite its lock file is removed while
// still held, so that a later company of the number starts with none.
void releaseDeletedCompanyHold(Connection& system, int company, std::unique_ptr<CompanyHold> hold);

// The engine work behind SqlDialect's process locks. The try functions return nullptr when
// another program holds the lock; they throw orvel::Error on a database or file error.
std::unique_ptr<ProcessLock> sqliteTryProcessLock(Connection& system, const ProcessLockKind& kind,
                                                  int number);
std::unique_ptr<ProcessLock> pgTryProcessLock(Connection& system, const ProcessLockKind& kind,
                                              int number);
// True while some open file description holds a lock on the file. Only a file that does not
// exist is free for certain: one that cannot be opened or tested counts as held.
bool sqliteLockFileHeld(const QByteArray& path);

} // namespace orvel
