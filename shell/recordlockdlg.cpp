/*
 * Shows who holds a locked record, using one notice dialog shared by the whole program. The free
 * functions create it on first use and keep it, and each showing refills its texts, so a change of
 * session language takes effect the next time. Calls differ only in where the holder comes from:
 * the caller, or the shared record locks' own record of it.
 */
#include "shell/recordlockdlg.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace orvel {

TRecordLock_dlg* RecordLock_dlg = nullptr;

TRecordLock_dlg::TRecordLock_dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordLock_dlg"));
    // CustomizeWindowHint turns off the default title bar buttons, leaving a caption without a
    // close button, and the notice stays above other windows.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setFixedSize(434, 262);
    // The selectors match object names, so renaming the dialog or Shape1 loses the styling without
    // an error.
    setStyleSheet(QStringLiteral(
        "QDialog#RecordLock_dlg { background: #dfe6ee; }"
        "QFrame#Shape1 { background: #f4f1e4; border: 4px solid silver; border-radius: 14px; }"
        "QFrame#Shape1 QLabel { background: transparent; }"));
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Label1 = new QLabel(Shape1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Shape1);
    Label2->setObjectName(QStringLiteral("Label2"));
    LblUser = new QLabel(Shape1);
    LblUser->setObjectName(QStringLiteral("LblUser"));
    for (QLabel* l : {Label1, Label2, LblUser}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
    }
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    LblUser->setFont(bold);
    auto* inner = new QVBoxLayout(Shape1);
    inner->setContentsMargins(18, 16, 18, 16);
    inner->addWidget(Label1);
    inner->addWidget(LblUser);
    inner->addWidget(Label2);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setMinimumWidth(100);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(28, 28, 28, 16);
    box->addWidget(Shape1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(OKBtn);
    row->addStretch();
    box->addSpacing(12);
    box->addLayout(row);
    // Fills the labels from an empty holder in English, so that they have texts before the first
    // real holder is set.
    setHolder(LockRow{}, 1);
}

void TRecordLock_dlg::setHolder(const LockRow& holder, int language) {
    setWindowTitle(msg("recordlockdlg.recordUse", language));
    Label1->setText(msg("recordlockdlg.recordCurrentlyUse", language));
    Label2->setText(msg("recordlockdlg.clickOkContinue", language));
    LblUser->setText(lockHolderText(holder.user, language));
}

void TRecordLock_dlg::showHolder(const LockRow& holder, int language) {
    setHolder(holder, language);
    // The notice belongs to no window: once it is closed the window the user was working in
    // comes back to the front, not the main window behind it.
    const QPointer<QWidget> working = QApplication::activeWindow();
    // The active window was noted beforehand, since during the call the notice itself becomes
    // active. The QPointer turns null if that window is destroyed meanwhile, and a window hidden
    // meanwhile is not brought back.
    execModal(*this);
    if (working && working->isVisible()) {
        working->raise();
        working->activateWindow();
    }
}

void showRecordLocked() {
    if (!RecordLock_dlg)
        RecordLock_dlg = new TRecordLock_dlg;
    RecordLock_dlg->showHolder(SharedRecordLocks().current(), MainLink.language);
}

// The lock objects are compared by address. On a match the holder argument is ignored and the one
// kept by the shared locks is shown; without a data module, or for other locks, the argument is
// used.
void showLockHolder(RecordLocks& locks, const LockRow& holder) {
    if (Co_DataModule && &Co_DataModule->recordLocks() == &locks) {
        showRecordLocked();
        return;
    }
    showLockHolder(holder);
}

void showLockHolder(const LockRow& holder) {
    if (!RecordLock_dlg)
        RecordLock_dlg = new TRecordLock_dlg;
    RecordLock_dlg->showHolder(holder, MainLink.language);
}

} // namespace orvel
