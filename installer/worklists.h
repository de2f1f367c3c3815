#pragma once

#include <QStringList>

namespace orvel::installer {

// The installer's fixed work lists, in the order they are run.
const QStringList& systemScripts();     // table scripts of the system database
const QStringList& systemDataTables();  // tables of the system database loaded with data
const QStringList& screenCodes();       // screen codes of the language tables
const QStringList& companyScripts();    // scripts of the company 1 database
const QStringList& companyDataTables(); // tables of company 1 loaded with data
// Tables the program needs filled that the fixed lists leave empty: the session rows of the
// system database and the fiscal year of company 1.
const QStringList& extraSystemDataTables();
const QStringList& extraCompanyDataTables();
// The language tables: <code>en, <code>fr for each screen code, "help", then <code>enu.
QStringList languageTables();

} // namespace orvel::installer
