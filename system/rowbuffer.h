#pragma once

#include "foundation/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace orvel {

class Connection;

// One row of a table held in memory while a screen edits it. Nothing is written until
// write(), which sends only the columns whose value differs from what was read, so that
// columns other sessions advance meanwhile (document counters, cheque numbers) keep their
// new values. Values are normalised by column type as Dataset does: Integer qint64, Float
// double, Bool bool, Date QDate, String QString, null an invalid QVariant.
class RowBuffer {
public:
    // Reads the first row of `table`, or the row where keyColumn equals keyValue. Columns the
    // database does not type (0/1 flags and dates on SQLite) are named by the caller.
    void load(Connection& connection, const QString& table, const QStringList& boolColumns = {},
              const QStringList& dateColumns = {}, const QString& keyColumn = {},
              const QVariant& keyValue = {});
    bool loaded() const { return !m_table.isEmpty(); }
    // False when the table held no row: write() then inserts one.
    bool hasRow() const { return m_hadRow; }
    const QString& table() const { return m_table; }

    QStringList columns() const { return m_names; }
    bool hasColumn(const QString& name) const { return m_index.contains(name.toLower()); }
    FieldType type(const QString& name) const;

    QVariant value(const QString& name) const;
    // The plain text of a value: numbers unformatted, null empty, booleans "True"/"False".
    QString text(const QString& name) const;
    qint64 integer(const QString& name) const { return value(name).toLongLong(); }
    double number(const QString& name) const { return value(name).toDouble(); }
    bool flag(const QString& name) const { return value(name).toBool(); }
    QVariant original(const QString& name) const;

    // Sets a value, converted to the column's type; typed text that is empty becomes null.
    // Throws orvel::Error for a column the table does not have or text that is no number.
    void setValue(const QString& name, const QVariant& value);
    void setText(const QString& name, const QString& text) { setValue(name, text); }

    bool isChanged(const QString& name) const;
    QStringList changedColumns() const;
    bool modified() const { return !changedColumns().isEmpty() || !m_hadRow; }
    // Back to the values read.
    void revert();

    // Writes the row inside the caller's transaction: an UPDATE of the changed columns of the
    // one row (by its key when it has one), or an INSERT of every set column when the table
    // held no row. `qualifiedTable` replaces the table's name in the statement (a table of
    // another schema of the same server). Throws orvel::Error when the statement does not
    // touch exactly one row.
    void write(Connection& connection, const QString& qualifiedTable = {});
    // After a commit: what was written becomes what was read.
    void markSaved();

private:
    QVariant normalised(FieldType type, const QVariant& v) const;
    int indexOf(const QString& name) const;

    QString m_table;
    QString m_keyColumn;
    QVariant m_keyValue;
    bool m_hadRow = false;
    QStringList m_names;
    QHash<QString, int> m_index; // lower-cased name
    std::vector<FieldType> m_types;
    QVariantList m_values;
    QVariantList m_original;
};

// Two values of one column are the same (null equals only null).
bool sameValue(FieldType type, const QVariant& a, const QVariant& b);

} // namespace orvel
