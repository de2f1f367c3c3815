/*
 * Turns clients' receivable items into statement lines and builds the report that prints them from
 * a layout. statementLines reads the items of each client, fills the 35 catalogue texts of a line
 * and, once the client's line count is known, adds page numbers and totals. Tar08_qrfrm puts those
 * texts into rows grouped by client and page; its callbacks remember the first line of the current
 * page, from which the footer takes the totals. The lines per page have to be known before the
 * lines are made, because the page breaks follow the numbers stored in them.
 */
#include "receivables/ar08_report.h"

#include "foundation/connection.h"
#include "foundation/periods.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace orvel::receivables {

namespace {

// Catalogue entries printed right-aligned.
bool isRightAlignedEntry(int n) {
    return n >= 20 && n <= 32;
}

QString statementAmountText(Currency amount, const QString& symbol) {
    const QString number = formatAmount(amount);
    if (symbol.isEmpty())
        return number;
    return currencyFormat().placement == 1 ? number + symbol : symbol + number;
}

// Scratch values print in general number format.
QString statementGeneralText(Currency value) {
    return QString::number(value.toDouble(), 'g', 15);
}

std::vector<StatementItem> statementItemsOf(Connection& company, const QString& client,
                                            const QDate& cutOff, bool byDate) {
    // Only the ORDER BY text is inserted, from two fixed strings; the client and the date are
    // bound. Invoice order keeps an invoice's lines together, which statementLines needs to age
    // them from the first one, and Car_seq settles ties.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Car_invoice, Car_ref, Car_date, Car_type, Car_du_date, Car_amount, "
                       "Car_pro_tax, Car_fed_tax, Car_InterestRecord FROM car WHERE Car_client = ? AND Car_date <= ? "
                       "ORDER BY %1")
            .arg(byDate ? QStringLiteral("Car_date, Car_seq")
                        : QStringLiteral("Car_InvSort, Car_invoice, Car_seq")),
        {client, cutOff});
    std::vector<StatementItem> out;
    // Values are matched by position, so the SELECT columns, these indexes and the member order of
    // StatementItem must change together.
    while (q.next())
        out.push_back({client, q.value(0).toString(), q.value(1).toString(), dateOf(q.value(2)),
                       q.value(3).toString(), dateOf(q.value(4)), Currency::fromVariant(q.value(5)),
                       Currency::fromVariant(q.value(6)), Currency::fromVariant(q.value(7)),
                       q.value(8).toInt() != 0});
    return out;
}

struct StatementAddress {
    QString adr1, adr2, city, prov, postal, terr, fax, country;
};

StatementAddress statementAddress(Connection& company, const QString& code) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Cli_adr1, Cli_adr2, Cli_city, Cli_prov, Cli_postal_code, Cli_terr, "
                       "Cli_fax, Cli_country FROM cli WHERE Cli_code = ?"),
        {code});
    // A client without a cli row keeps these empty texts, and its statement still prints.
    StatementAddress r;
    if (q.next())
        r = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
             q.value(6).toString(), q.value(7).toString()};
    return r;
}

} // namespace

QString statementSymbol(const StatementOptions& o) {
    // A conversion takes precedence over the currency filter. Choices 1 to 5 map to symbols[0] to
    // symbols[4], so conversion 0 with printCurrency 3 gives symbols[2].
    const int choice = o.conversion > 0 ? o.conversion : o.printCurrency;
    if (choice <= 0 || choice > 5)
        return {};
    return o.symbols[choice - 1];
}

std::vector<StatementLine> statementLines(Connection& company,
                                          const std::vector<StatementClient>& clients,
                                          const StatementOptions& options, int linesPerPage) {
    linesPerPage = std::max(1, linesPerPage);
    const QDate printDay = options.printDate.date();
    const QString symbol = statementSymbol(options);
    std::vector<StatementLine> out;
    for (const StatementClient& client : clients) {
        const StatementAddress row = statementAddress(company, client.code);
        // Holds the texts common to the client's lines and is copied for each item. Catalogue
        // entry n sits at index n - 1, so the country at index 34 is entry 35.
        StatementLine base;
        base.client = client.code;
        const std::array<QString, 7>& co = options.company;
        for (int i = 0; i < 7; ++i)
            base.fields[i] = co[i];
        base.fields[7] = client.code;
        base.fields[8] = client.name;
        base.fields[9] = row.adr1;
        base.fields[10] = row.adr2;
        base.fields[11] = row.city;
        base.fields[12] = row.prov;
        base.fields[13] = row.postal;
        base.fields[14] = row.terr;
        base.fields[15] = formatDate(printDay, options.dateFormat);
        base.fields[16] = row.fax;
        base.fields[34] = row.country;

        auto convert = [&](Currency a) {
            return options.conversion > 0
                       ? ConvertCurrency(options.rates, options.conversion, client.currency, a)
                       : a;
        };
        const std::vector<StatementItem> items =
            statementItemsOf(company, client.code, printDay, options.byDate);
        // The interest of each item, as the charge pass charges it (in the converted amounts).
        std::vector<Currency> interest(items.size());
        // The assignment happens only after itemInterest returns, so a thrown Error leaves the
        // zero-filled vector in place. The item loop indexes it by position and needs one entry
        // per item.
        try {
            interest = itemInterest(items, printDay, options.ratePercent, convert);
        } catch (const Error&) {
            // A failing computation prints no interest.
        }

        // Slots 0 to 4 collect the aging columns, 5 the balance including interest and 6 the
        // interest alone; each client starts again from zero.
        std::array<Currency, 8> scratch{}; // Curr_1 .. Curr_8 less the page counter
        Currency running;
        QString rememberedInvoice;
        QDate rememberedDate;
        bool remembered = false;
        const std::size_t first = out.size();
        for (const StatementItem& i : items) {
            StatementLine line = base;
            const Currency converted = convert(i.amount);
            running += converted;
            line.converted = converted;
            line.balance = running;
            // Only the last remembered invoice is compared, ignoring case. An invoice 40 days old
            // followed directly by its payment of 10 days ago gives 40 days for both. If another
            // invoice comes between them, as date order allows, the payment ages from its own date
            // and gives 10.
            const bool sameInvoice =
                remembered && i.invoice.compare(rememberedInvoice, Qt::CaseInsensitive) == 0;
            line.days = (sameInvoice ? rememberedDate : i.date).daysTo(printDay);
            if (!sameInvoice) {
                rememberedInvoice = i.invoice;
                rememberedDate = i.date;
                remembered = true;
            }
            line.interest = interest[std::size_t(&i - items.data())];
            line.fields[17] = formatDate(i.date, options.dateFormat);
            line.fields[18] = i.invoice;
            // The sign of the unconverted amount picks the column and the other one gets zero:
            // without a conversion, -50 gives a debit of 0 and a credit of 50.
            line.fields[19] =
                statementAmountText(i.amount >= Currency() ? converted : Currency(), symbol);
            line.fields[20] =
                statementAmountText(i.amount < Currency() ? -converted : Currency(), symbol);
            line.fields[21] = statementAmountText(i.amount, symbol);
            line.fields[22] = statementAmountText(running, symbol);
            line.fields[23] = statementAmountText(i.proTax, symbol);
            line.fields[24] = statementAmountText(i.fedTax, symbol);
            // Entry 32, at index 31, is the item's own interest, so the loop after it moves the
            // seventh scratch value on to index 32.
            line.fields[31] = statementAmountText(line.interest, symbol);
            // The scratch values as they stand when the line prints.
            for (int k = 0; k < 7; ++k)
                line.fields[25 + k == 31 ? 32 : 25 + k] = statementGeneralText(scratch[k]);
            out.push_back(std::move(line));

            // Added after the line is stored, so a line shows the sums of the items before it and
            // a client's first line shows zeros. The line has been moved from by now, hence
            // out.back().
            scratch[6] += out.back().interest;
            scratch[5] += out.back().interest + converted;
            const qint64 d = out.back().days;
            const auto& lim = options.agingDays;
            // A limit belongs to the younger column: with 30, 60, 90 and 120, day 30 falls in
            // column 0, day 31 in column 1 and day 121 in column 4. The first match wins, so the
            // limits must ascend.
            const int column = d <= lim[0]   ? 0
                               : d <= lim[1] ? 1
                               : d <= lim[2] ? 2
                               : d <= lim[3] ? 3
                                             : 4;
            scratch[column] += converted;
        }
        if (out.size() == first)
            continue; // nothing dated up to the print date: no statement
        std::array<QString, 8> totals;
        // The interest sum goes to index 7, which is entry 33, leaving index 6 for entry 32.
        for (int k = 0; k < 7; ++k)
            totals[k == 6 ? 7 : k] = statementGeneralText(scratch[k]);
        const int count = int(out.size() - first);
        // Rounds up: 45 lines at 20 a page make 3 pages. The line with k = 20 opens page 2, and
        // those with k from 40 to 44 are marked lastPage.
        const int pages = (count + linesPerPage - 1) / linesPerPage;
        for (int k = 0; k < count; ++k) {
            StatementLine& l = out[first + k];
            l.page = k / linesPerPage + 1;
            l.lastPage = l.page == pages;
            l.fields[33] = QString::number(l.page);
            l.totals = totals;
            l.totals[6] = statementAmountText(Currency(), symbol); // entry 32 belongs to an item
        }
    }
    return out;
}

int linesPerPage(const layouts::LayoutPage& page, double lineHeightInches) {
    if (lineHeightInches <= 0)
        return 1;
    // In tenths of a millimetre from the top of the page; the header is measured in pixels.
    const double limit = 250.0 * page.detail + 2.5 * page.header * report::PixelsPerInch;
    int lines = 1;
    // The cap ends the loop when the line height is tiny against the limit.
    while (lines < 10000 && (page.header + lines * lineHeightInches) * 254.0 < limit)
        ++lines;
    return lines;
}

double detailLineHeight(const layouts::Layout& layout, double reportPointSize) {
    // Pictures do not count, and an element without a size of its own counts at the report's size.
    double points = 0;
    for (const layouts::LayoutElement& e : layout.elements)
        if (e.section == layouts::Section::Detail && e.kind != layouts::ElementKind::Picture)
            points = std::max(points, e.size > 0 ? double(e.size) : reportPointSize);
    if (points == 0)
        points = reportPointSize;
    // Points become pixels at 96 to the inch, plus a quarter, rounded up to a whole pixel: 10
    // points give 16.67, so 17 pixels or about 0.177 inch.
    return std::ceil(points * 96.0 / 72.0 * 1.25) / 96.0;
}

// The callbacks hold this through a shared pointer, so it lives as long as they do; page points
// into m_lines.
struct Tar08_qrfrm::State {
    const StatementLine* page = nullptr; // the first line of the page being printed
};

namespace {

QString statementFieldName(int n) {
    return QStringLiteral("F%1").arg(n);
}

QStringList statementRowFields() {
    QStringList f{QStringLiteral("_group"), QStringLiteral("_index")};
    for (int n = 1; n <= 35; ++n)
        f << statementFieldName(n);
    return f;
}

} // namespace

Tar08_qrfrm::Tar08_qrfrm(const layouts::Layout& layout, std::vector<StatementLine> lines)
    : m_report(std::make_unique<report::Report>(QStringLiteral("Tar08_qrfrm1"))),
      m_lines(std::move(lines)), m_state(std::make_shared<State>()) {
    using namespace report;
    Report& r = *m_report;
    const layouts::LayoutPage& page = layout.page;
    const double w = page.width > 0 ? page.width : 8.5;
    const double l = page.length > 0 ? page.length : 11;
    // A landscape sheet is given short side first and turned by its orientation, so 11 by 8.5
    // becomes 8.5 by 11. A portrait sheet gets its width and length as they stand just after.
    r.page.orientation = page.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    r.page.pageSize = QPageSize(QSizeF(std::min(w, l), std::max(w, l)), QPageSize::Inch, QString(),
                                QPageSize::ExactMatch);
    if (!page.landscape())
        r.page.pageSize =
            QPageSize(QSizeF(w, l), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    // Elements are placed from the paper's edges.
    r.page.margins = QMarginsF(0, 0, 0, 0);

    m_rows = std::make_unique<ListRowSource>(statementRowFields());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const StatementLine& line = m_lines[i];
        // The key joins client and page, so a change of either starts a new group. _index leads
        // the callbacks from a row back to its line. The order must match statementRowFields.
        QVariantList row{line.client + QChar(0x1f) + QString::number(line.page), int(i)};
        for (const QString& f : line.fields)
            row << f;
        m_rows->addRow(std::move(row));
    }
    r.source = m_rows.get();

    // Should equal the height given to linesPerPage when the lines were made; with taller lines a
    // page could fill up before its group ends.
    const double lineHeight = detailLineHeight(layout, r.font.pointSizeF()) * PixelsPerInch;
    Band& header =
        r.addBand(BandType::PageHeader, QStringLiteral("PageHeader"), page.header * PixelsPerInch);
    Band& group = r.addGroup(QStringLiteral("ClientPage"), QStringLiteral("_group"), 0);
    // One group is one page of one client, so this break makes the paper follow the stored page
    // numbers.
    group.forceNewPage = true;
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("Detail"), lineHeight);
    Band& footer =
        r.addBand(BandType::PageFooter, QStringLiteral("PageFooter"), page.footer * PixelsPerInch);

    std::shared_ptr<State> state = m_state;
    // The callbacks keep the address of m_lines, so this object must stay in place and the vector
    // unchanged while the report is in use.
    const std::vector<StatementLine>* all = &m_lines;
    // Without a row, or with an index out of range, the page remembered before stays current.
    auto remember = [state, all](const EvalContext& ctx) {
        if (ctx.row) {
            const int i = ctx.row->value(QStringLiteral("_index")).toInt();
            if (i >= 0 && i < int(all->size()))
                state->page = &(*all)[i];
        }
    };
    header.beforePrint = [remember](Band&, const EvalContext& ctx) {
        remember(ctx);
        return true;
    };
    group.beforePrint = [remember](Band&, const EvalContext& ctx) {
        remember(ctx);
        return true;
    };
    // The footer prints on the client's last page; elsewhere its space stays blank.
    footer.beforePrint = [state](Band&, const EvalContext&) {
        return state->page && state->page->lastPage;
    };

    const QImage picture = layout.picturePath.isEmpty() ? QImage() : QImage(layout.picturePath);
    int counter = 0;
    for (const layouts::LayoutElement& e : layout.elements) {
        const QString name = QStringLiteral("Element%1").arg(++counter);
        Band& band = e.section == layouts::Section::Header   ? header
                     : e.section == layouts::Section::Detail ? detail
                                                             : footer;
        // Detail elements share one line at the top of their band, whatever top the layout gives
        // them.
        const double top = e.section == layouts::Section::Detail ? 0 : e.top * PixelsPerInch;
        const double left = e.left * PixelsPerInch;
        if (e.kind == layouts::ElementKind::Picture) {
            if (picture.isNull())
                continue; // a missing picture is left out; the statement prints
            // A picture goes into the header band whatever its section, at its own top and at the
            // image's size in pixels.
            ReportControl& c = header.addPicture(
                name, picture,
                QRectF(left, e.top * PixelsPerInch, picture.width(), picture.height()));
            c.stretch = true;
            continue;
        }
        const bool right = e.kind == layouts::ElementKind::Field && isRightAlignedEntry(e.field);
        const auto [font, height, width] = layouts::elementBox(
            r.font, e, e.kind != layouts::ElementKind::Text, right, 40);
        const QRectF geometry(left, top, width, height);
        const Qt::Alignment align = right ? Qt::AlignRight : Qt::AlignLeft;
        ReportControl* c = nullptr;
        if (e.kind == layouts::ElementKind::Text) {
            c = &band.addLabel(name, e.text, geometry, align);
        } else {
            const int n = e.field;
            const bool inFooter = &band == &footer;
            c = &band.addField(name, statementFieldName(n), geometry, QString(), align);
            if (inFooter) {
                // The footer prints after the page's lines: the client's totals and values.
                c->function = [state, n](const EvalContext&) -> QVariant {
                    if (!state->page)
                        return QString();
                    if (n >= 26 && n <= 33 && n != 32)
                        return state->page->totals[n - 26];
                    if (n == 32)
                        return state->page->totals[6];
                    // Entries other than 26 to 33, such as the client's name, come from the first
                    // line of the page; n must lie between 1 and 35.
                    return state->page->fields[n - 1];
                };
            }
        }
        c->font = font;
    }
}

layouts::Layout defaultStatementLayout() {
    layouts::Layout l;
    l.hasPageRow = true;
    l.page = {11, 8.5, 3.2, 6, 1.3};
    // Builds an element as a layout would hold it: numbered from 1, with kind and field taken from
    // its text by readElementText. The number leading the text is the catalogue entry, so 20
    // prints fields[19], the debit.
    auto add = [&](const char* text, layouts::Section s, double top, double left, int style = 0,
                   int size = 0, double width = 0) {
        layouts::LayoutElement e;
        e.index = int(l.elements.size()) + 1;
        e.text = QString::fromUtf8(text);
        const layouts::ElementText t = layouts::readElementText(e.text, 35);
        e.kind = t.kind;
        e.field = t.field;
        e.section = s;
        e.top = top;
        e.left = left;
        e.style = style;
        e.size = size;
        e.width = width;
        l.elements.push_back(e);
    };
    using layouts::Section;
    add("01- Company", Section::Header, 0.5, 0.6, 1, 14);
    add("02- Address", Section::Header, 0.8, 0.6);
    add("04- City", Section::Header, 1.0, 0.6);
    add("07- Telephone", Section::Header, 1.2, 0.6);
    add("16- Date", Section::Header, 0.55, 6.3);
    add("34- Page", Section::Header, 0.8, 6.3);
    add("08- Client", Section::Header, 1.7, 0.6, 1);
    add("09- Name", Section::Header, 1.9, 0.6);
    add("10- Address", Section::Header, 2.1, 0.6);
    add("12- City", Section::Header, 2.3, 0.6);
    add("14- Postal code", Section::Header, 2.5, 0.6);
    add("18- Date", Section::Detail, 0, 0.6);
    add("19- Invoice", Section::Detail, 0, 1.6);
    add("20- Debit", Section::Detail, 0, 2.5, 0, 0, 1.15);
    add("21- Credit", Section::Detail, 0, 3.7, 0, 0, 1.15);
    add("32- Interest", Section::Detail, 0, 4.9, 0, 0, 1.0);
    add("23- Balance", Section::Detail, 0, 6.0, 0, 0, 1.3);
    // Places entries 26 to 30, the five aging columns, from 0.6 to 5.4 inches in steps of 1.2. The
    // temporary bytes behind constData last until add returns, and add copies the text.
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("%1- Aging").arg(26 + i).toUtf8().constData(), Section::Footer, 0.3,
            0.6 + i * 1.2, 0, 0, 1.1);
    add("33- Interest", Section::Footer, 0.7, 4.9, 0, 0, 1.0);
    add("31- Total", Section::Footer, 0.7, 6.0, 1, 0, 1.3);
    return l;
}

} // namespace orvel::receivables
