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

// The advisory-lock class of session locks ("ORVL"); the object is the session number.
constexpr qint64 AdvisoryClass = 0x4F52564C;

QString lockFileOf(const Connection& system, int session) {
    return QDir(system.parsed().dataSource())
        .filePath(QStringLiteral("session-%1.lock").arg(session));
}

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

} // namespace

namespace {

// SQLite: an open-file-description lock on the session's lock file, held by the descriptor.
class FileSessionLock final : public SessionLock {
public:
    explicit FileSessionLock(int fd) : m_fd(fd) {}
    ~FileSessionLock() override { ::close(m_fd); }

private:
    int m_fd;
};

// PostgreSQL: an advisory lock held by a connection of its own.
class AdvisorySessionLock final : public SessionLock {
public:
    AdvisorySessionLock(std::unique_ptr<Connection> holder, int session)
        : m_holder(std::move(holder)), m_session(session) {}
    ~AdvisorySessionLock() override {
        // Unlocked before the connection goes: the server ends a closed backend (and drops
        // its locks) only a moment later.
        try {
            m_holder->exec(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), "
                                          "CAST(? AS integer))"),
                           {AdvisoryClass, m_session});
        } catch (const Error&) {
        }
        m_holder->close();
    }

private:
    std::unique_ptr<Connection> m_holder;
    int m_session;
};

} // namespace

std::unique_ptr<SessionHold> SessionHold::acquire(Connection& system) {
    QList<int> sessions;
    QSqlQuery q = system.exec(QStringLiteral("SELECT Session_id FROM session ORDER BY Session_id"));
    while (q.next())
        sessions.append(q.value(0).toInt());
    for (int session : sessions) {
        std::unique_ptr<SessionLock> lock = system.dialect().tryLockSession(system, session);
        if (!lock)
            continue;
        std::unique_ptr<SessionHold> hold(new SessionHold(system, session, std::move(lock)));
        system.exec(QStringLiteral("UPDATE session SET Session_lock = 1 WHERE Session_id = ?"),
                    {session});
        return hold;
    }
    return nullptr;
}

void SessionHold::release() {
    if (!m_lock)
        return;
    try {
        m_system->exec(QStringLiteral("UPDATE session SET Session_lock = 0 WHERE Session_id = ?"),
                       {m_session});
    } catch (const Error&) {
        // The flag is for display only; the lock below is what counts.
    }
    m_lock.reset();
}

SessionHold::~SessionHold() {
    release();
}

bool isSessionHeld(Connection& system, int session) {
    return system.dialect().isSessionLocked(system, session);
}

std::unique_ptr<SessionLock> sqliteTryLockSession(Connection& system, int session) {
    const QByteArray path = QFile::encodeName(lockFileOf(system, session));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(msg("sessionlock.cannotOpenSessionLockFile")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
    struct flock fl = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return nullptr;
        throw Error(msg("sessionlock.cannotLockSessionLockFile")
                        .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(err))));
    }
    return std::make_unique<FileSessionLock>(fd);
}

bool sqliteSessionLocked(Connection& system, int session) {
    const QByteArray path = QFile::encodeName(lockFileOf(system, session));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false; // never taken on this installation
    struct flock fl = wholeFile(F_WRLCK);
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    if (rc != 0)
        throw Error(msg("sessionlock.cannotTestSessionLockFile").arg(QFile::decodeName(path)));
    return fl.l_type != F_UNLCK;
}

std::unique_ptr<SessionLock> pgTryLockSession(Connection& system, int session) {
    auto holder = std::make_unique<Connection>(system.connectionString());
    if (!holder
             ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), "
                                     "CAST(? AS integer))"),
                      {AdvisoryClass, session})
             .toBool())
        return nullptr;
    return std::make_unique<AdvisorySessionLock>(std::move(holder), session);
}

bool pgSessionLocked(Connection& system, int session) {
    return system
               .scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                           "AND database = (SELECT oid FROM pg_database WHERE datname = "
                           "current_database()) AND classid::text = ? AND objid::text = ? "
                           "AND objsubid = 2"),
                       {QString::number(AdvisoryClass), QString::number(session)})
               .toInt() > 0;
}

} // namespace orvel
