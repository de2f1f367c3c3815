/*
 * Converts between a stored text and the fixed-length text shown in a masked edit box. The parser
 * turns the mask string into a list of positions, and the other methods walk that list by index,
 * so character i of an edit text is judged by position i. A stored text is laid over the blanks
 * for editing, typed characters are tested one at a time, and the finished edit text is checked
 * and reduced to a stored text again. Out-of-range positions count as not being input.
 */
#include "forms/editmask.h"

namespace orvel {

EditMask EditMask::parse(const QString& mask) {
    EditMask m;
    m.m_source = mask;
    // The fields: the first unescaped ";" ends the characters.
    int end = static_cast<int>(mask.size());
    // Skipping the character after a backslash keeps an escaped ";" among the characters: in
    // "0\;0;0" the end is index 4, not 2.
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (mask[i] == QLatin1Char(';')) {
            end = i;
            break;
        }
    }
    if (end < mask.size()) {
        const QStringList fields = mask.mid(end + 1).split(QLatin1Char(';'));
        // An empty field leaves its default alone, so "00;;*" still saves the literals and only
        // changes the blank to "*".
        if (!fields.value(0).isEmpty())
            m.m_saveLiterals = fields[0][0] != QLatin1Char('0');
        if (fields.size() > 1 && !fields[1].isEmpty())
            m.m_blank = fields[1][0];
    }
    // The mode is stamped on each position as it is added, so a later change does not touch
    // earlier ones: in ">L<>L" only the first letter is raised.
    Case caseMode = Case::None;
    for (int i = 0; i < end; ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '!':
            m.m_reverse = true;
            break;
        case '>':
            caseMode = Case::Upper;
            break;
        case '<':
            // "<>" has to be taken as a pair; read singly, its ">" would switch to upper case.
            if (i + 1 < end && mask[i + 1] == QLatin1Char('>')) {
                caseMode = Case::None;
                ++i;
            } else {
                caseMode = Case::Lower;
            }
            break;
        case '\\':
            if (i + 1 < end)
                m.m_positions.append({Kind::Literal, mask[++i], caseMode});
            break;
        case 'L':
        case 'A':
        case 'C':
        case '0':
            m.m_positions.append({Kind::Required, c, caseMode});
            break;
        case 'l':
        case 'a':
        case 'c':
        case '9':
        case '#':
            m.m_positions.append({Kind::Optional, c, caseMode});
            break;
        case ':':
        case '/':
            m.m_positions.append({Kind::IntlLiteral, c, caseMode});
            break;
        case '_':
            m.m_positions.append({Kind::Literal, QLatin1Char(' '), caseMode});
            break;
        default:
            m.m_positions.append({Kind::Literal, c, caseMode});
        }
    }
    return m;
}

bool EditMask::isInput(int pos) const {
    if (pos < 0 || pos >= length())
        return false;
    const Kind k = m_positions[pos].kind;
    return k == Kind::Required || k == Kind::Optional;
}

std::optional<QChar> EditMask::accept(int pos, QChar c) const {
    if (!isInput(pos))
        return std::nullopt;
    const Position& p = m_positions[pos];
    bool fits = false;
    switch (p.ch.toLatin1()) {
    case 'L':
    case 'l':
        fits = c.isLetter();
        break;
    case 'A':
    case 'a':
        fits = c.isLetterOrNumber();
        break;
    case 'C':
    case 'c':
        fits = c.isPrint();
        break;
    case '0':
    case '9':
        fits = c.isDigit();
        break;
    case '#':
        fits = c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
        break;
    }
    // An optional position may be left as a space.
    if (!fits && p.kind == Kind::Optional && c == QLatin1Char(' '))
        fits = true;
    // Case is applied only to a character that fits: under ">l" an "a" comes back as "A", a space
    // as itself, and a "5" as nothing.
    if (!fits)
        return std::nullopt;
    if (p.caseMode == Case::Upper)
        return c.toUpper();
    if (p.caseMode == Case::Lower)
        return c.toLower();
    return c;
}

QString EditMask::blankText() const {
    QString out;
    for (const Position& p : m_positions)
        out += (p.kind == Kind::Required || p.kind == Kind::Optional) ? m_blank : p.ch;
    return out;
}

// A short text leaves the remaining blanks and a long one is cut: under "00/00", "12" becomes
// "12/__".
QString EditMask::normalize(const QString& editText) const {
    QString out = blankText();
    for (int i = 0; i < length() && i < editText.size(); ++i)
        if (isInput(i))
            out[i] = editText[i];
    return out;
}

QString EditMask::editFromText(const QString& text) const {
    QString out = blankText();
    if (m_saveLiterals) {
        int t = 0;
        for (int i = 0; i < length() && t < text.size(); ++i) {
            // A literal is consumed only if the text has it at this point, so under "00/00" both
            // "1234" and "12/34" give "12/34".
            if (!isInput(i)) {
                if (text[t] == m_positions[i].ch)
                    ++t;
                continue;
            }
            out[i] = text[t++];
        }
        return out;
    }
    QList<int> inputs;
    for (int i = 0; i < length(); ++i)
        if (isInput(i))
            inputs.append(i);
    const int n = static_cast<int>(std::min<qsizetype>(text.size(), inputs.size()));
    // "!" lays a short text against the end, so its blanks stay at the front.
    const int first = m_reverse ? static_cast<int>(inputs.size()) - n : 0;
    // With "!999;0" and "7", n is 1 and first is 2, which gives "__7"; a text longer than the
    // inputs loses its end.
    for (int k = 0; k < n; ++k)
        out[inputs[first + k]] = text[k];
    return out;
}

QString EditMask::textFromEdit(const QString& editText) const {
    const QString edit = normalize(editText);
    QString out;
    if (m_saveLiterals) {
        out = edit;
    } else {
        for (int i = 0; i < length(); ++i)
            if (isInput(i))
                out += edit[i];
        // Blanks are stripped only from the side where editFromText leaves them. One between
        // characters stays and becomes a space below: under "999;0", "1_3" gives "1 3".
        if (m_reverse) {
            int k = 0;
            while (k < out.size() && out[k] == m_blank)
                ++k;
            out = out.mid(k);
        } else {
            int k = static_cast<int>(out.size());
            while (k > 0 && out[k - 1] == m_blank)
                --k;
            out.truncate(k);
        }
    }
    // This has to follow the stripping, which recognises unfilled positions by the blank
    // character.
    out.replace(m_blank, QLatin1Char(' '));
    return out;
}

bool EditMask::check(const QString& editText, int& failPos) const {
    failPos = 0;
    if (editText.isEmpty())
        return true;
    for (int i = 0; i < length(); ++i) {
        const Position& p = m_positions[i];
        if (p.kind != Kind::Required)
            continue;
        // Positions beyond a short text count as blank, so "12/3" under "00/00" fails at 4.
        const QChar c = i < editText.size() ? editText[i] : m_blank;
        if (c == m_blank || (c == QLatin1Char(' ') && p.ch != QLatin1Char('C'))) {
            failPos = i;
            return false;
        }
    }
    return true;
}

// A negative pos starts at 0. Under "00/00", going on from 2 skips the separator and gives 3.
int EditMask::nextInput(int pos) const {
    for (int i = std::max(pos, 0); i < length(); ++i)
        if (isInput(i))
            return i;
    return length();
}

// The search starts one before pos, so under "00/00" a caret at 3 goes back to 1.
int EditMask::previousInput(int pos) const {
    for (int i = std::min(pos, length()) - 1; i >= 0; --i)
        if (isInput(i))
            return i;
    return -1;
}

} // namespace orvel
