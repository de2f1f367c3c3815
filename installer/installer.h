#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel::installer {

// Where the run reports its progress: the status window, or text on standard output.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void heading(const QString& text) = 0;
    virtual void status(const QString& text) = 0;
    virtual void setRange(int maximum) = 0; // position back to 0
    virtual void advance() = 0;             // never past the range
};

struct Options {
    QString settingsPath;   // the installation's Defaultinfo.txt
    bool startOver = false; // drop an existing installation's databases first
    bool upgrade = false;   // bring an existing installation's databases to this version
    // Join the databases the settings name, which another workstation installed: only this
    // workstation's own files are made, the databases are not touched.
    bool workstation = false;
    // Asked before start-over destroys companies: shown the text, returns what the user typed
    // back (the name of company 1 goes on; anything else, or no function, refuses).
    std::function<QString(const QString& question)> confirmDestroy{};
};

// Creates the system, language and company 1 databases of an installation from the script
// files and default data of its program folder, then writes the connection string into the
// settings file; or, for a workstation joining databases another one installed, makes only
// this workstation's own files (the desktop configuration, the company folders). Everything is
// checked before anything is written; a run that fails drops the databases it created, so it can
// simply be run again. Throws orvel::Error with a message in the installation's language.
class Installer {
public:
    Installer(Options options, Progress& progress);
    // Creates the databases, or with Options::upgrade brings the system, language and every
    // company database of an existing installation to this version (each in one transaction
    // under the installation's upgrade lock; the first failure ends the run, naming the
    // database and the step).
    void run();

    int language() const { return m_language; }
    QString baseFolder() const { return m_base; }
    QString connectionString() const { return m_connection; }

private:
    void readSettings();
    void check();
    void confirmStartOver();
    void joinInstallation();
    void copyDesktopFile();
    void createDatabases();
    void prepareCompanyFolder();
    void upgradeDatabases();

    Options m_options;
    Progress& m_progress;
    int m_language = 1;
    QString m_base;
    QString m_connection;
    QStringList m_created; // connection strings of the catalogs this run created
};

} // namespace orvel::installer
