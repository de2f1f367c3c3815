#pragma once

#include "foundation/agingbuckets.h"
#include "foundation/connection.h"
#include "report/masterlist.h"
#include "report/reportchoices.h"
#include "report/rowsource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::payables {

// What an aging run prints.
struct PayableAgingSelection {
    QDate agingDate;
    QDate today; // the supplier's stored balance decides the zero test on this day
    report::AccountStatus accounts = report::AccountStatus::Active;
    QString fromSupplier, toSupplier; // empty: open on that side
    int olderThan = 5;                // 0 to 4: older than that limit; 5: all
    std::optional<int> printCurrency; // the suppliers of this currency (0 home, 1 to 4) only
    int conversion = 0;               // 0 none, 1 home, 2 to 5 the currencies 1 to 4
    bool byDueDate = false;
    bool includeSubsequent = false;
    bool zeroBalance = false;
    bool history = false; // caph instead of cap
};

// The company's aging settings (ctrl): limits, column titles and currencies.
struct PayableAgingSettings {
    AgingLimits limits;
    std::array<QString, 5> titles; // Ctrl_ap_dname1..5
    ledger::CompanyCurrencies currencies;
    static PayableAgingSettings read(Connection& company);
};

// One supplier of the run with its kept rows and sums.
struct AgedSupplier {
    QString code, name, comments;
    int currency = 0;
    struct Row {
        QString invoice, reference, type, po;
        QDate date, dueDate;
        Currency amount;
        AgedItem age;
    };
    std::vector<Row> rows;
    AgingTotals totals;
};

struct PayableAging {
    std::vector<AgedSupplier> suppliers;
    AgingTotals total;
};

// The suppliers of the run in code order, each with its open items (or history) in table
// order, aged by the company's limits and converted when asked; `typeNames` are the printed
// abbreviations of the types "1" to "6".
PayableAging payableAging(Connection& company, const PayableAgingSettings& settings,
                          const PayableAgingSelection& selection, const QStringList& typeNames);

// The report rows of an aging: one per kept item, one for a supplier without any (HasLine
// false), each carrying its supplier's sums.
std::unique_ptr<report::ListRowSource> payableAgingRows(const PayableAging& aging);

// The data module of the aging screen: the company's settings on the screen's connection.
class Tap06_dm {
public:
    explicit Tap06_dm(const QString& companyConnection) : m_company(companyConnection) {}
    void open();
    Connection& company() { return m_company; }
    const PayableAgingSettings& settings() const { return m_settings; }
    PayableAging run(const PayableAgingSelection& selection, const QStringList& typeNames) {
        return payableAging(m_company, m_settings, selection, typeNames);
    }

private:
    Connection m_company;
    PayableAgingSettings m_settings;
};

} // namespace orvel::payables
