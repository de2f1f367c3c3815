/*
 * Turns the pages of a cheque run into a printable report, with one row and one page-high band for
 * each page. The constructor does the work: it picks the pages in the supplier range, builds the
 * stub lines of each, then places the layout's elements as labels or as fields whose functions
 * look up their value when the report is rendered. These functions share the page list through
 * State and find their page by the index in the current row. The pages point into the plan's
 * cheques, so the plan must stay alive and unchanged until rendering is over.
 */
#include "payables/chequereport.h"

#include "report/reportlayout.h"

#include <cmath>

namespace orvel::payables {

namespace {

using report::EvalContext;
using report::PixelsPerInch;

// One stub line of a page: a leading line (the details line or an empty one) or an invoice.
struct StubLine {
    // Null on a leading line; otherwise it points into the lines of the page's cheque.
    const ChequeLine* invoice = nullptr;
    bool details = false;
};

struct PrintedPage {
    const Cheque* cheque = nullptr;
    QString number;
    bool continuation = false;
    std::vector<StubLine> lines;
};

// Invoice amounts, discounts, net amounts, the cheque number and the cheque amount align right.
bool rightAlignedChequeEntry(int n) {
    return n == 11 || n == 12 || n == 13 || n == 14 || n == 15 || n == 17;
}

// Entries of the page row that a stub shows on its details line only.
bool detailsLineEntry(int n) {
    return n == 1 || n == 2 || n == 7 || n == 15 || n == 16 || n == 17;
}

QVariant money(Currency amount) {
    return QVariant::fromValue(amount);
}

// Entries the switch does not list, such as the line entries 9 to 14, come back as an empty value.
QVariant pageValue(const PrintedPage& page, int n) {
    const Cheque& c = *page.cheque;
    switch (n) {
    case 1:
        return c.supplier;
    case 2:
        return c.name;
    case 3:
        return c.address1;
    case 4:
        return c.address2;
    case 5:
        return c.city;
    case 6:
        return c.province;
    case 7:
        return c.country;
    case 8:
        return c.postalCode;
    case 15:
        return page.number;
    case 16:
        return c.date;
    case 17:
        // An empty text rather than 0, so that the cheque of a continuation page carries no figure
        // at all.
        return page.continuation ? QVariant(QString()) : money(c.amount);
    default:
        return {};
    }
}

QVariant lineValue(const PrintedPage& page, const StubLine& line, int n) {
    // Answered before the invoice is looked at, because a leading line has no invoice and must
    // still give the words.
    if (n == 18)
        return page.continuation ? NotNegotiable : page.cheque->words;
    if (!line.invoice)
        return {};
    const ChequeLine& l = *line.invoice;
    switch (n) {
    case 9:
        return l.invoice;
    case 10:
        return l.date;
    case 11:
        return l.dueDate;
    case 12:
        return money(l.amount);
    case 13:
        return money(l.discount);
    case 14:
        return money(l.payment());
    default:
        return {};
    }
}

} // namespace

struct Tap10_qrfrm1::State {
    std::vector<PrintedPage> pages;
    // The row carries only the index of its page. Without a row, or with an index outside the
    // list, the result is null and the fields print empty.
    const PrintedPage* current(const EvalContext& ctx) const {
        if (!ctx.row)
            return nullptr;
        const int i = ctx.row->value(QStringLiteral("_page")).toInt();
        return i >= 0 && i < int(pages.size()) ? &pages[size_t(i)] : nullptr;
    }
};

Tap10_qrfrm1::Tap10_qrfrm1(const layouts::Layout& layout, const ChequePageLayout& sections,
                           const ChequeRunPlan& plan, const ChequePrintOptions& options)
    : m_report(std::make_unique<report::Report>(QStringLiteral("Tap10_qrfrm1"))),
      m_state(std::make_shared<State>()) {
    using namespace report;
    Report& r = *m_report;
    r.font = QFont(QStringLiteral("Arial"), 10);
    const double w = layout.page.width > 0 ? layout.page.width : 8.5;
    const double l = layout.page.length > 0 ? layout.page.length : 11;
    r.page.orientation = layout.page.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The size is given upright, short side first, and the orientation turns it: a landscape page
    // of 14 by 8.5 inches is passed as 8.5 by 14.
    r.page.pageSize =
        layout.page.landscape()
            ? QPageSize(QSizeF(std::min(w, l), std::max(w, l)), QPageSize::Inch, QString(),
                        QPageSize::ExactMatch)
            : QPageSize(QSizeF(w, l), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    r.page.margins = QMarginsF(0, 0, 0, 0);

    // The pages of the suppliers within the range, with their stub lines.
    for (const ChequePage& p : plan.pages) {
        const Cheque& cheque = plan.cheques[size_t(p.cheque)];
        if (!options.fromSupplier.isEmpty() && cheque.supplier < options.fromSupplier)
            continue;
        if (!options.toSupplier.isEmpty() && cheque.supplier > options.toSupplier)
            continue;
        PrintedPage page{&cheque, p.number, p.continuation, {}};
        // Lines count from 1, so a detailsLine of 0, or one above leadingLines, leaves the page
        // without a details line.
        for (int i = 1; i <= sections.leadingLines; ++i)
            page.lines.push_back({nullptr, i == sections.detailsLine});
        for (int i = 0; i < p.invoices; ++i)
            page.lines.push_back({&cheque.lines[size_t(p.firstInvoice + i)], false});
        m_state->pages.push_back(std::move(page));
    }
    m_rows = std::make_unique<ListRowSource>(QStringList{QStringLiteral("_page")});
    for (size_t i = 0; i < m_state->pages.size(); ++i)
        m_rows->addRow({int(i)});
    // The report gets a plain pointer; m_rows owns the rows and has to live as long as the report
    // reads them.
    r.source = m_rows.get();

    // One band a page, as high as the three sections (within the paper).
    const std::array<double, 3> lengths{sections.header, sections.detail, sections.footer};
    const double total = std::min(lengths[0] + lengths[1] + lengths[2], l);
    // One pixel less than the sections together, but at least 1, so that a layout without lengths
    // still gets a band with some height.
    Band& pageBand = r.addBand(BandType::Detail, QStringLiteral("ChequeBand"),
                               std::max(1.0, std::floor(total * PixelsPerInch) - 1));
    pageBand.forceNewPage = true;

    const std::shared_ptr<State> state = m_state;
    const QString company = options.companyName;
    QStringList amountControls;
    int counter = 0;
    const int chequeSection = sections.chequeSection();
    for (const layouts::LayoutElement& e : layout.elements) {
        const int section = e.section == layouts::Section::Header   ? 0
                            : e.section == layouts::Section::Detail ? 1
                                                                    : 2;
        // An element's top counts from its section, a control's from the band: with a header and a
        // detail of 3.5 inches each, footer elements start from 7 inches.
        double sectionTop = 0;
        for (int s = 0; s < section; ++s)
            sectionTop += lengths[size_t(s)];
        const bool field = e.kind == layouts::ElementKind::Field;
        const bool right = field && rightAlignedChequeEntry(e.field);
        const auto [font, height, width] = layouts::elementBox(r.font, e, field, right, 40);
        const Qt::Alignment align = right ? Qt::AlignRight : Qt::AlignLeft;
        const double left = e.left * PixelsPerInch;
        const int n = e.field;
        // Adds one control to the band. A caption becomes a label and drops the value function;
        // amounts are noted by name for the currency masks applied at the end.
        auto place = [&](double top, std::function<QVariant(const EvalContext&)> value,
                         bool amount) {
            const QString name = QStringLiteral("Element%1").arg(++counter);
            ReportControl& c =
                !field ? pageBand.addLabel(name, e.text, QRectF(left, top, width, height), align)
                       : pageBand.addField(name, QString(), QRectF(left, top, width, height),
                                           QString(), align);
            c.font = font;
            if (field)
                c.function = std::move(value);
            if (amount)
                amountControls << name;
        };
        if (chequeSection == 0)
            continue; // a layout without cheque places nothing
        // Any section of kind 0 is handled as a cheque, not just the first one, which
        // chequeSection() finds.
        if (section + 1 == chequeSection || (sections.kinds[size_t(section)] == 0)) {
            // The cheque: the page's values; line fields read the page's first line.
            const double top = (sectionTop + e.top) * PixelsPerInch;
            place(
                top,
                [state, n](const EvalContext& ctx) -> QVariant {
                    const PrintedPage* page = state->current(ctx);
                    if (!page)
                        return {};
                    // On a page with leading lines the first line has no invoice, so 9 to 14 print
                    // empty here while 18 still gives its text.
                    if ((n >= 9 && n <= 14) || n == 18)
                        return page->lines.empty() ? QVariant()
                                                   : lineValue(*page, page->lines.front(), n);
                    return pageValue(*page, n);
                },
                field && (n == 12 || n == 13 || n == 14));
            // The cheque amount is not among amountControls, so the control just added gets its
            // mask here.
            if (field && n == 17)
                pageBand.controls.back()->mask = QStringLiteral("##,###,0.00");
            continue;
        }
        // A stub: one element a line, 1/6 inch apart.
        const int capacity = int(std::floor(lengths[size_t(section)] * 6.0 + 1e-6));
        for (int i = 0; i < capacity; ++i) {
            // The height comes from the line index, not from the element's own top, so the columns
            // of a stub stay level.
            const double top = (sectionTop + i / 6.0) * PixelsPerInch;
            place(
                top,
                [state, n, i, company](const EvalContext& ctx) -> QVariant {
                    const PrintedPage* page = state->current(ctx);
                    if (!page || i >= int(page->lines.size()))
                        return {};
                    const StubLine& line = page->lines[size_t(i)];
                    if (detailsLineEntry(n)) {
                        if (!line.details)
                            return {};
                        // Unlike the cheque itself, the details line of a continuation page shows
                        // the amount as 0.
                        if (n == 17)
                            return money(page->continuation ? Currency() : page->cheque->amount);
                        return pageValue(*page, n);
                    }
                    if ((n >= 9 && n <= 14) || n == 18)
                        return lineValue(*page, line, n);
                    return pageValue(*page, n);
                },
                field && (n == 12 || n == 13 || n == 14 || n == 17));
            if (!field && i > 0)
                break; // a caption prints once, at the stub's top
        }
    }
    // Comes after the loop because the names of the amount controls are complete only then.
    ledger::applyReportCurrency(r, amountControls, options.currencyTarget);
}

Tap10_qrfrm1::~Tap10_qrfrm1() = default;

// True for a run without pages as well as for a range that leaves every page out.
bool Tap10_qrfrm1::nothingToPrint() const {
    return m_state->pages.empty();
}

} // namespace orvel::payables
