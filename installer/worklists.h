#pragma once

#include <QStringList>

namespace orvel::installer {

// The installer's data lists, in the order they are loaded (the script lists are the
// schema's: foundation/schemascripts.h).
const QStringList& systemDataTables();  // tables of the system database loaded with data
const QStringList& companyDataTables(); // tables of company 1 loaded with data
// Tables the program needs filled that the fixed lists leave empty: the session rows of the
// system database and the fiscal year of company 1.
const QStringList& extraSystemDataTables();
const QStringList& extraCompanyDataTables();

} // namespace orvel::installer
