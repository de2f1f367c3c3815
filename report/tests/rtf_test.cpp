#include "report/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

using namespace orvel::report;

namespace {

// A statement layout as a rich-text edit control saves it: a centred bold title with an
// accented letter, a caption, a tab and a navy field tag, a red page-break mark, a euro sign
// written as a Unicode escape and an italic, underlined line in another font and size.
const QByteArray RichEditLayout =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3084{\\fonttbl{\\f0\\fswiss\\fcharset0 "
    "Arial;}{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}{\\f2\\froman\\fcharset0 Times New "
    "Roman;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue128;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\b\\f0\\fs28 Bilan r\\'e9sum\\'e9\\b0\\par\r\n"
    "\\pard\\f1\\fs20 Encaisse\\tab\\cf1 <field#0000001>\\cf0\\par\r\n"
    "\\cf2 <Page Break>\\cf0\\par\r\n"
    "\\i\\f2\\fs24\\ul Total\\ulnone\\i0  \\u8364?\\par\r\n"
    "}\r\n";

struct TextRun {
    QString text;
    QString family;
    double size;
    QColor color;
    bool bold, italic, underline;
    Qt::Alignment alignment;
};

std::vector<TextRun> runsOf(const QTextDocument& d) {
    std::vector<TextRun> runs;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            runs.push_back({it.fragment().text(), f.fontFamilies().toStringList().value(0),
                            f.fontPointSize(), f.foreground().color(),
                            f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline(),
                            b.blockFormat().alignment() & Qt::AlignHorizontal_Mask});
        }
    return runs;
}

} // namespace

TEST(RtfCodec, ALayoutOfARichEditControlLoadsAndSavesBackUnchanged) {
    QTextDocument doc;
    readRtf(RichEditLayout, doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("Bilan résumé\nEncaisse\t<field#0000001>\n"
                                                   "<Page Break>\nTotal €"));
    const std::vector<TextRun> runs = runsOf(doc);
    ASSERT_EQ(runs.size(), 6u);
    // text, font, size, colour, bold, italic, underline, alignment
    EXPECT_EQ(runs[0].text, QString::fromUtf8("Bilan résumé"));
    EXPECT_EQ(runs[0].family, "Arial");
    EXPECT_EQ(runs[0].size, 14);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].alignment, Qt::AlignHCenter);
    EXPECT_EQ(runs[1].text, "Encaisse\t");
    EXPECT_EQ(runs[1].family, "Courier New");
    EXPECT_EQ(runs[1].size, 10);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[1].alignment, Qt::AlignLeft);
    EXPECT_EQ(runs[2].text, "<field#0000001>");
    EXPECT_EQ(runs[2].color, QColor(0, 0, 128));
    EXPECT_EQ(runs[3].text, "<Page Break>");
    EXPECT_EQ(runs[3].color, QColor(255, 0, 0));
    EXPECT_EQ(runs[4].text, "Total");
    EXPECT_EQ(runs[4].family, "Times New Roman");
    EXPECT_TRUE(runs[4].italic);
    EXPECT_TRUE(runs[4].underline);
    EXPECT_EQ(runs[4].size, 12);
    EXPECT_EQ(runs[5].text, QString::fromUtf8(" €"));
    EXPECT_FALSE(runs[5].underline);
    EXPECT_FALSE(runs[5].italic);

    // Saved and read again: the same characters with the same formats.
    const QByteArray saved = writeRtf(doc);
    EXPECT_TRUE(saved.contains("r\\'e9sum\\'e9")) << saved.constData();
    EXPECT_TRUE(saved.contains("\\red0\\green0\\blue128;"));
    EXPECT_TRUE(saved.contains("\\red255\\green0\\blue0;"));
    QTextDocument again;
    readRtf(saved, again);
    EXPECT_EQ(again.toPlainText(), doc.toPlainText());
    const std::vector<TextRun> back = runsOf(again);
    ASSERT_EQ(back.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].text.toStdString());
        EXPECT_EQ(back[i].text, runs[i].text);
        EXPECT_EQ(back[i].family, runs[i].family);
        EXPECT_EQ(back[i].size, runs[i].size);
        EXPECT_EQ(back[i].color, runs[i].color);
        EXPECT_EQ(back[i].bold, runs[i].bold);
        EXPECT_EQ(back[i].italic, runs[i].italic);
        EXPECT_EQ(back[i].underline, runs[i].underline);
        EXPECT_EQ(back[i].alignment, runs[i].alignment);
    }
    // A third generation is byte for byte the second.
    EXPECT_EQ(writeRtf(again), saved);
}

TEST(RtfCodec, EscapesUnknownWordsAndSkippedGroupsAreReadAsTheControlWouldShowThem) {
    struct Case {
        const char* rtf;
        const char* plain; // UTF-8
    };
    const Case cases[] = {
        // Braces and backslashes escaped; an unknown control word with its parameter skipped.
        {"{\\rtf1\\ansi a\\{b\\}c\\\\d\\zzunknown12 e}", "a{b}c\\de"},
        // Windows-1252 above 0x7F: the euro and the typographic quotes.
        {"{\\rtf1\\ansi\\ansicpg1252 \\'80 \\'93x\\'94}", "€ “x”"},
        // \uc2 skips two fallback characters, \uc0 none.
        {"{\\rtf1\\ansi\\uc2\\u233\\'65\\'65 x{\\uc0\\u233 y}}", "é xéy"},
        // An ignorable destination, the style sheet and a picture print nothing.
        {"{\\rtf1{\\*\\unknowndest hidden}{\\stylesheet{\\s0 Normal;}}{\\pict\\wmetafile8 "
         "0102}shown}",
         "shown"},
        // \line breaks inside a paragraph; no final \par: the last paragraph still counts.
        {"{\\rtf1 one\\line two\\par three}", "one\xe2\x80\xa8two\nthree"},
        // Not RTF: plain text.
        {"just text", "just text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        QTextDocument doc;
        readRtf(QByteArray(c.rtf), doc);
        EXPECT_EQ(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
                  QString::fromUtf8(c.plain));
    }
}

TEST(RtfCodec, CharactersOutsideTheCodePageAndSpecialCharactersAreEscaped) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("a{b}\\ Ω\tz"));
    const QByteArray rtf = writeRtf(doc);
    EXPECT_TRUE(rtf.contains("a\\{b\\}\\\\ \\u937?\\tab z")) << rtf.constData();
    QTextDocument back;
    readRtf(rtf, back);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());

    // A fragment keeps its formats; an empty document gives one empty paragraph.
    QTextCursor c(&doc);
    c.setPosition(2);
    c.setPosition(5, QTextCursor::KeepAnchor);
    QTextDocument part;
    readRtf(writeRtf(c.selection()), part);
    EXPECT_EQ(part.toPlainText(), "b}\\");
    QTextDocument empty, emptyBack;
    readRtf(writeRtf(empty), emptyBack);
    EXPECT_EQ(emptyBack.toPlainText(), "");
    EXPECT_EQ(emptyBack.blockCount(), 1);
}

// Consecutive paragraphs of one format (the writer names no format for them) keep their
// first characters, whatever they are, and a second save writes the same bytes.
TEST(RtfCodec, ParagraphsOfOneFormatKeepTheirFirstCharacters) {
    const QStringList starts = {
        "Ventes", "4000 Total", " indented", "\tTabbed", "{braced}", "\\backslash",
        QString::fromUtf8("État des résultats"), "-5", "", "Écart", "12", "x"};
    for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        SCOPED_TRACE(int(alignment));
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat block;
        block.setAlignment(alignment);
        QTextCharFormat chars;
        chars.setFontFamilies({QStringLiteral("Arial")});
        chars.setFontPointSize(10);
        c.setBlockFormat(block);
        for (int i = 0; i < starts.size(); ++i) {
            if (i > 0)
                c.insertBlock(block, chars);
            c.insertText(starts[i], chars);
        }
        const QByteArray saved = writeRtf(doc);
        QTextDocument back;
        readRtf(saved, back);
        EXPECT_EQ(back.toPlainText(), doc.toPlainText()) << saved.constData();
        for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
            EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, alignment)
                << b.text().toStdString();
        // Read, the text has its colour named; from then on every save is the same.
        const QByteArray second = writeRtf(back);
        QTextDocument third;
        readRtf(second, third);
        EXPECT_EQ(QString::fromLatin1(writeRtf(third)), QString::fromLatin1(second));
    }
}

// Layouts saved before paragraphs' control words were delimited hold their text glued to
// "\pard" or its alignment word; reading gives that text back.
TEST(RtfCodec, TextGluedToAParagraphWordIsReadAsText) {
    const QByteArray saved = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 "
                             "Arial;}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 Revenus\\par\r\n"
                             "\\pardVentes nettes\\par\r\n"
                             "\\pard4000 Total\\par\r\n"
                             "\\pard\\qcCo\\'fbt\\par\r\n"
                             "\\pard\\qr-5\\par\r\n"
                             "\\pard\\qj12x\\par\r\n"
                             "\\pard\\qc\\par\r\n"
                             "\\pard\\ql fin\\par\r\n}";
    QTextDocument doc;
    readRtf(saved, doc);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("Revenus\nVentes nettes\n4000 Total\nCoût\n"
                                                   "-5\n12x\n\nfin"));
    EXPECT_EQ(doc.findBlockByNumber(3).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(4).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}
