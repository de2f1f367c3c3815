/*
 * Lists serial numbers per product and store, from one table for those in stock and another for
 * those sold. serialListRows walks the stock rows, reads both sets of serials for each, and
 * flattens everything into one sequence of rows tagged with a kind: product, store, headings,
 * serials and footers. The report has a single detail band that reads the tag and shows the
 * controls belonging to that kind. A new kind of row therefore needs both its rows in the query
 * part and its controls in the constructor.
 */
#include "inventory/iv19_report.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"
#include "report/listpage.h"
#include "report/rowsource.h"

#include <QHash>
#include <QSqlQuery>
#include <array>

namespace orvel::inventory {

using namespace orvel::report;

namespace {

// The order is fixed by how a row is put together: the kind, five product and store columns, six
// serial columns, then three totals. Each part must keep its length or the later columns shift.
const QStringList Fields{"Kind",        "Ivinv_line_code",  "Ivinv_item_code", "Ivprod_desc_1",
                         "Ivinv_store", "Ivmag_store_name", "Serial",          "Party",
                         "Reference",   "DateIn",           "DateOut",         "Name",
                         "Count",       "OnHand",           "Difference"};

// The serial conditions of one of the two tables, with their values.
struct SerialQuery {
    QString sql;
    QVariantList values;
};

// Both SELECTs return serial, party, reference, date in, date out and name in that order, so one
// reader serves both; stock has no date out and selects NULL in its place. The left joins keep
// serials whose client or supplier is not on file.
SerialQuery serialQuery(const SerialListChoice& c, bool sold) {
    const QString t = sold ? QStringLiteral("ivserout") : QStringLiteral("ivserin");
    SerialQuery q;
    if (sold)
        q.sql = QStringLiteral(
            "SELECT s.Ivserout_serial, s.Ivserout_client, s.Ivserout_invoice, s.Ivserout_date_in, "
            "s.Ivserout_date_out, c.Cli_name FROM ivserout s LEFT JOIN cli c ON c.Cli_code = "
            "s.Ivserout_client WHERE ");
    else
        q.sql = QStringLiteral("SELECT s.Ivserin_serial, s.Ivserin_supplier, s.Ivserin_PO, "
                               "s.Ivserin_date, NULL, p.Sup_name FROM ivserin s LEFT JOIN sup p ON "
                               "p.Sup_code = s.Ivserin_supplier WHERE ");
    // The three key conditions come first and their values are not stored here: readSerials
    // supplies them for each product and store. The conditions added below must append their
    // values in the order of their placeholders.
    q.sql += QStringLiteral("s.%1_line_code = ? AND s.%1_item_code = ? AND s.%1_store = ?").arg(t);
    if (!c.fromSerial.isEmpty()) {
        q.sql += QStringLiteral(" AND s.%1_serial >= ?").arg(t);
        q.values << c.fromSerial;
        // The upper bound counts only together with a lower one, so a To serial number without a
        // From selects without limits. The comparison is made on text, which puts "10" before "9".
        if (!c.toSerial.isEmpty()) {
            q.sql += QStringLiteral(" AND s.%1_serial <= ?").arg(t);
            q.values << c.toSerial;
        }
    }
    // Serials in stock have been received but not sold, so they are tested on the date received
    // whatever date was chosen; the choice matters for sold ones alone.
    const QString date = !sold          ? QStringLiteral("s.Ivserin_date")
                         : c.bySoldDate ? QStringLiteral("s.Ivserout_date_out")
                                        : QStringLiteral("s.Ivserout_date_in");
    if (c.fromDate) {
        q.sql += QStringLiteral(" AND %1 >= ?").arg(date);
        q.values << *c.fromDate;
    }
    if (c.toDate) {
        // A date stored with a time of day still falls in its day.
        q.sql += QStringLiteral(" AND %1 < ?").arg(date);
        // The end is exclusive at the start of the next day: with To on the 5th the test is before
        // the 6th, so a value of the 5th at 15:30 is included.
        q.values << c.toDate->addDays(1);
    }
    q.sql += QStringLiteral(" ORDER BY s.%1_serial").arg(t);
    return q;
}

struct Serial {
    QVariantList values; // Serial, Party, Reference, DateIn, DateOut, Name
};

// The same query text is run again for each stock row with another key; the key values go in front
// because their placeholders do.
QList<Serial> readSerials(Connection& company, const SerialQuery& q, const QVariantList& key) {
    QList<Serial> out;
    QSqlQuery r = company.exec(q.sql, key + q.values);
    while (r.next())
        out.append({{r.value(0).toString().trimmed(), r.value(1), r.value(2), r.value(3),
                     r.value(4), r.value(5)}});
    return out;
}

} // namespace

// Selects the stock rows of products that carry serial numbers, then expands each into report
// rows. The inner joins leave out products without a stock row and stock rows whose store is not
// on file.
std::unique_ptr<ListRowSource> serialListRows(Connection& company, const SerialListChoice& c) {
    // The quantity on hand is the sum of five columns. Each is defaulted to 0 separately, since a
    // single NULL would make the whole sum NULL.
    QString sql = QStringLiteral(
        "SELECT i.Ivinv_line_code, i.Ivinv_item_code, p.Ivprod_desc_1, i.Ivinv_store, "
        "m.Ivmag_store_name, COALESCE(i.Ivinv_qty1, 0) + COALESCE(i.Ivinv_qty2, 0) + "
        "COALESCE(i.Ivinv_qty3, 0) + COALESCE(i.Ivinv_qty4, 0) + COALESCE(i.Ivinv_qty5, 0) "
        "FROM ivprod p JOIN ivinv i ON p.Ivprod_line_code = i.Ivinv_line_code AND "
        "p.Ivprod_item_code = i.Ivinv_item_code JOIN ivmag m ON i.Ivinv_store = "
        "m.Ivmag_store_number WHERE p.Ivprod_serial_no = ?");
    // Starts with the value for the serial number flag in the WHERE clause. From here on each
    // condition adds its text and its values together, which keeps the values in step with the
    // placeholders.
    QVariantList values{true};
    // A product whose inactive flag is NULL counts as active. With any other status than these
    // two, no condition is added and both kinds are listed.
    if (c.status == AccountStatus::Active)
        sql += QStringLiteral(" AND COALESCE(p.Ivprod_inactive, ?) = ?"), values << false << false;
    else if (c.status == AccountStatus::Inactive)
        sql += QStringLiteral(" AND p.Ivprod_inactive = ?"), values << true;
    if (c.store)
        sql += QStringLiteral(" AND i.Ivinv_store = ?"), values << *c.store;
    // The line code is brought to its stored, padded form before the exact comparison.
    if (!c.line.trimmed().isEmpty())
        sql += QStringLiteral(" AND p.Ivprod_line_code = ?"), values << padLineCode(c.line);
    // As with the serial numbers, the To item is used only when a From item is given.
    if (!c.fromItem.isEmpty()) {
        sql += QStringLiteral(" AND p.Ivprod_item_code >= ?"), values << c.fromItem;
        if (!c.toItem.isEmpty())
            sql += QStringLiteral(" AND p.Ivprod_item_code <= ?"), values << c.toItem;
    }
    // The order is more than presentation: the heading logic below compares with the previous
    // product, so the stores of one product must follow each other.
    sql += QStringLiteral(" ORDER BY i.Ivinv_line_code, i.Ivinv_item_code, i.Ivinv_store");
    // The filters are the same for every product and store, so both texts are built once and just
    // the key changes inside the loop.
    const SerialQuery inStock = serialQuery(c, false), sold = serialQuery(c, true);

    auto rows = std::make_unique<ListRowSource>(Fields);
    QSqlQuery q = company.exec(sql, values);
    QString headedProduct;
    while (q.next()) {
        const QString line = q.value(0).toString(), item = q.value(1).toString();
        const int store = q.value(3).toInt();
        const double onHand = q.value(5).toDouble();
        // The untrimmed line code is kept for the lookups, because it has to equal the stored one;
        // the trimmed form is used for printing.
        const QVariantList key{line, item, store};
        const QList<Serial> in = readSerials(company, inStock, key);
        const QList<Serial> out = readSerials(company, sold, key);
        // A store with no matching serials and nothing on hand is left out. One with stock but no
        // serials stays in, so that the difference shows.
        if (in.isEmpty() && out.isEmpty() && onHand == 0)
            continue;
        const QVariantList product{line.trimmed(), item, q.value(2), store, q.value(4)};
        // Each row repeats the product and store columns, and absent parts are filled with six or
        // three nulls, so a row always has one value for each entry of Fields.
        const auto add = [&](SerialListLine kind, const QVariantList& serial = {},
                             const QVariantList& totals = {}) {
            QVariantList r{int(kind)};
            r << product;
            r << (serial.isEmpty() ? QVariantList{{}, {}, {}, {}, {}, {}} : serial);
            r << (totals.isEmpty() ? QVariantList{{}, {}, {}} : totals);
            rows->addRow(r);
        };
        // The product's heading once, above its first store row that holds a serial.
        const QString productKeyText = line + QLatin1Char('\n') + item;
        // The two codes are joined with a line break so that different pairs do not run together:
        // without it "A" with "BC" and "AB" with "C" would look the same.
        if ((!in.isEmpty() || !out.isEmpty()) && headedProduct != productKeyText) {
            add(SerialListLine::Product);
            headedProduct = productKeyText;
        }
        // Written for each store that passed the test above, whether or not the check boxes let
        // any serials follow.
        add(SerialListLine::Store);
        if (c.available) {
            if (!in.isEmpty())
                add(SerialListLine::InHeading);
            for (const Serial& s : in)
                add(SerialListLine::In, s.values);
            // The footer also prints without serials when stock is on hand. With 3 serials and 5
            // on hand the difference is 2; it turns negative when there are more serials than
            // stock. The count covers serials that passed the filters, while the quantity on hand
            // is not filtered.
            if (!in.isEmpty() || onHand != 0)
                add(SerialListLine::InFooter, {},
                    {int(in.size()), onHand, onHand - double(in.size())});
        }
        if (c.used && !out.isEmpty()) {
            add(SerialListLine::OutHeading);
            for (const Serial& s : out)
                add(SerialListLine::Out, s.values);
            // Sold serials have no stock quantity to compare with, so the last two totals stay
            // null.
            add(SerialListLine::OutFooter, {}, {int(out.size()), {}, {}});
        }
    }
    return rows;
}

Tiv19_qrfrm::Tiv19_qrfrm() {
    Report& r = m_report;
    Band& header = addCompanyListPage(r, QStringLiteral("List of serial numbers"),
                                      QPageLayout::Landscape, 8, 96);
    QFont bold = r.font;
    bold.setBold(true);
    for (const auto& [name, caption, left] :
         std::array<std::tuple<const char*, const char*, double>, 3>{
             {{"QRLabel10", "Line code", 0},
              {"QRLabel11", "Item code", 60},
              {"QRLabel12", "Description", 230}}})
        header.addLabel(QLatin1String(name), QLatin1String(caption), {left, 78, 160, 16}).font =
            bold;

    // One band for every kind of row: the controls of the row's kind print, the others not, and
    // the band takes that kind's height.
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    // Maps each control to the kind of row it prints on. It is shared because the print handler
    // goes on using it after the constructor has ended.
    auto kinds = std::make_shared<QHash<const ReportControl*, int>>();
    // Registers the control and returns its address so that the caller can still style it. A
    // control added to the band without passing through here would not print on any row.
    const auto kindControl = [kinds](ReportControl& c, SerialListLine kind) {
        kinds->insert(&c, int(kind));
        return &c;
    };
    const auto label = [&](SerialListLine kind, const char* name, const char* caption, QRectF place,
                           bool strong = false) {
        ReportControl* c =
            kindControl(detail.addLabel(QLatin1String(name), QLatin1String(caption), place), kind);
        if (strong)
            c->font = bold;
        return c;
    };
    const auto field = [&](SerialListLine kind, const char* name, const char* column, QRectF place,
                           const QString& mask = {}, Qt::Alignment align = Qt::AlignLeft) {
        return kindControl(
            detail.addField(QLatin1String(name), QLatin1String(column), place, mask, align), kind);
    };
    using K = SerialListLine;
    // Positions of different kinds overlap freely, as the controls of one kind alone are enabled
    // for a row. Within a kind they must not overlap, and must fit the height set for it at the
    // end.
    field(K::Product, "QRDBText1", "Ivinv_line_code", {0, 2, 55, 16})->font = bold;
    field(K::Product, "QRDBText2", "Ivinv_item_code", {60, 2, 165, 16})->font = bold;
    field(K::Product, "QRDBText3", "Ivprod_desc_1", {230, 2, 300, 16})->font = bold;
    label(K::Store, "QRLabel13", "Store:", {20, 1, 50, 16});
    field(K::Store, "QRDBText4", "Ivinv_store", {75, 1, 40, 16});
    field(K::Store, "QRDBText5", "Ivmag_store_name", {120, 1, 250, 16});
    label(K::InHeading, "QRLabel14", "Serial numbers available", {40, 1, 250, 16}, true);
    label(K::InHeading, "QRLabel15", "Number", {60, 18, 150, 16}, true);
    label(K::InHeading, "QRLabel16", "Supplier", {215, 18, 90, 16}, true);
    label(K::InHeading, "QRLabel17", "Purchase order", {310, 18, 100, 16}, true);
    label(K::InHeading, "QRLabel18", "Date received", {415, 18, 90, 16}, true);
    label(K::InHeading, "QRLabel19", "Name", {510, 18, 250, 16}, true);
    // The columns share their left edges with the headings of the available serials above. The
    // sold ones have an extra date column, so their edges differ from the third column's width
    // onward.
    field(K::In, "QRDBText6", "Serial", {60, 1, 150, 16});
    field(K::In, "QRDBText7", "Party", {215, 1, 90, 16});
    field(K::In, "QRDBText8", "Reference", {310, 1, 100, 16});
    field(K::In, "QRDBText9", "DateIn", {415, 1, 90, 16});
    field(K::In, "QRDBText10", "Name", {510, 1, 250, 16});
    label(K::InFooter, "QRLabel20", "Total number of serial numbers available:", {60, 1, 260, 16});
    field(K::InFooter, "QRDBText11", "Count", {325, 1, 60, 16}, QStringLiteral("#,##0"),
          Qt::AlignRight);
    label(K::InFooter, "QRLabel21", "Quantity on hand:", {400, 1, 120, 16});
    field(K::InFooter, "QRDBText12", "OnHand", {525, 1, 70, 16}, QStringLiteral("#,##0.00"),
          Qt::AlignRight);
    label(K::InFooter, "QRLabel22", "Difference:", {610, 1, 80, 16});
    field(K::InFooter, "QRDBText13", "Difference", {695, 1, 70, 16}, QStringLiteral("#,##0.00"),
          Qt::AlignRight);
    label(K::OutHeading, "QRLabel23", "Serial numbers used", {40, 1, 250, 16}, true);
    label(K::OutHeading, "QRLabel24", "Number", {60, 18, 150, 16}, true);
    label(K::OutHeading, "QRLabel25", "Client", {215, 18, 90, 16}, true);
    label(K::OutHeading, "QRLabel26", "Invoice", {310, 18, 90, 16}, true);
    label(K::OutHeading, "QRLabel27", "Date received", {405, 18, 90, 16}, true);
    label(K::OutHeading, "QRLabel28", "Date sold", {500, 18, 90, 16}, true);
    label(K::OutHeading, "QRLabel29", "Name", {595, 18, 250, 16}, true);
    field(K::Out, "QRDBText14", "Serial", {60, 1, 150, 16});
    field(K::Out, "QRDBText15", "Party", {215, 1, 90, 16});
    field(K::Out, "QRDBText16", "Reference", {310, 1, 90, 16});
    field(K::Out, "QRDBText17", "DateIn", {405, 1, 90, 16});
    field(K::Out, "QRDBText18", "DateOut", {500, 1, 90, 16});
    field(K::Out, "QRDBText19", "Name", {595, 1, 250, 16});
    label(K::OutFooter, "QRLabel30", "Total number of serial numbers used:", {60, 1, 260, 16});
    field(K::OutFooter, "QRDBText20", "Count", {325, 1, 60, 16}, QStringLiteral("#,##0"),
          Qt::AlignRight);
    // Runs for each row before it prints and resets every control and the height, so nothing
    // carries over from the row before.
    detail.beforePrint = [kinds](Band& band, const EvalContext& ctx) {
        const int kind = ctx.field(QStringLiteral("Kind")).toInt();
        // Controls that are not in the map get -1, which is no row kind, and are switched off.
        for (const auto& c : band.controls)
            c->enabled = kinds->value(c.get(), -1) == kind;
        const bool heading =
            kind == int(SerialListLine::InHeading) || kind == int(SerialListLine::OutHeading);
        // Headings have a second line that starts at 18 and is 16 high, ending at 34, so they need
        // 36. Product rows end at 18 and get 22 for some space; the others end at 17 and fit in
        // 18.
        band.height = heading ? 36 : kind == int(SerialListLine::Product) ? 22 : 18;
        return true;
    };
}

// Fills the two page header labels by name; they come from the page set up at the start of the
// constructor, so its names have to match these.
void Tiv19_qrfrm::prepare(const QString& companyName, const QString& userName) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
}

} // namespace orvel::inventory
