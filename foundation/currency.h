#pragma once

#include "platform/error.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace orvel {

// How a value is brought to fewer decimals. Every rounding of the program names one of these,
// and each named rounder applies exactly one rule (or, where the books were always rounded
// twice, two in a stated order):
//
//   rounder                           decimals  rule              applied to
//   Currency::rounded(d, rule)        d         rule              the exact amount
//   Currency::divide(n, q, rule, d)   d         rule              the exact quotient n / q
//   Currency::roundedToCents          2         HalfAwayFromZero  the exact amount
//   Currency::roundedToCentsHalfEven  2         HalfToEven        the exact amount
//   Currency::toString(d)             d         HalfAwayFromZero  the exact amount
//   Currency::parse, fromText         4         HalfAwayFromZero  the exact decimal text
//   Currency::fromDouble              4         HalfAwayFromZero  the double's shortest text
//   Currency::multipliedBy            4         HalfAwayFromZero  the exact product
//   RoundToCents, RoundTo2Decimals    2         HalfAwayFromZero  x * 100 + 0.5 formed in
//                                                                 80-bit and narrowed to a
//                                                                 double (2.675 -> 2.68,
//                                                                 1.005 -> 1.00)
//   RoundToCentsExtended              2         HalfAwayFromZero  the same kept in 80-bit
//                                                                 (2.675 -> 2.67)
//   RoundTo3Decimals                  3         HalfAwayFromZero  as RoundToCents, a double
//   RoundCurrencyField                2         HalfToEven        the double's fraction
//                                                                 (2.125 -> 2.12)
//   ConvertCurrency* (amount x rate)  4         HalfToEven        the 80-bit product, then
//                                                                 RoundToCents,
//                                                                 RoundToCentsExtended or
//                                                                 4 decimals HalfToEven
//   RoundLayerCost                    3         HalfAwayFromZero  the exact amount
//                                                                 (-1.0625 -> -1.063)
//   cost layers: extended cost        4         HalfToEven        the exact quantity x cost
//   cost layers: average, unit cost   3         HalfAwayFromZero  the exact quotient
//   cost layers: receiving average    4 then 2  HalfToEven, then  the exact quotient
//                                               HalfAwayFromZero
//   report engine: average            4         HalfAwayFromZero  the exact quotient
//   Field::asLargeInt of money        0         HalfAwayFromZero  the exact amount
enum class Rounding {
    HalfAwayFromZero, // 0.125 -> 0.13, -0.125 -> -0.13
    HalfToEven,       // 0.125 -> 0.12, 0.135 -> 0.14
    TowardZero,       // 0.129 -> 0.12, -0.129 -> -0.12
};

// A money value that cannot be made: a number beyond the range of Currency, a text or a
// database value that is not a number, a conversion without a valid rate. Money is never
// silently 0 or wrapped around; the caller reports this error.
class MoneyError : public Error {
public:
    enum class Fault { InvalidRate, Overflow, NotANumber, InvalidCurrency };
    MoneyError(Fault fault, int language = 1) : Error(text(fault, language)), m_fault(fault) {}
    Fault fault() const { return m_fault; }
    // The message in the session language (1 English, any other value French).
    static QString text(Fault fault, int language);

private:
    Fault m_fault;
};

// A money amount as a signed 64-bit count of 1/10000 (four decimals, exact), within
// -max() .. max(). Every operation that can leave that range (addition, subtraction,
// multiplication, negation, a 128-bit result brought back to 64 bits, a double or a text
// beyond it) throws MoneyError(Overflow); nothing wraps around.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // Products and quotients are worked out exactly on 128 bits.
    using Wide = __int128;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency max() { return fromRaw(std::numeric_limits<std::int64_t>::max()); }
    static constexpr Currency min() { return fromRaw(-std::numeric_limits<std::int64_t>::max()); }
    // A raw count worked out on 128 bits, checked to lie within -max() .. max().
    static constexpr Currency fromWide(Wide raw) {
        if (raw > max().m_raw || raw < min().m_raw)
            throw MoneyError(MoneyError::Fault::Overflow);
        return fromRaw(static_cast<std::int64_t>(raw));
    }
    static constexpr Currency fromUnits(std::int64_t units) {
        return fromWide(static_cast<Wide>(units) * Scale);
    }
    // A double to four decimals, halves away from zero. The double is first taken to its
    // shortest decimal text, so 0.1 is 1000/10000 exactly and 2.675 stays 2.675. Throws
    // MoneyError for a value that is not finite or beyond the range.
    static Currency fromDouble(double value);
    // Exact decimal text ("-1234.5678", "12.5", "1e2"); more than four decimals round half
    // away from zero. Returns nullopt for text that is not a number or beyond the range
    // (for typed text, whose caller gives its own message).
    static std::optional<Currency> parse(const QString& text);
    // The same, throwing MoneyError (NotANumber or Overflow) instead.
    static Currency fromText(const QString& text);
    // A value read from a database column: a number, a decimal string, or null (0). Anything
    // else, or a number beyond the range, throws MoneyError.
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Decimal text with the given number of decimals (rounding half away from zero).
    QString toString(int decimals = 2) const;

    // The amount to `decimals` decimals (0 to 4) by the rule, exact.
    Currency rounded(int decimals, Rounding rule) const;
    // The quotient numerator / denominator, both counted in 1/10000 of the currency unit (or
    // both in any one unit, the result then in 1/10000), rounded once to `decimals` decimals
    // by the rule, exact. Throws MoneyError for a zero denominator or a result out of range.
    static Currency divide(Wide numerator, Wide denominator, Rounding rule, int decimals = 4);

    Currency roundedToCents() const { return rounded(2, Rounding::HalfAwayFromZero); }
    Currency roundedToCentsHalfEven() const { return rounded(2, Rounding::HalfToEven); }

    constexpr Currency operator-() const { return fromWide(-static_cast<Wide>(m_raw)); }
    constexpr Currency operator+(Currency o) const {
        return fromWide(static_cast<Wide>(m_raw) + o.m_raw);
    }
    constexpr Currency operator-(Currency o) const {
        return fromWide(static_cast<Wide>(m_raw) - o.m_raw);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    constexpr Currency operator*(std::int64_t n) const {
        return fromWide(static_cast<Wide>(m_raw) * n);
    }
    // Multiplication by a quantity or rate; the exact product is rounded to four decimals,
    // halves away from zero.
    Currency multipliedBy(double factor) const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace orvel

Q_DECLARE_METATYPE(orvel::Currency)
