/*
 * Ties a lock row to the edit of a dataset's record. The BeforeEdit hook set by attach takes the
 * lock or throws Abort, and startEdit turns that Abort into the holder's name. startEditReading
 * tries the insert ahead of the edit and leaves the outcome in m_lockedKey or m_refusedKey, where
 * the hook finds it. An empty m_lockedKey means no record lock is noted as held.
 */
#include "foundation/editlock.h"

#include "platform/error.h"

namespace orvel {

RecordEditLock::RecordEditLock(RecordLocks& locks, QString table, QString command, int session,
                               QString user)
    : m_locks(locks), m_table(std::move(table)), m_command(std::move(command)), m_session(session),
      m_user(std::move(user)) {}

// The hooks capture this object, so it must outlive their use by the dataset.
void RecordEditLock::attach(Dataset& dataset, std::function<QString()> key, bool releaseOnCancel) {
    m_key = std::move(key);
    if (releaseOnCancel)
        dataset.AfterCancel = [this](Dataset&) { unlock(); };
    dataset.BeforeEdit = [this](Dataset&) {
        const QString k = m_key();
        // Already held, by an earlier edit of the same record or by startEditReading: no second
        // insert.
        if (m_lockedKey == k)
            return;
        unlock();
        // The lock row's insert is the look: a row there refuses it and names its holder (a
        // row left by a program that ended is removed and the lock taken). An insert refused
        // in startEditReading's round trip is not sent again.
        const bool refused = m_refusedKey == k;
        // Cleared before the attempt, so a noted refusal serves one edit only.
        m_refusedKey.clear();
        if (refused ? m_locks.LockRecordRefused(m_table, k, m_command, m_session, m_user)
                    : m_locks.LockRecord(m_table, k, m_command, m_session, m_user)) {
            m_lockedKey = k;
            return;
        }
        const LockRow who = m_locks.current();
        m_refusedBy = who.user;
        if (OnLocked)
            OnLocked(who);
        throw Abort();
    };
}

std::optional<QString> RecordEditLock::startEdit(Dataset& dataset) {
    // An empty dataset or one not in Browse also gives nothing, as an edit that began does.
    if (dataset.isEmpty() || dataset.state() != Dataset::State::Browse)
        return std::nullopt;
    // A holder left from an earlier refusal would make an unrelated Abort look like a lock
    // refusal.
    m_refusedBy.reset();
    try {
        dataset.edit();
    } catch (const Abort&) {
        if (m_refusedBy)
            return m_refusedBy;
        throw;
    } catch (...) {
        // The hook may have taken the lock before the edit failed, and its row must not stay
        // behind.
        unlock();
        throw;
    }
    return std::nullopt;
}

std::optional<QString> RecordEditLock::startEditReading(Dataset& dataset, Connection& through,
                                                        std::vector<KeptRead> reads, bool& read) {
    read = false;
    if (m_key && !dataset.isEmpty() && dataset.state() == Dataset::State::Browse) {
        const QString k = m_key();
        bool taken = false;
        std::optional<KeptRead> insert;
        if (m_lockedKey != k)
            insert = m_locks.LockRecordRead(through, m_table, k, m_command, m_session, m_user, taken);
        if (insert) {
            unlock(); // the lock of the record edited before, as BeforeEdit removes it
            // The insert goes first, so the reads that follow it see the record with the lock
            // already taken.
            reads.insert(reads.begin(), std::move(*insert));
            try {
                through.readTogether(reads);
            } catch (...) {
                if (taken) { // taken by a statement of its own, which a later one did not undo
                    m_lockedKey = k;
                    // A failure to unlock is swallowed so that the caller gets the error of the
                    // reads.
                    try {
                        unlock();
                    } catch (...) {
                    }
                }
                throw;
            }
            if (taken) {
                m_lockedKey = k;
                read = true;
            } else {
                m_refusedKey = k;
            }
        }
    }
    try {
        std::optional<QString> refused = startEdit(dataset);
        // The hook may not have run, and a refusal left here would make a later edit skip its
        // insert.
        m_refusedKey.clear();
        return refused;
    } catch (...) {
        m_refusedKey.clear();
        read = false;
        throw;
    }
}

void RecordEditLock::unlock() {
    if (!m_lockedKey.isEmpty())
        m_locks.UnlockRecord(m_table, m_lockedKey, m_session);
    m_lockedKey.clear();
}

// m_lockedKey stays set even on success, since the change may still roll back; forgetUnlocked
// clears it after the commit.
bool RecordEditLock::unlockWith(Connection& change, Writes how) {
    return !m_lockedKey.isEmpty() &&
           m_locks.UnlockRecordWith(change, how, m_table, m_lockedKey, m_session);
}

// Removes by command and session, not by key, so it runs even when m_lockedKey is empty.
void RecordEditLock::unlockScreen() {
    m_locks.UnlockAppSession(m_command, m_session);
    m_lockedKey.clear();
}

std::optional<LockRow> RecordEditLock::holder() {
    return m_key ? m_locks.IsRecordLocked(m_table, m_key()) : std::nullopt;
}

void closeLockedScreen(Connection& company, Dataset* records, RecordEditLock& lock,
                       const std::function<void()>& cancelEdit) {
    // The edit is cancelled first, while the company is still open for an AfterCancel that
    // unlocks.
    if (records && records->active() && records->state() != Dataset::State::Browse)
        cancelEdit();
    if (company.isOpen())
        lock.unlockScreen();
    if (records)
        records->close();
    company.close();
}

} // namespace orvel
