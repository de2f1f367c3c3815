/*
 * Splits "key=value;" text into an ordered list of pairs, answers questions about it and joins it
 * back into text. Reads and changes scan that list from the front and stop at the first matching
 * key, so the earliest of several duplicates counts. The free functions work on plain strings:
 * some derive another database's string from the system one, others check or build identifiers.
 */
#include "foundation/connectionstring.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace orvel {

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString cs;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        // A part without "=" is dropped, so it does not come back from toString().
        if (eq < 0)
            continue;
        // Only the first "=" separates, so "Data Source=/a=b" gives the value "/a=b".
        cs.m_items.append({part.left(eq).trimmed(), part.mid(eq + 1).trimmed()});
    }
    return cs;
}

QString ConnectionString::value(const QString& key) const {
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            QString v = item.second;
            // A value of just two quotes reads as empty, though toString() still writes the
            // quotes. A missing key reads as empty too; contains() tells the two apart.
            if (v == QLatin1String("\"\""))
                v.clear();
            return v;
        }
    return {};
}

bool ConnectionString::contains(const QString& key) const {
    for (const auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ConnectionString::set(const QString& key, const QString& value) {
    for (auto& item : m_items)
        if (item.first.compare(key, Qt::CaseInsensitive) == 0) {
            // The pair keeps its place and the key its stored spelling.
            item.second = value;
            return;
        }
    m_items.append({key, value});
}

void ConnectionString::remove(const QString& key) {
    // Takes out every duplicate; otherwise a later one would become the value found.
    m_items.removeIf(
        [&](const auto& item) { return item.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QString ConnectionString::toString() const {
    QStringList parts;
    for (const auto& item : m_items)
        parts << item.first + QLatin1Char('=') + item.second;
    return parts.join(QLatin1Char(';'));
}

QString ConnectionString::redacted() const {
    ConnectionString copy = *this;
    copy.m_items.removeIf([](const auto& item) {
        return item.first.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0 ||
               item.first.compare(QLatin1String("Pwd"), Qt::CaseInsensitive) == 0;
    });
    return copy.toString();
}

Engine ConnectionString::engine() const {
    // Without a Provider item p is empty, matches no name and ends in the throw.
    const QString p = provider();
    if (p.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return Engine::SQLite;
    if (p.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
        p.compare(QLatin1String("PgSQL"), Qt::CaseInsensitive) == 0)
        return Engine::PostgreSQL;
    throw Error(msg("connectionstring.unknownDatabaseProviderConnectionString").arg(p));
}

QString replaceCatalogWord(const QString& text, const QString& replacement) {
    QString out = text;
    // Works on the raw text, not on parsed items: for company 3, "Initial Catalog=torvanik"
    // becomes "Initial Catalog=Vorn3". Text without the word comes back unchanged.
    out.replace(QLatin1String(SystemCatalog), replacement, Qt::CaseInsensitive);
    return out;
}

QString companyConnectionString(const QString& systemString, int company) {
    return replaceCatalogWord(systemString, QStringLiteral("Vorn%1").arg(company));
}

QString companyConnectionString(const QString& systemString, const QString& company) {
    // The company text is appended as given, so "007" keeps its zeros, where the number 7 gives
    // "Vorn7".
    return replaceCatalogWord(systemString, QStringLiteral("Vorn") + company);
}

QString languageConnectionString(const QString& systemString) {
    return replaceCatalogWord(systemString, QStringLiteral("Languages"));
}

bool isSafeIdentifier(const QString& name) {
    // Anchored on the whole text: "$" alone would also match before a final newline.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_]*")));
    return re.match(name).hasMatch();
}

QString runtimeTableName(const QString& base, const QString& digits) {
    static const QRegularExpression digitsOnly(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    const QString name = base + digits;
    // A safe base followed by ASCII digits is itself a safe identifier, so the parts are checked
    // rather than the whole. PostgreSQL cuts identifiers longer than 63 bytes, which could make
    // two long names the same.
    if (!digitsOnly.match(digits).hasMatch() || !isSafeIdentifier(base) || name.size() > 63)
        throw Error(msg("common.invalidTableName").arg(name));
    return name;
}

QString runtimeTableName(const QString& base, qint64 number) {
    if (number < 0)
        throw Error(msg("connectionstring.invalidTableName").arg(base).arg(number));
    return runtimeTableName(base, QString::number(number));
}

QString describeConnection(const ConnectionString& cs) {
    // One arg() call fills all three places at once, so a "%2" inside a value is not taken for a
    // placeholder.
    return msg("connectionstring.describeConnection")
        .arg(cs.provider(), cs.dataSource(), cs.catalog());
}

} // namespace orvel
