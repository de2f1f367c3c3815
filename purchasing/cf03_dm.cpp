/*
 * Turns a search on purchase orders into one parameterised SELECT and copies its rows, and the
 * lines of a single order, into plain structs. orderSearchQuery() builds the text and bound values
 * without touching the database; Tcf03_dm::search() runs them on the connection it was given. A
 * refusal travels back as a value in the variant, whether it comes from reading the parameter or
 * from the database. lines() has no such path, so an Error thrown there reaches the caller.
 */
#include "purchasing/cf03_dm.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "foundation/rowcolumns.h"
#include "platform/error.h"
#include "purchasing/orderlists.h"
#include "purchasing/purchaseorders.h"

#include <QSqlQuery>

namespace orvel::purchasing {

// The position in this vector is the field number that orderSearchQuery() receives, so moving or
// inserting an entry changes what a given number searches. The names carry no table alias because
// the "h." prefix is passed along with the list.
const std::vector<OrderSearchField>& orderSearchFields() {
    static const std::vector<OrderSearchField> fields{
        {"", "Cfhdr_doc", ValueKind::Text},
        {"Order number", "Cfhdr_order_number", ValueKind::Text},
        {"Supplier", "Cfhdr_supplier", ValueKind::Text},
        {"Date", "Cfhdr_date", ValueKind::Date},
        {"Date required", "Cfhdr_date_req", ValueKind::Date},
        {"Date promised", "Cfhdr_date_prom", ValueKind::Date},
        {"Ship to    ", "Cfhdr_shp_to", ValueKind::Text},
        {"Ship to name", "Cfhdr_shp_nom", ValueKind::Text},
        {"Ship to address 1", "Cfhdr_shp_adr1", ValueKind::Text},
        {"Ship to address 2", "Cfhdr_shp_adr2", ValueKind::Text},
        {"Ship to city", "Cfhdr_shp_city", ValueKind::Text},
        {"Ship to province", "Cfhdr_shp_prov", ValueKind::Text},
        {"Ship to postal code", "Cfhdr_shp_cp", ValueKind::Text},
        {"Ship to country", "Cfhdr_shp_country", ValueKind::Text},
        {"Ship to telephone", "Cfhdr_shp_tel", ValueKind::Text},
        {"Date received", "Cfhdr_date_received", ValueKind::Date},
        {"Ship via", "Cfhdr_ship_via", ValueKind::Text},
        {"Total order amount", "Cfhdr_total", ValueKind::Money},
        {"Total received", "Cfhdr_total_received", ValueKind::Money},
        {"Comments", "Cfhdr_memo", ValueKind::Text},
    };
    return fields;
}

std::variant<OrderSearch, OrderSearchRefusal>
orderSearchQuery(int field, int op, const QString& parameter, const QString& dateFormat) {
    // search() reads these columns by position, 0 to 22, so a column added or moved here means
    // renumbering there. The LEFT JOIN keeps an order whose supplier code has no sup row; its
    // supplier columns then come back null.
    const QString select = QStringLiteral(
        "SELECT h.Cfhdr_order_number, h.Cfhdr_supplier, h.Cfhdr_shp_nom, h.Cfhdr_shp_adr1, "
        "h.Cfhdr_shp_adr2, h.Cfhdr_shp_city, h.Cfhdr_shp_cp, h.Cfhdr_ship_via, h.Cfhdr_memo, "
        "h.Cfhdr_store, h.Cfhdr_date, h.Cfhdr_date_req, h.Cfhdr_date_prom, h.Cfhdr_total, "
        "s.Sup_name, s.Sup_adr1, s.Sup_adr2, s.Sup_city, s.Sup_prov, s.Sup_contact, s.Sup_tel, "
        "s.Sup_email, s.Sup_currency FROM cfhdr h LEFT JOIN sup s ON s.Sup_code = "
        "h.Cfhdr_supplier");
    // With a blank parameter, field and op are not looked at, so search(0, 0, QString(), ...) is a
    // valid call.
    if (parameter.trimmed().isEmpty())
        return OrderSearch{select + QStringLiteral(" ORDER BY h.Cfhdr_Sort, h.Cfhdr_order_number"),
                           {}};
    const auto term = searchFieldTerm(orderSearchFields(), field, op, parameter,
                                      QStringLiteral("h."), dateFormat);
    if (const auto* refusal = std::get_if<SearchRefusal>(&term))
        return *refusal;
    const auto& [condition, params] = std::get<SearchTerm>(term);
    return OrderSearch{select + QStringLiteral(" WHERE ") + condition +
                           QStringLiteral(" ORDER BY h.Cfhdr_Sort DESC, h.Cfhdr_order_number DESC"),
                       params};
}

std::variant<QList<OrderListed>, OrderSearchRefusal>
Tcf03_dm::search(int field, int op, const QString& parameter, const QString& dateFormat) {
    const auto query = orderSearchQuery(field, op, parameter, dateFormat);
    if (const auto* refusal = std::get_if<OrderSearchRefusal>(&query))
        return *refusal;
    const OrderSearch& s = std::get<OrderSearch>(query);
    QList<OrderListed> orders;
    // The reading loop is covered as well as the exec, so a failure midway drops the orders
    // gathered so far instead of returning a partial list.
    try {
        QSqlQuery q = m_company.exec(s.sql, s.params);
        while (q.next()) {
            OrderListed o;
            o.number = q.value(0).toString().trimmed();
            o.supplier = q.value(1).toString().trimmed();
            readColumns(q, 2, o.shipName, o.shipAdr1, o.shipAdr2, o.shipCity, o.shipPostal,
                        o.shipVia, o.memo, o.store);
            o.date = dateOf(q.value(10));
            o.dateReq = dateOf(q.value(11));
            o.dateProm = dateOf(q.value(12));
            o.total = storedAmount(q.value(13));
            readColumns(q, 14, o.name, o.addr1, o.addr2, o.city, o.province, o.contact, o.tel);
            o.email = q.value(21).toString().trimmed();
            // A missing supplier gives a null here, which toInt() turns into 0.
            o.currency = q.value(22).toInt();
            orders << o;
        }
    } catch (const Error&) {
        return OrderSearchRefusal::NoStatement;
    }
    return orders;
}

QList<OrderLineListed> Tcf03_dm::lines(const QString& number) {
    QList<OrderLineListed> lines;
    // Sorted by Cfdet_line, not by the printed Cfdet_line_code, which may be blank.
    QSqlQuery q = m_company.exec(
        "SELECT Cfdet_line_code, Cfdet_item_code, Cfdet_desc, Cfdet_ant_del_date, "
        "Cfdet_qty_order, Cfdet_qty_received, Cfdet_price, Cfdet_total FROM cfdet WHERE "
        "Cfdet_doc = '2' AND Cfdet_order_number = ? ORDER BY Cfdet_line",
        {number});
    while (q.next()) {
        OrderLineListed l;
        l.line = q.value(0).toString().trimmed();
        l.item = q.value(1).toString().trimmed();
        l.description = q.value(2).toString();
        l.ordered = storedValue(q.value(4));
        l.received = storedValue(q.value(5));
        // A blank code alone does not make a comment: with 5 ordered the line is an ordinary one.
        // For a comment the date and both costs keep their defaults.
        l.comment = l.line.isEmpty() && l.ordered == 0 && l.received == 0;
        if (!l.comment) {
            l.date = dateOf(q.value(3));
            l.cost = Currency::fromDouble(storedValue(q.value(6)));
            l.totalCost = storedAmount(q.value(7));
        }
        lines << l;
    }
    return lines;
}

} // namespace orvel::purchasing
