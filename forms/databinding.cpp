/*
 * Keeps the bound controls' writers of pending text, one for each control, and runs them before a
 * record is posted.
 */
#include "forms/databinding.h"

namespace orvel {

void DataBinding::post() {
    updateRecord();
    doPost();
}

void DataBinding::addEditor(QObject* control, std::function<void()> updateRecord) {
    removeEditor(control);
    m_editors.append({control, std::move(updateRecord)});
}

void DataBinding::removeEditor(QObject* control) {
    for (int i = static_cast<int>(m_editors.size()) - 1; i >= 0; --i)
        if (m_editors[i].first == control)
            m_editors.removeAt(i);
}

void DataBinding::updateRecord() {
    // Works on a copy, since a writer may add or remove editors.
    const auto editors = m_editors;
    for (const auto& e : editors)
        e.second();
}

} // namespace orvel
