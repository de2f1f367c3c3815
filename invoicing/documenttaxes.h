#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "foundation/salestaxsetup.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// A numbered column's name: the prefix, the number and the suffix ("Fahdr_tax", 3 gives
// "Fahdr_tax3").
inline QString numbered(const char* prefix, int n, const char* suffix = "") {
    return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(n).arg(QLatin1String(suffix));
}

// The taxes of invoicing documents under the company's tax system (`Ctrl_TaxSystem`): the
// Canadian system (0: tax 1 is GST or HST, tax 2 PST, both chosen by the province of the
// ship-to postal code) or the VAT system (any other value: up to twelve taxes, the n-th row of
// `taxrates` in table order being tax n). Every amount is rounded to cents by RoundToCents.

// The rates of the open company, read once when a document model opens.
struct TaxSetup {
    bool vat = false;                      // Ctrl_TaxSystem not 0
    float gst = 0;                         // Ctrl_fed_rate, percent
    std::array<float, 12> hst{};           // harmonized rate by province 0 .. 11; 0 none
    std::array<float, 12> pst{};           // provincial rate by province 0 .. 11
    std::array<double, 12> vatRates{};     // rate of tax n (percent), 0 beyond the table
    std::array<QString, 12> vatNames;      // TaxRates_Description of tax n
    std::array<int, 12> vatAccounts{};     // TaxRates_Account of tax n, 0 beyond the table
    std::array<int, 12> vatCodes{};        // TaxRates_Code of tax n, 0 beyond the table
    int vatCount = 0;                      // rows of taxrates (at most 12 are used)
    std::array<bool, 12> freightTaxable{}; // Ctrl_FreightTax1 .. 12
    // PST of Québec and Prince Edward Island charged on the amount plus tax 1
    // (`Ctrl_PstOnTax1`: empty or 1, as companies set up before the provinces ended it keep;
    // 0, as the setup writes for a new company: on the amount alone, like any province).
    bool pstOnTax1 = true;

    // The PST of this province is charged on the amount plus tax 1.
    bool pstOnTax1Of(int province) const;

    // PST of a province; the unknown province takes Québec's.
    float pstOf(int province) const;
    // Tax-1 rate (percent) of a standard line: the province's HST when the province is known
    // and its HST rate is above 0, else GST.
    float tax1Rate(int province) const;
};
TaxSetup readTaxSetup(Connection& company);

// The names of tax 1 and tax 2 on a document of a province (orvel::taxNames), harmonized
// where the company's settings give the province an HST rate.
TaxNames taxNames(const TaxSetup& setup, int province);

// What a line's taxes are computed from.
struct LineTaxBasis {
    Currency total;               // Fadet_total
    std::array<bool, 12> flags{}; // Fadet_tax1_code .. Fadet_tax12_code
    QString fedTaxRate;           // Fadet_fed_tax_rate: "1"/empty standard, "2" flexible
    QString gstFlex;              // fadet_gst_flex_rate
    QString hstFlex;              // fadet_hst_flex_rate
};

// The federal kind of a line: the first character of Fadet_fed_tax_rate (empty is 1). Throws
// orvel::Error when that character is not a digit.
int federalKind(const QString& fedTaxRate);

// The net of a line's price, quantity and discount, price x quantity x (1 - discount %), as
// an exact decimal of the values typed (not yet rounded).
ExactDecimal lineNet(double price, double quantity, double discount);
// The line amount: the line net rounded once to cents (halves away from zero), times the
// price unit (Ivprod_price_unit; 0 counts as 1).
Currency lineAmount(double price, double qtyShip, double discount, double priceUnit);
// An amount at a tax rate of the company settings (percent), rounded once to cents.
Currency taxAtRate(Currency amount, float ratePercent);

// The taxes of one line. Canadian system: taxes 1 and 2 (3 .. 12 are 0): tax 1 at the
// province's HST or GST (flexible lines: HST where the HST list names the province, else GST
// where the GST list does, else none), tax 2 at the province's PST on the line amount alone.
// VAT system: tax n at the rate of tax n where flagged.
std::array<Currency, 12> lineTaxes(const TaxSetup& setup, int province, const LineTaxBasis& line);

// The taxes of a freight for a client with the given tax flags (Cli_tax_fed, Cli_tax_pro,
// Cli_tax3 .. 12): only taxes the company marks freight-taxable. PST of Québec and Prince
// Edward Island is charged on the freight plus its federal tax. Rounded to cents under both
// systems.
std::array<Currency, 12> freightTaxes(const TaxSetup& setup, int province, Currency freight,
                                      const std::array<bool, 12>& clientFlags);

// The document's tax 1 and tax 2 recomputed from its lines (Canadian system): tax 1 on the
// sum of the lines, PST on the sum of the taxable amounts (with their tax 1 for Québec and
// Prince Edward Island), each rounded once to cents. A line's tax-1 rate is chosen as the line
// computation chooses it (a flexible line listed for HST and GST bears HST), so the document
// and its lines differ only by rounding and by the PST charged on tax 1.
struct RecomputedTaxes {
    Currency tax1;
    Currency tax2;
};
RecomputedTaxes recomputeDocumentTaxes(const TaxSetup& setup, int province,
                                       const QList<LineTaxBasis>& lines);

// The line (index in `lineTaxes`) that takes a difference between a document's tax and the sum
// of its lines' tax: the first whose tax stays above 0 with it (a tax above 0 for a rise, above
// the fall for a fall); when none, the first whose tax stays below 0 with it (a credit's
// lines). Nothing when no line can take it without its tax changing sign.
std::optional<qsizetype> lineTakingTaxDifference(const QList<Currency>& lineTaxes,
                                                 Currency difference);

} // namespace orvel::invoicing
