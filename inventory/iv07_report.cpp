/*
 * Builds the rows and the printed layout of the count sheet. `countSheetRows` reads the stock
 * through `countReportRows`, keeps what `countSheetIncludes` accepts and lays the tags three to a
 * source row under numbered field names. The `Tiv07_qrfrm` constructor creates the controls that
 * print those fields, so both sides must agree on the names Desc1 to Tag3. `prepare` then sets
 * captions and the book quantity on controls that already exist, and the source is handed over
 * separately through `setSource`.
 */
#include "inventory/iv07_report.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"
#include "report/listpage.h"
#include "report/rowsource.h"

namespace orvel::inventory {

using namespace orvel::report;

// The inner join drops stock rows that have no product. The status is tested after reading, where
// `toInt` has turned a NULL inactive flag into 0.
QList<CountReportRow> countReportRows(Connection& company, AccountStatus status, bool binOrder) {
    // COALESCE keeps one NULL layer from making the whole sum NULL: 5, NULL, 2, 0, 0 gives 7. The
    // values are read by position below, so the column order and the indexes 0 to 8 must change
    // together.
    std::unique_ptr<RowReader> q = company.readRows(
        QStringLiteral("SELECT i.Ivinv_Line_Code, i.Ivinv_item_code, p.Ivprod_desc_1, "
                       "i.Ivinv_bin, i.Ivinv_store, p.Ivprod_kit, p.Ivprod_inactive, "
                       "COALESCE(i.Ivinv_qty1, 0) + COALESCE(i.Ivinv_qty2, 0) + "
                       "COALESCE(i.Ivinv_qty3, 0) + COALESCE(i.Ivinv_qty4, 0) + "
                       "COALESCE(i.Ivinv_qty5, 0), i.Ivinv_physical1 FROM ivinv i JOIN ivprod p "
                       "ON p.Ivprod_line_code = i.Ivinv_Line_Code AND p.Ivprod_item_code = "
                       "i.Ivinv_item_code ORDER BY ") +
        (binOrder ? QStringLiteral("i.Ivinv_bin, i.Ivinv_Line_Code, i.Ivinv_item_code")
                  : QStringLiteral("i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_store")));
    QList<CountReportRow> rows;
    while (q->next()) {
        CountReportRow r;
        r.line = q->value(0).toString();
        r.item = q->value(1).toString();
        r.description = q->value(2).toString();
        r.bin = q->value(3).toString();
        r.store = q->value(4).toInt();
        r.kit = q->value(5).toInt() != 0;
        r.inactive = q->value(6).toInt() != 0;
        r.onHand = q->value(7).toDouble();
        // A NULL count becomes 0 here, so a row without a count looks like one counted as zero.
        r.counted = q->value(8).toDouble();
        if (statusIncludes(status, r.inactive))
            rows << r;
    }
    return rows;
}

bool countSheetIncludes(const CountSheetChoice& c, const CountReportRow& row) {
    bool number = false;
    // The text " 7 " matches store 7; text that is no whole number leaves `number` false and the
    // store untested.
    const int store = c.store.trimmed().toInt(&number);
    if (number && store != row.store)
        return false;
    if (row.kit)
        return false;
    // In bin order the line code and the items have no effect.
    if (c.byBin)
        return codeInRange(row.bin, c.fromBin, c.toBin);
    // With line "ABC", from "100" and to "200", item "150" of that line passes and "050" does not.
    // With no line the lower bound is skipped, so "050" passes as well.
    if (!c.line.isEmpty()) {
        if (padLineCode(c.line) != row.line)
            return false;
        if (!codeInRange(row.item, c.fromItem, {}))
            return false;
    }
    return codeInRange(row.item, {}, c.toItem);
}

std::unique_ptr<ListRowSource> countSheetRows(Connection& company, const CountSheetChoice& c) {
    QStringList fields;
    for (const char* f : {"Desc", "Line", "Item", "Bin", "OnHand", "Tag"})
        for (int place = 1; place <= 3; ++place)
            fields << QString::fromLatin1(f) + QString::number(place);
    auto rows = std::make_unique<ListRowSource>(fields);
    QList<CountReportRow> tags;
    for (const CountReportRow& r : countReportRows(company, c.status, c.byBin))
        if (countSheetIncludes(c, r))
            tags << r;
    // Seven tags make three rows, the last holding one tag. Its other places keep invalid
    // variants, so their Tag reads as false.
    for (int first = 0; first < tags.size(); first += 3) {
        QVariantList row(fields.size());
        for (int place = 0; place < 3 && first + place < tags.size(); ++place) {
            const CountReportRow& t = tags[first + place];
            const QVariantList values{t.description, t.line.trimmed(), t.item,
                                      t.bin,         t.onHand,         true};
            // The values stand in the order of the names in `fields`, three places to a name: the
            // item (f = 2) at place 1 goes to index 7, which is Item2.
            for (int f = 0; f < values.size(); ++f)
                row[f * 3 + place] = values[f];
        }
        rows->addRow(row);
    }
    return rows;
}

Tiv07_qrfrm::Tiv07_qrfrm() {
    Report& r = m_report;
    addCompanyListPage(r, QStringLiteral("Physical count report"), QPageLayout::Portrait, 8, 80);
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 118);
    for (int place = 1; place <= 3; ++place) {
        // Tags start 240 apart and are 228 wide, which leaves a gap of 12; the third runs from 480
        // to 708.
        const double left = (place - 1) * 240.0;
        const QString n = QString::number(place);
        detail.addShape(QStringLiteral("QRShapeTag") + n, ShapeKind::Rectangle,
                        {left, 2, 228, 110});
        detail.addField(QStringLiteral("QRDBDesc") + n, QStringLiteral("Desc") + n,
                        {left + 6, 6, 216, 16});
        detail.addField(QStringLiteral("QRDBLine") + n, QStringLiteral("Line") + n,
                        {left + 6, 24, 40, 16});
        detail.addField(QStringLiteral("QRDBItem") + n, QStringLiteral("Item") + n,
                        {left + 50, 24, 172, 16});
        detail.addField(QStringLiteral("QRDBBin") + n, QStringLiteral("Bin") + n,
                        {left + 6, 42, 120, 16});
        detail.addShape(QStringLiteral("QRShapeCount") + n, ShapeKind::Rectangle,
                        {left + 6, 62, 120, 26});
        detail
            .addExpression(QStringLiteral("QRExprOnHand") + n, {left + 6, 92, 120, 16},
                           Aggregate::None, QString(), QString(), Qt::AlignLeft)
            .function = [n](const EvalContext& c) {
            // An empty place returns an empty value, since converting it would print "0.00". `n`
            // is captured by value because the function runs after the loop has ended.
            const QVariant v = c.field(QStringLiteral("OnHand") + n);
            return v.isValid() ? QVariant(QString::number(v.toDouble(), 'f', 2)) : QVariant();
        };
    }
    // The last row of tags may hold fewer than three: empty places print no frame.
    detail.beforePrint = [](Band& band, const EvalContext& c) {
        // Both frames are set for each row, in either direction, because the controls are reused
        // and would otherwise keep the state of the row before.
        for (int place = 1; place <= 3; ++place) {
            const QString n = QString::number(place);
            const bool tag = c.field(QStringLiteral("Tag") + n).toBool();
            band.control(QStringLiteral("QRShapeTag") + n)->enabled = tag;
            band.control(QStringLiteral("QRShapeCount") + n)->enabled = tag;
        }
        return true;
    };
}

void Tiv07_qrfrm::prepare(const QString& companyName, const QString& userName, bool bookQuantity) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    // `beforePrint` leaves these three controls alone, so the choice holds for the whole print.
    for (int place = 1; place <= 3; ++place)
        m_report.control(QStringLiteral("QRExprOnHand") + QString::number(place))->enabled =
            bookQuantity;
}

} // namespace orvel::inventory
