/*
 * Prepares product labels: stock rows are filtered and copied into a session work table, then read
 * back joined to the product file as the rows a label sheet prints. The work table's name is the
 * state the steps share, so createWorkTable must run before fillLabelTable, and fillLabelTable
 * before labelRows. The same choice should go to both, since the first applies ranges, store and
 * stock while the second applies sort order, price list and activity. The sheet finds its values
 * by the column names labelRows declares.
 */
#include "layouts/iv11_dm.h"

#include "foundation/connection.h"
#include "foundation/scriptrunner.h"

#include <cmath>

namespace orvel::layouts {

namespace {

QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A whole number as the stock rows count them: halves to even.
double whole(double v) {
    // Follows the current rounding mode, which by default sends 0.5 to 0, 1.5 to 2 and 2.5 to 2.
    return std::nearbyint(v);
}

// Both ends are included and an empty bound leaves that side open. The comparison is by character,
// not by number, so "10" comes before "9".
bool inRange(const QString& value, const QString& from, const QString& to) {
    if (!from.isEmpty() && QString::compare(from, value, Qt::CaseSensitive) > 0)
        return false;
    if (!to.isEmpty() && QString::compare(value, to, Qt::CaseSensitive) > 0)
        return false;
    return true;
}

} // namespace

// A blank name is skipped but the later ones keep their numbers: with the second name empty, the
// third is still list 3. The number has to match the Ivprod_price column that labelRows reads.
QList<PriceListEntry> Tiv11_dm::priceLists() {
    QList<PriceListEntry> lists;
    auto add = [&](const QString& sql, int firstNumber, int count) {
        auto rows = m_db.readRows(sql);
        if (!rows->next())
            return;
        for (int i = 0; i < count; ++i)
            if (const QString name = text(rows->value(i)); !name.isEmpty())
                lists.push_back({name, firstNumber + i});
    };
    add(QStringLiteral("SELECT Ctrl_pl_name1, Ctrl_pl_name2, Ctrl_pl_name3, Ctrl_pl_name4, "
                       "Ctrl_pl_name5 FROM ctrl"),
        1, 5);
    add(QStringLiteral("SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, "
                       "Ivctrl_pl_name9 FROM ivctrl"),
        6, 4);
    return lists;
}

QString Tiv11_dm::createWorkTable(const QString& sqlFolder, int session, const QString& company) {
    m_workTable = ScriptRunner(m_db).createWorkTable(sqlFolder + QStringLiteral("/cftmp.txt"),
                                                     QStringLiteral("cftmpx"),
                                                     QStringLiteral("iv11cftmp"), session, company);
    return m_workTable;
}

// Text that is not a whole number, blank included, gives 1. A typed "0" or a negative number is
// returned as it is, and fillLabelTable then writes no labels.
int Tiv11_dm::labelsPerProduct(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

QString Tiv11_dm::priceMask(const QString& decimals) {
    return decimals == QLatin1String("3") ? QStringLiteral("###,##0.000")
                                          : QStringLiteral("###,##0.00");
}

// Replaces the work table's contents and returns the number of labels, not of products. labelRows
// may give fewer, because it still drops products by their activity.
int Tiv11_dm::fillLabelTable(const ProductLabelChoice& c) {
    const int count = labelsPerProduct(c.perProduct);
    const QString storeText = c.store.trimmed();
    // Blank text means every store, text that is not a number means store 1, and a typed "0"
    // selects store 0. That is why the text is tested again below, not just the number.
    int store = 0;
    if (!storeText.isEmpty()) {
        bool ok = false;
        store = storeText.toInt(&ok);
        if (!ok)
            store = 1;
    }
    QList<QVariantList> rows;
    if (count > 0) {
        // The stock rows in the order of their key, with their product's supplier and unit.
        auto read = m_db.readRows(QStringLiteral(
            "SELECT i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_bin, i.Ivinv_store, "
            "i.Ivinv_qty1, i.Ivinv_qty2, i.Ivinv_qty3, i.Ivinv_qty4, i.Ivinv_qty5, "
            "p.Ivprod_sup1, p.Ivprod_um FROM ivinv i LEFT JOIN ivprod p "
            "ON p.Ivprod_line_code = i.Ivinv_Line_Code AND p.Ivprod_item_code = i.Ivinv_item_code "
            "ORDER BY i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_store"));
        while (read->next()) {
            const QString line = text(read->value(0));
            const QString item = text(read->value(1));
            const QString bin = text(read->value(2));
            const QString supplier = text(read->value(9));
            // The boxes change meaning with the order: for item codes box1 is one exact line code
            // and box2 to box3 the item range, otherwise box1 to box2 is the range. A continue
            // here moves on to the next stock row.
            switch (c.order) {
            case ProductLabelChoice::Order::ItemCode:
                if (!c.box1.isEmpty() && c.box1 != line)
                    continue;
                if (!inRange(item, c.box2, c.box3))
                    continue;
                break;
            case ProductLabelChoice::Order::BinLocation:
                if (!inRange(bin, c.box1, c.box2))
                    continue;
                break;
            case ProductLabelChoice::Order::Supplier:
                if (!inRange(supplier, c.box1, c.box2))
                    continue;
                break;
            }
            if (c.onlyWithInventory) {
                double total = 0;
                // Columns 4 to 8 are the five quantities. Each is rounded before adding, so 0.5
                // and 0.5 total 0 and the row is left out, while a single 0.6 counts as 1 and
                // stays. A negative quantity offsets the others.
                for (int q = 4; q <= 8; ++q)
                    total += whole(read->value(q).toDouble());
                if (total < 1)
                    continue;
            }
            if (store != 0 || !storeText.isEmpty())
                if (read->value(3).toInt() != store)
                    continue;
            // The codes as the stock row and the product file store them (a line code padded
            // to three characters): the labels find their product by them.
            const QVariantList row{supplier, read->value(0).toString(), read->value(1).toString(),
                                   text(read->value(10)), bin};
            // Copies are made per stock row: with no store chosen, a product stocked in three
            // stores at 2 labels each gives 6 rows.
            for (int k = 0; k < count; ++k)
                rows << row;
        }
    }
    // Emptying and refilling are committed together. The table is emptied even when nothing
    // matched, so labels from an earlier choice do not print.
    Transaction tx(m_db);
    m_db.truncateTable(m_workTable);
    m_db.insertRows(QStringLiteral("INSERT INTO ") + m_workTable +
                        QStringLiteral(" (Cftmp_number, Cftmp_line_code, Cftmp_item_code, "
                                       "Cftmp_desc, Cftmp_bin_loc)"),
                    rows);
    tx.commit();
    return int(rows.size());
}

std::unique_ptr<report::ListRowSource> Tiv11_dm::labelRows(const ProductLabelChoice& c) {
    QString order;
    switch (c.order) {
    case ProductLabelChoice::Order::ItemCode:
        order = QStringLiteral(" ORDER BY w.Cftmp_line_code, w.Cftmp_item_code, w.Cftmp_line");
        break;
    case ProductLabelChoice::Order::BinLocation:
        order = QStringLiteral(" ORDER BY w.Cftmp_bin_loc, w.Cftmp_line");
        break;
    case ProductLabelChoice::Order::Supplier:
        order = QStringLiteral(" ORDER BY w.Cftmp_number, w.Cftmp_line");
        break;
    }
    // A list outside 1 to 9 selects NULL in place of a price column, which keeps the later column
    // positions unchanged. The check also ensures that only an existing column number enters the
    // SQL.
    const int list = c.priceList >= 1 && c.priceList <= 9 ? c.priceList : 0;
    const QString price =
        list ? QStringLiteral("p.Ivprod_price%1").arg(list) : QStringLiteral("NULL");
    auto rows = std::make_unique<report::ListRowSource>(QStringList{
        QStringLiteral("product"), QStringLiteral("desc1"), QStringLiteral("desc2"),
        QStringLiteral("Cftmp_desc"), QStringLiteral("price"), QStringLiteral("Cftmp_bin_loc"),
        QStringLiteral("upc"), QStringLiteral("Cftmp_number")});
    auto read = m_db.readRows(
        QStringLiteral("SELECT w.Cftmp_line_code, w.Cftmp_item_code, w.Cftmp_desc, "
                       "w.Cftmp_bin_loc, w.Cftmp_number, p.Ivprod_line_code, p.Ivprod_desc_1, "
                       "p.Ivprod_desc_2, %1, p.Ivprod_upc, p.Ivprod_inactive FROM %2 w "
                       "LEFT JOIN ivprod p ON p.Ivprod_line_code = w.Cftmp_line_code "
                       "AND p.Ivprod_item_code = w.Cftmp_item_code")
            .arg(price, m_workTable) +
        order);
    while (read->next()) {
        // The left join keeps work rows without a product, and a null product line code marks
        // them.
        const bool found = !read->value(5).isNull();
        // Activity 2 takes all products, 1 only the inactive ones, any other value only the active
        // ones. Rows without a product skip this test and still give a label.
        if (found && c.activity != 2) {
            const bool inactive = read->value(10).toInt() != 0;
            if (inactive != (c.activity == 1))
                continue;
        }
        // Values are added by position, so their order must stay that of the column names given to
        // the row source above.
        QVariantList row;
        if (found) {
            row << text(read->value(0)) + QLatin1Char(' ') + text(read->value(1))
                << text(read->value(6)) << text(read->value(7));
        } else {
            row << QVariant() << QVariant() << QVariant();
        }
        row << text(read->value(2));
        // A missing price stays null so that it is not turned into 0.
        row << (found && list && !read->value(8).isNull() ? QVariant(read->value(8).toDouble())
                                                          : QVariant());
        row << text(read->value(3));
        // A product not found has no barcode.
        row << (found ? text(read->value(9)) : QString());
        row << text(read->value(4));
        rows->addRow(std::move(row));
    }
    return rows;
}

Tiv11_qrfrm::Tiv11_qrfrm() : m_sheet(QStringLiteral("Tiv11_qrfrm"), 10 / 25.4) {
    m_sheet.addText(QStringLiteral("Label1"), QStringLiteral("product"));
    m_sheet.addText(QStringLiteral("Label2"), QStringLiteral("desc1"));
    m_sheet.addText(QStringLiteral("Label3"), QStringLiteral("desc2"));
    m_sheet.addText(QStringLiteral("Label4"), QStringLiteral("Cftmp_desc"));
    // The element's address is kept for setPriceMask, so it must stay in place for as long as the
    // sheet is used.
    m_price = &m_sheet.addText(QStringLiteral("Label5"), QStringLiteral("price"),
                               QStringLiteral("###,##0.00"));
    m_sheet.addText(QStringLiteral("Label6"), QStringLiteral("Cftmp_bin_loc"));
    m_sheet.setBarcode(
        QStringLiteral("Image1"),
        [](const report::RowSource& r) { return r.value(QStringLiteral("upc")).toString(); },
        [](const report::RowSource& r) { return r.value(QStringLiteral("product")); });
}

// Replaces the two-decimal mask set by the constructor; priceMask gives the matching text for the
// number of decimals.
void Tiv11_qrfrm::setPriceMask(const QString& mask) {
    m_price->mask = mask;
}

} // namespace orvel::layouts
