#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// The stores a list prints: "From store" and "To store" as typed; an empty box is no bound.
// Store numbers compare as numbers (a text compare would leave 5 out of 2 to 10); a box that
// holds no number selects nothing.
struct StoreRange {
    QString from;
    QString to;
};
bool storeInRange(const StoreRange& range, int store);

// The rows of the list of stores in store order: Ivmag_store_number, Ivmag_store_name,
// Ivmag_manager, Ivmag_address1, Ivmag_address2, Ivmag_city, Ivmag_province, Ivmag_country,
// Ivmag_postal_code, Ivmag_phone, Ivmag_fax, Ivmag_inv_account.
std::unique_ptr<report::ListRowSource> storeRows(Connection& company, const StoreRange& range);

// The printed list of stores: page header with the company, date, time, page, user, title and
// the column titles; one detail band per store; the column titles again in a band only a
// spreadsheet export turns on.
class Tiv16_qrfrm {
public:
    Tiv16_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName, bool excel);
    // Captions from the screen-text table iv16<langCode> (rows of form Tiv16_qrfrm).
    void translate(Connection& languages, const QString& langCode);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tiv16_qrfrm")};
    report::Band* m_titlesGroup = nullptr;
};

} // namespace orvel::inventory
