#pragma once

#include <QDateTime>
#include <QString>

namespace orvel {

// Errors.Log in the session's program folder: what went wrong, with the technical detail a
// message to the user leaves out.
QString errorsLogPath();
// A time as the log writes it: full day name, full month name, two-digit day, year, "@",
// then hours, minutes and seconds (names in the system's locale).
QString formatLogTime(const QDateTime& time);
// Appends one entry for the message (creating the file with its header first); false when
// the file cannot be created or written.
bool appendErrorLogEntry(const QString& message,
                         const QDateTime& time = QDateTime::currentDateTime());

} // namespace orvel
