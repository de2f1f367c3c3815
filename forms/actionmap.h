#pragma once

#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <functional>
#include <map>

class QAbstractButton;
class QKeyEvent;

namespace orvel {

// What a screen's buttons and keys do. A base registers the keys of the actions it offers
// once; the screen connects each action to its handler and switches it on and off.
enum class ScreenAction {
    Help,    // F1
    List,    // F2: the pick list of the box that has the focus
    Print,   // Ctrl+P
    Preview, // Ctrl+R
    Export,  // Ctrl+E
    Add,
    Edit,
    Save,
    Cancel,
    Delete,
    First,
    Prior,
    Next,
    Last,
    Period, // the period of the entries (F3 on an entry screen)
};

// The actions of one screen: their keys, handlers, buttons and whether each is enabled.
// A key matches when it is the registered key and at least its registered modifiers are held.
class ActionMap {
public:
    // The keys that run `action` (the base's registration; a later call replaces them).
    void setKeys(ScreenAction action, QList<QKeyCombination> keys);
    // The handler of `action`; an action without one leaves its keys to the window.
    void connect(ScreenAction action, std::function<void()> handler);
    // A button that shows the action: enabling the action enables the button. Its click is
    // connected by the screen (through guardedHandler, as every button).
    void bindButton(ScreenAction action, QAbstractButton* button);
    void setEnabled(ScreenAction action, bool enabled);
    // The action runs only while `when` holds as well (a screen that asks its own state, such
    // as editing, when a key comes); its buttons follow setEnabled only.
    void setEnabledWhen(ScreenAction action, std::function<bool()> when);
    bool isEnabled(ScreenAction action) const;
    bool isConnected(ScreenAction action) const;

    // The action of a key: runs it when it is connected and enabled. True when it ran (the
    // window consumes the key).
    bool runKey(const QKeyEvent* key);
    // A key pressed on a screen of a base: the screen's own keys first (`screenKey`), then the
    // actions, any error reported as the program reports them. True, and the key accepted,
    // when one of them took it; else the window handles it.
    bool runScreenKey(QKeyEvent* key, const std::function<bool(QKeyEvent*)>& screenKey);
    // Runs `action` as its key would; false when it is not connected or not enabled.
    bool trigger(ScreenAction action);

private:
    struct Entry {
        QList<QKeyCombination> keys;
        std::function<void()> handler;
        QList<QPointer<QAbstractButton>> buttons;
        bool enabled = true;
        std::function<bool()> when;
    };
    std::map<ScreenAction, Entry> m_entries;
};

// The keys of a report screen, and of any screen that lists and prints (an inquiry): F1 help,
// F2 the list, Ctrl+P print, Ctrl+R preview, Ctrl+E export.
void registerReportKeys(ActionMap& map);
// F1 help alone: a screen that neither lists nor prints (a procedure).
void registerHelpKey(ActionMap& map);
// The keys of a maintenance screen: F1 help, F2 the list, Up/Page Up and Down/Page Down one
// record, Home and End the first and last, Insert add, Delete delete, F6 edit, F7 save, F8
// cancel. The screen enables each for the state it applies to.
void registerMaintenanceKeys(ActionMap& map);
// The keys of an entry screen: F1 help, F2 the list, F3 the period, F7 save, F8 cancel.
void registerEntryKeys(ActionMap& map);
// For a screen that keeps its own browse and edit state: the record moves, Add, Delete, List
// and Edit run while `editing` is false, Save and Cancel while it is true.
void followEditing(ActionMap& map, const std::function<bool()>& editing);

} // namespace orvel
