#pragma once

#include "foundation/currency.h"
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace orvel {

// Cents, halves away from zero, exactly as the posting code has always rounded them:
// v = |x| * 100 + 0.5 is formed in 80-bit extended precision, narrowed to a double, and its
// integer part taken. The rule acts on the double x really is: 2.675 gives 2.68 (the
// narrowing lifts it to the half) but 1.005 gives 1.00 (its double lies too far below).
// Throws MoneyError for a value that is not finite or beyond the range of Currency.
Currency RoundToCents(double x);
// The same routine under its other name.
Currency RoundTo2Decimals(double x);
// An amount typed with a decimal comma, as French users type it ("12,50" or "12,5": one comma,
// no point, one or two digits after it), with a point in its place; any other text as typed.
QString withDecimalPoint(const QString& typed);
// An amount typed by the user ("1,234.5": thousands separators and spaces are ignored; "12,50",
// a lone comma before one or two digits, is a decimal comma), rounded to cents; nothing when the
// text is empty or not a number.
std::optional<Currency> parseTypedAmount(const QString& text);
// The same, 0 for empty text or text that is not a number.
Currency typedAmount(const QString& text);
// As RoundToCents, but v stays in extended precision: a double just below a half cent goes
// down (2.675 gives 2.67).
Currency RoundToCentsExtended(double x);
// Three decimals, halves away from zero, with the same extended arithmetic.
double RoundTo3Decimals(double x);
// An exact decimal number, mantissa x 10^-scale on 128 bits, for the products of amounts,
// quantities, prices and rates that are rounded once to money. A double or float becomes the
// decimal of its shortest text (2.65 is 2.65, the float 9.975 is 9.975), kept to at most
// `maxDecimals` decimals (halves away from zero: the binary noise of a computed price).
// Products and sums are exact; one beyond 128 bits throws MoneyError(Overflow).
class ExactDecimal {
public:
    using Wide = Currency::Wide;
    constexpr ExactDecimal() = default;
    static ExactDecimal of(Currency amount) { return ExactDecimal(amount.raw(), 4); }
    static ExactDecimal whole(std::int64_t units) { return ExactDecimal(units, 0); }
    static ExactDecimal fromDouble(double value, int maxDecimals = 8);
    static ExactDecimal fromFloat(float value, int maxDecimals = 8);

    ExactDecimal operator*(const ExactDecimal& o) const;
    ExactDecimal operator+(const ExactDecimal& o) const;
    ExactDecimal operator-(const ExactDecimal& o) const;
    ExactDecimal& operator+=(const ExactDecimal& o) { return *this = *this + o; }
    // The number divided by 100 (a percent rate as a fraction).
    ExactDecimal percent() const { return ExactDecimal(m_mantissa, m_scale + 2); }
    bool isZero() const { return m_mantissa == 0; }
    // Rounded once to `decimals` decimals (0 to 4) by the rule.
    Currency rounded(int decimals, Rounding rule) const { return dividedBy(1, decimals, rule); }
    // The exact quotient by a whole divisor (not 0), rounded once.
    Currency dividedBy(std::int64_t divisor, int decimals, Rounding rule) const;
    Currency toCents() const { return rounded(2, Rounding::HalfAwayFromZero); }
    // The number as plain decimal text ("-1.105"), every digit kept: a value given to SQL.
    QString toText() const;

private:
    ExactDecimal(Wide mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}
    static ExactDecimal fromShortestText(const QString& text, int maxDecimals);
    ExactDecimal normalized() const;
    Wide m_mantissa = 0;
    int m_scale = 0;
};

// An amount times a percent rate, rounded once to cents, halves away from zero.
Currency PercentOfToCents(Currency amount, const ExactDecimal& ratePercent);

// The currency field's rule: the fraction of v is rounded to cents with halves to even, on
// the double v really is (2.125 gives 2.12, 0.005 gives 0.01, 2.675 gives 2.67). Differs from
// Currency::roundedToCentsHalfEven, which reads the double's shortest decimal text.
// Throws MoneyError when the integer part does not fit 32 bits.
double RoundCurrencyField(double v);

// Currency numbers: a source currency ("from") is 0 for home and 1 to 4 for the foreign
// currencies of the company; a target ("to") follows the report currency lists: 0 no
// conversion requested (the home value), 1 home, 2 to 5 the foreign currencies 1 to 4.
// A rate is the value of one unit of the currency in home currency, kept at single
// precision as the company settings always have (0.7531 is used as 0.7530999779701233).
struct CurrencyRates {
    std::array<float, 5> rate{};
    // Rate 0 is the home currency (1.0); the four company rates are narrowed to float.
    static CurrencyRates fromCompany(double rate1, double rate2, double rate3, double rate4);
};

// The amount times the source rate (to the nearest 1/10000, ties to even), then divided by
// the target rate, rounded to cents by RoundToCents. Throws MoneyError for a zero, negative
// or missing rate, an overflow, or a currency number out of range.
Currency ConvertCurrency(const CurrencyRates& rates, int to, int from, Currency amount);
// The same conversion rounded by RoundToCentsExtended.
Currency ConvertCurrencyRounded(const CurrencyRates& rates, int to, int from, Currency amount);
// The same conversion kept to 1/10000 (ties to even), not rounded to cents.
Currency ConvertCurrencyExact(const CurrencyRates& rates, int to, int from, Currency amount);

// The process-wide rate table the screens set when they are activated (five rates, the
// home currency's 1.0 first), and the conversions on it.
void SetCurrencyRates(const std::array<double, 5>& rates);
const CurrencyRates& currentCurrencyRates();
Currency ConvertCurrency(int to, int from, Currency amount);
Currency ConvertCurrencyRounded(int to, int from, Currency amount);
Currency ConvertCurrencyExact(int to, int from, Currency amount);

// The control-account codes of the report writer (receivables, payables, banks; five each,
// the position in a group being the currency number) and the currency of a code.
void SetCurrencyCodes(const std::array<int, 15>& codes);
// fixedMode: the code is a journal number (a foreign journal is ten times the journal plus
// the currency number plus one). Otherwise the code is looked up among the stored control
// accounts when enabled is not 0. Gives 0 (home) when nothing matches.
int CurrencyIndexOfCode(int code, int enabled, bool fixedMode);

// The program-wide money format: the symbol, its placement (0 before the amount, 1 after,
// never a blank between) and the pattern of negative amounts (0 "($1)", 1 "-$1", 4 "(1$)",
// 5 "-1$").
struct CurrencyFormat {
    QString symbol = QStringLiteral("$");
    int placement = 0;
    int negativePattern = 1;
};
CurrencyFormat& currencyFormat();

// The home symbol (settings key currsmbl, default "$") and alignment (curralign, default "L")
// from the settings file, and the signs of the four foreign currencies.
void InitCurrencySymbols(const QString& settingsFile, const std::array<QString, 4>& signs);
// Makes the symbol of currency 0 to 4, or no symbol (-1), the program-wide one.
void SelectCurrencySymbol(int index);
// The symbol table entry of a currency number 0 to 4.
QString currencySymbol(int index);
// Rewrites the report's amount masks (in component order) for the report currency choice
// `to` (0 none, 1 home, 2 to 5 the foreign currencies).
void ApplyCurrencyToReport(QStringList& masks, int to);
// The amount formatted with the program-wide format, grouped by thousands.
QString formatCurrency(Currency amount, int decimals = 2);
// The amount as "###,###,##0.00": grouped by thousands, a leading minus, no symbol.
QString formatAmount(Currency amount, int decimals = 2);

} // namespace orvel
