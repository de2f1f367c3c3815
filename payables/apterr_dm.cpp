/*
 * Binds the shared code-table data module to table apterr, keyed by Apterr_code.
 */
#include "payables/apterr_dm.h"

namespace orvel::payables {

Tapterr_dm::Tapterr_dm(const QString& companyConnection, QObject* parent)
    : TCodeTable_dm(companyConnection, QStringLiteral("apterr"), QStringLiteral("Apterr_code"),
                    parent) {}

} // namespace orvel::payables
