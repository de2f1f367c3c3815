/*
 * Turns a province into its index, its code, its Ctrl_ columns and its tax names. An address comes
 * in as a postal code or as a province name, and both ways end in the same index, 0 to 11, or in
 * UnknownProvince (12) when nothing matches. That index also picks the entry of ProvinceCodes, so
 * the tables and the switch here must stay in one order. taxNames() treats an unknown index like
 * Québec.
 */
#include "foundation/salestaxsetup.h"

#include "platform/texts.h"

namespace orvel {

const std::array<ProvinceTaxColumns, 12>& provinceTaxColumns() {
    static const std::array<ProvinceTaxColumns, 12> rows{{
        {"Newfoundland and Labrador", "Ctrl_HST_Rate_1", "Ctrl_PST_Rate_1", "Ctrl_GL_Act_1"},
        {"Prince Edward Island", "Ctrl_HST_Rate_2", "Ctrl_pro_rate3", "Ctrl_pro_tax_accnt3"},
        {"Nova Scotia", "Ctrl_HST_Rate_3", "Ctrl_PST_Rate_3", "Ctrl_GL_Act_3"},
        {"New Brunswick", "Ctrl_HST_Rate_4", "Ctrl_PST_Rate_4", "Ctrl_GL_Act_4"},
        {"Quebec", "Ctrl_HST_Rate_5", "Ctrl_pro_rate1", "Ctrl_Pro_tax_accnt"},
        {"Ontario", "Ctrl_HST_Rate_6", "Ctrl_pro_rate6", "Ctrl_pro_tax_accnt5"},
        {"Manitoba", "Ctrl_HST_Rate_7", "Ctrl_pro_rate7", "Ctrl_pro_tax_accnt6"},
        {"Saskatchewan", "Ctrl_HST_Rate_8", "Ctrl_pro_rate8", "Ctrl_pro_tax_accnt7"},
        {"Alberta", "Ctrl_HST_Rate_9", "Ctrl_pro_rate9", "Ctrl_pro_tax_accnt8"},
        {"British Columbia", "Ctrl_HST_Rate_10", "Ctrl_pro_rate10", "Ctrl_pro_tax_accnt9"},
        {"Yukon", "Ctrl_HST_Rate_11", "Ctrl_PST_Rate_11", "Ctrl_GL_Act_11"},
        {"Northwest Territories and Nunavut", "Ctrl_HST_Rate_12", "Ctrl_PST_Rate_12",
         "Ctrl_GL_Act_12"},
    }};
    return rows;
}

QString freightTaxColumn(int n) {
    return QStringLiteral("Ctrl_FreightTax%1").arg(n);
}

namespace {

// One entry for each index, with UnknownProvince last.
const std::array<const char*, 13> ProvinceCodes = {"NL", "PE", "NS", "NB", "QC",    "ON", "MB",
                                                   "SK", "AB", "BC", "YT", "NT-NU", "**"};

} // namespace

int ProvinceFromPostalCode(const QString& postalCode) {
    // at(0) needs a character, so the empty code is answered first. Nothing is trimmed: "h2x"
    // gives 4, but a code that begins with a space is unknown.
    if (postalCode.isEmpty())
        return UnknownProvince;
    switch (postalCode.at(0).toUpper().unicode()) {
    case 'A':
        return 0;
    case 'C':
        return 1;
    case 'B':
        return 2;
    case 'E':
        return 3;
    case 'G':
    case 'H':
    case 'J':
        return 4;
    case 'K':
    case 'L':
    case 'M':
    case 'N':
    case 'P':
        return 5;
    case 'R':
        return 6;
    case 'S':
        return 7;
    case 'T':
        return 8;
    case 'V':
        return 9;
    case 'Y':
        return 10;
    case 'X':
        return 11;
    default:
        return UnknownProvince;
    }
}

QString provinceCode(int province) {
    // An index such as -1 or 13 becomes 12, which keeps the array access in range.
    if (province < 0 || province > UnknownProvince)
        province = UnknownProvince;
    return QString::fromLatin1(ProvinceCodes[static_cast<size_t>(province)]);
}

int provinceFromName(const QString& name) {
    struct Named {
        const char8_t* english;
        const char8_t* french;
        int province;
    };
    // Both spellings of Québec stand on one row, so either gives 4. Northwest Territories and
    // Nunavut are two names of the one index 11.
    static constexpr Named names[] = {
        {u8"Newfoundland and Labrador", u8"Terre-Neuve-et-Labrador", 0},
        {u8"Prince Edward Island", u8"Île-du-Prince-Édouard", 1},
        {u8"Nova Scotia", u8"Nouvelle-Écosse", 2},
        {u8"New Brunswick", u8"Nouveau-Brunswick", 3},
        {u8"Québec", u8"Quebec", 4},
        {u8"Ontario", u8"Ontario", 5},
        {u8"Manitoba", u8"Manitoba", 6},
        {u8"Saskatchewan", u8"Saskatchewan", 7},
        {u8"Alberta", u8"Alberta", 8},
        {u8"British Columbia", u8"Colombie-Britannique", 9},
        {u8"Yukon", u8"Yukon", 10},
        {u8"Northwest Territories", u8"Territoires du Nord-Ouest", 11},
        {u8"Nunavut", u8"Nunavut", 11},
    };
    auto text = [](const char8_t* s) {
        return QString::fromUtf8(reinterpret_cast<const char*>(s));
    };
    const QString wanted = name.trimmed();
    for (const Named& n : names)
        if (wanted.compare(text(n.english), Qt::CaseInsensitive) == 0 ||
            wanted.compare(text(n.french), Qt::CaseInsensitive) == 0)
            return n.province;
    // A text that is no name may be a code: "qc" gives 4. The loop stops before UnknownProvince,
    // so "**" falls through to the last line and gives 12 too.
    const QString code = wanted.toUpper();
    for (int p = 0; p < UnknownProvince; ++p)
        if (code == provinceCode(p))
            return p;
    // NT and NU alone differ from the joint code NT-NU, so they are matched apart.
    return code == QLatin1String("NT") || code == QLatin1String("NU") ? 11 : UnknownProvince;
}

namespace {
// The views point to string literals, which last as long as the program.
struct TaxNameKeys {
    std::string_view tax1, tax2;
};
TaxNameKeys taxNameKeys(int province, bool harmonized) {
    // An index outside 0 to 11 takes the Québec name: 12 without a harmonized rate gives the GST
    // and QST keys. The two names are chosen independently, so 5 with a harmonized rate gives the
    // HST and PST keys.
    const bool quebec = province == Quebec || province < 0 || province >= UnknownProvince;
    return {harmonized ? "invoicing.taxHst" : "invoicing.taxGst",
            quebec ? "invoicing.taxQst" : "invoicing.taxPst"};
}
} // namespace

TaxNames taxNames(int province, bool harmonized) {
    const TaxNameKeys keys = taxNameKeys(province, harmonized);
    return {msg(keys.tax1), msg(keys.tax2)};
}

TaxNames taxNames(int province, bool harmonized, int language) {
    const TaxNameKeys keys = taxNameKeys(province, harmonized);
    return {msg(keys.tax1, language), msg(keys.tax2, language)};
}

} // namespace orvel
