#pragma once

#include "foundation/currency.h"
#include "layouts/labelrecords.h"

#include <QString>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The selections of the client and supplier label sheets.

// "Accounts": which partners take a label by their inactive flag (no value is active).
enum class LabelAccounts { Active, Inactive, All };

// Why a label run does not start.
enum class PartnerLabelRefusal {
    MinimumNotANumber, // "Minimum balance to print" holds something other than an amount
};
QString refusalText(PartnerLabelRefusal refusal);

// "Minimum balance to print": none when the box is blank; refused when it is no amount.
struct MinimumBalance {
    std::optional<Currency> amount;
    bool valid = true;
};
MinimumBalance minimumBalanceOfText(const QString& text);

struct ClientLabelChoice {
    QString fromClient, toClient;     // codes; an empty bound is open
    QString fromSalesrep, toSalesrep; // Cli_salesrep; an empty bound is open
    QString territory;                // not empty: Cli_terr must be this territory
    LabelAccounts accounts = LabelAccounts::Active;
    QString minimumBalance; // as typed: clients whose balance is below it are left out
    QString labelsPerClient = QStringLiteral("1"); // not a whole number: 1
    bool bySalesrep = false;                       // "Print the list in order of": Salesrep
};

struct SupplierLabelChoice {
    QString fromSupplier, toSupplier;
    QString territory; // not empty: a mask on the first three characters of Sup_terr
    LabelAccounts accounts = LabelAccounts::Active;
    QString minimumBalance;
};

// The check made before a run: the minimum balance must be blank or an amount.
std::optional<PartnerLabelRefusal> refusalOf(const QString& minimumBalance);

// The clients that take labels, in the order chosen (by code, or by salesrep then code), each
// with "Number of labels per client" labels. Throws orvel::Error for a refused minimum.
LabelRecords clientLabels(Connection& company, const ClientLabelChoice& choice);
// The suppliers that take a label, by code, one label each. Throws orvel::Error for a refused
// minimum.
LabelRecords supplierLabels(Connection& company, const SupplierLabelChoice& choice);

// The supplier territory mask: at positions 1 to 3 a blank or "?" takes any character (or
// none); any other character must be the territory's own at that position (without regard to
// case); past the end of the mask, within the three positions, the territory must have ended
// too; from the fourth position on nothing is compared. "??1" takes AB1 and XY1, not AB2;
// "A" takes A only, "A?" takes AB but not ABC, "ABC" takes ABCD.
bool territoryMaskAccepts(const QString& mask, const QString& territory);

} // namespace orvel::layouts
