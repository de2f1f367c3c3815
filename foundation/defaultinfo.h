#pragma once

#include <QString>

namespace orvel {

// What the start-up reader takes from the settings file.
struct StartupSettings {
    QString helpSite1;
    QString helpSite2;
    int language = 1;
    QString langStr;       // "en", "fr" or empty for another language number
    QString pgmdrive;      // installation root as written (or its default)
    QString datadrive;     // data root as written (or its default)
    QString programFolder; // pgmdrive + "/bin"
    QString dataFolder;    // datadrive + "/data"
    bool displayPassword = false;
    bool showWelcome = true;
    QString intl;       // stored unchanged: "y"/"Y" selects the US English texts
    QString connection; // system database connection string
};

// The installation's settings file "Defaultinfo.txt": each plain setting is a section of its
// own holding the key "str"; section "settings" holds the regional and printing keys.
class DefaultInfo {
public:
    static constexpr const char* FileName = "Defaultinfo.txt";

    explicit DefaultInfo(const QString& path) : m_path(path) {}
    const QString& path() const { return m_path; }

    // The installation root used where pgmdrive/datadrive are not set: the folder above the
    // one holding the settings file (which is the program folder).
    QString defaultRoot() const;
    // The connection string written when the file has none: SQLite databases in
    // <data root>/db.
    static QString defaultConnectionString(const QString& dataRoot);

    // The start-up reader. Throws orvel::Error naming the file and the setting when
    // `language` is not a whole number or the program folder does not exist. An empty
    // connection is replaced by the default and written back.
    StartupSettings readStartup() const;

    QString plain(const QString& section, const QString& defaultValue = QString()) const;
    void writePlain(const QString& section, const QString& value) const;
    QString setting(const QString& key, const QString& defaultValue = QString()) const;
    void writeSetting(const QString& key, const QString& value) const;

private:
    QString m_path;
};

// The company folder of a company number: "data<n>" beside the data folder.
QString companyFolder(const QString& dataFolder, const QString& company);

} // namespace orvel
