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
// live schema aside, runs pg_restore of that schema alone into a new empty one in one
// transaction and drops the old schema only when the restore succeeded (else the old schema
// is put back). Both programs are started with an
// argument list and never given a password: the server's own authentication applies.
void pgBackup(const ConnectionString& cs, const QString& schema, const QString& file);
void pgCheckBackup(const ConnectionString& cs, const QString& schema, const QString& file,
                   const QString& table);
void pgRestore(const ConnectionString& cs, const QString& schema, const QString& file);
// Finishes or undoes the restores that ended half done (their program stopped between moving
// the live schema aside and dropping it): a filled live schema is kept, otherwise the old one
// is put back. A restore under way in another program is left alone.
void pgRecoverRestores(const ConnectionString& cs);

// Stops the copy under way (a pg_dump or pg_restore, an SQLite backup or restore) and any
// started until resetCatalogCopiesCancel(): its step fails with an error saying so and the
// database is left as it was. For the backup screen's Cancel button; any thread.
void cancelCatalogCopies();
void resetCatalogCopiesCancel();

} // namespace orvel
