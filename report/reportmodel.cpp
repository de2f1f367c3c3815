/*
 * Builds the object tree of a report: the report owns its bands and each band its controls, while
 * plain pointers lead back up from control to band to report. The add methods return references,
 * so a caller sets further properties after adding. Lookups scan in the order of adding and give
 * the first match or null. The column arithmetic turns paper inches into the pixels that control
 * geometry uses.
 */
#include "report/reportmodel.h"

#include <algorithm>
#include <cmath>

namespace orvel::report {

QFont ReportControl::effectiveFont() const {
    if (font)
        return *font;
    if (parent && parent->report())
        return parent->report()->font;
    return QFont();
}

// The vector holds a pointer to the control, not the control itself, so the returned reference
// stays valid while more are added. effectiveFont() follows the parent set here up to the report.
ReportControl& Band::add(ControlKind kind, const QString& name, QRectF geometry) {
    auto c = std::make_unique<ReportControl>();
    c->kind = kind;
    c->name = name;
    c->geometry = geometry;
    c->parent = this;
    controls.push_back(std::move(c));
    return *controls.back();
}

ReportControl& Band::addLabel(const QString& name, const QString& caption, QRectF geometry,
                              Qt::Alignment align) {
    ReportControl& c = add(ControlKind::Label, name, geometry);
    c.caption = caption;
    c.alignment = align;
    return c;
}

ReportControl& Band::addField(const QString& name, const QString& field, QRectF geometry,
                              const QString& mask, Qt::Alignment align) {
    ReportControl& c = add(ControlKind::DataField, name, geometry);
    c.field = field;
    c.mask = mask;
    c.alignment = align;
    return c;
}

ReportControl& Band::addExpression(const QString& name, QRectF geometry, Aggregate aggregate,
                                   const QString& field, const QString& mask, Qt::Alignment align) {
    ReportControl& c = add(ControlKind::Expression, name, geometry);
    c.aggregate = aggregate;
    c.field = field;
    c.mask = mask;
    c.alignment = align;
    return c;
}

ReportControl& Band::addSystemData(const QString& name, SystemDataKind kind, QRectF geometry,
                                   const QString& text, Qt::Alignment align) {
    ReportControl& c = add(ControlKind::SystemData, name, geometry);
    c.systemData = kind;
    c.text = text;
    c.alignment = align;
    return c;
}

ReportControl& Band::addShape(const QString& name, ShapeKind shape, QRectF geometry,
                              double penWidth) {
    ReportControl& c = add(ControlKind::Shape, name, geometry);
    c.shape = shape;
    c.penWidth = penWidth;
    return c;
}

ReportControl& Band::addPicture(const QString& name, const QImage& picture, QRectF geometry) {
    ReportControl& c = add(ControlKind::Picture, name, geometry);
    c.picture = picture;
    return c;
}

ReportControl& Band::addRichText(const QString& name, const QString& field, QRectF geometry) {
    ReportControl& c = add(ControlKind::RichText, name, geometry);
    c.field = field;
    return c;
}

// The report owns the child band and lists it among its own; this band keeps a plain pointer. A
// second call points `child` at the new band and leaves the earlier one in the list.
Band& Band::addChild(const QString& childName, double childHeight) {
    Band& c = m_report->addBand(BandType::Child, childName, childHeight);
    child = &c;
    return c;
}

ReportControl* Band::control(const QString& controlName) const {
    for (const auto& c : controls)
        if (c->name.compare(controlName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

QSizeF PageSetup::paperInches() const {
    QSizeF s = pageSize.size(QPageSize::Inch);
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

// Fewer than one column counts as one, which keeps the divisor above zero. Letter portrait with
// 0.5 inch margins, three columns and a space of 12 gives 816 - 96 - 24 = 696, so 232 pixels each.
int Report::columnWidthPixels() const {
    const int n = std::max(1, columns);
    const double width = page.paperInches().width() * PixelsPerInch -
                         (page.margins.left() + page.margins.right()) * PixelsPerInch -
                         (n - 1) * columnSpace;
    return int(std::lround(width / n));
}

// Steps by the rounded width: with columns of 232 and a space of 12, column 2 starts at 488.
double Report::columnLeftPixels(int column) const {
    return column * (columnWidthPixels() + columnSpace);
}

Report::Report(QString reportName) : name(std::move(reportName)) {
    // Layouts name Arial; the metric-compatible Liberation Sans stands in for it.
    font = QFont(QStringLiteral("Arial"), 10);
}

Band& Report::addBand(BandType type, const QString& bandName, double height) {
    m_bands.push_back(std::make_unique<Band>(this, type, bandName, height));
    return *m_bands.back();
}

Band& Report::addGroup(const QString& groupName, const QString& field, double headerHeight,
                       double footerHeight) {
    // This reference survives the second addBand() because bands are held by pointer. A group
    // named City gets the footer CityFooter.
    Band& header = addBand(BandType::GroupHeader, groupName, headerHeight);
    header.groupField = field;
    header.groupFooter =
        &addBand(BandType::GroupFooter, groupName + QStringLiteral("Footer"), footerHeight);
    return header;
}

Band* Report::band(BandType type) const {
    for (const auto& b : m_bands)
        if (b->type == type)
            return b.get();
    return nullptr;
}

Band* Report::band(const QString& bandName) const {
    for (const auto& b : m_bands)
        if (b->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return b.get();
    return nullptr;
}

// The pointers are borrowed from the bands, in band order and then control order; later additions
// do not appear in the list.
std::vector<ReportControl*> Report::controls() const {
    std::vector<ReportControl*> all;
    for (const auto& b : m_bands)
        for (const auto& c : b->controls)
            all.push_back(c.get());
    return all;
}

// When a name repeats across bands, the band added first wins.
ReportControl* Report::control(const QString& controlName) const {
    for (const auto& b : m_bands)
        if (ReportControl* c = b->control(controlName))
            return c;
    return nullptr;
}

} // namespace orvel::report
