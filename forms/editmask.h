#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// The edit-mask language of the entry screens (not Qt's input masks, whose letters differ).
//
// A mask is "<characters>[;<save literals>[;<blank>]]":
//   L letter, A letter or digit, C any character, 0 digit: required;
//   l, a, c, 9 the same optional, # an optional digit or sign;
//   : and / the time and date separators, _ a space, \x the character x: literals;
//   > upper case, < lower case, <> no case change from there on;
//   ! (first) keeps the blanks at the front of the text instead of the end.
// The second field "0" drops the literals from Text (anything else keeps them); the third
// gives the blank character shown in unfilled positions (default "_").
//
// The edit text has one character for every literal and input position of the mask.
class EditMask {
public:
    enum class Kind { Literal, IntlLiteral, Required, Optional };
    enum class Case { None, Upper, Lower };
    struct Position {
        Kind kind;
        QChar ch; // the mask letter, or the literal shown
        Case caseMode;
    };

    EditMask() = default;
    static EditMask parse(const QString& mask);

    bool isEmpty() const { return m_positions.isEmpty(); }
    const QString& source() const { return m_source; }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    bool reverse() const { return m_reverse; }
    int length() const { return static_cast<int>(m_positions.size()); }
    const Position& at(int pos) const { return m_positions[pos]; }
    bool isInput(int pos) const;

    // The character as it goes into an input position (case applied), or nothing when it
    // does not fit there.
    std::optional<QChar> accept(int pos, QChar c) const;

    QString blankText() const;
    // Any text made the length of the mask, with the literals in their places.
    QString normalize(const QString& editText) const;
    QString editFromText(const QString& text) const;
    QString textFromEdit(const QString& editText) const;

    // The check of the required positions: a blank character fails, and a space fails
    // except under "C". An empty text passes. failPos is the caret offset of the failure.
    bool check(const QString& editText, int& failPos) const;

    // The first input position at or after pos (length() when none), the last before pos
    // (-1 when none).
    int nextInput(int pos) const;
    int previousInput(int pos) const;

private:
    QString m_source;
    QList<Position> m_positions;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
    bool m_reverse = false;
};

} // namespace orvel
