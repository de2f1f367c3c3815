#pragma once

#include "purchasing/autopurchaseorders.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QDate>
#include <QList>
#include <functional>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// "List of automatic purchase orders": the orders a run created, one line each (number,
// supplier, supplier's name), in the order of their numbers compared as text; Letter,
// landscape; the list's page header with the order date.
class Tcf12_qrfrm {
public:
    Tcf12_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QList<CreatedOrder>& orders, const QDate& date, const QString& companyName,
                 const QString& userName);
    void translate(Connection& languages, const QString& table);
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::purchasing
