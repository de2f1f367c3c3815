#pragma once

#include <QString>

namespace orvel {

class TDesktopView;

// The start-up of the program, the one main() runs and the end-to-end tests call: the main
// window and the shared forms from the settings file, the module screens, the graphical
// desktop with every request of it (commands, company, printer and language boxes, Tools,
// Help, About, Contact) wired to the shell, and the main window shown. The first activation
// (first-run setup, login, the user's desktop) runs from the event loop once the window is up,
// or at once through activateOrvel. Throws orvel::Error for a bad settings file.
void startOrvel(const QString& settingsPath);
// The first activation and the user's desktop (once; later calls answer the first one's
// result). False when the program is to end.
bool activateOrvel();
// True once the first activation and the user's desktop are done.
bool orvelActivated();
// The desktop of the running program (nullptr before startOrvel or when it failed).
TDesktopView* orvelDesktop();
// Frees what startOrvel made.
void stopOrvel();
// main(): the application object, startOrvel with the settings file named by the first
// argument (else the one beside the program), the event loop and stopOrvel.
int runOrvel(int argc, char** argv);

// The About box and the contact dialog (Help menu, desktop icons and tree), modal.
void showAboutBox();
void showContactUs(const QString& caption = QString());

} // namespace orvel
