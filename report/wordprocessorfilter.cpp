/*
 * Turns laid-out report pages into word-processor output and packs it as a .docx file.
 * TWordProcessorFilter walks the bands, lines and elements of a page and issues text, tabs,
 * breaks, fields and shapes; TWordFilter implements these hooks by building WordprocessingML. Text
 * gathers in m_pendingText, becomes a run of the current story on flushText and a paragraph at a
 * newline; story 0 is the header, 1 the body, 2 the footer. Pending text takes the run properties
 * in force when flushed, so a font or story change flushes first. saveDocument joins the stories
 * into the package.
 */
#include "report/wordprocessorfilter.h"

#include "platform/error.h"
#include "platform/texts.h"

#include "report/ziparchive.h"

#include <QCoreApplication>
#include <cmath>

namespace orvel::report {

namespace {

// Text for the document's XML: escaped, and without the characters XML 1.0 forbids (the
// control characters other than tab and line breaks, U+FFFE, U+FFFF, lone surrogates), which
// would make a reader refuse the whole file.
QString xmlEscape(const QString& s) {
    QString kept;
    kept.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied whole and the index moves past its second half;
        // otherwise that half would be met alone on the next turn and dropped.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            kept += c;
            kept += s[++i];
        } else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE ||
                   u == 0xFFFF || c.isSurrogate()) {
            continue;
        } else {
            kept += c;
        }
    }
    // Escaping comes last, so the filter above sees the original characters and not entities.
    return kept.toHtmlEscaped();
}
} // namespace

TWordProcessorFilter::TWordProcessorFilter(QString fileName, bool dateFieldsAsFields,
                                           bool startTargetApp, int lastPage, int firstPage,
                                           const Report* report)
    : TVeltranaExportToSinkFilter(std::move(fileName), startTargetApp, lastPage, firstPage, true,
                                  report),
      DateFieldsAsFields(dateFieldsAsFields) {}

// Height in inches of one blank line in the default font. At 10 points and 96 pixels per inch,
// 13.33 pixels round to 13, which gives about 0.135 inch.
double TWordProcessorFilter::defaultLineHeight() const {
    // A font's height in pixels is its size scaled to the screen, rounded.
    return std::round(m_defaultFont.pointSizeF() * PixelsPerInch / 72.0) / PixelsPerInch;
}

void TWordProcessorFilter::start(double paperWidth, double paperHeight, const QFont& font) {
    TVeltranaExportToSinkFilter::start(paperWidth, paperHeight, font);
    // An Error thrown while setting up the page is turned into a failed export here and does not
    // reach the caller.
    try {
        pageSetup();
    } catch (const Error& e) {
        fail(2, e.message());
    }
}

// Sets the default font, paper and margins before any text is sent. Without a report, a default
// font and page setup stand in. The size is forced to 10 points whatever the report's font, and
// writeBand measures blank lines by it.
void TWordProcessorFilter::pageSetup() {
    m_defaultFont = m_report ? m_report->font : QFont();
    m_defaultFont.setPointSizeF(10);
    defaultFont();
    const PageSetup page = m_report ? m_report->page : PageSetup();
    paperAndOrientation(page);
    // Margins below the minimum are raised to it. The order left, right, top, bottom is the one
    // margins() takes.
    m_margins = {std::max(page.margins.left(), MinLeft), std::max(page.margins.right(), MinRight),
                 std::max(page.margins.top(), MinTop), std::max(page.margins.bottom(), MinBottom)};
    margins(m_margins[0], m_margins[1], m_margins[2], m_margins[3]);
}

void TWordProcessorFilter::newPage() {
    TVeltranaExportToSinkFilter::newPage();
    const int page = m_layout->pagesProcessed();
    // Breaks go between exported pages, not before the first: for pages 2 to 4, one is sent when
    // the count is 3 and one when it is 4.
    if (page > m_firstPage && page <= m_lastPage && !m_aborted) {
        try {
            pageBreak();
        } catch (const Error& e) {
            fail(2, e.message());
        }
    }
    // Gaps are measured within a page, so the last line of the page before must not count as the
    // line above.
    m_previousLine = nullptr;
}

// Writes one page to the sink. When headers and footers are kept separate, their bands are taken
// from the first exported page alone and go to sections 0 and 2 before the body starts; later
// pages add only to section 1.
void TWordProcessorFilter::processPage(int pageNumber) {
    TVeltranaExportToSinkFilter::processPage(pageNumber);
    const bool firstExported = pageNumber == m_firstPage;
    if (firstExported && m_headerFooterSeparate) {
        const std::pair<int, TLayoutBand*> parts[] = {{0, m_layout->headerBand()},
                                                      {2, m_layout->footerBand()}};
        for (auto [section, band] : parts) {
            if (OnSection)
                OnSection(section);
            if (band && !band->isEmpty()) {
                m_section = section;
                openSection(section);
                // Each section starts afresh: no line above to measure a gap from, and no
                // remembered font, so the first text sent names its font again. The section is
                // opened before the font is reset, because opening it flushes text still waiting
                // under the old font.
                m_previousLine = nullptr;
                resetCurrentFont();
                forgetCurrentFont();
                writeBand(*band);
            }
        }
    }
    // Progress is counted per page, so both the count and the total start again here.
    m_linesWritten = 0;
    m_pageLines = m_layout->totalLines();
    if (firstExported && OnSection)
        OnSection(1);
    m_section = 1;
    openSection(1);
    m_previousLine = nullptr;
    resetCurrentFont();
    forgetCurrentFont();
    for (int b = 0; b < m_layout->bandCount() && !m_aborted; ++b)
        writeBand(*m_layout->band(b));
}

void TWordProcessorFilter::writeBand(const TLayoutBand& band) {
    for (std::size_t l = 0; l < band.lines.size() && !m_aborted; ++l) {
        const TLayoutLine& line = *band.lines[l];
        const TTabs& tabs = *band.tabs[l];
        // Tab sets are compared by address, not by content: lines sharing one set leave the stops
        // alone, and a different set replaces them before its line is written.
        if (&tabs != m_tabsInForce) {
            clearTabs();
            setTabs(tabs);
            m_tabsInForce = &tabs;
        }
        if (m_previousLine) {
            // Empty space between two lines becomes whole blank lines. A gap of 0.3 inch over a
            // line height of 0.135 gives 2.2, so two newlines are sent. The small addend keeps a
            // quotient just under a whole number from losing a line, and overlapping lines give
            // none.
            const double gap = line.top - m_previousLine->top - m_previousLine->height;
            const int n = int(gap / defaultLineHeight() + 1e-9);
            if (n > 0)
                sendText(QString(n, QLatin1Char('\n')), m_defaultFont, QColor());
        }
        writeLine(line, tabs);
        m_previousLine = &line;
        if (m_section == 1) {
            ++m_linesWritten;
            // Progress is reported at every fifth body line and at the end of a band: 5 lines out
            // of 20 report 25. The test on m_pageLines keeps the division from a zero total.
            if ((m_linesWritten % 5 == 0 || l + 1 == band.lines.size()) && OnProgress &&
                m_pageLines > 0)
                OnProgress(qRound(double(m_linesWritten) / m_pageLines * 100));
        }
        // The status box's Abort button works during a long export.
        QCoreApplication::processEvents();
    }
}

// Places the texts of a line by counting tab characters from the stop reached so far. With the
// first stop away from position 0, a first text belonging to stop index 2 gets 1 + 2 = 3 tabs; a
// following text at index 3 gets one more.
void TWordProcessorFilter::writeLine(const TLayoutLine& line, const TTabs& tabs) {
    int from = 0;
    bool first = true;
    for (const auto& e : line.elements) {
        if (auto t = dynamic_cast<const TTextElem*>(e.get())) {
            int n = (first && tabs.count() > 0 && tabs.at(0).position != 0) ? 1 : 0;
            const int found = tabs.indexOf(t->control(), from);
            if (found >= 0) {
                n += found - from;
                from = found;
            } else if (tabs.count() > 0) {
                // A text whose control has no stop of its own is moved to the last stop.
                n += tabs.count() - 1 - from;
                from = tabs.count() - 1;
            }
            writeText(*t, n);
        } else if (auto s = dynamic_cast<const TShapeElem*>(e.get())) {
            shape(*s);
        }
        first = false;
    }
    // The newline ends the paragraph and passes no font, so the properties in force stay as they
    // are.
    emitText(QStringLiteral("\n"), nullptr, QColor());
}

void TWordProcessorFilter::writeText(const TTextElem& element, int tabs) {
    const ReportControl* c = element.control();
    const QFont font = c ? c->effectiveFont() : m_defaultFont;
    const QColor color = c ? c->color : QColor();
    const QString lead(tabs, QLatin1Char('\t'));
    // A page number goes out as its control's caption followed by a live field, so the word
    // processor numbers the pages itself and the number rendered in the element is not used.
    if (c && c->kind == ControlKind::SystemData && c->systemData == SystemDataKind::PageNumber) {
        sendText(lead + c->text, font, color);
        insertField(SystemDataKind::PageNumber);
        return;
    }
    sendText(lead + element.text, font, color);
}

// Passes the font on only when family, size, bold, italic, underline or colour differs from the
// last one sent. A null font tells emitText to go on with the current properties, which keeps
// neighbouring texts of one look in one run.
void TWordProcessorFilter::sendText(const QString& text, const QFont& font, const QColor& color) {
    const bool same = m_hasCurrentFont && m_currentFont.family() == font.family() &&
                      qFuzzyCompare(m_currentFont.pointSizeF(), font.pointSizeF()) &&
                      m_currentFont.bold() == font.bold() &&
                      m_currentFont.italic() == font.italic() &&
                      m_currentFont.underline() == font.underline() && m_currentColor == color;
    if (same) {
        emitText(text, nullptr, QColor());
        return;
    }
    m_currentFont = font;
    m_currentColor = color;
    m_hasCurrentFont = true;
    emitText(text, &font, color);
}

// ----- The .docx writer -----

QString TWordFilter::description() const {
    return msg("wordprocessorfilter.exportWordDocument", language);
}

// Empties the three stories and the pending state and makes the body current, so nothing of an
// earlier export reaches the next file.
void TWordFilter::newDocument() {
    m_stories = {};
    m_story = 1;
    m_pendingText.clear();
    m_tabsXml.clear();
    m_rPr.clear();
}

void TWordFilter::quitSink() {
    newDocument();
}

// Builds the properties placed in runs and paragraph marks. The child elements follow the sequence
// the WordprocessingML schema lays down, so a new property has to go in at its schema position and
// not simply at the end.
QString TWordFilter::runProperties(const QFont& font, const QColor& color) const {
    QString r = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>")
                    .arg(xmlEscape(font.family()));
    if (font.bold())
        r += QStringLiteral("<w:b/>");
    if (font.italic())
        r += QStringLiteral("<w:i/>");
    // Black and invalid colours are left out, so the reader's default applies. Navy, named
    // #000080, is written as 000080.
    if (color.isValid() && color != QColor(Qt::black))
        r += QStringLiteral("<w:color w:val=\"%1\"/>").arg(color.name().mid(1).toUpper());
    // Word sizes count half points: 10.5 points become 21.
    const int halfPoints = qRound(font.pointSizeF() * 2);
    r += QStringLiteral("<w:sz w:val=\"%1\"/><w:szCs w:val=\"%1\"/>").arg(halfPoints);
    if (font.underline())
        r += QStringLiteral("<w:u w:val=\"words\"/>");
    r += QStringLiteral("</w:rPr>");
    return r;
}

void TWordFilter::resetCurrentFont() {
    // This replaces the properties without flushing, so pending text must already have been
    // flushed, as openSection does.
    m_rPr = runProperties(QFont(QStringLiteral("Times New Roman"), 10), QColor());
}

void TWordFilter::margins(double left, double right, double top, double bottom) {
    // Inches become twips, 1440 to the inch, so 0.5 gives 720. saveDocument reads them by index in
    // this order: left, right, top, bottom.
    m_marginTwips = {qRound(left * 1440), qRound(right * 1440), qRound(top * 1440),
                     qRound(bottom * 1440)};
}

void TWordFilter::paperAndOrientation(const PageSetup& page) {
    m_page = page;
}

// Moves the pending text into the current story as one run under the current properties. "A<tab>B"
// becomes a text element, a tab element and a second text element. Empty pending text adds no run.
void TWordFilter::flushText() {
    if (m_pendingText.isEmpty())
        return;
    Story& s = m_stories[m_story];
    s.open = true;
    s.runs += QStringLiteral("<w:r>") + m_rPr;
    QString chunk;
    // Text is written out before each tab or break so the order is kept; the preserve attribute
    // stops readers from trimming spaces at its ends.
    auto flushChunk = [&] {
        if (!chunk.isEmpty())
            s.runs += QStringLiteral("<w:t xml:space=\"preserve\">") + xmlEscape(chunk) +
                      QStringLiteral("</w:t>");
        chunk.clear();
    };
    for (QChar c : std::as_const(m_pendingText)) {
        if (c == QLatin1Char('\t')) {
            flushChunk();
            s.runs += QStringLiteral("<w:tab/>");
        } else if (c == QChar(0x000B) || c == QChar::LineSeparator) {
            // A line break typed inside a text (vertical tab, as office programs paste it).
            flushChunk();
            // Carriage returns are dropped below, since a paragraph ends at the newline alone.
            s.runs += QStringLiteral("<w:br/>");
        } else if (c != QLatin1Char('\r')) {
            chunk += c;
        }
    }
    flushChunk();
    s.runs += QStringLiteral("</w:r>");
    m_pendingText.clear();
}

// Wraps the runs gathered so far in a paragraph and clears them for the next one. With no runs it
// still writes an empty paragraph, which is how blank lines reach the document.
void TWordFilter::closeParagraph() {
    flushText();
    Story& s = m_stories[m_story];
    QString p = QStringLiteral("<w:p><w:pPr>");
    if (!m_tabsXml.isEmpty())
        p += m_tabsXml;
    p += QStringLiteral("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" "
                        "w:lineRule=\"auto\"/>");
    // The run properties are repeated for the paragraph mark, which gives an empty paragraph the
    // height of its font.
    p += m_rPr + QStringLiteral("</w:pPr>") + s.runs + QStringLiteral("</w:p>");
    s.paragraphs << p;
    s.runs.clear();
    s.open = false;
}

void TWordFilter::emitText(const QString& text, const QFont* font, const QColor& color) {
    if (font) {
        // Text already waiting belongs to the old font, so it is flushed before the properties
        // change.
        flushText();
        m_rPr = runProperties(*font, color);
    }
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            closeParagraph();
        else
            m_pendingText += c;
    }
}

void TWordFilter::pageBreak() {
    flushText();
    m_stories[m_story].runs += QStringLiteral("<w:r><w:br w:type=\"page\"/></w:r>");
    // The break sits in a paragraph that is still open, so the next page's first line joins it.
    // Marking the story open makes saveDocument close it if no line follows.
    m_stories[m_story].open = true;
}

void TWordFilter::insertField(SystemDataKind kind) {
    if (kind != SystemDataKind::PageNumber)
        return;
    // The caption sent just before has to become a run first, or the field would land in front of
    // it. The 1 inside the field is only a placeholder result until the number is computed.
    flushText();
    m_stories[m_story].runs += QStringLiteral("<w:fldSimple w:instr=\" PAGE \"><w:r>") + m_rPr +
                               QStringLiteral("<w:t>1</w:t></w:r></w:fldSimple>");
    m_stories[m_story].open = true;
}

// Keeps the stops as ready XML that closeParagraph puts in every paragraph until they are cleared
// or replaced. A stop at pixel 48 lands at 720 twips.
void TWordFilter::setTabs(const TTabs& tabs) {
    if (tabs.isEmpty())
        return;
    QString x = QStringLiteral("<w:tabs>");
    for (int i = 0; i < tabs.count(); ++i) {
        const TTab& t = tabs.at(i);
        const char* val = t.alignment == TabAlignment::Right    ? "right"
                          : t.alignment == TabAlignment::Centre ? "center"
                                                                : "left";
        // Pixels to twips: 1440 per inch over 96 pixels per inch.
        x += QStringLiteral("<w:tab w:val=\"%1\" w:pos=\"%2\"/>")
                 .arg(QLatin1String(val))
                 .arg(qRound(t.position * 1440.0 / PixelsPerInch));
    }
    m_tabsXml = x + QStringLiteral("</w:tabs>");
}

void TWordFilter::clearTabs() {
    m_tabsXml.clear();
}

void TWordFilter::openSection(int section) {
    // Waiting text is flushed into the section it was written for before the current story
    // changes.
    flushText();
    m_story = section;
}

// Draws horizontal lines and top-and-bottom pairs as VML lines anchored in the current paragraph;
// other shapes, and elements without a control, add nothing.
void TWordFilter::shape(const TShapeElem& element) {
    const ReportControl* c = element.control();
    if (!c || (c->shape != ShapeKind::HorizontalLine && c->shape != ShapeKind::TopAndBottom))
        return;
    // Points from the left margin; the pen's pixels as points.
    const double x1 = c->geometry.left() * 72.0 / PixelsPerInch;
    const double x2 = c->geometry.right() * 72.0 / PixelsPerInch;
    const double h = c->geometry.height() * 72.0 / PixelsPerInch;
    const double weight = std::max(0.25, c->penWidth * 72.0 / PixelsPerInch);
    // Heights are measured down from the text line with a 2 point offset. A control 16 pixels high
    // is 12 points, so a single line lies at 8, and a pair at 2 and 14.
    QList<double> ys;
    if (c->shape == ShapeKind::HorizontalLine)
        ys << h / 2 + 2;
    else
        ys << 2 << h + 2;
    flushText();
    for (double y : ys) {
        m_stories[m_story].runs +=
            QStringLiteral("<w:r><w:pict><v:line from=\"%1pt,%3pt\" to=\"%2pt,%3pt\" "
                           "strokeweight=\"%4pt\" strokecolor=\"%5\" "
                           "style=\"position:absolute;mso-position-horizontal-relative:margin;"
                           "mso-position-vertical-relative:line;z-index:-1\"/></w:pict></w:r>")
                .arg(x1, 0, 'f', 2)
                .arg(x2, 0, 'f', 2)
                .arg(y, 0, 'f', 2)
                .arg(weight, 0, 'f', 2)
                .arg(c->penColor.name());
    }
    m_stories[m_story].open = true;
}

// Closes what is still open, then builds the XML parts and zips them. Header and footer parts
// exist only if their stories have paragraphs, and each of them must appear in four places:
// section reference, relationship, content type and zip entry.
void TWordFilter::saveDocument(const QString& path) {
    for (int s = 0; s < 3; ++s) {
        m_story = s;
        if (m_stories[s].open || !m_pendingText.isEmpty())
            closeParagraph();
    }
    const QString ns =
        QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                       "xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
    const QString head =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    // Tested after the loop above, which may have added a story's last paragraph.
    const bool hasHeader = !m_stories[0].paragraphs.isEmpty();
    const bool hasFooter = !m_stories[2].paragraphs.isEmpty();
    auto story = [&](const char* root, int s) {
        return (head + QStringLiteral("<w:%1 %2>").arg(QLatin1String(root), ns) +
                m_stories[s].paragraphs.join(QString()) +
                QStringLiteral("</w:%1>").arg(QLatin1String(root)))
            .toUtf8();
    };
    const QSizeF paper = m_page.paperInches();
    // The section properties close the body and hold its references and page size. The ids
    // rIdHeader and rIdFooter must match those in the relationships below. Paper 8.5 inches wide
    // gives 12240 twips.
    QString sect = QStringLiteral("<w:sectPr>");
    if (hasHeader)
        sect += QStringLiteral("<w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>");
    if (hasFooter)
        sect += QStringLiteral("<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>");
    sect += QStringLiteral("<w:pgSz w:w=\"%1\" w:h=\"%2\"%3/>")
                .arg(qRound(paper.width() * 1440))
                .arg(qRound(paper.height() * 1440))
                .arg(m_page.orientation == QPageLayout::Landscape
                         ? QStringLiteral(" w:orient=\"landscape\"")
                         : QString());
    // Header and footer distances equal the top and bottom margins, so a header starts where the
    // body otherwise would and Word moves the body down to make room.
    sect += QStringLiteral("<w:pgMar w:top=\"%1\" w:right=\"%2\" w:bottom=\"%3\" w:left=\"%4\" "
                           "w:header=\"%1\" w:footer=\"%3\" w:gutter=\"0\"/></w:sectPr>")
                .arg(m_marginTwips[2])
                .arg(m_marginTwips[1])
                .arg(m_marginTwips[3])
                .arg(m_marginTwips[0]);
    QStringList body = m_stories[1].paragraphs;
    // An export without lines still gets one empty paragraph.
    if (body.isEmpty())
        body << QStringLiteral("<w:p/>");
    const QByteArray document =
        (head + QStringLiteral("<w:document %1><w:body>").arg(ns) + body.join(QString()) + sect +
         QStringLiteral("</w:body></w:document>"))
            .toUtf8();
    // Targets are relative to the word folder, where the document part lies.
    QString rels = head + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/"
                                         "package/2006/relationships\">");
    const QString relBase =
        QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    if (hasHeader)
        rels += QStringLiteral("<Relationship Id=\"rIdHeader\" Type=\"%1header\" "
                               "Target=\"header1.xml\"/>")
                    .arg(relBase);
    if (hasFooter)
        rels += QStringLiteral("<Relationship Id=\"rIdFooter\" Type=\"%1footer\" "
                               "Target=\"footer1.xml\"/>")
                    .arg(relBase);
    rels += QStringLiteral("</Relationships>");
    const QString wml = QStringLiteral("application/vnd.openxmlformats-officedocument."
                                       "wordprocessingml.");
    QString types =
        head +
        QStringLiteral(
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"%1document.main+xml\"/>")
            .arg(wml);
    if (hasHeader)
        types += QStringLiteral("<Override PartName=\"/word/header1.xml\" "
                                "ContentType=\"%1header+xml\"/>")
                     .arg(wml);
    if (hasFooter)
        types += QStringLiteral("<Override PartName=\"/word/footer1.xml\" "
                                "ContentType=\"%1footer+xml\"/>")
                     .arg(wml);
    types += QStringLiteral("</Types>");
    const QString rootRels =
        head + QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                              "2006/relationships\"><Relationship Id=\"rId1\" "
                              "Type=\"%1officeDocument\" Target=\"word/document.xml\"/>"
                              "</Relationships>")
                   .arg(relBase);
    // Entry names must agree with the part names and targets declared above, or a reader will not
    // find the parts.
    std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("[Content_Types].xml"), types.toUtf8()},
        {QStringLiteral("_rels/.rels"), rootRels.toUtf8()},
        {QStringLiteral("word/document.xml"), document},
        {QStringLiteral("word/_rels/document.xml.rels"), rels.toUtf8()},
    };
    if (hasHeader)
        entries.emplace_back(QStringLiteral("word/header1.xml"), story("hdr", 0));
    if (hasFooter)
        entries.emplace_back(QStringLiteral("word/footer1.xml"), story("ftr", 2));
    writeZip(path, entries);
}

} // namespace orvel::report
