#include "testsupport/installation.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "installer/installer.h"
#include "platform/error.h"
#include "testsupport/serverthread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <filesystem>
#include <functional>
#include <future>
#include <algorithm>
#include <atomic>
#include <deque>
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
        dropTestDatabase(database);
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

// What an installation is made from: the scripts, the default data and the installer's code,
// each file by its path, size and time of change, and the source folder itself. Two test
// programs of one build share a template only when these agree.
QString installationFingerprint() {
    const QString source = sourceDir();
    QStringList files;
    for (const QString& folder : {QStringLiteral("sql"), QStringLiteral("data"),
                                  QStringLiteral("installer")}) {
        QDirIterator it(source + QLatin1Char('/') + folder, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            files << QStringLiteral("%1 %2 %3")
                         .arg(f.filePath())
                         .arg(f.size())
                         .arg(f.lastModified().toMSecsSinceEpoch());
        }
    }
    std::sort(files.begin(), files.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(source.toUtf8());
    for (const QString& file : std::as_const(files))
        hash.addData(file.toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(12));
}

// Installs a template at root by the installer's own code: its databases in the PostgreSQL
// database pgDatabase, made afresh, or in SQLite files under root.
void install(const QString& root, const QString& pgDatabase, int language) {
    QString connection;
    if (onPostgres()) {
        createTestDatabase(pgDatabase);
        connection = pgConnection(pgDatabase);
    } else {
        connection =
            QStringLiteral("Provider=SQLite;Data Source=%1/db;Initial Catalog=Torvanik").arg(root);
    }
    layOutInstallation(root, connection, language);
    Silent progress;
    try {
        installer::Installer({root + QStringLiteral("/bin/Defaultinfo.txt"), false}, progress)
            .run();
    } catch (const Error& e) {
        Connection::closeIdleConnections();
        throw std::runtime_error("the test installation failed: " + e.message().toStdString());
    }
    // A database is copied only while nobody is connected to it.
    Connection::closeIdleConnections();
    if (onPostgres())
        prepareForReuse(pgDatabase);
}

// The copies of a template: this prefix, the process and a count.
const QString CopyPrefix = QStringLiteral("orvel_i");

QString newDatabaseName() {
    return CopyPrefix +
           QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// One template installation per language, this test process's own or the run's shared one
// (below). The next test's copy of its folder is made on the server thread while the current
// test runs, so a test finds its installation ready; each copy goes to one test only.
// On PostgreSQL a test's database is not dropped at its end but reset to the template's state
// (resetTestDatabase) and kept, with the sessions left idle in it, for the next test: a
// database made and dropped, and a fresh server process for each connection of every test,
// cost the server several times the tests' own work. A database the test changed the
// structure of is dropped and the next test gets a fresh copy (made ahead of it from then on).
struct Template {
    std::unique_ptr<QTemporaryDir> dir;
    QString root;
    QString pgDatabase;
    bool shared = false; // made for every test program of the run: this one leaves it
    std::shared_ptr<Copy> pending; // the next copy's folder
    std::future<void> next;
    // The databases ready for a test, or being made or reset so, in the order they are taken.
    struct Database {
        std::shared_ptr<QString> name;
        std::future<void> ready;
    };
    std::deque<Database> databases;
    // Whether a test of this program dropped its database: the next fresh copy is then made
    // ahead of the test that will need it.
    std::shared_ptr<std::atomic<bool>> dropped = std::make_shared<std::atomic<bool>>(false);

    // Starts making the next copy's folder. It is chosen here, on the test's thread, before
    // the test can change the temporary folder's setting.
    void startNext() {
        pending = std::make_shared<Copy>();
        pending->dir = std::make_unique<QTemporaryDir>();
        pending->root = pending->dir->path() + QStringLiteral("/inst");
        next = onServerThread([c = pending, from = root] { copyTree(from, c->root); });
    }
    // A copy of the shared template that an earlier program of the run left (the name it
    // waits under begins with this), else a fresh one.
    QString waitingPrefix() const { return pgDatabase + QStringLiteral("_p"); }
    void startFreshDatabase() {
        auto name = std::make_shared<QString>(newDatabaseName());
        databases.push_back({name, onServerThread([name, tpl = pgDatabase,
                                                   waiting = shared ? waitingPrefix() : QString()] {
                                 freshCopy(*name, tpl, waiting);
                             })});
    }
    static void freshCopy(const QString& name, const QString& tpl, const QString& waiting) {
        if (waiting.isEmpty() || !takeTestDatabase(waiting, name))
            createTestDatabase(name, tpl);
    }
    // The copy made for this test (waiting for it if it is under way), and the next one started.
    Copy take() {
        if (!next.valid())
            startNext();
        if (onPostgres() && databases.empty())
            startFreshDatabase();
        next.get();
        Copy c = std::move(*pending);
        startNext();
        if (onPostgres()) {
            Database d = std::move(databases.front());
            databases.pop_front();
            d.ready.get();
            c.pgDatabase = *d.name;
            if (databases.empty() && dropped->load())
                startFreshDatabase();
        }
        return c;
    }
    // Takes back the database of a test that has ended: reset for the next test, or dropped
    // and replaced by a fresh copy.
    void giveBack(const QString& database) {
        auto name = std::make_shared<QString>(database);
        databases.push_front(
            {name,
             onServerThread([name, spare = newDatabaseName(), tpl = pgDatabase, dropped = dropped,
                             waiting = shared ? waitingPrefix() : QString()] {
                 if (resetTestDatabase(*name))
                     return;
                 dropped->store(true);
                 dropTestDatabase(*name);
                 *name = spare;
                 freshCopy(*name, tpl, waiting);
             })});
    }
    ~Template() {
        // The copies under way read the template: finish them, then drop them and it.
        if (next.valid()) {
            try {
                next.get();
            } catch (...) {
            }
        }
        // The databases ready for a next test are in the template's state: those of the
        // shared template wait for the next program of the run (a database made afresh costs
        // the server a copy and its first sessions cold caches), the others go.
        if (shared && !databases.empty())
            Connection::closeIdleConnections();
        for (Database& d : databases) {
            bool ready = true;
            try {
                d.ready.get();
            } catch (...) {
                ready = false;
            }
            if (ready && shared &&
                renameTestDatabase(*d.name, waitingPrefix() + d.name->mid(CopyPrefix.size())))
                continue;
            dropNow(*d.name);
        }
        if (!shared)
            dropNow(pgDatabase);
    }
};

// How a template is made at its root (and in its database on PostgreSQL).
using Maker = std::function<void(const Template&)>;
// What fills a template made from another: given its root and database.
using Filler = std::function<void(const QString& root, const QString& pgDatabase)>;

// The template of this process alone, made in a temporary folder and dropped at its end.
void makeOwnTemplate(Template& t, const QString& suffix, const Maker& make) {
    t.dir = std::make_unique<QTemporaryDir>();
    t.root = t.dir->path() + QStringLiteral("/inst");
    if (onPostgres())
        t.pgDatabase =
            QStringLiteral("orvel_tpl%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
    make(t);
}

// The template every test program of the run shares, in the folder ORVEL_TEST_TEMPLATES names
// (scripts/pg-cluster.sh sets it inside the throw-away cluster's folder, so it goes with the
// cluster), under `key` (what makes it): the first program to need it makes it while holding a
// lock file, the others wait for it and then copy it as their own. An installation costs some
// ten seconds of the server's work on PostgreSQL; made once instead of once per program and
// language.
void useSharedTemplate(Template& t, const QString& folder, const QString& key, int language,
                       const Maker& make) {
    t.shared = true;
    t.root = QStringLiteral("%1/%2-%3-%4")
                 .arg(folder, QLatin1String(onPostgres() ? "pg" : "sqlite"))
                 .arg(language)
                 .arg(key);
    if (onPostgres())
        t.pgDatabase = QStringLiteral("orvel_tpl_%1_%2").arg(key).arg(language);
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the templates' folder " + folder.toStdString());
    QLockFile lock(t.root + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // only a lock whose program has ended is taken over
    if (!lock.lock())
        throw std::runtime_error("cannot lock the template " + t.root.toStdString());
    // Written last: a template is whole when its mark is there (and, on PostgreSQL, its
    // database, which goes with the server).
    const QString mark = t.root + QStringLiteral(".made");
    if (QFileInfo::exists(mark) && (!onPostgres() || testDatabaseExists(t.pgDatabase)))
        return;
    QFile::remove(mark);
    QDir(t.root).removeRecursively();
    make(t);
    QFile made(mark);
    if (!made.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot mark the template " + t.root.toStdString());
}

// Makes the template t a copy of `base` (its folder and database) that `fill` then fills; its
// bookkeeping for resets is made again for what it holds. Nothing is kept when `fill` throws.
void deriveTemplate(const Template& t, const Template& base, const Filler& fill) {
    try {
        copyTree(base.root, t.root);
        if (onPostgres())
            createTestDatabase(t.pgDatabase, base.pgDatabase);
        fill(t.root, t.pgDatabase);
        // A database is copied only while nobody is connected to it.
        Connection::closeIdleConnections();
        if (onPostgres())
            prepareForReuse(t.pgDatabase);
    } catch (...) {
        Connection::closeIdleConnections();
        dropNow(t.pgDatabase);
        QDir(t.root).removeRecursively();
        throw;
    }
}

// What a template made from the fresh installation's is keyed by: what makes that one, the
// name the tests give it, and the test program whose code fills it (its path, size and time).
QString derivedKey(const QString& name) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(installationFingerprint().toUtf8());
    hash.addData(name.toUtf8());
    hash.addData(QStringLiteral("%1 %2 %3")
                     .arg(program.filePath())
                     .arg(program.size())
                     .arg(program.lastModified().toMSecsSinceEpoch())
                     .toUtf8());
    return QString::fromLatin1(hash.result().toHex().left(12));
}

bool templatesGone = false;

// The templates of this process by language, and by language and name for those `fill` made.
std::map<QString, std::unique_ptr<Template>>& templates() {
    static std::map<QString, std::unique_ptr<Template>> t;
    // The templates' destructors need Qt's database drivers: drop them while the application
    // object still exists, not among the statics at exit.
    static const bool cleanup = [] {
        qAddPostRoutine([] {
            templates().clear();
            templatesGone = true;
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return t;
}

QString templateId(int language, const QString& name) {
    return name.isEmpty() ? QString::number(language)
                          : QStringLiteral("%1/%2").arg(language).arg(name);
}

// The fresh installation's template of `language`, or, with a name, the one `fill` makes from
// it.
Template& templateFor(int language, const QString& name = QString(), const Filler& fill = {}) {
    auto& all = templates();
    const QString id = templateId(language, name);
    auto it = all.find(id);
    if (it != all.end())
        return *it->second;
    Maker make = [language](const Template& t) { install(t.root, t.pgDatabase, language); };
    if (!name.isEmpty()) {
        const Template& base = templateFor(language);
        make = [&base, fill](const Template& t) { deriveTemplate(t, base, fill); };
    }
    auto owned = std::make_unique<Template>();
    const QString shared = qEnvironmentVariable("ORVEL_TEST_TEMPLATES");
    if (shared.isEmpty())
        makeOwnTemplate(*owned, name.isEmpty() ? QString::number(language)
                                               : QStringLiteral("%1_%2").arg(language).arg(all.size()),
                        make);
    else
        useSharedTemplate(*owned, shared,
                          name.isEmpty() ? installationFingerprint() : derivedKey(name), language,
                          make);
    return *all.emplace(id, std::move(owned)).first->second;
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

Installation::Installation(int language) : Installation(QString(), {}, language) {}

Installation::Installation(const QString& name,
                           const std::function<void(const Installation&)>& make, int language)
    : m_language(language), m_template(templateId(language, name)) {
    Copy copy = templateFor(language, name,
                            [&](const QString& root, const QString& pgDatabase) {
                                fill(language, root, pgDatabase, make);
                            })
                    .take();
    m_dir = std::move(copy.dir);
    m_root = copy.root;
    m_pgDatabase = copy.pgDatabase;
    writeSettings();
}

Installation::Installation(int language, const QString& root, const QString& pgDatabase)
    : m_language(language), m_making(true), m_root(root), m_pgDatabase(pgDatabase) {
    writeSettings();
}

void Installation::fill(int language, const QString& root, const QString& pgDatabase,
                        const std::function<void(const Installation&)>& make) {
    const Installation inst(language, root, pgDatabase);
    make(inst);
}

void Installation::writeSettings() {
    if (onPostgres()) {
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
            .arg(m_language)
            .arg(m_root, m_system)
            .toUtf8());
}

Installation::~Installation() {
    if (m_making || m_pgDatabase.isEmpty())
        return;
    if (!templatesGone) {
        // The test's connections left open for the next (Connection::close) stay with the
        // database, which the next test takes over.
        templates().at(m_template)->giveBack(m_pgDatabase);
        return;
    }
    // Once the application object is going, the database goes with the connections to it.
    Connection::closeIdleConnections();
    dropTestDatabaseLater(m_pgDatabase);
}

QString Installation::companyConnection(int company) const {
    return companyConnectionString(m_system, company);
}

QString Installation::languageConnection() const {
    return languageConnectionString(m_system);
}

} // namespace orvel::test
