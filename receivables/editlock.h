#pragma once

#include "foundation/dataset.h"
#include "foundation/locks.h"

#include <functional>
#include <optional>

namespace orvel::receivables {

// The record-lock protocol of a master-file edit: every edit of the dataset's current row,
// however it starts (a button, or typing into a bound control), first takes the row's lock
// row; another holder refuses the edit (OnLocked is told, the edit is aborted). Cancel, save
// and close release it.
class EditLock {
public:
    EditLock(Dataset& dataset, RecordLocks& locks, QString table, QString option, int session,
             QString user, std::function<QString()> key);

    // Starts an edit of the current row: the holder's user code when another lock row exists
    // (nothing is edited), nothing when the edit has begun or there is nothing to edit.
    std::optional<QString> startEdit();
    // Removes the lock row taken by the last edit.
    void release();
    // Removes every lock row of the screen (its option) in this session.
    void releaseAll();
    // The holder of a lock row on the current row, for a delete (which only checks).
    std::optional<LockRow> holder();

    std::function<void(const LockRow& holder)> OnLocked;
    RecordLocks& locks() { return m_locks; }

private:
    Dataset& m_dataset;
    RecordLocks& m_locks;
    QString m_table;
    QString m_option;
    int m_session;
    QString m_user;
    std::function<QString()> m_key;
    std::optional<QString> m_refusedBy;
    QString m_lockedKey;
};

} // namespace orvel::receivables
