#pragma once

#include "foundation/connection.h"
#include "inventory/stockrow.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace orvel {
class Dataset;
}

namespace orvel::invoicing {

class Tfa02_dm;

// The rules of the invoice entry's line grid that need no window: the department offset of
// the lines' accounts, the cost of a non-stock line, the credit-limit warning, the stock
// status of the current line and the client's previous invoices of a product.

// The department typed on the comments page: a whole number (blank counts as 0); nothing for
// any other text.
std::optional<int> typedDepartment(const QString& text);

// Every line whose product is on file gets the product's sales and cost accounts plus the
// department (0 gives the product's own accounts back); each changed line is posted. Lines
// without a product keep their accounts. The grid is not redrawn during the pass, which ends
// on the first line. Answers the number of lines changed.
int applyDepartment(Connection& company, Dataset& lines, int department);

// The unit cost typed in the "Cost" dialog: a number (comma or point), kept to four decimals;
// nothing when the text is not a number.
std::optional<double> typedUnitCost(const QString& text);

// The cost question of a line when the grid is left: a non-stock line (no item code, not a
// core line) with a shipped quantity and no cost whose unit cost was never given. Once the
// cost is given (even 0) the line is not asked again.
bool asksNonStockCost(Tfa02_dm& dm);
// The unit cost answered, kept on the current line (four decimals) and posted.
void setNonStockCost(Tfa02_dm& dm, double unitCost);

// The warning of a sale that puts the client over the credit limit (invoices, orders and
// recurring documents with a shipped quantity on the current line): the message lines 10 and
// 26 with the client's current balance; nothing when the limit holds or is 0.
std::optional<QString> creditLimitWarning(Connection& company, Tfa02_dm& dm);

// "On hand: ...   On order: ...   Available: ..." of the current line's product in the
// document store; empty when the line has no stock row there.
QString stockStatusText(const std::optional<inventory::StockFigures>& figures);

// One earlier invoice line of a client for a product (current and history invoices).
struct PriorInvoiceLine {
    QString invoice;
    QDate date;
    double price = 0;
    double shipped = 0;
    double discount = 0;
    QString po;
};
// The client's invoice lines of a product that are not core lines, from the current
// invoices and the history, by date then invoice number. Lines join their header by
// document type and number, so an order or quote numbered like an invoice never mixes in.
QList<PriorInvoiceLine> readPriorInvoices(Connection& company, const QString& client,
                                          const QString& lineCode, const QString& itemCode);

} // namespace orvel::invoicing
