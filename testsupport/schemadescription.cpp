/*
 * Turns a live database into text that two databases can be compared by: one list of lines for the
 * structure, one map for the contents. Both start from the same table list, take columns from the
 * connection's dialect and read the rest from the engine's own catalog. Only the structure
 * branches by engine, and the index and trigger lines differ in form, so compare databases of the
 * same engine.
 */
#include "testsupport/schemadescription.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::test {

namespace {

// Flattens each row to one line, its first `columns` values joined by single spaces; a NULL
// becomes an empty piece. A row (Trg, Cust) gives "Trg Cust".
QStringList strings(Connection& db, const QString& sql, int columns) {
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char(' '));
    }
    return out;
}

// Names keep their stored case, because callers put them in double quotes and PostgreSQL matches
// quoted names exactly; lower-casing is left to the output.
QStringList tablesOf(Connection& db) {
    if (db.engine() == Engine::SQLite)
        return strings(db,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite_%' ORDER BY name",
                       1);
    return strings(db,
                   "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                   "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind = 'r' "
                   "ORDER BY c.relname",
                   1);
}

// Evens out whitespace and letter case, so a trigger laid out differently keeps its digest.
QString squeezed(const QString& sql) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return sql.simplified().replace(space, QStringLiteral(" ")).toLower();
}

} // namespace

QStringList describeSchema(Connection& db) {
    QStringList lines;
    const QStringList tables = tablesOf(db);
    for (const QString& table : tables) {
        lines << "table " + table.toLower();
        // A nullable-free, numbered column Id of type integer in Cust reads "column cust.id
        // INTEGER not null numbered". No position is written, so column order does not count.
        for (const TableColumn& c : db.dialect().tableColumns(db, table))
            lines << QStringLiteral("column %1.%2 %3%4%5")
                         .arg(table.toLower(), c.name.toLower(), c.declaredType.toUpper(),
                              c.notNull ? " not null" : "", c.autoIncrement ? " numbered" : "");
    }
    if (db.engine() == Engine::SQLite) {
        for (const QString& table : tables) {
            QSqlQuery list = db.exec(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
            QList<std::pair<QString, bool>> indexes;
            while (list.next())
                indexes.append({list.value(1).toString(), list.value(2).toInt() != 0});
            list.finish();
            for (const auto& [name, unique] : indexes) {
                // SQLite creates these itself for PRIMARY KEY and UNIQUE constraints.
                if (name.startsWith(QLatin1String("sqlite_autoindex")))
                    continue;
                QStringList columns;
                // Unlike index_info, index_xinfo reports the sort direction, but also returns
                // columns that are not part of the key, such as the rowid.
                QSqlQuery info = db.exec(QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(name));
                while (info.next())
                    if (info.value(5).toInt() == 1) // a key column
                        columns << info.value(2).toString().toLower() +
                                       (info.value(3).toInt() ? " desc" : "");
                lines << QStringLiteral("index %1 on %2 (%3)%4")
                             .arg(name.toLower(), table.toLower(), columns.join(", "),
                                  unique ? " unique" : "");
            }
        }
        for (const QString& t :
             strings(db, "SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger'", 2))
            lines << "trigger " + t.toLower();
        QSqlQuery bodies = db.exec("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'");
        while (bodies.next())
            lines << "trigger body " + bodies.value(0).toString().toLower() + " " +
                         QCryptographicHash::hash(squeezed(bodies.value(1).toString()).toUtf8(),
                                                  QCryptographicHash::Md5)
                             .toHex();
    } else {
        // The definition names the schema, the same in both databases compared. The trigger
        // by which the test support notes the tables a test wrote is not the program's.
        for (const QString& i :
             strings(db,
                     "SELECT indexname, tablename, indexdef FROM pg_indexes WHERE schemaname = "
                     "current_schema()",
                     3))
            lines << "index " + i.toLower();
        // tgtype packs timing, events and row or statement level into one number; internal
        // triggers, such as those behind foreign keys, are left out.
        for (const QString& t :
             strings(db,
                     "SELECT t.tgname, c.relname, t.tgtype FROM pg_trigger t JOIN pg_class c ON "
                     "c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                     "n.nspname = current_schema() AND NOT t.tgisinternal AND t.tgname <> "
                     "'orveltest_written'",
                     3))
            lines << "trigger " + t.toLower();
        // Trigger code lives in functions here, so its changes show in these digests, which are
        // taken of the unaltered source.
        for (const QString& f :
             strings(db,
                     "SELECT p.proname, md5(p.prosrc) FROM pg_proc p JOIN pg_namespace n ON "
                     "n.oid = p.pronamespace WHERE n.nspname = current_schema()",
                     2))
            lines << "function " + f.toLower();
    }
    // Several queries above have no ORDER BY, so this sort makes the result independent of catalog
    // order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

QMap<QString, QString> describeRows(Connection& db) {
    QMap<QString, QString> out;
    for (const QString& table : tablesOf(db)) {
        // `parts` and `names` grow together: entry i of `names` labels result column i.
        QStringList parts{"SELECT COUNT(*)"};
        QStringList names{"count"};
        for (const TableColumn& c : db.dialect().tableColumns(db, table))
            if (c.declaredType.toUpper() == QLatin1String("NUMERIC(19,4)")) {
                parts << db.dialect().exactMoneySum(c.name);
                names << c.name.toLower();
            }
        QSqlQuery q = db.exec(parts.join(", ") + QStringLiteral(" FROM \"%1\"").arg(table));
        QStringList values;
        if (q.next())
            for (int i = 0; i < names.size(); ++i)
                values << names[i] + " " + q.value(i).toString();
        out.insert(table.toLower(), values.join("; "));
    }
    return out;
}

} // namespace orvel::test
