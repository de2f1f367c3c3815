#include "testsupport/installation.h"

#include "foundation/connectionstring.h"
#include "installer/installer.h"
#include "platform/error.h"
#include "testsupport/serverthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <filesystem>
#include <future>
#include <map>
#include <stdexcept>

namespace orvel::test {

namespace {

// Copies a folder's tree. Not with QFile::copy, which syncs every file to disk: a test
// installation holds some 900 files and is thrown away with its test.
void copyTree(const QString& from, const QString& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(to.toStdString()), error);
    fs::copy(fs::path(from.toStdString()), fs::path(to.toStdString()),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error)
        throw std::runtime_error("cannot copy " + from.toStdString() + " to " + to.toStdString() +
                                 ": " + error.message());
}

void copyFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::copy_file(from.toStdString(), to.toStdString(),
                               std::filesystem::copy_options::overwrite_existing, error);
}

struct Silent : installer::Progress {
    void heading(const QString&) override {}
    void status(const QString&) override {}
    void setRange(int) override {}
    void advance() override {}
};

QString pgConnection(const QString& database) {
    ConnectionString cs = ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
    cs.set(QStringLiteral("Database"), database);
    cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
    return cs.toString();
}

void dropNow(const QString& database) {
    if (database.isEmpty())
        return;
    try {
        onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    } catch (...) {
    }
}

int counter = 0;

// A copy of the template not yet handed to a test: its folder and, on PostgreSQL, its
// database, both fresh.
struct Copy {
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    QString pgDatabase;
};

// One template installation per language and test process. The next test's copy of it is made
// on the server thread while the current test runs (a copy costs about a second of the
// server's work on PostgreSQL), so a test finds its installation ready; each copy goes to one
// test only.
struct Template {
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    QString pgDatabase;
    std::shared_ptr<Copy> pending;
    std::future<void> next;

    // Starts making the next copy. Its folder is chosen here, on the test's thread, before the
    // test can change the temporary folder's setting.
    void startNext() {
        pending = std::make_shared<Copy>();
        pending->dir = std::make_unique<QTemporaryDir>();
        pending->root = pending->dir->path() + QStringLiteral("/inst");
        if (onPostgres())
            pending->pgDatabase = QStringLiteral("orvel_i%1_%2")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(++counter);
        next = onServerThread([c = pending, from = root, tpl = pgDatabase] {
            copyTree(from, c->root);
            if (!c->pgDatabase.isEmpty())
                createTestDatabase(c->pgDatabase, tpl);
        });
    }
    // The copy made for this test (waiting for it if it is under way), and the next one started.
    Copy take() {
        if (!next.valid())
            startNext();
        next.get();
        Copy c = std::move(*pending);
        startNext();
        return c;
    }
    ~Template() {
        // The copy under way reads the template: finish it, then drop both.
        if (next.valid()) {
            try {
                next.get();
            } catch (...) {
            }
            dropNow(pending->pgDatabase);
        }
        dropNow(pgDatabase);
    }
};

std::map<int, std::unique_ptr<Template>>& templates() {
    static std::map<int, std::unique_ptr<Template>> t;
    // The templates' destructors need Qt's database drivers: drop them while the application
    // object still exists, not among the statics at exit.
    static const bool cleanup = [] {
        qAddPostRoutine([] { templates().clear(); });
        return true;
    }();
    Q_UNUSED(cleanup);
    return t;
}

Template& templateFor(int language) {
    auto& all = templates();
    auto it = all.find(language);
    if (it != all.end())
        return *it->second;
    auto owned = std::make_unique<Template>();
    Template& t = *owned;
    t.dir = std::make_unique<QTemporaryDir>();
    t.root = t.dir->path() + QStringLiteral("/inst");
    QString connection;
    if (onPostgres()) {
        t.pgDatabase =
            QStringLiteral("orvel_tpl%1_%2").arg(QCoreApplication::applicationPid()).arg(language);
        createTestDatabase(t.pgDatabase);
        connection = pgConnection(t.pgDatabase);
    } else {
        connection = QStringLiteral("Provider=SQLite;Data Source=%1/db;Initial Catalog=Torvanik")
                         .arg(t.root);
    }
    layOutInstallation(t.root, connection, language);
    Silent progress;
    try {
        installer::Installer({t.root + QStringLiteral("/bin/Defaultinfo.txt"), false}, progress)
            .run();
    } catch (const Error& e) {
        throw std::runtime_error("the test installation failed: " + e.message().toStdString());
    }
    return *all.emplace(language, std::move(owned)).first->second;
}

} // namespace

void layOutInstallation(const QString& root, const QString& connection, int language) {
    const QString source = sourceDir();
    copyTree(source + QStringLiteral("/sql"), root + QStringLiteral("/bin/sql"));
    copyTree(source + QStringLiteral("/data/DefaultData"),
             root + QStringLiteral("/bin/DefaultData"));
    copyFile(source + QStringLiteral("/data/DefaultTaxes.txt"),
             root + QStringLiteral("/bin/DefaultTaxes.txt"));
    copyTree(source + QStringLiteral("/data/help"), root + QStringLiteral("/bin/help"));
    copyTree(source + QStringLiteral("/data/desktop"), root + QStringLiteral("/data"));
    // The desktop pictures belong in the installation's UI folder.
    copyTree(source + QStringLiteral("/data/desktop/UI"), root + QStringLiteral("/UI"));
    QFile settings(root + QStringLiteral("/bin/Defaultinfo.txt"));
    settings.open(QIODevice::WriteOnly);
    settings.write(
        QStringLiteral("[language]\nstr=%1\n\n[pgmdrive]\nstr=%2\n\n[datadrive]\nstr=%2\n\n"
                       "[connection]\nstr=%3\n")
            .arg(language)
            .arg(root, connection)
            .toUtf8());
}

Installation::Installation(int language) {
    Copy copy = templateFor(language).take();
    m_dir = std::move(copy.dir);
    m_root = copy.root;
    if (onPostgres()) {
        m_pgDatabase = copy.pgDatabase;
        m_system = pgConnection(m_pgDatabase);
    } else {
        m_system = QStringLiteral("Provider=SQLite;Data Source=%1/db;Initial Catalog=Torvanik")
                       .arg(m_root);
    }
    QFile settings(settingsPath());
    settings.open(QIODevice::WriteOnly);
    settings.write(
        QStringLiteral("[language]\nstr=%1\n\n[pgmdrive]\nstr=%2\n\n[datadrive]\nstr=%2\n\n"
                       "[Connection]\nstr=%3\n")
            .arg(language)
            .arg(m_root, m_system)
            .toUtf8());
}

Installation::~Installation() {
    if (!m_pgDatabase.isEmpty())
        dropTestDatabaseLater(m_pgDatabase);
}

QString Installation::companyConnection(int company) const {
    return companyConnectionString(m_system, company);
}

QString Installation::languageConnection() const {
    return languageConnectionString(m_system);
}

} // namespace orvel::test
