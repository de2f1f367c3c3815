/*
 * Appends time-stamped entries to a text log, taking the folder, user and program name from the
 * shared ModuleLink. File failures come back as false, not as exceptions.
 */
#include "foundation/errorslog.h"

#include "foundation/linksection.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace orvel {

QString errorsLogPath() {
    return QDir(ModuleLink.pgmdrive).filePath(QStringLiteral("Errors.Log"));
}

QString formatLogTime(const QDateTime& time) {
    return QLocale::system().toString(time, QStringLiteral("dddd MMMM dd, yyyy '@'HH:mm:ss"));
}

bool appendErrorLogEntry(const QString& message, const QDateTime& time) {
    QFile file(errorsLogPath());
    // Asked before opening, because opening for append creates the file.
    const bool created = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QString text;
    if (created)
        text += QStringLiteral("Created:  ") + formatLogTime(time) + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("\r\n") + formatLogTime(time) + QStringLiteral(" - ") + ModuleLink.user +
            QStringLiteral(" - ") + ModuleLink.pgmName + QStringLiteral(" - ") + message +
            QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush counts as failure, so buffered text is not reported as
    // logged.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

} // namespace orvel
