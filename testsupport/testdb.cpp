#include "testsupport/testdb.h"

#include "foundation/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <condition_variable>
#include <deque>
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

void onTestServer(const QString& sql) {
    const ConnectionString server = ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
    const QString name = QStringLiteral("orvel-test-admin-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.dataSource());
        db.setPort(server.value(QStringLiteral("Port")).toInt());
        db.setDatabaseName(server.value(QStringLiteral("Database")));
        db.setUserName(server.value(QStringLiteral("User ID")));
        if (!db.open())
            throw std::runtime_error("cannot reach the test PostgreSQL server: " +
                                     db.lastError().text().toStdString());
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString() + " in " +
                                     sql.toStdString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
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

// One thread that drops the databases handed to it, in turn.
class Dropper {
public:
    Dropper() : m_thread([this] { run(); }) {}
    void add(const QString& name) {
        {
            std::lock_guard lock(m_mutex);
            m_names.push_back(name);
        }
        m_wake.notify_one();
    }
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
        for (;;) {
            QString name;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_names.empty(); });
                if (m_names.empty())
                    return;
                name = m_names.front();
                m_names.pop_front();
            }
            try {
                onTestServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            } catch (...) {
            }
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_names;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

void dropTestDatabaseLater(const QString& name) {
    static Dropper* dropper = [] {
        auto* d = new Dropper;
        // Qt's database drivers must still be there: finish while the application lives.
        qAddPostRoutine([] { dropper->finish(); });
        return d;
    }();
    dropper->add(name);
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
    if (!m_pgDatabase.isEmpty())
        dropTestDatabaseLater(m_pgDatabase);
}

QString TestServer::connectionString(const QString& catalog) const {
    ConnectionString cs = ConnectionString::parse(m_base);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

} // namespace orvel::test
