#pragma once

#include <QString>

class QWidget;

namespace orvel {

// Registers every module screen built so far with the launcher's screen registry. Each screen
// is made from the session (ModuleLink, Co_DataModule), runs its first activation when it is
// first shown, and posts its command code when it has closed, so the launcher frees it.
void registerModuleScreens();

struct DesktopSettings;

// Hands the desktop's options to the module screens and dialogs made from now on: their window
// colour and translucency, message colours and pictures. A desktop file without options gives
// the defaults; the desktop's "button face" colour leaves the platform's window colour.
void publishSkinOptions(const DesktopSettings& settings);

// Makes `screen` post `code` on the command channel once a close is accepted; a close the
// screen refuses (unsaved changes kept) posts nothing.
void postCodeOnClose(QWidget* screen, const QString& code);

} // namespace orvel
