/*
 * Keeps cooperative record locks as rows of the Locks table, where a row's presence is the lock.
 * Taking one is an insert that does nothing on conflict; after a refusal, holderOf looks up the
 * holder and removes the row if its session is gone, and the insert gets one more try. The waiting
 * methods poll the same look-up until the row has gone or the time is up. m_current remembers the
 * last holder found, for the notice shown to the user. The free functions at the end do the same
 * work on the shared data module's RecordLocks, with the session context filled in.
 */
#include "foundation/locks.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/rowcolumns.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// Reads by position, so the order here must match the column list of SelectLock.
LockRow rowOf(const QSqlQuery& q) {
    LockRow r;
    readColumns(q, 0, r.table, r.key, r.app, r.session, r.user, r.stamp);
    return r;
}

const char* const SelectLock =
    "SELECT Lck_table, Lck_key, Lck_app, Lck_session, Lck_user, Lck_Stamp FROM Locks "
    "WHERE Lck_table = ? AND Lck_key = ?";

} // namespace

RecordLocks::RecordLocks(Connection& system, std::function<bool(int)> sessionHeld)
    : m_system(system), m_sessionHeld(std::move(sessionHeld)) {
    // The default test goes through this object's own connection, so the object must stay in place
    // while the function is in use.
    if (!m_sessionHeld)
        m_sessionHeld = [this](int session) { return isSessionHeld(m_system, session); };
}

// The placeholders of `where` come first in the statement, so its parameters are bound first and
// the session last.
int RecordLocks::deleteStale(const QString& where, const QVariantList& params, int session) {
    // The database tests the session in the delete itself: a program that takes the number
    // between our test and the delete keeps the locks it takes under it.
    QSqlQuery d = m_system.exec(
        QStringLiteral("DELETE FROM Locks WHERE %1 AND Lck_session = ? "
                       "AND NOT (%2)")
            .arg(where, sessionHeldCondition(m_system, QStringLiteral("Lck_session"))),
        params + QVariantList{session});
    // Qt reports -1 when the number of rows is not known; that counts as none removed.
    return qMax(0, d.numRowsAffected());
}

// Tests each session number once, however many rows it has. The numbers are collected first and
// the query is closed by its block, so no read is open during the deletes.
int RecordLocks::removeStale(const QString& where, const QVariantList& params) {
    QList<int> sessions;
    {
        QSqlQuery q = m_system.exec(
            QStringLiteral("SELECT DISTINCT Lck_session FROM Locks WHERE %1").arg(where), params);
        while (q.next())
            sessions.append(q.value(0).toInt());
    }
    int removed = 0;
    for (int session : sessions)
        if (!m_sessionHeld(session))
            removed += deleteStale(where, params, session);
    return removed;
}

std::optional<LockRow> RecordLocks::holderOf(const QString& table, const QString& key) {
    // Kept prepared: a posting asks for the lock rows of every document it saves.
    QSqlQuery& q = m_system.queryPrepared(QString::fromLatin1(SelectLock), {table, key});
    // The row is copied before finish, because the prepared query belongs to the connection and
    // its data goes with the read.
    const bool found = q.next();
    const LockRow row = found ? rowOf(q) : LockRow{};
    q.finish(); // no read left open while the row may be deleted
    if (!found)
        return std::nullopt;
    // Left by a program that ended without removing its locks: removed, unless its session
    // was taken again meanwhile.
    if (!m_sessionHeld(row.session) && deleteStale(QStringLiteral("Lck_table = ? AND Lck_key = ?"),
                                                   {row.table, row.key}, row.session) > 0)
        return std::nullopt;
    // Also reached when the delete removed nothing, for instance because the database finds the
    // session in use. The row then counts as a valid lock.
    return row;
}

std::optional<LockRow> RecordLocks::IsRecordLocked(const QString& table, const QString& key) {
    std::optional<LockRow> holder = holderOf(table, key);
    // When nobody holds the lock, m_current keeps the earlier holder; go by the returned value to
    // learn whether the record is free.
    if (holder)
        m_current = *holder;
    return holder;
}

namespace {
// The lock row's columns and values, and the conflict that refuses it.
const char* const LockInsert = "(Lck_table, Lck_key, Lck_app, Lck_session, Lck_user, Lck_Stamp) "
                               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (Lck_table, Lck_key) DO "
                               "NOTHING";
} // namespace

// One row affected means the lock was taken. On a conflict the count is 0, without an SQL error,
// whoever owns the existing row.
bool RecordLocks::insertLock(const QString& table, const QString& key, const QString& command,
                             int session, const QString& user) {
    // Kept prepared, as the look-up: an edit takes and removes a lock row every time.
    return m_system.execPrepared(QStringLiteral("INSERT INTO Locks ") +
                                     QString::fromLatin1(LockInsert),
                                 {table, key, command, session, user, QDate::currentDate()}) == 1;
}

// A lock is not counted: a second call for the same key by the same session is refused too, and
// current() then names the caller itself.
bool RecordLocks::LockRecord(const QString& table, const QString& key, const QString& command,
                             int session, const QString& user) {
    return insertLock(table, key, command, session, user) ||
           LockRecordRefused(table, key, command, session, user);
}

std::optional<KeptRead> RecordLocks::LockRecordRead(Connection& through, const QString& table,
                                                    const QString& key, const QString& command,
                                                    int session, const QString& user,
                                                    bool& taken) {
    // Set before the early returns, so the caller never reads an old value when there is no
    // statement to run.
    taken = false;
    // Calling lockTableThrough also fills m_throughTable, which the statement below uses.
    if (through.inTransaction() || lockTableThrough(through).isEmpty())
        return std::nullopt;
    // RETURNING gives a row only if the insert went in, so having a row is the answer. The handler
    // writes to `taken` by reference: the caller's variable must live until the read has run.
    return KeptRead{QStringLiteral("INSERT INTO %1 %2 RETURNING Lck_session")
                        .arg(m_throughTable, QString::fromLatin1(LockInsert)),
                    {table, key, command, session, user, QDate::currentDate()},
                    [&taken](QSqlQuery& q) { taken = q.next(); }};
}

// With a live holder the first look-up ends it. With a stale row, holderOf removes it and the
// insert is tried; if another session gets in first, the second look-up names that one.
bool RecordLocks::LockRecordRefused(const QString& table, const QString& key,
                                    const QString& command, int session, const QString& user) {
    // The refusal may come from a stale row, removed by holderOf: then the insert once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::optional<LockRow> holder = holderOf(table, key)) {
            m_current = *holder;
            return false;
        }
        // Only the first pass inserts; the second only looks for a name to report.
        if (attempt == 0 && insertLock(table, key, command, session, user))
            return true;
    }
    // Another session took and released it twice in between: report it as in use.
    m_current = LockRow{table, key, QString(), 0, QString(), QDateTime()};
    return false;
}

void RecordLocks::WaitRecordsUnlocked(const QString& table, const QStringList& keys, int language,
                                      std::chrono::milliseconds timeout) {
    QSqlQuery& q = m_system.queryPrepared(
        QStringLiteral("SELECT Lck_key FROM Locks WHERE Lck_table = ?"), {table});
    // Rows of ended sessions are in this set as well. They cost one more look-up, in which
    // WaitRecordUnlocked removes them.
    QSet<QString> held;
    while (q.next())
        held.insert(q.value(0).toString().toUpper()); // the key column ignores case
    q.finish();
    if (held.isEmpty())
        return;
    QSet<QString> waited;
    // The timeout applies to each key on its own, so three held keys can take up to 90 seconds
    // with the default. Keys locked after the read above are not noticed.
    for (const QString& key : keys)
        if (held.contains(key.toUpper()) && !waited.contains(key)) {
            waited.insert(key);
            WaitRecordUnlocked(table, key, language, timeout);
        }
}

// Waits without keys get no branch but keep their place. With an empty second wait out of three,
// the statement returns the places 0 and 2.
void RecordLocks::WaitUnlocked(const QList<Wait>& waits, int language,
                               std::chrono::milliseconds timeout) {
    // One branch a wait, each the statement the wait alone would run, named by its place.
    QStringList branches;
    QVariantList params;
    for (qsizetype i = 0; i < waits.size(); ++i) {
        const Wait& w = waits[i];
        if (w.keys.isEmpty())
            continue;
        if (w.single) {
            branches << QStringLiteral("SELECT %1 AS Place, Lck_key FROM Locks WHERE Lck_table = ? "
                                       "AND Lck_key = ?")
                            .arg(i);
            params << w.table << w.keys.first();
        } else {
            branches << QStringLiteral("SELECT %1 AS Place, Lck_key FROM Locks WHERE Lck_table = ?")
                            .arg(i);
            params << w.table;
        }
    }
    if (branches.isEmpty())
        return;
    // One set for each wait, not for each branch, so that the place in a row can be used directly
    // as the index.
    std::vector<QSet<QString>> held(size_t(waits.size()));
    bool any = false;
    {
        QSqlQuery& q =
            m_system.queryPrepared(branches.join(QStringLiteral(" UNION ALL ")), params);
        while (q.next()) {
            held[size_t(q.value(0).toInt())].insert(q.value(1).toString().toUpper());
            any = true;
        }
        q.finish();
    }
    if (!any)
        return;
    // Set at the first wait with a held key. From then on the rows read above are out of date,
    // because time passes while waiting, so later waits ask the database again.
    bool waiting = false;
    for (qsizetype i = 0; i < waits.size(); ++i) {
        const Wait& w = waits[i];
        if (w.keys.isEmpty())
            continue;
        if (!waiting) {
            // The key column ignores case.
            const QSet<QString>& rows = held[size_t(i)];
            // A single wait's branch already selects by its key, so any row will do; the other
            // form read the whole table's locks and must compare the keys.
            waiting = w.single ? !rows.isEmpty()
                               : std::any_of(w.keys.begin(), w.keys.end(), [&](const QString& k) {
                                     return rows.contains(k.toUpper());
                                 });
            if (!waiting)
                continue;
        }
        if (w.single)
            WaitRecordUnlocked(w.table, w.keys.first(), language, timeout);
        else
            WaitRecordsUnlocked(w.table, w.keys, language, timeout);
    }
}

namespace {
QString sharedHolderKey(int session) {
    return QStringLiteral("./") + QString::number(session);
}
} // namespace

void RecordLocks::HoldSharedTableLock(const QString& table, const QString& command, int session,
                                      const QString& user) {
    // The session's own row goes in first, so that a holder releasing the "." row at this moment
    // can already find this session and pass the row on.
    LockRecord(table, sharedHolderKey(session), command, session, user);
    LockRecord(table, QStringLiteral("."), command, session, user); // held by another already
}

// Say sessions 7 and 12 share the lock and 7 has the "." row. Releasing 7 deletes "./7" and ".",
// finds "./12" and inserts "." again for session 12.
void RecordLocks::ReleaseSharedTableLock(const QString& table, int session) {
    // Must go first: a row still there would be found below, and the lock would be passed back to
    // the session leaving.
    UnlockRecord(table, sharedHolderKey(session), session);
    const std::optional<LockRow> holder = holderOf(table, QStringLiteral("."));
    // Another session has the "." row, so there is nothing to pass on.
    if (holder && holder->session != session)
        return;
    UnlockRecord(table, QStringLiteral("."), session);
    QSqlQuery q = m_system.exec(QStringLiteral("SELECT Lck_key FROM Locks WHERE Lck_table = ? AND "
                                               "Lck_key LIKE './%' ORDER BY Lck_key"),
                                {table});
    // All keys are read before the loop, which deletes and inserts in the same table.
    QStringList keys;
    while (q.next())
        keys << q.value(0).toString();
    q.finish();
    // Stops at the first holder still running for whom the insert succeeds. The "." row is written
    // with that holder's command, session and user, so that its own release finds it. If no holder
    // is left, the table stays unlocked.
    for (const QString& key : keys) {
        const std::optional<LockRow> other = holderOf(table, key); // stale rows go
        if (other &&
            LockRecord(table, QStringLiteral("."), other->app, other->session, other->user))
            return;
    }
}

// Does nothing when the row is gone or belongs to another session, so it may be called twice.
void RecordLocks::UnlockRecord(const QString& table, const QString& key, int session) {
    m_system.execPrepared(
        QStringLiteral("DELETE FROM Locks WHERE Lck_table = ? AND Lck_key = ? AND Lck_session = ?"),
        {table, key, session});
}

// On false the lock is still there, and the caller has to remove it with UnlockRecord. True says
// that the delete was written, not that a row was found.
bool RecordLocks::UnlockRecordWith(Connection& change, Writes how, const QString& table,
                                   const QString& key, int session) {
    if (!change.inTransaction() || lockTableThrough(change).isEmpty())
        return false;
    change.execWrite(how,
                     QStringLiteral("DELETE FROM %1 WHERE Lck_table = ? AND Lck_key = ? AND "
                                    "Lck_session = ?")
                         .arg(m_throughTable),
                     {table, key, session});
    return true;
}

const QString& RecordLocks::lockTableThrough(Connection& through) {
    // Remembers one pair of connection strings. An empty name is remembered too, so a connection
    // that cannot share the transaction is not examined again at each record. Alternating between
    // two connections decides anew every time.
    if (through.connectionString() != m_throughString ||
        m_system.connectionString() != m_throughSystemString) {
        m_throughString = through.connectionString();
        m_throughSystemString = m_system.connectionString();
        const SqlDialect& d = through.dialect();
        m_throughTable = d.sharesTransaction(through.parsed(), m_system.parsed())
                             ? d.tableInCatalog(m_system.catalog(), QStringLiteral("Locks"))
                             : QString();
    }
    return m_throughTable;
}

// Deletes without asking whether the session is running, as this is meant for locks given up on
// purpose.
void RecordLocks::UnlockAppSession(const QString& command, int session) {
    m_system.exec(QStringLiteral("DELETE FROM Locks WHERE Lck_app = ? AND Lck_session = ?"),
                  {command, session});
}

void RecordLocks::UnlockUserRecords(const QString& user) {
    // Goes through the stale test, because the user name alone does not tell a crashed session
    // from one at work elsewhere.
    removeStale(QStringLiteral("Lck_user = ?"), {user});
}

// No stale test here: a caller that has just taken the number would itself make the session count
// as held, and the old rows would stay. Called later, it would also delete the session's own
// current locks.
void RecordLocks::UnlockSession(int session) {
    m_system.exec(QStringLiteral("DELETE FROM Locks WHERE Lck_session = ?"), {session});
}

int RecordLocks::RemoveStaleLocks() {
    // The condition is always true; it is there because the statements need some text after WHERE.
    return removeStale(QStringLiteral("1 = 1"), {});
}

// The lock is looked up before the clock is tested, so even a timeout of 0 gives one look. A lock
// of the caller's own session counts as well, and waiting for it lasts until the timeout.
void RecordLocks::WaitRecordUnlocked(const QString& table, const QString& key, int language,
                                     std::chrono::milliseconds timeout,
                                     std::chrono::milliseconds pause) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Each look also removes a stale row, so the wait ends soon after a holder that crashed
        // has lost its session.
        const std::optional<LockRow> holder = IsRecordLocked(table, key);
        if (!holder)
            return;
        // The three texts are filled in by one call, so a percent sign in a key is not taken for a
        // place marker.
        if (clock.elapsed() >= timeout.count())
            throw Error(msg("locks.stillInUse", language).arg(key, table, holder->user));
        // Pause in short slices so that the windows keep painting while we wait.
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < pause.count()) {
            // User input is held back, so a click cannot start another action in the middle of the
            // wait; timers and repaints still run.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            QThread::msleep(10);
        }
    }
}

QString lockHolderText(const QString& user, int language) {
    return msg("locks.user", language) + user;
}

// The locks belong to the shared data module, so the reference should be fetched for each use and
// not kept beyond the module's life.
RecordLocks& SharedRecordLocks() {
    if (!Co_DataModule)
        throw Error(msg("locks.sharedDataModuleDoesNot"));
    return Co_DataModule->recordLocks();
}

std::optional<LockRow> IsRecordLocked(const QString& table, const QString& key) {
    return SharedRecordLocks().IsRecordLocked(table, key);
}

// Session and user come from ModuleLink at the time of the call, so it must be filled before a
// screen takes locks.
bool LockRecord(const QString& table, const QString& key, const QString& command) {
    return SharedRecordLocks().LockRecord(table, key, command, ModuleLink.session_id,
                                          ModuleLink.user);
}

// The session is passed in, unlike in LockRecord; to release a lock taken there, it must be the
// ModuleLink.session_id of that time.
void UnlockRecord(const QString& table, const QString& key, int session) {
    SharedRecordLocks().UnlockRecord(table, key, session);
}

void UnlockAppSession(const QString& command, int session) {
    SharedRecordLocks().UnlockAppSession(command, session);
}

void UnlockUserRecords(const QString& user) {
    SharedRecordLocks().UnlockUserRecords(user);
}

// Uses the default timeout and pause, and throws Error when the record stays locked; callers have
// to expect that.
void WaitRecordUnlocked(const QString& table, const QString& key) {
    SharedRecordLocks().WaitRecordUnlocked(table, key, MainLink.language);
}

} // namespace orvel
