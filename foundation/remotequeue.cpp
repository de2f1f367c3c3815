/*
 * Writes rows describing changes into the system table RemoteUpd through the connection that made
 * the change, so that both share one transaction. The three logging functions first ask
 * remoteQueueActive() and return at once when it is false. remoteQueueTarget() then gives the
 * table's name as that connection has to write it. A connection on another catalog should go
 * through prepareRemoteQueue() before its transaction begins.
 */
#include "foundation/remotequeue.h"

#include "foundation/datamodules.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace orvel {

namespace {

const QString& systemCatalog() {
    static const QString name = QString::fromLatin1(SystemCatalog);
    return name;
}

bool isSystemConnection(const Connection& c) {
    return c.catalog().compare(systemCatalog(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString GetComputerNameString() {
    return QSysInfo::machineHostName().left(15);
}

bool remoteQueueActive() {
    if (!Co_DataModule || !Co_DataModule->RemoteCopyOn)
        return false;
    // The whole name is compared, so Vorn1 passes in any case and Vorn10 does not.
    return Co_DataModule->Database1.catalog().compare(QLatin1String("Vorn1"),
                                                      Qt::CaseInsensitive) == 0;
}

void prepareRemoteQueue(Connection& change) {
    if (!remoteQueueActive() || isSystemConnection(change) ||
        change.dialect().reachesCatalog(change, systemCatalog()))
        return;
    // Reached when the system catalog is still out of reach; the caller gets an error here, before
    // it queues anything.
    if (change.inTransaction())
        throw Error(msg("remotequeue.remoteCopyQueueMustPrepared"));
    change.dialect().attachCatalog(change, systemCatalog());
}

namespace {

// The queue table as the change's connection names it, readied first when needed (outside a
// transaction only).
QString remoteQueueTarget(Connection& change) {
    if (isSystemConnection(change))
        return QStringLiteral("RemoteUpd");
    // Outside a transaction a connection that was not prepared is readied now; inside one the call
    // throws.
    if (!change.dialect().reachesCatalog(change, systemCatalog())) {
        if (change.inTransaction())
            throw Error(msg("remotequeue.remoteCopyQueueNotPrepared"));
        prepareRemoteQueue(change);
    }
    return change.dialect().tableInCatalog(systemCatalog(), QStringLiteral("RemoteUpd"));
}

} // namespace

void LogRemoteChange(Connection& change, const QString& table, const QString& key, int action,
                     Writes how) {
    if (!remoteQueueActive())
        return;
    change.execWrite(how,
                     QStringLiteral("INSERT INTO %1 (TableName, pc, Action, keyvalue) "
                                    "VALUES (?, ?, ?, ?)")
                         .arg(remoteQueueTarget(change)),
                     {table, GetComputerNameString(), action, key});
}

void LogRemoteChangeWhere(Connection& change, const QString& table, const QString& key, int action,
                          const QString& condition, const QVariantList& conditionValues,
                          Writes how) {
    if (!remoteQueueActive())
        return;
    // A SELECT without FROM gives one row where the condition holds and none otherwise. The casts
    // give a type to parameters that stand alone in a select list. Placeholders are filled by
    // position, so the condition's values follow the row's four. Both texts go in with one arg()
    // call, so a percent sign in the condition is not taken for a marker.
    change.execWrite(how,
                     QStringLiteral("INSERT INTO %1 (TableName, pc, Action, keyvalue) SELECT "
                                    "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS INTEGER), "
                                    "CAST(? AS TEXT) WHERE %2")
                         .arg(remoteQueueTarget(change), condition),
                     QVariantList{table, GetComputerNameString(), action, key} + conditionValues);
}

void LogRemoteChanges(Connection& change, const QList<RemoteChange>& changes, Writes how) {
    if (!remoteQueueActive() || changes.isEmpty())
        return;
    const QString pc = GetComputerNameString();
    QList<QVariantList> rows;
    for (const RemoteChange& c : changes)
        rows << QVariantList{c.table, pc, c.action, c.key};
    const QString insertInto = QStringLiteral("INSERT INTO %1 (TableName, pc, Action, keyvalue)")
                                   .arg(remoteQueueTarget(change));
    // Any difference between the rows written and the rows a statement carried throws, while the
    // caller's transaction is still open.
    change.insertRowsWrite(how, insertInto, rows, [](int written, int carried) {
        if (written != carried)
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("remote-copy rows not written"),
                                 QStringLiteral("RemoteUpd")));
    });
}

} // namespace orvel
