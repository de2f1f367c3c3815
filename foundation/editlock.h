#pragma once

#include "foundation/dataset.h"
#include "foundation/locks.h"

#include <functional>
#include <optional>

namespace orvel {

// The record lock of a maintenance screen's edit: every edit of the dataset, however it
// starts (a button or typing into a bound control), first takes the lock row of the current
// record under the screen's command code; another holder refuses the edit (the dataset throws
// Abort after OnLocked has been told). The lock is kept until unlock().
class RecordEditLock {
public:
    RecordEditLock(RecordLocks& locks, QString table, QString command, int session, QString user);

    // Hooks the dataset's BeforeEdit; `key` gives the lock key of the current record. With
    // `releaseOnCancel` the dataset's AfterCancel removes the lock too.
    void attach(Dataset& dataset, std::function<QString()> key, bool releaseOnCancel = false);
    // Puts the dataset's current record into edit: the holder's user code when another session
    // holds it (nothing is edited), nothing when the edit began.
    std::optional<QString> startEdit(Dataset& dataset);
    // startEdit with the lock row's insert sent in one round trip with `reads`, the edit's reads
    // of the current record on `through`, where that connection can write the lock
    // (RecordLocks::LockRecordRead). `read` is true from the moment the lock is taken with them
    // (before the dataset's edit begins and its AfterEdit runs): their rows are the edit's. Any
    // other way it stays false, the rows they may have read are not the edit's, and the edit
    // goes as startEdit's: a holder refuses it and is named, a stale row goes and the lock is
    // taken.
    std::optional<QString> startEditReading(Dataset& dataset, Connection& through,
                                            std::vector<KeptRead> reads, bool& read);
    // Removes the lock taken for the current edit, if any.
    void unlock();
    // Removes it with the transaction of its own under way on `change`, where that
    // transaction can write the lock (RecordLocks::UnlockRecordWith): true when it did, and
    // forgetUnlocked() then follows the commit (a rollback keeps the lock and the edit).
    bool unlockWith(Connection& change, Writes how);
    void forgetUnlocked() { m_lockedKey.clear(); }
    // Removes every lock row of the screen's command in the session (the screen closes).
    void unlockScreen();
    // The holder of a lock row on the current record (a delete only checks).
    std::optional<LockRow> holder();

    RecordLocks& locks() { return m_locks; }
    std::function<void(const LockRow& holder)> OnLocked;

private:
    RecordLocks& m_locks;
    QString m_table, m_command;
    int m_session;
    QString m_user;
    QString m_lockedKey;
    QString m_refusedKey; // its insert refused by startEditReading's round trip
    std::function<QString()> m_key;
    std::optional<QString> m_refusedBy;
};

// Closes a maintenance screen's data: an edit under way is cancelled by `cancelEdit`, the
// screen's lock rows go while the company is open, then `records` (if made) and the company
// close.
void closeLockedScreen(Connection& company, Dataset* records, RecordEditLock& lock,
                       const std::function<void()>& cancelEdit);

} // namespace orvel
