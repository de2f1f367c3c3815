#pragma once

#include "testsupport/testdb.h"

#include <QString>
#include <functional>
#include <memory>

namespace orvel::test {

// A fresh installation in a temporary folder, made by the installer's own code from the real
// sql/ scripts and default data, on the engine under test. The first installation of a test
// process is made once and kept as a template (one for every test program of the run when
// ORVEL_TEST_TEMPLATES names a folder to share it in); every installation is a copy of it (a
// copied folder on SQLite, a database made from the template on PostgreSQL), so a test gets its
// own untouched books cheaply.
class Installation {
public:
    explicit Installation(int language = 1);
    // An installation whose books start as `make` leaves a fresh one's (companies filled, a
    // second company made beside the first), for tests whose subject is not that making. Its
    // template is made once: a copy of the fresh installation's template that `make` fills,
    // shared like it by every process of the run (with ORVEL_TEST_TEMPLATES) that runs the same
    // test program and gives the same `name`; every such installation is a copy of it. `make`
    // throws to refuse what it made (no template is then kept).
    Installation(const QString& name, const std::function<void(const Installation&)>& make,
                 int language = 1);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    QString root() const { return m_root; } // the installation root
    QString programFolder() const { return m_root + "/bin"; }
    QString dataFolder() const { return m_root + "/data"; }
    QString settingsPath() const { return m_root + "/bin/Defaultinfo.txt"; }
    QString systemConnection() const { return m_system; }
    QString companyConnection(int company = 1) const;
    QString languageConnection() const;

private:
    // The installation a template is being made in (no copy of one, nothing given back).
    Installation(int language, const QString& root, const QString& pgDatabase);
    void writeSettings();
    // Runs `make` on the installation at root (in pgDatabase on PostgreSQL).
    static void fill(int language, const QString& root, const QString& pgDatabase,
                     const std::function<void(const Installation&)>& make);

    int m_language;
    QString m_template; // the key of the template this installation is a copy of
    bool m_making = false;
    QString m_root;
    QString m_system;
    QString m_pgDatabase;
    std::unique_ptr<class QTemporaryDir> m_dir;
};

// Copies the program files of an installation (sql/, default data, desktop files) from the
// source tree into root and writes its settings file with the given connection string.
void layOutInstallation(const QString& root, const QString& connection, int language);

} // namespace orvel::test
