/*
 * Turns a set of records into printed labels. LabelPlaces wraps the record source and presents one
 * row per label place, adding blank places in front and repeating or skipping records by their
 * count. LabelSheet is a report whose detail band is a single label, with those places as its
 * source. Its controls are added once, and their callbacks look up m_places while printing, so
 * prepare() has to come before each run to set the geometry, apply the design and build new
 * places.
 */
#include "layouts/labelsheet.h"

#include <algorithm>

namespace orvel::layouts {

LabelPlaces::LabelPlaces(report::RowSource& rows, int start, Count count)
    : m_rows(rows), m_start(std::max(1, start)), m_count(std::move(count)) {}

// Ends either on a record with m_repeat above 0 or at the end of the rows; next() relies on this
// when it counts down.
void LabelPlaces::skipEmptyRecords() {
    m_repeat = 0;
    while (!m_rows.eof()) {
        m_repeat = m_count ? m_count(m_rows) : 1;
        if (m_repeat > 0)
            return;
        m_rows.next();
    }
}

// The source already stands on its first printable record while the blanks are counted off. With
// start 4 and counts of 2 for A and 1 for B, the places are three blanks, A, A, B.
void LabelPlaces::first() {
    m_rows.first();
    skipEmptyRecords();
    m_blanks = m_start - 1;
}

void LabelPlaces::next() {
    if (m_blanks > 0) {
        --m_blanks;
        return;
    }
    if (m_rows.eof())
        return;
    if (--m_repeat > 0)
        return;
    m_rows.next();
    skipEmptyRecords();
}

bool LabelPlaces::eof() const {
    return m_rows.eof();
}

QVariant LabelPlaces::value(const QString& field) const {
    return blank() ? QVariant() : m_rows.value(field);
}

LabelSheet::LabelSheet(const QString& name, double bottomMargin) : m_report(name) {
    m_report.page.pageSize = QPageSize(QPageSize::Letter);
    m_report.page.orientation = QPageLayout::Portrait;
    m_report.page.margins = QMarginsF(1, 1, 1, bottomMargin);
    m_label = &m_report.addBand(report::BandType::Detail, QStringLiteral("QRLoopBand1"), 96);
}

// The callback captures this, as do those of the computed texts and the barcode, so a LabelSheet
// must stay at one address once controls are added.
report::ReportControl& LabelSheet::dress(report::ReportControl& c) {
    c.printIf = [this](const report::EvalContext&) { return m_places && !m_places->blank(); };
    return c;
}

report::ReportControl& LabelSheet::addText(const QString& name, const QString& field,
                                           const QString& mask, Qt::Alignment align) {
    // The 100 by 16 rectangle is provisional: prepare() replaces it with the geometry of the
    // printed design element of the same name.
    return dress(m_label->addField(name, field, QRectF(0, 0, 100, 16), mask, align));
}

report::ReportControl& LabelSheet::addText(const QString& name, Value value, const QString& mask,
                                           Qt::Alignment align) {
    report::ReportControl& c =
        m_label->addField(name, QString(), QRectF(0, 0, 100, 16), mask, align);
    c.function = [this, value = std::move(value)](const report::EvalContext&) {
        return m_places ? value(m_places->record()) : QVariant();
    };
    return dress(c);
}

void LabelSheet::setBarcode(const QString& name, Upc upc, Value product) {
    m_upc = std::move(upc);
    m_product = std::move(product);
    m_picture = &m_label->addPicture(name, QImage(), QRectF(0, 0, 113, 58));
    m_picture->drawing =
        [this](const report::EvalContext&) -> std::shared_ptr<const report::ItemDrawing> {
        if (!m_places || m_places->blank() || !m_upc)
            return nullptr;
        const QString code = m_upc(m_places->record());
        std::shared_ptr<const report::ItemDrawing> drawing = m_barcodes.forUpc(code);
        // An empty code is an accepted case and is not listed. The duplicate search is needed
        // because the drawing is requested per label, so a record printed three times would
        // otherwise appear three times.
        if (!drawing && !code.trimmed().isEmpty()) {
            const WithoutBarcode label{
                m_product ? m_product(m_places->record()).toString().trimmed() : QString(),
                code.trimmed()};
            const bool listed = std::any_of(
                m_withoutBarcode.cbegin(), m_withoutBarcode.cend(), [&](const WithoutBarcode& w) {
                    return w.product == label.product && w.code == label.code;
                });
            if (!listed)
                m_withoutBarcode << label;
        }
        return drawing;
    };
}

void LabelSheet::prepare(const LabelFormat& format, report::RowSource& rows, int start,
                         LabelPlaces::Count count) {
    const SheetGeometry g = sheetGeometry(format.sheet);
    m_report.page.pageSize = QPageSize(QPageSize::Letter);
    m_report.page.orientation = QPageLayout::Portrait;
    m_report.page.margins =
        QMarginsF(g.left / report::PixelsPerInch, g.top / report::PixelsPerInch,
                  g.right / report::PixelsPerInch, m_report.page.margins.bottom());
    m_report.columns = g.columns;
    m_report.columnSpace = g.columnSpace;
    m_label->height = g.labelHeight;
    for (const auto& c : m_label->controls) {
        const LabelElement* e = format.element(c->name);
        // A control without a design element of its name prints with the geometry and font it
        // already has.
        if (!e) {
            c->enabled = true;
            continue;
        }
        c->enabled = e->printed();
        if (!c->enabled)
            continue;
        if (c.get() == m_picture) {
            c->geometry = e->geometry;
        } else {
            c->geometry = QRectF(e->geometry);
            c->font = e->font;
            c->color = e->color;
        }
    }
    m_withoutBarcode.clear();
    m_places = std::make_unique<LabelPlaces>(rows, start, std::move(count));
    // The assignment above destroys the previous LabelPlaces, so the report has to be pointed at
    // the new one. It refers to rows without owning them, and they must outlive the run.
    m_report.source = m_places.get();
}

} // namespace orvel::layouts
