#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace orvel {

enum class Engine { SQLite, PostgreSQL };

// The installation's connection string, "key=value;" pairs. Keys match
// without regard to case and keep their order. Our keys: Provider (SQLite or PostgreSQL),
// Data Source (SQLite: the folder of the database files; PostgreSQL: host or socket folder),
// Port, Database (the one PostgreSQL database), User ID, Initial Catalog (the database of
// the program names: Torvanik, Languages, Vorn<n>). No password is ever kept in it.
class ConnectionString {
public:
    ConnectionString() = default;
    static ConnectionString parse(const QString& text);

    QString value(const QString& key) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QString& value);
    void remove(const QString& key);
    QString toString() const;
    // The string without any password item, fit for a message or a log.
    QString redacted() const;

    // Throws orvel::Error for a provider we do not speak.
    Engine engine() const;
    QString provider() const { return value(QStringLiteral("Provider")); }
    QString dataSource() const { return value(QStringLiteral("Data Source")); }
    QString catalog() const { return value(QStringLiteral("Initial Catalog")); }

private:
    QList<QPair<QString, QString>> m_items;
};

// The system database's name; every other database's string is made from the system string
// by replacing it, in any case, at every occurrence.
inline constexpr const char* SystemCatalog = "Torvanik";
QString replaceCatalogWord(const QString& text, const QString& replacement);
QString companyConnectionString(const QString& systemString, int company);
QString companyConnectionString(const QString& systemString, const QString& company);
QString languageConnectionString(const QString& systemString);

// True for a name made only of a letter followed by letters, digits and underscores.
bool isSafeIdentifier(const QString& name);
// A table name made at run time from a fixed base and a number (session, year, layout):
// throws orvel::Error unless the result is a safe identifier.
QString runtimeTableName(const QString& base, qint64 number);
QString runtimeTableName(const QString& base, const QString& digits);

// The database a connection string names, for messages: provider, data source and catalog.
QString describeConnection(const ConnectionString& cs);

} // namespace orvel
