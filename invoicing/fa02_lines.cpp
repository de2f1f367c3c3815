/*
 * Holds the rules behind the invoice lines' dialogs and department box, without any widgets. Typed
 * text is turned into an optional value, where an empty optional means refused, and other
 * functions change or read the lines through the dataset or by SQL. The cost functions work as a
 * pair: asksNonStockCost looks for a null unit cost, and setNonStockCost fills it.
 */
#include "invoicing/fa02_lines.h"

#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "foundation/money.h"
#include "inventory/productkey.h"
#include "invoicing/fa02_dm.h"
#include "platform/texts.h"

#include <QLocale>
#include <QSqlQuery>
#include <cmath>

namespace orvel::invoicing {

// A blank box means department 0. " 12 " gives 12, while "12a" or a number too large for an int is
// refused.
std::optional<int> typedDepartment(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int department = t.toInt(&ok);
    return ok ? std::optional(department) : std::nullopt;
}

// Adds the department to the accounts of the product record, not to those in the line, so repeated
// calls do not add up: with account 4000, department 20 gives 4020 and a later 30 gives 4030. A
// sales account changed by hand is overwritten. Returns the number of lines changed.
int applyDepartment(Connection& company, Dataset& lines, int department) {
    lines.checkBrowseMode();
    if (lines.isEmpty())
        return 0;
    const QString product = QStringLiteral(
        "SELECT Ivprod_sales_accnt, Ivprod_cost_accnt FROM ivprod WHERE Ivprod_line_code = ? "
        "AND Ivprod_item_code = ?");
    int changed = 0;
    lines.disableControls();
    // The destructor runs on a normal return and on an exception alike, so the controls never stay
    // disabled. It goes to the first line before enabling them.
    struct Enable {
        Dataset& d;
        ~Enable() {
            d.first();
            d.enableControls();
        }
    } enable{lines};
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString item = lines.field(QStringLiteral("Fadet_item_code")).asString();
        if (item.isEmpty())
            continue;
        int sales = 0, cost = 0;
        const bool found = company.readPrepared(
            product,
            {inventory::padLineCode(lines.field(QStringLiteral("Fadet_line_code")).asString()),
             item},
            [&](const QSqlQuery& q) {
                sales = q.value(0).toInt();
                cost = q.value(1).toInt();
            });
        // Lines whose product is not on file keep their accounts, as do those without an item
        // code.
        if (!found)
            continue;
        lines.edit();
        lines.field(QStringLiteral("Fadet_sales_accnt")).setAsInteger(sales + department);
        lines.field(QStringLiteral("Fadet_cost_accnt")).setAsInteger(cost + department);
        lines.post();
        ++changed;
    }
    return changed;
}

// A comma is read as the decimal point, so "2,34567" gives 2.3457, but "1,234.50" becomes
// "1.234.50" and is refused, as is blank text.
std::optional<double> typedUnitCost(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return std::round(v * 10000.0) / 10000.0;
}

bool asksNonStockCost(Tfa02_dm& dm) {
    // Null means not yet answered; a stored 0 is an answer.
    return dm.needsNonStockCost() && dm.lines().field(QStringLiteral("unitcost")).isNull();
}

void setNonStockCost(Tfa02_dm& dm, double unitCost) {
    Dataset& lines = dm.lines();
    if (lines.isEmpty())
        return;
    if (lines.state() == Dataset::State::Browse)
        lines.edit();
    lines.field(QStringLiteral("unitcost")).setAsFloat(std::round(unitCost * 10000.0) / 10000.0);
    lines.post();
}

// Only returns the text to show, with the client's balance on its second line; it blocks nothing.
std::optional<QString> creditLimitWarning(Connection& company, Tfa02_dm& dm) {
    if (!dm.creditLimitPassed())
        return std::nullopt;
    const QVariant balance =
        company.scalar(QStringLiteral("SELECT Cli_current_bal FROM cli WHERE Cli_code = ?"),
                       {dm.header().field(QStringLiteral("Fahdr_client")).asString()});
    return fa02Text(Fa02Line::CreditLimit) + QLatin1Char('\n') +
           fa02Text(Fa02Line::CurrentBalance) + formatCurrency(Currency::fromVariant(balance));
}

QString stockStatusText(const std::optional<inventory::StockFigures>& figures) {
    if (!figures)
        return {};
    const auto number = [](double v) { return QLocale().toString(v, 'f', 2); };
    return msg("fa02.stockStatus")
        .arg(number(figures->onHand), number(figures->onOrder), number(figures->available()));
}

QList<PriorInvoiceLine> readPriorInvoices(Connection& company, const QString& client,
                                          const QString& lineCode, const QString& itemCode) {
    // The same select on the current documents and on the history, whose columns carry the
    // prefixes Fahdra_/Fadeta_.
    const auto part = [](const QString& h, const QString& d) {
        return QStringLiteral(
                   "SELECT h.%1_invoice, h.%1_date, d.%2_price, d.%2_qty_ship, d.%2_discount, "
                   "h.%1_po FROM %3 h JOIN %4 d ON d.%2_doc = h.%1_doc AND d.%2_invoice = "
                   "h.%1_invoice WHERE h.%1_doc = '1' AND h.%1_client = ? AND d.%2_line_code "
                   "IN (?, ?) AND d.%2_item_code = ? AND (d.%2_core IS NULL OR d.%2_core = 0)")
            .arg(h, d, h.toLower(), d.toLower());
    };
    // The line code is searched both trimmed and padded, so rows stored in either form are found.
    const QString line = lineCode.trimmed();
    const QVariantList codes{client.trimmed(), line, inventory::padLineCode(line), itemCode};
    // Each half of the union has four markers, hence the list is passed twice. The order covers
    // both halves: by date, then by invoice number.
    QSqlQuery q = company.exec(part(QStringLiteral("Fahdr"), QStringLiteral("Fadet")) +
                                   QStringLiteral(" UNION ALL ") +
                                   part(QStringLiteral("Fahdra"), QStringLiteral("Fadeta")) +
                                   QStringLiteral(" ORDER BY 2, 1"),
                               codes + codes);
    QList<PriorInvoiceLine> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toDate(), q.value(2).toDouble(),
                     q.value(3).toDouble(), q.value(4).toDouble(),
                     q.value(5).toString().trimmed()});
    return rows;
}

} // namespace orvel::invoicing
