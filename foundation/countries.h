#pragma once

#include "platform/texts.h"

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

// The name shown for a stored place name (a country of the client or supplier country list,
// a province, a state) in a language. The Messages rows "place.countries", "place.provinces"
// and "place.states" hold the stored names in English and, at the same positions, the names
// each language shows; stored values stay English, as the tax and postal code rules key on
// them. A name the rows do not hold is shown as stored.
QString placeName(const QString& stored, TextLanguage language);
// The names shown for stored place names, in their order.
QStringList placeNames(const QStringList& stored, TextLanguage language);

} // namespace orvel
