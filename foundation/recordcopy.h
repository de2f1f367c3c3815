#pragma once

#include <QVariantMap>

class QSqlQuery;

namespace orvel {

class Dataset;

// The values of the row `row` stands on, by lower-case column name.
QVariantMap rowValuesByName(const QSqlQuery& row);
// Each field of the current record of `records` that `values` names (any case) takes that value;
// calculated fields are left alone.
void setValuesByName(Dataset& records, const QVariantMap& values);

} // namespace orvel
