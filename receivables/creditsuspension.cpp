/*
 * Decides from open items which clients go on or come off credit hold, then writes the flags.
 * suspendClientCredit reads the items in one ordered query and feeds them to a ClientWalk, which
 * is begun afresh at each new client and asked for its decision when that client's items end. The
 * decisions are collected first and applied afterwards in the same transaction, where a client
 * counts and is queued only if its row really changed.
 */
#include "receivables/creditsuspension.h"

#include "foundation/connection.h"
#include "foundation/remotequeue.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

namespace orvel::receivables {

namespace {

enum class Decision { Hold, Reactivate };

struct ClientDecision {
    QString client;
    Decision decision;
};

// The open items of the selected clients, by client, invoice and date.
QSqlQuery selectedItems(Connection& company, const CreditSuspensionOptions& o) {
    // Conditions and values are appended in pairs, since the question marks are bound by position.
    QStringList where;
    QVariantList params;
    if (!o.fromClient.isEmpty()) {
        where << QStringLiteral("Cli_code >= ?");
        params << o.fromClient;
    }
    if (!o.toClient.isEmpty()) {
        where << QStringLiteral("Cli_code <= ?");
        params << o.toClient;
    }
    if (!o.territory.isEmpty()) {
        where << QStringLiteral("Cli_terr = ?");
        params << o.territory;
    }
    // Undated items are kept even when later ones are left out.
    if (!o.includeSubsequent) {
        where << QStringLiteral("(Car_date <= ? OR Car_date IS NULL)");
        params << o.reportDate;
    }
    const QString filter = where.isEmpty() ? QString() : " WHERE " + where.join(" AND ");
    // The walk needs this order: a client's items, and an invoice's within them, must be adjacent.
    // The inner join drops clients without items, so they get no decision.
    return company.exec("SELECT Cli_code, Car_invoice, Car_date, Car_du_date, Car_amount FROM cli "
                        "JOIN car ON Car_client = Cli_code" +
                            filter + " ORDER BY Cli_code, Car_invoice, Car_date, Car_seq",
                        params);
}

// The running balance of one client, fed its items in order; end() gives what becomes of it.
class ClientWalk {
public:
    explicit ClientWalk(const CreditSuspensionOptions& options) : m_o(options) {}

    void begin(const QString& client) {
        m_client = client;
        m_balance = Currency();
        m_invoice.reset();
        m_held = false;
    }
    // One item in order; nothing more is weighed once the client is on hold.
    void add(const QString& invoice, const QDate& date, const QDate& due, Currency amount) {
        if (m_held)
            return;
        if (!m_invoice || *m_invoice != invoice) {
            // Checked before the new invoice's amount is added. With a minimum of 100 and a limit
            // of 30 days, a first invoice of 150 that is 60 days old holds the client here,
            // whatever follows.
            if (m_invoice && m_balance > m_o.minimum && tooOld()) {
                m_held = true;
                return;
            }
            m_invoice = invoice;
            // The invoice's first item dates it; later items only change the balance.
            m_since = m_o.useDueDate && due.isValid() ? due : date;
        }
        m_balance += amount;
    }
    std::optional<Decision> end() const {
        if (m_held)
            return Decision::Hold;
        // Zero is tested on its own because with a minimum of 0 it is not below the minimum.
        if (m_balance < m_o.minimum || m_balance.isZero())
            return m_o.reactivate ? std::optional(Decision::Reactivate) : std::nullopt;
        return tooOld() ? std::optional(Decision::Hold) : std::nullopt;
    }
    const QString& client() const { return m_client; }

private:
    // An item without a date counts as of the report day.
    bool tooOld() const {
        // Exactly dayLimit days is not yet too old.
        return m_since.isValid() && m_since.daysTo(m_o.reportDate) > m_o.dayLimit;
    }

    const CreditSuspensionOptions& m_o;
    QString m_client;
    Currency m_balance;
    std::optional<QString> m_invoice;
    QDate m_since;
    bool m_held = false;
};

} // namespace

int creditDayLimit(Connection& company, int column) {
    // A column name cannot be bound, so the number is put into the text.
    const QVariant days =
        company.scalar(QStringLiteral("SELECT Ctrl_ar_days%1 FROM ctrl").arg(column));
    bool ok = false;
    const int limit = days.toInt(&ok);
    return days.isNull() || !ok ? 999 : limit;
}

CreditSuspensionResult suspendClientCredit(Connection& company,
                                           const CreditSuspensionOptions& options) {
    prepareRemoteQueue(company);
    CreditSuspensionResult done;
    Transaction transaction(company);
    // The block ends the item query before the updates start.
    QList<ClientDecision> decisions;
    {
        QSqlQuery items = selectedItems(company, options);
        ClientWalk walk(options);
        bool any = false;
        auto close = [&] {
            if (!any)
                return;
            if (const auto decision = walk.end())
                decisions << ClientDecision{walk.client(), *decision};
        };
        while (items.next()) {
            const QString client = items.value(0).toString();
            if (!any || client != walk.client()) {
                close();
                walk.begin(client);
                any = true;
            }
            walk.add(items.value(1).toString(), items.value(2).toDate(), items.value(3).toDate(),
                     Currency::fromVariant(items.value(4)));
        }
        // The loop closes a client only when the next one begins, so the last is closed here.
        close();
    }
    // Only a client whose flags change is written and queued.
    QStringList sets, alreadySet;
    for (const auto& [ticked, column] : {std::pair{options.blockInvoices, "Cli_credit_hold"},
                                         std::pair{options.blockOrders, "Cli_block_orders"}})
        if (ticked) {
            sets << QStringLiteral("%1 = 1").arg(QLatin1String(column));
            alreadySet << QStringLiteral("COALESCE(%1, 0) <> 0").arg(QLatin1String(column));
        }
    // With both flags ticked, a client having only one of them set is still updated; one having
    // both is not.
    const QString hold = sets.isEmpty()
                             ? QString()
                             : QStringLiteral("UPDATE cli SET %1 WHERE Cli_code = ? AND NOT (%2)")
                                   .arg(sets.join(", "), alreadySet.join(" AND "));
    const QString reactivate = QStringLiteral(
        "UPDATE cli SET Cli_credit_hold = 0, Cli_block_orders = 0 WHERE Cli_code = ? AND "
        "(COALESCE(Cli_credit_hold, 0) <> 0 OR COALESCE(Cli_block_orders, 0) <> 0)");
    for (const ClientDecision& d : decisions) {
        const bool holding = d.decision == Decision::Hold;
        // With neither flag ticked there is no hold statement, but reactivations still run.
        if (holding && hold.isEmpty())
            continue;
        if (company.execPrepared(holding ? hold : reactivate, {d.client}) == 0)
            continue;
        LogRemoteChange(company, QStringLiteral("cli"), d.client, RemoteChanged);
        ++(holding ? done.held : done.reactivated);
    }
    transaction.commit();
    return done;
}

} // namespace orvel::receivables
