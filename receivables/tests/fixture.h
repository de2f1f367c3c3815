#pragma once

#include "foundation/connection.h"

#include <QSqlQuery>

namespace orvel::test {

// The address of a company (its comp row, made when the installation has none yet): a new
// client starts with its country and province.
inline void setCompanyAddress(Connection& system, int company, const QString& country,
                              const QString& province) {
    const QSqlQuery q =
        system.exec("UPDATE comp SET Comp_Country = ?, Comp_Prov = ? WHERE Comp_Code = ?",
                    {country, province, company});
    if (q.numRowsAffected() == 0)
        system.exec(
            "INSERT INTO comp (Comp_Code, Comp_Name, Comp_Country, Comp_Prov) VALUES (?, ?, ?, ?)",
            {company, QStringLiteral("Company %1").arg(company), country, province});
}

} // namespace orvel::test
