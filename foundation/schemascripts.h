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
// Brings a company database made before a table or column was added up to date, in one
// transaction: the recurring documents' layout (fa5frm, Fa5frm1, fa5frm2), when missing, is
// made from the invoice layout's copy scripts and filled from the base invoice layout (fa1frm,
// Fa1frm1, fa1frm2); a column added to a table since (the inventory month ends' count) is
// added; a journal line trigger made to run once per row where it now runs once per statement
// is made again from its script. Run after a company is made and whenever one is opened. True
// when it changed anything.
bool completeCompanySchema(Connection& company, const QString& sqlFolder);

void withJournalPurge(Connection& connection, const std::function<void()>& work);

} // namespace orvel
