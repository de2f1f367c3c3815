#include "report/passwordstore.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace orvel::report {

SmtpPasswordStore::SmtpPasswordStore(QString folder, const QString& fileName) {
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 QStringLiteral("/orvel");
    m_path = QDir(folder).filePath(fileName);
}

namespace {
QString serverKey(const QString& server) {
    return server.trimmed().toLower();
}

// The file holds the server on its first line and the password after it; a file without
// a server line belongs to no server.
std::pair<QString, QString> readPasswordFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file others can read is tightened before use.
    if (f.permissions() &
        (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (end <= 0)
        return {};
    return {text.left(end), text.mid(end + 1)};
}
} // namespace

void SmtpPasswordStore::save(const QString& password, const QString& server) const {
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    QFile::setPermissions(info.absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The file is made private before the secret goes into it.
    const QString temp = m_path + QStringLiteral(".new");
    QFile::remove(temp);
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write((serverKey(server) + QLatin1Char('\n') + password).toUtf8()) < 0 || !f.flush()) {
        f.remove();
        throw Error(QStringLiteral("Cannot write %1.").arg(m_path));
    }
    f.close();
    QFile::remove(m_path);
    if (!QFile::rename(temp, m_path)) {
        QFile::remove(temp);
        throw Error(QStringLiteral("Cannot write %1.").arg(m_path));
    }
}

QString SmtpPasswordStore::load(const QString& server) const {
    const auto [saved, password] = readPasswordFile(m_path);
    return !saved.isEmpty() && saved == serverKey(server) ? password : QString();
}

QString SmtpPasswordStore::server() const {
    return readPasswordFile(m_path).first;
}

void SmtpPasswordStore::clear() const {
    QFile::remove(m_path);
}

} // namespace orvel::report
