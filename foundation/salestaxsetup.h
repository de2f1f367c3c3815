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

} // namespace orvel
