#pragma once

#include "foundation/connectionstring.h"
#include "foundation/currency.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace orvel {

// Every place where SQLite and PostgreSQL differ, and nothing else: the rest of the program
// writes SQL once, in the subset both engines accept. One subclass per engine.
//
// Script files name column types by tokens that this class expands:
//   {{TEXT n}} {{ANSITEXT n}}  case-insensitive text of at most n characters
//   {{MONEY}}                  NUMERIC(19,4)
//   {{BIT}}                    0/1 small integer
//   {{IDENTITY}}               integer numbered by the database (the table's primary key)
//   {{DATE}} {{DATETIME}} {{FLOAT}} {{MEMO}} {{BLOB}} {{BYTES n}}
// and the statements {{TRUNCATE name}}. A table name written in brackets ("[svstatc]") is the
// form the year end looks for when it renames a statistics table script for its archive; the
// brackets are dropped (outside string literals), so the name is a plain identifier on both
// engines.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    static const SqlDialect& forEngine(Engine engine);

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;
    // A column type of the schema scripts, with its size where it has one.
    virtual QString columnType(const QString& logical, int size) const = 0;
    // Expands the {{...}} tokens of a script batch; an unknown token throws orvel::Error.
    QString expandTokens(const QString& sql) const;
    virtual QString truncateStatement(const QString& table) const = 0;
    virtual QString tableExistsQuery() const = 0; // one positional parameter: the table name
    // A money value as the engine binds it exactly.
    virtual QVariant moneyValue(Currency amount) const = 0;
    // The suffix of a script file written for this engine alone ("sqlite", "pg").
    virtual QString scriptSuffix() const = 0;
    // The statements that switch the journal delete triggers off and on again for the rest of
    // the current transaction (the year end's purge of old journal lines). The switch never
    // reaches another session: a transaction-local setting on PostgreSQL, a row of the
    // switch table LedgerPurge on SQLite, which no other session can read before the commit
    // and which is removed again before it.
    virtual QString journalPurgeOn() const = 0;
    virtual QString journalPurgeOff() const = 0;

    // Sets driver options on a database handle before it is opened.
    virtual void configure(QSqlDatabase& db, const ConnectionString& cs) const = 0;
    // Work after opening (pragmas, search path); throws orvel::Error.
    virtual void afterOpen(QSqlDatabase& db, const ConnectionString& cs) const = 0;
    // Runs a text of several statements; throws orvel::Error with the engine's message.
    virtual void executeBatch(QSqlDatabase& db, const QString& sql) const = 0;

    // A database of the program (its catalog in cs): a file or a schema.
    virtual bool catalogExists(const ConnectionString& cs) const = 0;
    virtual void createCatalog(const ConnectionString& cs) const = 0;
    virtual void dropCatalog(const ConnectionString& cs) const = 0;

    // A backup of one catalog in a file of its own (the backup screen, the year end):
    // backupCatalog writes the whole catalog to file, replacing a file of that name only once
    // the new one is complete. checkBackup throws unless file is a readable backup of this
    // engine holding the catalog of cs with the table named (one every backup of that kind of
    // database holds). restoreCatalog replaces the catalog's content by the file's, all or
    // nothing. Throw orvel::Error.
    virtual void backupCatalog(const ConnectionString& cs, const QString& file) const = 0;
    virtual void checkBackup(const ConnectionString& cs, const QString& file,
                             const QString& table) const = 0;
    virtual void restoreCatalog(const ConnectionString& cs, const QString& file) const = 0;
};

// The SQLite file of a catalog: "<data source>/<catalog lower-cased>.db".
QString sqliteFileOf(const ConnectionString& cs);
// The PostgreSQL schema of a catalog (lower-cased, checked to be a safe identifier).
QString pgSchemaOf(const ConnectionString& cs);

} // namespace orvel
