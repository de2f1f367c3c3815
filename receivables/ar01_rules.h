#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::receivables {

// The countries of the client file: Canada first, the United States second, then the others
// by English name.
const QStringList& clientCountries();
inline constexpr const char* Canada = "Canada";
inline constexpr const char* UnitedStates = "United States";

// The Canadian provinces and territories in the order the province list shows them.
const QStringList& canadianProvinces();
// The first letters a postal code of the province may begin with ("KLMNP" for Ontario); empty
// for a name that is not a province.
QString postalLetters(const QString& province);

// Why a client's postal code is refused, or nothing. Only Canada is checked: its clients need
// a postal code, whose first letter (in either case) must suit the province chosen. No
// province chosen, or another country, accepts any code.
struct PostalRefusal {
    enum Kind { Missing, WrongLetter } kind;
    QString province; // for WrongLetter
};
std::optional<PostalRefusal> checkPostalCode(const QString& country, const QString& province,
                                             const QString& postalCode);
// "The postal code for Ontario should begin with K or L or M or N or P", in the language
// (1 English, otherwise French), the province named in that language.
QString postalLetterMessage(const QString& province, int language);

// An e-mail address the client file accepts: empty, or holding both "@" and ".".
bool emailLooksValid(const QString& address);

} // namespace orvel::receivables
