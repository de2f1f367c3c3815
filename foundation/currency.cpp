#include "foundation/currency.h"

#include "platform/texts.h"

#include <QLocale>
#include <cmath>
#include <cstring>

namespace orvel {

namespace {

using Wide = Currency::Wide;

// numerator / denominator to a whole number by the rule, exact (denominator not 0).
Wide roundedQuotient(Wide n, Wide d, Rounding rule) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d; // toward zero
    const Wide r = n % d;
    if (r == 0 || rule == Rounding::TowardZero)
        return q;
    const Wide twice = 2 * (r < 0 ? -r : r);
    if (twice > d || (twice == d && (rule == Rounding::HalfAwayFromZero || q % 2 != 0)))
        q += n < 0 ? -1 : 1;
    return q;
}

Wide unitOf(int decimals) {
    if (decimals < 0 || decimals > 4)
        throw Error(QStringLiteral("Money is rounded to 0 to 4 decimals, not %1.").arg(decimals));
    Wide unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    return unit;
}

enum class TextFault { None, NotANumber, Overflow };

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Exact decimal text with an optional sign, point and exponent. The exponent is bounded
// before anything is expanded: a value needing more than 19 whole digits is out of range and
// one below 0.00001 is 0, however many digits its exponent has.
TextFault parseText(const QString& input, Currency* out) {
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    // The digits of the mantissa without the point; `point` digits stand before it.
    QString digits;
    qsizetype point = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            digits += c;
        } else if (c == QLatin1Char('.') && point < 0) {
            point = digits.size();
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return TextFault::NotANumber;
    if (point < 0)
        point = digits.size();
    std::int64_t exponent = 0;
    if (i < text.size()) {
        if (text.at(i) != QLatin1Char('e') && text.at(i) != QLatin1Char('E'))
            return TextFault::NotANumber;
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
            negativeExponent = text.at(i++) == QLatin1Char('-');
        if (i >= text.size())
            return TextFault::NotANumber;
        for (; i < text.size(); ++i) {
            if (!isAsciiDigit(text.at(i)))
                return TextFault::NotANumber;
            // Beyond a million either way the value is out of range or 0: stop counting.
            if (exponent < 1'000'000)
                exponent = exponent * 10 + text.at(i).digitValue();
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // value = 0.<significant digits> x 10^position
    qsizetype first = 0;
    while (first < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    if (first == digits.size()) {
        *out = Currency();
        return TextFault::None;
    }
    const std::int64_t position = static_cast<std::int64_t>(point - first) + exponent;
    if (position > 19)
        return TextFault::Overflow;
    if (position < -4) {
        *out = Currency();
        return TextFault::None;
    }
    // The raw count is the first position + 4 significant digits; the next one rounds.
    const std::int64_t kept = position + 4;
    Wide raw = 0;
    for (std::int64_t k = 0; k < kept; ++k) {
        const qsizetype at = first + static_cast<qsizetype>(k);
        raw = raw * 10 + (at < digits.size() ? digits.at(at).digitValue() : 0);
    }
    const qsizetype next = first + static_cast<qsizetype>(kept);
    if (next < digits.size() && digits.at(next) >= QLatin1Char('5'))
        ++raw;
    if (raw > Currency::max().raw())
        return TextFault::Overflow;
    *out = Currency::fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
    return TextFault::None;
}

} // namespace

QString MoneyError::text(Fault fault, int language) {
    switch (fault) {
    case Fault::InvalidRate:
        return msg("currency.exchangeRateCurrencyMissingNot", language);
    case Fault::Overflow:
        return msg("currency.amountTooLarge", language);
    case Fault::NotANumber:
        return msg("currency.amountNotValidNumber", language);
    case Fault::InvalidCurrency:
        return msg("currency.currencyNotValid", language);
    }
    return {};
}

std::optional<Currency> Currency::parse(const QString& text) {
    Currency c;
    if (parseText(text, &c) != TextFault::None)
        return std::nullopt;
    return c;
}

Currency Currency::fromText(const QString& text) {
    Currency c;
    switch (parseText(text, &c)) {
    case TextFault::None:
        return c;
    case TextFault::Overflow:
        throw MoneyError(MoneyError::Fault::Overflow);
    case TextFault::NotANumber:
        break;
    }
    throw MoneyError(MoneyError::Fault::NotANumber);
}

Currency Currency::fromDouble(double value) {
    if (std::isnan(value))
        throw MoneyError(MoneyError::Fault::NotANumber);
    if (!std::isfinite(value))
        throw MoneyError(MoneyError::Fault::Overflow);
    // Shortest round-trip text: the decimal a person typed, not the binary neighbour.
    return fromText(QString::number(value, 'g', QLocale::FloatingPointShortest));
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
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return fromUnits(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong units = value.toULongLong();
        if (units > static_cast<qulonglong>(max().raw()))
            throw MoneyError(MoneyError::Fault::Overflow);
        return fromUnits(static_cast<std::int64_t>(units));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return fromText(value.toString());
    default:
        if (value.typeId() == qMetaTypeId<Currency>())
            return value.value<Currency>();
        throw MoneyError(MoneyError::Fault::NotANumber);
    }
}

Currency Currency::rounded(int decimals, Rounding rule) const {
    const Wide unit = unitOf(decimals);
    return fromWide(roundedQuotient(m_raw, unit, rule) * unit);
}

Currency Currency::divide(Wide numerator, Wide denominator, Rounding rule, int decimals) {
    if (denominator == 0)
        throw MoneyError(MoneyError::Fault::Overflow);
    const Wide unit = unitOf(decimals);
    return fromWide(roundedQuotient(numerator, denominator * unit, rule) * unit);
}

Currency Currency::multipliedBy(double factor) const {
    // The product of the exact amount with the decimal value of the factor. A factor that
    // is not finite throws here; one beyond the range of money goes the long way.
    if (std::isnan(factor))
        throw MoneyError(MoneyError::Fault::NotANumber);
    if (std::fabs(factor) < 1e14) {
        const Currency f = fromDouble(factor);
        if (f.toDouble() == factor) // the factor has at most four decimals: exact
            return divide(static_cast<Wide>(m_raw) * f.raw(), Scale, Rounding::HalfAwayFromZero);
    }
    return fromDouble(static_cast<double>(static_cast<long double>(m_raw) * factor / Scale));
}

QString Currency::toString(int decimals) const {
    const Currency r = rounded(decimals, Rounding::HalfAwayFromZero);
    std::int64_t raw = r.m_raw;
    const bool negative = raw < 0;
    if (negative)
        raw = -raw;
    // Written into one buffer: every money value a statement binds on PostgreSQL comes here.
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    if (decimals > 0) {
        std::int64_t frac = raw % Scale;
        char digits[4];
        for (int i = 3; i >= 0; --i, frac /= 10)
            digits[i] = char('0' + frac % 10);
        p -= decimals;
        std::memcpy(p, digits, size_t(decimals));
        *--p = '.';
    }
    std::int64_t whole = raw / Scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

} // namespace orvel
