#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace orvel {

// Helpers of the master-file data modules (clients, suppliers).

// A choice of a list that stores a number: the text shown and the number stored.
struct NumberedChoice {
    QString text;
    int number = 0;
};

// The position of the choice storing `number`, or `otherwise` when none does.
int choiceIndex(const QList<NumberedChoice>& choices, int number, int otherwise = -1);

// The currencies a record may take: the home currency (0) under `homeName`, then each of the
// company's currencies 1 to 4 that has a name (`names`, blank when unused).
QList<NumberedChoice> currencyChoices(const QString& homeName, const QStringList& names);

// Every money, integer and float field of the current record that is empty becomes 0
// (identities excepted): a new record starts with no empty amount.
void zeroEmptyNumbers(Dataset& dataset);

// The row of `table` whose `keyColumn` equals `key`, as stored now, by column name; nothing
// when there is none. Table and column are program text.
std::optional<QVariantMap> storedRow(Connection& connection, const QString& table,
                                     const QString& keyColumn, const QVariant& key);

// Each field of the current record takes the value of the same name (identities and
// calculated fields excepted): a copy of a stored row into a new record.
void setFieldsFrom(Dataset& dataset, const QVariantMap& values);

} // namespace orvel
