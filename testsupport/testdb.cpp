#include "testsupport/testdb.h"

#include "foundation/connection.h"
#include "testsupport/serverthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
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
    // A session to `database`, the maintenance database when empty.
    explicit AdminSession(const QString& database = QString())
        : m_name(QStringLiteral("orvel-test-admin-") + QUuid::createUuid().toString()) {
        const ConnectionString server =
            ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(server.dataSource());
        m_db.setPort(server.value(QStringLiteral("Port")).toInt());
        m_db.setDatabaseName(database.isEmpty() ? server.value(QStringLiteral("Database"))
                                                : database);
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
    bool hasRow(const QString& sql, const QString& value) { return !column(sql, value).isEmpty(); }
    QStringList column(const QString& sql, const QString& value) {
        QSqlQuery q(m_db);
        q.prepare(sql);
        q.addBindValue(value);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString() + " in " +
                                     sql.toStdString());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw std::runtime_error(q.lastError().text().toStdString() + " in " +
                                     sql.toStdString());
        return q.next() ? q.value(0) : QVariant();
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The sessions the server thread keeps (below), by database (the maintenance database's under
// an empty name). A new connection costs the server a process of its own, a fifth of a second
// of CPU on a busy machine: every statement of the test support on the maintenance database
// goes through that thread's one session, and each test database it resets keeps one.
thread_local std::map<QString, std::unique_ptr<AdminSession>>* t_sessions = nullptr;

// Runs `work` with the server thread's kept session to `database` (the maintenance database
// when empty): there, or, once that thread has finished (the application object going), with
// a session of its own.
template <typename T>
T withSession(const QString& database, const std::function<T(AdminSession&)>& work);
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
    dropTestDatabase(name);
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
        std::map<QString, std::unique_ptr<AdminSession>> sessions;
        t_sessions = &sessions;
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
                dropTestDatabase(name);
            } catch (...) {
                // A database left behind goes with the throw-away cluster.
            }
        }
        sessions.clear();
        t_sessions = nullptr;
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

template <typename T>
T withSession(const QString& database, const std::function<T(AdminSession&)>& work) {
    const auto run = [&]() -> T {
        if (!t_sessions) {
            AdminSession own(database);
            return work(own);
        }
        auto& session = (*t_sessions)[database];
        if (!session)
            session = std::make_unique<AdminSession>(database);
        try {
            return work(*session);
        } catch (...) {
            // The session may be what failed: the next statement opens one.
            t_sessions->erase(database);
            throw;
        }
    };
    if (t_sessions)
        return run();
    T result{};
    if (serverThread().runThere([&] { result = run(); }))
        return result;
    return run();
}

template <typename T> T withAdminSession(const std::function<T(AdminSession&)>& work) {
    return withSession<T>(QString(), work);
}

// What lets a copy of a template installation be brought back to the template's state after
// a test, instead of being dropped and made afresh (a fifth of a second of the server's work
// and a fresh process for every connection of the next test). All of it lives in the schema
// orveltest, which no catalog of the program is named after:
// - a statement trigger on every table notes in `written` the tables a test wrote (whatever
//   the statement: insert, update, delete, truncate, copy);
// - event triggers note in `changed` any change of the database's structure other than a
//   session's temporary objects (an extension's own objects are noted as the extension);
// - `pristine` names a copy, made here, of every table holding rows; `sequences` holds every
//   sequence's position; `tables` every table's name and definition (columns, constraints,
//   indexes, triggers).
// reset(most_made) drops what the test made (schemas, extensions, tables, indexes, sequences,
// views, functions, triggers), restores the written tables from their copies (emptying the
// others) with the tables' own triggers and the foreign keys' checks off, puts every moved
// sequence back and forgets the notes; it answers false, changing nothing, when anything else
// of the structure changed (such a database is dropped, not reset), when another session is
// at work in the database, or when the test made more than most_made relations (if that is
// not negative). One statement, its plans kept by the session: a check sent on its own was
// planned afresh at every reset. A table of the template the test
// dropped and made again with the same definition (a screen that makes its work table afresh
// at every opening) is taken for the template's own: its new objects are noted in `adopted`,
// they count as the template's from then on, and its rows are restored like a written table's.
// A note is taken only when the table has none yet, without a unique key: two sessions
// writing one table never wait for each other's note.
const char* const ReuseBookkeeping = R"SQL(
DROP EVENT TRIGGER IF EXISTS orveltest_changed;
DROP EVENT TRIGGER IF EXISTS orveltest_dropped;
DROP SCHEMA IF EXISTS orveltest CASCADE;
CREATE SCHEMA orveltest;
CREATE TABLE orveltest.written (rel oid NOT NULL);
-- `part`: dropped with the object it belongs to (a table's type, indexes, constraints,
-- triggers, its identity's sequence), not by a dependency of its own.
CREATE TABLE orveltest.changed (classid oid, objid oid, what text, kind text,
                                part boolean NOT NULL DEFAULT false);
-- `pages`: the table's size when it was copied.
CREATE TABLE orveltest.pristine (rel oid PRIMARY KEY, copy name NOT NULL, pages bigint NOT NULL);
CREATE TABLE orveltest.sequences (seq oid PRIMARY KEY, value bigint, name text NOT NULL);
CREATE TABLE orveltest.tables (rel oid PRIMARY KEY, nsp name NOT NULL, relname name NOT NULL,
                               definition text NOT NULL);
CREATE TABLE orveltest.adopted (oid oid PRIMARY KEY);
-- What makes two tables of one name the same: columns in order (type, nullability, identity,
-- default), constraints, indexes, triggers (the bookkeeping's own left out), kind and rights.
-- Of many tables at once: the catalogues are read once, not table by table.
CREATE FUNCTION orveltest.definitions(rels oid[]) RETURNS TABLE (rel oid, definition text)
LANGUAGE sql STABLE AS $f$
SELECT c.oid, concat_ws(E'\n', coalesce(a.list, ''), coalesce(k.list, ''), coalesce(i.list, ''),
                        coalesce(g.list, ''),
                        format('%s %s %s %s %s', c.relkind, c.relpersistence, c.reloptions,
                               c.relacl, c.relrowsecurity))
FROM pg_catalog.pg_class c
LEFT JOIN (SELECT a.attrelid, string_agg(format('%I %s %s %s %s %s %s', a.attname,
                                                pg_catalog.format_type(a.atttypid, a.atttypmod),
                                                a.attcollation, a.attnotnull, a.attidentity,
                                                a.attgenerated,
                                                pg_catalog.pg_get_expr(d.adbin, d.adrelid)),
                                         ', ' ORDER BY a.attnum) AS list
           FROM pg_catalog.pg_attribute a LEFT JOIN pg_catalog.pg_attrdef d
             ON d.adrelid = a.attrelid AND d.adnum = a.attnum
           WHERE a.attrelid = ANY (rels) AND a.attnum > 0 AND NOT a.attisdropped
           GROUP BY a.attrelid) a ON a.attrelid = c.oid
LEFT JOIN (SELECT conrelid, string_agg(format('%I %s', conname,
                                              pg_catalog.pg_get_constraintdef(oid)),
                                       ', ' ORDER BY conname) AS list
           FROM pg_catalog.pg_constraint WHERE conrelid = ANY (rels)
           GROUP BY conrelid) k ON k.conrelid = c.oid
LEFT JOIN (SELECT x.indrelid, string_agg(x.def, ', ' ORDER BY x.def) AS list
           FROM (SELECT indrelid, pg_catalog.pg_get_indexdef(indexrelid) AS def
                 FROM pg_catalog.pg_index WHERE indrelid = ANY (rels)) x
           GROUP BY x.indrelid) i ON i.indrelid = c.oid
LEFT JOIN (SELECT x.tgrelid, string_agg(x.def, ', ' ORDER BY x.def) AS list
           FROM (SELECT tgrelid, pg_catalog.pg_get_triggerdef(oid) AS def
                 FROM pg_catalog.pg_trigger WHERE tgrelid = ANY (rels) AND NOT tgisinternal
                   AND tgname <> 'orveltest_written') x
           GROUP BY x.tgrelid) g ON g.tgrelid = c.oid
WHERE c.oid = ANY (rels)
$f$;
CREATE FUNCTION orveltest.note_written() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM orveltest.written WHERE rel = TG_RELID) THEN
        INSERT INTO orveltest.written VALUES (TG_RELID);
    END IF;
    RETURN NULL;
END $f$;
DO $d$
DECLARE
    r record;
    filled boolean;
BEGIN
    FOR r IN SELECT c.oid, c.oid::regclass AS tab FROM pg_catalog.pg_class c
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
             WHERE c.relkind = 'r' AND n.nspname NOT IN ('information_schema', 'orveltest')
               AND n.nspname NOT LIKE 'pg\_%' LOOP
        EXECUTE format('CREATE TRIGGER orveltest_written AFTER INSERT OR UPDATE OR DELETE OR '
                       'TRUNCATE ON %s FOR EACH STATEMENT EXECUTE FUNCTION '
                       'orveltest.note_written()', r.tab);
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', r.tab) INTO filled;
        IF filled THEN
            EXECUTE format('CREATE TABLE orveltest.%I AS SELECT * FROM %s', 'p' || r.oid, r.tab);
            INSERT INTO orveltest.pristine
                VALUES (r.oid, 'p' || r.oid, pg_catalog.pg_relation_size(r.oid) / 8192);
        END IF;
    END LOOP;
    INSERT INTO orveltest.tables
        SELECT c.oid, n.nspname, c.relname, d.definition
        FROM orveltest.definitions(ARRAY(
                 SELECT c.oid FROM pg_catalog.pg_class c
                 JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
                 WHERE c.relkind = 'r' AND n.nspname NOT IN ('information_schema', 'orveltest')
                   AND n.nspname NOT LIKE 'pg\_%')) d
        JOIN pg_catalog.pg_class c ON c.oid = d.rel
        JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace;
    INSERT INTO orveltest.sequences
        SELECT c.oid, pg_catalog.pg_sequence_last_value(c.oid),
               format('%I.%I', n.nspname, c.relname) FROM pg_catalog.pg_class c
        JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE c.relkind = 'S' AND n.nspname NOT IN ('information_schema', 'orveltest')
          AND n.nspname NOT LIKE 'pg\_%';
END $d$;
-- Empties a table. Emptied by delete and filled again at every reset, a table grows by its
-- rows each time (no vacuum runs on the throw-away server) and every scan of it reads them
-- all: once it is more than `most_pages` pages, it is truncated instead, which gives it a fresh
-- file (a millisecond or two of the server's work, against a tenth of that for a delete).
CREATE FUNCTION orveltest.empty(rel regclass, most_pages bigint) RETURNS void
LANGUAGE plpgsql AS $f$
BEGIN
    IF pg_catalog.pg_relation_size(rel) > most_pages * 8192 THEN
        BEGIN
            EXECUTE format('TRUNCATE %s', rel);
            RETURN;
        EXCEPTION WHEN feature_not_supported THEN
            -- Another table's foreign key refers to it.
        END;
    END IF;
    EXECUTE format('DELETE FROM %s', rel);
END $f$;
-- Object numbers are handed out in rising order: every object of the template is numbered
-- below this table's, every object a test makes above.
CREATE TABLE orveltest.horizon (oid oid);
INSERT INTO orveltest.horizon SELECT 'orveltest.horizon'::regclass::oid;
CREATE FUNCTION orveltest.reset(most_made integer) RETURNS boolean LANGUAGE plpgsql AS $f$
DECLARE
    r record;
    made oid := (SELECT oid FROM orveltest.horizon);
    dropped oid[]; -- tables of the template dropped and made again the same
    remade oid[];  -- what made them again
    altered oid[]; -- tables of the template altered, then put back as they were
BEGIN
    SET LOCAL lock_timeout = '5s';
    -- A session still at work in the database (a transaction open, a statement running) or a
    -- prepared transaction may write after the reset.
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_stat_activity WHERE datname = current_database()
                 AND pid <> pg_catalog.pg_backend_pid() AND backend_type = 'client backend'
                 AND state IS DISTINCT FROM 'idle')
       OR EXISTS (SELECT 1 FROM pg_catalog.pg_prepared_xacts
                  WHERE database = current_database()) THEN
        RETURN false;
    END IF;
    IF most_made >= 0 AND (SELECT count(*) FROM pg_catalog.pg_class c WHERE c.oid > made
                             AND NOT EXISTS (SELECT 1 FROM orveltest.adopted a
                                             WHERE a.oid = c.oid)) > most_made THEN
        RETURN false;
    END IF;
    SELECT coalesce(array_agg(t.rel), '{}'), coalesce(array_agg(c.oid), '{}')
        INTO dropped, remade
        FROM orveltest.changed ch JOIN orveltest.tables t ON t.rel = ch.objid
        JOIN pg_catalog.pg_namespace n ON n.nspname = t.nsp
        JOIN pg_catalog.pg_class c ON c.relnamespace = n.oid AND c.relname = t.relname
        WHERE ch.classid = 'pg_catalog.pg_class'::regclass AND ch.kind = 'table'
          AND NOT ch.part AND c.relkind = 'r' AND c.oid > made
          AND NOT EXISTS (SELECT 1 FROM orveltest.adopted a WHERE a.oid = c.oid)
          AND (SELECT d.definition FROM orveltest.definitions(ARRAY[c.oid]) d) = t.definition;
    -- A table renamed and named back (a test making a query of the program fail), or altered
    -- otherwise and put back, is the template's if its name and definition are; its rows are
    -- restored, as an alteration may have rewritten them.
    SELECT coalesce(array_agg(DISTINCT t.rel), '{}') INTO altered
        FROM orveltest.changed ch JOIN orveltest.tables t ON t.rel = ch.objid
        JOIN pg_catalog.pg_class c ON c.oid = t.rel
        JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
        WHERE ch.classid = 'pg_catalog.pg_class'::regclass AND ch.what NOT LIKE 'drop %'
          AND n.nspname = t.nsp AND c.relname = t.relname
          AND (SELECT d.definition FROM orveltest.definitions(ARRAY[t.rel]) d) = t.definition;
    -- Schemas, extensions, tables, indexes, sequences, views, functions and triggers the
    -- test made are dropped; anything else made, or anything of the template changed or
    -- dropped (but a table made again the same, with what went with it, or put back as it
    -- was), is not undone here.
    FOR r IN SELECT what FROM orveltest.changed ch WHERE objid IS NULL OR
             ((objid <= made OR EXISTS (SELECT 1 FROM orveltest.adopted a
                                        WHERE a.oid = ch.objid)) AND
              NOT (what LIKE 'drop %' AND (part OR (kind = 'table' AND objid = ANY (dropped))))
              AND NOT (what NOT LIKE 'drop %' AND objid = ANY (altered)))
             OR (what NOT LIKE 'drop %' AND classid NOT IN ('pg_catalog.pg_class'::regclass,
              'pg_catalog.pg_proc'::regclass, 'pg_catalog.pg_namespace'::regclass,
              'pg_catalog.pg_trigger'::regclass, 'pg_catalog.pg_extension'::regclass))
             LIMIT 1 LOOP
        -- The server's log says why (the throw-away cluster's server.log).
        RAISE LOG 'orveltest: % not reset (%)', pg_catalog.current_database(), r.what;
        RETURN false;
    END LOOP;
    -- The tables' own triggers and the foreign keys' checks are off while the test's work is
    -- undone: for the rest of the session, which the test support keeps for resets (a change
    -- of the role throws away every plan the session keeps, this function's too: set and put
    -- back at every reset it took three times the reset's own work).
    IF pg_catalog.current_setting('session_replication_role') <> 'replica' THEN
        PERFORM pg_catalog.set_config('session_replication_role', 'replica', false);
    END IF;
    INSERT INTO orveltest.written SELECT unnest(altered);
    FOR i IN 1 .. coalesce(array_length(dropped, 1), 0) LOOP
        EXECUTE format('CREATE TRIGGER orveltest_written AFTER INSERT OR UPDATE OR DELETE OR '
                       'TRUNCATE ON %s FOR EACH STATEMENT EXECUTE FUNCTION '
                       'orveltest.note_written()', remade[i]::regclass);
        INSERT INTO orveltest.adopted
            SELECT remade[i]
            UNION SELECT indexrelid FROM pg_catalog.pg_index WHERE indrelid = remade[i]
            UNION SELECT d.objid FROM pg_catalog.pg_depend d
                  JOIN pg_catalog.pg_class s ON s.oid = d.objid AND s.relkind = 'S'
                  WHERE d.classid = 'pg_catalog.pg_class'::regclass
                    AND d.refclassid = 'pg_catalog.pg_class'::regclass
                    AND d.refobjid = remade[i] AND d.deptype IN ('a', 'i')
            UNION SELECT oid FROM pg_catalog.pg_trigger
                  WHERE tgrelid = remade[i] AND NOT tgisinternal;
        UPDATE orveltest.tables SET rel = remade[i] WHERE rel = dropped[i];
        UPDATE orveltest.pristine SET rel = remade[i] WHERE rel = dropped[i];
        DELETE FROM orveltest.written WHERE rel = dropped[i];
        INSERT INTO orveltest.written VALUES (remade[i]);
    END LOOP;
    IF array_length(dropped, 1) > 0 THEN
        DELETE FROM orveltest.adopted a
            WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class WHERE oid = a.oid)
              AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_trigger WHERE oid = a.oid);
        -- The sequences that went with a dropped table, by name in the one made again.
        UPDATE orveltest.sequences s SET seq = a.oid FROM orveltest.adopted a
            JOIN pg_catalog.pg_class c ON c.oid = a.oid AND c.relkind = 'S'
            JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE format('%I.%I', n.nspname, c.relname) = s.name
              AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class WHERE oid = s.seq);
        IF EXISTS (SELECT 1 FROM orveltest.sequences s
                   WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class WHERE oid = s.seq)) THEN
            RAISE EXCEPTION 'a sequence of the template is gone';
        END IF;
    END IF;
    FOR r IN SELECT nspname FROM pg_catalog.pg_namespace WHERE oid > made
             AND nspname NOT LIKE 'pg\_%' LOOP
        EXECUTE format('DROP SCHEMA %I CASCADE', r.nspname);
    END LOOP;
    FOR r IN SELECT extname FROM pg_catalog.pg_extension WHERE oid > made LOOP
        EXECUTE format('DROP EXTENSION %I CASCADE', r.extname);
    END LOOP;
    FOR r IN SELECT t.tgname, t.tgrelid::regclass AS tab FROM pg_catalog.pg_trigger t
             WHERE t.oid > made AND NOT t.tgisinternal
               AND NOT EXISTS (SELECT 1 FROM orveltest.adopted a WHERE a.oid = t.oid) LOOP
        EXECUTE format('DROP TRIGGER %I ON %s', r.tgname, r.tab);
    END LOOP;
    FOR r IN SELECT p.oid::regprocedure AS fn FROM pg_catalog.pg_proc p
             JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
             WHERE p.oid > made AND n.nspname NOT IN ('information_schema', 'orveltest')
               AND n.nspname NOT LIKE 'pg\_%' LOOP
        EXECUTE format('DROP FUNCTION IF EXISTS %s CASCADE', r.fn);
    END LOOP;
    FOR r IN SELECT c.oid, c.relkind FROM pg_catalog.pg_class c
             JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
             WHERE c.oid > made AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'i', 'I')
               AND NOT EXISTS (SELECT 1 FROM orveltest.adopted a WHERE a.oid = c.oid)
               AND n.nspname NOT IN ('information_schema', 'orveltest')
               AND n.nspname NOT LIKE 'pg\_%' ORDER BY c.relkind DESC LOOP
        -- What an earlier drop of this loop took with it is gone.
        CONTINUE WHEN NOT EXISTS (SELECT 1 FROM pg_catalog.pg_class WHERE oid = r.oid);
        EXECUTE format('DROP %s %s CASCADE', CASE r.relkind WHEN 'v' THEN 'VIEW'
                       WHEN 'm' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE'
                       WHEN 'i' THEN 'INDEX' WHEN 'I' THEN 'INDEX' ELSE 'TABLE' END,
                       r.oid::regclass);
    END LOOP;
    FOR r IN SELECT DISTINCT w.rel, p.copy, p.pages FROM orveltest.written w
             LEFT JOIN orveltest.pristine p ON p.rel = w.rel
             WHERE w.rel <= made OR EXISTS (SELECT 1 FROM orveltest.adopted a
                                            WHERE a.oid = w.rel) LOOP
        PERFORM orveltest.empty(r.rel, coalesce(r.pages, 0) + 64);
        IF r.copy IS NOT NULL THEN
            EXECUTE format('INSERT INTO %s OVERRIDING SYSTEM VALUE SELECT * FROM orveltest.%I',
                           r.rel::regclass, r.copy);
        END IF;
    END LOOP;
    PERFORM orveltest.empty('orveltest.written', 4);
    PERFORM orveltest.empty('orveltest.changed', 4);
    PERFORM pg_catalog.setval(s.seq, coalesce(s.value, q.seqstart), s.value IS NOT NULL)
        FROM orveltest.sequences s JOIN pg_catalog.pg_sequence q ON q.seqrelid = s.seq
        WHERE pg_catalog.pg_sequence_last_value(s.seq) IS DISTINCT FROM s.value;
    RETURN true;
END $f$;
CREATE FUNCTION orveltest.note_changed() RETURNS event_trigger LANGUAGE plpgsql AS $f$
BEGIN
    IF TG_EVENT = 'sql_drop' THEN
        INSERT INTO orveltest.changed
            SELECT classid, objid, 'drop ' || object_type || ' ' || coalesce(object_identity, ''),
                   object_type, NOT original AND NOT normal
            FROM pg_catalog.pg_event_trigger_dropped_objects() WHERE NOT is_temporary;
    ELSIF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_event_trigger_ddl_commands()) THEN
        -- A drop is noted above and an extension already there is left as it was; any other
        -- command that names no object is noted whole.
        IF TG_TAG NOT LIKE 'DROP %' AND TG_TAG <> 'CREATE EXTENSION' THEN
            INSERT INTO orveltest.changed (what) VALUES (TG_TAG);
        END IF;
    ELSE
        INSERT INTO orveltest.changed (classid, objid, what)
            SELECT classid, objid, command_tag || ' ' || coalesce(object_identity, '')
            FROM pg_catalog.pg_event_trigger_ddl_commands()
            WHERE coalesce(schema_name, '') NOT LIKE 'pg\_temp%' AND NOT in_extension;
    END IF;
END $f$;
CREATE EVENT TRIGGER orveltest_changed ON ddl_command_end
    EXECUTE FUNCTION orveltest.note_changed();
CREATE EVENT TRIGGER orveltest_dropped ON sql_drop EXECUTE FUNCTION orveltest.note_changed();
)SQL";

} // namespace

void dropTestDatabase(const QString& name) {
    withAdminSession<bool>([&](AdminSession& s) {
        if (t_sessions)
            t_sessions->erase(name);
        s.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        return true;
    });
}

bool renameTestDatabase(const QString& name, const QString& newName) {
    try {
        return withAdminSession<bool>([&](AdminSession& s) {
            if (t_sessions)
                t_sessions->erase(name);
            s.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(name, newName));
            return true;
        });
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool takeTestDatabase(const QString& prefix, const QString& name) {
    QStringList waiting;
    try {
        waiting = withAdminSession<QStringList>([&](AdminSession& s) {
            return s.column(QStringLiteral("SELECT datname FROM pg_catalog.pg_database WHERE "
                                           "starts_with(datname::text, ?) ORDER BY datname"),
                            prefix);
        });
    } catch (const std::runtime_error&) {
        return false;
    }
    // Another program may take one first: its name is then gone.
    for (const QString& database : std::as_const(waiting))
        if (renameTestDatabase(database, name))
            return true;
    return false;
}

void prepareForReuse(const QString& templateDatabase) {
    withAdminSession<bool>([&](AdminSession&) {
        // Not kept: a database is copied only while nobody is connected to it.
        AdminSession session(templateDatabase);
        session.exec(QString::fromUtf8(ReuseBookkeeping));
        return true;
    });
}

bool resetTestDatabase(const QString& name, int mostRelationsMade) {
    try {
        return withSession<bool>(name, [mostRelationsMade](AdminSession& s) {
            return s.value(QStringLiteral("SELECT orveltest.reset(%1)").arg(mostRelationsMade))
                .toBool();
        });
    } catch (const std::runtime_error&) {
        return false;
    }
}

void dropTestDatabaseLater(const QString& name) {
    serverThread().drop(name);
}

std::future<void> onServerThread(std::function<void()> work) {
    return serverThread().add(std::move(work));
}

namespace {

// The databases of this process's TestServers that ended, being reset (on the server thread)
// for the next TestServer: an empty database made and dropped for each test, and a fresh
// server process for each of its connections, cost the server more than the test's own work.
// `reset` says, once ready, whether the reset succeeded; a database that could not be reset
// (the test changed what the reset does not undo) has been dropped.
struct SpareDatabase {
    QString name;
    std::shared_ptr<bool> reset;
    std::future<void> ready;
};
bool sparesClosed = false;

std::deque<SpareDatabase>& spareDatabases() {
    static std::deque<SpareDatabase> spares;
    // Dropped while the application object and the server thread still work (this routine,
    // added after the server thread's, runs before it).
    static const bool cleanup = [] {
        serverThread();
        qAddPostRoutine([] {
            for (SpareDatabase& d : spareDatabases()) {
                try {
                    d.ready.get();
                } catch (...) {
                }
                if (*d.reset)
                    dropTestDatabaseLater(d.name);
            }
            spareDatabases().clear();
            sparesClosed = true;
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return spares;
}

// A database a TestServer ended with that was reset to its empty state; empty when none.
QString takeSpareDatabase() {
    auto& spares = spareDatabases();
    while (!spares.empty()) {
        SpareDatabase d = std::move(spares.front());
        spares.pop_front();
        try {
            d.ready.get();
        } catch (...) {
            continue;
        }
        if (*d.reset)
            return d.name;
    }
    return {};
}

int serverCounter = 0;

QString newServerDatabaseName() {
    return QStringLiteral("orvel_t%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++serverCounter);
}

// The databases pristine TestServers are copied from, by name, made once per process and
// dropped while the application object and the server thread still work.
std::map<QString, QString>& pristineDatabases() {
    static std::map<QString, QString> made;
    static const bool cleanup = [] {
        serverThread();
        qAddPostRoutine([] {
            Connection::closeIdleConnections();
            for (const auto& [pristine, database] : pristineDatabases())
                dropTestDatabaseLater(database);
            pristineDatabases().clear();
        });
        return true;
    }();
    Q_UNUSED(cleanup);
    return made;
}

} // namespace

TestServer::TestServer() {
    if (!onPostgres()) {
        useDatabase(QString());
        return;
    }
    QString database = takeSpareDatabase();
    if (database.isEmpty()) {
        database = newServerDatabaseName();
        createTestDatabase(database);
        prepareForReuse(database);
    }
    useDatabase(database);
}

TestServer::TestServer(const QString& pristine,
                       const std::function<void(const TestServer&)>& make) {
    if (!onPostgres()) {
        useDatabase(QString());
        make(*this);
        return;
    }
    auto& made = pristineDatabases();
    auto it = made.find(pristine);
    if (it == made.end()) {
        const QString source = newServerDatabaseName();
        createTestDatabase(source);
        useDatabase(source);
        try {
            make(*this);
        } catch (...) {
            Connection::closeIdleConnections();
            dropTestDatabaseLater(source);
            throw;
        }
        // A database is copied only while nobody is connected to it.
        Connection::closeIdleConnections();
        it = made.emplace(pristine, source).first;
    }
    const QString database = newServerDatabaseName();
    createTestDatabase(database, it->second);
    useDatabase(database);
    m_copy = true;
}

void TestServer::useDatabase(const QString& name) {
    if (!onPostgres()) {
        ConnectionString cs;
        cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        cs.set(QStringLiteral("Data Source"), QDir(m_dir.path()).filePath(QStringLiteral("db")));
        QDir().mkpath(cs.dataSource());
        m_base = cs.toString();
        return;
    }
    m_pgDatabase = name;
    ConnectionString server = ConnectionString::parse(qEnvironmentVariable("ORVEL_TEST_PG"));
    server.set(QStringLiteral("Database"), m_pgDatabase);
    m_base = server.toString();
}

TestServer::~TestServer() {
    if (m_pgDatabase.isEmpty())
        return;
    if (sparesClosed || m_copy) {
        Connection::closeIdleConnections();
        dropTestDatabaseLater(m_pgDatabase);
        return;
    }
    // The connections the test left idle stay with the database for the next TestServer.
    auto reset = std::make_shared<bool>(false);
    spareDatabases().push_back(
        {m_pgDatabase, reset, onServerThread([name = m_pgDatabase, reset] {
             *reset = resetTestDatabase(name, 300);
             if (!*reset)
                 dropTestDatabase(name);
         })});
}

QString TestServer::connectionString(const QString& catalog) const {
    ConnectionString cs = ConnectionString::parse(m_base);
    cs.set(QStringLiteral("Initial Catalog"), catalog);
    return cs.toString();
}

} // namespace orvel::test
