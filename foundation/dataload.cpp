#include "foundation/dataload.h"

#include "foundation/connection.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace orvel {

namespace {

QVariant decodeField(const QString& field) {
    if (field == QLatin1String("\\N"))
        return {};
    return decodeDataText(field);
}
} // namespace

QString encodeDataField(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("\\N");
    QString s = value.toString();
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

DataFile readDataFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(msg("dataload.cannotOpenDataFile").arg(path, file.errorString()));
    return parseDataText(QString::fromUtf8(file.readAll()), path);
}

DataFile parseDataText(const QString& text, const QString& path) {
    DataFile data;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (data.columns.isEmpty()) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            data.columns = line.split(QLatin1Char('\t'));
            for (QString& c : data.columns)
                c = c.trimmed();
            continue;
        }
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != data.columns.size())
            throw Error(msg("dataload.dataFileMalformedLineFields")
                            .arg(QFileInfo(path).fileName())
                            .arg(lineNo)
                            .arg(fields.size())
                            .arg(data.columns.size()));
        QList<QVariant> row;
        row.reserve(fields.size());
        for (const QString& f : fields)
            row << decodeField(f);
        data.rows << row;
    }
    if (data.columns.isEmpty())
        throw Error(msg("dataload.dataFileHasNoHeader").arg(QFileInfo(path).fileName()));
    return data;
}

int loadTableFromFile(Connection& connection, const QString& table, const QString& path) {
    try {
        if (!isSafeIdentifier(table))
            throw Error(msg("common.invalidTableName").arg(table));
        return loadTableRows(connection, table, readDataFile(path));
    } catch (const Error& e) {
        throw Error(msg("dataload.tableCouldNotLoaded").arg(table, e.message()));
    }
}

namespace {
// Loads the rows one statement each through the driver, to name the first row the database
// refuses (with its own words).
void loadRowByRow(Connection& connection, const QString& sql, const DataFile& data) {
    QSqlQuery q(connection.database());
    if (!q.prepare(sql))
        throw Error(q.lastError().text());
    int rowNo = 0;
    for (const auto& row : data.rows) {
        ++rowNo;
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec())
            throw Error(msg("dataload.row")
                            .arg(rowNo)
                            .arg(q.lastError().databaseText().isEmpty()
                                     ? q.lastError().text()
                                     : q.lastError().databaseText()));
    }
}
} // namespace

int loadTableRows(Connection& connection, const QString& table, const DataFile& data) {
    if (!isSafeIdentifier(table))
        throw Error(msg("common.invalidTableName").arg(table));
    if (data.rows.isEmpty())
        return 0;
    for (const QString& c : data.columns)
        if (!isSafeIdentifier(c))
            throw Error(msg("dataload.invalidColumnName").arg(c));
    // Column names quoted, so that a column named by a reserved word ("index" of the
    // layout style tables) loads too; lower-cased as PostgreSQL stores unquoted names.
    QStringList columns, marks;
    for (const QString& c : data.columns) {
        columns << QLatin1Char('"') + c.toLower() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    const QString insertInto =
        QStringLiteral("INSERT INTO %1 (%2)").arg(table, columns.join(QLatin1String(", ")));
    Transaction transaction(connection);
    // Several rows a statement: a statement a row cost the server more than storing the row
    // (an installation loads thousands). Where the database refuses a statement, the table's
    // rows are loaded again one at a time from before the first, to name the row refused.
    connection.exec(QStringLiteral("SAVEPOINT orvel_load"));
    try {
        connection.insertRows(insertInto, data.rows);
    } catch (const Error&) {
        connection.exec(QStringLiteral("ROLLBACK TO SAVEPOINT orvel_load"));
        loadRowByRow(connection,
                     insertInto + QStringLiteral(" VALUES (%1)")
                                      .arg(marks.join(QLatin1String(", "))),
                     data);
        throw;
    }
    transaction.commit();
    return int(data.rows.size());
}

} // namespace orvel
