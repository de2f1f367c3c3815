#pragma once

#include "testsupport/testdb.h"

#include <QString>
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
    int m_language;
    QString m_root;
    QString m_system;
    QString m_pgDatabase;
    std::unique_ptr<class QTemporaryDir> m_dir;
};

// Copies the program files of an installation (sql/, default data, desktop files) from the
// source tree into root and writes its settings file with the given connection string.
void layOutInstallation(const QString& root, const QString& connection, int language);

} // namespace orvel::test
