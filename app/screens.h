#pragma once

#include <QString>

class QWidget;

namespace orvel {

// Registers every module screen built so far with the launcher's screen registry. Each screen
// is made from the session (ModuleLink, Co_DataModule), runs its first activation when it is
// first shown, and posts its command code when it has closed, so the launcher frees it.
void registerModuleScreens();

// Makes `screen` post `code` on the command channel once a close is accepted; a close the
// screen refuses (unsaved changes kept) posts nothing.
void postCodeOnClose(QWidget* screen, const QString& code);

} // namespace orvel
