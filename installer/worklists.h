#pragma once

#include "foundation/companydata.h"

#include <QStringList>

namespace orvel::installer {

// The installer's data lists, in the order they are loaded (the script lists are the
// schema's: foundation/schemascripts.h).
const QStringList& systemDataTables(); // tables of the system database loaded with data
// Tables the program needs filled that the fixed list leaves empty: the session rows.
const QStringList& extraSystemDataTables();
// The company lists are the foundation's (foundation/companydata.h): company creation loads
// them too.
using orvel::companyDataTables;
using orvel::extraCompanyDataTables;

} // namespace orvel::installer
