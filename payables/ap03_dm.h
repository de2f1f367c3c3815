#pragma once

#include "foundation/agingbuckets.h"
#include "foundation/connection.h"
#include "foundation/filterterm.h"
#include "foundation/mailtrace.h"
#include "report/chart.h"
#include "report/masterlist.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace orvel::payables {

// The supplier inquiry's services: the search, the statement with its running balances, the
// purchase statistics of a year, the aging totals of the graph, the contacts and the mail log.
// Everything here reads; only the session's work table of running balances is written.

// The columns the search offers, in the order of its list (the first 31 columns of sup).
const QStringList& supplierSearchColumns();

struct SupplierSearch {
    int column = 0; // an index of supplierSearchColumns()
    FilterOperator op = FilterOperator::Equal;
    QString text;
    report::AccountStatus status = report::AccountStatus::Active;
    QString dateFormat;
    QDate today; // a date search with a text that is not a date searches this day
};

// The statement of a search: the status condition (not on a date column) and the chosen
// column compared with the bound text; every supplier of the status when the text is blank.
// Nothing when the search is refused before the database sees it ("CONTAINING" on a date).
struct SearchStatement {
    QString sql;
    QVariantList params;
};
std::optional<SearchStatement> supplierSearchStatement(const SupplierSearch& search);

struct SupplierListRow {
    QString code, name, telephone;
    Currency balance;
};
// The suppliers found; nothing when the search was refused (by the rule above or by the
// database: a text a numeric column cannot hold, for one).
std::optional<std::vector<SupplierListRow>> searchSuppliers(Connection& company,
                                                            const SupplierSearch& search);

// A supplier's statement line with its running balance.
struct StatementLine {
    QString invoice, reference, po, type, typeLabel;
    QDate date, dueDate;
    Currency amount, balance;
    qint64 seq = 0;
};

// The labels of the types in the statement: "1" purchase, "2" disbursement, "3" adjustment,
// "4" debit, "5" credit, "6" payment discount (open items only).
struct StatementTypeLabels {
    QString purchase, disbursement, adjustment, debit, credit, discount;
    QString of(const QString& type, bool history) const;
};

// The running balances of one session (the work table Captmp<session>, made from its
// script): rebuilt for a supplier's open items or history, from 0, in table order.
class SupplierStatement {
public:
    SupplierStatement(Connection& company, const QString& sqlFolder, int session,
                      const QString& companyNumber);
    const QString& table() const { return m_table; }
    std::vector<StatementLine> rebuild(const QString& supplier, bool history,
                                       const StatementTypeLabels& labels);

private:
    Connection& m_company;
    QString m_table;
};

// A supplier's purchase statistics of the current year (no year: sastats) or of a closed
// year (sastats<year>); `found` false when the supplier has no row.
struct PurchaseStatistics {
    bool found = false;
    std::array<Currency, 12> cost{};
    std::array<double, 12> quantity{};
    Currency totalCost;
    double totalQuantity = 0;
};
PurchaseStatistics readPurchaseStatistics(Connection& company, const QString& supplier,
                                          std::optional<int> year);

// The aging graph of a supplier's open items on `today`: the five totals (the rows of an
// invoice that follow it age with it), the chart (each column the whole part of its total)
// and the printed chart (titled with the supplier, each label with its total in full).
AgingTotals supplierAgingTotals(Connection& company, const QString& supplier,
                                const AgingLimits& limits, const QDate& today);
report::ChartData agingChart(const AgingTotals& totals, const std::array<QString, 5>& titles,
                             const QString& rowLabel);
report::ChartData agingChartForPrint(const AgingTotals& totals,
                                     const std::array<QString, 5>& titles, const QString& rowLabel,
                                     const QString& supplierName);

struct SupplierContact {
    QString name, telephone, email, extension, fax;
};
std::vector<SupplierContact> supplierContacts(Connection& company, const QString& supplier);

// A row of the supplier's mail log, oldest first.
using SupplierMail = MailTraceRow;
std::vector<SupplierMail> supplierMailLog(Connection& company, const QString& supplier);

// Writes a mail's attachment into `folder` (a private folder of the caller) under the fixed
// name "ap03.<type>", only when its type is one of `allowedTypes` (the extensions the
// program's export products write); the path, or empty when it is not written.
QString saveMailAttachment(const SupplierMail& mail, const QString& folder,
                           const QStringList& allowedTypes);

} // namespace orvel::payables
