/*
 * Reads and writes the installation's settings file through IniFile, with the file's path as the
 * only state a DefaultInfo holds. readStartup collects the start-up values in one pass, filling
 * gaps with defaults derived from where the file lies. It checks the language and the program
 * folder before it writes anything, so a refused start leaves the file unchanged.
 */
#include "foundation/defaultinfo.h"

#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvel {

namespace {
const QString Str = QStringLiteral("str");
const QString Settings = QStringLiteral("settings");
} // namespace

// The path is folded as text: "/opt/app/bin/Defaultinfo.txt" gives "/opt/app".
QString DefaultInfo::defaultRoot() const {
    return QDir::cleanPath(QFileInfo(m_path).absolutePath() + QStringLiteral("/.."));
}

QString DefaultInfo::defaultConnectionString(const QString& dataRoot) {
    return QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=Torvanik")
        .arg(QDir::cleanPath(dataRoot + QStringLiteral("/db")));
}

StartupSettings DefaultInfo::readStartup() const {
    const IniFile ini(m_path);
    StartupSettings s;
    s.helpSite1 = ini.value(QStringLiteral("helpsite1"), Str);
    s.helpSite2 = ini.value(QStringLiteral("helpsite2"), Str);

    const QString language = ini.value(QStringLiteral("language"), Str, QStringLiteral("1"));
    bool ok = false;
    s.language = language.trimmed().toInt(&ok);
    // A failed toInt also returns 0, so only ok tells a bad entry from a typed "0". Blanks around
    // the number are accepted.
    if (!ok)
        throw Error(msg("defaultinfo.settingLanguageWhichNotWhole")
                        .arg(QFileInfo(m_path).absoluteFilePath(), language));
    s.langStr = s.language == 1 ? QStringLiteral("en")
                                : (s.language == 2 ? QStringLiteral("fr") : QString());

    s.pgmdrive = ini.value(QStringLiteral("pgmdrive"), Str, defaultRoot());
    s.programFolder = QDir::cleanPath(s.pgmdrive + QStringLiteral("/bin"));
    // Only the program folder has to exist; the data folder below is just composed.
    if (!QFileInfo(s.programFolder).isDir())
        throw Error(msg("defaultinfo.programFolderNamedSettingPgmdrive")
                        .arg(s.programFolder, QFileInfo(m_path).absoluteFilePath()));
    s.datadrive = ini.value(QStringLiteral("datadrive"), Str, defaultRoot());
    s.dataFolder = QDir::cleanPath(s.datadrive + QStringLiteral("/data"));

    // The comparison is exact, so "y" counts as no here, whereas ShowWelcome accepts either case.
    s.displayPassword =
        ini.value(QStringLiteral("displaypw"), Str, QStringLiteral("N")) == QLatin1String("Y");
    s.showWelcome = ini.value(QStringLiteral("ShowWelcome"), Str, QStringLiteral("Y")).toUpper() ==
                    QLatin1String("Y");
    s.connection = ini.value(QStringLiteral("connection"), Str);
    s.intl = ini.value(Settings, QStringLiteral("intl"), QStringLiteral("N"));
    // The default follows datadrive as read above, so this must come after it. Once written back,
    // the stored string wins over later changes of datadrive.
    if (s.connection.isEmpty()) {
        s.connection = defaultConnectionString(s.datadrive);
        writePlain(QStringLiteral("connection"), s.connection);
    }
    return s;
}

QString DefaultInfo::plain(const QString& section, const QString& defaultValue) const {
    return IniFile::read(m_path, section, Str, defaultValue);
}

void DefaultInfo::writePlain(const QString& section, const QString& value) const {
    IniFile::write(m_path, section, Str, value);
}

QString DefaultInfo::setting(const QString& key, const QString& defaultValue) const {
    return IniFile::read(m_path, Settings, key, defaultValue);
}

void DefaultInfo::writeSetting(const QString& key, const QString& value) const {
    IniFile::write(m_path, Settings, key, value);
}

// The number is joined directly to the folder name: "/srv/data" and "3" give "/srv/data/../data3",
// cleaned to "/srv/data3".
QString companyFolder(const QString& dataFolder, const QString& company) {
    return QDir::cleanPath(dataFolder + QStringLiteral("/../data") + company);
}

} // namespace orvel
