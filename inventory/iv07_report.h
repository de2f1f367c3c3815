#pragma once

#include "report/masterlist.h"
#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// A stock row of the count reports: the row joined with its product.
struct CountReportRow {
    QString line, item, description, bin;
    int store = 0;
    bool kit = false;
    bool inactive = false;
    double onHand = 0;  // the five layers
    double counted = 0; // Ivinv_physical1
};
// The stock rows of every product with the given status (an empty inactive flag counts as
// active), in line and item order or in bin order.
QList<CountReportRow> countReportRows(Connection& company, report::AccountStatus status,
                                      bool binOrder);

// The choices both count reports share: the order (by item code or by bin), the line code
// and items, the bins and the status of the products.
struct CountRanges {
    bool byBin = false;
    QString line, fromItem, toItem;
    QString fromBin, toBin;
    report::AccountStatus status = report::AccountStatus::Active;
};
// The choices of the count sheet.
struct CountSheetChoice : CountRanges {
    QString store; // empty or no number: every store
};
// Whether a row gets a tag: its store, no kit, then by item a line code that must equal, a
// "from" item applied only with that line code and a "to" item always, or by bin the bins.
bool countSheetIncludes(const CountSheetChoice& choice, const CountReportRow& row);
// The tags three across: each row of the source holds Desc1..3, Line1..3, Item1..3, Bin1..3,
// OnHand1..3 and Tag1..3 (whether that place holds a tag).
std::unique_ptr<report::ListRowSource> countSheetRows(Connection& company,
                                                      const CountSheetChoice& choice);

// The printed count sheet: letter, portrait, three tags across, each with the product, its
// bin, a framed box for the count and, when asked, the book quantity.
class Tiv07_qrfrm {
public:
    Tiv07_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName, bool bookQuantity);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tiv07_qrfrm")};
};

} // namespace orvel::inventory
