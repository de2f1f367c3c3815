/*
 * Carries a row read by a query into the current record of a dataset, matching columns to fields
 * by name without regard to case.
 */
#include "foundation/recordcopy.h"

#include "foundation/dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel {

QVariantMap rowValuesByName(const QSqlQuery& row) {
    QVariantMap values;
    const QSqlRecord record = row.record();
    // Of two columns with the same name the later one's value stays, as insert() replaces the
    // earlier entry.
    for (int i = 0; i < record.count(); ++i)
        values.insert(record.fieldName(i).toLower(), row.value(i));
    return values;
}

void setValuesByName(Dataset& records, const QVariantMap& values) {
    for (int i = 0; i < records.fieldCount(); ++i) {
        Field& f = records.field(i);
        const auto it = values.constFind(f.name().toLower());
        if (it != values.constEnd() && !f.calculated())
            f.setValue(*it);
    }
}

} // namespace orvel
