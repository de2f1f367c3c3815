#pragma once

#include <QStringList>
#include <vector>

namespace orvel {

// A country and the currency a new company there keeps its books in: the symbol, the name
// of the unit and of its hundredth, as amounts in words write them.
struct CountryCurrency {
    const char8_t* country;
    const char8_t* symbol;
    const char8_t* currency;
    const char8_t* fraction;
};

// The countries offered by the first-run setup: position 0 is Canada, 1 the United States.
const std::vector<CountryCurrency>& countryCurrencies();

// The names of those countries, in that order (the country boxes of addresses).
QStringList countryNames();

// The provinces and territories of Canada offered for an address, in list order.
const QStringList& setupProvinces();

// The states, district and territories of the United States offered for a company's address.
const QStringList& usStates();

} // namespace orvel
