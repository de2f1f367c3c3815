#pragma once

namespace orvel {

class Launcher;
class TLogoAppForm;

// Creates the launcher of the main window (owned by it) and connects it: the window's
// commands go to RunOption, the command messages to the launcher, and the launcher's hooks
// to the window (rights, message list, caption, company and language boxes), to screen
// translation and to the help pages.
Launcher* installLauncher(TLogoAppForm& main);

} // namespace orvel
