/*
 * Checks how an ActionMap turns key presses into handler calls. The tests register a set of keys,
 * connect handlers that note their run in a list or counter, and compare that record with the
 * result of the press, which must be true exactly when a handler ran. They also cover switched-off
 * actions, a bound button, a handler that replaces itself and a map that follows a screen's state.
 */
#include "forms/actionmap.h"

#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Hands the event straight to the map, so no window, focus or event loop takes part. The result
// tells whether the map took the key.
bool press(ActionMap& map, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return map.runKey(&event);
}

} // namespace

TEST(ActionMap, AKeyRunsItsConnectedAndEnabledActionOnly) {
    ActionMap map;
    registerReportKeys(map);
    QStringList ran;
    // Just Print and Export get a handler. The other registered keys stay unconnected, so the
    // table can show that such a key is left alone.
    map.connect(ScreenAction::Print, [&] { ran << "print"; });
    map.connect(ScreenAction::Export, [&] { ran << "export"; });
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        const char* ran;
    } cases[] = {
        {Qt::Key_P, Qt::ControlModifier, true, "print"},
        // More modifiers than registered still match, as the screens always accepted.
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, true, "print"},
        {Qt::Key_P, Qt::NoModifier, false, nullptr}, // typing a P
        {Qt::Key_E, Qt::ControlModifier, true, "export"},
        {Qt::Key_R, Qt::ControlModifier, false, nullptr}, // Preview: not connected
        {Qt::Key_F1, Qt::NoModifier, false, nullptr},     // Help: not connected
    };
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(press(map, c.key, c.modifiers), c.handled) << c.key;
        // Comparing the whole list also catches a key that runs a second action besides the
        // expected one.
        EXPECT_EQ(ran, c.ran ? QStringList{c.ran} : QStringList()) << c.key;
    }
}

TEST(ActionMap, ADisabledActionLeavesItsKeyAndSwitchesItsButtons) {
    ActionMap map;
    registerReportKeys(map);
    int runs = 0;
    map.connect(ScreenAction::Preview, [&] { ++runs; });
    QPushButton button;
    map.bindButton(ScreenAction::Preview, &button);
    EXPECT_TRUE(button.isEnabled());

    map.setEnabled(ScreenAction::Preview, false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(press(map, Qt::Key_R, Qt::ControlModifier));
    // A switched-off action must refuse a direct trigger as well as its key, so the counter stays
    // at 0 on both paths.
    EXPECT_FALSE(map.trigger(ScreenAction::Preview));
    EXPECT_EQ(runs, 0);

    map.setEnabled(ScreenAction::Preview, true);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(press(map, Qt::Key_R, Qt::ControlModifier));
    EXPECT_EQ(runs, 1);
}

TEST(ActionMap, AHandlerMayReplaceItselfWhileItRuns) {
    ActionMap map;
    registerReportKeys(map);
    QStringList ran;
    // The handler overwrites its own entry in the map while it is still running, so the running
    // function must outlive its replacement. The new one takes effect from the next press.
    map.connect(ScreenAction::Help, [&] {
        ran << "first";
        map.connect(ScreenAction::Help, [&] { ran << "second"; });
    });
    EXPECT_TRUE(press(map, Qt::Key_F1));
    EXPECT_TRUE(press(map, Qt::Key_F1));
    EXPECT_EQ(ran, (QStringList{"first", "second"}));
}

// A screen that keeps its own state: each maintenance key runs in the state it belongs to and
// is left to the window in the other (an arrow moves between boxes while editing).
TEST(ActionMap, FollowingTheScreensStateEachKeyRunsInItsStateOnly) {
    ActionMap map;
    registerMaintenanceKeys(map);
    bool editing = false;
    // Nothing tells the map when the flag changes, so the condition has to be asked again for each
    // key.
    followEditing(map, [&] { return editing; });
    QStringList ran;
    using A = ScreenAction;
    for (auto [action, name] : {std::pair{A::Next, "next"}, std::pair{A::Add, "add"},
                                std::pair{A::Edit, "edit"}, std::pair{A::Save, "save"},
                                std::pair{A::Cancel, "cancel"}, std::pair{A::Help, "help"}})
        map.connect(action, [&ran, name = name] { ran << name; });
    const struct {
        bool editing;
        int key;
        const char* ran; // nullptr: left to the window
    } cases[] = {
        {false, Qt::Key_Down, "next"}, {false, Qt::Key_Insert, "add"}, {false, Qt::Key_F6, "edit"},
        {false, Qt::Key_F7, nullptr},  {false, Qt::Key_F1, "help"},    {true, Qt::Key_Down, nullptr},
        {true, Qt::Key_F6, nullptr},   {true, Qt::Key_F7, "save"},     {true, Qt::Key_F8, "cancel"},
        {true, Qt::Key_F1, "help"},
    };
    for (const auto& c : cases) {
        editing = c.editing;
        ran.clear();
        EXPECT_EQ(press(map, c.key), c.ran != nullptr) << c.key << " editing " << c.editing;
        EXPECT_EQ(ran, c.ran ? QStringList{c.ran} : QStringList()) << c.key;
    }
    // Asking for the enabled state and triggering directly must follow the same condition as the
    // keys.
    editing = false;
    EXPECT_TRUE(map.isEnabled(A::Next));
    EXPECT_FALSE(map.trigger(A::Save));
}
