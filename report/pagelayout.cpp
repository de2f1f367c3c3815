/*
 * Regroups the elements printed on one page into bands, lines and columns. For each page the
 * caller runs newPage, then add for every element, then finishPage, which works out the tab stops
 * once the lines are complete. Body bands live only until the next newPage, so a page must be read
 * before that call. When headers and footers are kept apart, they are gathered on the first page
 * into two bands that outlast the pages.
 */
#include "report/pagelayout.h"

#include <algorithm>

namespace orvel::report {

TTab TTab::fromControl(const ReportControl& c) {
    TTab t;
    t.control = &c;
    const int left = qRound(c.geometry.x());
    const int width = qRound(c.geometry.width());
    // The stop stands at the edge or middle the text is aligned to. A control at x 100 with width
    // 51 gives 151 when right-aligned, 125 when centred (integer division) and 100 otherwise.
    if (c.alignment & Qt::AlignRight) {
        t.alignment = TabAlignment::Right;
        t.position = left + width;
    } else if (c.alignment & Qt::AlignHCenter) {
        t.alignment = TabAlignment::Centre;
        t.position = left + width / 2;
    } else {
        t.alignment = TabAlignment::Left;
        t.position = left;
    }
    return t;
}

// The first control to claim a position keeps it. A later one at the same position gets no tab, so
// indexOf returns -1 for it.
void TTabs::add(const ReportControl& c) {
    const TTab t = TTab::fromControl(c);
    auto it = std::lower_bound(m_tabs.begin(), m_tabs.end(), t.position,
                               [](const TTab& a, int pos) { return a.position < pos; });
    if (it != m_tabs.end() && it->position == t.position)
        return;
    m_tabs.insert(it, t);
}

int TTabs::indexOf(const ReportControl* control, int from) const {
    for (int i = std::max(0, from); i < count(); ++i)
        if (m_tabs[i].control == control)
            return i;
    return -1;
}

int TLayoutLine::textCount() const {
    return int(std::count_if(elements.begin(), elements.end(), [](const auto& e) {
        return dynamic_cast<const TTextElem*>(e.get()) != nullptr;
    }));
}

// Elements are kept in ascending `left`, so this is the leftmost text of the line, or null when
// the line holds only graphics.
const TTextElem* TLayoutLine::firstText() const {
    for (const auto& e : elements)
        if (auto t = dynamic_cast<const TTextElem*>(e.get()))
            return t;
    return nullptr;
}

TPageLayout::TPageLayout(const Report* report, int lastPage, int firstPage,
                         bool headerFooterSeparate, QFont font)
    : m_report(report), m_lastPage(lastPage), m_firstPage(firstPage),
      m_headerFooterSeparate(headerFooterSeparate), m_font(std::move(font)) {
    // Without separation both stay null, and headerBand and footerBand return null.
    if (m_headerFooterSeparate) {
        m_header = std::make_unique<TLayoutBand>();
        m_footer = std::make_unique<TLayoutBand>();
    }
}

TLayoutBand* TPageLayout::band(int index) const {
    if (index < 0 || index >= bandCount())
        return nullptr;
    return m_bands[index].get();
}

// Counts the current page's body bands only; lines in the separate header and footer are left out.
int TPageLayout::totalLines() const {
    int n = 0;
    for (const auto& b : m_bands)
        n += int(b->lines.size());
    return n;
}

// Destroys the previous page's bands, so pointers obtained from band() end here. Forgetting the
// last control makes the first element of the new page open a band.
void TPageLayout::newPage() {
    m_bands.clear();
    m_lastControl = nullptr;
    ++m_pageCount;
}

void TPageLayout::add(std::unique_ptr<TPageElem> element, double top) {
    const ReportControl* c = element->control();
    const Band* parent = c ? c->parent : nullptr;
    if (m_headerFooterSeparate && parent &&
        (parent->type == BandType::PageHeader || parent->type == BandType::PageFooter)) {
        // Headers and footers go to the document's own header and footer, taken once.
        if (m_pageCount == 1) {
            TLayoutBand& target = parent->type == BandType::PageHeader ? *m_header : *m_footer;
            if (!target.band)
                target.band = parent;
            addToBand(target, std::move(element), top);
        }
        // On later pages the element is dropped. m_lastControl is left alone, so a header element
        // does not break the run of body elements around it.
        return;
    }
    // A new layout band starts when the parent band changes. Consecutive printings of the same
    // Band, such as repeated detail rows, therefore gather in one layout band as further lines.
    const Band* lastParent = m_lastControl ? m_lastControl->parent : nullptr;
    if (!m_lastControl || parent != lastParent ||
        (parent && lastParent && parent->type != lastParent->type) || m_bands.empty()) {
        m_bands.push_back(std::make_unique<TLayoutBand>());
        m_bands.back()->band = parent;
    }
    m_lastControl = c;
    addToBand(*m_bands.back(), std::move(element), top);
}

void TPageLayout::addToBand(TLayoutBand& band, std::unique_ptr<TPageElem> element, double top) {
    auto& lines = band.lines;
    // From the bottom, pass every line that does not lie above top - tolerance.
    int k = int(lines.size()) - 1;
    // Stops at the last line clearly above `top`, so the candidate is the first line that could
    // match. With lines at 1.00 and 1.20, an element at 1.02 joins the first (0.02 apart), while
    // one at 1.10 gets a new line between them.
    while (k >= 0 && !(lines[k]->top + LineTolerance < top))
        --k;
    const int candidate = k + 1;
    TLayoutLine* line = nullptr;
    if (candidate < int(lines.size()) && lines[candidate]->top - top <= LineTolerance) {
        line = lines[candidate].get();
    } else {
        auto fresh = std::make_unique<TLayoutLine>();
        fresh->top = top;
        line = fresh.get();
        lines.insert(lines.begin() + candidate, std::move(fresh));
    }
    // Goes after the last element further left, which keeps the order ascending; at an equal
    // `left` the newcomer comes first.
    auto& elems = line->elements;
    auto pos = elems.begin();
    for (auto it = elems.begin(); it != elems.end(); ++it)
        if ((*it)->left < element->left)
            pos = it + 1;
    // Height and type are read before the element is moved into the line, since the pointer is
    // empty afterwards.
    line->height = std::max(line->height, element->height);
    if (dynamic_cast<TGraphicElem*>(element.get()))
        line->hasGraphic = true;
    elems.insert(pos, std::move(element));
    double bottom = 0;
    for (const auto& l : lines)
        bottom = std::max(bottom, l->top + l->height);
    // Measured from the top of the first line, not from the page edge; an element was just
    // inserted, so `lines` cannot be empty here.
    band.height = bottom - lines.front()->top;
}

void TPageLayout::buildTabs(TLayoutBand& band) {
    band.tabs.clear();
    for (std::size_t i = 0; i < band.lines.size(); ++i) {
        const TLayoutLine& line = *band.lines[i];
        // A line with the same controls in the same order as the one above shares its tab set, so
        // repeated rows keep identical columns. An empty set is not shared but built afresh.
        if (i > 0 && !band.tabs[i - 1]->isEmpty()) {
            const TLayoutLine& prev = *band.lines[i - 1];
            bool same = prev.elements.size() == line.elements.size();
            for (std::size_t e = 0; same && e < line.elements.size(); ++e)
                same = prev.elements[e]->control() == line.elements[e]->control();
            if (same) {
                band.tabs.push_back(band.tabs[i - 1]);
                continue;
            }
        }
        auto tabs = std::make_shared<TTabs>();
        if (const TTextElem* first = line.firstText()) {
            // Printed texts are added first, so they win a position over an unprinted control of
            // the row.
            for (const auto& e : line.elements)
                if (auto t = dynamic_cast<const TTextElem*>(e.get()); t && t->control())
                    tabs->add(*t->control());
            // Labels of the same row that printed nothing still make their columns.
            const Band* parent = line.elements.front()->control()
                                     ? line.elements.front()->control()->parent
                                     : nullptr;
            if (!band.lines.front()->elements.empty() &&
                band.lines.front()->elements.front()->control())
                parent = band.lines.front()->elements.front()->control()->parent;
            if (parent && first->control()) {
                const double rowTop = first->control()->geometry.y();
                // Adding 1 to both sides is needed because qFuzzyCompare does not work against
                // zero, and a row may stand at y 0.
                for (const auto& c : parent->controls)
                    if (c->isText() && c->enabled && qFuzzyCompare(c->geometry.y() + 1, rowTop + 1))
                        tabs->add(*c);
            }
        }
        band.tabs.push_back(std::move(tabs));
    }
}

void TPageLayout::finishPage() {
    // Header and footer tabs are built once, on the first exported page.
    const bool firstExported = m_pageCount == m_firstPage;
    if (firstExported && m_headerFooterSeparate)
        buildTabs(*m_header);
    for (auto& b : m_bands)
        buildTabs(*b);
    if (firstExported && m_headerFooterSeparate)
        buildTabs(*m_footer);
}

} // namespace orvel::report
