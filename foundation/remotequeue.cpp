#include "foundation/remotequeue.h"

#include "foundation/datamodules.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace orvel {

namespace {

// The name under which a company connection reaches the system database: the PostgreSQL
// schema of the system catalog, and the same name for the attached SQLite file.
QString systemSchema() {
    return QString::fromLatin1(SystemCatalog).toLower();
}

bool isSystemConnection(const Connection& c) {
    return c.catalog().compare(QLatin1String(SystemCatalog), Qt::CaseInsensitive) == 0;
}

bool sqliteAttached(Connection& c) {
    QSqlQuery q = c.exec(QStringLiteral("PRAGMA database_list"));
    while (q.next()) {
        if (q.value(1).toString().compare(systemSchema(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString GetComputerNameString() {
    return QSysInfo::machineHostName().left(15);
}

bool remoteQueueActive() {
    if (!Co_DataModule || !Co_DataModule->RemoteCopyOn)
        return false;
    return Co_DataModule->Database1.catalog().compare(QLatin1String("Vorn1"),
                                                      Qt::CaseInsensitive) == 0;
}

void prepareRemoteQueue(Connection& change) {
    if (!remoteQueueActive() || isSystemConnection(change) || change.engine() != Engine::SQLite ||
        sqliteAttached(change))
        return;
    if (change.inTransaction())
        throw Error(msg("remotequeue.remoteCopyQueueMustPrepared"));
    ConnectionString system = change.parsed();
    system.set(QStringLiteral("Initial Catalog"), QString::fromLatin1(SystemCatalog));
    change.exec(QStringLiteral("ATTACH DATABASE ? AS ") + systemSchema(), {sqliteFileOf(system)});
}

void LogRemoteChange(Connection& change, const QString& table, const QString& key, int action) {
    if (!remoteQueueActive())
        return;
    QString target = QStringLiteral("RemoteUpd");
    if (!isSystemConnection(change)) {
        if (change.engine() == Engine::SQLite && !sqliteAttached(change)) {
            if (change.inTransaction())
                throw Error(msg("remotequeue.remoteCopyQueueNotPrepared"));
            prepareRemoteQueue(change);
        }
        target = systemSchema() + QStringLiteral(".RemoteUpd");
    }
    change.exec(QStringLiteral("INSERT INTO %1 (TableName, pc, Action, keyvalue) "
                               "VALUES (?, ?, ?, ?)")
                    .arg(target),
                {table, GetComputerNameString(), action, key});
}

} // namespace orvel
