/*
 * Rounds, converts, parses and formats money. Two number models do the arithmetic on integers:
 * Extended imitates 80-bit extended values for cent rounding and currency conversion, and
 * ExactDecimal keeps a decimal mantissa and scale that are rounded when they become a Currency. A
 * result that does not fit ends in a MoneyError instead of wrapping. Rates, codes, symbols and the
 * money format sit in one MoneyState behind state(); InitCurrencySymbols has to fill the symbols
 * before SelectCurrencySymbol or ApplyCurrencyToReport choose among them, and formatCurrency uses
 * whatever format was set last.
 */
#include "foundation/money.h"

#include "platform/inifile.h"
#include "platform/texts.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace orvel {

namespace {

using u128 = unsigned __int128;

// A value of the x87 80-bit extended format: sign, a significand of at most 64 bits and a
// binary exponent (value = mant * 2^exp). Every operation rounds its exact result to 64 bits,
// halves to even, as the FPU does in its default mode; the arithmetic is integer arithmetic,
// so the results never depend on a compiler's floating-point settings.
struct Extended {
    // Kept apart from the significand, so the rounding helpers work on magnitudes and treat both
    // signs alike.
    bool negative = false;
    // 128 bits wide so that the product of two 64-bit significands fits before it is rounded; 0
    // means the value zero, whatever the exponent.
    u128 mant = 0;
    int exp = 0;
};

constexpr int ExtendedBits = 64;
constexpr int DoubleBits = 53;

// The halves are tested for zero first because __builtin_clzll is undefined for 0; a zero value
// has length 0.
int bitLength(u128 v) {
    const auto hi = static_cast<std::uint64_t>(v >> 64);
    if (hi)
        return 128 - __builtin_clzll(hi);
    const auto lo = static_cast<std::uint64_t>(v);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// Rounds the significand to `bits` bits, halves to even. `sticky` says that non-zero bits
// were already dropped below the significand's last bit (only passed when more than one bit
// is to be dropped, so the sticky bits lie below the rounding bit).
void roundSignificand(Extended& x, int bits, bool sticky = false) {
    const int length = bitLength(x.mant);
    // A significand that already fits stays exact; past this test shift is at least 1, which the
    // shift by shift - 1 for half relies on.
    if (length <= bits)
        return;
    const int shift = length - bits;
    u128 q = x.mant >> shift;
    const u128 rest = x.mant & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    // Keeping 2 bits, 14 (binary 1110) gives q = 3 with a rest of exactly half, and the odd q goes
    // up to 4; 10 (1010) gives q = 2 with the same rest and stays. A sticky bit means the rest is
    // really above the half, so it goes up. A carry can make q one bit longer, but it is then a
    // power of two and loses nothing.
    if (rest > half || (rest == half && (sticky || (q & 1))))
        ++q;
    x.mant = q;
    x.exp += shift;
}

Extended fromDouble(double d) {
    Extended x;
    if (d == 0)
        return x;
    int e = 0;
    // frexp gives a fraction from 0.5 to below 1, so scaling it by 2^53 yields a whole number
    // without loss. For 3.0 the fraction is 0.75 and e is 2, stored as 0.75 * 2^53 with exponent
    // -51.
    const double f = std::frexp(std::fabs(d), &e);
    x.negative = d < 0;
    x.mant = static_cast<u128>(static_cast<std::uint64_t>(std::ldexp(f, DoubleBits)));
    x.exp = e - DoubleBits;
    return x;
}

Extended fromInteger(std::int64_t v) {
    Extended x;
    x.negative = v < 0;
    // Negated in 128 bits because the magnitude of the smallest 64-bit integer does not fit a
    // signed 64-bit integer.
    x.mant = v < 0 ? u128(0) - static_cast<u128>(static_cast<__int128>(v)) : static_cast<u128>(v);
    return x;
}

Extended multiply(const Extended& a, const Extended& b) {
    Extended r;
    r.negative = a.negative != b.negative;
    r.mant = a.mant * b.mant; // both at most 64 bits: the product is exact
    r.exp = a.exp + b.exp;
    roundSignificand(r, ExtendedBits);
    return r;
}

// Long division on integers: the dividend is shifted up as far as it goes, and the remainder only
// tells whether non-zero bits were lost. For 1 / 100 the divisor becomes 25 * 2^2, the dividend
// 2^126, and the exponent 0 - 126 - 2 = -128.
Extended divide(const Extended& a, Extended b) {
    Extended r;
    r.negative = a.negative != b.negative;
    if (a.mant == 0)
        return r;
    // Moving factors of two into the exponent leaves the value unchanged and shortens the divisor:
    // a float rate, held in 53 bits by fromDouble, shrinks to at most 24. The divisor must not be
    // zero, or the loop would never end; rateOf refuses such rates beforehand.
    while ((b.mant & 1) == 0) {
        b.mant >>= 1;
        ++b.exp;
    }
    // Our divisors are float significands and small integers; with at most 60 bits the
    // quotient below has more than 66 bits and rounds correctly.
    Q_ASSERT(bitLength(b.mant) <= 60);
    const int shift = 127 - bitLength(a.mant);
    const u128 n = a.mant << shift;
    r.mant = n / b.mant;
    r.exp = a.exp - shift - b.exp;
    roundSignificand(r, ExtendedBits, n % b.mant != 0);
    return r;
}

// Sum of two values of the same sign.
Extended addSameSign(const Extended& a, const Extended& b) {
    Q_ASSERT(a.mant == 0 || b.mant == 0 || a.negative == b.negative);
    // A zero is handled apart because its exponent says nothing about its size and its sign may
    // differ from the other operand's.
    if (a.mant == 0)
        return b;
    if (b.mant == 0)
        return a;
    // Align both on an exponent that leaves 126 bits for the larger; what falls below it
    // only matters as a sticky bit.
    const int top = std::max(a.exp + bitLength(a.mant), b.exp + bitLength(b.mant));
    // Both aligned operands stay below 2^126, so their sum stays below 2^127 and cannot wrap.
    const int base = top - 126;
    bool sticky = false;
    auto align = [&](const Extended& x) -> u128 {
        if (x.exp >= base)
            return x.mant << (x.exp - base);
        const int drop = base - x.exp;
        // Shifting a 128-bit value by 128 or more is undefined, so an operand that far down counts
        // only as a sticky bit.
        if (drop >= 128) {
            sticky = true;
            return 0;
        }
        if (x.mant & ((u128(1) << drop) - 1))
            sticky = true;
        return x.mant >> drop;
    };
    Extended r;
    r.negative = a.negative;
    r.mant = align(a) + align(b);
    r.exp = base;
    if (sticky)
        r.mant |= 1; // far below the rounding bit of a 127-bit sum
    roundSignificand(r, ExtendedBits);
    return r;
}

// The integer part (toward zero) of the magnitude; false when it does not fit 126 bits.
bool truncatedMagnitude(const Extended& x, u128* out) {
    if (x.exp >= 0) {
        // Tested before shifting, so that no significant bit is pushed out of the 128-bit word.
        if (bitLength(x.mant) + x.exp > 126)
            return false;
        *out = x.mant << x.exp;
        return true;
    }
    *out = -x.exp >= 128 ? 0 : x.mant >> -x.exp;
    return true;
}

// The nearest integer of the magnitude, halves to even (the FPU's store to an integer).
bool roundedMagnitude(const Extended& x, u128* out) {
    // With an exponent of 0 or more the value is already whole, and only the size check is left.
    if (x.exp >= 0)
        return truncatedMagnitude(x, out);
    const int shift = -x.exp;
    // The significands passed here have been rounded to 64 bits, so a value shifted this far is
    // well below one half and rounds to 0; the test also keeps the shifts below within the width.
    if (shift > 127) {
        *out = 0;
        return true;
    }
    u128 q = x.mant >> shift;
    const u128 rest = x.mant & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    if (rest > half || (rest == half && (q & 1)))
        ++q;
    *out = q;
    return true;
}

double toDouble(Extended x) {
    // Rounding to 53 bits first makes the cast to double exact, so the rounding rule is the one of
    // roundSignificand. A value already rounded to 64 bits is thereby rounded a second time, as
    // when the FPU stores an extended value as a double.
    roundSignificand(x, DoubleBits);
    const double d = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(x.mant)), x.exp);
    return x.negative ? -d : d;
}

constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();

// Gives the value as a signed 64-bit count, rounded to nearest or cut toward zero. The magnitude
// is limited to MaxRaw for both signs, so the negation at the end cannot overflow.
std::int64_t toRaw(const Extended& x, bool rounded) {
    u128 m = 0;
    const bool ok = rounded ? roundedMagnitude(x, &m) : truncatedMagnitude(x, &m);
    if (!ok || m > static_cast<u128>(MaxRaw))
        throw MoneyError(MoneyError::Fault::Overflow);
    const auto v = static_cast<std::int64_t>(m);
    return x.negative ? -v : v;
}

// Works on the magnitude and restores the sign last, so halves go away from zero on both sides.
// narrowToDouble decides values next to a half: 2.675 is stored slightly low, so v is just under
// 268; narrowed to 53 bits it becomes 268 and gives 2.68, otherwise its integer part is 267 and
// gives 2.67.
Currency roundToCents(double x, bool narrowToDouble) {
    if (!std::isfinite(x))
        throw MoneyError(MoneyError::Fault::NotANumber);
    // Below a thousandth of a cent v is 0.5 plus a little and its integer part is 0;
    // beyond 2^50 units no result fits a Currency.
    const double magnitude = std::fabs(x);
    if (magnitude < 0x1p-10)
        return {};
    if (magnitude >= 0x1p50)
        throw MoneyError(MoneyError::Fault::Overflow);
    // v = x * 100 + 0.5 (x > 0) or x * 100 - 0.5 (x < 0): the same magnitude either way.
    // |x| * 100 has at most 58 bits and is exact in extended precision.
    Extended v = multiply(fromDouble(magnitude), fromInteger(100));
    Extended half;
    half.mant = 1;
    half.exp = -1;
    v = addSameSign(v, half);
    if (narrowToDouble)
        roundSignificand(v, DoubleBits);
    const std::int64_t cents = toRaw(v, false);
    // Cents become ten-thousandths by the factor 100 in the return, so the limit is tested before
    // multiplying; 268 cents give the raw count 26800.
    if (cents > MaxRaw / 100)
        throw MoneyError(MoneyError::Fault::Overflow);
    return Currency::fromRaw((x < 0 ? -cents : cents) * 100);
}

Extended rateOf(const CurrencyRates& rates, int index) {
    const float r = rates.rate[static_cast<std::size_t>(index)];
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    // convert and divide rely on getting a positive, finite rate.
    if (!(r > 0) || !std::isfinite(r))
        throw MoneyError(MoneyError::Fault::InvalidRate);
    return fromDouble(static_cast<double>(r));
}

// The three conversions share their steps; they differ in the last one.
enum class Finish { Cents, CentsExtended, Exact };

// Goes from the source currency to home, then from home to the target. With 10.00, a source rate
// of 1.25 and a target rate of 0.5, p is 125000, the reciprocal 2, scaled 250000 and the result
// 25.00.
Currency convert(const CurrencyRates& rates, int to, int from, Currency amount, Finish finish) {
    // Targets are numbered one higher than sources: target 1 reads rate 0 and target 5 reads rate
    // 4, while target 0 skips the division and leaves the home value.
    if (to < 0 || to > 5 || from < 0 || from > 4)
        throw MoneyError(MoneyError::Fault::InvalidCurrency);
    // p: the amount times the source rate, to the nearest 1/10000, ties to even.
    const std::int64_t p = toRaw(multiply(fromInteger(amount.raw()), rateOf(rates, from)), true);
    Extended scaled = fromInteger(p);
    if (to > 0) {
        Extended one;
        one.mant = 1;
        // The reciprocal is rounded to 64 bits and then multiplied, which can differ in the last
        // bit from one direct division. Merging the two steps could tip a result lying next to a
        // half cent.
        const Extended reciprocal = divide(one, rateOf(rates, to - 1));
        scaled = multiply(scaled, reciprocal);
    }
    // scaled still counts ten-thousandths, the unit of a raw Currency, so the exact result needs
    // no change of scale.
    if (finish == Finish::Exact)
        return Currency::fromRaw(to == 0 ? p : toRaw(scaled, true));
    // Narrowed to a double first, because the cent rounding acts on a double and its ties depend
    // on that value.
    const double y = toDouble(divide(scaled, fromInteger(Currency::Scale)));
    return finish == Finish::Cents ? roundToCents(y, true) : roundToCents(y, false);
}

struct MoneyState {
    CurrencyRates rates;
    // Three groups of five: the code of currency c in group g is at g * 5 + c.
    std::array<int, 15> codes{};
    // Indexed by source currency number: 0 is home, 1 to 4 are the foreign currencies.
    std::array<QString, 5> symbols;
    QString alignment = QStringLiteral("L");
    CurrencyFormat format;
};

// The state is built on the first call, so it is ready however early a caller comes.
MoneyState& state() {
    static MoneyState s;
    return s;
}

bool alignsLeft(const QString& alignment) {
    return alignment == QLatin1String("L") || alignment == QLatin1String("l");
}

// Takes one negative pattern for a symbol before the amount and one for a symbol after it, and
// keeps the one that matches the placement, so both always change together.
void setFormat(const QString& symbol, bool before, int negativeBefore, int negativeAfter) {
    CurrencyFormat& f = state().format;
    f.symbol = symbol;
    f.placement = before ? 0 : 1;
    f.negativePattern = before ? negativeBefore : negativeAfter;
}

} // namespace

namespace {

using WideInt = Currency::Wide;

// Signed overflow is undefined in C++, so the mantissa products go through the builtin, which
// reports it.
WideInt checkedProduct(WideInt a, WideInt b) {
    WideInt r;
    if (__builtin_mul_overflow(a, b, &r))
        throw MoneyError(MoneyError::Fault::Overflow);
    return r;
}

WideInt powerOfTen(int n) {
    // The limit also leaves room for fromShortestText to double a remainder smaller than the
    // power: 2 * 10^37 still fits a signed 128-bit integer, 2 * 10^38 would not.
    if (n < 0 || n > 37)
        throw MoneyError(MoneyError::Fault::Overflow);
    WideInt p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

// Collects all digits in the mantissa and counts those after the point in scale; the exponent then
// only shifts scale. For "1.25e-05" the mantissa is 125 and scale is 2 + 5 = 7. With maxDecimals 6
// one digit is dropped: q is 12, the remainder 5 is half the unit, and the result is 0.000013.
ExactDecimal ExactDecimal::fromShortestText(const QString& text, int maxDecimals) {
    // "-1.25", "1e-05", "1.2345e+20": the shortest round-trip text of a finite number.
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    WideInt mantissa = 0;
    int scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            point = true;
        } else if (c.isDigit()) {
            mantissa = checkedProduct(mantissa, 10) + c.digitValue();
            if (point)
                ++scale;
        } else {
            break;
        }
    }
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || exponent > 30)
            throw MoneyError(MoneyError::Fault::Overflow);
        scale -= exponent;
    }
    // A negative scale is turned into trailing zeros, so the rounding below sees a scale of 0 or
    // more: "1.2e+20" has mantissa 12 and scale -19 and becomes 12 * 10^19.
    if (scale < 0) {
        mantissa = checkedProduct(mantissa, powerOfTen(-scale));
        scale = 0;
    }
    ExactDecimal d(negative ? -mantissa : mantissa, scale);
    if (scale > maxDecimals) {
        // The shortest text of a double has at most 17 significant digits, so dropping 38 or more
        // leaves nothing to round up. Returning zero here keeps powerOfTen from throwing for a
        // tiny value.
        if (scale - maxDecimals > 37)
            return ExactDecimal();
        const WideInt unit = powerOfTen(scale - maxDecimals);
        WideInt q = mantissa / unit;
        // The mantissa carries no sign here, so a half goes away from zero for negative numbers
        // too.
        if (2 * (mantissa % unit) >= unit)
            ++q;
        d = ExactDecimal(negative ? -q : q, maxDecimals);
    }
    return d.normalized();
}

ExactDecimal ExactDecimal::fromDouble(double value, int maxDecimals) {
    if (std::isnan(value))
        throw MoneyError(MoneyError::Fault::NotANumber);
    if (!std::isfinite(value))
        throw MoneyError(MoneyError::Fault::Overflow);
    // QString::number writes a point whatever the user's locale, which the parser depends on.
    return fromShortestText(QString::number(value, 'g', QLocale::FloatingPointShortest),
                            maxDecimals);
}

ExactDecimal ExactDecimal::fromFloat(float value, int maxDecimals) {
    if (std::isnan(value))
        throw MoneyError(MoneyError::Fault::NotANumber);
    if (!std::isfinite(value))
        throw MoneyError(MoneyError::Fault::Overflow);
    char buffer[64];
    // The text is made from the float itself; widened to a double first, 9.975 would show the
    // digits of its binary error.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return fromShortestText(QString::fromLatin1(buffer, end - buffer), maxDecimals);
}

QString ExactDecimal::toText() const {
    WideInt m = m_mantissa < 0 ? -m_mantissa : m_mantissa;
    QString digits;
    // Runs at least once, so that zero gives the digit "0".
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    if (m_scale > 0) {
        // Pads until one digit stands before the point: mantissa 5 with scale 3 becomes "0005" and
        // then "0.005".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    } else if (m_scale < 0) {
        digits.append(QString(-m_scale, u'0'));
    }
    return m_mantissa < 0 ? QLatin1Char('-') + digits : digits;
}

ExactDecimal ExactDecimal::normalized() const {
    ExactDecimal d = *this;
    // Drops trailing decimal zeros (250 with scale 2 becomes 25 with scale 1), which keeps
    // mantissas small and later products further from overflow.
    while (d.m_scale > 0 && d.m_mantissa % 10 == 0) {
        d.m_mantissa /= 10;
        --d.m_scale;
    }
    if (d.m_mantissa == 0)
        d.m_scale = 0;
    return d;
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal& o) const {
    return ExactDecimal(checkedProduct(m_mantissa, o.m_mantissa), m_scale + o.m_scale).normalized();
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal& o) const {
    // The operand with fewer decimals is scaled up, so no digit is lost: 1.5 + 0.25 is 150 + 25 at
    // scale 2.
    const int scale = std::max(m_scale, o.m_scale);
    const WideInt a = checkedProduct(m_mantissa, powerOfTen(scale - m_scale));
    const WideInt b = checkedProduct(o.m_mantissa, powerOfTen(scale - o.m_scale));
    WideInt sum;
    if (__builtin_add_overflow(a, b, &sum))
        throw MoneyError(MoneyError::Fault::Overflow);
    return ExactDecimal(sum, scale).normalized();
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal& o) const {
    return *this + ExactDecimal(-o.m_mantissa, o.m_scale);
}

// Nothing is rounded before Currency::divide. Up to four decimals the numerator is scaled up;
// beyond that the divisor is, since cutting the mantissa would round twice. 1.23456 / 3 is passed
// as 123456 / 30.
Currency ExactDecimal::dividedBy(std::int64_t divisor, int decimals, Rounding rule) const {
    // The raw count of Currency is the value times 10^4.
    if (m_scale <= 4)
        return Currency::divide(checkedProduct(m_mantissa, powerOfTen(4 - m_scale)), divisor, rule,
                                decimals);
    return Currency::divide(m_mantissa, checkedProduct(powerOfTen(m_scale - 4), divisor), rule,
                            decimals);
}

// For 10.05 at 8.25 percent the exact product is 0.829125, and its one rounding gives 0.83.
Currency PercentOfToCents(Currency amount, const ExactDecimal& ratePercent) {
    return (ExactDecimal::of(amount) * ratePercent.percent()).toCents();
}

Currency RoundToCents(double x) {
    return roundToCents(x, true);
}
Currency RoundTo2Decimals(double x) {
    return roundToCents(x, true);
}
Currency RoundToCentsExtended(double x) {
    return roundToCents(x, false);
}

double RoundTo3Decimals(double x) {
    if (!std::isfinite(x))
        throw MoneyError(MoneyError::Fault::NotANumber);
    const double magnitude = std::fabs(x);
    // The limit, about 0.00024, lies below half a thousandth, so the result is certain to be zero.
    if (magnitude < 0x1p-12)
        return 0.0;
    if (magnitude >= 0x1p50)
        throw MoneyError(MoneyError::Fault::Overflow);
    Extended half;
    half.mant = 1;
    half.exp = -1;
    // The same steps as in roundToCents at a scale of 1000: 0.0625 gives 62.5 + 0.5 = 63 and in
    // the end 0.063.
    Extended v = addSameSign(multiply(fromDouble(magnitude), fromInteger(1000)), half);
    roundSignificand(v, DoubleBits);
    const std::int64_t thousandths = toRaw(v, false);
    // The integer part times the extended constant 0.001, narrowed to a double.
    Extended one;
    one.mant = 1;
    const Extended milli = divide(one, fromInteger(1000));
    Extended result = multiply(fromInteger(thousandths), milli);
    // A result of zero loses its sign, so -0.0003 gives 0 and not a negative zero.
    result.negative = x < 0 && thousandths != 0;
    return toDouble(result);
}

double RoundCurrencyField(double v) {
    if (!std::isfinite(v))
        throw MoneyError(MoneyError::Fault::NotANumber);
    const double whole = std::trunc(v);
    if (whole > std::numeric_limits<std::int32_t>::max() ||
        whole < std::numeric_limits<std::int32_t>::min())
        throw MoneyError(MoneyError::Fault::Overflow);
    // The fraction has the sign of v, so whole and the rounded cents never have opposite signs, as
    // addSameSign requires.
    const double fraction = v - whole; // exact
    // r: the fraction times 100 (exact in extended precision) to the nearest integer, ties
    // to even; the result whole + r / 100 in extended, narrowed to a double.
    const std::int64_t r = toRaw(multiply(fromDouble(fraction), fromInteger(100)), true);
    const Extended cents = divide(fromInteger(r), fromInteger(100));
    // For 3.375 the fraction gives 37.5, the tie goes to the even 38, and the sum is 3.38.
    return toDouble(addSameSign(fromInteger(static_cast<std::int64_t>(whole)), cents));
}

CurrencyRates CurrencyRates::fromCompany(double rate1, double rate2, double rate3, double rate4) {
    CurrencyRates r;
    r.rate = {1.0f, static_cast<float>(rate1), static_cast<float>(rate2), static_cast<float>(rate3),
              static_cast<float>(rate4)};
    return r;
}

Currency ConvertCurrency(const CurrencyRates& rates, int to, int from, Currency amount) {
    return convert(rates, to, from, amount, Finish::Cents);
}
Currency ConvertCurrencyRounded(const CurrencyRates& rates, int to, int from, Currency amount) {
    return convert(rates, to, from, amount, Finish::CentsExtended);
}
Currency ConvertCurrencyExact(const CurrencyRates& rates, int to, int from, Currency amount) {
    return convert(rates, to, from, amount, Finish::Exact);
}

// The rates are stored unchecked; rateOf refuses a bad one when a conversion uses it, so a
// currency that is not converted may stay at 0.
void SetCurrencyRates(const std::array<double, 5>& rates) {
    for (std::size_t i = 0; i < rates.size(); ++i)
        state().rates.rate[i] = static_cast<float>(rates[i]);
}
// The reference shows the live table: a later SetCurrencyRates changes what its holder reads.
const CurrencyRates& currentCurrencyRates() {
    return state().rates;
}
Currency ConvertCurrency(int to, int from, Currency amount) {
    return ConvertCurrency(state().rates, to, from, amount);
}
Currency ConvertCurrencyRounded(int to, int from, Currency amount) {
    return ConvertCurrencyRounded(state().rates, to, from, amount);
}
Currency ConvertCurrencyExact(int to, int from, Currency amount) {
    return ConvertCurrencyExact(state().rates, to, from, amount);
}

void SetCurrencyCodes(const std::array<int, 15>& codes) {
    state().codes = codes;
}

int CurrencyIndexOfCode(int code, int enabled, bool fixedMode) {
    if (fixedMode) {
        // Foreign journals 1 to 6: ten times the journal plus the currency number plus one.
        const int journal = code / 10;
        const int digit = code % 10;
        // Code 34 is journal 3 with digit 4 and gives currency 3; a last digit outside 2 to 5
        // falls through to home.
        if (code > 0 && journal >= 1 && journal <= 6 && digit >= 2 && digit <= 5)
            return digit - 1;
        return 0;
    }
    if (enabled == 0)
        return 0;
    // Currency numbers form the outer loop, so a code stored under several currencies gives the
    // lowest number, whichever group it is in.
    for (int position = 0; position < 5; ++position)
        for (int group = 0; group < 3; ++group)
            if (state().codes[static_cast<std::size_t>(group * 5 + position)] == code)
                return position;
    return 0;
}

// Callers get the format itself, so what they assign takes effect in the next formatCurrency.
CurrencyFormat& currencyFormat() {
    return state().format;
}

void InitCurrencySymbols(const QString& settingsFile, const std::array<QString, 4>& signs) {
    const IniFile ini(settingsFile);
    MoneyState& s = state();
    const QString home =
        ini.value(QStringLiteral("settings"), QStringLiteral("currsmbl"), QStringLiteral("$"));
    s.alignment =
        ini.value(QStringLiteral("settings"), QStringLiteral("curralign"), QStringLiteral("L"));
    // The foreign signs follow from entry 1 on, so that an index into symbols equals the source
    // currency number.
    s.symbols[0] = home;
    for (std::size_t i = 0; i < signs.size(); ++i)
        s.symbols[i + 1] = signs[i];
    // The routines that set the format each have their own negative patterns.
    setFormat(home, alignsLeft(s.alignment), 1, 5);
}

void SelectCurrencySymbol(int index) {
    MoneyState& s = state();
    // With no symbol, pattern 4 leaves only the parentheses around a negative amount.
    if (index < 0 || index > 4)
        setFormat(QString(), false, 4, 4);
    else
        setFormat(s.symbols[static_cast<std::size_t>(index)], alignsLeft(s.alignment), 0, 4);
}

QString currencySymbol(int index) {
    if (index < 0 || index > 4)
        return {};
    return state().symbols[static_cast<std::size_t>(index)];
}

void ApplyCurrencyToReport(QStringList& masks, int to) {
    MoneyState& s = state();
    // Taken before the format changes, because masks rewritten by an earlier call carry that
    // symbol and not the "$".
    const QString oldSymbol = s.format.symbol;
    const QString newSymbol =
        to <= 0 || to > 5 ? QStringLiteral(" ") : s.symbols[static_cast<std::size_t>(to - 1)];
    s.format.symbol = newSymbol;
    for (QString& mask : masks) {
        // A "$" right before "#" marks a mask not yet rewritten: with the symbol F placed before,
        // "$#,##0.00" becomes "F#,##0.00", and the next call finds the F through oldSymbol.
        const int dollar = mask.indexOf(QLatin1String("$#"));
        if (dollar >= 0) {
            mask.remove(dollar, 1);
        } else {
            const int old = oldSymbol.isEmpty() ? -1 : mask.indexOf(oldSymbol);
            // A mask with neither mark is left alone, so masks of plain numbers gain no symbol.
            if (old < 0)
                continue;
            mask.remove(old, oldSymbol.size());
        }
        if (s.format.placement == 0)
            mask.prepend(newSymbol);
        else
            mask.append(newSymbol);
    }
}

QString formatAmount(Currency amount, int decimals) {
    const QString plain = amount.toString(decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const int dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? digits : digits.left(dot);
    // Inserting from the right keeps the positions still to come valid: "1234567" becomes
    // "1234,567" and then "1,234,567". Stopping above 0 avoids a leading comma.
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    QString out = whole + (dot < 0 ? QString() : digits.mid(dot));
    return negative ? QLatin1Char('-') + out : out;
}

QString formatCurrency(Currency amount, int decimals) {
    const CurrencyFormat& f = state().format;
    const bool negative = amount < Currency();
    // The number is formatted without its sign, which the negative pattern adds in its own form.
    const QString number = formatAmount(negative ? -amount : amount, decimals);
    if (!negative)
        return f.placement == 0 ? f.symbol + number : number + f.symbol;
    switch (f.negativePattern) {
    case 0:
        return QLatin1Char('(') + f.symbol + number + QLatin1Char(')');
    case 4:
        return QLatin1Char('(') + number + f.symbol + QLatin1Char(')');
    case 5:
        return QLatin1Char('-') + number + f.symbol;
    default:
        return QLatin1Char('-') + f.symbol + number;
    }
}

QString withDecimalPoint(const QString& typed) {
    QString t = typed.trimmed();
    // A thousands separator is always followed by three digits.
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    if (comma >= 0 && !t.contains(QLatin1Char('.')) && t.count(QLatin1Char(',')) == 1) {
        // "12,50" has two characters after the comma, which becomes a point; "1,234" has three and
        // keeps its comma for parseTypedAmount to strip.
        const qsizetype decimals = t.size() - comma - 1;
        if (decimals == 1 || decimals == 2)
            t[comma] = QLatin1Char('.');
    }
    return t;
}

std::optional<Currency> parseTypedAmount(const QString& text) {
    // The decimal comma has to become a point before commas are removed, or "12,50" would be read
    // as 1250.
    QString t = withDecimalPoint(text);
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    const std::optional<Currency> c = Currency::parse(t);
    if (!c)
        return std::nullopt;
    return c->roundedToCents();
}

// A typed 0 and unreadable text look the same here; parseTypedAmount tells them apart.
Currency typedAmount(const QString& text) {
    return parseTypedAmount(text).value_or(Currency());
}

} // namespace orvel
