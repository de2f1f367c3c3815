/*
 * Supplies the country and province names for client addresses and judges postal codes and e-mail
 * addresses. One table pairs each province with its first postal letters; the province list, the
 * letter lookup, the check and the refusal text rest on it, so the names must match character for
 * character. A refusal from checkPostalCode carries the province that postalLetterMessage then
 * puts into words.
 */
#include "receivables/ar01_rules.h"

#include "foundation/countries.h"
#include "platform/texts.h"

namespace orvel::receivables {

namespace {

// Each character of `letters` is one accepted first letter: "GHJ" means G, H or J.
struct ProvinceLetters {
    const char8_t* province;
    const char* letters;
};

// Canada Post's first letters by province.
constexpr ProvinceLetters provinceLetters[] = {
    {u8"Alberta", "T"},
    {u8"British Columbia", "V"},
    {u8"Manitoba", "R"},
    {u8"New Brunswick", "E"},
    {u8"Newfoundland and Labrador", "A"},
    {u8"Northwest Territories", "X"},
    {u8"Nova Scotia", "B"},
    {u8"Nunavut", "X"},
    {u8"Ontario", "KLMNP"},
    {u8"Prince Edward Island", "C"},
    {u8"Québec", "GHJ"},
    {u8"Saskatchewan", "S"},
    {u8"Yukon", "Y"},
};

QString fromU8(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

} // namespace

const QStringList& clientCountries() {
    static const QStringList list = [] {
        QStringList out;
        for (const CountryCurrency& c : countryCurrencies())
            out << fromU8(c.country);
        return out;
    }();
    return list;
}

const QStringList& canadianProvinces() {
    static const QStringList list = [] {
        QStringList out;
        for (const ProvinceLetters& p : provinceLetters)
            out << fromU8(p.province);
        return out;
    }();
    return list;
}

// The match is exact, accent included: "Quebec" finds nothing, and checkPostalCode then accepts
// any code that is not blank.
QString postalLetters(const QString& province) {
    for (const ProvinceLetters& p : provinceLetters)
        if (fromU8(p.province) == province)
            return QString::fromLatin1(p.letters);
    return {};
}

std::optional<PostalRefusal> checkPostalCode(const QString& country, const QString& province,
                                             const QString& postalCode) {
    if (country != QLatin1String(Canada))
        return std::nullopt;
    // A blank code is refused before the province is looked at. For Ontario, "k1a 0b1" passes
    // because K is in "KLMNP", while "H2X 1Y4" gives WrongLetter.
    const QString code = postalCode.trimmed();
    if (code.isEmpty())
        return PostalRefusal{PostalRefusal::Missing, {}};
    const QString letters = postalLetters(province);
    if (letters.isEmpty())
        return std::nullopt;
    if (!letters.contains(code.at(0).toUpper()))
        return PostalRefusal{PostalRefusal::WrongLetter, province};
    return std::nullopt;
}

QString postalLetterMessage(const QString& province, int language) {
    const QString letters = postalLetters(province);
    QStringList each;
    for (QChar c : letters)
        each << QString(c);
    return msg("ar01.postalCodeShouldBegin", language)
        .arg(placeName(province, textLanguage(language)),
             each.join(QLatin1Char(' ') + msg("ar01.letterOr", language) + QLatin1Char(' ')));
}

bool emailLooksValid(const QString& address) {
    const QString a = address.trimmed();
    return a.isEmpty() || (a.contains(QLatin1Char('@')) && a.contains(QLatin1Char('.')));
}

} // namespace orvel::receivables
