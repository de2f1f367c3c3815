/*
 * Small helpers for number choices, empty amounts and copying records. A copy reads a stored row
 * into a map by column name, then sets the fields of the same names in the current record.
 */
#include "foundation/masterrecord.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel {

// The first match wins, and the result is a list position, not the stored number.
int choiceIndex(const QList<NumberedChoice>& choices, int number, int otherwise) {
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].number == number)
            return i;
    return otherwise;
}

// The number is the place in `names`, so blanks leave gaps: "USD", "", "EUR" give 0, 1 and 3, and
// choiceIndex finds number 3 at position 2.
QList<NumberedChoice> currencyChoices(const QString& homeName, const QStringList& names) {
    QList<NumberedChoice> list{{homeName, 0}};
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].trimmed().isEmpty())
            list << NumberedChoice{names[i].trimmed(), i + 1};
    return list;
}

// Values already present are kept, and empty fields of other types, such as texts and dates, stay
// empty.
void zeroEmptyNumbers(Dataset& dataset) {
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        Field& f = dataset.field(i);
        if (!f.isNull() || f.autoIncrement() || f.calculated())
            continue;
        switch (f.type()) {
        case FieldType::Money:
            f.setAsCurrency(Currency());
            break;
        case FieldType::Integer:
        case FieldType::Float:
            f.setValue(0);
            break;
        default:
            break;
        }
    }
}

std::optional<QVariantMap> storedRow(Connection& connection, const QString& table,
                                     const QString& keyColumn, const QVariant& key) {
    QSqlQuery q = connection.exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord record = q.record();
    QVariantMap values;
    for (int c = 0; c < record.count(); ++c)
        values.insert(record.fieldName(c), q.value(c));
    return values;
}

// Names without a field are skipped. A typed null is passed on as a plain empty QVariant, so empty
// columns stay empty in the copy.
void setFieldsFrom(Dataset& dataset, const QVariantMap& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        Field* f = dataset.findField(it.key());
        if (!f || f->autoIncrement() || f->calculated())
            continue;
        f->setValue(it.value().isNull() ? QVariant() : it.value());
    }
}

} // namespace orvel
