#pragma once

// The repair utility's rebuilds: the totals that the postings keep beside their detail rows,
// recomputed from those rows for the open company. Each rebuild reads all of its sources and
// rewrites all of its targets in one transaction, so a failure part-way leaves every total as
// it was. None of them queues rows for the remote copy.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

namespace orvel {
class Connection;
struct OpenItemLedger;
} // namespace orvel

namespace orvel::repair {

struct OrderKey;

// The progress of a running rebuild: `done` of `total` steps (0 of 0 when it is over).
using Progress = std::function<void(int done, int total)>;

// The period box of the ledger rebuild: empty means every period, a whole number from 1 to 13
// that period alone; anything else is refused.
struct LedgerPeriod {
    bool valid = false;
    std::optional<int> period; // nothing: every period
};
LedgerPeriod ledgerPeriodOf(const QString& text);

// What the sales statistics rebuild did: invoices whose month no fiscal period names are left
// out (their count is reported).
struct StatisticsOutcome {
    int lines = 0;
    int invoicesWithoutPeriod = 0;
};

class Trepair_dm {
public:
    // On the open company's connection; `retainedEarnings` is Comp_Ret_Earn_accnt of its comp
    // row (0 when none).
    Trepair_dm(Connection& company, int retainedEarnings);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The retained-earnings account of company `companyNumber` (0 when the row names none).
    static int retainedEarningsOf(Connection& system, int companyNumber);

    enum class LedgerOutcome { Done, InvalidPeriod, NoRetainedEarningsAccount };
    // The period columns of glm from the ledger lines (gla). Every period: Glm_current1 to 13
    // from the lines of periods 1 to 13, Glm_current14 from the period-0 lines on top of last
    // year's balance (the sum of Glm_ly1 to 14) for balance-sheet accounts, the revenue and
    // expense accounts' last-year balances carried into the retained-earnings account's
    // Glm_current14. One period: that column alone. Refuses (nothing written) a period box
    // it does not accept, and a carry with no retained-earnings account to go to.
    LedgerOutcome rebuildLedgerBalances(const QString& periodText);
    // Cli_current_bal (Sup_current_bal) of every client (supplier) := the exact sum of its open
    // items, whatever their type, 0 without any.
    void rebuildClientBalances();
    void rebuildSupplierBalances();
    // Ivinv_cli_order from the stock lines of the open client orders (not the core lines),
    // Ivinv_on_order from what is still to receive on each purchase-order line (ordered less
    // received, never below 0), in the store of their header. Lines without a stock row are
    // passed over.
    void rebuildStockOrderQuantities();
    // fapkey: one row per open client order, store and stock product (not core lines), the
    // quantities of its lines added, the number, price of its last line.
    void rebuildClientOrderKeys();
    // cfpkey: one row per purchase order, store and product still to be received, the
    // outstanding quantities of its lines added, the number of its first line and the cost of
    // its last.
    void rebuildPurchaseOrderKeys();
    // The nine sales statistics tables from the lines of the archived invoices (fahdra,
    // fadeta) and the current ones (fahdr, fadet: invoices only) dated on or after
    // `firstDate`. Core and kit lines do not count, as invoice posting does not count them.
    StatisticsOutcome rebuildSalesStatistics(const QDate& firstDate);

private:
    // Keeps other sessions from writing the tables until the rebuild's transaction ends, so no
    // posting made while it reads is overwritten by what it writes: a posting that wrote them
    // first is waited for, one that comes later adds to the rebuilt totals.
    void holdTables(const QStringList& tables);
    void rebuildOwnerBalances(const OpenItemLedger& ledger);
    // Empties `table` and writes into it the keys `keyOf` makes of the rows of `select` (a row
    // it gives no key for is passed over), added up by OrderKeys, holding the table meanwhile.
    void rebuildOrderKeys(const QString& table, bool lastLine, const QString& select,
                          const QString& insert,
                          const std::function<std::optional<OrderKey>(const QSqlQuery&)>& keyOf);
    void report(int done, int total) {
        if (m_progress)
            m_progress(done, total);
    }

    Connection& m_company;
    int m_retainedEarnings = 0;
    Progress m_progress;
};

} // namespace orvel::repair
