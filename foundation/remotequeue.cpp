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
    return Co_DataModule->Database1.catalog().compare(QLatin1String("Vorn1"),
                                                      Qt::CaseInsensitive) == 0;
}

void prepareRemoteQueue(Connection& change) {
    if (!remoteQueueActive() || isSystemConnection(change) ||
        change.dialect().reachesCatalog(change, systemCatalog()))
        return;
    if (change.inTransaction())
        throw Error(msg("remotequeue.remoteCopyQueueMustPrepared"));
    change.dialect().attachCatalog(change, systemCatalog());
}

void LogRemoteChange(Connection& change, const QString& table, const QString& key, int action) {
    if (!remoteQueueActive())
        return;
    QString target = QStringLiteral("RemoteUpd");
    if (!isSystemConnection(change)) {
        if (!change.dialect().reachesCatalog(change, systemCatalog())) {
            if (change.inTransaction())
                throw Error(msg("remotequeue.remoteCopyQueueNotPrepared"));
            prepareRemoteQueue(change);
        }
        target = change.dialect().tableInCatalog(systemCatalog(), QStringLiteral("RemoteUpd"));
    }
    change.execPrepared(QStringLiteral("INSERT INTO %1 (TableName, pc, Action, keyvalue) "
                                       "VALUES (?, ?, ?, ?)")
                            .arg(target),
                        {table, GetComputerNameString(), action, key});
}

} // namespace orvel
