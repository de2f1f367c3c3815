#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QDialog;

namespace orvel {

// Every modal dialog of the shell is shown through execModal, so that a test can answer it
// (fill its boxes, press a button) without a blocking event loop.
int execModal(QDialog& dialog);

// Answers the shell's modal dialogs for the lifetime of the guard: each dialog shown takes
// the next answer of the queue (an answer fills the dialog and returns its result). With the
// queue empty a dialog is cancelled (result 2) so that no test can loop forever.
class ScriptedDialogsGuard {
public:
    using Answer = std::function<int(QDialog&)>;
    ScriptedDialogsGuard();
    ~ScriptedDialogsGuard();
    ScriptedDialogsGuard(const ScriptedDialogsGuard&) = delete;
    ScriptedDialogsGuard& operator=(const ScriptedDialogsGuard&) = delete;

    void answer(Answer a) { m_answers.push_back(std::move(a)); }
    // The next dialog is shown and runs its own loop, as it does for a user: the test finds
    // it as QApplication::activeModalWidget() (from a timer) and drives it by keys and clicks.
    void showNext() {
        answer([](QDialog& dialog) { return showModally(dialog); });
    }
    // The object names of the dialogs shown, in order.
    const QStringList& shown() const { return m_shown; }
    int run(QDialog& dialog);

private:
    static int showModally(QDialog& dialog);
    std::deque<Answer> m_answers;
    QStringList m_shown;
};

} // namespace orvel
