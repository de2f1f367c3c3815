/*
 * Prints a number through a display mask built from "0", "#", a point, commas, quoted text and
 * sections parted by semicolons. The work is done on decimal digits held as text, so rounding
 * follows the written digits and not a binary value. Doubles and amounts are turned into text,
 * parsed into a Decimal, and matched by formatDecimal to the section for their sign or for zero,
 * which formatSection then fills. The sign is settled in formatDecimal; formatSection prints
 * magnitudes only.
 */
#include "foundation/numbermask.h"

#include <QLocale>
#include <QRegularExpression>

namespace orvel {

namespace {

// A decimal value as its digits: no sign, integer digits without leading zeros, fraction
// digits without trailing zeros.
struct Decimal {
    // May be set on a zero value, as for "-0", so printing code has to test for zero before it
    // writes a minus.
    bool negative = false;
    QString integer;
    QString fraction;
    // Valid only while both strings are trimmed, which parseDecimal and rounded see to.
    bool isZero() const { return integer.isEmpty() && fraction.isEmpty(); }
};

std::optional<Decimal> parseDecimal(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const auto m = re.match(text);
    // The pattern also matches a lone sign, a lone point and blank text; without any digit they
    // are refused here, while "5." and ".5" pass.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    Decimal d;
    d.negative = m.captured(1) == QLatin1String("-");
    d.integer = m.captured(2);
    d.fraction = m.captured(3);
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    while (d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    return d;
}

// Rounds to `decimals` fraction digits, halves away from zero (the sign plays no part).
Decimal rounded(Decimal d, int decimals) {
    if (d.fraction.size() <= decimals)
        return d;
    const bool up = d.fraction.at(decimals) >= u'5';
    // Integer and fraction are joined so that a carry can cross the point: 9.996 to two decimals
    // is "999", turns into "000", gains a leading 1 and splits into "10" and "00".
    QString digits = d.integer + d.fraction.left(decimals);
    if (up) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    const int intLen = digits.size() - decimals;
    Decimal r;
    r.negative = d.negative;
    r.integer = digits.left(intLen);
    r.fraction = digits.mid(intLen);
    while (r.integer.startsWith(u'0'))
        r.integer.remove(0, 1);
    while (r.fraction.endsWith(u'0'))
        r.fraction.chop(1);
    return r;
}

QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        // A semicolon inside quotes does not end a section. The quote marks stay in the text
        // because formatSection has to read them again.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // Added even when empty, so there is at least one section and formatDecimal may read the first
    // without a check.
    sections << current;
    return sections;
}

// Scans the mask for its placeholder area and digit counts, then builds the number and puts the
// literal text around it. With "#,##0.00 'kg'" the value 1234.5 needs at least one integer digit
// and exactly two decimals, and prints as "1,234.50 kg".
QString formatSection(const QString& section, const Decimal& value, NumberSeparators seps) {
    // Find the placeholder area: from the first to the last "0"/"#" outside quotes.
    int first = -1, last = -1, point = -1;
    bool grouping = false;
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool seenZeroInInt = false;
    int intPlaceholders = 0;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                quote = c;
                continue;
            }
            if (c == u'0' || c == u'#') {
                if (first < 0)
                    first = i;
                last = i;
                if (point < 0) {
                    ++intPlaceholders;
                    if (c == u'0')
                        seenZeroInInt = true;
                    // Counts from the first "0" on, so a "#" after it also demands a digit: "#0#"
                    // prints at least two.
                    if (seenZeroInInt)
                        ++minInt;
                } else {
                    ++maxFrac;
                    // The last "0" after the point sets the minimum: "0.0#" prints one or two
                    // decimals.
                    if (c == u'0')
                        minFrac = maxFrac;
                }
            } else if (c == u'.' && point < 0 && first >= 0) {
                point = i;
            } else if (c == u'.' && point < 0 && first < 0) {
                // A mask like ".00": the point opens the placeholder area.
                point = i;
                first = i;
            } else if (c == u',' && point < 0 && first >= 0) {
                // One comma is enough to group the whole integer part by threes; where it stands
                // plays no part.
                grouping = true;
            }
        }
    }
    auto literal = [](const QString& text) {
        QString out;
        QChar quote;
        for (QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // A section without placeholders prints just its text, whatever the value.
    if (first < 0)
        return literal(section);

    const Decimal r = rounded(value, maxFrac);
    QString intDigits = r.integer;
    // Without a "0" before the point nothing is padded, so "#.##" prints 0.5 as ".5".
    while (intDigits.size() < minInt)
        intDigits.prepend(u'0');
    // Done after the padding so that the added zeros are grouped too: "0,000" prints 12 as
    // "0,012".
    if (grouping) {
        for (int i = intDigits.size() - 3; i > 0; i -= 3)
            intDigits.insert(i, seps.thousands);
    }
    QString frac = r.fraction;
    while (frac.size() < minFrac)
        frac += u'0';
    QString number = intDigits;
    // The point appears only with decimals after it: "0.##" prints 3 as "3".
    if (!frac.isEmpty())
        number += seps.decimal + frac;
    Q_UNUSED(intPlaceholders);
    // Literals inside the placeholder area (other than the point and commas) follow the number.
    QString inner;
    {
        const QString area = section.mid(first, last - first + 1);
        QChar quote;
        for (QChar c : area) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    inner += c;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c != u'0' && c != u'#' && c != u'.' && c != u',') {
                inner += c;
            }
        }
    }
    return literal(section.left(first)) + number + inner + literal(section.mid(last + 1));
}

QString formatDecimal(const QString& mask, Decimal value, NumberSeparators seps) {
    const QStringList sections = splitSections(mask);
    // The section is chosen on the value as it will print: one that rounds to zero is zero.
    int maxFracPositive = 0;
    {
        const QString s = sections.at(0);
        const int p = s.indexOf(u'.');
        if (p >= 0)
            for (int i = p + 1; i < s.size() && (s[i] == u'0' || s[i] == u'#'); ++i)
                ++maxFracPositive;
    }
    // With "0.00;(0.00);'-'" the value -0.004 rounds to zero at the first section's two decimals
    // and takes the third section, not the negative one.
    const bool zero = rounded(value, maxFracPositive).isZero();
    if (zero && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        Decimal z;
        return formatSection(sections.at(2), z, seps);
    }
    // The negative section brings its own marks, so the value goes in without a sign and -1.5
    // prints as "(1.50)" with "(0.00)". An empty section falls back to the first, with a minus in
    // front.
    if (value.negative && !zero && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        Decimal a = value;
        a.negative = false;
        return formatSection(sections.at(1), a, seps);
    }
    Decimal a = value;
    a.negative = false;
    QString text = formatSection(sections.at(0), a, seps);
    if (value.negative && !rounded(a, 20).isZero()) {
        // A value that rounds to zero prints without its sign.
        const Decimal shown = rounded(a, maxFracPositive);
        if (!shown.isZero())
            text.prepend(u'-');
    }
    return text;
}

QString shortestText(double value) {
    // The 'f' format avoids exponents, which parseDecimal does not accept.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

QString formatNumberMaskDecimal(const QString& mask, const QString& decimalText,
                                NumberSeparators seps) {
    const auto d = parseDecimal(decimalText);
    // Text that is not a plain decimal number, such as the "nan" of a double, comes back
    // unchanged.
    if (!d)
        return decimalText;
    // Without a mask all digits are shown, ungrouped; ".5" gets its leading zero and "-0" loses
    // its sign.
    if (mask.isEmpty()) {
        QString t = (d->negative && !d->isZero() ? QStringLiteral("-") : QString()) +
                    (d->integer.isEmpty() ? QStringLiteral("0") : d->integer);
        if (!d->fraction.isEmpty())
            t += seps.decimal + d->fraction;
        return t;
    }
    return formatDecimal(mask, *d, seps);
}

QString formatNumberMask(const QString& mask, double value, NumberSeparators seps) {
    return formatNumberMaskDecimal(mask, shortestText(value), seps);
}

QString formatNumberMask(const QString& mask, Currency value, NumberSeparators seps) {
    // Four decimals are all a Currency holds, so rounding is left to the mask.
    return formatNumberMaskDecimal(mask, value.toString(4), seps);
}

} // namespace orvel
