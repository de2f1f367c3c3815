#include "foundation/sessionlock.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SessionHold", text);
}

QString lockFileOf(const Connection& system, ProcessLockKind kind, int number) {
    return QDir(system.parsed().dataSource())
        .filePath(QStringLiteral("%1-%2.lock").arg(QLatin1String(kind.word)).arg(number));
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

const char* const HolderCheck =
    "SELECT COUNT(*) FROM pg_catalog.pg_locks WHERE pid = pg_backend_pid() AND locktype = "
    "'advisory' AND granted AND classid::bigint = ? AND objid::bigint = ? AND objsubid = 2";

} // namespace

std::unique_ptr<HeldProcessLock> HeldProcessLock::tryTake(Connection& system, ProcessLockKind kind,
                                                          int number) {
    std::unique_ptr<HeldProcessLock> lock(new HeldProcessLock(kind, number));
    if (system.engine() == Engine::SQLite) {
        const QByteArray path = QFile::encodeName(lockFileOf(system, kind, number));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            throw Error(tr("Cannot open the lock file %1: %2")
                            .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(errno))));
        struct flock fl = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EAGAIN || err == EACCES)
                return nullptr;
            throw Error(tr("Cannot lock the lock file %1: %2")
                            .arg(QFile::decodeName(path), QString::fromLocal8Bit(strerror(err))));
        }
        lock->m_fd = fd;
        return lock;
    }
    auto holder = std::make_unique<Connection>(system.connectionString());
    if (!holder
             ->scalar(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS integer), "
                                     "CAST(? AS integer))"),
                      {kind.advisoryClass, number})
             .toBool())
        return nullptr;
    lock->m_holder = std::move(holder);
    return lock;
}

bool HeldProcessLock::intact() {
    if (m_lost || (m_fd < 0 && !m_holder))
        return false;
    if (m_fd >= 0)
        return true; // a descriptor of this process: nothing but the process can lose it
    try {
        m_lost =
            m_holder->scalar(QString::fromLatin1(HolderCheck), {m_kind.advisoryClass, m_number})
                .toInt() != 1;
    } catch (const Error&) {
        m_lost = true;
    }
    return !m_lost;
}

void HeldProcessLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_holder) {
        // Unlocked before the connection goes: the server ends a closed backend (and drops
        // its locks) only a moment later.
        if (!m_lost) {
            try {
                m_holder->exec(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS integer), "
                                              "CAST(? AS integer))"),
                               {m_kind.advisoryClass, m_number});
            } catch (const Error&) {
            }
        }
        m_holder->close();
        m_holder.reset();
    }
}

HeldProcessLock::~HeldProcessLock() {
    release();
}

bool isProcessLockHeld(Connection& system, ProcessLockKind kind, int number) {
    return system
               .scalar(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END")
                           .arg(system.dialect().processLockHeld(QLatin1String(kind.word),
                                                                 kind.advisoryClass,
                                                                 QStringLiteral("CAST(? AS "
                                                                                "INTEGER)"))),
                       {number})
               .toInt() == 1;
}

std::unique_ptr<SessionHold> SessionHold::acquire(Connection& system) {
    QList<int> sessions;
    QSqlQuery q = system.exec(QStringLiteral("SELECT Session_id FROM session ORDER BY Session_id"));
    while (q.next())
        sessions.append(q.value(0).toInt());
    for (int session : sessions) {
        std::unique_ptr<HeldProcessLock> lock =
            HeldProcessLock::tryTake(system, SessionLock, session);
        if (!lock)
            continue;
        system.exec(QStringLiteral("UPDATE session SET Session_lock = 1 WHERE Session_id = ?"),
                    {session});
        return std::unique_ptr<SessionHold>(new SessionHold(system, session, std::move(lock)));
    }
    return nullptr;
}

bool SessionHold::intact() {
    return m_lock && m_lock->intact();
}

void SessionHold::release() {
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
    return isProcessLockHeld(system, SessionLock, session);
}

QString sessionHeldCondition(const Connection& system, const QString& session) {
    return system.dialect().processLockHeld(QLatin1String(SessionLock.word),
                                            SessionLock.advisoryClass, session);
}

std::unique_ptr<CompanyHold> takeCompanyHold(Connection& system, int company) {
    return HeldProcessLock::tryTake(system, CompanyLock, company);
}

bool isCompanyBusy(Connection& system, int company) {
    return isProcessLockHeld(system, CompanyLock, company);
}

} // namespace orvel
