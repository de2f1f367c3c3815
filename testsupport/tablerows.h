#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QMultiHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace orvel::test {

// The rows of a table (or of a SELECT) as sorted text, numbers to four decimals whatever the
// engine returns, so two readings compare equal exactly when the table holds the same values.
inline QStringList tableRows(Connection& db, const QString& table) {
    QSqlQuery q = db.exec(table.startsWith(QLatin1String("SELECT "))
                              ? table
                              : QStringLiteral("SELECT * FROM %1").arg(table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            bool number = false;
            const double d = v.toDouble(&number);
            values << (v.isNull() ? QStringLiteral("<null>")
                       : number   ? QString::number(d + 0.0, 'f', 4)
                                  : v.toString());
        }
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// The rows of a SELECT of two values and an amount as "value value amount" (the amount to two
// decimals), in the order the SELECT gives them: the open items a posting wrote, for example.
inline QStringList itemRows(Connection& db, const QString& sql, const QVariantList& params = {}) {
    QSqlQuery q = db.exec(sql, params);
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(),
                                               Currency::fromVariant(q.value(2)).toString(2));
    return rows;
}

// The rows of several tables, each named before its rows.
inline QStringList tablesRows(Connection& db, const QStringList& tables) {
    QStringList out;
    for (const QString& table : tables)
        out << QStringLiteral("[%1]").arg(table) << tableRows(db, table);
    return out;
}

// What changed between two readings of tablesRows: the rows gone ("- ") and the rows new
// ("+ "), each after the name of its table; empty when nothing changed.
inline QStringList changedRows(const QStringList& before, const QStringList& after) {
    auto byTable = [](const QStringList& rows) {
        QMultiHash<QString, QString> out;
        QString table;
        for (const QString& row : rows)
            if (row.startsWith(QLatin1Char('[')))
                table = row;
            else
                out.insert(table, row);
        return out;
    };
    const QMultiHash<QString, QString> a = byTable(before), b = byTable(after);
    QStringList out;
    for (const QString& row : before)
        if (row.startsWith(QLatin1Char('['))) {
            QStringList gone = a.values(row), added = b.values(row);
            for (const QString& r : QStringList(gone))
                if (added.removeOne(r))
                    gone.removeOne(r);
            for (const QString& r : gone)
                out << row + QStringLiteral(" - ") + r;
            for (const QString& r : added)
                out << row + QStringLiteral(" + ") + r;
        }
    return out;
}

} // namespace orvel::test
