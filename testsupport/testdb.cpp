#include "testsupport/testdb.h"

#include "foundation/connection.h"
#include "testsupport/serverthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

// The source folder this build was configured from (the build folder's sourcedir.cpp).
const char* orvelSourceDirDefault();

namespace orvel::test {

bool onPostgres() {
    return !qEnvironmentVariableIsEmpty("ORVEL_TEST_PG");
}
Engine testEngine() {
    return onPostgres() ? Engine::PostgreSQL : Engine::SQLite;
}
const char* engineName() {
    return onPostgres() ? "PostgreSQL" : "SQLite";
}

QString sourceDir() {
    const QString fromEnv = qEnvironmentVariable("ORVEL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QString::fromUtf8(orvelSourceDirDefault()) : fromEnv;
}

QString besideTestProgram(const QString& relative) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative);
}

namespace {

// A connection to the test server's maintenance database.
class AdminSession {
public:
    AdminSession() : m_name(QStringLiteral("orvel-test-admin-") + QUuid::createUuid().toString()) {
        const ConnectionString server =
            ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(server.dataSource());
        m_db.setPort(server.value(QStringLiteral("Port")).toInt());
        m_db.setDatabaseName(server.value(QStringLiteral("Database")));
        m_db.setUserName(server.value(QStringLiteral("User ID")));
        if (!m_db.open()) {
            const std::string error = m_db.lastError().text().toStdString();
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw std::runtime_error("cannot reach the test PostgreSQL server: " + error);
        }
    }
    ~AdminSession() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;
    void exec(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString() + " in " +
                                     sql.toStdString());
    }
    bool hasRow(const QString& sql, const QString& value) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.addBindValue(value);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString() + " in " +
                                     sql.toStdString());
        return q.next();
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The session the server thread keeps (below). A new connection costs the server a process of
// its own, a fifth of a second of CPU on a busy machine: every statement of the test support
// on the maintenance database goes through that thread's one session.
thread_local std::unique_ptr<AdminSession>* t_kept = nullptr;

// Runs `work` with the server thread's kept session: there, or, once that thread has
// finished (the application object going), with a session of its own.
template <typename T> T withAdminSession(const std::function<T(AdminSession&)>& work);

} // namespace

void onTestServer(const QString& sql) {
    withAdminSession<bool>([&](AdminSession& s) {
        s.exec(sql);
        return true;
    });
}

bool testDatabaseExists(const QString& name) {
    return withAdminSession<bool>([&](AdminSession& s) {
        return s.hasRow(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), name);
    });
}

void createTestDatabase(const QString& name, const QString& templateDatabase) {
    onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    const QString create =
        QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
            .arg(name, templateDatabase.isEmpty() ? QStringLiteral("template1") : templateDatabase);
    // A server before PostgreSQL 15 knows no strategy and always copies the files.
    static bool strategyKnown = true;
    if (strategyKnown) {
        try {
            onTestServer(create + QStringLiteral(" STRATEGY FILE_COPY"));
            return;
        } catch (const std::runtime_error& e) {
            if (!QString::fromStdString(e.what()).contains(QStringLiteral("STRATEGY"),
                                                            Qt::CaseInsensitive))
                throw;
            strategyKnown = false;
        }
    }
    onTestServer(create);
}

namespace {

// One thread that makes and drops test databases over one kept connection: first the work
// handed to it (a test waits for that), then the drops, in turn.
class ServerThread {
public:
    ServerThread() : m_thread([this] { run(); }) {}
    std::future<void> add(std::function<void()> work) {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(task));
        }
        m_wake.notify_one();
        return done;
    }
    // Runs work there and waits for it; false (nothing run) once the thread has finished.
    bool runThere(const std::function<void()>& work) {
        std::future<void> done;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return false;
            std::packaged_task<void()> task(work);
            done = task.get_future();
            m_work.push_back(std::move(task));
        }
        m_wake.notify_one();
        done.get();
        return true;
    }
    void drop(const QString& name) {
        {
            std::lock_guard lock(m_mutex);
            m_drops.push_back(name);
        }
        m_wake.notify_one();
    }
    // Finishes the work and the drops handed to it, then stops.
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run() {
        std::unique_ptr<AdminSession> kept;
        t_kept = &kept;
        for (;;) {
            std::packaged_task<void()> task;
            QString name;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock,
                            [this] { return m_stop || !m_work.empty() || !m_drops.empty(); });
                if (!m_work.empty()) {
                    task = std::move(m_work.front());
                    m_work.pop_front();
                } else if (!m_drops.empty()) {
                    name = m_drops.front();
                    m_drops.pop_front();
                } else {
                    break;
                }
            }
            if (task.valid()) {
                task();
                continue;
            }
            try {
                onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            } catch (...) {
                // A database left behind goes with the throw-away cluster.
            }
        }
        kept.reset();
        t_kept = nullptr;
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_work;
    std::deque<QString> m_drops;
    bool m_stop = false;
    std::thread m_thread;
};

ServerThread& serverThread() {
    static ServerThread* thread = [] {
        auto* t = new ServerThread;
        // Qt's database drivers must still be there: finish while the application lives.
        qAddPostRoutine([] { serverThread().finish(); });
        return t;
    }();
    return *thread;
}

template <typename T> T withAdminSession(const std::function<T(AdminSession&)>& work) {
    const auto kept = [&] {
        if (!*t_kept)
            *t_kept = std::make_unique<AdminSession>();
        try {
            return work(**t_kept);
        } catch (...) {
            t_kept->reset(); // the session may be what failed: the next statement opens one
            throw;
        }
    };
    if (t_kept)
        return kept();
    T result{};
    if (serverThread().runThere([&] { result = kept(); }))
        return result;
    AdminSession own;
    return work(own);
}

} // namespace

void dropTestDatabaseLater(const QString& name) {
    serverThread().drop(name);
}

std::future<void> onServerThread(std::function<void()> work) {
    return serverThread().add(std::move(work));
}

TestServer::TestServer() {
    if (!onPostgres()) {
        ConnectionString cs;
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), QDir(m_dir.path()).filePath(QStringLiteral("db")));
        QDir().mkpath(cs.dataSource());
        m_base = cs.toString();
        return;
    }
    static int counter = 0;
    m_pgDatabase =
        QStringLiteral("orvel_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    ConnectionString server = ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
    createTestDatabase(m_pgDatabase);
    server.set(QStringLiteral("Database"), m_pgDatabase);
    m_base = server.toString();
}

TestServer::~TestServer() {
    Connection::closeIdleConnections();
    if (!m_pgDatabase.isEmpty())
        dropTestDatabaseLater(m_pgDatabase);
}

QString TestServer::connectionString(const QString& catalog) const {
    ConnectionString cs = ConnectionString::parse(m_base);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

} // namespace orvel::test
