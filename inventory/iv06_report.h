#pragma once

#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
struct CurrencyRates;
} // namespace orvel

namespace orvel::inventory {

// Which product types the list keeps (the stored type is the text of either language).
enum class ProductTypeChoice { Any, Asset, Raw, Finished };

// The choices of the list of transactions. `typeCode` is the movement type (1 receptions,
// 2 sales, 3 credits, 4 adjustments, 6 transfers; none: all). `conversion` is a conversion
// target as the report screens number it (0 none, 1 home, 2 to 5 the company currencies).
struct TransactionListChoice {
    QDate from, to;
    std::optional<int> typeCode;
    std::optional<int> store;
    QString line, fromItem, toItem;
    ProductTypeChoice productType = ProductTypeChoice::Any;
    bool criticalOnly = false;
    int conversion = 0;
};

// The debit and credit quantities of a history line by its movement type: receptions and credits
// debit, sales credit, adjustments, cores and transfers by their sign; other types neither
// (both empty).
struct LineQuantities {
    std::optional<double> debit, credit;
};
LineQuantities transactionQuantities(int typeCode, double quantity);

// The history lines of the choice, each line by its own store (a transfer's source line under
// the source store, its destination line under the destination), in product and entry order:
// Ivtrxd_line_code, Ivtrxd_item_code, Ivprod_desc_1, ProductKey, Ivtrxh_reference, type,
// Ivtrxh_date, Ivtrxd_store, Ivtrxh_comment, qty_dt, qty_ct, Ivtrxd_balance, cost, TotQty,
// Extension. The cost is converted from the home currency when a conversion is asked.
std::unique_ptr<report::ListRowSource> transactionListRows(Connection& company,
                                                           const TransactionListChoice& choice,
                                                           const CurrencyRates& rates);

// The printed list: a group per product with its titles and totals, report totals.
class Tiv06_qrfrm {
public:
    Tiv06_qrfrm();
    report::Report& report() { return m_report; }
    // `subtitle` is the caption of the chosen movement type.
    void prepare(const QString& companyName, const QString& userName, const QString& subtitle);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tiv06_qrfrm")};
};

} // namespace orvel::inventory
