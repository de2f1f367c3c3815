/*
 * Grabs a widget into a PNG file; failures to make the folder or save are not reported, so they
 * fail no test.
 */
#include "testsupport/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace orvel::test {

void saveShot(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QApplication::processEvents();
    window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace orvel::test
