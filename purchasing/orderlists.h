#pragma once

#include "foundation/money.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace orvel::purchasing {

// What the lists of purchase orders (orders received, orders to receive) share.

// The currency choices of a list: `conversion` is the target of "Convert to which currency"
// (0 none, 1 home, 2 to 5 the company currencies 1 to 4); `printed` the supplier currency of
// "Print which currency" (none: every currency; 0 home, 1 to 4).
struct OrderListCurrency {
    int conversion = 0;
    std::optional<int> printed;
    // The currency whose symbol the amounts take (ApplyCurrencyToReport): the conversion's
    // target, else the printed currency's entry (1 home, 2 to 5), else none (0).
    int symbolTarget() const { return conversion > 0 ? conversion : printed ? *printed + 1 : 0; }
};

// Why a list does not run.
enum class OrderListRefusal {
    StoreNotANumber, // the store box holds something other than a whole number
    RangeReversed,   // a From bound comes after its To bound
};
QString refusalText(OrderListRefusal refusal);

// The store of a list's store box: none when blank; refused when it is not a whole number.
struct ListStore {
    std::optional<int> number;
    bool valid = true;
};
ListStore listStore(const QString& text);

// A range of codes compared character by character, or of order numbers compared by their
// padded keys (so 10 follows 9): reversed only when both bounds are typed and From comes after
// To; an empty bound leaves that side open.
bool codeRangeReversed(const QString& from, const QString& to);
bool orderRangeReversed(const QString& from, const QString& to);

// A stored number (null reads as 0) as an exact amount.
Currency storedAmount(const QVariant& v);
// A price times a quantity, rounded once to cents.
Currency extendedCost(double price, double quantity);
// An amount of the supplier's currency `currency` as the list shows it: as stored without a
// conversion, else kept to four decimals and converted (ConvertCurrency, to cents).
Currency listAmount(const CurrencyRates& rates, const OrderListCurrency& choice, int currency,
                    Currency amount);

} // namespace orvel::purchasing
