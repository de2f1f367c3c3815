#pragma once

#include "foundation/schemascripts.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

class Connection;

// Every database of an installation (system, language, each company) records its schema
// version in the one row of its table SchemaVersion. A database without the table was made
// before versions were recorded: it is at version 1. Each change of the schema or of the data
// every database must hold since is one upgrade step (schemaupgrade.cpp, the list Steps);
// the version of a kind of database is 1 plus the number of its steps.

// Where the steps find what they add: the scripts, the default data (DefaultData, with
// LangData and frdata) and the language of a company's default data and of the upgrade's
// messages (1 English, 2 French).
struct UpgradeSources {
    QString sqlFolder;
    QString defaultData;
    int language = 1;
};
// The sources of an installed program folder (bin: sql/ and DefaultData/).
UpgradeSources installedUpgradeSources(const QString& programFolder, int language);

// Called once a database is known to be behind, before anything is held or written: the
// place to offer a backup (the company database on a server).
using BeforeUpgrade = std::function<void(int from, int to)>;

struct UpgradeOutcome {
    int from = 0;          // the version found
    int to = 0;            // the version it has now
    bool upgraded = false; // this call ran the steps (false: up to date, or another did it)
    QString backupFile;    // the copy of the SQLite file taken before the steps
    QStringList notes;     // what a step could not do and the user should know
};

// The program's schema version of a kind of database (AddedCompany is Company).
int programSchemaVersion(SchemaDatabase kind);
// The names of the upgrade steps of a kind, in their order (step i gives version i + 2).
QStringList upgradeStepNames(SchemaDatabase kind);
// The version a database records, 1 when it records none.
int databaseSchemaVersion(Connection& db);
// Records the program's version in a database just made from the scripts (sqlFolder), in the
// caller's transaction.
void stampSchemaVersion(Connection& db, SchemaDatabase kind, const QString& sqlFolder);

// Brings a database up to the program's version. An up-to-date database is read (one row)
// and nothing is written. Otherwise beforeUpgrade runs, then the missing steps run in one
// transaction holding the installation's upgrade lock: a second program upgrading the same
// database at once waits and then finds it done. A company database on SQLite is first copied
// beside its file (outcome.backupFile). Throws orvel::Error, the database left as it was, when
// the database is of a newer version than the program or a step fails (the error names it).
UpgradeOutcome upgradeSchema(Connection& db, SchemaDatabase kind, const UpgradeSources& sources,
                             const BeforeUpgrade& beforeUpgrade = {});

// The recurring documents' layout tables (fa5frm, Fa5frm1, fa5frm2), made from the invoice
// layout's copy scripts when missing and filled from the invoice layout (fa1frm, Fa1frm1,
// fa1frm2) when empty. Part of making a company, after its default data is loaded.
void addRecurringLayouts(Connection& company, const QString& sqlFolder);

} // namespace orvel
