/*
 * Turns the special-price table into a printed list in three stages. specialPriceEntries reads all
 * rows of faps with their clients, keeps those that pass specialPriceListed, works out the price
 * of each level and sorts the result; specialPriceRows flattens the entries into one table row per
 * level; Tfa16_qrfrm lays out the page and prints from such rows. Rows and layout meet in the
 * field names: the layout asks for Entry, Formula, Price and the others by the names
 * specialPriceRows gives them. The Entry number is what separates one group from the next on
 * paper.
 */
#include "invoicing/fa16_report.h"

#include "foundation/connection.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "report/pageheader.h"
#include "report/reportlayout.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::invoicing {

using namespace orvel::report;

namespace {

// Line-wide rows carry an item code of one blank, so a code made of spaces has to count as empty
// too.
bool specialPriceBlank(const QString& code) {
    return code.trimmed().isEmpty();
}

// Millimetres to the layout's pixels.
double mm(double v) {
    // One inch is 25.4 mm, so mm(50.8) gives twice PixelsPerInch.
    return v / 25.4 * PixelsPerInch;
}

} // namespace

// Codes are compared character by character, not as numbers: with clients from 100 to 200, client
// 1000 passes and client 99 fails, because 9 sorts after 2. An upper bound is exact in the same
// way, so a last item A1 leaves out A10. An empty bound is skipped.
bool specialPriceListed(const SpecialPriceSelection& s, const QString& client, const QString& line,
                        const QString& item, std::optional<bool> clientInactive) {
    if (clientInactive) {
        if (s.accounts == SpecialPriceAccounts::Active && *clientInactive)
            return false;
        if (s.accounts == SpecialPriceAccounts::Inactive && !*clientInactive)
            return false;
    }
    if (!s.fromClient.isEmpty() && QString::compare(client, s.fromClient) < 0)
        return false;
    if (!s.toClient.isEmpty() && QString::compare(client, s.toClient) > 0)
        return false;
    if (!s.line.isEmpty()) {
        // Both sides are padded before the comparison, so a difference in padding alone does not
        // hide a row.
        if (specialPriceBlank(line) ||
            inventory::padLineCode(line) != inventory::padLineCode(s.line))
            return false;
        if (!s.fromItem.isEmpty() && QString::compare(item, s.fromItem) < 0)
            return false;
        if (!s.toItem.isEmpty() && QString::compare(item, s.toItem) > 0)
            return false;
    }
    return true;
}

std::vector<SpecialPriceEntry> specialPriceEntries(Connection& company,
                                                   const SpecialPriceSelection& selection) {
    struct Product {
        QString description;
        inventory::FormulaFigures figures;
    };
    // A product without figures is stored as well, as an empty optional, so the database is asked
    // once per product however many clients have a price for it.
    QHash<QString, std::optional<Product>> products;
    const auto product = [&](const QString& line, const QString& item) -> std::optional<Product> {
        const QString key = inventory::productKey(line, item);
        if (auto found = products.find(key); found != products.end())
            return *found;
        std::optional<Product> p;
        if (const auto figures = inventory::readFormulaFigures(company, line, item)) {
            p = Product{company
                            .scalar("SELECT Ivprod_desc_1 FROM ivprod WHERE Ivprod_line_code = ? "
                                    "AND Ivprod_item_code = ?",
                                    {inventory::padLineCode(line), item})
                            .toString(),
                        *figures};
        }
        products.insert(key, p);
        return p;
    };
    QHash<QString, QString> firstItems; // line -> its first item by character code
    // The smallest code is picked here with QString::compare instead of MIN in the query, so the
    // database's own collation has no say in it. A line without products gives an empty string,
    // which is remembered too.
    const auto firstItem = [&](const QString& line) {
        const QString padded = inventory::padLineCode(line);
        if (auto found = firstItems.find(padded); found != firstItems.end())
            return *found;
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT Ivprod_item_code FROM ivprod WHERE Ivprod_line_code = ?"),
            {padded});
        std::optional<QString> first;
        while (q.next()) {
            const QString item = q.value(0).toString();
            if (!first || QString::compare(item, *first) < 0)
                first = item;
        }
        firstItems.insert(padded, first.value_or(QString()));
        return first.value_or(QString());
    };
    // The stock row of the lowest store of the product.
    const auto averageCost = [&](const QString& line, const QString& item) {
        // MIN over no rows returns one NULL row, not zero rows. The null test therefore tells a
        // product without stock from one kept in store 0.
        const QVariant store =
            company.scalar("SELECT MIN(Ivinv_store) FROM ivinv WHERE Ivinv_Line_Code = ? AND "
                           "Ivinv_item_code = ?",
                           {inventory::padLineCode(line), item});
        if (store.isNull())
            return 0.0;
        return inventory::averageLayerCost(company, line, item, store.toInt()).value_or(0);
    };

    QStringList columns{QStringLiteral("Faps_client"),    QStringLiteral("Faps_line_code"),
                        QStringLiteral("Faps_item_code"), QStringLiteral("Cli_name"),
                        QStringLiteral("Cli_inactive"),   QStringLiteral("Cli_code")};
    // The columns after the first six come in pairs, price then volume. The loop that reads them
    // relies on this: level 3 has k = 2 there, so its formula is column 6 + 4 = 10 and its volume
    // column 11.
    for (int k = 1; k <= 9; ++k)
        columns << QStringLiteral("Faps_price%1").arg(k) << QStringLiteral("Faps_vol%1").arg(k);
    // The left join keeps prices whose client is not on file. There is no WHERE clause: the
    // selection is applied row by row in code, by the rules of specialPriceListed.
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT %1 FROM faps LEFT JOIN cli ON Cli_code = Faps_client")
                         .arg(columns.join(QStringLiteral(", "))));
    std::vector<SpecialPriceEntry> entries;
    while (q.next()) {
        const QString client = q.value(0).toString();
        const QString line = q.value(1).toString();
        const QString item = q.value(2).toString();
        // The join matches on Cli_code, so a null here means that no client was found; a null name
        // alone would not prove it. A null Cli_inactive reads as 0, an active client.
        const bool known = !q.value(5).isNull();
        const std::optional<bool> inactive =
            known ? std::optional<bool>(q.value(4).toInt() != 0) : std::nullopt;
        if (!specialPriceListed(selection, client, line, item, inactive))
            continue;
        SpecialPriceEntry e;
        e.client = client;
        e.clientName = known ? q.value(3).toString() : QString();
        // Made anew for each row, so no figure of the previous product carries over to a line-wide
        // or client-wide row.
        inventory::FormulaFigures figures;
        if (!specialPriceBlank(item)) {
            e.line = line.trimmed();
            e.item = item;
            if (const std::optional<Product> p = product(line, item)) {
                e.description = p->description;
                figures = p->figures;
                figures.averageCost = averageCost(line, item);
            }
        } else if (!specialPriceBlank(line)) {
            e.line = line.trimmed();
            const QString first = firstItem(line);
            if (!first.isEmpty())
                if (const std::optional<Product> p = product(line, first))
                    figures = p->figures; // no stock row for a line: CA and CM are 0
        }
        // Empty levels are left out but the numbers stay: formulas in 1 and 3 give two levels,
        // numbered 1 and 3.
        for (int k = 0; k < 9; ++k) {
            const QString formula = q.value(6 + 2 * k).toString();
            if (formula.trimmed().isEmpty())
                continue;
            e.levels.push_back({k + 1, formula, q.value(7 + 2 * k).toInt(),
                                inventory::evaluatePriceFormula(formula, figures)});
        }
        entries.push_back(std::move(e));
    }
    // An empty text sorts first, so a client-wide price precedes the client's lines, and a
    // line-wide price precedes the items of that line. Rows with equal codes keep the order in
    // which they were read.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (const int c = QString::compare(a.client, b.client))
            return c < 0;
        if (const int c = QString::compare(a.line, b.line))
            return c < 0;
        return QString::compare(a.item, b.item) < 0;
    });
    return entries;
}

std::unique_ptr<ListRowSource> specialPriceRows(const std::vector<SpecialPriceEntry>& entries,
                                                const QString& errorText) {
    auto rows =
        std::make_unique<ListRowSource>(QStringList{"Entry", "Cli_code", "Cli_name", "Line", "Item",
                                                    "Description", "Formula", "Volume", "Price"});
    int n = 0;
    for (const SpecialPriceEntry& e : entries) {
        // Counts entries, not rows: an entry with three levels followed by one without levels
        // gives rows numbered 1, 1, 1, 2. Two entries with the same codes still get different
        // numbers and so separate groups.
        ++n;
        const QVariantList head{n, e.client, e.clientName, e.line, e.item, e.description};
        // Without this row the entry would not reach the report at all; its empty formula is what
        // the detail band tests to print nothing below the heading.
        if (e.levels.empty()) {
            rows->addRow(head + QVariantList{QString(), QVariant(), QVariant()});
            continue;
        }
        for (const SpecialPriceLevel& l : e.levels)
            rows->addRow(head + QVariantList{l.formula, l.volume,
                                             l.price ? QVariant(*l.price) : QVariant(errorText)});
    }
    return rows;
}

Tfa16_qrfrm::Tfa16_qrfrm() {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Portrait;
    r.font = QFont(QStringLiteral("Arial"), 9);
    r.printIfEmpty = true;

    Band& h = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 50);
    report::addHeaderStamp(h, report::HeaderWord::Date, QStringLiteral("QRLabel1"),
                           {0, 5, 45, 16}, QStringLiteral("QRSysData1"), {45, 5, 100, 16});
    ledger::addBoldLabel(h, QStringLiteral("CompanyName"), QString(), {mm(39.7), 5, mm(96), 18},
                         Qt::AlignHCenter);
    report::addHeaderStamp(h, report::HeaderWord::Page, QStringLiteral("QRLabel2"),
                           {mm(160), 5, mm(20), 16}, QStringLiteral("QRSysData2"),
                           {mm(181), 5, mm(20), 16});
    report::addHeaderStamp(h, report::HeaderWord::Time, QStringLiteral("QRLabel3"),
                           {0, 24, 45, 16}, QStringLiteral("QRSysData3"), {45, 24, 100, 16});
    ledger::addBoldLabel(h, QStringLiteral("QRLabel4"), QStringLiteral("List of special prices"),
                         {mm(39.7), 24, mm(96), 18}, Qt::AlignHCenter);
    h.addLabel(QStringLiteral("UserName"), QString(), {mm(150), 24, mm(50), 16}, Qt::AlignRight);
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 44, mm(200), 4});

    // The client and the product of each special price.
    Band& g = r.addGroup(QStringLiteral("GroupHeaderBand1"), QStringLiteral("Entry"), 80);
    const auto heading = [&](const char* name, const char* text, double x, double y, double w,
                             Qt::Alignment a = Qt::AlignLeft) {
        ReportControl& c =
            g.addLabel(QString::fromLatin1(name), QString::fromUtf8(text), {x, y, w, 16}, a);
        QFont f = r.font;
        f.setUnderline(true);
        c.font = f;
    };
    heading("QRLabel5", "Client", mm(0.3), 4, mm(30));
    heading("QRLabel6", "Name", mm(33.3), 4, mm(90));
    g.addField(QStringLiteral("QRDBText1"), QStringLiteral("Cli_code"), {mm(0.5), 20, mm(32), 16});
    g.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cli_name"),
               {mm(33.6), 20, mm(120), 16});
    heading("QRLabel7", "Line", mm(2.1), 40, mm(14));
    heading("QRLabel8", "Item code", mm(16.9), 40, mm(36));
    heading("QRLabel9", "Description", mm(54.5), 40, mm(60));
    heading("QRLabel10", "Formulas", mm(123.3), 40, mm(28));
    heading("QRLabel11", "Volume", mm(151.3), 40, mm(14.3), Qt::AlignRight);
    heading("QRLabel12", "Price", mm(168), 40, mm(30), Qt::AlignRight);
    g.addField(QStringLiteral("QRDBText3"), QStringLiteral("Line"), {mm(2.1), 58, mm(14), 16});
    g.addField(QStringLiteral("QRDBText4"), QStringLiteral("Item"), {mm(16.9), 58, mm(37), 16});
    g.addField(QStringLiteral("QRDBText5"), QStringLiteral("Description"),
               {mm(55.0), 58, mm(63.8), 16});

    // One line per level whose formula is set.
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    // The left edges and widths repeat those of the Formulas, Volume and Price headings in the
    // group band; move both together to keep the columns aligned.
    d.addField(QStringLiteral("QRDBText6"), QStringLiteral("Formula"), {mm(123.3), 1, mm(28), 16});
    d.addField(QStringLiteral("QRDBText7"), QStringLiteral("Volume"), {mm(151.3), 1, mm(14.3), 16},
               QString(), Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText8"), QStringLiteral("Price"), {mm(168), 1, mm(30), 16},
               QStringLiteral("###,##0.00"), Qt::AlignRight);
    d.beforePrint = [](Band&, const EvalContext& ctx) {
        return !ctx.field(QStringLiteral("Formula")).toString().isEmpty();
    };
}

// Both controls are found by the names the constructor gave them, so a label renamed there has to
// be renamed here too.
void Tfa16_qrfrm::prepare(const QString& companyName, const QString& userName) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
}

void Tfa16_qrfrm::translate(Connection& languages, const QString& table) {
    ledger::translateReportCaptions(m_report, languages, table);
}

} // namespace orvel::invoicing
