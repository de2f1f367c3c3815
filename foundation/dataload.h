#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

class Connection;

// Default-data files: UTF-8 text, one row a line, fields separated by tabs, the first line
// naming the columns. In a field "\N" alone is NULL, and "\t", "\n", "\r" and "\\" stand for
// a tab, a line feed, a carriage return and a backslash; any other text is the value as it
// stands (numbers with a "." for decimals, dates as yyyy-mm-dd). Lines starting with "#"
// before the header are comments.
struct DataFile {
    QStringList columns;
    QList<QList<QVariant>> rows; // QVariant() for NULL, else a QString
};

// Reads a data file; throws orvel::Error naming the file and line of a malformed row.
DataFile readDataFile(const QString& path);
// The same from the text of a file (`path` names it in errors).
DataFile parseDataText(const QString& text, const QString& path);
QString encodeDataField(const QVariant& value);

// Loads one table from its data file in one transaction (the caller's, when one is open):
// every row or none. Throws orvel::Error naming the table.
int loadTableFromFile(Connection& connection, const QString& table, const QString& path);
// The same from rows already read (some rows of a file, as an upgrade adds what is missing).
int loadTableRows(Connection& connection, const QString& table, const DataFile& data);

} // namespace orvel
