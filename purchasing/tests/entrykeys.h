#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace orvel::test {

// The entry shown and active, so that keys reach it as they reach the user's window.
inline bool showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A key pressed in `box`, which has the focus.
inline void pressIn(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    box->setFocus();
    QTest::keyClick(box, key, modifiers);
}

} // namespace orvel::test
