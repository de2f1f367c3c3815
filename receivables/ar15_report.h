#pragma once

#include "report/masterlist.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// One entry of the bank-account list: a configured bank slot (1 the home currency's bank, 2 to
// 5 the banks of currencies 1 to 4) whose account is in the chart.
struct DepositBank {
    int slot = 1;
    int account = 0;
    QString description;
};
// The entries in slot order; a slot whose account is empty, 0 or not in the chart has none.
std::vector<DepositBank> depositBanks(Connection& company);

enum class DepositOrder { DepositNumber = 0, Client = 1, Date = 2, Amount = 3 };

struct DepositListSelection {
    int bankAccount = 0;
    QDate from, to;               // both included, dates only
    QString fromClient, toClient; // empty: open on that side
    report::AccountStatus accounts = report::AccountStatus::Active;
    DepositOrder order = DepositOrder::DepositNumber;
};

// The deposits (concil rows of type 1) of the chosen bank account in the order chosen, with
// the client's name as description (the stored name when the client is not in the file). A
// deposit counts as inactive only when its client is found and inactive.
std::unique_ptr<report::ListRowSource> depositListRows(Connection& company,
                                                       const DepositListSelection& selection);

// The list of deposits as printed: Letter, portrait; the list's page header with the bank
// account; one line per deposit; the number of deposits and their total in the bank's
// currency.
class Tar15_qrfrm {
public:
    Tar15_qrfrm();
    report::Report& report() { return m_report; }
    // The header texts and the money mask of the bank's slot (1 home, 2 to 5 currencies 1 to 4).
    void prepare(const QString& companyName, const QString& userName, const DepositBank& bank);
    void translate(Connection& languages, const QString& table);
    void setSource(report::RowSource* source) { m_report.source = source; }
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report;
};

} // namespace orvel::receivables
