#include "ledger/tagutils.h"
#include "report/rtf.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger::tags;

namespace {

// A layout typed piece by piece: black text, navy tags, red marks.
struct Layout {
    QTextDocument doc;
    QTextCursor cursor{&doc};
    Layout& text(const QString& t) {
        QTextCharFormat f;
        f.setForeground(QColor(Qt::black));
        cursor.insertText(t, f);
        return *this;
    }
    Layout& tag(int n) {
        InsertFieldTag(n, cursor);
        return *this;
    }
    Layout& mark() {
        InsertPageBreak(cursor);
        return *this;
    }
    QString plain() const { return doc.toPlainText(); }
    QTextCursor at(int position) {
        QTextCursor c(&doc);
        c.setPosition(position);
        return c;
    }
};

QString pageText(const QByteArray& rtf) {
    QTextDocument d;
    report::readRtf(rtf, d);
    return d.toPlainText();
}

} // namespace

TEST(TagUtils, TagTextsAndTheirNumbers) {
    EXPECT_EQ(MakeFieldTag(7), "<field#0000007>");
    EXPECT_EQ(FieldNumberText(1234567), "1234567");
    const std::pair<const char*, int> cases[] = {
        {"<field#0000012>", 12},
        {"<field#9999999>", 9999999},
        {"<field#0000000>", 0},
        {"<field#00000012>", -1},
        {"<field#000012>", -1},
        {"<field#00a0012>", -1},
        {"<field#0000012)", -1},
        {"<fiald#0000012>", -1},
        {"<field#-000012>", -1},
        {"<field# 000012>", -1},
        {"", -1},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(TagFieldNumber(QString::fromLatin1(text)), number) << text;
    EXPECT_TRUE(IsFieldNumber(0));
    EXPECT_FALSE(IsFieldNumber(-1));
    EXPECT_EQ(fieldTypeNumber(QString::fromUtf8("14 Période")), 14);
    EXPECT_EQ(fieldTypeNumber("03 Current month"), 3);
    EXPECT_EQ(fieldTypeNumber("xx"), 0);
    EXPECT_EQ(fieldTypeNumber(""), 0);
}

TEST(TagUtils, APositionIsInsideATagOrMarkOnlyBetweenItsFirstAndLastCharacter) {
    Layout l;
    l.text("Cash: abc").text(" ").tag(3).text(" then ").mark().text("x");
    ASSERT_EQ(l.plain().indexOf("<field#"), 10);
    for (int p = 0; p <= 30; ++p) {
        const auto tag = FieldTagBefore(l.doc, p);
        EXPECT_EQ(tag.has_value(), p >= 11 && p <= 24) << p;
        if (tag) {
            EXPECT_EQ(tag->start, 10);
            EXPECT_EQ(tag->number, 3);
        }
    }
    const int mark = int(l.plain().indexOf("<Page Break>"));
    for (int p = mark - 1; p <= mark + 13; ++p)
        EXPECT_EQ(PageBreakBefore(l.doc, p).value_or(-1),
                  p >= mark + 1 && p <= mark + 11 ? mark : -1)
            << p;

    // Near the start the window is shortened and still finds the tag.
    Layout early;
    early.text("abc").tag(5);
    EXPECT_EQ(FieldTagBefore(early.doc, 4).value_or(FoundTag{}).start, 3);
    // The tag's form typed in black is no tag.
    Layout typed;
    typed.text("ab <field#0000001> cd");
    EXPECT_FALSE(FieldTagBefore(typed.doc, 8));
}

TEST(TagUtils, NextFieldTagStepsOverBlackTagTextAndEndsAtMinusOne) {
    Layout l;
    l.text("<field#0000001> and ").tag(2).text(" ").tag(9);
    int p = 0;
    EXPECT_EQ(NextFieldTag(l.doc, p), 2);
    EXPECT_EQ(p, 20);
    p += TagLength;
    EXPECT_EQ(NextFieldTag(l.doc, p), 9);
    EXPECT_EQ(p, 36);
    p += 1;
    EXPECT_EQ(NextFieldTag(l.doc, p), -1);
    EXPECT_EQ(p, -1);

    // A navy text of the form whose digits are not a number: -1, the position on it.
    Layout odd;
    QTextCharFormat navy;
    navy.setForeground(tagColor());
    odd.cursor.insertText("<field#00x0001>", navy);
    p = 0;
    EXPECT_EQ(NextFieldTag(odd.doc, p), -1);
    EXPECT_EQ(p, 0);

    // The statement run's replacement is black.
    QTextCursor c(&l.doc);
    ReplaceFieldTag("1,234.56", 20, c);
    EXPECT_EQ(l.plain(), "<field#0000001> and 1,234.56 <field#0000009>");
    EXPECT_EQ(colorAt(l.doc, 21), QColor(Qt::black));
}

TEST(TagUtils, KeysNeverLeaveHalfATag) {
    auto make = [](Layout& l) { l.text("ab").tag(1).text("cd").mark().text("ef"); };
    {
        // Backspace right after the tag, Delete right before it: the 15 characters go.
        Layout l;
        make(l);
        QTextCursor c = l.at(17);
        EXPECT_TRUE(DeleteTagAtCaret(c, true));
        EXPECT_EQ(l.plain(), "abcd<Page Break>ef");
    }
    Layout l;
    make(l);
    QTextCursor c = l.at(2);
    EXPECT_TRUE(DeleteTagAtCaret(c, false));
    EXPECT_EQ(l.plain(), "abcd<Page Break>ef");
    // The mark the same way; ordinary text is not protected.
    c = l.at(16);
    EXPECT_TRUE(DeleteTagAtCaret(c, true));
    EXPECT_EQ(l.plain(), "abcdef");
    c = l.at(3);
    EXPECT_FALSE(DeleteTagAtCaret(c, true));

    l.doc.clear();
    l.cursor = QTextCursor(&l.doc);
    make(l);
    // Typing inside a tag types after it, in black.
    c = l.at(9);
    MoveCaretOutOfTag(c);
    EXPECT_EQ(c.position(), 17);
    c.insertText("X");
    EXPECT_EQ(l.plain(), "ab<field#0000001>Xcd<Page Break>ef");
    EXPECT_EQ(colorAt(l.doc, 18), QColor(Qt::black));

    // A selection from mid-tag to mid-mark widens to both; one outside tags is unchanged.
    c = l.at(5);
    c.setPosition(25, QTextCursor::KeepAnchor);
    SnapSelectionToTags(c);
    EXPECT_EQ(c.selectionStart(), 2);
    EXPECT_EQ(c.selectionEnd(), 32);
    c = l.at(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    SnapSelectionToTags(c);
    EXPECT_EQ(c.selectedText(), "ab");
    // Mid-tag to mid-tag of two tags.
    Layout two;
    two.tag(1).text(" ").tag(2);
    c = two.at(4);
    c.setPosition(20, QTextCursor::KeepAnchor);
    SnapSelectionToTags(c);
    EXPECT_EQ(c.selectionStart(), 0);
    EXPECT_EQ(c.selectionEnd(), 31);
}

TEST(TagUtils, PagesAreCutAtTheMarks) {
    struct Case {
        std::function<void(Layout&)> make;
        QStringList pages;
    };
    const Case cases[] = {
        {[](Layout& l) { l.text("only page"); }, {"only page"}},
        {[](Layout& l) { l.text("one").mark(); }, {"one", ""}},
        {[](Layout& l) { l.text("one").mark().mark().text("three"); }, {"one", "", "three"}},
        {[](Layout& l) { l.text("a").tag(1).mark().text("b"); }, {"a<field#0000001>", "b"}},
    };
    for (const Case& k : cases) {
        Layout l;
        k.make(l);
        QStringList texts;
        for (const QByteArray& page : statementPages(l.doc, false))
            texts << pageText(page);
        EXPECT_EQ(texts, k.pages) << l.plain().toStdString();
    }
    // The designer's preview keeps the colours; the statement run prints black.
    Layout l;
    l.text("a").tag(1);
    QTextDocument coloured, black;
    report::readRtf(statementPages(l.doc, false).value(0), coloured);
    report::readRtf(statementPages(l.doc, true).value(0), black);
    EXPECT_EQ(colorAt(coloured, 3), tagColor());
    EXPECT_EQ(colorAt(black, 3), QColor(Qt::black));
    EXPECT_EQ(colorAt(l.doc, 3), tagColor()); // the layout itself is left alone
}

TEST(TagUtils, AccountListsReadAsTheStatementRunReadsThem) {
    const QList<int> chart = {1000, 1010, 4000, 4100, 4999, 5000, 5100};
    struct Case {
        const char* list;
        QList<int> accounts;
    };
    const Case cases[] = {
        {"1000\n-4000\n@4999\n5100", {1000, 4000, 4100, 4999, 5100}},
        {"-4000\n5100", {5100}},                    // a range start without its end
        {" 01000 \r\n\n@4999\n1000", {1000, 1000}}, // trimmed integers; "@" alone ignored
        {"-4050\n@5000", {}},                       // the chart lacks the first account
        {"1000\n-4000", {1000}},                    // a last line that starts a range
        {"abc", {0}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(accountListAccounts(QString::fromLatin1(k.list), chart), k.accounts) << k.list;
}
