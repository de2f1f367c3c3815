/*
 * Takes, tests and drops the process locks that show which session or company number a running
 * program holds. The session and company calls go through the connection's dialect; the engine
 * functions at the end do the locking, and each successful try returns an object that lasts as
 * long as its lock. SessionHold adds the row's flag to such a lock: acquire takes the lock before
 * it sets the flag, and release clears the flag before it drops the lock.
 */
#include "foundation/sessionlock.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {

// Taking a lock and removing its file must arrive at the same path, so both build it here: session
// 3 gives session-3.lock.
QString lockFileOf(const Connection& system, const ProcessLockKind& kind, int number) {
    return QDir(system.parsed().dataSource())
        .filePath(QStringLiteral("%1-%2.lock").arg(QLatin1String(kind.word)).arg(number));
}

// Serves both to take a lock and to ask about one; when asking, fcntl writes its answer into the
// struct.
struct flock wholeFile(short type) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of the file, whatever its size
    fl.l_pid = 0; // required for open-file-description locks
    return fl;
}

// SQLite: an open-file-description lock on the lock file, held by the descriptor.
class FileProcessLock final : public ProcessLock {
public:
    explicit FileProcessLock(int fd) : m_fd(fd) {}
    // Closing the descriptor is what drops the lock, so nothing else may close it or keep a
    // duplicate.
    ~FileProcessLock() override { ::close(m_fd); }

private:
    int m_fd;
};

// PostgreSQL: an advisory lock held by a connection of its own.
class AdvisoryProcessLock final : public ProcessLock {
public:
    AdvisoryProcessLock(std::unique_ptr<Connection> holder, const ProcessLockKind& kind, int number)
        : m_holder(std::move(holder)), m_kind(kind), m_number(number) {}
    ~AdvisoryProcessLock() override {
        // Unlocked before the connection goes: the server ends a closed backend (and drops
        // its locks) only a moment later.
        if (!m_lost) {
            // A destructor must not throw, so a refusal is swallowed; the server drops the lock
            // anyway once the connection has ended.
            try {
                m_holder->exec(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), "
                                              "CAST(? AS integer))"),
                               {m_kind.advisoryClass, m_number});
            } catch (const Error&) {
            }
        }
        m_holder->close();
    }
    // The holder's connection can end (a server restart, a cut connection) and the server
    // then drops its locks.
    bool intact() override {
        if (m_lost)
            return false;
        try {
            // Must run on the holder's own connection, because pg_backend_pid names the backend
            // that is asking. An objsubid of 2 marks a lock taken with two integer keys, the class
            // in classid and the number in objid. Once m_lost is set it stays set, and the
            // destructor then skips its unlock.
            m_lost = m_holder
                         ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE "
                                                 "pid = pg_backend_pid() AND locktype = "
                                                 "'advisory' AND granted AND classid::bigint = ? "
                                                 "AND objid::bigint = ? AND objsubid = 2"),
                                  {m_kind.advisoryClass, m_number})
                         .toInt() != 1;
        } catch (const Error&) {
            m_lost = true;
        }
        return !m_lost;
    }

private:
    std::unique_ptr<Connection> m_holder;
    ProcessLockKind m_kind;
    int m_number;
    bool m_lost = false;
};

bool processLockHeld(Connection& system, const ProcessLockKind& kind, int number) {
    // The dialect gives a bare condition, so it is wrapped in a CASE to come back as a plain 1 or
    // 0.
    return system
               .scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
                           .arg(system.dialect().processLockHeld(
                               kind, QStringLiteral("CAST(? AS INTEGER)"))),
                       {number})
               .toInt() == 1;
}

} // namespace

std::unique_ptr<SessionHold> SessionHold::acquire(Connection& system) {
    QList<int> sessions;
    // The numbers are read to the end before the first lock is tried, so the query has no rows
    // left to fetch when the UPDATE runs on the same connection.
    QSqlQuery q = system.exec(QStringLiteral("SELECT Session_id FROM session ORDER BY Session_id"));
    while (q.next())
        sessions.append(q.value(0).toInt());
    for (int session : sessions) {
        // The lock decides, not Session_lock, so two programs starting together cannot both get a
        // number. With rows 1, 2 and 3 and session 1 held elsewhere, 1 is passed over, 2 is taken
        // and 3 is not tried.
        std::unique_ptr<ProcessLock> lock =
            system.dialect().tryProcessLock(system, SessionLockKind, session);
        if (!lock)
            continue;
        // The hold owns the lock before the UPDATE runs: if that throws, the hold's destructor
        // releases the lock.
        std::unique_ptr<SessionHold> hold(new SessionHold(system, session, std::move(lock)));
        system.exec(QStringLiteral("UPDATE session SET Session_lock = 1 WHERE Session_id = ?"),
                    {session});
        return hold;
    }
    return nullptr;
}

bool SessionHold::intact() {
    // A hold that was released answers false too, as its lock pointer is then empty.
    return m_lock && m_lock->intact();
}

void SessionHold::release() {
    // Lets the destructor call this again after an explicit release.
    if (!m_lock)
        return;
    // A lost session's number may be another program's by now: its flag is left alone.
    if (m_lock->intact()) {
        try {
            m_system->exec(
                QStringLiteral("UPDATE session SET Session_lock = 0 WHERE Session_id = ?"),
                {m_session});
        } catch (const Error&) {
            // The flag is for display only; the lock below is what counts.
        }
    }
    m_lock.reset();
}

SessionHold::~SessionHold() {
    release();
}

bool isSessionHeld(Connection& system, int session) {
    return processLockHeld(system, SessionLockKind, session);
}

QString sessionHeldCondition(const Connection& system, const QString& session) {
    return system.dialect().processLockHeld(SessionLockKind, session);
}

bool sharedInstallation(Connection& system) {
    // A dialect that names no local folder for the connection is taken to mean a server.
    return system.dialect()
        .localFolder(ConnectionString::parse(system.connectionString()))
        .isEmpty();
}

std::unique_ptr<CompanyHold> takeCompanyHold(Connection& system, int company) {
    return system.dialect().tryProcessLock(system, CompanyLockKind, company);
}

void releaseDeletedCompanyHold(Connection& system, int company,
                               std::unique_ptr<CompanyHold> hold) {
    // Only an installation of files has lock files (a server's locks are the server's own).
    if (!sharedInstallation(system))
        QFile::remove(lockFileOf(system, CompanyLockKind, company));
    hold.reset();
}

bool isCompanyBusy(Connection& system, int company) {
    return processLockHeld(system, CompanyLockKind, company);
}

std::unique_ptr<ProcessLock> sqliteTryProcessLock(Connection& system, const ProcessLockKind& kind,
                                                  int number) {
    const QByteArray path = QFile::encodeName(lockFileOf(system, kind, number));
    // A write lock needs a descriptor open for writing, hence O_RDWR. The file is created on first
    // use and its contents do not matter. O_CLOEXEC keeps a program started from this one from
    // inheriting the descriptor and holding the lock on.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(msg("sessionlock.cannotOpenSessionLockFile")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
    struct flock fl = wholeFile(F_WRLCK);
    // F_OFD_SETLK does not wait. The lock belongs to the open file description and not to the
    // process, so a second try within this same program is refused as well.
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        // Saved because close may change errno.
        const int err = errno;
        ::close(fd);
        // These two codes mean that the lock is taken, which is an ordinary answer; others are
        // errors for the caller.
        if (err == EAGAIN || err == EACCES)
            return nullptr;
        throw Error(msg("sessionlock.cannotLockSessionLockFile")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(err))));
    }
    return std::make_unique<FileProcessLock>(fd);
}

bool sqliteLockFileHeld(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    struct flock fl = wholeFile(F_WRLCK);
    // F_OFD_GETLK takes nothing, it asks whether a write lock could be placed. If it could, l_type
    // comes back as F_UNLCK; otherwise the struct describes a lock in the way, which may be one of
    // this program's own.
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    return rc != 0 || fl.l_type != F_UNLCK;
}

std::unique_ptr<ProcessLock> pgTryProcessLock(Connection& system, const ProcessLockKind& kind,
                                              int number) {
    // An advisory lock belongs to the server session that took it, so it gets a separate
    // connection, which the returned object then owns. The try function answers false at once
    // instead of waiting.
    auto holder = std::make_unique<Connection>(system.connectionString());
    if (!holder
             ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), "
                                     "CAST(? AS integer))"),
                      {kind.advisoryClass, number})
             .toBool())
        return nullptr;
    return std::make_unique<AdvisoryProcessLock>(std::move(holder), kind, number);
}

} // namespace orvel
