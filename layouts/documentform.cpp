/*
 * Turns a page layout and a filled document into a printable report, and renders stored values as
 * text. The constructor moves the document into a shared state, gives the report one row per line
 * that holds just the line's index, and places the layout's elements on the bands. Field controls
 * carry a function that finds the current line by that index, picks the record the entry names and
 * formats the value, so their text is made while the report runs. Two band callbacks then settle
 * what the footer shows and how high the line below becomes.
 */
#include "layouts/documentform.h"

#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/numbermask.h"

#include <QImage>
#include <cmath>

namespace orvel::layouts {

namespace {

bool isBlank(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The sign is taken off before formatting and the symbol goes inside the parentheses: -5 with "$"
// in front gives "($", the formatted 5 and ")".
QString moneyText(const FormDocument& doc, Currency amount) {
    const bool negative = amount < Currency();
    const QString number = formatAmount(negative ? -amount : amount);
    const QString shown =
        doc.symbolAfter ? number + doc.currencySymbol : doc.currencySymbol + number;
    return negative ? QLatin1Char('(') + shown + QLatin1Char(')') : shown;
}

// Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. Text that is
// no number prints as stored.
QString generalNumber(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

} // namespace

// Currencies 1 to 4 take their own configured sign and print without a symbol when it is empty;
// the "$" fallback serves only numbers below 1.
QString partnerCurrencySymbol(const FormValues& control, int currency) {
    const QString symbol =
        currency >= 1 && currency <= 4
            ? control.value(QStringLiteral("ctrl_curr%1_sign").arg(currency)).toString().trimmed()
            : currencySymbol(0);
    if (currency < 1 && symbol.isEmpty())
        return QStringLiteral("$"); // the home symbol when none is configured
    return symbol;
}

QString formText(const FormDocument& doc, const FormEntry& entry, const QVariant& value) {
    // Without this test a NULL quantity or list price would convert to 0 and print as a number
    // instead of nothing.
    if (isBlank(value))
        return {};
    switch (entry.format) {
    case FormFormat::Text:
        return value.toString();
    case FormFormat::Money:
        // A value that cannot be read as an amount prints as stored, so one bad column does not
        // stop the document.
        try {
            return moneyText(doc, Currency::fromVariant(value));
        } catch (const MoneyError&) {
            return value.toString();
        }
    case FormFormat::Quantity:
        return formatNumberMask(doc.quantityDecimals == 3 ? QStringLiteral("###,###,##0.000")
                                                          : QStringLiteral("###,###,##0.00"),
                                value.toDouble());
    case FormFormat::ListPrice:
        return formatNumberMask(QStringLiteral("###,##0.000"), value.toDouble());
    case FormFormat::Number:
        return generalNumber(value);
    case FormFormat::Date: {
        const QDate d =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.isValid() ? formatDate(d, doc.dateFormat) : value.toString();
    }
    case FormFormat::Flag:
        return value.toBool() || value.toInt() != 0 ? QStringLiteral("X") : QString();
    }
    return value.toString();
}

// The report's callbacks hold their own shared pointer to this state, so the document lives as
// long as the last of them.
struct DocumentForm::State {
    FormDocument doc;
    const FormLine* line(const report::EvalContext& ctx) const {
        if (!ctx.row)
            return nullptr;
        // The row holds an index into doc.lines, not a stored line number. An index outside the
        // list gives no line, and line and product fields then print blank.
        const int i = ctx.row->value(QStringLiteral("_line")).toInt();
        return i >= 0 && i < int(doc.lines.size()) ? &doc.lines[std::size_t(i)] : nullptr;
    }
    QVariant value(const FormEntry& e, const FormLine* l) const {
        const QString key = e.column.toLower();
        switch (e.record) {
        case FormRecord::Header:
            return doc.header.value(key);
        case FormRecord::Line:
            return l ? l->values.value(key) : QVariant();
        case FormRecord::Product:
            return l ? l->product.value(key) : QVariant();
        case FormRecord::Client:
            return doc.client.value(key);
        case FormRecord::ShipTo:
            return doc.shipTo.value(key);
        case FormRecord::Salesrep:
            return doc.salesrep.value(key);
        case FormRecord::Company:
            return doc.company.value(key);
        case FormRecord::Control:
            return doc.control.value(key);
        case FormRecord::Supplier:
            return doc.supplier.value(key);
        case FormRecord::Layout:
            return doc.layout.value(key);
        case FormRecord::Page:
            break;
        }
        return {};
    }
};

// Members are destroyed in reverse order of declaration, so the report goes before the row source
// it points to.
DocumentForm::~DocumentForm() = default;

const FormDocument& DocumentForm::document() const {
    return m_state->doc;
}

DocumentForm::DocumentForm(const Layout& layout, const FormCatalogue& catalogue,
                           FormDocument document, const QString& reportName)
    : m_state(std::make_shared<State>()),
      m_rows(std::make_unique<report::ListRowSource>(QStringList{QStringLiteral("_line")})),
      m_report(std::make_unique<report::Report>(reportName)) {
    using namespace report;
    // From here on the document must be read through m_state: the parameter has been moved from.
    m_state->doc = std::move(document);
    for (std::size_t i = 0; i < m_state->doc.lines.size(); ++i)
        m_rows->addRow({int(i)});

    Report& r = *m_report;
    r.source = m_rows.get();
    r.printIfEmpty = true; // a document without lines still prints its header and totals
    const LayoutPage& page = layout.page;
    const double w = page.width > 0 ? page.width : 8.5;
    const double l = page.length > 0 ? page.length : 11;
    if (page.landscape()) {
        r.page.orientation = QPageLayout::Landscape;
        // The size is given upright and the orientation turns it: a landscape page of 11 by 8.5
        // inches is passed as 8.5 by 11.
        r.page.pageSize = QPageSize(QSizeF(std::min(w, l), std::max(w, l)), QPageSize::Inch,
                                    QString(), QPageSize::ExactMatch);
    } else {
        r.page.orientation = QPageLayout::Portrait;
        r.page.pageSize =
            QPageSize(QSizeF(w, l), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    }
    r.page.margins = QMarginsF(0, 0, 0, 0); // elements are placed from the paper's edges

    Band& header =
        r.addBand(BandType::PageHeader, QStringLiteral("Header_band"), page.header * PixelsPerInch);
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("Detail_band"), FormDetailHeight);
    Band& below = detail.addChild(QStringLiteral("DetailChildBand"), FormLineBelowHeight);
    Band& footer =
        r.addBand(BandType::PageFooter, QStringLiteral("Footer_band"), page.footer * PixelsPerInch);
    below.enabled = false;

    std::shared_ptr<State> state = m_state;
    std::vector<ReportControl*> lastPageOnly;
    std::vector<ReportControl*> growing; // texts of the line below that grow with their lines
    const QImage picture = layout.picturePath.isEmpty() ? QImage() : QImage(layout.picturePath);
    ReportControl* description = nullptr; // one line description: a later row moves it
    int counter = 0;
    for (const LayoutElement& e : layout.elements) {
        const QString name = QStringLiteral("Element%1").arg(++counter);
        const double left = e.left * PixelsPerInch;
        if (e.kind == ElementKind::Picture) {
            if (picture.isNull())
                continue; // a picture that cannot be read is left out; the document prints
            // Pictures go on the header band whatever their section. Only the position is scaled
            // from inches; the size is the image's own pixel count.
            header.addPicture(
                name, picture,
                QRectF(left, e.top * PixelsPerInch, picture.width(), picture.height()));
            continue;
        }
        std::optional<FormEntry> entry;
        if (e.kind == ElementKind::Field)
            entry = catalogue(e.field);
        Band* band = e.section == Section::Header   ? &header
                     : e.section == Section::Detail ? &detail
                                                    : &footer;
        // Detail elements ignore the top the layout gives them and start at the top of their band.
        double top = e.section == Section::Detail ? 0 : e.top * PixelsPerInch;
        // Serial numbers move to the line below from any section. A long text moves only when it
        // sits in the detail section and the page does not ask for it on the detail line.
        if (entry && (entry->serialList ||
                      (entry->longText && !page.longDescriptionOnDetailLine && band == &detail))) {
            band = &below;
            below.enabled = true;
            if (entry->serialList)
                top = 2;
        }
        const bool right = entry && entry->rightAligned;
        const auto [font, height, width] = elementBox(r.font, e, entry.has_value(), right, 30);
        const QRectF geometry(left, top, width, height);
        ReportControl* c = nullptr;
        if (!entry) {
            // The lookup uses the trimmed text. A replacement wins even when it is empty, which
            // blanks the caption; a text without one prints untrimmed.
            c = &band->addLabel(name, m_state->doc.captions.value(e.text.trimmed(), e.text),
                                geometry);
        } else if (entry->record == FormRecord::Page) {
            c = &band->addSystemData(name, SystemDataKind::PageNumber, geometry, QString(),
                                     right ? Qt::AlignRight : Qt::AlignLeft);
        } else {
            const bool isDescription =
                band == &detail && entry->record == FormRecord::Line &&
                entry->column.compare(QLatin1String("Fadet_desc1"), Qt::CaseInsensitive) == 0;
            // A second description gets no control of its own: the first one takes over its place
            // and font, so the text is not printed twice.
            if (isDescription && description) {
                description->geometry = geometry;
                description->font = font;
                continue;
            }
            c = &band->addField(name, QString(), geometry, QString(),
                                right ? Qt::AlignRight : Qt::AlignLeft);
            // The function outlives this pass of the loop and therefore keeps its own copy of the
            // entry.
            const FormEntry en = *entry;
            c->function = [state, en](const EvalContext& ctx) -> QVariant {
                const FormLine* line = state->line(ctx);
                if (line &&
                    ((en.blankOnComment && line->comment) || (en.blankOnCore && line->core)))
                    return QString();
                if (en.serialList)
                    return line ? line->serials.join(QLatin1Char('\n')) : QString();
                return formText(state->doc, en, state->value(en, line));
            };
            if (isDescription)
                description = c;
            // The flag counts only in the footer; a total placed on another band is not held back.
            if (en.lastPageOnly && band == &footer)
                lastPageOnly.push_back(c);
            if ((en.serialList || en.longText) && band == &below)
                growing.push_back(c);
        }
        c->font = font;
    }

    // The totals print in the footer of the last page only.
    footer.beforePrint = [lastPageOnly](Band&, const EvalContext& ctx) {
        for (ReportControl* c : lastPageOnly)
            c->enabled = ctx.lastPage;
        return true;
    };
    // The line below prints for a line that asks for it, as high as its longest text.
    below.beforePrint = [state, growing](Band& band, const EvalContext& ctx) {
        const FormLine* line = state->line(ctx);
        if (!line || !line->lineBelow)
            return false;
        // Each line starts again from the minimum, so a tall one does not stretch the next.
        double height = FormLineBelowHeight;
        for (ReportControl* c : growing) {
            const QVariant v = c->function(ctx);
            // Line breaks are counted, wrapping is not. Three serial numbers at 10 points take
            // ceil(10 * 96 / 72 * 1.25) = 17 each, 51 together, and with their top of 2 the band
            // becomes 53 high. A single one gives 2 + 17 = 19, the minimum.
            const int lines = std::max<qsizetype>(1, v.toString().count(QLatin1Char('\n')) + 1);
            const double lineHeight =
                std::ceil(c->effectiveFont().pointSizeF() * 96.0 / 72.0 * 1.25);
            c->geometry.setHeight(lines * lineHeight);
            height = std::max(height, c->geometry.top() + lines * lineHeight);
        }
        band.height = height;
        return true;
    };
}

} // namespace orvel::layouts
