/*
 * Converts between RTF bytes and a QTextDocument in both directions. Reading is one pass over the
 * bytes: braces push and pop a formatting state, control words change it or redirect text into the
 * font and colour tables, and characters gather in a pending run that is inserted when the format,
 * group or paragraph changes. Writing walks the document twice, first for the tables that RTF puts
 * ahead of the text, then for the paragraphs, naming just the format words that differ from the
 * run before. Both sides share the Windows-1252 table for bytes outside ASCII.
 */
#include "report/rtf.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <optional>
#include <vector>

namespace orvel::report {

namespace {

// Windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1. Unassigned bytes keep
// their own value, as the system's conversion does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x80 goes through the table to U+20AC, while 0xE9 is already its own code, U+00E9.
QChar decodeCp1252(uchar b) {
    if (b >= 0x80 && b < 0xA0)
        return QChar(Cp1252High[b - 0x80]);
    return QChar(b);
}

std::optional<uchar> encodeCp1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return uchar(u);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] == u && u >= 0x100)
            return uchar(0x80 + i);
    return std::nullopt;
}

// The code page of a font's character set (\fcharset), 0 when it is the document's.
int codePageOfCharset(int charset) {
    switch (charset) {
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 238:
        return 1250;
    // Zero sends codePage() back to the document's own page; charset 0, which writeRtf() gives its
    // fonts, ends here.
    default:
        return 0;
    }
}

// ASCII needs no converter, so one is built just for high bytes: 0xE0 under 1251 becomes U+0430. A
// code page Qt has no converter for, or a byte that decodes to nothing, is read as Windows-1252.
QChar decodeByte(uchar b, int codePage) {
    if (b < 0x80 || codePage == 1252 || codePage <= 0)
        return decodeCp1252(b);
    QStringDecoder decoder(QByteArray("windows-") + QByteArray::number(codePage));
    if (!decoder.isValid())
        return decodeCp1252(b);
    const QString s = decoder.decode(QByteArray(1, char(b)));
    return s.isEmpty() ? decodeCp1252(b) : s.at(0);
}

// Where the characters of the current group go; Skip swallows them.
enum class Destination { Text, FontTable, ColorTable, Skip };

// Character format in effect at one point of the input. The defaults are also what \plain
// restores: 24 half-points are 12 points, and colour 0 prints black.
struct CharState {
    int font = -1; // -1: the document's default font
    int halfPoints = 24;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// What a closing brace undoes. A copy is pushed at '{' and put back at the matching '}', so in
// "{\b Total} net" the word net is not bold, and a destination entered inside a group ends with
// it.
struct GroupState {
    Destination destination = Destination::Text;
    CharState chars;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
};

struct FontEntry {
    QString name;
    int charset = 0;
};

// Fills the given document from the given bytes. Both are kept by reference and must outlive the
// reader. The font table and code page hold for the whole input and are not reset by read(), so
// each input takes a new reader; GroupState follows the braces instead.
class RtfReader {
public:
    RtfReader(const QByteArray& rtf, QTextDocument& document)
        : m_in(rtf), m_document(document), m_cursor(&document) {}

    void read() {
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        std::vector<GroupState> stack;
        GroupState state;
        int skipCount = 0;
        const int n = int(m_in.size());
        int i = 0;
        while (i < n) {
            const char c = m_in[i];
            if (c == '{') {
                // Written out before the state is saved, so a run does not reach across a brace.
                flush(state);
                stack.push_back(state);
                ++i;
                continue;
            }
            if (c == '}') {
                flush(state);
                // An entry closed by its semicolon is already stored and has set the font number
                // back to -1. This catches one whose group ends without a semicolon.
                if (state.destination == Destination::FontTable && m_fontNumber >= 0 &&
                    !m_fontName.trimmed().isEmpty())
                    commitFont();
                // A closing brace with no opener ends the reading, and whatever follows it is
                // ignored.
                if (stack.empty())
                    break;
                state = stack.back();
                stack.pop_back();
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                if (skipCount > 0) {
                    --skipCount;
                } else {
                    text(state, decodeByte(uchar(c), codePage(state)));
                }
                ++i;
                continue;
            }
            // A control symbol or a control word.
            ++i;
            if (i >= n)
                break;
            const char s = m_in[i];
            if (!std::isalpha(uchar(s))) {
                ++i;
                switch (s) {
                // Two hex digits give one byte in the font's code page. Both places are passed
                // over even when they are not hex, and then nothing is printed.
                case '\'': {
                    bool ok = false;
                    const uchar b = uchar(m_in.mid(i, 2).toUInt(&ok, 16));
                    i += 2;
                    if (!ok)
                        break;
                    if (skipCount > 0)
                        --skipCount;
                    else
                        text(state, decodeByte(b, codePage(state)));
                    break;
                }
                case '\\':
                case '{':
                case '}':
                    if (skipCount > 0)
                        --skipCount;
                    else
                        text(state, QChar(s));
                    break;
                case '~':
                    text(state, QChar(0x00A0));
                    break;
                case '_':
                    text(state, QChar(0x2011));
                    break;
                // RTF marks groups this way that a reader may ignore if it does not know them.
                // Here such a group is dropped whole, known or not, because control() ignores
                // words once the destination is Skip and nested groups inherit it.
                case '*':
                    state.destination = Destination::Skip;
                    break;
                case '\r':
                case '\n':
                    paragraph(state);
                    break;
                default: // optional hyphen and the rest: nothing printed
                    break;
                }
                continue;
            }
            // A control word is a run of letters, an optional signed number and one optional blank
            // that belongs to it: "\fs24 Net" gives fs and 24, and leaves Net as text.
            int start = i;
            while (i < n && std::isalpha(uchar(m_in[i])))
                ++i;
            QByteArray word = m_in.mid(start, i - start);
            std::optional<int> param;
            start = i;
            if (i < n && (m_in[i] == '-' || std::isdigit(uchar(m_in[i])))) {
                ++i;
                while (i < n && std::isdigit(uchar(m_in[i])))
                    ++i;
                // A lone minus sign or a number too large for int leaves the parameter unset, and
                // control() then uses its default.
                bool ok = false;
                const int v = m_in.mid(start, i - start).toInt(&ok);
                if (ok)
                    param = v;
            }
            // The digits are kept as written, since gluedText() may turn them back into text,
            // where 007 must not shrink to 7.
            const QByteArray paramText = m_in.mid(start, i - start);
            const bool delimited = i < n && m_in[i] == ' ';
            if (delimited)
                ++i;
            // Tried before the ordinary words. The shortened word is applied first and without a
            // parameter, so that the recovered text already prints under the new alignment.
            if (state.destination == Destination::Text) {
                if (const QByteArray glued = gluedText(word, paramText, delimited);
                    !glued.isEmpty()) {
                    skipCount = 0;
                    control(state, word, std::nullopt);
                    for (const char g : glued)
                        text(state, QLatin1Char(g));
                    continue;
                }
            }
            if (word == "u" && param) {
                if (state.destination == Destination::Text ||
                    state.destination == Destination::FontTable) {
                    // The parameter is a signed 16-bit number, so codes from 0x8000 up arrive
                    // negative: -10179 + 65536 = 55357, or 0xD83D. A character beyond 16 bits
                    // comes as two such escapes, whose halves meet again in the pending run.
                    int code = *param;
                    if (code < 0)
                        code += 65536;
                    text(state, QChar(char16_t(code)));
                }
                skipCount = state.unicodeSkip;
                continue;
            }
            skipCount = 0;
            control(state, word, param);
        }
        // Saves the last run when the input stops without its closing brace. In the check that
        // follows, a block length of 1 is the separator alone, hence an empty block; it goes only
        // if \par made it and another block stands before it.
        flush(state);
        // Every paragraph ends with \par; the last one leaves an empty block behind.
        if (m_endsWithPar && m_cursor.block().length() <= 1 &&
            m_cursor.block().previous().isValid())
            m_cursor.deletePreviousChar();
    }

private:
    // Earlier versions of our writer put a paragraph's text right after "\pard" and its
    // alignment word when the paragraph kept the format of the one before: "\pardVentes"
    // and "\qc4000 Total" were written for "Ventes" and "4000 Total". Those words take no
    // parameter and no other word begins with them, so the letters or number that follow
    // are the paragraph's first text. Returns that text (with the blank the word took as its
    // delimiter) and leaves `word` as the paragraph word; empty for any other word.
    static QByteArray gluedText(QByteArray& word, const QByteArray& paramText, bool delimited) {
        for (const char* p : {"pard", "qc", "qr", "qj"}) {
            const QByteArray prefix(p);
            // The word alone, with no digits, is the ordinary case and is left to control(). For
            // "\qc4000 Total" the prefix is qc and the result "4000 ", after which Total is read
            // as plain text.
            if (!word.startsWith(prefix) || (word == prefix && paramText.isEmpty()))
                continue;
            QByteArray glued = word.mid(prefix.size()) + paramText;
            if (delimited)
                glued += ' ';
            word = prefix;
            return glued;
        }
        return {};
    }

    // A font's character set takes precedence over \ansicpg, so one document can mix scripts. A
    // font missing from the table, or one whose charset has no mapping, uses the document's page.
    int codePage(const GroupState& state) const {
        const int font = state.chars.font < 0 ? m_defaultFont : state.chars.font;
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd()) {
            const int cp = codePageOfCharset(it->charset);
            if (cp)
                return cp;
        }
        return m_codePage;
    }

    // Stores the entry being read and sets the number back to -1, the sign that no entry is open.
    // If a font number comes twice, the later entry replaces the earlier.
    void commitFont() {
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        m_fonts.insert(m_fontNumber, FontEntry{name.trimmed(), m_fontCharset});
        m_fontName.clear();
        m_fontNumber = -1;
        m_fontCharset = 0;
    }

    // Sends one decoded character to the current destination. In document text, neighbours of the
    // same format gather into one run, so "\b To\b0 tal" makes two insertions, To in bold and tal
    // in normal weight.
    void text(GroupState& state, QChar ch) {
        switch (state.destination) {
        case Destination::Text:
            if (m_pending.isEmpty())
                m_pendingState = state.chars;
            else if (!sameChars(m_pendingState, state.chars)) {
                flush(state);
                m_pendingState = state.chars;
            }
            m_pending.append(ch);
            // Remembered with the text, because an alignment word may change the state before
            // flush() runs.
            m_alignment = state.alignment;
            m_endsWithPar = false;
            break;
        case Destination::FontTable:
            if (ch == QLatin1Char(';')) {
                if (m_fontNumber >= 0)
                    commitFont();
            } else {
                m_fontName.append(ch);
            }
            break;
        case Destination::ColorTable:
            // The semicolon closes an entry. An empty first entry is stored as an invalid colour,
            // which keeps the later ones in step with \cf: after ";\red255\green0\blue0;" index 1
            // is red.
            if (ch == QLatin1Char(';')) {
                m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorSet = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    static bool sameChars(const CharState& a, const CharState& b) {
        return a.font == b.font && a.halfPoints == b.halfPoints && a.color == b.color &&
               a.bold == b.bold && a.italic == b.italic && a.underline == b.underline;
    }

    // \fs21 gives 10.5 points. Colour 0 and indexes past the table give black, and a font without
    // an entry sets no family, leaving the choice to the document.
    QTextCharFormat format(const CharState& s) const {
        QTextCharFormat f;
        const int font = s.font < 0 ? m_defaultFont : s.font;
        const QString family = m_fonts.value(font).name;
        if (!family.isEmpty())
            f.setFontFamilies({family});
        f.setFontPointSize(s.halfPoints / 2.0);
        const QColor color =
            s.color > 0 && s.color < int(m_colors.size()) ? m_colors[s.color] : QColor();
        f.setForeground(color.isValid() ? color : QColor(Qt::black));
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        return f;
    }

    // The run is inserted with the format it was gathered under, which may differ from the current
    // state; the argument is therefore not used.
    void flush(const GroupState&) {
        if (m_pending.isEmpty())
            return;
        m_cursor.insertText(m_pending, format(m_pendingState));
        m_pending.clear();
        alignBlock(m_alignment);
    }

    void alignBlock(Qt::Alignment alignment) {
        QTextBlockFormat b = m_cursor.blockFormat();
        b.setAlignment(alignment);
        m_cursor.setBlockFormat(b);
    }

    // The pending text must reach the old block before a new one opens, so the flush comes first.
    // Aligning again covers a paragraph without text. The new block starts from a plain block
    // format and gets its alignment with its own text or \par.
    void paragraph(GroupState& state) {
        if (state.destination != Destination::Text)
            return;
        flush(state);
        alignBlock(state.alignment);
        // The new paragraph starts with the character format in effect.
        m_cursor.insertBlock(QTextBlockFormat(), format(state.chars));
        m_endsWithPar = true;
    }

    void control(GroupState& state, const QByteArray& word, std::optional<int> param) {
        // A missing parameter counts as 1, which makes "\b" switch bold on while "\b0" switches it
        // off.
        const int value = param.value_or(1);
        CharState& ch = state.chars;
        if (state.destination == Destination::FontTable) {
            if (word == "f") {
                if (m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty())
                    commitFont();
                m_fontNumber = value;
                m_fontName.clear();
            } else if (word == "fcharset") {
                m_fontCharset = value;
            }
            return;
        }
        if (state.destination == Destination::ColorTable) {
            if (word == "red")
                m_red = std::clamp(value, 0, 255), m_colorSet = true;
            else if (word == "green")
                m_green = std::clamp(value, 0, 255), m_colorSet = true;
            else if (word == "blue")
                m_blue = std::clamp(value, 0, 255), m_colorSet = true;
            return;
        }
        if (state.destination == Destination::Skip)
            return;
        // Destinations that hold no text of the document.
        static const QList<QByteArray> skipped = {
            "stylesheet", "info",     "pict",       "header",       "footer",
            "headerl",    "headerr",  "headerf",    "footerl",      "footerr",
            "footerf",    "footnote", "object",     "listtable",    "fldinst",
            "filetbl",    "revtbl",   "nonshppict", "themedata",    "listtext",
            "xmlnstbl",   "rsidtbl",  "generator",  "latentstyles", "colorschememapping",
            "datastore",  "pntext",   "pntxta",     "pntxtb",       "bkmkstart",
            "bkmkend"};
        if (word == "fonttbl") {
            flush(state);
            state.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            flush(state);
            state.destination = Destination::ColorTable;
            m_colors.clear();
        } else if (skipped.contains(word)) {
            flush(state);
            state.destination = Destination::Skip;
        } else if (word == "ansicpg") {
            m_codePage = value;
        } else if (word == "deff") {
            m_defaultFont = value;
        } else if (word == "uc") {
            state.unicodeSkip = std::max(0, value);
        } else if (word == "par") {
            paragraph(state);
        } else if (word == "row") {
            // Tables are flattened: a row becomes a paragraph and its cells are followed by tabs.
            paragraph(state);
        } else if (word == "line") {
            text(state, QChar(QChar::LineSeparator));
        } else if (word == "tab" || word == "cell") {
            text(state, QLatin1Char('\t'));
        } else if (word == "emdash") {
            text(state, QChar(0x2014));
        } else if (word == "endash") {
            text(state, QChar(0x2013));
        } else if (word == "bullet") {
            text(state, QChar(0x2022));
        } else if (word == "lquote") {
            text(state, QChar(0x2018));
        } else if (word == "rquote") {
            text(state, QChar(0x2019));
        } else if (word == "ldblquote") {
            text(state, QChar(0x201C));
        } else if (word == "rdblquote") {
            text(state, QChar(0x201D));
        } else if (word == "pard") {
            // Resets the alignment alone; the character format carries on until \plain or a word
            // of its own changes it.
            state.alignment = Qt::AlignLeft;
        } else if (word == "ql") {
            state.alignment = Qt::AlignLeft;
        } else if (word == "qc") {
            state.alignment = Qt::AlignHCenter;
        } else if (word == "qr") {
            state.alignment = Qt::AlignRight;
        } else if (word == "qj") {
            state.alignment = Qt::AlignJustify;
        } else if (word == "plain") {
            ch = CharState();
        } else if (word == "f") {
            ch.font = value;
        } else if (word == "fs") {
            ch.halfPoints = value > 0 ? value : 24;
        } else if (word == "cf") {
            ch.color = value;
        } else if (word == "b") {
            ch.bold = value != 0;
        } else if (word == "i") {
            ch.italic = value != 0;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "uldash" || word == "ulth") {
            ch.underline = value != 0;
        } else if (word == "ulnone") {
            ch.underline = false;
        }
        // Every other control word changes nothing we keep.
    }

    const QByteArray& m_in;
    QTextDocument& m_document;
    QTextCursor m_cursor;
    QMap<int, FontEntry> m_fonts;
    std::vector<QColor> m_colors;
    int m_codePage = 1252;
    int m_defaultFont = 0;
    int m_fontNumber = -1;
    int m_fontCharset = 0;
    QString m_fontName;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an empty colour entry from a written black, whose components are also 0, 0, 0.
    bool m_colorSet = false;
    QString m_pending;
    CharState m_pendingState;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_endsWithPar = false;
};

// Format of a written run, in the units of the RTF words. Colour 0 and the false flags match a
// reader's starting state, so plain text at the start needs no words to switch them off.
struct RunFormat {
    int font = 0;
    int halfPoints = 20;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

QByteArray escaped(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else if (u < 0x20 || u == 0x7F) {
            continue;
        } else if (const auto b = encodeCp1252(c)) {
            out += "\\'" + QByteArray::number(*b, 16).rightJustified(2, '0');
        } else {
            // RTF wants a signed number here, so U+F02D is written as -4051. The halves of a
            // surrogate pair are written one after the other.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

QString familyOf(const QTextCharFormat& f, const QFont& fallback) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return fallback.family();
}

// A default font sized in pixels reports a point size of -1, hence the last resort of 10.
double pointSizeOf(const QTextCharFormat& f, const QFont& fallback) {
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        return f.fontPointSize();
    return fallback.pointSizeF() > 0 ? fallback.pointSizeF() : 10;
}

// No value means the format sets no colour and the run takes index 0. An explicit black is a
// colour like the others and gets a table entry.
std::optional<QColor> colorOf(const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
        return std::nullopt;
    return f.foreground().color();
}

} // namespace

bool looksLikeRtf(const QByteArray& bytes) {
    return bytes.trimmed().startsWith("{\\rtf");
}

// Bytes without the RTF opening are taken as UTF-8 plain text, so a field may hold either form.
void readRtf(const QByteArray& rtf, QTextDocument& document) {
    if (!looksLikeRtf(rtf)) {
        document.setPlainText(QString::fromUtf8(rtf));
        return;
    }
    RtfReader(rtf, document).read();
}

QByteArray writeRtf(const QTextDocument& document) {
    const QFont fallback = document.defaultFont();
    QStringList fonts;
    QList<QColor> colors;
    // Numbers a family by its place in the list, from 0, adding it when new. The table is written
    // before the text, so a family must be listed by the end of the first pass to have an entry.
    auto fontIndex = [&](const QString& family) {
        int i = int(fonts.indexOf(family));
        if (i < 0) {
            fonts << family;
            i = int(fonts.size()) - 1;
        }
        return i;
    };
    // Colours count from 1, as 0 stands for none. Comparing by rgb() leaves out transparency, so
    // colours that differ just in alpha share an entry.
    auto colorIndex = [&](const std::optional<QColor>& color) {
        if (!color)
            return 0;
        const QColor c = color->toRgb();
        for (int i = 0; i < colors.size(); ++i)
            if (colors[i].rgb() == c.rgb())
                return i + 1;
        colors << c;
        return int(colors.size());
    };
    // First pass: the tables.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        // The block's own font is listed too, because an empty paragraph has no fragment and is
        // written with the block's format.
        fontIndex(familyOf(b.charFormat(), fallback));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            fontIndex(familyOf(frag.charFormat(), fallback));
            colorIndex(colorOf(frag.charFormat()));
        }
    }
    if (fonts.isEmpty())
        fonts << fallback.family();

    // The code page named here is the one encodeCp1252() produces bytes for, and charset 0 keeps
    // RtfReader on it.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escaped(fonts[i]) + ";}";
    out += "}\r\n";
    if (!colors.isEmpty()) {
        // The semicolon right after the word is the empty entry 0, which makes the first listed
        // colour \cf1.
        out += "{\\colortbl ;";
        for (const QColor& c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" +
                   QByteArray::number(c.green()) + "\\blue" + QByteArray::number(c.blue()) + ';';
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    RunFormat current;
    current.font = -1; // forces the first run to name its font and size
    current.halfPoints = -1;
    // Writes the words that changed, then the text. A bold run after a normal one of the same font
    // gives "\b Total", and the next normal one starts with "\b0 ". `current` carries over between
    // paragraphs, as \pard leaves the character format alone.
    auto emitRun = [&](const QTextCharFormat& f, const QString& text) {
        RunFormat next;
        next.font = fontIndex(familyOf(f, fallback));
        // Half-points keep sizes such as 10.5, written as \fs21.
        next.halfPoints = qRound(pointSizeOf(f, fallback) * 2);
        next.color = colorIndex(colorOf(f));
        // RTF bold is on or off, so weights from DemiBold up count as bold and lighter ones as
        // normal.
        next.bold = f.fontWeight() >= QFont::DemiBold;
        next.italic = f.fontItalic();
        next.underline = f.fontUnderline();
        QByteArray words;
        if (next.underline != current.underline)
            words += next.underline ? "\\ul" : "\\ulnone";
        if (next.bold != current.bold)
            words += next.bold ? "\\b" : "\\b0";
        if (next.italic != current.italic)
            words += next.italic ? "\\i" : "\\i0";
        if (next.color != current.color)
            words += "\\cf" + QByteArray::number(next.color);
        if (next.font != current.font)
            words += "\\f" + QByteArray::number(next.font);
        if (next.halfPoints != current.halfPoints)
            words += "\\fs" + QByteArray::number(next.halfPoints);
        // The blank ends the last word and is taken by the reader. Without words it would print as
        // a space, so none is written.
        if (!words.isEmpty())
            out += words + ' ';
        out += escaped(text);
        current = next;
    };
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        out += "\\pard";
        // Left alignment needs no word, since \pard has just set it.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        // The blank ends the control word: without it the paragraph's first letters would
        // join its name and first digits become its parameter. A reader takes the blank.
        out += ' ';
        bool any = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            emitRun(frag.charFormat(), frag.text());
            any = true;
        }
        // An empty paragraph has no run to carry its format, so the block's format is written with
        // empty text.
        if (!any)
            emitRun(b.charFormat(), QString());
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

// The fragment is laid into a temporary document because the writer walks blocks. Runs that name
// no font or size take that document's defaults, not those of the document they were copied from.
QByteArray writeRtf(const QTextDocumentFragment& fragment) {
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    return writeRtf(document);
}

} // namespace orvel::report
