#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <optional>

class QTextCursor;
class QTextDocument;

namespace orvel::ledger {

// The field tags and page-break marks of a financial statement layout, and what the designer
// and the statement run do with them. A layout is rich text: a field tag is the 15
// characters "<field#" + 7 digits + ">" in navy, a page-break mark the 12 characters
// "<Page Break>" in red; text of that form in another colour is the user's own.
//
// The "editor" of these operations is a QTextCursor on the layout's document: its anchor and
// position are the selection, its character format the typing attributes (the designer hands
// in its QTextEdit's cursor and sets it back). Positions are character offsets in the
// document's plain text, where a paragraph break counts one, as in the cursor's positions.
namespace tags {

constexpr int TagLength = 15;
constexpr int PageBreakLength = 12;
constexpr int MaxFieldNumber = 9999999;
inline const QString TagPrefix = QStringLiteral("<field#");
inline const QString PageBreakText = QStringLiteral("<Page Break>");
inline QColor tagColor() {
    return QColor(0, 0, 128);
}
inline QColor pageBreakColor() {
    return QColor(255, 0, 0);
}

// The number as 7 digits with leading zeros.
QString FieldNumberText(int number);
// The field number of a 15-character tag text; -1 when it is not one.
int TagFieldNumber(const QString& text);
inline bool IsFieldNumber(int number) {
    return number >= 0;
}
QString MakeFieldTag(int number);

// The typing attributes of a new layout and after a page-break mark: left-aligned, Arial
// 10, black, neither bold, italic nor underlined.
QTextCharFormat defaultTypingFormat();
// The colour of the character just before the position (just after it at a paragraph's
// start), as the editor reports it for an empty selection there.
QColor colorAt(const QTextDocument& document, int position);
// True when the selection's colour (its first character's) is navy or red.
bool IsTagColor(const QTextCursor& editor);

void InsertAtCaret(const QString& text, QTextCursor& editor);
void InsertFieldTag(int number, QTextCursor& editor);
void InsertPageBreak(QTextCursor& editor);

struct FoundTag {
    int start = -1;
    int number = -1;
};
// The navy tag the position lies strictly inside (after its first character, before its
// last); nothing when there is none.
std::optional<FoundTag> FieldTagBefore(const QTextDocument& document, int position);
// The start of the red mark the position lies strictly inside.
std::optional<int> PageBreakBefore(const QTextDocument& document, int position);
// Widens the selection so that it neither begins nor ends inside a tag or mark.
void SnapSelectionToTags(QTextCursor& editor);

// Tag protection while typing. Backspace (backwards) or Delete with an empty selection: the
// tag or mark the caret lies in, or the one just before (Backspace) or after (Delete) it, is
// deleted whole and true returned (the key itself is then dropped); false when there is none.
bool DeleteTagAtCaret(QTextCursor& editor, bool backwards);
// Any other key with an empty selection inside a tag or mark: the caret moves to its end,
// where the key then acts. The typing colour is black either way.
void MoveCaretOutOfTag(QTextCursor& editor);

// The next field tag at or after `position`: its number, with `position` on it. Text of the
// tag's form without the tag's colour is stepped over, so a scan always moves on; a navy
// text of that form whose digits are not a number gives -1 with `position` on it. At the end
// of the text, -1 with `position` -1.
int NextFieldTag(const QTextDocument& document, int& position);
// Replaces the 15 characters at `position` by `text` in black (the statement run's amounts).
void ReplaceFieldTag(const QString& text, int position, QTextCursor& editor);

// The layout cut into pages at its page-break marks (the marks dropped), each page as RTF
// with its formatting. With `blacken` the whole text is printed black (the statement run);
// without, tags and marks keep their colours (the designer's structure preview). A text
// that ends in a mark has an empty last page; two adjacent marks an empty page between.
QList<QByteArray> statementPages(const QTextDocument& layout, bool blacken);

// The accounts a field's account list names, as the statement run reads it: one entry a
// line, trimmed; a line "-first" followed by a line "@last" is every account of `chart`
// (ascending) from first to last, provided the chart holds first; any other "-" or "@"
// line is ignored; every other line is one account (an integer: "01000" is 1000; other
// text is account 0); blank lines are skipped. An account may appear several times.
QList<int> accountListAccounts(const QString& list, const QList<int>& chart);

// The type number of a stored field type text ("03 Current month", "14 Période"): the
// integer of its first two characters, 0 when they are not one.
int fieldTypeNumber(const QString& fieldType);

} // namespace tags
} // namespace orvel::ledger
