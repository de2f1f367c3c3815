#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

class Connection;

// The databases of an installation that are made from the script files of the sql folder.
enum class SchemaDatabase {
    System,      // Torvanik
    Language,    // Languages
    Company,     // Vorn<n> as the installer makes company 1 (with the user tables)
    AddedCompany // Vorn<n> as the company maintenance screen adds it (no userdb, usercomp)
};

// The table, trigger and function scripts of a database, in the order they run after the
// database script Torvanik.Database.txt. The language database has none: it is made by
// languagedbtable.txt, run once per name of languageTables(), then Help.txt.
QStringList schemaScripts(SchemaDatabase which);
// The screen-text tables of the language database, in the order the installer makes them.
QStringList languageTables();

// Called before each script: scripts done so far, scripts in all, the script's name.
using SchemaProgress = std::function<void(int done, int total, const QString& script)>;

// Creates one database of the installation that the system connection belongs to: the
// database script makes the catalog (a SQLite file or a PostgreSQL schema), then the scripts
// of the database run on a connection to it, all in one transaction, so a failing batch
// leaves the new database empty. Throws orvel::Error naming the script and the batch.
void createDatabaseFromScripts(Connection& system, const QString& sqlFolder, SchemaDatabase which,
                               int company = 1, const SchemaProgress& progress = {});

// Runs work (the year end's purge of old journal lines) with the journal delete triggers
// switched off, so that the lines it deletes leave the ledger lines gla and the balances of
// glm as they are. The switch lives in the caller's transaction, is switched back before
// work's end is returned (also when work throws) and never reaches another session. Throws
// orvel::Error outside a transaction.
void withJournalPurge(Connection& connection, const std::function<void()>& work);

} // namespace orvel
