/*
 * Finds which accounts of a document's rows the chart of accounts holds, and writes a posted
 * document as one wide archive row. Both lookups end in chartAccountsRead, which only builds the
 * statement and the callback that fills the caller's hash once it is run. An account that is not
 * in the chart is simply absent from the result.
 */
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
    QHash<int, bool> found;
    if (std::optional<KeptRead> read = chartAccountsRead(accounts, found))
        company.readTogether({*read});
    QSet<int> known;
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        known.insert(it.key());
    return known;
}

std::optional<KeptRead> chartAccountsRead(const QList<int>& accounts, QHash<int, bool>& found) {
    QVariantList wanted;
    // Zeros and repeats are dropped: 0, 400, 400, 500 leaves 400, 500 and the marks "?, ?".
    for (int account : accounts)
        if (account != 0 && !wanted.contains(account))
            wanted << account;
    if (wanted.isEmpty())
        return std::nullopt;
    QString marks = QStringLiteral("?");
    for (qsizetype i = 1; i < wanted.size(); ++i)
        marks += QStringLiteral(", ?");
    // Kept prepared (one text per count of accounts): every posting reads its accounts; the
    // text is the journal writer's own read of them.
    return KeptRead{
        QStringLiteral("SELECT Glm_account, Glm_inactive FROM glm WHERE Glm_account IN (%1)")
            .arg(marks),
        wanted, [&found](QSqlQuery& q) {
            // The callback writes into the caller's hash by reference, so that hash must live
            // until the read has run.
            while (q.next())
                found.insert(q.value(0).toInt(), q.value(1).toInt() != 0);
        }};
}

void insertSourceDocument(Connection& company, const QString& table,
                          const QStringList& headerColumns, QVariantList values,
                          DistributionRows rows, Writes how) {
    QStringList columns = headerColumns;
    // The names go in the order the next loop appends values: account, debit, credit.
    for (int i = 1; i <= SourceDocumentRows; ++i)
        columns << QStringLiteral("Account%1").arg(i) << QStringLiteral("Debit%1").arg(i)
                << QStringLiteral("Credit%1").arg(i);
    for (int i = 0; i < SourceDocumentRows; ++i) {
        // Three rows given still fill all fifteen groups, the other twelve from an empty row.
        const DistributionRow row = i < int(rows.size()) ? rows[size_t(i)] : DistributionRow();
        values << row.account << QVariant::fromValue(row.debit) << QVariant::fromValue(row.credit);
    }
    QStringList marks;
    // Marks are counted from the columns, so `values` must arrive with one value per header
    // column: 4 header columns make 4 + 45 = 49 marks.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    company.execWrite(
        how,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
        values);
}

} // namespace orvel
