#pragma once

#include <QString>

class QWidget;

namespace orvel::test {

// Saves a picture of a window as <name>.png in the folder ORVEL_SCREENSHOT_DIR names (made when
// missing), after the layouts have followed the latest texts; nothing without the variable.
void saveShot(QWidget& window, const QString& name);

} // namespace orvel::test
