#pragma once

#include "foundation/connection.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

// One row of the system table Locks: a cooperative lock on a row (or, with the key ".", on a
// whole table) held by a screen of a session.
struct LockRow {
    QString table;   // Lck_table
    QString key;     // Lck_key
    QString app;     // Lck_app: the command code of the holding screen
    int session = 0; // Lck_session
    QString user;    // Lck_user
    QDateTime stamp; // Lck_Stamp
};

// The record locks of the installation, on the system database. Taking a lock is one
// statement: the table's unique key on (Lck_table, Lck_key) lets exactly one of several
// racing sessions insert, so a test followed by an insert can never let two holders in.
// Rows whose session no running program holds any more are stale and are removed as found;
// the database tests the session lock in the statement that removes them.
class RecordLocks {
public:
    // sessionHeld tells whether a running program holds a session number; by default the
    // session lock of the installation is asked (isSessionHeld). A row is removed as stale
    // only when both it and the database find its session free.
    explicit RecordLocks(Connection& system, std::function<bool(int)> sessionHeld = {});

    // The holder of the lock on (table, key), any session including the caller's, after
    // stale rows of that lock are removed. Also becomes current().
    std::optional<LockRow> IsRecordLocked(const QString& table, const QString& key);
    // Takes the lock for session/user under the screen's command code. False when another
    // holder (or the caller's own session, in another screen) has it; current() then names
    // that holder.
    bool LockRecord(const QString& table, const QString& key, const QString& command, int session,
                    const QString& user);
    // LockRecord's insert as one statement of a round trip of `through`
    // (Connection::readTogether), where `through`, outside a transaction, writes the lock
    // table's database (one PostgreSQL database): the insert commits with that round trip and
    // `taken` tells whether the row went in; a refusal goes on with LockRecordRefused. Nothing
    // elsewhere (SQLite files commit one by one; a transaction under way on `through` would hold
    // the row until its commit).
    std::optional<KeptRead> LockRecordRead(Connection& through, const QString& table,
                                           const QString& key, const QString& command, int session,
                                           const QString& user, bool& taken);
    // LockRecord after its insert was refused: current() names the holder, or the stale row
    // found is removed and the insert tried once more.
    bool LockRecordRefused(const QString& table, const QString& key, const QString& command,
                           int session, const QString& user);
    // Removes the caller's own lock on (table, key); rows of other sessions stay.
    void UnlockRecord(const QString& table, const QString& key, int session);
    // UnlockRecord written through `change` in its transaction under way (`how` as its other
    // writes), where that transaction can write the lock table's database too (one PostgreSQL
    // database): the lock then goes with the commit, and a rollback keeps it. False, nothing
    // written, elsewhere (SQLite files commit one by one).
    bool UnlockRecordWith(Connection& change, Writes how, const QString& table, const QString& key,
                          int session);
    // Removes every lock a screen (command code) of the session holds.
    void UnlockAppSession(const QString& command, int session);
    // Removes the user's locks that no running program holds (left by the user's sessions
    // that ended abnormally); the user's sessions running on other workstations keep theirs.
    void UnlockUserRecords(const QString& user);
    // Removes every lock of one session (a session number just taken: what is left under it
    // belongs to a program that ended abnormally).
    void UnlockSession(int session);
    // Removes every lock whose session no running program holds. Returns how many went.
    int RemoveStaleLocks();

    // Waits until nobody holds any of the keys of `table` (a posting's products): one read of
    // the table's lock rows, then a wait for each key found; gives up as WaitRecordUnlocked.
    void WaitRecordsUnlocked(const QString& table, const QStringList& keys, int language,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // One wait of WaitUnlocked: the keys of `table` waited for as WaitRecordsUnlocked waits for
    // them or, when `single`, its first key as WaitRecordUnlocked waits for it.
    struct Wait {
        QString table;
        QStringList keys;
        bool single = false;
    };
    // The waits in their order, after one read of the lock rows they name (one statement):
    // when none of their keys is held, that read is all. From the first wait that finds its
    // key held on, each wait reads its rows again as it would alone.
    void WaitUnlocked(const QList<Wait>& waits, int language,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // A whole-table lock (key ".") that several sessions hold together, as long as any of them
    // has its screen open: each holder keeps a row of its own ("./<session>") and, when the
    // session holding the "." row releases it, the row passes to another holder still there.
    void HoldSharedTableLock(const QString& table, const QString& command, int session,
                             const QString& user);
    void ReleaseSharedTableLock(const QString& table, int session);

    // Waits until nobody holds (table, key): polls with a pause and keeps the windows
    // painting. After `timeout` it gives up by throwing orvel::Error naming the holder in the
    // user's language: the posting that waited is abandoned with its transaction.
    void WaitRecordUnlocked(const QString& table, const QString& key, int language,
                            std::chrono::milliseconds timeout = std::chrono::seconds(30),
                            std::chrono::milliseconds pause = std::chrono::milliseconds(250));

    // The holder found by the last IsRecordLocked or refused LockRecord (read by the
    // record-locked notice).
    const LockRow& current() const { return m_current; }

private:
    // The lock table as `through` names it in a statement of its own transaction where that
    // transaction can write it (one PostgreSQL database), empty elsewhere: decided once for a
    // pair of connection strings (an edit asks at every record).
    const QString& lockTableThrough(Connection& through);
    // The lock row's insert: false when a row of (table, key) is there.
    bool insertLock(const QString& table, const QString& key, const QString& command, int session,
                    const QString& user);
    std::optional<LockRow> holderOf(const QString& table, const QString& key);
    // The stale rows matching `where` (with its parameters), of one session or of any.
    int deleteStale(const QString& where, const QVariantList& params, int session);
    int removeStale(const QString& where, const QVariantList& params);

    Connection& m_system;
    std::function<bool(int)> m_sessionHeld;
    LockRow m_current;
    QString m_throughString, m_throughSystemString, m_throughTable; // lockTableThrough's
};

// The text of the record-locked notice's user line: "User: BOB" (language 1) or
// "Usager: BOB" (any other language).
QString lockHolderText(const QString& user, int language);

// The same operations on the shared system connection (Co_DataModule->Database2), for the
// session of ModuleLink (the module screens' session record).
RecordLocks& SharedRecordLocks();
std::optional<LockRow> IsRecordLocked(const QString& table, const QString& key);
bool LockRecord(const QString& table, const QString& key, const QString& command);
void UnlockRecord(const QString& table, const QString& key, int session);
void UnlockAppSession(const QString& command, int session);
void UnlockUserRecords(const QString& user);
void WaitRecordUnlocked(const QString& table, const QString& key);

} // namespace orvel
