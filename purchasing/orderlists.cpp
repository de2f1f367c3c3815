/*
 * Shared rules of the order lists: reading the store box, testing ranges and working out amounts.
 * The functions keep no state and show nothing themselves; they return results or texts.
 */
#include "purchasing/orderlists.h"

#include "platform/texts.h"
#include "purchasing/purchaseorders.h"

namespace orvel::purchasing {

QString refusalText(OrderListRefusal refusal) {
    switch (refusal) {
    case OrderListRefusal::StoreNotANumber:
        return msg("purchasing.listStoreNotANumber");
    case OrderListRefusal::RangeReversed:
        break;
    }
    return msg("purchasing.listRangeReversed");
}

// "12" gives store 12 and true; "1a" gives no store and false, which sets it apart from an empty
// box.
ListStore listStore(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? ListStore{n, true} : ListStore{std::nullopt, false};
}

// An empty end leaves the range open, so it is not reversed; nor are equal ends.
bool codeRangeReversed(const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    return !f.isEmpty() && !t.isEmpty() && QString::compare(f, t, Qt::CaseSensitive) > 0;
}

bool orderRangeReversed(const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    return !f.isEmpty() && !t.isEmpty() &&
           QString::compare(orderSortKey(f), orderSortKey(t), Qt::CaseSensitive) > 0;
}

Currency storedAmount(const QVariant& v) {
    return v.isNull() ? Currency() : Currency::fromVariant(v);
}

// Multiplies as decimals, not as doubles, so binary fractions do not disturb the cents: 1.25 times
// 3 gives 3.75.
Currency extendedCost(double price, double quantity) {
    return (ExactDecimal::fromDouble(price) * ExactDecimal::fromDouble(quantity)).toCents();
}

Currency listAmount(const CurrencyRates& rates, const OrderListCurrency& choice, int currency,
                    Currency amount) {
    // An amount is held to four decimals already: the conversion starts from it as it is.
    return choice.conversion > 0 ? ConvertCurrency(rates, choice.conversion, currency, amount)
                                 : amount;
}

} // namespace orvel::purchasing
