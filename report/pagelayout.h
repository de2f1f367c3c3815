#pragma once

#include "report/document.h"

#include <QFont>
#include <memory>
#include <vector>

namespace orvel::report {

// The page layout model: one printed page regrouped into bands, lines and columns, so
// that the spreadsheet and word-processor exports can rebuild rows and tab stops.
// Positions are in inches; tab stops in pixels, as the report's controls are placed.

class TPageElem {
public:
    virtual ~TPageElem() = default;
    virtual const ReportControl* control() const = 0;
    double height = 0;
    float left = 0;
};

class TTextElem : public TPageElem {
public:
    const ReportControl* control() const override { return m_control; }
    const ReportControl* m_control = nullptr;
    QVariant value;
    float right = 0;
    QString text;
};

class TGraphicElem : public TPageElem {
public:
    QRectF rect; // inches
};

class TShapeElem : public TGraphicElem {
public:
    const ReportControl* control() const override { return m_control; }
    const ReportControl* m_control = nullptr;
    ShapeKind shape = ShapeKind::HorizontalLine;
};

enum class TabAlignment { Left, Right, Centre };

struct TTab {
    const ReportControl* control = nullptr;
    TabAlignment alignment = TabAlignment::Left;
    int position = 0; // pixels
    static TTab fromControl(const ReportControl& c);
};

// Tab stops in ascending position, at most one per position.
class TTabs {
public:
    // Adds the control's tab unless a tab already stands at its position.
    void add(const ReportControl& c);
    int count() const { return int(m_tabs.size()); }
    const TTab& at(int i) const { return m_tabs[i]; }
    bool isEmpty() const { return m_tabs.empty(); }
    // The index of the control's tab from `from` on, or -1.
    int indexOf(const ReportControl* control, int from = 0) const;

private:
    std::vector<TTab> m_tabs;
};

class TLayoutLine {
public:
    double top = 0;
    double height = 0;
    bool hasGraphic = false;
    std::vector<std::unique_ptr<TPageElem>> elements; // ascending left
    int textCount() const;
    const TTextElem* firstText() const;
};

class TLayoutBand {
public:
    const Band* band = nullptr;                      // the band the elements were printed on
    std::vector<std::unique_ptr<TLayoutLine>> lines; // ascending top
    std::vector<std::shared_ptr<TTabs>> tabs;        // one per line (shared between alike lines)
    double height = 0;
    bool isEmpty() const { return lines.empty(); }
};

class TPageLayout {
public:
    // Lines closer than this (inches) are one line.
    static constexpr double LineTolerance = 0.025;

    TPageLayout(const Report* report, int lastPage, int firstPage, bool headerFooterSeparate,
                QFont font);
    void add(std::unique_ptr<TPageElem> element, double top);
    void newPage();
    void finishPage();
    int bandCount() const { return int(m_bands.size()); }
    TLayoutBand* band(int index) const;
    int totalLines() const;
    int pagesProcessed() const { return m_pageCount; }
    TLayoutBand* headerBand() const { return m_header.get(); }
    TLayoutBand* footerBand() const { return m_footer.get(); }
    const QFont& font() const { return m_font; }
    const Report* report() const { return m_report; }

private:
    void addToBand(TLayoutBand& band, std::unique_ptr<TPageElem> element, double top);
    void buildTabs(TLayoutBand& band);

    const Report* m_report;
    int m_lastPage;
    int m_firstPage;
    bool m_headerFooterSeparate;
    QFont m_font;
    int m_pageCount = 0;
    std::vector<std::unique_ptr<TLayoutBand>> m_bands;
    std::unique_ptr<TLayoutBand> m_header;
    std::unique_ptr<TLayoutBand> m_footer;
    const ReportControl* m_lastControl = nullptr;
};

} // namespace orvel::report
