/*
 * Sends each dialog passed to execModal either to its own event loop or, while a guard is alive,
 * to that guard's queue of answers; the two meet in one file-scope pointer.
 */
#include "shell/modal.h"

#include "report/engine.h"

#include <QDialog>

namespace orvel {

namespace {
ScriptedDialogsGuard* scripted = nullptr;
}

int execModal(QDialog& dialog) {
    if (scripted)
        return scripted->run(dialog);
    return dialog.exec();
}

ScriptedDialogsGuard::ScriptedDialogsGuard() {
    scripted = this;
    // The report engine's own dialogs (the print dialog) are answered the same way.
    report::setModalRunner([this](QDialog& dialog) { return run(dialog); });
}

ScriptedDialogsGuard::~ScriptedDialogsGuard() {
    scripted = nullptr;
    report::setModalRunner({});
}

// Calls exec directly, because execModal would come back to run and use up another answer.
int ScriptedDialogsGuard::showModally(QDialog& dialog) {
    return dialog.exec();
}

int ScriptedDialogsGuard::run(QDialog& dialog) {
    m_shown.append(dialog.objectName());
    if (m_answers.empty())
        return 2;
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a(dialog);
}

} // namespace orvel
