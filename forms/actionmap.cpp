/*
 * Routes keys and button state of a screen through one table of actions. A key event goes to the
 * screen's own function, then to the registered keys, and ends in trigger, which checks the
 * handler and the enabled state before calling. The setters may run in any order, since each
 * creates the action's entry if it is missing and changes only its own part.
 */
#include "forms/actionmap.h"

#include "forms/exceptionlog.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace orvel {

namespace {

constexpr Qt::KeyboardModifiers ChordModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;

// Extra modifiers do not prevent a match: Ctrl+Shift+P runs an action registered as Ctrl+P.
bool matches(const QKeyCombination& registered, const QKeyEvent* key) {
    if (registered.key() != key->key())
        return false;
    const Qt::KeyboardModifiers wanted = registered.keyboardModifiers() & ChordModifiers;
    return (key->modifiers() & wanted) == wanted;
}

} // namespace

void ActionMap::setKeys(ScreenAction action, QList<QKeyCombination> keys) {
    m_entries[action].keys = std::move(keys);
}

void ActionMap::connect(ScreenAction action, std::function<void()> handler) {
    m_entries[action].handler = std::move(handler);
}

void ActionMap::bindButton(ScreenAction action, QAbstractButton* button) {
    Entry& e = m_entries[action];
    e.buttons.append(button);
    // The button takes the state set so far, so binding after setEnabled gives the same result as
    // binding before it.
    button->setEnabled(e.enabled);
}

void ActionMap::setEnabled(ScreenAction action, bool enabled) {
    Entry& e = m_entries[action];
    e.enabled = enabled;
    // A deleted button leaves a null QPointer here, which is passed over.
    for (const QPointer<QAbstractButton>& b : e.buttons)
        if (b)
            b->setEnabled(enabled);
}

void ActionMap::setEnabledWhen(ScreenAction action, std::function<bool()> when) {
    m_entries[action].when = std::move(when);
}

// An action without an entry counts as enabled; trigger still refuses it for want of a handler.
// The condition is asked only when the switch is on.
bool ActionMap::isEnabled(ScreenAction action) const {
    const auto it = m_entries.find(action);
    return it == m_entries.end() ||
           (it->second.enabled && (!it->second.when || it->second.when()));
}

bool ActionMap::isConnected(ScreenAction action) const {
    const auto it = m_entries.find(action);
    return it != m_entries.end() && bool(it->second.handler);
}

bool ActionMap::runScreenKey(QKeyEvent* key, const std::function<bool(QKeyEvent*)>& screenKey) {
    bool handled = false;
    // When the screen's function returns true, runKey is not tried, so one key press does not run
    // two things.
    runGuarded([&] { handled = screenKey(key) || runKey(key); });
    if (handled)
        key->accept();
    return handled;
}

bool ActionMap::runKey(const QKeyEvent* key) {
    // The map is ordered by the enum, and the first action whose key matches decides. Its result
    // is returned even when false, so a disabled action does not pass the key to a later one.
    // Returning at once also means a handler that changes the map cannot disturb this loop.
    for (auto& [action, entry] : m_entries) {
        for (const QKeyCombination& k : entry.keys)
            if (matches(k, key))
                return trigger(action);
    }
    return false;
}

bool ActionMap::trigger(ScreenAction action) {
    const auto it = m_entries.find(action);
    if (it == m_entries.end() || !it->second.handler || !isEnabled(action))
        return false;
    // A copy: the handler may connect another one or close the screen.
    const std::function<void()> handler = it->second.handler;
    handler();
    return true;
}

// setKeys touches the keys alone, so handlers connected earlier survive a registration.
void registerReportKeys(ActionMap& map) {
    map.setKeys(ScreenAction::Help, {QKeyCombination(Qt::Key_F1)});
    map.setKeys(ScreenAction::List, {QKeyCombination(Qt::Key_F2)});
    map.setKeys(ScreenAction::Print, {QKeyCombination(Qt::ControlModifier, Qt::Key_P)});
    map.setKeys(ScreenAction::Preview, {QKeyCombination(Qt::ControlModifier, Qt::Key_R)});
    map.setKeys(ScreenAction::Export, {QKeyCombination(Qt::ControlModifier, Qt::Key_E)});
}

void registerHelpKey(ActionMap& map) {
    map.setKeys(ScreenAction::Help, {QKeyCombination(Qt::Key_F1)});
}

void registerMaintenanceKeys(ActionMap& map) {
    using A = ScreenAction;
    const auto key = [](Qt::Key k) { return QKeyCombination(k); };
    map.setKeys(A::Help, {key(Qt::Key_F1)});
    map.setKeys(A::List, {key(Qt::Key_F2)});
    map.setKeys(A::Prior, {key(Qt::Key_Up), key(Qt::Key_PageUp)});
    map.setKeys(A::Next, {key(Qt::Key_Down), key(Qt::Key_PageDown)});
    map.setKeys(A::First, {key(Qt::Key_Home)});
    map.setKeys(A::Last, {key(Qt::Key_End)});
    map.setKeys(A::Add, {key(Qt::Key_Insert)});
    map.setKeys(A::Delete, {key(Qt::Key_Delete)});
    map.setKeys(A::Edit, {key(Qt::Key_F6)});
    map.setKeys(A::Save, {key(Qt::Key_F7)});
    map.setKeys(A::Cancel, {key(Qt::Key_F8)});
}

void registerEntryKeys(ActionMap& map) {
    using A = ScreenAction;
    const auto key = [](Qt::Key k) { return QKeyCombination(k); };
    map.setKeys(A::Help, {key(Qt::Key_F1)});
    map.setKeys(A::List, {key(Qt::Key_F2)});
    map.setKeys(A::Period, {key(Qt::Key_F3)});
    map.setKeys(A::Save, {key(Qt::Key_F7)});
    map.setKeys(A::Cancel, {key(Qt::Key_F8)});
}

// The map keeps copies of the function and asks it afresh whenever an action is checked, so
// whatever it refers to must live as long as the map is used. Help and other actions not listed
// here are left as they are.
void followEditing(ActionMap& map, const std::function<bool()>& editing) {
    using A = ScreenAction;
    for (A a : {A::Prior, A::Next, A::First, A::Last, A::Add, A::Delete, A::List, A::Edit})
        map.setEnabledWhen(a, [editing] { return !editing(); });
    for (A a : {A::Save, A::Cancel})
        map.setEnabledWhen(a, editing);
}

} // namespace orvel
