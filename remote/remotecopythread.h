#pragma once

#include "shell/remotethread.h"

#include <QString>

namespace orvel::remote {

// Installs the replay pass into the program's remote-copy thread (setRemotePush). Each pass
// reads, on the window's thread, the session's company and system connection strings and the
// remote server of the settings file at settingsPath; then replays this computer's queue
// through connections of its own, stopping between two rows when the thread is asked to
// stop. A failure that differs from the previous pass's is thrown for the thread's error log.
void installRemoteCopy(const QString& settingsPath, const QString& passwordFolder = {});

// The pass installRemoteCopy installs (tests run it in a thread of their own).
TRemoteUpd::Push remoteCopyPush(const QString& settingsPath, const QString& passwordFolder = {});

} // namespace orvel::remote
