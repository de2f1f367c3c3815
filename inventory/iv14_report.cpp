/*
 * Reads the selected kits with their components, values them, and prints them as one group per
 * kit. kitListings() gathers the kits and adds up their totals, and kitRows() flattens them into
 * rows that repeat the kit's data beside each component. The report groups those rows by KitKey
 * and finds its values by field name, so the names in kitRows() and in the constructor must agree.
 * prepare() sets the names, paging and currency of one run and has to come before printing.
 */
#include "inventory/iv14_report.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"
#include "report/listpage.h"
#include "report/rowsource.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::inventory {

using namespace orvel::report;

bool kitSelected(const KitSelection& s, const QString& line, const QString& item) {
    // A blank text counts as the word itself, so an empty box and "all" or " ALL " mean the same.
    auto isWord = [](const QString& text, const char* a, const char* b) {
        const QString t = text.trimmed();
        return t.isEmpty() || t.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (!isWord(s.line, "ALL", "TOUT")) {
        // Both codes are padded before they are compared, so a short code typed without its blanks
        // still finds its line.
        if (padLineCode(s.line) != padLineCode(line))
            return false;
        // Bounds are included and compared as text, with case respected. With a line chosen and a
        // lower bound of "B2", the item "B10" is left out, because "1" sorts before "2".
        if (!isWord(s.fromItem, "START", "DEBUT") &&
            QString::compare(item, s.fromItem, Qt::CaseSensitive) < 0)
            return false;
    }
    if (!isWord(s.toItem, "END", "FIN") && QString::compare(item, s.toItem, Qt::CaseSensitive) > 0)
        return false;
    return true;
}

QList<KitListing> kitListings(Connection& company, const KitSelection& selection) {
    QList<KitListing> kits;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code, "
                                              "Ivprod_desc_1, Ivprod_price1 FROM ivprod WHERE "
                                              "Ivprod_kit = 1"));
    // The query brings in every kit, and the choice is made here, because the open words and the
    // padding are handled by kitSelected().
    while (q.next()) {
        const QString line = q.value(0).toString();
        const QString item = q.value(1).toString();
        if (kitSelected(selection, line, item))
            kits << KitListing{line, item, q.value(2).toString(),
                               Currency::fromDouble(q.value(3).toDouble())};
    }
    // Sorts by the same joined text that kitRows() writes to KitKey, so the groups come out in key
    // order whatever order the database returned.
    std::sort(kits.begin(), kits.end(), [](const KitListing& a, const KitListing& b) {
        return QString::compare(a.line + a.item, b.line + b.item, Qt::CaseSensitive) < 0;
    });
    for (KitListing& kit : kits) {
        // The left join keeps a component whose product no longer exists. Its cost and price are
        // then null, read as 0, and the line is listed without adding to the totals.
        QSqlQuery c = company.exec(
            QStringLiteral(
                "SELECT k.Ivkit_kit_line_code, k.Ivkit_kit_item_code, k.Ivkit_kit_desc, "
                "k.Ivkit_kit_qty, p.Ivprod_std_cost, p.Ivprod_price1 FROM ivkit k LEFT JOIN "
                "ivprod p ON p.Ivprod_line_code = k.Ivkit_kit_line_code AND p.Ivprod_item_code "
                "= k.Ivkit_kit_item_code WHERE k.Ivkit_line_code = ? AND k.Ivkit_item_code = ? "
                "ORDER BY k.Ivkit_kit_line_no"),
            {kit.line, kit.item});
        while (c.next()) {
            const double qty = c.value(3).toDouble();
            // Cost and price are for the whole quantity, not for one unit: 4 pieces at a cost of
            // 2.50 give 10.00. The kit totals add up these line amounts, so a second component of
            // 2 at 1.25 brings the cost to 12.50.
            KitListLine l{c.value(0).toString(),
                          c.value(1).toString(),
                          c.value(2).toString(),
                          qty,
                          Currency::fromDouble(c.value(4).toDouble()).multipliedBy(qty),
                          Currency::fromDouble(c.value(5).toDouble()).multipliedBy(qty)};
            kit.totalCost += l.cost;
            kit.totalPrice += l.price;
            kit.components << l;
        }
    }
    return kits;
}

std::unique_ptr<ListRowSource> kitRows(const QList<KitListing>& kits) {
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"KitKey", "Kit_line", "Kit_item", "Kit_desc", "Kit_price", "Kit_cost_total",
                    "Kit_price_total", "Comp_line", "Comp_item", "Comp_desc", "Comp_qty",
                    "Comp_cost", "Comp_price"});
    for (const KitListing& k : kits) {
        // Seven kit values come first and six component values follow, matching the thirteen names
        // above. The order matters, as the values carry no names of their own.
        const QVariantList kit{k.line + k.item,
                               k.line,
                               k.item,
                               k.description,
                               k.price.toDouble(),
                               k.totalCost.toDouble(),
                               k.totalPrice.toDouble()};
        // A kit without components still gets one row, with empty component columns, since without
        // a row it would be missing from the list. A kit with three components gets three rows.
        if (k.components.isEmpty())
            rows->addRow(kit + QVariantList{QVariant(), QVariant(), QVariant(), QVariant(),
                                            QVariant(), QVariant()});
        for (const KitListLine& c : k.components)
            rows->addRow(kit + QVariantList{c.line, c.item, c.description, c.quantity,
                                            c.cost.toDouble(), c.price.toDouble()});
    }
    return rows;
}

Tiv14_qrfrm::Tiv14_qrfrm() {
    Report& r = m_report;
    Band& header =
        addCompanyListPage(r, QStringLiteral("List of kits"), QPageLayout::Portrait, 9, 100);
    QFont bold = r.font;
    bold.setBold(true);
    header.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Line code"), {0, 76, 80, 16}).font =
        bold;
    header.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Item code"), {85, 76, 160, 16})
        .font = bold;
    header.addLabel(QStringLiteral("QRLabel7"), QStringLiteral("Description"), {250, 76, 300, 16})
        .font = bold;

    // The column titles sit in this band, below the kit's own line, so they are repeated for each
    // kit. They end at 40 (24 + 16), within the band's height of 44.
    Band& kit = r.addGroup(QStringLiteral("GroupHeaderBand1"), QStringLiteral("KitKey"), 44, 58);
    kit.addField(QStringLiteral("QRDBText1"), QStringLiteral("Kit_line"), {0, 4, 80, 16}).font =
        bold;
    kit.addField(QStringLiteral("QRDBText2"), QStringLiteral("Kit_item"), {85, 4, 160, 16}).font =
        bold;
    kit.addField(QStringLiteral("QRDBText3"), QStringLiteral("Kit_desc"), {250, 4, 300, 16}).font =
        bold;
    // Left edges and widths are the same as those of the detail fields below; move a title and its
    // field together.
    const struct {
        const char* name;
        const char* caption;
        double left, width;
        Qt::Alignment align;
    } titles[] = {{"QRLabel8", "Line code", 20, 60, Qt::AlignLeft},
                  {"QRLabel9", "Item code", 85, 140, Qt::AlignLeft},
                  {"QRLabel10", "Description", 230, 230, Qt::AlignLeft},
                  {"QRLabel11", "Quantity", 465, 70, Qt::AlignRight},
                  {"QRLabel12", "Cost price", 540, 85, Qt::AlignRight},
                  {"QRLabel13", "Item sale price", 630, 90, Qt::AlignRight}};
    for (const auto& t : titles)
        kit.addLabel(QString::fromLatin1(t.name), QString::fromLatin1(t.caption),
                     {t.left, 24, t.width, 16}, t.align);

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("Comp_line"), {20, 1, 60, 16});
    detail.addField(QStringLiteral("QRDBText5"), QStringLiteral("Comp_item"), {85, 1, 140, 16});
    detail.addField(QStringLiteral("QRDBText6"), QStringLiteral("Comp_desc"), {230, 1, 230, 16});
    detail.addField(QStringLiteral("QRDBText7"), QStringLiteral("Comp_qty"), {465, 1, 70, 16},
                    QStringLiteral("#,##0.00"), Qt::AlignRight);
    // The dollar sign in this and the other money masks is only a starting value, which prepare()
    // replaces with the currency symbol it is given.
    detail.addField(QStringLiteral("QRDBText8"), QStringLiteral("Comp_cost"), {540, 1, 85, 16},
                    QStringLiteral("$###,###,##0.00"), Qt::AlignRight);
    detail.addField(QStringLiteral("QRDBText9"), QStringLiteral("Comp_price"), {630, 1, 90, 16},
                    QStringLiteral("$###,###,##0.00"), Qt::AlignRight);

    Band& footer = *kit.groupFooter;
    footer.addShape(QStringLiteral("QRShape3"), ShapeKind::HorizontalLine, {540, 0, 180, 4});
    // The totals are plain fields, not aggregates: kitListings() has already added them up, and
    // the rows of a kit carry the same values.
    footer.addField(QStringLiteral("QRDBText10"), QStringLiteral("Kit_cost_total"),
                    {540, 4, 85, 16}, QStringLiteral("$###,###,##0.00"), Qt::AlignRight);
    footer.addField(QStringLiteral("QRDBText11"), QStringLiteral("Kit_price_total"),
                    {630, 4, 90, 16}, QStringLiteral("$###,###,##0.00"), Qt::AlignRight);
    footer.addLabel(QStringLiteral("QRLabel14"), QStringLiteral("Sale price of kit: "),
                    {440, 24, 185, 16}, Qt::AlignRight);
    // This is the price on the kit's own product record. It is independent of the component total
    // printed above it, and the two may differ.
    footer.addField(QStringLiteral("QRDBText12"), QStringLiteral("Kit_price"), {630, 24, 90, 16},
                    QStringLiteral("$###,###,##0.00"), Qt::AlignRight);
    r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
}

void Tiv14_qrfrm::prepare(const QString& companyName, const QString& userName, bool newPagePerKit,
                          const QString& currencySymbol) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    // Set on each run, in both directions, so clearing the box also undoes the page breaks of an
    // earlier run.
    m_report.band(QStringLiteral("GroupHeaderBand1"))->forceNewPage = newPagePerKit;
    // With "$" as the symbol the mask is "$###,###,##0.00". The quantity, QRDBText7, is missing
    // from the list below because it is not an amount; a new money field has to be added there to
    // follow the currency.
    const QString mask = QStringLiteral("%1###,###,##0.00").arg(currencySymbol);
    for (const char* name : {"QRDBText8", "QRDBText9", "QRDBText10", "QRDBText11", "QRDBText12"})
        m_report.control(QString::fromLatin1(name))->mask = mask;
}

void Tiv14_qrfrm::translate(Connection& languages, const QString& langCode) {
    translateReport(m_report, languages, QStringLiteral("iv14"), langCode);
}

} // namespace orvel::inventory
