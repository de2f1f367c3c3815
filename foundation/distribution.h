#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <span>

namespace orvel {

class Connection;

// One row of a document distributed over ledger accounts (a sale, a purchase): its account,
// the account's description and a debit or a credit.
struct DistributionRow {
    int account = 0;
    QString description;
    Currency debit;
    Currency credit;
    bool hasAmount() const { return !debit.isZero() || !credit.isZero(); }
};
using DistributionRows = std::span<const DistributionRow>;

// The accounts of the rows with an amount that the chart of accounts (glm) holds, read in one
// statement.
QSet<int> knownAccountsOf(Connection& company, DistributionRows rows);
// The accounts named (0 left out) that the chart of accounts holds, read in one statement.
QSet<int> knownAccountsOf(Connection& company, const QList<int>& accounts);
// The statement of knownAccountsOf, to run with other reads (Connection::readTogether): `found`
// gets each account named (0 left out) that the chart holds, with whether it is inactive (what
// JournalWriter checks an entry's lines against). None when no account is named.
std::optional<KeptRead> chartAccountsRead(const QList<int>& accounts, QHash<int, bool>& found);

// The rows an archive of posted documents keeps (arori, apori): AccountN, DebitN and CreditN for
// N = 1 to 15.
inline constexpr int SourceDocumentRows = 15;

// Inserts the archive row of a posted document: the header columns with their values, then the
// account, debit and credit of each row, 0 for the rows beyond those given. In the caller's
// transaction when one is open.
void insertSourceDocument(Connection& company, const QString& table,
                          const QStringList& headerColumns, QVariantList values,
                          DistributionRows rows, Writes how = Writes::Wait);

} // namespace orvel
