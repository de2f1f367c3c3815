#pragma once

#include "foundation/connectionstring.h"

#include <QString>

// The engine work behind SqlDialect's backup and restore of a catalog. Throw orvel::Error.
namespace orvel {

// SQLite: the backup is a consistent copy of the database file (VACUUM INTO); the restore
// copies the backup's pages into the live database through the online backup interface, in
// one write transaction of that database.
void sqliteBackup(const QString& databaseFile, const QString& file);
void sqliteCheckBackup(const QString& file, const QString& table);
void sqliteRestore(const QString& databaseFile, const QString& file);

// PostgreSQL: pg_dump of the catalog's schema in the custom format; the restore renames the
// live schema aside, runs pg_restore in one transaction and drops the old schema only when
// the restore succeeded (else the old schema is put back). Both programs are started with an
// argument list and never given a password: the server's own authentication applies.
void pgBackup(const ConnectionString& cs, const QString& schema, const QString& file);
void pgCheckBackup(const ConnectionString& cs, const QString& schema, const QString& file,
                   const QString& table);
void pgRestore(const ConnectionString& cs, const QString& schema, const QString& file);

} // namespace orvel
