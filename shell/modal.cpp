#include "shell/modal.h"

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
}

ScriptedDialogsGuard::~ScriptedDialogsGuard() {
    scripted = nullptr;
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
