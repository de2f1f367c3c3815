#pragma once

#include "report/exportfilter.h"

#include <QColor>
#include <QFont>
#include <array>

namespace orvel::report {

// A report as a word-processor document that looks like the printed page: one paragraph
// per printed line, tab stops where the labels stand, the labels' fonts and colours,
// blank paragraphs for vertical gaps, rules for line shapes, the page header and footer
// as the document's header and footer with a page-number field, a page break between pages.
class TWordProcessorFilter : public TVeltranaExportToSinkFilter {
public:
    // Margins below these (inches) are raised to them: left, right, top, bottom.
    static constexpr double MinLeft = 0.25, MinRight = 0.2, MinTop = 0.25, MinBottom = 0.17;

    TWordProcessorFilter(QString fileName, bool dateFieldsAsFields, bool startTargetApp,
                         int lastPage, int firstPage, const Report* report);

    void start(double paperWidth, double paperHeight, const QFont& font) override;
    void newPage() override;
    void processPage(int pageNumber) override;

    bool DateFieldsAsFields;
    // The height of one blank line: the report's font at 10 points, in inches.
    double defaultLineHeight() const;

protected:
    // The document writer's operations.
    virtual void pageBreak() = 0;
    virtual void pageSetup();
    virtual void defaultFont() {}
    virtual void resetCurrentFont() = 0;
    virtual void margins(double left, double right, double top, double bottom) = 0;
    virtual void paperAndOrientation(const PageSetup& page) = 0;
    virtual void writeBand(const TLayoutBand& band);
    virtual void writeLine(const TLayoutLine& line, const TTabs& tabs);
    virtual void writeText(const TTextElem& element, int tabs);
    // A text; a font (and colour) is given only when it differs from the current one.
    virtual void emitText(const QString& text, const QFont* font, const QColor& color) = 0;
    virtual void shape(const TShapeElem& element) = 0;
    virtual void setTabs(const TTabs& tabs) = 0;
    virtual void clearTabs() = 0;
    virtual void insertField(SystemDataKind kind) = 0;
    virtual void openSection(int section) = 0;

    void sendText(const QString& text, const QFont& font, const QColor& color);
    void forgetCurrentFont() { m_hasCurrentFont = false; }

    QFont m_defaultFont;
    QFont m_currentFont;
    QColor m_currentColor;
    bool m_hasCurrentFont = false;
    int m_section = 1;
    const TTabs* m_tabsInForce = nullptr;
    const TLayoutLine* m_previousLine = nullptr;
    int m_linesWritten = 0;
    int m_pageLines = 0;
    std::array<double, 4> m_margins{}; // left, right, top, bottom (inches)
};

// The word-processor product: an Office Open XML document (.docx) written by us.
class TWordFilter : public TWordProcessorFilter {
public:
    using TWordProcessorFilter::TWordProcessorFilter;
    QString description() const override;
    QString extension() const override { return QStringLiteral("docx"); }
    QString filterName() const override { return QStringLiteral("Word"); }

protected:
    void loadSink(bool) override {}
    void quitSink() override;
    void newDocument() override;
    void saveDocument(const QString& path) override;
    void pageBreak() override;
    void resetCurrentFont() override;
    void margins(double left, double right, double top, double bottom) override;
    void paperAndOrientation(const PageSetup& page) override;
    void emitText(const QString& text, const QFont* font, const QColor& color) override;
    void shape(const TShapeElem& element) override;
    void setTabs(const TTabs& tabs) override;
    void clearTabs() override;
    void insertField(SystemDataKind kind) override;
    void openSection(int section) override;

private:
    struct Story {
        QStringList paragraphs;
        QString runs;
        bool open = false;
    };
    void flushText();
    void closeParagraph();
    QString runProperties(const QFont& font, const QColor& color) const;

    std::array<Story, 3> m_stories;
    int m_story = 1;
    QString m_rPr;
    QString m_pendingText;
    QString m_tabsXml;
    PageSetup m_page;
    std::array<int, 4> m_marginTwips{};
};

} // namespace orvel::report
