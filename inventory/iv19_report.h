#pragma once

#include "report/masterlist.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// The choices of the list of serial numbers. Item and serial ranges apply from their "from"
// bound: a "to" alone adds nothing. Dates bound the date received of serials in stock and, by
// `bySoldDate`, the date received or sold of serials sold; a date left out is no bound.
struct SerialListChoice {
    QString line, fromItem, toItem;
    std::optional<int> store;
    QString fromSerial, toSerial;
    std::optional<QDate> fromDate, toDate;
    bool bySoldDate = false;
    bool available = true, used = true;
    report::AccountStatus status = report::AccountStatus::Active;
};

// What a row of the list prints.
enum class SerialListLine {
    Product,    // line code, item code and description
    Store,      // "Store:" with the number and name
    InHeading,  // "Serial numbers available" and its titles
    In,         // a serial in stock
    InFooter,   // count, quantity on hand, difference
    OutHeading, // "Serial numbers used" and its titles
    Out,        // a serial sold
    OutFooter,  // count
};

// The rows of the list, in product and store order, each with a column "Kind" (SerialListLine)
// and Ivinv_line_code, Ivinv_item_code, Ivprod_desc_1, Ivinv_store, Ivmag_store_name, Serial,
// Party (supplier or client), Reference (order or invoice), DateIn, DateOut, Name, Count, OnHand,
// Difference. Serial products only, every store holding a stock row of them; a store row with
// no serial and nothing on hand is left out.
std::unique_ptr<report::ListRowSource> serialListRows(Connection& company,
                                                      const SerialListChoice& choice);

// The printed list: letter, landscape; one detail band that prints each row as its kind.
class Tiv19_qrfrm {
public:
    Tiv19_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tiv19_qrfrm")};
};

} // namespace orvel::inventory
