#pragma once

#include "foundation/currency.h"
#include "foundation/filterterm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// A field of the search row of the purchase-order display, on a `cfhdr` column.
using OrderSearchField = SearchField;
// The fields in the order of the list, the blank entry (the document type) first.
const std::vector<OrderSearchField>& orderSearchFields();

// Why a search does not run: a date that cannot be read, or a search that makes no statement.
using OrderSearchRefusal = SearchRefusal;

// The statement of a search with its bound values. A parameter of blanks lists every order by
// number ascending; a search lists by number descending; numbers order by their padded keys.
struct OrderSearch {
    QString sql;
    QVariantList params;
};
std::variant<OrderSearch, OrderSearchRefusal>
orderSearchQuery(int field, int op, const QString& parameter, const QString& dateFormat);

// An order of the list with its supplier's particulars (empty when the supplier is missing).
struct OrderListed {
    QString number, supplier, shipName, shipAdr1, shipAdr2, shipCity, shipPostal, shipVia, memo;
    int store = 0;
    QDate date, dateReq, dateProm;
    Currency total;
    QString name, addr1, addr2, city, province, contact, tel, email;
    int currency = 0; // the supplier's Sup_currency
};

// A line of an order; a comment line (no line code, nothing ordered or received) has its text
// only.
struct OrderLineListed {
    QString line, item, description;
    bool comment = false;
    QDate date;
    double ordered = 0, received = 0;
    Currency cost, totalCost;
};

class Tcf03_dm {
public:
    explicit Tcf03_dm(Connection& company) : m_company(company) {}
    // The orders of a search; a refusal when the search cannot be made or the database
    // refuses its statement.
    std::variant<QList<OrderListed>, OrderSearchRefusal>
    search(int field, int op, const QString& parameter, const QString& dateFormat);
    QList<OrderLineListed> lines(const QString& number);

private:
    Connection& m_company;
};

} // namespace orvel::purchasing
