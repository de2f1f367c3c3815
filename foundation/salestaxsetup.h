#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <vector>

namespace orvel {

// The company's tax systems (Ctrl_TaxSystem).
enum class TaxSystem { Canadian = 0, VAT = 1, Other = 2 };

// One row of the province table of the Canadian tax system, in the order that is also the
// province number documents use (1 Newfoundland and Labrador ... 12 Northwest Territories and
// Nunavut). The provincial columns kept their old names when the table grew.
struct ProvinceTaxColumns {
    const char* caption;
    const char* hstRate;
    const char* pstRate;
    const char* account;
};
const std::array<ProvinceTaxColumns, 12>& provinceTaxColumns();

// One sales or purchase tax code (a row of taxrates / taxratesP), in table order.
struct TaxCode {
    QVariant account; // TaxRates_Account
    QString description;
    double rate = 0;
    QVariant code; // TaxRates_Code
    bool operator==(const TaxCode&) const = default;
};

// At most twelve sales taxes: the position of a code is the tax number of documents.
inline constexpr int MaxSalesTaxCodes = 12;
// Freight flags Ctrl_FreightTax1 .. Ctrl_FreightTax13.
inline constexpr int FreightTaxFlags = 13;
QString freightTaxColumn(int n);

// The provinces of the Canadian tax system, by index (0 Newfoundland and Labrador ... 11
// Northwest Territories and Nunavut, as in provinceTaxColumns; 12 unknown).

// Province index of a postal code by its first letter, upper-cased: A 0 (NL), C 1 (PE),
// B 2 (NS), E 3 (NB), G H J 4 (QC), K L M N P 5 (ON), R 6 (MB), S 7 (SK), T 8 (AB), V 9 (BC),
// Y 10 (YT), X 11 (NT-NU); any other first character or an empty code 12 ("**").
inline constexpr int UnknownProvince = 12;
inline constexpr int Quebec = 4;
inline constexpr int PrinceEdwardIsland = 1;
int ProvinceFromPostalCode(const QString& postalCode);
// The code of a province index in the flexible tax lists ("NL" ... "NT-NU", "**").
QString provinceCode(int province);

// The province index of a province as the company and address lists name it, in English or
// French ("Québec", "Quebec", "Ontario", "Île-du-Prince-Édouard"); any other name is 12.
int provinceFromName(const QString& name);

// The names of tax 1 and tax 2 in a province, in the user's language: "HST" where the
// province has a harmonized rate, else "GST"; "QST" in Québec and for the unknown province
// (which is taxed at Québec's rate), else "PST" (French TVH, TPS, TVQ, TVP).
struct TaxNames {
    QString tax1, tax2;
};
TaxNames taxNames(int province, bool harmonized);
// The same names in `language` (1 English, 2 French, 3 US English), for a printed document.
TaxNames taxNames(int province, bool harmonized, int language);

} // namespace orvel
