#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace orvel {
class Connection;
}

namespace orvel::test {

// What the engine says of a database's schema, one sorted line per object, names in lower
// case: each table, each column with its type (and NOT NULL, numbered by the database), each
// index with its columns, order and uniqueness, each trigger and (PostgreSQL) each function
// with a digest of its body. Two databases with the same lines have the same schema.
QStringList describeSchema(Connection& db);

// What a database holds: per table, its row count and the exact sum of every money column
// ("count 3; Tjld_debit 12507500"), by table name in lower case.
QMap<QString, QString> describeRows(Connection& db);

} // namespace orvel::test
