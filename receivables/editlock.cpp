/*
 * Keeps at most one record lock for the dataset's current edit by hooking the dataset's own
 * events. BeforeEdit swaps the lock to the row about to be edited or aborts, AfterCancel drops it,
 * and after a save the caller has to call release. The hooks capture this object, so it must
 * outlive any edit of the dataset.
 */
#include "receivables/editlock.h"

#include "platform/error.h"

namespace orvel::receivables {

EditLock::EditLock(Dataset& dataset, RecordLocks& locks, QString table, QString option, int session,
                   QString user, std::function<QString()> key)
    : m_dataset(dataset), m_locks(locks), m_table(std::move(table)), m_option(std::move(option)),
      m_session(session), m_user(std::move(user)), m_key(std::move(key)) {
    m_dataset.BeforeEdit = [this](Dataset&) {
        const QString key = m_key();
        if (m_lockedKey == key)
            return;
        release();
        std::optional<LockRow> found = m_locks.IsRecordLocked(m_table, key);
        if (!found && m_locks.LockRecord(m_table, key, m_option, m_session, m_user)) {
            m_lockedKey = key;
            return;
        }
        const LockRow who = found ? *found : m_locks.current();
        m_refusedBy = who.user;
        if (OnLocked)
            OnLocked(who);
        throw Abort();
    };
    m_dataset.AfterCancel = [this](Dataset&) { release(); };
}

std::optional<QString> EditLock::startEdit() {
    if (m_dataset.isEmpty() || m_dataset.state() != Dataset::State::Browse)
        return std::nullopt;
    // Tells a refusal by the lock from an Abort raised elsewhere, which is passed on.
    m_refusedBy.reset();
    try {
        m_dataset.edit();
    } catch (const Abort&) {
        if (m_refusedBy)
            return m_refusedBy;
        throw;
    } catch (...) {
        // The lock may already be taken when the edit fails.
        release();
        throw;
    }
    return std::nullopt;
}

void EditLock::release() {
    if (!m_lockedKey.isEmpty())
        m_locks.UnlockRecord(m_table, m_lockedKey, m_session);
    m_lockedKey.clear();
}

void EditLock::releaseAll() {
    m_locks.UnlockAppSession(m_option, m_session);
    m_lockedKey.clear();
}

std::optional<LockRow> EditLock::holder() {
    return m_locks.IsRecordLocked(m_table, m_key());
}

} // namespace orvel::receivables
