/*
 * Searches purchase orders and reads their lines through the data module alone, with no form
 * involved. A field caption is turned into an index, and the search gives back either a list of
 * orders or a reason for refusing. The tests check which orders match, in what sequence they come,
 * and what is filled in when a supplier or a date has nothing to show.
 */
#include "purchasing/cf03_dm.h"
#include "purchasing/purchaseorders.h"
#include "testsupport/session.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Looks the index up by caption so that the cases stay readable. An unknown caption gives -1,
// which is passed on to the search instead of failing here.
int fieldOf(const char* caption) {
    const auto& fields = orderSearchFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (QLatin1String(fields[i].caption) == QLatin1String(caption))
            return int(i);
    return -1;
}

// Orders 9, 10 and 11 of O'BRIEN, SMI and a supplier no longer on file, totals 99.99,
// 150.00 and 1,000.00.
class OrderDisplay : public test::SessionTest {
protected:
    OrderDisplay() {
        // The doubled quote is SQL's way of writing one quote, so the stored code is O'BRIEN. GONE
        // is left out on purpose of the orders below, which name it as a supplier.
        company.exec(
            "INSERT INTO sup (Sup_code, Sup_name, Sup_email, Sup_currency) VALUES "
            "('O''BRIEN', 'O''Brien Paper', 'ob@example.com', 0), ('SMI', 'SMITH', '', 2)");
        const struct {
            const char *number, *supplier;
            double total;
            QDate date;
        } orders[] = {{"9", "O'BRIEN", 99.99, {2024, 2, 28}},
                      {"10", "SMI", 150.00, {2024, 3, 1}},
                      {"11", "GONE", 1000.00, {2024, 3, 2}}};
        // Order numbers are text, and as text "10" comes before "9". The sort key stored beside
        // them is what lets a list run 9, 10, 11.
        for (const auto& o : orders)
            company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
                         "Cfhdr_date, Cfhdr_total, Cfhdr_total_received, Cfhdr_store, "
                         "Cfhdr_Sort) VALUES ('2', ?, ?, ?, ?, 0, 1, ?)",
                         {o.number, o.supplier, o.date, o.total, orderSortKey(o.number)});
        // The second line has neither line code nor item code, which makes it a comment line. It
        // is still given a date, so that a test can see the date being left out.
        company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                     "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
                     "Cfdet_price, Cfdet_total, Cfdet_ant_del_date) VALUES ('2', '10', 'ABC', "
                     "'100', 'Paper', 10, 4, 15, 150, ?), ('2', '10', '', '', 'Call first', 0, "
                     "0, 0, 0, ?)",
                     {QDate(2024, 4, 1), QDate(2024, 4, 1)});
    }
    // Reduces a search result to its order numbers, in the sequence found. A refusal becomes
    // "refused", so it cannot be mistaken for a search that matched nothing.
    QStringList numbers(const char* field, int op, const QString& parameter) {
        const auto found = dm.search(fieldOf(field), op, parameter, "dd/MM/yyyy");
        if (!std::holds_alternative<QList<OrderListed>>(found))
            return {"refused"};
        QStringList out;
        for (const OrderListed& o : std::get<QList<OrderListed>>(found))
            out << o.number;
        return out;
    }
    Tcf03_dm dm{company};
};

TEST_F(OrderDisplay, SearchesBindTheirValuesByTheColumnsKind) {
    using Op = FilterOperator;
    struct Case {
        const char* field;
        Op op;
        const char* parameter;
        QStringList expected;
    };
    // With 100 as an amount, 99.99 is left out; compared as text it would pass, since "9" sorts
    // after "1". Dates are read day first, so 01/03/2024 is 1 March. A quote in the parameter is
    // part of the value: o'b finds O'BRIEN whatever the case, and the OR text matches no supplier.
    // Filtered lists run from the highest number down, while a blank parameter lists the orders
    // upwards.
    const std::vector<Case> cases{
        {"Total order amount", Op::Greater, "100", {"11", "10"}},
        {"Total order amount", Op::Equal, "1000.00", {"11"}},
        {"Supplier", Op::Containing, "o'b", {"9"}},
        {"Supplier", Op::Equal, "SMI", {"10"}},
        {"Order number", Op::Containing, "1", {"11", "10"}},
        {"Date", Op::NotEqual, "01/03/2024", {"11", "9"}},
        {"Date", Op::Less, "01/03/2024", {"9"}},
        {"Supplier", Op::Equal, "x' OR '1'='1", {}},
        {"", Op::Equal, "2", {"11", "10", "9"}},
        {"Order number", Op::Equal, "   ", {"9", "10", "11"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbers(c.field, int(c.op), c.parameter), c.expected)
            << c.field << " " << c.parameter;
}

TEST_F(OrderDisplay, AnUnreadableDateOrAContainingDateIsRefused) {
    // std::get throws if the search returned a list, so an accepted value fails the test too.
    // February has no 31st, hence BadDate; a part of a date, or a word as an amount, is refused as
    // NoStatement.
    EXPECT_EQ(std::get<OrderSearchRefusal>(dm.search(fieldOf("Date"), int(FilterOperator::Equal),
                                                     "31/02/2024", "dd/MM/yyyy")),
              OrderSearchRefusal::BadDate);
    EXPECT_EQ(std::get<OrderSearchRefusal>(dm.search(
                  fieldOf("Date"), int(FilterOperator::Containing), "2024", "dd/MM/yyyy")),
              OrderSearchRefusal::NoStatement);
    EXPECT_EQ(
        std::get<OrderSearchRefusal>(dm.search(fieldOf("Total order amount"),
                                               int(FilterOperator::Greater), "lots", "dd/MM/yyyy")),
        OrderSearchRefusal::NoStatement);
}

TEST_F(OrderDisplay, OrdersShowTheirSupplierAndLinesTheirQuantities) {
    // A blank parameter lists the orders by rising number, so the indexes 0, 1 and 2 below are
    // orders 9, 10 and 11.
    const auto found = dm.search(0, 0, "", "dd/MM/yyyy");
    const QList<OrderListed> orders = std::get<QList<OrderListed>>(found);
    ASSERT_EQ(orders.size(), 3);
    EXPECT_EQ(orders[0].name, "O'Brien Paper");
    EXPECT_EQ(orders[0].email, "ob@example.com");
    EXPECT_EQ(orders[1].currency, 2);
    // An order whose supplier is not on file must still be listed, with an empty name.
    EXPECT_EQ(orders[2].name, "");
    EXPECT_EQ(orders[2].total, Currency::fromText("1000.00"));

    const QList<OrderLineListed> lines = dm.lines("10");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines[0].comment);
    EXPECT_EQ(lines[0].ordered, 10);
    EXPECT_EQ(lines[0].received, 4);
    EXPECT_EQ(lines[0].totalCost, Currency::fromText("150.00"));
    EXPECT_EQ(lines[0].date, QDate(2024, 4, 1));
    EXPECT_TRUE(lines[1].comment);
    EXPECT_EQ(lines[1].description, "Call first");
    // 1 April 2024 is stored on this line as well, but a comment line reports no date.
    EXPECT_FALSE(lines[1].date.isValid());
}

} // namespace
