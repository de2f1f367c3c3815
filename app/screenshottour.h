#pragma once

#include <QString>

namespace orvel {

// A walk through the running program that saves what a user sees, as PNG files in `folder`:
// the first-run setup's pages (filled with a sample company), the desktop, then every built
// screen and the About, contact and Tools windows, in English, then the same in French after
// the language box is switched; the program then ends. Started by runOrvel when the
// environment variable ORVEL_SCREENSHOT_TOUR names a folder (scripts/screenshots.sh).
void startScreenshotTour(const QString& folder);

} // namespace orvel
