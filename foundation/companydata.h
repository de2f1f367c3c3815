#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

class Connection;

// The default data a company database is filled with when it is made: the installer's first
// company, and a company added afterwards.
const QStringList& companyDataTables();
// The default data of a company added after the installation: the list above without the
// document and label formats that a new company designs for itself (or copies).
const QStringList& addedCompanyDataTables();
// Tables the program needs filled that the fixed list leaves empty (the fiscal year).
const QStringList& extraCompanyDataTables();

// The default-data folder of a language: DefaultData, or its French variant frdata.
QString defaultDataFolder(const QString& programFolder, int language);

// Loads one table from a default-data file through the bulk-import script of the sql folder,
// the catalog word replaced by catalog (none when empty). Throws orvel::Error with the
// messages of the batches that failed.
void bulkLoadTable(Connection& connection, const QString& sqlFolder, const QString& table,
                   const QString& file, const QString& catalog);

// Fills an added company's new database with the default data of the installation's
// language: the tables of addedCompanyDataTables() and extraCompanyDataTables(), with progress
// (when given) before each. Throws orvel::Error.
void loadDefaultCompanyData(Connection& company, const QString& programFolder, int language,
                            int companyNumber,
                            const std::function<void(const QString& table)>& progress = {});

} // namespace orvel
