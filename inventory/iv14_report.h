#pragma once

#include "foundation/currency.h"
#include "report/reportmodel.h"

#include <QList>
#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// The kits a list prints. "ALL"/"TOUT" (or empty) line code: every line, and then "From item
// code" has no effect; "START"/"DEBUT" and "END"/"FIN" (or empty) are no bound. Codes compare
// by character code.
struct KitSelection {
    QString line;
    QString fromItem;
    QString toItem;
};
bool kitSelected(const KitSelection& selection, const QString& line, const QString& item);

struct KitListLine {
    QString line, item, description;
    double quantity = 0;
    Currency cost;  // quantity x the component's standard cost
    Currency price; // quantity x the component's first price
};
struct KitListing {
    QString line, item, description;
    Currency price; // the kit's own Ivprod_price1
    QList<KitListLine> components{};
    Currency totalCost{}, totalPrice{};
};
// The selected kits in key order with their components in entry order.
QList<KitListing> kitListings(Connection& company, const KitSelection& selection);
// One row per component (a kit without components gives one row without a component):
// KitKey, Kit_line, Kit_item, Kit_desc, Kit_price, Kit_cost_total, Kit_price_total, Comp_line,
// Comp_item, Comp_desc, Comp_qty, Comp_cost, Comp_price.
std::unique_ptr<report::ListRowSource> kitRows(const QList<KitListing>& kits);

// The printed list of kits: letter, portrait; a group per kit (optionally on a new page)
// with its code, description and the component titles, a line per component, and the kit's
// totals and own price in the group footer.
class Tiv14_qrfrm {
public:
    Tiv14_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName, bool newPagePerKit,
                 const QString& currencySymbol);
    void translate(Connection& languages, const QString& langCode);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tiv14_qrfrm")};
};

} // namespace orvel::inventory
