#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "report/rowsource.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The choices of the line list.
struct LineListSelection {
    int accounts = 0; // 0 active clients, 1 inactive, 2 all
    int kind = 1;     // 1 invoices, 2 orders, 3 quotes
    QString fromClient, toClient, fromLine, toLine, fromItem, toItem, fromNumber, toNumber;
    std::optional<int> store;
    // The clients' currency listed (0 home, 1-4 the company's); none: all, in home currency.
    std::optional<int> printCurrency;
};

// One listed document line, its amounts as printed.
struct DocumentLineRow {
    QString line, item, number, client, clientName, serial;
    QDate date;
    double qtyOrder = 0;
    double shipped = 0; // the quantity shipped of an invoice line, else 0
    double price = 0;
    Currency discount; // shipped quantity x price x discount %
    Currency total, cost;
    int store = 0;
    bool showSerial = false; // an invoice line of a serial-numbered product
};

// The current lines of the kind chosen, without comment and free lines ("N"), within the
// ranges, the store and the currency, in line code, item code and number order (by character
// code). Totals and costs are converted: with every currency into home currency, with one
// currency kept in it.
std::vector<DocumentLineRow> documentLines(Connection& company, const LineListSelection& s,
                                           const CurrencyRates& rates);
std::unique_ptr<report::ListRowSource> documentLineRows(const std::vector<DocumentLineRow>& lines);

// The ranges of a back-order allocation: only the order lines within them compete for stock.
struct BackOrderSelection {
    QString fromOrder{}, toOrder{}, fromClient{}, toClient{}, fromLine{}, toLine{}, fromItem{},
        toItem{};
    std::optional<int> store{};
};

struct BackOrderOutcome {
    int candidates = 0; // order lines within the ranges
    int allocated = 0;  // lines marked as deliverable
};

// Hands the stock on hand of each product and store to the open order lines, oldest order
// first (date, number, line), first come first served: a line whose ordered quantity the
// remaining stock covers takes it and is marked (CanBeInvoiced); a line that does not fit is
// skipped and takes nothing. The work columns of every current line (CanBeInvoiced, OnHand)
// and stock row (Ivinv_TempQty, Ivinv_TempTreated) are reset first, for the whole company;
// everything is written in one transaction, so a failure leaves them as they were.
BackOrderOutcome allocateBackOrders(Connection& company, const BackOrderSelection& s);

// One order line that the last allocation marked.
struct BackOrderRow {
    QString line, item, description, clientName, order;
    QDate date;
    double qtyOrder = 0;
    double inStock = 0; // the stock on hand now in the order's store
};

// The marked order lines in client name order (then order and line).
std::vector<BackOrderRow> backOrderLines(Connection& company);
std::unique_ptr<report::ListRowSource> backOrderRows(const std::vector<BackOrderRow>& lines);

} // namespace orvel::invoicing
