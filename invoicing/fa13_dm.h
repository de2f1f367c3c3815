#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "report/reportchoices.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// Which salesreps the reports print, by Slsm_inactive (a salesrep without a value is active).
enum class CommissionAccounts { Active = 0, Inactive = 1, All = 2 };
// The report of a run, in the order of the "Print order" choice.
enum class CommissionOrder { SalesrepOnly = 0, Client = 1, ItemCode = 2, Invoice = 3 };

// The choices of a commissions run. Empty bounds are no bounds; codes compare by character
// code, as typed.
struct CommissionSelection {
    CommissionAccounts accounts = CommissionAccounts::Active;
    QString fromSalesrep, toSalesrep;
    QString line; // empty: every line; else that product line only
    QString fromItem, toItem;
    QString fromClient, toClient;
    QDate fromDate, toDate; // invoice dates, both days included
    bool history = false;   // the invoice history (fahdra/fadeta) instead of the invoices
    CommissionOrder order = CommissionOrder::SalesrepOnly;
    int conversion = 0; // 0 no conversion (home value), 1 home, 2 to 5 currencies 1 to 4
};

// Whether a salesrep's flag passes the accounts choice (no flag: active).
bool commissionSalesrepListed(CommissionAccounts accounts, const QVariant& inactive);

// The rate of a line: its own rate unless it is 0, then the document's.
double effectiveCommissionRate(double lineRate, double documentRate);

// A line's amount and commission in the target currency: the total converted
// (ConvertCurrency, to cents), and rate x total / 100 kept to four decimals (halves to even)
// then converted.
struct CommissionAmounts {
    Currency amount;
    Currency commission;
};
CommissionAmounts commissionAmounts(const CurrencyRates& rates, int conversion, int currency,
                                    Currency total, double rate);

// One selected invoice line of a run.
struct CommissionLine {
    QString salesrep, salesrepName, invoice, client;
    QVariant salesrepInactive; // null: the salesrep is not on file
    QDate date;
    QString lineCode, itemCode, description;
    double quantityShipped = 0;
    Currency total; // as stored
    double rate = 0;
    std::optional<int> currency; // the client's; none when the client is not on file
    Currency amount, commission; // converted; 0 when the client is not on file
};

// Which comment lines a read drops: the work table counts no line without a product and total;
// the invoice list keeps one that was shipped.
enum class CommentLines { DropWithoutTotal, DropWithoutQuantityAndTotal };

// The selected lines of the selected invoices (current invoices of type "1", or every history
// document), in document and line order. The salesrep's status is not applied here.
std::vector<CommissionLine> commissionLines(Connection& company, const CommissionSelection& s,
                                            const CurrencyRates& rates, CommentLines comments);

// The session's work table (tmpcom + session) made from the script tmpcom.txt of `sqlFolder`.
QString createCommissionTable(Connection& company, const QString& sqlFolder, int session,
                              const QString& companyNumber);

// One row of the work table: a client row (line and item " ") or a product row (client " ").
struct CommissionRow {
    QString salesrep, client, lineCode, itemCode;
    int currency = 0;
    Currency amount, commission;
    double rate = 0; // product rows: the effective rate of the last line added
    QDate dateFrom, dateTo;
};

// Fills the work table in one transaction: emptied, then one row per key (salesrep, client or
// product, client currency) of the lines whose client is on file, in the order first met. On
// any error nothing changes (the rows of the previous build stay). Returns the rows written.
std::vector<CommissionRow> buildCommissionRows(Connection& company, const QString& table,
                                               const std::vector<CommissionLine>& lines,
                                               bool clientRows);

// A work-table row as the three work-table reports print it: with its salesrep (rows of a
// salesrep not on file are left out), the client's name and the product's description.
struct CommissionReportRow {
    CommissionRow row;
    QString salesrepName;
    double salesrepRate = 0;
    QString clientName;                     // empty when the client is not on file
    std::optional<QString> itemDescription; // none when the product is not on file
};

// The work table's rows of salesreps that pass the accounts choice, by salesrep (character
// code), then client or line and item, then currency.
std::vector<CommissionReportRow> commissionReportRows(Connection& company, const QString& table,
                                                      CommissionAccounts accounts);

// The data module of the commissions screen: the company's currencies and the year's first day.
struct CommissionSettings {
    ledger::CompanyCurrencies currencies;
    QDate yearStart; // FromDate of the first period range
    static CommissionSettings read(Connection& company);
};

} // namespace orvel::invoicing
