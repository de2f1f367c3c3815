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
#include <cstdio>
#include <sqlite3.h>

namespace orvel {

namespace {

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
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.start();
    if (!process.waitForStarted(-1))
        throw Error(msg("catalogbackup.cannotStart").arg(program, process.errorString()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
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
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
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
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw Error(msg("catalogbackup.cannotRestore")
                        .arg(databaseFile, QString::fromUtf8(sqlite3_errstr(rc))));
}

void pgBackup(const ConnectionString& cs, const QString& schema, const QString& file) {
    PendingFile pending(file);
    runTool(QStringLiteral("pg_dump"), pgConnectionArguments(cs)
                                           << QStringLiteral("--format=custom")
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
        contents = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
    } catch (const Error&) {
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
    const QString aside = schema + QStringLiteral("_before_restore");
    if (!isSafeIdentifier(aside))
        throw Error(msg("catalogbackup.invalidDatabaseName").arg(schema));
    Connection server(serverString(cs));
    server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(aside));
    const bool existed =
        server
            .scalar(QStringLiteral("SELECT 1 FROM information_schema.schemata WHERE "
                                   "schema_name = ?"),
                    {schema})
            .isValid();
    if (existed)
        server.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(schema, aside));
    try {
        runTool(QStringLiteral("pg_restore"),
                pgConnectionArguments(cs)
                    << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
                    << QStringLiteral("--no-owner") << QStringLiteral("--no-acl") << file);
    } catch (const Error&) {
        server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (existed)
            server.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(aside, schema));
        throw;
    }
    if (existed)
        server.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(aside));
}

} // namespace orvel
