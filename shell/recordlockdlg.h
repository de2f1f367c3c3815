#pragma once

#include "foundation/locks.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace orvel {

// The record-locked notice: tells the user that the record is in use and by whom.
class TRecordLock_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TRecordLock_dlg(QWidget* parent = nullptr);

    // Sets the texts for the holder in a language (1 English, else French).
    void setHolder(const LockRow& holder, int language);
    // Shows the notice modally for the holder.
    void showHolder(const LockRow& holder, int language);

    QFrame* Shape1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* LblUser;
    QPushButton* OKBtn;
};

extern TRecordLock_dlg* RecordLock_dlg;

// Shows the shared notice for the holder found by the last refused lock of the shared
// record locks, in the session language.
void showRecordLocked();
// Shows the shared notice for `holder`, a refused lock of `locks`; for the session's shared
// record locks, the holder their last refusal found.
void showLockHolder(RecordLocks& locks, const LockRow& holder);
// Shows the shared notice for `holder`, in the session language.
void showLockHolder(const LockRow& holder);

} // namespace orvel
