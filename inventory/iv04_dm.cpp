/*
 * Lists stock rows under a user's filter and gathers the details of the row the list stands on.
 * refresh fills the list, search moves its cursor, and readCurrent takes that row's line, item and
 * store, runs the detail queries with them and values the cost layers. The key stays in members
 * that both statistics methods query with, so readCurrent has to run before them. open loads the
 * settings: tax system and descriptions, price level names and period months. The datasets are
 * created once, read-only, and get their statement anew at each read.
 */
#include "inventory/iv04_dm.h"

#include "inventory/productkey.h"
#include "inventory/stockrow.h"

#include <QSqlQuery>

namespace orvel::inventory {

namespace {

const QString StockColumns = QStringLiteral(
    "Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, Ivinv_cost2, "
    "Ivinv_cost3, Ivinv_cost4, Ivinv_cost5");

// A column that is absent from the dataset and one that is null both count as 0, so the sums and
// products below need no checks of their own.
double number(const Dataset& d, const QString& column) {
    const Field* f = d.findField(column);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Builds the filterable columns in a fixed order. StockFilter::field is a position in this list,
// so inserting or moving an entry changes which column an existing position selects. The prefixes
// p and i are the table aliases of the statement in refresh and must match it.
QList<StockFilterField> makeFilterFields() {
    using K = ValueKind;
    QList<StockFilterField> f{{"p.Ivprod_line_code", K::Text},
                              {"p.Ivprod_item_code", K::Text},
                              {"p.Ivprod_desc_1", K::Text},
                              {"p.Ivprod_desc_2", K::Text},
                              {"p.Ivprod_um", K::Text},
                              {"p.Ivprod_tax1", K::Integer},
                              {"p.Ivprod_tax2", K::Integer},
                              {"p.Ivprod_date_created", K::Date},
                              {"p.Ivprod_sup1", K::Text},
                              {"p.Ivprod_sup2", K::Text},
                              {"p.Ivprod_sales_accnt", K::Integer},
                              {"p.Ivprod_cost_accnt", K::Integer},
                              {"p.Ivprod_alt_key1", K::Text},
                              {"p.Ivprod_alt_key2", K::Text},
                              {"p.Ivprod_equiv", K::Text}};
    static const char* const prices[] = {"p.Ivprod_price1", "p.Ivprod_price2", "p.Ivprod_price3",
                                         "p.Ivprod_price4", "p.Ivprod_price5", "p.Ivprod_price6",
                                         "p.Ivprod_price7", "p.Ivprod_price8", "p.Ivprod_price9"};
    static const char* const volumes[] = {"p.Ivprod_vol1", "p.Ivprod_vol2", "p.Ivprod_vol3",
                                          "p.Ivprod_vol4", "p.Ivprod_vol5", "p.Ivprod_vol6",
                                          "p.Ivprod_vol7", "p.Ivprod_vol8", "p.Ivprod_vol9"};
    // The loops append in array order, so the position of each price and volume follows from its
    // place in its array as well as from the place of the loop.
    for (const char* c : prices)
        f.append({c, K::Number});
    for (const char* c : volumes)
        f.append({c, K::Integer});
    f.append({{"p.Ivprod_date_last_price", K::Date},
              {"p.Ivprod_price_unit", K::Number},
              {"p.Ivprod_std_cost", K::Number},
              {"p.Ivprod_core_price", K::Number},
              {"p.Ivprod_core_cost", K::Number},
              {"p.Ivprod_kit", K::Integer},
              {"p.Ivprod_upc", K::Text},
              {"p.Ivprod_image", K::Text},
              {"p.Ivprod_applies_to", K::Text},
              {"p.Ivprod_prod_type", K::Text},
              {"p.Ivprod_critical", K::Integer},
              {"i.Ivinv_Line_Code", K::Text},
              {"i.Ivinv_item_code", K::Text},
              {"i.Ivinv_store", K::Integer},
              {"i.Ivinv_bin", K::Text},
              {"i.Ivinv_class", K::Text},
              {"i.Ivinv_date_lst_sale", K::Date},
              {"i.Ivinv_date_lst_rc", K::Date},
              {"i.Ivinv_lead_days", K::Integer},
              {"i.Ivinv_min", K::Number},
              {"i.Ivinv_max", K::Number},
              {"i.Ivinv_min_order", K::Number},
              {"i.Ivinv_max_order", K::Number},
              {"i.Ivinv_on_order", K::Number},
              {"i.Ivinv_backorder", K::Number},
              {"i.Ivinv_defect", K::Number},
              {"i.Ivinv_mth_start_qty", K::Number},
              {"i.Ivinv_core", K::Number},
              {"i.Ivinv_core_sold", K::Number}});
    static const char* const layers[] = {
        "i.Ivinv_cost1", "i.Ivinv_cost2", "i.Ivinv_cost3", "i.Ivinv_cost4", "i.Ivinv_cost5",
        "i.Ivinv_qty1",  "i.Ivinv_qty2",  "i.Ivinv_qty3",  "i.Ivinv_qty4",  "i.Ivinv_qty5"};
    for (const char* c : layers)
        f.append({c, K::Number});
    static const char* const layerDates[] = {"i.Ivinv_date_cost1", "i.Ivinv_date_cost2",
                                             "i.Ivinv_date_cost3", "i.Ivinv_date_cost4",
                                             "i.Ivinv_date_cost5"};
    for (const char* c : layerDates)
        f.append({c, K::Date});
    f.append({{"i.Ivinv_on_hand", K::Number}, {"i.Ivinv_cli_order", K::Number}});
    static const char* const counters[] = {
        "i.Ivinv_mth_sold",      "i.Ivinv_mth_rec",       "i.Ivinv_mth_adj",
        "i.Ivinv_mth_trans",     "i.Ivinv_mth_defect",    "i.Ivinv_mth_purch",
        "i.Ivinv_mth_core_sold", "i.Ivinv_mth_core_ret",  "i.Ivinv_mth_dols_sold",
        "i.Ivinv_mth_dols_cost", "i.Ivinv_ytd_sold",      "i.Ivinv_ytd_rec",
        "i.Ivinv_ytd_adj",       "i.Ivinv_ytd_trans",     "i.Ivinv_ytd_defect",
        "i.Ivinv_ytd_purch",     "i.Ivinv_ytd_core_sold", "i.Ivinv_ytd_core_ret",
        "i.Ivinv_ytd_dols_sold", "i.Ivinv_ytd_dols_cost", "i.Ivinv_floor_min",
        "i.Ivinv_physical1",     "i.Ivinv_physical2"};
    for (const char* c : counters)
        f.append({c, K::Number});
    static const char* const history[] = {
        "i.Ivinv_qty_hist0", "i.Ivinv_qty_hist1", "i.Ivinv_qty_hist2",  "i.Ivinv_qty_hist3",
        "i.Ivinv_qty_hist4", "i.Ivinv_qty_hist5", "i.Ivinv_qty_hist6",  "i.Ivinv_qty_hist7",
        "i.Ivinv_qty_hist8", "i.Ivinv_qty_hist9", "i.Ivinv_qty_hist10", "i.Ivinv_qty_hist11",
        "i.Ivinv_qty_hist12"};
    for (const char* c : history)
        f.append({c, K::Number});
    return f;
}

// Reads a read-only dataset afresh from a statement with its values.
void reopen(Dataset& d, const QString& sql, const QVariantList& values) {
    // Closed first, so that the statement and its values are replaced while no result is open; the
    // rows of the previous read are gone from here on.
    d.close();
    d.setQuery(sql, values);
    d.open();
}

} // namespace

// Values the five cost layers of a row as the sum of quantity times cost. With 10 at 2.00 and 5 at
// 3.50 the sum is 37.50, which over 15 on hand gives an average cost of 2.50 and a value of 37.50.
LayerValuation valueLayers(const StockRow& row) {
    LayerValuation v;
    const double onHand = row.layerTotal();
    Currency total;
    for (int layer = 1; layer <= 5; ++layer)
        total += Currency::fromDouble(row.qty(layer) * row.cost(layer).toDouble());
    // Any quantity but zero gives an average, a negative one included: -4 at 2.00 sums to -8.00,
    // and -8.00 / -4 is 2.00. Zero is kept out of the division and leaves the default average.
    if (onHand != 0)
        v.averageCost = total.toDouble() / onHand;
    // Stock at or below zero keeps the default value, so a negative layer sum is not reported as
    // stock value even though it did serve for the average.
    if (onHand > 0)
        v.value = total;
    return v;
}

const QList<StockFilterField>& stockFilterFields() {
    // Built at the first call and kept for the life of the program, so callers may hold the
    // reference or pointers into the list.
    static const QList<StockFilterField> fields = makeFilterFields();
    return fields;
}

Tiv04_dm::Tiv04_dm(const QString& companyConnection, QObject* parent)
    : QObject(parent), m_connection(companyConnection) {
    // The loop goes over the addresses of the members, so each one receives its own dataset on the
    // shared connection. A dataset added to the class needs an entry here, and a detail dataset
    // also one in the closing loop of readCurrent.
    for (auto* d : {&m_list, &m_current, &m_kit, &m_history, &m_clientOrders, &m_supplierOrders,
                    &m_serialsIn, &m_serialsOut}) {
        *d = std::make_unique<Dataset>(m_connection);
        (*d)->setReadOnly(true);
    }
    m_list->addCalculatedField(QStringLiteral("onhand"), FieldType::Float);
    m_list->addCalculatedField(QStringLiteral("available"), FieldType::Float);
    // Works out both figures for each list row from the columns refresh selects. Layers adding up
    // to 12, with 5 on order and 3 ordered by clients, give onhand 12 and available 5 + 12 - 3 =
    // 14.
    m_list->OnCalcFields = [](Dataset& d) {
        double onHand = 0;
        for (int layer = 1; layer <= 5; ++layer)
            onHand += number(d, QStringLiteral("Ivinv_qty%1").arg(layer));
        d.field(QStringLiteral("onhand")).setValue(onHand);
        d.field(QStringLiteral("available"))
            .setValue(number(d, QStringLiteral("Ivinv_on_order")) + onHand -
                      number(d, QStringLiteral("Ivinv_cli_order")));
    };
    m_history->addCalculatedField(QStringLiteral("quantity"), FieldType::Float);
    m_history->OnCalcFields = [](Dataset& d) {
        // A sale's line is stored positive; the history shows it leaving.
        const double q = number(d, QStringLiteral("Ivtrxd_qty"));
        // The type code comes from the movement's header, joined in by the history statement of
        // readCurrent, so that column has to stay in its SELECT. A sale of 3 shows as -3; other
        // types keep the sign they are stored with.
        d.field(QStringLiteral("quantity"))
            .setValue(d.field(QStringLiteral("Ivtrxh_TypeCode")).asInteger() ==
                              int(MovementType::Sale)
                          ? -q
                          : q);
    };
    m_kit->addCalculatedField(QStringLiteral("cost"), FieldType::Money);
    m_kit->OnCalcFields = [](Dataset& d) {
        const Field& standard = d.field(QStringLiteral("Ivprod_std_cost"));
        Field& cost = d.field(QStringLiteral("cost"));
        // A component without a standard cost, or whose product the LEFT JOIN did not find, gets
        // an empty cost rather than 0, so an unknown cost can be told from a free part. Otherwise
        // 4 units at 2.25 give 9.00; a null kit quantity counts as 0.
        if (standard.isNull())
            cost.clear();
        else
            cost.setAsCurrency(Currency::fromDouble(number(d, QStringLiteral("Ivkit_kit_qty")) *
                                                    standard.asFloat()));
    };
}

Tiv04_dm::~Tiv04_dm() = default;

// Reads the settings into members and may be run again, since each list is cleared before it is
// filled. The connection is opened only when it is not open yet.
void Tiv04_dm::open() {
    if (!m_connection.isOpen())
        m_connection.open();
    QSqlQuery c = m_connection.exec(QStringLiteral(
        "SELECT Ctrl_TaxSystem, Ctrl_pl_name1, Ctrl_pl_name2, Ctrl_pl_name3, Ctrl_pl_name4, "
        "Ctrl_pl_name5 FROM ctrl"));
    // With a ctrl row the list ends up with nine names, five from ctrl and then four from ivctrl,
    // so index 0 is level 1 and index 8 is level 9.
    m_priceLevels.clear();
    if (c.next()) {
        m_taxSystem = c.value(0).toInt();
        for (int i = 1; i <= 5; ++i)
            m_priceLevels << c.value(i).toString().trimmed();
    }
    QSqlQuery iv = m_connection.exec(QStringLiteral(
        "SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, Ivctrl_pl_name9 FROM ivctrl"));
    const bool ivctrl = iv.next();
    // Four entries are added even when ivctrl has no row, blank ones in that case, so the length
    // of the list does not depend on that table.
    for (int i = 0; i < 4; ++i)
        m_priceLevels << (ivctrl ? iv.value(i).toString().trimmed() : QString());
    m_taxDescriptions.clear();
    QSqlQuery t = m_connection.exec(QStringLiteral("SELECT TaxRates_Description FROM taxrates"));
    while (t.next() && m_taxDescriptions.size() < 12)
        m_taxDescriptions << t.value(0).toString().trimmed();
    m_periodMonths.clear();
    QSqlQuery p =
        m_connection.exec(QStringLiteral("SELECT FromDate FROM PeriodRanges ORDER BY Period"));
    // Keeps the calendar month in which each period starts, in period order and for twelve periods
    // at most. A year beginning in April gives 4, 5, 6 and so on up to 3.
    while (p.next() && m_periodMonths.size() < 12)
        m_periodMonths << p.value(0).toDate().month();
}

// Builds the list statement from the status and at most one filter term, then reopens the list.
// Returns false, with the list closed, when the typed value cannot be made into a term. The inner
// join leaves out stock rows that have no product record. The detail datasets are not touched, so
// they still show the earlier row until readCurrent runs.
bool Tiv04_dm::refresh(const StockFilter& filter, const QString& dateFormat) {
    QString sql = QStringLiteral(
        "SELECT i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_store, i.Ivinv_on_order, "
        "i.Ivinv_cli_order, i.Ivinv_qty1, i.Ivinv_qty2, i.Ivinv_qty3, i.Ivinv_qty4, i.Ivinv_qty5 "
        "FROM ivinv i JOIN ivprod p ON p.Ivprod_line_code = i.Ivinv_Line_Code AND "
        "p.Ivprod_item_code = i.Ivinv_item_code WHERE ");
    QVariantList values;
    switch (filter.status) {
    case StockFilter::Status::Active:
        // A null flag counts as active. Each status adds a condition of its own, so the WHERE is
        // never left empty and the filter term can simply follow with AND.
        sql += QStringLiteral("COALESCE(p.Ivprod_inactive, 0) = 0");
        break;
    case StockFilter::Status::Inactive:
        sql += QStringLiteral("p.Ivprod_inactive = 1");
        break;
    case StockFilter::Status::All:
        sql += QStringLiteral("COALESCE(p.Ivprod_inactive, 0) IN (0, 1)");
        break;
    }
    // A blank or all-space value means no filter, whatever field and operator are set.
    if (!filter.value.trimmed().isEmpty()) {
        const QList<StockFilterField>& fields = stockFilterFields();
        // The position is clamped to the list: -1 selects the first column and a number past the
        // end the last one. The column text thus always comes from the fixed list.
        const StockFilterField& f = fields.at(qBound(0, filter.field, int(fields.size()) - 1));
        const auto term =
            filterTerm(QLatin1String(f.column), f.kind, filter.op, filter.value, dateFormat);
        // The list is closed here instead of keeping its old rows, which would otherwise pass for
        // the result of the new filter. readCurrent then finds it inactive and closes the details
        // too.
        if (!term) {
            m_list->close();
            return false;
        }
        sql += QStringLiteral(" AND ") + term->first;
        // The values must be in the order of the placeholders in the statement; the term is the
        // only part that adds one.
        values << term->second;
    }
    // search relies on this order to stop at the lowest matching key. As the store comes last,
    // that is the product's lowest store number in the list.
    sql += QStringLiteral(" ORDER BY i.Ivinv_Line_Code, i.Ivinv_item_code, i.Ivinv_store");
    reopen(*m_list, sql, values);
    return true;
}

// Moves the list to the first row matching a typed product key and tells whether there was one.
// The first three characters are the line code and the rest the start of the item code, so "ABC12"
// looks in line ABC for items beginning with 12. It only moves the cursor; the details follow when
// readCurrent is called.
bool Tiv04_dm::search(const QString& typed) {
    if (!m_list->active())
        return false;
    const QString line = typed.left(3), item = typed.mid(3);
    const QString paddedLine = padLineCode(line);
    // The list is in key order: the first row at or after the typed key that still starts with it.
    m_list->disableControls();
    const int start = m_list->recNo();
    m_list->first();
    bool found = false;
    while (!m_list->eof()) {
        const QString l = m_list->field(QStringLiteral("Ivinv_Line_Code")).asString();
        const QString i = m_list->field(QStringLiteral("Ivinv_item_code")).asString();
        // Up to three characters are a prefix of the line code and the item part is empty, so "AB"
        // stops at the first line starting with AB. From the fourth character on the line must
        // equal the padded code in full. The comparison is case-sensitive.
        if ((typed.size() <= 3 ? l.startsWith(line) : l == paddedLine) && i.startsWith(item)) {
            found = true;
            break;
        }
        m_list->next();
    }
    // Without a match the loop has run to the end, so the cursor goes back to the row it started
    // from, provided there was one.
    if (!found && start > 0)
        m_list->setRecNo(start);
    m_list->enableControls();
    return found;
}

// Brings the details in step with the list's current row, so it has to run after each refresh or
// cursor move that should show. With the list closed or empty it closes the seven detail datasets
// and resets the valuation.
void Tiv04_dm::readCurrent() {
    if (!m_list->active() || m_list->isEmpty()) {
        for (Dataset* d : {m_current.get(), m_kit.get(), m_history.get(), m_clientOrders.get(),
                           m_supplierOrders.get(), m_serialsIn.get(), m_serialsOut.get()})
            d->close();
        m_valuation = {};
        return;
    }
    m_line = m_list->field(QStringLiteral("Ivinv_Line_Code")).asString();
    m_item = m_list->field(QStringLiteral("Ivinv_item_code")).asString();
    m_store = m_list->field(QStringLiteral("Ivinv_store")).asInteger();
    // A kit's components belong to the product in all stores and are read by line and item alone;
    // the other queries add the store. The order of the values matches the question marks in each
    // statement.
    const QVariantList product{m_line, m_item};
    const QVariantList row{m_line, m_item, m_store};
    reopen(*m_current,
           QStringLiteral("SELECT i.*, p.* FROM ivinv i JOIN ivprod p ON p.Ivprod_line_code = "
                          "i.Ivinv_Line_Code AND p.Ivprod_item_code = i.Ivinv_item_code WHERE "
                          "i.Ivinv_Line_Code = ? AND i.Ivinv_item_code = ? AND i.Ivinv_store = ?"),
           row);
    // The LEFT JOIN keeps components whose product record is not found; their standard cost is
    // null and the calculated cost stays empty.
    reopen(*m_kit,
           QStringLiteral("SELECT k.*, p.Ivprod_std_cost FROM ivkit k LEFT JOIN ivprod p ON "
                          "p.Ivprod_line_code = k.Ivkit_kit_line_code AND p.Ivprod_item_code = "
                          "k.Ivkit_kit_item_code WHERE k.Ivkit_line_code = ? AND "
                          "k.Ivkit_item_code = ? ORDER BY k.Ivkit_kit_line_no"),
           product);
    // An order whose client code has no cli row is still listed, with a null name. The supplier
    // orders below treat a missing supplier the same way.
    reopen(*m_clientOrders,
           QStringLiteral("SELECT f.*, c.Cli_name AS name FROM fapkey f LEFT JOIN cli c ON "
                          "c.Cli_code = f.Fapkey_client WHERE f.Fapkey_line_code = ? AND "
                          "f.Fapkey_item_code = ? AND f.Fapkey_store = ? ORDER BY "
                          "f.Fapkey_date, f.Fapkey_invoice"),
           row);
    reopen(*m_supplierOrders,
           QStringLiteral("SELECT o.*, s.Sup_name AS name FROM cfpkey o LEFT JOIN sup s ON "
                          "s.Sup_code = o.Cfpkey_supplier WHERE o.Cfpkey_line_code = ? AND "
                          "o.Cfpkey_item_code = ? AND o.Cfpkey_store = ? ORDER BY "
                          "o.Cfpkey_date, o.Cfpkey_order"),
           row);
    reopen(*m_serialsIn,
           QStringLiteral("SELECT * FROM ivserin WHERE Ivserin_line_code = ? AND "
                          "Ivserin_item_code = ? AND Ivserin_store = ? ORDER BY Ivserin_serial"),
           row);
    reopen(*m_serialsOut,
           QStringLiteral("SELECT * FROM ivserout WHERE Ivserout_line_code = ? AND "
                          "Ivserout_item_code = ? AND Ivserout_store = ? ORDER BY "
                          "Ivserout_serial"),
           row);
    // A movement line finds its header by reference and date, and by a store that is either the
    // header's own or its destination. Without the second store, lines booked in the receiving
    // store of a transfer would find no header and drop out of the history.
    reopen(*m_history,
           QStringLiteral("SELECT h.Ivtrxh_type, h.Ivtrxh_TypeCode, d.Ivtrxd_reference, "
                          "d.Ivtrxd_date, d.Ivtrxd_qty, d.Ivtrxd_cost, d.Ivtrxd_balance FROM "
                          "ivtrxdh d JOIN ivtrxhh h ON h.Ivtrxh_reference = d.Ivtrxd_reference "
                          "AND h.Ivtrxh_date = d.Ivtrxd_date AND (h.Ivtrxh_store = d.Ivtrxd_store "
                          "OR h.Ivtrxh_to_store = d.Ivtrxd_store) WHERE d.Ivtrxd_line_code = ? "
                          "AND d.Ivtrxd_item_code = ? AND d.Ivtrxd_store = ? ORDER BY "
                          "d.Ivtrxd_date, d.Ivtrxd_seq"),
           row);
    StockRow layers;
    // The row can be gone by now if it was deleted after the list was read; the valuation is then
    // that of an untouched StockRow.
    if (!m_current->isEmpty())
        for (int layer = 1; layer <= 5; ++layer) {
            layers.qty(layer) = number(*m_current, QStringLiteral("Ivinv_qty%1").arg(layer));
            layers.cost(layer) =
                Currency::fromDouble(number(*m_current, QStringLiteral("Ivinv_cost%1").arg(layer)));
        }
    m_valuation = valueLayers(layers);
}

namespace {

// Reads one row of twelve buckets by column position and adds up the totals. Gives no value when
// the key has no row, which callers can tell from a row of zeros; a null column reads as 0.
std::optional<Tiv04_dm::Statistics> readStatistics(Connection& c, const QString& sql,
                                                   const QVariantList& key, bool withDollars) {
    QSqlQuery q = c.exec(sql, key);
    if (!q.next())
        return std::nullopt;
    Tiv04_dm::Statistics s;
    for (int b = 0; b < 12; ++b) {
        // Sales have three columns per bucket (dollars, cost, quantity) and purchases two (cost,
        // quantity). For b = 2 sales start at 6 and read 6, 7 and 8; purchases start at 4 and read
        // 4 and 5.
        const int at = withDollars ? b * 3 : b * 2;
        if (withDollars) {
            s.dollars[b] = Currency::fromDouble(q.value(at).toDouble());
            s.totalDollars += s.dollars[b];
        }
        s.cost[b] = Currency::fromDouble(q.value(at + (withDollars ? 1 : 0)).toDouble());
        s.quantity[b] = q.value(at + (withDollars ? 2 : 1)).toDouble();
        s.totalCost += s.cost[b];
        s.totalQuantity += s.quantity[b];
    }
    return s;
}

} // namespace

// Reads the sales figures of the row last taken by readCurrent. Gives no value before a row has
// been read, when last year's table does not exist in this company's database, or when the product
// has no row for the store.
std::optional<Tiv04_dm::Statistics> Tiv04_dm::salesStatistics(bool lastYear) {
    const QString table = lastYear ? QStringLiteral("psvstatmp") : QStringLiteral("svstatmp");
    if (m_line.isEmpty() || (lastYear && !m_connection.tableExists(table)))
        return std::nullopt;
    QStringList columns;
    // The order dollars, cost, quantity is what readStatistics counts on. Each %1 in the text gets
    // the same number, so b = 2 gives Svstatmp_dols2, Svstatmp_cost2, Svstatmp_Qty2.
    for (int b = 1; b <= 12; ++b)
        columns << QStringLiteral("Svstatmp_dols%1, Svstatmp_cost%1, Svstatmp_Qty%1").arg(b);
    // Only the column list and one of two fixed table names go into the text; the key is passed as
    // bound values.
    return readStatistics(m_connection,
                          QStringLiteral("SELECT %1 FROM %2 WHERE Svstatmp_line_code = ? AND "
                                         "Svstatmp_item_code = ? AND Svstatmp_store = ?")
                              .arg(columns.join(QStringLiteral(", ")), table),
                          {m_line, m_item, m_store}, true);
}

// Works like salesStatistics on the purchase tables, which supply no dollars here: the false
// passed below selects the two-column layout, and the dollar fields keep their defaults.
std::optional<Tiv04_dm::Statistics> Tiv04_dm::purchaseStatistics(bool lastYear) {
    const QString table = lastYear ? QStringLiteral("psastatmp") : QStringLiteral("sastatmp");
    if (m_line.isEmpty() || (lastYear && !m_connection.tableExists(table)))
        return std::nullopt;
    QStringList columns;
    for (int b = 1; b <= 12; ++b)
        columns << QStringLiteral("Cost%1, Qty%1").arg(b);
    return readStatistics(m_connection,
                          QStringLiteral("SELECT %1 FROM %2 WHERE Line_code = ? AND Item_code = ? "
                                         "AND Store = ?")
                              .arg(columns.join(QStringLiteral(", ")), table),
                          {m_line, m_item, m_store}, false);
}

} // namespace orvel::inventory
