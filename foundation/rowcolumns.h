#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace orvel {

// A column's value converted to the type of the field it is read into. A field of another
// type has no overload, so it does not compile rather than convert silently.
inline void columnInto(const QVariant& value, QString& field) { field = value.toString(); }
inline void columnInto(const QVariant& value, int& field) { field = value.toInt(); }
inline void columnInto(const QVariant& value, qlonglong& field) { field = value.toLongLong(); }
inline void columnInto(const QVariant& value, double& field) { field = value.toDouble(); }
inline void columnInto(const QVariant& value, QDateTime& field) { field = value.toDateTime(); }
inline void columnInto(const QVariant& value, QDate& field) { field = value.toDate(); }

// Reads the columns of the query's current row, from `first` on, into the fields in their
// order: the row reader of a SELECT whose columns are listed in the order of the fields.
template <class... Fields>
void readColumns(const QSqlQuery& query, int first, Fields&... fields) {
    int column = first;
    (columnInto(query.value(column++), fields), ...);
}

} // namespace orvel
