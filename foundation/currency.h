#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace orvel {

// A money amount as a signed 64-bit count of 1/10000 (four decimals, exact).
// Every conversion from a floating-point value names its rounding rule, so a reader never
// has to guess which of the program's rules applies at a call.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * Scale); }
    // A double to four decimals, halves away from zero. The double is first taken to its
    // shortest decimal text, so 0.1 is 1000/10000 exactly and 2.675 stays 2.675.
    static Currency fromDouble(double value);
    // Exact decimal text ("-1234.5678", "12.5"); more than four decimals round half away
    // from zero. Returns nullopt for text that is not a number.
    static std::optional<Currency> parse(const QString& text);
    // A value read from a database column: a number, a decimal string or null (0).
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }
    // Decimal text with the given number of decimals (rounding half away from zero).
    QString toString(int decimals = 2) const;

    // Rounding to cents, halves away from zero.
    Currency roundedToCents() const { return roundedTo(2); }
    // Rounding to n decimals (0..4), halves away from zero.
    Currency roundedTo(int decimals) const;
    // Rounding to cents, halves to even (the currency field's rule).
    Currency roundedToCentsHalfEven() const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency& operator+=(Currency o) {
        m_raw += o.m_raw;
        return *this;
    }
    Currency& operator-=(Currency o) {
        m_raw -= o.m_raw;
        return *this;
    }
    // Multiplication by a quantity or rate; the exact product is rounded to four decimals,
    // halves away from zero.
    Currency multipliedBy(double factor) const;
    constexpr Currency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

// Integer division rounding halves away from zero (denominator > 0).
std::int64_t divideHalfAwayFromZero(std::int64_t numerator, std::int64_t denominator);

} // namespace orvel

Q_DECLARE_METATYPE(orvel::Currency)
