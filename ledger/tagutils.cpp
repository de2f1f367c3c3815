/*
 * Writes, finds and protects the coloured field tags and page-break marks in a rich-text layout,
 * and cuts a layout into RTF pages. A tag is recognised by its text and its colour together: the
 * finders test the colour at a position first, then search the plain text in a small window around
 * it. Selection snapping, whole-tag deletion and caret moves all rest on those two finders.
 * Filling in a layout is a loop of NextFieldTag and ReplaceFieldTag, after which the text is cut
 * into pages. Two plain parsers at the end read account lists and field type texts and touch no
 * document.
 */
#include "ledger/tagutils.h"

#include "report/rtf.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <memory>

namespace orvel::ledger::tags {

namespace {

// The first occurrence of `what` lying wholly inside [start, start + length).
int findInRange(const QString& plain, const QString& what, int start, int length) {
    // Testing the first hit is enough: if it runs past the end of the range, any later one does
    // too.
    const int at = int(plain.indexOf(what, start));
    if (at < 0 || at + what.size() > start + length)
        return -1;
    return at;
}

// The position's search window: it begins `back` characters before the position and is
// `length` long; near the start of the text it begins at 0 and is shortened as much.
std::pair<int, int> window(int position, int back, int length) {
    // The end stays the same when the start is cut. Position 5 with back 14 and length 21 would
    // begin at -9, so it becomes start 0, length 12; both end before offset 12.
    const int start = position - back;
    if (start < 0)
        return {0, length + start};
    return {start, length};
}

} // namespace

// Pads to at least 7 digits but never cuts, so the number must lie in 0 to MaxFieldNumber for a
// tag to keep its 15 characters: 42 gives "0000042".
QString FieldNumberText(int number) {
    return QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0'));
}

int TagFieldNumber(const QString& text) {
    if (text.size() != TagLength || !text.startsWith(TagPrefix) || !text.endsWith(QLatin1Char('>')))
        return -1;
    const QString digits = text.mid(TagPrefix.size(), 7);
    // toInt alone would take a sign, reading "-000012" as -12. isDigit also accepts the digits of
    // other scripts, which the comparison with '9' rules out.
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
    return digits.toInt();
}

QString MakeFieldTag(int number) {
    return TagPrefix + FieldNumberText(number) + QLatin1Char('>');
}

QTextCharFormat defaultTypingFormat() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontFixedPitch(true);
    f.setFontPointSize(10);
    f.setForeground(QColor(Qt::black));
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    return f;
}

QColor colorAt(const QTextDocument& document, int position) {
    // The cursor constructor wants a non-const document, but the cursor here only moves and reads.
    // The clamp keeps positions past the end on the last valid one, so callers may probe one
    // beyond the caret.
    QTextCursor c(const_cast<QTextDocument*>(&document));
    c.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    return c.charFormat().foreground().color();
}

bool IsTagColor(const QTextCursor& editor) {
    // A cursor reports the format of the character before it, so the first selected character is
    // read one position further on.
    const QColor c = colorAt(*editor.document(), editor.selectionStart() + 1);
    return c.rgb() == tagColor().rgb() || c.rgb() == pageBreakColor().rgb();
}

void InsertAtCaret(const QString& text, QTextCursor& editor) {
    editor.insertText(text);
    editor.clearSelection();
}

// Writes the tag in navy with the font in force at the caret, then turns the typing colour back to
// black so that text typed next is not taken for part of a tag.
void InsertFieldTag(int number, QTextCursor& editor) {
    QTextCharFormat f = editor.charFormat();
    f.setForeground(tagColor());
    editor.setCharFormat(f);
    InsertAtCaret(MakeFieldTag(number), editor);
    f.setForeground(QColor(Qt::black));
    editor.setCharFormat(f);
}

void InsertPageBreak(QTextCursor& editor) {
    QTextCharFormat f = editor.charFormat();
    f.setForeground(pageBreakColor());
    editor.setCharFormat(f);
    InsertAtCaret(PageBreakText, editor);
    // Unlike after a field tag, the whole typing format is reset here, font and size included.
    editor.setCharFormat(defaultTypingFormat());
}

std::optional<FoundTag> FieldTagBefore(const QTextDocument& document, int position) {
    if (position <= 0 || colorAt(document, position).rgb() != tagColor().rgb())
        return std::nullopt;
    const QString plain = document.toPlainText();
    // The window runs from 14 characters before the position to 7 after it, just enough for a
    // prefix starting at the position itself, which the next test refuses. With a tag at 20,
    // positions 21 to 34 find it; 20 and 35 do not.
    const auto [start, length] = window(position, TagLength - 1, 21);
    const int d = findInRange(plain, TagPrefix, start, length);
    if (d < 0 || d >= position)
        return std::nullopt;
    const int number = TagFieldNumber(plain.mid(d, TagLength));
    if (!IsFieldNumber(number))
        return std::nullopt;
    return FoundTag{d, number};
}

std::optional<int> PageBreakBefore(const QTextDocument& document, int position) {
    if (position <= 0 || colorAt(document, position).rgb() != pageBreakColor().rgb())
        return std::nullopt;
    const QString plain = document.toPlainText();
    // Same scheme with the whole 12-character mark as the search text: a mark at 20 is found from
    // positions 21 to 31.
    const auto [start, length] = window(position, PageBreakLength - 1, 23);
    const int d = findInRange(plain, PageBreakText, start, length);
    if (d < 0 || d >= position)
        return std::nullopt;
    return d;
}

// Both ends are worked out before the cursor moves. An empty selection inside a tag becomes the
// whole tag: caret 25 in a tag at 20 selects 20 to 35.
void SnapSelectionToTags(QTextCursor& editor) {
    const QTextDocument& doc = *editor.document();
    int start = editor.selectionStart();
    int end = editor.selectionEnd();
    if (const auto tag = FieldTagBefore(doc, start))
        start = tag->start;
    else if (const auto mark = PageBreakBefore(doc, start))
        start = *mark;
    if (const auto tag = FieldTagBefore(doc, end))
        end = tag->start + TagLength;
    else if (const auto mark = PageBreakBefore(doc, end))
        end = *mark + PageBreakLength;
    // An unchanged selection is left alone, which also keeps its direction; a widened one always
    // has its anchor at the start.
    if (start == editor.selectionStart() && end == editor.selectionEnd())
        return;
    editor.setPosition(start);
    editor.setPosition(end, QTextCursor::KeepAnchor);
}

bool DeleteTagAtCaret(QTextCursor& editor, bool backwards) {
    if (editor.hasSelection())
        return false;
    const QTextDocument& doc = *editor.document();
    const int caret = editor.position();
    // The finders want a position strictly inside, so a caret touching a tag is tried one step
    // into it. With a tag at 20, Backspace at 35 tries 34 and Delete at 20 tries 21.
    const int beside = backwards ? caret - 1 : caret + 1;
    auto remove = [&](int start, int length) {
        editor.setPosition(start);
        editor.setPosition(start + length, QTextCursor::KeepAnchor);
        editor.removeSelectedText();
        return true;
    };
    for (int p : {caret, beside})
        if (const auto tag = FieldTagBefore(doc, p))
            return remove(tag->start, TagLength);
    for (int p : {caret, beside})
        if (const auto mark = PageBreakBefore(doc, p))
            return remove(*mark, PageBreakLength);
    return false;
}

void MoveCaretOutOfTag(QTextCursor& editor) {
    if (!editor.hasSelection()) {
        const QTextDocument& doc = *editor.document();
        if (const auto tag = FieldTagBefore(doc, editor.position()))
            editor.setPosition(tag->start + TagLength);
        else if (const auto mark = PageBreakBefore(doc, editor.position()))
            editor.setPosition(*mark + PageBreakLength);
    }
    // Read after the move, so the font is the one at the new caret position and only the colour is
    // changed.
    QTextCharFormat f = editor.charFormat();
    f.setForeground(QColor(Qt::black));
    editor.setCharFormat(f);
}

// The caller must replace the tag or advance the position before calling again, or the same tag is
// returned. A result of -1 ends the scan only when the position is -1 too.
int NextFieldTag(const QTextDocument& document, int& position) {
    const QString plain = document.toPlainText();
    int from = std::max(0, position);
    for (;;) {
        const int at = int(plain.indexOf(TagPrefix, from));
        if (at < 0) {
            position = -1;
            return -1;
        }
        const QColor c = colorAt(document, at + 1);
        if (c.rgb() == tagColor().rgb() || c.rgb() == pageBreakColor().rgb()) {
            position = at;
            return TagFieldNumber(plain.mid(at, TagLength));
        }
        from = at + 1; // the user's own text of the tag's form
    }
}

// Later offsets shift by the text's length less 15: "1,250.00" has 8 characters and moves what
// follows back by 7.
void ReplaceFieldTag(const QString& text, int position, QTextCursor& editor) {
    editor.setPosition(position);
    editor.setPosition(std::min(position + TagLength, editor.document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    editor.mergeCharFormat(black);
    QTextCursor first(editor.document());
    first.setPosition(position + 1);
    // The format of the tag's first character must be read before the insertion, which removes the
    // tag. The amount thus keeps the tag's font and size.
    QTextCharFormat f = first.charFormat();
    f.setForeground(QColor(Qt::black));
    editor.insertText(text, f);
    editor.clearSelection();
}

QList<QByteArray> statementPages(const QTextDocument& layout, bool blacken) {
    // Works on a clone, so blackening never touches the caller's layout.
    std::unique_ptr<QTextDocument> copy(layout.clone());
    QTextDocument& doc = *copy;
    if (blacken) {
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat black;
        black.setForeground(QColor(Qt::black));
        all.mergeCharFormat(black);
    }
    const QString plain = doc.toPlainText();
    QList<QByteArray> pages;
    auto range = [&](int from, int to) {
        QTextCursor c(&doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        pages << report::writeRtf(c.selection());
    };
    int start = 0;
    for (;;) {
        // "A<Page Break>B" gives the ranges 0 to 1 and 13 to 14. The text after the last mark is
        // written even when empty, so there is always at least one page.
        const int m = int(plain.indexOf(PageBreakText, start));
        if (m < 0) {
            range(start, int(plain.size()));
            return pages;
        }
        range(start, m);
        start = m + PageBreakLength;
    }
}

QList<int> accountListAccounts(const QString& list, const QList<int>& chart) {
    QList<int> accounts;
    const QStringList lines = list.split(QLatin1Char('\n'));
    auto integer = [](const QString& text) {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('@')))
            continue;
        if (!line.startsWith(QLatin1Char('-'))) {
            accounts << integer(line);
            continue;
        }
        // A range needs its "@" line next; without it the "-" line says nothing.
        if (i + 1 >= lines.size() || !lines[i + 1].trimmed().startsWith(QLatin1Char('@')))
            continue;
        // The "@" line is used up with its "-" line. With chart 1000, 1020, 1040, 1200, the lines
        // "-1020" and "@1100" add 1020 and 1040: the last account need not exist, the first must.
        const int first = integer(line.mid(1));
        const int last = integer(lines[i + 1].trimmed().mid(1));
        ++i;
        const auto from = std::find(chart.begin(), chart.end(), first);
        if (from == chart.end())
            continue;
        // Stopping at the first larger account relies on the ascending chart; a last below the
        // first adds nothing.
        for (auto it = from; it != chart.end() && *it <= last; ++it)
            accounts << *it;
    }
    return accounts;
}

int fieldTypeNumber(const QString& fieldType) {
    bool ok = false;
    // Trimming lets a one-digit number followed by a space through: "3 Current" gives 3.
    const int n = fieldType.left(2).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace orvel::ledger::tags
