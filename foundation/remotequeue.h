#pragma once

#include "foundation/connection.h"

#include <QString>

namespace orvel {

// The queue of changes for the remote copy: rows of the system table RemoteUpd, replayed
// into the remote database by this workstation's remote-copy thread.
enum RemoteAction { RemoteNew = 0, RemoteChanged = 1, RemoteDeleted = 2 };

// This workstation's name as the queue rows carry it (at most 15 characters).
QString GetComputerNameString();

// True when changes are queued: the open company (Co_DataModule->Database1) is company 1 and
// remote copy is switched on (Co_DataModule->RemoteCopyOn).
bool remoteQueueActive();

// Makes `change` able to queue rows in its own transactions. On SQLite the system database
// is attached to it (a file cannot join another connection's transaction), which must happen
// outside a transaction; once attached, a transaction on `change` also holds the system
// database's write lock, so write nothing to the system database through another connection
// while it is open. Nothing to do on PostgreSQL, where all databases are schemas of one.
// Does nothing while remoteQueueActive() is false.
void prepareRemoteQueue(Connection& change);

// Queues one change (table, key of the row or a period-end marker, action) when
// remoteQueueActive(). The row is written through `change`, the connection that made the
// change, so it commits or rolls back with it. Values are bound. Throws orvel::Error.
void LogRemoteChange(Connection& change, const QString& table, const QString& key, int action,
                     Writes how = Writes::Wait);
// LogRemoteChange of a change queued only where `condition` (SQL, its values in
// `conditionValues`) holds when the row is written: the change of a row that a statement wrote
// under the same condition.
void LogRemoteChangeWhere(Connection& change, const QString& table, const QString& key, int action,
                          const QString& condition, const QVariantList& conditionValues,
                          Writes how = Writes::Wait);
// Several changes queued as LogRemoteChange queues each, in their order, several rows a
// statement.
struct RemoteChange {
    QString table;
    QString key;
    int action = 0;
};
void LogRemoteChanges(Connection& change, const QList<RemoteChange>& changes,
                      Writes how = Writes::Wait);

} // namespace orvel
