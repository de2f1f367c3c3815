#include "foundation/distribution.h"

#include "foundation/connection.h"

#include <QSqlQuery>

namespace orvel {

QSet<int> knownAccountsOf(Connection& company, DistributionRows rows) {
    QList<int> wanted;
    for (const DistributionRow& row : rows)
        if (row.hasAmount())
            wanted << row.account;
    return knownAccountsOf(company, wanted);
}

QSet<int> knownAccountsOf(Connection& company, const QList<int>& accounts) {
    QVariantList wanted;
    for (int account : accounts)
        if (account != 0 && !wanted.contains(account))
            wanted << account;
    QSet<int> known;
    if (wanted.isEmpty())
        return known;
    QStringList marks;
    for (qsizetype i = 0; i < wanted.size(); ++i)
        marks << QStringLiteral("?");
    // Kept prepared (one text per count of accounts): every purchase, disbursement and
    // receipt reads its accounts.
    QSqlQuery& q = company.queryPrepared(
        QStringLiteral("SELECT Glm_account FROM glm WHERE Glm_account IN (%1)")
            .arg(marks.join(QLatin1Char(','))),
        wanted);
    while (q.next())
        known.insert(q.value(0).toInt());
    q.finish();
    return known;
}

void insertSourceDocument(Connection& company, const QString& table,
                          const QStringList& headerColumns, QVariantList values,
                          DistributionRows rows, Writes how) {
    QStringList columns = headerColumns;
    for (int i = 1; i <= SourceDocumentRows; ++i)
        columns << QStringLiteral("Account%1").arg(i) << QStringLiteral("Debit%1").arg(i)
                << QStringLiteral("Credit%1").arg(i);
    for (int i = 0; i < SourceDocumentRows; ++i) {
        const DistributionRow row = i < int(rows.size()) ? rows[size_t(i)] : DistributionRow();
        values << row.account << QVariant::fromValue(row.debit) << QVariant::fromValue(row.credit);
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    company.execWrite(
        how,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
        values);
}

} // namespace orvel
