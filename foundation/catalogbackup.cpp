#include "foundation/catalogbackup.h"

#include "foundation/connection.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <atomic>
#include <cstdio>
#include <sqlite3.h>

namespace orvel {

namespace {

std::atomic<bool> cancelRequested{false};

[[noreturn]] void throwCancelled() {
    throw Error(msg("catalogbackup.copyCancelled"));
}

// The advisory-lock class of restores ("ORVR"); the object is hashtext(schema). A restore
// holds it for as long as it works, so nobody puts right under it what looks half done.
constexpr qint64 RestoreLockClass = 0x4F525652;

QString asideOf(const QString& schema) {
    const QString aside = schema + QStringLiteral("_before_restore");
    if (!isSafeIdentifier(aside))
        throw Error(msg("catalogbackup.invalidDatabaseName").arg(schema));
    return aside;
}

bool schemaExists(Connection& server, const QString& schema) {
    return server
        .scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = ?"), {schema})
        .isValid();
}

// Finishes or undoes a restore of `schema` that its program left half done: the restore moves
// the live schema aside, makes an empty one and fills it in one transaction of pg_restore.
// A live schema holding tables was filled: the restore is finished by dropping the old one;
// otherwise the old one is put back. The caller holds the restore lock of the schema.
void putRestoreRight(Connection& server, const QString& schema) {
    const QString aside = asideOf(schema);
    if (!schemaExists(server, aside))
        return;
    Transaction t(server);
    const bool filled =
        server
            .scalar(QStringLiteral("SELECT 1 FROM pg_catalog.pg_class c JOIN "
                                   "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                                   "n.nspname = ? AND c.relkind = 'r' LIMIT 1"),
                    {schema})
            .isValid();
    if (filled) {
        server.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(aside));
    } else {
        server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        server.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(aside, schema));
    }
    t.commit();
}

// A file written beside its final name and put in place only once complete, so that a failed
// backup never leaves a truncated file under the name of a good one.
class PendingFile {
public:
    explicit PendingFile(const QString& target)
        : m_target(target), m_temp(target + QStringLiteral(".part-XXXXXX")) {
        if (!m_temp.open())
            throw Error(msg("catalogbackup.cannotWriteFolder")
                            .arg(QFileInfo(target).absolutePath(), m_temp.errorString()));
        m_temp.close();
    }
    QString path() const { return m_temp.fileName(); }
    void commit() {
        if (std::rename(QFile::encodeName(path()).constData(),
                        QFile::encodeName(m_target).constData()) != 0)
            throw Error(msg("common.cannotWriteFileNamed").arg(m_target));
        m_temp.setAutoRemove(false);
    }

private:
    QString m_target;
    QTemporaryFile m_temp;
};

// An SQLite handle closed on every path.
class SqliteHandle {
public:
    SqliteHandle(const QString& file, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw Error(msg("catalogbackup.cannotOpenDatabaseFile").arg(file, why));
        }
        sqlite3_busy_timeout(m_db, 30000);
    }
    ~SqliteHandle() { sqlite3_close(m_db); }
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    sqlite3* get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

    // The first column of the first row of a statement with one text parameter (or none).
    QString firstValue(const char* sql, const QString& param = QString(), bool* ok = nullptr) {
        sqlite3_stmt* st = nullptr;
        if (ok)
            *ok = false;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            return {};
        const QByteArray bound = param.toUtf8();
        if (!param.isNull())
            sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
        QString value;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (ok)
            *ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        sqlite3_finalize(st);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// The connection arguments of the PostgreSQL tools: host (or socket folder), port, user and
// database of the connection string; never a password, and never a prompt for one.
QStringList pgConnectionArguments(const ConnectionString& cs) {
    QStringList args{QStringLiteral("--no-password")};
    const auto add = [&](const char* option, const QString& value) {
        if (!value.isEmpty())
            args << QString::fromLatin1(option) + value;
    };
    add("--host=", cs.dataSource());
    add("--port=", cs.value(QStringLiteral("Port")));
    add("--username=", cs.value(QStringLiteral("User ID")));
    add("--dbname=", cs.value(QStringLiteral("Database")));
    return args;
}

QString runTool(const QString& program, const QStringList& args) {
    if (cancelRequested)
        throwCancelled();
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    if (!process.waitForStarted(-1))
        throw Error(msg("catalogbackup.cannotStart").arg(program, process.errorString()));
    process.closeWriteChannel();
    // A tool that hangs (a server that does not answer) can be stopped from the screen.
    while (!process.waitForFinished(100) && process.state() != QProcess::NotRunning) {
        if (cancelRequested) {
            process.kill();
            process.waitForFinished(-1);
            throwCancelled();
        }
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw Error(
            msg("catalogbackup.failed").arg(program, err.isEmpty() ? process.errorString() : err));
    }
    return output;
}

// A connection to the installation's PostgreSQL database outside any catalog.
QString serverString(ConnectionString cs) {
    cs.remove(QStringLiteral("Initial Catalog"));
    return cs.toString();
}

} // namespace

void sqliteBackup(const QString& databaseFile, const QString& file) {
    PendingFile pending(file);
    {
        SqliteHandle db(databaseFile, SQLITE_OPEN_READONLY);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.get(), "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
            throw Error(msg("catalogbackup.cannotBackUp").arg(databaseFile, db.error()));
        const QByteArray target = QFile::encodeName(pending.path());
        sqlite3_bind_text(st, 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
        sqlite3_progress_handler(
            db.get(), 1000, [](void*) -> int { return cancelRequested ? 1 : 0; }, nullptr);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc == SQLITE_INTERRUPT && cancelRequested)
            throwCancelled();
        if (rc != SQLITE_DONE)
            throw Error(msg("catalogbackup.cannotBackUp").arg(databaseFile, db.error()));
    }
    pending.commit();
}

void sqliteCheckBackup(const QString& file, const QString& table) {
    if (!QFileInfo(file).isFile())
        throw Error(msg("catalogbackup.backupFileDoesNotExist").arg(file));
    SqliteHandle db(file, SQLITE_OPEN_READONLY);
    bool ok = false;
    const QString check = db.firstValue("PRAGMA quick_check", QString(), &ok);
    if (!ok || check != QLatin1String("ok"))
        throw Error(msg("catalogbackup.fileNotSoundBackupDatabase").arg(file));
    if (db.firstValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                      "lower(name) = lower(?)",
                      table) != QLatin1String("1"))
        throw Error(msg("catalogbackup.fileNotBackupKindDatabase").arg(file));
}

void sqliteRestore(const QString& databaseFile, const QString& file) {
    SqliteHandle source(file, SQLITE_OPEN_READONLY);
    SqliteHandle target(databaseFile, SQLITE_OPEN_READWRITE);
    sqlite3_backup* backup = sqlite3_backup_init(target.get(), "main", source.get(), "main");
    if (!backup)
        throw Error(msg("catalogbackup.cannotRestore").arg(databaseFile, target.error()));
    // In slices, so a cancel is heard; the target is written in one transaction that only
    // the last slice commits (an unfinished copy is rolled back).
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK && !cancelRequested)
        rc = sqlite3_backup_step(backup, 1024);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_OK)
        throwCancelled();
    if (rc != SQLITE_DONE)
        throw Error(msg("catalogbackup.cannotRestore")
                        .arg(databaseFile, QString::fromUtf8(sqlite3_errstr(rc))));
}

void pgBackup(const ConnectionString& cs, const QString& schema, const QString& file) {
    PendingFile pending(file);
    // The fastest compression: pg_dump's default level spends more time compressing than the
    // server spends reading the rows, and makes the file only a third smaller.
    runTool(QStringLiteral("pg_dump"), pgConnectionArguments(cs)
                                           << QStringLiteral("--format=custom")
                                           << QStringLiteral("--compress=1")
                                           << QStringLiteral("--schema=") + schema
                                           << QStringLiteral("--file=") + pending.path());
    pending.commit();
}

void pgCheckBackup(const ConnectionString&, const QString& schema, const QString& file,
                   const QString& table) {
    if (!QFileInfo(file).isFile())
        throw Error(msg("catalogbackup.backupFileDoesNotExist").arg(file));
    QString contents;
    try {
        contents = runTool(QStringLiteral("pg_restore"),
                           {QStringLiteral("--list"), QStringLiteral("--"), file});
    } catch (const Error&) {
        if (cancelRequested)
            throw;
        throw Error(msg("catalogbackup.fileNotSoundBackupDatabase").arg(file));
    }
    // The table of contents names the schema and each table of it.
    const QString s = QRegularExpression::escape(schema);
    const QRegularExpression hasSchema(QStringLiteral("^\\d+; \\d+ \\d+ SCHEMA - %1 ").arg(s),
                                       QRegularExpression::MultilineOption);
    const QRegularExpression hasTable(QStringLiteral("^\\d+; \\d+ \\d+ TABLE %1 %2 ")
                                          .arg(s, QRegularExpression::escape(table.toLower())),
                                      QRegularExpression::MultilineOption);
    if (!hasSchema.match(contents).hasMatch() || !hasTable.match(contents).hasMatch())
        throw Error(msg("catalogbackup.fileNotBackupDatabase").arg(file));
}

void pgRestore(const ConnectionString& cs, const QString& schema, const QString& file) {
    const QString aside = asideOf(schema);
    Connection server(serverString(cs));
    // Held until this connection closes, even when the program ends in the middle.
    server.exec(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS integer), hashtext(?))"),
                {RestoreLockClass, schema});
    // An earlier restore of this schema left half done is put right first: its old schema
    // may hold the only copy of the company.
    putRestoreRight(server, schema);
    const bool existed = schemaExists(server, schema);
    {
        // The live schema goes aside and an empty one takes its name, at once.
        Transaction t(server);
        if (existed)
            server.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(schema, aside));
        server.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        t.commit();
    }
    try {
        // Only the objects of the company's schema, whatever else the file holds.
        runTool(QStringLiteral("pg_restore"),
                pgConnectionArguments(cs)
                    << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
                    << QStringLiteral("--no-owner") << QStringLiteral("--no-acl")
                    << QStringLiteral("--schema=") + schema << QStringLiteral("--") << file);
    } catch (const Error&) {
        Transaction t(server);
        server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (existed)
            server.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(aside, schema));
        t.commit();
        throw;
    }
    if (existed)
        server.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(aside));
}

void pgRecoverRestores(const ConnectionString& cs) {
    Connection server(serverString(cs));
    QStringList schemas;
    QSqlQuery q = server.exec(
        QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE right(nspname, 15) = "
                       "'_before_restore'"));
    while (q.next())
        schemas << q.value(0).toString().chopped(15);
    for (const QString& schema : schemas) {
        if (!isSafeIdentifier(schema))
            continue;
        Transaction t(server);
        // A restore under way holds the lock: what it moved aside is left to it.
        if (!server
                 .scalar(QStringLiteral("SELECT pg_try_advisory_xact_lock(CAST(? AS integer), "
                                        "hashtext(?))"),
                         {RestoreLockClass, schema})
                 .toBool())
            continue;
        putRestoreRight(server, schema);
        t.commit();
    }
}

void cancelCatalogCopies() {
    cancelRequested = true;
}

void resetCatalogCopiesCancel() {
    cancelRequested = false;
}

} // namespace orvel
