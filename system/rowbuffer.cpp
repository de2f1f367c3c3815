/*
 * Holds one table row in memory, with a second copy of its values as they were loaded. Edits
 * change only the current values, each converted to its column's type; comparing the two copies
 * tells what write must send. write inserts when load found no row and otherwise updates the
 * changed columns. It leaves the original copy alone, so markSaved has to follow a successful
 * write, or the next write would send the same data again.
 */
#include "system/rowbuffer.h"

#include "foundation/connection.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <cmath>

namespace orvel {

namespace {} // namespace

bool sameValue(FieldType type, const QVariant& a, const QVariant& b) {
    // An invalid value stands for null. It equals only another null: going from null to 0 counts
    // as a change, though both would convert to 0 below.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    switch (type) {
    case FieldType::Integer:
        return a.toLongLong() == b.toLongLong();
    case FieldType::Float:
        return a.toDouble() == b.toDouble();
    case FieldType::Bool:
        return a.toBool() == b.toBool();
    case FieldType::Date:
        return a.toDate() == b.toDate();
    case FieldType::DateTime:
        return a.toDateTime() == b.toDateTime();
    case FieldType::Money:
        return Currency::fromVariant(a) == Currency::fromVariant(b);
    default:
        return a.toString() == b.toString();
    }
}

void RowBuffer::load(Connection& connection, const QString& table, const QStringList& boolColumns,
                     const QStringList& dateColumns, const QString& keyColumn,
                     const QVariant& keyValue) {
    Dataset ds(connection);
    ds.setTableName(table);
    ds.setReadOnly(true);
    for (const QString& b : boolColumns)
        ds.declareField(b, FieldType::Bool);
    for (const QString& d : dateColumns)
        ds.declareField(d, FieldType::Date);
    // Without a key column the whole table is read and its first row taken, which suits a table of
    // a single row.
    if (!keyColumn.isEmpty())
        ds.setWhere(keyColumn + QStringLiteral(" = ?"), {keyValue});
    ds.open();
    m_table = table;
    m_keyColumn = keyColumn;
    m_keyValue = keyValue;
    m_hadRow = !ds.isEmpty();
    m_names.clear();
    m_index.clear();
    m_types.clear();
    m_values.clear();
    ds.first();
    // The columns are recorded even when no row was found, so that values can be set for a row to
    // be inserted.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field& f = ds.field(i);
        // Names are looked up in lower case, while m_names keeps the table's own spelling for the
        // SQL.
        m_index.insert(f.name().toLower(), static_cast<int>(m_names.size()));
        m_names << f.name();
        m_types.push_back(f.type());
        m_values << (m_hadRow ? f.value() : QVariant());
    }
    m_original = m_values;
}

int RowBuffer::indexOf(const QString& name) const {
    const auto it = m_index.constFind(name.toLower());
    if (it == m_index.constEnd())
        throw Error(msg("rowbuffer.tableHasNoColumn").arg(m_table, name));
    return *it;
}

FieldType RowBuffer::type(const QString& name) const {
    return m_types[static_cast<size_t>(indexOf(name))];
}

QVariant RowBuffer::value(const QString& name) const {
    return m_values.at(indexOf(name));
}

QVariant RowBuffer::original(const QString& name) const {
    return m_original.at(indexOf(name));
}

QString RowBuffer::text(const QString& name) const {
    const int i = indexOf(name);
    const QVariant& v = m_values.at(i);
    if (!v.isValid())
        return {};
    switch (m_types[static_cast<size_t>(i)]) {
    case FieldType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        // Fifteen digits hide the rounding of binary fractions: 0.1 + 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString();
    }
}

QVariant RowBuffer::normalised(FieldType type, const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return {};
    const bool typed = v.typeId() == QMetaType::QString;
    const QString s = typed ? v.toString().trimmed() : QString();
    // Emptied text means null for every type but String, where it stays an empty text.
    if (typed && s.isEmpty() && type != FieldType::String)
        return {};
    bool ok = true;
    switch (type) {
    case FieldType::Integer: {
        const qint64 n = typed ? s.toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw Error(msg("rowbuffer.notWholeNumber").arg(v.toString()));
        return n;
    }
    case FieldType::Float: {
        double d = typed ? s.toDouble(&ok) : v.toDouble(&ok);
        // The plain form with a decimal point is tried first, the user's locale only when that
        // fails. Under a German locale "1,5" becomes 1.5 by the second try, but "1.234" is already
        // read as 1.234 by the first, not as 1234.
        if (typed && !ok)
            d = QLocale().toDouble(s, &ok);
        // "inf" and "nan" convert without an error, so they are refused separately.
        if (!ok || !std::isfinite(d))
            throw Error(msg("rowbuffer.notNumber").arg(v.toString()));
        return d;
    }
    case FieldType::Bool:
        // Accepts the "True" that text() gives. Other words, such as "yes", count as false and
        // raise no error.
        if (typed)
            return s == QLatin1String("1") ||
                   s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return v.toBool();
    case FieldType::Date:
        return v.toDate();
    case FieldType::DateTime:
        return v.toDateTime();
    case FieldType::Money:
        return QVariant::fromValue(Currency::fromVariant(v));
    default:
        return v.toString();
    }
}

// A value that cannot be converted throws before the assignment, so the old one stays.
void RowBuffer::setValue(const QString& name, const QVariant& value) {
    const int i = indexOf(name);
    m_values[i] = normalised(m_types[static_cast<size_t>(i)], value);
}

bool RowBuffer::isChanged(const QString& name) const {
    const int i = indexOf(name);
    return !sameValue(m_types[static_cast<size_t>(i)], m_values.at(i), m_original.at(i));
}

QStringList RowBuffer::changedColumns() const {
    QStringList out;
    for (int i = 0; i < m_names.size(); ++i)
        if (!sameValue(m_types[static_cast<size_t>(i)], m_values.at(i), m_original.at(i)))
            out << m_names.at(i);
    return out;
}

void RowBuffer::revert() {
    m_values = m_original;
}

void RowBuffer::write(Connection& connection, const QString& qualifiedTable) {
    const QString table = qualifiedTable.isEmpty() ? m_table : qualifiedTable;
    QStringList columns;
    QVariantList params;
    if (!m_hadRow) {
        for (int i = 0; i < m_names.size(); ++i) {
            // Null columns are left out, which lets the database fill in their defaults.
            if (!m_values.at(i).isValid())
                continue;
            columns << m_names.at(i);
            params << m_values.at(i);
        }
        // With every column null there is no column list to write, and SQL needs this form
        // instead.
        if (columns.isEmpty())
            connection.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
        else
            connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?"))
                                         .join(QStringLiteral(", "))),
                            params);
        return;
    }
    columns = changedColumns();
    if (columns.isEmpty())
        return;
    // The parameters follow the question marks: first the changed values, then the key. Changes in
    // a and b give "SET a = ?, b = ?" with two values, and the key value comes third.
    for (const QString& c : columns)
        params << value(c);
    QString sql =
        QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, columns.join(QStringLiteral(" = ?, ")));
    if (!m_keyColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(m_keyColumn);
        // The key value used for loading, not the current one, so the row is still found when its
        // key column was edited.
        params << m_keyValue;
    }
    QSqlQuery q = connection.exec(sql, params);
    const int rows = q.numRowsAffected();
    // The row was there at load, so no match means it has gone since. More than one match means
    // the key, or a table read without one, did not single out a row.
    if (rows == 0)
        throw Error(msg("rowbuffer.rowTableDeletedAnotherUser").arg(m_table));
    if (rows > 1)
        throw Error(msg("rowbuffer.tableHoldsMoreThanOne").arg(m_table));
}

void RowBuffer::markSaved() {
    m_original = m_values;
    // From here on write updates, also for a row that was just inserted.
    m_hadRow = true;
}

} // namespace orvel
