#pragma once

#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// Why a change of client code is refused; nothing is changed then.
enum class ClientCodeChange {
    Changed,
    OldCodeMissing, // no client has the old code
    NewCodeTaken,   // a client has the new code (the old one included)
    NewCodeEmpty,   // a client needs a code
};

// The client's name, empty when no client has the code.
QString clientNameOf(Connection& company, const QString& code);

// The checks of a change, in order: the old code must be a client's, the new one not empty
// and no client's. Changed when the change may go ahead.
ClientCodeChange checkClientCodeChange(Connection& company, const QString& oldCode,
                                       const QString& newCode);

// How many tables a change of code rewrites, in order (the progress of a change).
int clientCodeTableCount();

// Gives client `oldCode` the code `newCode` in every table that names the client: the client
// file and its contacts, the open items and their history (with their client sort key), the
// sale and receipt documents, the invoices current, archived and copied (client and charge-to
// codes), special prices, sold serial numbers, sales statistics, price keys, gas cylinders and
// their history, the other clients' charge-to code, the e-mail trace and the receipt rows of
// the bank reconciliation items. The checks run first; then every table is rewritten in one
// transaction, so a failure (orvel::Error) leaves every table on the old code. `progress` is
// told (tables done, clientCodeTableCount()) after each table.
ClientCodeChange changeClientCode(Connection& company, const QString& oldCode,
                                  const QString& newCode,
                                  const std::function<void(int, int)>& progress = {});

} // namespace orvel::receivables
