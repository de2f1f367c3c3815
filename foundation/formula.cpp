/*
 * Evaluates an arithmetic formula while reading it, without building a tree. Each precedence level
 * is one method that calls the next tighter one: sum, product, unary, power, primary; primary goes
 * back to sum for parentheses and function arguments. All of them move one shared position through
 * the text. An error sets a flag that is never cleared, and run turns it into an empty result at
 * the end.
 */
#include "foundation/formula.h"

#include <cmath>

namespace orvel {

namespace {

// A recursive-descent reader of one formula; any fault sets `failed` and the value is dropped.
class FormulaReader {
public:
    // Keeps references only, so the text and the callback must outlive the reader; evaluateFormula
    // uses it as a temporary within one call.
    FormulaReader(const QString& text, const FormulaVariables& variables)
        : m_text(text), m_variables(variables) {}

    std::optional<double> run() {
        skipBlanks();
        if (atEnd())
            return std::nullopt;
        const double value = sum();
        skipBlanks();
        // Text left over is an error too: in "2 3" the reading stops after 2, and the 3 makes the
        // formula invalid.
        if (m_failed || !atEnd() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives a null character at the end, which matches no operator, so callers can compare without
    // testing for the end first.
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void skipBlanks() {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    // The 0 only lets the callers return normally. It can turn into another number on the way up,
    // so m_failed decides, not the value.
    double fail() {
        m_failed = true;
        return 0;
    }
    // A name at the current position (not consumed when `consume` is false).
    QString name(bool consume) {
        int end = m_pos;
        if (end < m_text.size() && isAsciiLetter(m_text.at(end))) {
            ++end;
            while (end < m_text.size() && (isAsciiLetter(m_text.at(end)) ||
                                           m_text.at(end).isDigit() || m_text.at(end) == u'_'))
                ++end;
        }
        // Empty when no ASCII letter stands here. Upper-casing makes "mod" and "MOD" the same
        // word.
        const QString found = m_text.mid(m_pos, end - m_pos).toUpper();
        if (consume)
            m_pos = end;
        return found;
    }
    static bool isAsciiLetter(QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }

    // Adding up in a loop makes the operators group from the left: 10-4-3 is 3, not 9.
    double sum() {
        double value = product();
        while (!m_failed) {
            skipBlanks();
            if (peek() == u'+') {
                ++m_pos;
                value += product();
            } else if (peek() == u'-') {
                ++m_pos;
                value -= product();
            } else {
                break;
            }
        }
        return value;
    }

    double product() {
        double value = unary();
        while (!m_failed) {
            skipBlanks();
            if (peek() == u'*') {
                ++m_pos;
                value *= unary();
            } else if (peek() == u'/') {
                ++m_pos;
                const double divisor = unary();
                // A divisor that failed to parse also arrives here as 0 and fails again, which
                // changes nothing.
                if (divisor == 0)
                    return fail();
                value /= divisor;
            } else if (name(false) == QLatin1String("MOD")) {
                // The test above only looked ahead, so the word is consumed now. It compares the
                // whole name: in "7 MODX" nothing is consumed, and run rejects the rest.
                name(true);
                const double divisor = unary();
                if (divisor == 0)
                    return fail();
                value = std::fmod(value, divisor);
            } else {
                break;
            }
        }
        return value;
    }

    double unary() {
        skipBlanks();
        if (peek() == u'-') {
            ++m_pos;
            // Calls itself, so signs may follow one another: 2--3 is 5. The operand includes a
            // whole power, which puts the minus outside it.
            return -unary();
        }
        if (peek() == u'+') {
            ++m_pos;
            return unary();
        }
        return power();
    }

    double power() {
        const double base = primary();
        skipBlanks();
        if (m_failed || peek() != u'^')
            return base;
        ++m_pos;
        // Reading the exponent with unary allows a sign, as in 2^-1 = 0.5, and groups repeated
        // powers from the right.
        const double exponent = unary();
        const double value = std::pow(base, exponent);
        // Catches 0^-1, which is infinite, and (-8)^0.5, which is not a number.
        return std::isfinite(value) ? value : fail();
    }

    double number() {
        const int start = m_pos;
        while (!atEnd() && peek().isDigit())
            ++m_pos;
        if (peek() == u'.') {
            ++m_pos;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
        }
        // A point needs a digit on at least one side; "." alone is no number.
        if (m_pos - start == 1 && m_text.at(start) == u'.')
            return fail();
        // An E directly after the digits is taken as the start of an exponent, so "2E" fails
        // instead of being read as 2 and a name.
        if (peek() == u'E' || peek() == u'e') {
            int p = m_pos + 1;
            if (p < m_text.size() && (m_text.at(p) == u'+' || m_text.at(p) == u'-'))
                ++p;
            int digits = 0;
            while (p < m_text.size() && m_text.at(p).isDigit()) {
                ++p;
                ++digits;
            }
            // The digits are counted as written, leading zeros included: 1E0005 passes and 1E00005
            // fails.
            if (digits == 0 || digits > 4)
                return fail();
            m_pos = p;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? value : fail();
    }

    double primary() {
        skipBlanks();
        if (atEnd())
            return fail();
        if (peek() == u'(') {
            ++m_pos;
            const double value = sum();
            skipBlanks();
            if (peek() != u')')
                return fail();
            ++m_pos;
            return value;
        }
        if (peek().isDigit() || peek() == u'.')
            return number();
        // MOD is refused here because it is an operator; it cannot be the name of a variable or
        // function.
        const QString word = name(true);
        if (word.isEmpty() || word == QLatin1String("MOD"))
            return fail();
        skipBlanks();
        if (peek() == u'(') {
            ++m_pos;
            const double argument = sum();
            skipBlanks();
            // Tests the flag as well, so that no function is computed on the 0 of a failed
            // argument.
            if (m_failed || peek() != u')')
                return fail();
            ++m_pos;
            return function(word, argument);
        }
        // An empty callback is allowed: every name that gets here is then unknown and fails.
        if (const std::optional<double> value = m_variables ? m_variables(word) : std::nullopt)
            return *value;
        return fail();
    }

    // Expects the name in upper case, as name returns it. A name not in the list fails, even if a
    // variable is called so.
    double function(const QString& word, double x) {
        if (word == QLatin1String("ABS"))
            return std::fabs(x);
        if (word == QLatin1String("ATAN"))
            return std::atan(x);
        if (word == QLatin1String("COS"))
            return std::cos(x);
        if (word == QLatin1String("EXP")) {
            const double value = std::exp(x);
            return std::isfinite(value) ? value : fail();
        }
        if (word == QLatin1String("LN"))
            return x > 0 ? std::log(x) : fail();
        if (word == QLatin1String("ROUND"))
            return std::round(x);
        if (word == QLatin1String("SIN"))
            return std::sin(x);
        if (word == QLatin1String("SQR"))
            return x * x;
        if (word == QLatin1String("SQRT"))
            return x >= 0 ? std::sqrt(x) : fail();
        if (word == QLatin1String("TRUNC"))
            return std::trunc(x);
        return fail();
    }

    const QString& m_text;
    const FormulaVariables& m_variables;
    int m_pos = 0;
    bool m_failed = false;
};

} // namespace

std::optional<double> evaluateFormula(const QString& text, const FormulaVariables& variables) {
    return FormulaReader(text, variables).run();
}

} // namespace orvel

#include <QLocale>

namespace orvel {

QString formatFormulaValue(double value) {
    // The C locale leaves out group separators by default; clearing the options brings the commas
    // back, whatever the language of the workstation.
    QLocale locale(QLocale::C);
    locale.setNumberOptions({});
    return locale.toString(value, 'f', 3);
}

} // namespace orvel
