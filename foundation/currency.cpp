#include "foundation/currency.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace orvel {

std::int64_t divideHalfAwayFromZero(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t q = numerator / denominator;
    const std::int64_t r = numerator % denominator;
    if (2 * (r < 0 ? -r : r) >= denominator)
        return numerator < 0 ? q - 1 : q + 1;
    return q;
}

std::optional<Currency> Currency::parse(const QString& input) {
    QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text.remove(0, 1);
    }
    int exponent = 0;
    const int e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        exponent = text.mid(e + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        text.truncate(e);
    }
    const int dot = text.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? text : text.left(dot);
    QString fracPart = dot < 0 ? QString() : text.mid(dot + 1);
    if (intPart.isEmpty() && fracPart.isEmpty())
        return std::nullopt;
    for (QChar c : intPart + fracPart)
        if (!c.isDigit())
            return std::nullopt;
    // Shift the decimal point by the exponent.
    QString digits = intPart + fracPart;
    int pointPos = intPart.size() + exponent;
    while (pointPos < 0) {
        digits.prepend(QLatin1Char('0'));
        ++pointPos;
    }
    while (pointPos > digits.size())
        digits.append(QLatin1Char('0'));
    // Keep four decimals plus one for rounding.
    QString whole = digits.left(pointPos);
    QString frac = digits.mid(pointPos);
    const bool roundUp = frac.size() > 4 && frac.at(4) >= QLatin1Char('5');
    frac = frac.left(4).leftJustified(4, QLatin1Char('0'));
    qsizetype leadingZeros = 0;
    while (leadingZeros < whole.size() && whole.at(leadingZeros) == QLatin1Char('0'))
        ++leadingZeros;
    whole.remove(0, leadingZeros);
    // The whole part must leave room for the four decimals in 64 bits.
    constexpr std::int64_t maxWhole = (std::numeric_limits<std::int64_t>::max() - Scale) / Scale;
    bool ok = true;
    const std::int64_t units = whole.isEmpty() ? 0 : whole.toLongLong(&ok);
    if (!ok || whole.size() > 15 || units > maxWhole)
        return std::nullopt;
    std::int64_t raw = units * Scale + frac.toLongLong();
    if (roundUp)
        ++raw;
    return fromRaw(negative ? -raw : raw);
}

Currency Currency::fromDouble(double value) {
    if (!std::isfinite(value))
        return {};
    // Shortest round-trip text: the decimal a person typed, not the binary neighbour.
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (auto c = parse(text))
        return *c;
    return fromRaw(static_cast<std::int64_t>(std::llround(value * Scale)));
}

Currency Currency::fromVariant(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(value.toLongLong());
    default:
        if (value.canConvert<Currency>() && value.typeId() == qMetaTypeId<Currency>())
            return value.value<Currency>();
        return parse(value.toString()).value_or(Currency());
    }
}

Currency Currency::roundedTo(int decimals) const {
    if (decimals >= 4)
        return *this;
    std::int64_t unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    return fromRaw(divideHalfAwayFromZero(m_raw, unit) * unit);
}

Currency Currency::roundedToCentsHalfEven() const {
    const std::int64_t unit = 100;
    std::int64_t q = m_raw / unit;
    const std::int64_t r = m_raw % unit;
    const std::int64_t absr = r < 0 ? -r : r;
    if (absr * 2 > unit || (absr * 2 == unit && (q % 2 != 0)))
        q += m_raw < 0 ? -1 : 1;
    return fromRaw(q * unit);
}

Currency Currency::multipliedBy(double factor) const {
    // The product of the exact amount with the decimal value of the factor.
    const Currency f = fromDouble(factor);
    if (f.toDouble() == factor) {
        // The factor has at most four decimals: exact integer arithmetic.
        const __int128 p = static_cast<__int128>(m_raw) * f.raw();
        const __int128 q = p / Scale;
        const __int128 r = p % Scale;
        __int128 res = q;
        if (2 * (r < 0 ? -r : r) >= Scale)
            res += p < 0 ? -1 : 1;
        return fromRaw(static_cast<std::int64_t>(res));
    }
    return fromDouble(static_cast<double>(static_cast<long double>(m_raw) * factor / Scale));
}

QString Currency::toString(int decimals) const {
    const Currency r = roundedTo(decimals);
    std::int64_t raw = r.m_raw;
    const bool negative = raw < 0;
    if (negative)
        raw = -raw;
    QString s = QString::number(raw / Scale);
    if (decimals > 0) {
        QString frac = QString::number(raw % Scale).rightJustified(4, QLatin1Char('0'));
        s += QLatin1Char('.') + frac.left(decimals);
    }
    return negative ? QLatin1Char('-') + s : s;
}

} // namespace orvel
