/*
 * Ties the shared code-table module to two tables; the constructors only pass the table name and
 * the key column to the base.
 */
#include "receivables/codetables_dm.h"

namespace orvel::receivables {

Tarterms_dm::Tarterms_dm(const QString& companyConnection, QObject* parent)
    : TCodeTable_dm(companyConnection, QStringLiteral("arterms"), QStringLiteral("Arterms_code"),
                    parent) {}

Tarterr_dm::Tarterr_dm(const QString& companyConnection, QObject* parent)
    : TCodeTable_dm(companyConnection, QStringLiteral("arterr"), QStringLiteral("Arterr_code"),
                    parent) {}

} // namespace orvel::receivables
