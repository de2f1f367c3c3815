/*
 * Selects the clients of a statement run, works out the interest on their overdue invoices and
 * posts it as new open items with matching journal entries, or reverses what earlier charges still
 * leave open. Client selection and the interest arithmetic stand apart from the two posting
 * passes. Each pass reads its settings first, then opens one run whose transaction holds a
 * numbering lock, reads the open items and the last number used under that lock, posts the items
 * and gathers the entries. The run's commit writes those entries and ends the transaction, so a
 * pass takes effect as a whole. Charging deducts interest already billed and not reversed, so
 * repeating it on the same data does not bill the same interest twice.
 */
#include "receivables/statements.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace orvel::receivables {

namespace {

// Serialises the numbering of interest items between workstations on PostgreSQL (SQLite's
// write transactions already exclude each other).
constexpr int InterestNumberLockClass = 0x41523038; // "AR08"

// The 0x1f separator keeps the two parts apart: client "AB" with invoice "C" and client "A" with
// invoice "BC" would otherwise share one key.
QString interestGroupKey(const QString& client, const QString& invoice) {
    // Both engines compare codes without regard to case.
    return client.toUpper() + QChar(0x1f) + invoice.toUpper();
}

// The open items of the given clients, grouped by client (clients in the given order, the
// items of one client in date order, then as entered), and the balance of every invoice
// group over all its rows.
struct InterestOpenItems {
    std::vector<StatementItem> rows;
    // Keyed by interestGroupKey. Only rows of the selected clients are added in, and no date limit
    // applies, so items dated after the print date count too.
    QHash<QString, Currency> invoiceBalance;
};

// The query carries no client condition; rows of other clients are dropped while reading. With
// interestGroupsOnly, every row of an invoice group that holds an interest item still comes back,
// payments included, because the group's balance needs them all.
InterestOpenItems readInterestItems(Connection& company,
                                    const std::vector<StatementClient>& clients,
                                    bool interestGroupsOnly) {
    QHash<QString, int> order;
    for (const StatementClient& c : clients)
        order.insert(c.code.toUpper(), int(order.size()));
    InterestOpenItems out;
    // One bucket per client, at the client's position in the given list. The query sorts by date
    // across all clients, so the buckets regroup the rows while each keeps the date and sequence
    // order.
    std::vector<std::vector<StatementItem>> byClient(clients.size());
    // The reversal pass needs only the invoice groups holding interest items.
    std::unique_ptr<RowReader> r = company.readRows(
        QStringLiteral(
            "SELECT Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_du_date, Car_amount, "
            "Car_InterestRecord FROM car c %1 ORDER BY Car_date, Car_seq")
            .arg(interestGroupsOnly
                     ? QStringLiteral("WHERE EXISTS (SELECT 1 FROM car f WHERE f.Car_client = "
                                      "c.Car_client AND f.Car_invoice = c.Car_invoice AND "
                                      "f.Car_InterestRecord = 1)")
                     : QString()));
    QString lastClient;
    int lastOrder = -1;
    while (r->next()) {
        const QSqlQuery& q = r->query();
        StatementItem row;
        row.client = q.value(0).toString();
        // The position is looked up only when the client changes from one row to the next; -1
        // marks a client that was not asked for.
        if (row.client != lastClient) {
            lastClient = row.client;
            lastOrder = order.value(row.client.toUpper(), -1);
        }
        if (lastOrder < 0)
            continue;
        row.invoice = q.value(1).toString();
        row.ref = q.value(2).toString();
        row.date = dateOf(q.value(3));
        row.type = q.value(4).toString();
        row.dueDate = dateOf(q.value(5));
        row.amount = Currency::fromVariant(q.value(6));
        row.interest = q.value(7).toInt() != 0;
        out.invoiceBalance[interestGroupKey(row.client, row.invoice)] += row.amount;
        byClient[lastOrder].push_back(std::move(row));
    }
    // Grouped by client in the clients' order, each client's items in date order.
    for (std::vector<StatementItem>& items : byClient)
        for (StatementItem& item : items)
            out.rows.push_back(std::move(item));
    return out;
}

} // namespace

// The filters run here rather than in SQL, and which of them apply depends on the purpose. An
// empty client list, an empty territory or an empty upper code leaves that filter off.
std::vector<StatementClient> statementClients(Connection& company,
                                              const StatementSelection& selection,
                                              StatementPurpose purpose) {
    QString sql = QStringLiteral(
        "SELECT Cli_code, Cli_name, Cli_currency, Cli_current_bal, Cli_email, "
        "Cli_email_statement, Cli_contact, Cli_StatementFormat, Cli_terr, Cli_Inactive FROM cli");
    std::vector<StatementClient> out;
    QSet<QString> listed;
    for (const QString& c : selection.clients)
        if (!c.trimmed().isEmpty())
            listed.insert(c.trimmed().toUpper());
    const QString territory = selection.territory.trimmed();
    QSqlQuery q = company.exec(sql);
    while (q.next()) {
        StatementClient c;
        c.code = q.value(0).toString();
        c.name = q.value(1).toString();
        c.currency = q.value(2).toInt();
        c.balance = Currency::fromVariant(q.value(3));
        c.email = q.value(4).toString().trimmed();
        c.emailStatement = q.value(5).toInt() != 0;
        c.contact = q.value(6).toString();
        c.statementFormat = q.value(7).toString();
        const bool inactive = q.value(9).toInt() != 0;
        // activeState 0 keeps active clients, 1 keeps inactive ones, and other values keep both.
        // For interest the state is ignored, so an inactive client with overdue invoices is still
        // included.
        if (purpose != StatementPurpose::Interest &&
            ((selection.activeState == 0 && inactive) || (selection.activeState == 1 && !inactive)))
            continue;
        if (c.code < selection.fromClient)
            continue;
        if (!selection.toClient.isEmpty() && c.code > selection.toClient)
            continue;
        if (!territory.isEmpty() &&
            q.value(8).toString().trimmed().compare(territory, Qt::CaseInsensitive) != 0)
            continue;
        // printCurrency counts from 1 while the client's currency counts from 0: a value of 1
        // selects currency 0, and 0 selects all currencies.
        if (selection.printCurrency > 0 && c.currency + 1 != selection.printCurrency)
            continue;
        if (!listed.isEmpty() && !listed.contains(c.code.trimmed().toUpper()))
            continue;
        if (purpose == StatementPurpose::Print && c.balance.isZero())
            continue;
        // A zero balance is dropped whenever a minimum is set, even one below zero: with a minimum
        // of -50.00 a credit of -20.00 stays while 0.00 goes. Reports ignore the minimum.
        if (purpose != StatementPurpose::Report && selection.minimumBalance &&
            (c.balance < *selection.minimumBalance || c.balance.isZero()))
            continue;
        out.push_back(std::move(c));
    }
    // Sorting here uses the same QString comparison as the code range above, so the order does not
    // depend on the database's collation.
    std::sort(out.begin(), out.end(),
              [](const StatementClient& a, const StatementClient& b) { return a.code < b.code; });
    return out;
}

// A debit note bears interest only when its reference equals its invoice number, that is, when it
// opens its own group. One entered against another invoice adds to that group's balance but does
// not start interest itself.
bool bearsInterest(const QString& type, const QString& invoice, const QString& ref) {
    return type == QLatin1String(CarType::Invoice) ||
           (type == QLatin1String(CarType::DebitNote) &&
            invoice.compare(ref, Qt::CaseInsensitive) == 0);
}

// Simple interest on a 365-day year, rounded once at the end so that no intermediate rounding
// builds up. For example 1000.00 at 12 percent for 30 days is 1000 x 0.12 x 30 / 365 = 9.863,
// which gives 9.86.
Currency interestOf(Currency balance, double ratePercent, qint64 days) {
    return (ExactDecimal::of(balance) * ExactDecimal::fromDouble(ratePercent, 6).percent() *
            ExactDecimal::whole(days))
        .dividedBy(365, 2, Rounding::HalfAwayFromZero);
}

// The result runs parallel to items: the interest of a whole invoice group sits at the index of
// its first qualifying row and the other rows hold zero. Items must belong to one client, since
// groups are keyed by invoice number alone. A first pass totals the groups, a second computes the
// interest, and the last part takes off what was billed before.
std::vector<Currency> itemInterest(const std::vector<StatementItem>& items, const QDate& printDay,
                                   double ratePercent,
                                   const std::function<Currency(Currency)>& convert) {
    std::vector<Currency> out(items.size());
    // Written as a negated comparison so that NaN is refused along with zero and negative rates;
    // isfinite catches infinity.
    if (!(ratePercent > 0) || !std::isfinite(ratePercent))
        return out;
    const auto value = [&](Currency amount) { return convert ? convert(amount) : amount; };
    QHash<QString, Currency> balance;  // of each invoice group up to the print date
    QHash<QString, QDate> chargedOn;   // groups of earlier interest charges: the charge's date
    QHash<QString, Currency> retained; // what the interest rows of those groups still hold
    for (const StatementItem& i : items) {
        if (i.date > printDay)
            continue;
        const QString key = i.invoice.toUpper();
        // Payments, credits and interest items up to the print date all count here, so interest is
        // computed on what the group still owes and not on the invoice's original amount.
        balance[key] += value(i.amount);
        if (i.interest) {
            // Charges and their reversals net out. A charge of 9.86 of which 4.86 was paid is
            // reversed by -5.00, leaving 4.86 retained: the part the client has paid stays
            // deducted from new interest.
            retained[key] += value(i.amount);
            // Only the charge itself dates the group; a reversal is a credit note and must not
            // move the date compared with the earliest due date below.
            if (i.type == QLatin1String(CarType::Invoice))
                chargedOn[key] = i.date;
        }
    }
    QSet<QString> taken;
    QDate earliestDue;
    Currency running;
    for (std::size_t k = 0; k < items.size(); ++k) {
        const StatementItem& i = items[k];
        // An invoice due on the print day is not yet overdue, so the day count below is at least
        // 1. Interest items are skipped here, which keeps interest from being charged on interest.
        if (i.date > printDay || i.interest || !bearsInterest(i.type, i.invoice, i.ref) ||
            !i.dueDate.isValid() || i.dueDate >= printDay)
            continue;
        const QString key = i.invoice.toUpper();
        // The balance already covers the whole group, so a second qualifying row of the same
        // invoice would charge it twice. The first row's due date decides the days.
        if (taken.contains(key))
            continue;
        taken.insert(key);
        // A running total that never goes below 0: a group whose balance is a credit lowers
        // the interest of the groups before it, never of those after it.
        const Currency before = running;
        running = std::max(Currency(), running + interestOf(balance.value(key), ratePercent,
                                                            i.dueDate.daysTo(printDay)));
        // Each row gets the change in the running total. Group interests of 5.00, -8.00 and 4.00
        // move the total to 5.00, 0.00 and 4.00, so the rows get 5.00, -5.00 and 4.00, which add
        // up to 4.00 and not 1.00.
        out[k] = running - before;
        if (out[k] > Currency() && (!earliestDue.isValid() || i.dueDate < earliestDue))
            earliestDue = i.dueDate;
    }
    // Without a positive share the running total never left zero, so there is nothing to deduct
    // from.
    if (!earliestDue.isValid())
        return out;
    // Only charges dated after the earliest due date of the invoices now bearing interest are
    // deducted; a charge made on or before that day cannot have covered their overdue days.
    Currency already;
    for (auto g = chargedOn.cbegin(); g != chargedOn.cend(); ++g)
        if (g.value() > earliestDue)
            already += retained.value(g.key());
    for (Currency& interest : out) {
        if (already <= Currency())
            break;
        if (interest <= Currency())
            continue;
        // The deduction uses up the rows in item order. With 7.00 already billed, interests of
        // 6.00 and 4.00 become 0.00 and 3.00; anything left over at the end is dropped.
        const Currency part = std::min(interest, already);
        interest -= part;
        already -= part;
    }
    return out;
}

// A reversal keeps the invoice number of the charge it cancels and carries its own number in the
// reference, hence the different column for 'r'. Both car and carh are searched so that a number
// found in either is not given out again. Returns 0 when there is none.
qint64 lastInterestNumber(Connection& company, QChar prefix) {
    const QString column =
        prefix == QLatin1Char('r') ? QStringLiteral("Car_ref") : QStringLiteral("Car_invoice");
    qint64 last = 0;
    for (const char* table : {"car", "carh"}) {
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 LIKE ?").arg(column, table),
            {QString(prefix) + QLatin1Char('%')});
        while (q.next()) {
            const QString v = q.value(0).toString().trimmed();
            bool ok = false;
            const qint64 n = v.mid(1).toLongLong(&ok);
            // toLongLong accepts a sign, so the digit test is what rejects a code such as "i-5".
            // Codes with letters after the prefix fail the conversion and are ignored too.
            if (ok && v.size() > 1 && v.mid(1).front().isDigit())
                last = std::max(last, n);
        }
    }
    return last;
}

// Pads to nine digits: 'i' and 42 give "i000000042". A longer number is kept whole, not cut.
QString interestNumber(QChar prefix, qint64 number) {
    return QString(prefix) + QString::number(number).rightJustified(9, QLatin1Char('0'));
}

struct InterestPasses::Settings {
    int revenueAccount = 0;
    int receivable[5] = {};
    int period = 0;
    QHash<int, QString> descriptions;
};

InterestPasses::InterestPasses(Connection& company, QString user, int language)
    : m_company(company), m_user(std::move(user)), m_language(language) {}

// Lets a caller ask beforehand about the condition on which settings() would throw.
bool InterestPasses::hasRevenueAccount(Connection& company) {
    return company.scalar(QStringLiteral("SELECT Ctrl_InterestRevAcc FROM ctrl")).toInt() != 0;
}

// Both passes call this before opening their run, so a missing revenue account or a date outside
// the periods is refused before anything is written.
InterestPasses::Settings InterestPasses::settings(const QDate& printDate) {
    Settings s;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Ctrl_InterestRevAcc, Ctrl_ar_accnt, Ctrl_ar_curr2, Ctrl_ar_curr3, "
                       "Ctrl_ar_curr4, Ctrl_ar_curr5 FROM ctrl"));
    // Without a ctrl row the revenue account stays 0 and the check below refuses the pass.
    if (q.next()) {
        s.revenueAccount = q.value(0).toInt();
        for (int i = 0; i < 5; ++i)
            s.receivable[i] = q.value(i + 1).toInt();
    }
    if (s.revenueAccount == 0)
        throw Error(msg("receivables.noInterestRevenueAccount", m_language));
    // A print date in no period is refused (never period 0).
    try {
        s.period = ledger::PeriodSettings::read(m_company).periodOf(ledger::Module::Receivables,
                                                                    printDate, m_language);
    } catch (const ledger::JournalError& e) {
        throw Error(msg("receivables.interestDateOutsidePeriods", m_language)
                        .arg(printDate.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // The account descriptions are loaded once, so building an entry needs no query.
    QSqlQuery g = m_company.exec(QStringLiteral("SELECT Glm_account, Glm_description FROM glm"));
    while (g.next())
        s.descriptions.insert(g.value(0).toInt(), g.value(1).toString());
    return s;
}

namespace {

// Builds a two-line entry with the same amount on opposite sides, so it balances by construction.
// A reversal swaps the sides of a charge; the amount is passed as positive in both cases.
ledger::JournalEntry interestJournalEntry(int period, int currency, const QString& reference,
                                          const QDate& date, const QString& memo,
                                          const QString& user, int receivable, int revenue,
                                          Currency amount, bool charge,
                                          const QHash<int, QString>& descriptions) {
    ledger::JournalEntry e;
    e.period = period;
    // A currency outside 0 to 4 is pulled to the nearest valid one. The callers clamp the
    // receivable account the same way, so journal and account belong to the same currency.
    e.journal = ledger::journalNumber(ledger::Journal::Sales, std::clamp(currency, 0, 4));
    e.reference = reference;
    e.date = date;
    e.memo = memo;
    e.user = user;
    ledger::JournalLine r{receivable,
                          charge ? amount : Currency(),
                          charge ? Currency() : amount,
                          descriptions.value(receivable),
                          std::nullopt,
                          false};
    ledger::JournalLine v{revenue,
                          charge ? Currency() : amount,
                          charge ? amount : Currency(),
                          descriptions.value(revenue),
                          std::nullopt,
                          false};
    e.lines = {r, v};
    return e;
}

// The pointer leads into the given vector and holds only while that vector is unchanged; an
// unknown code gives null.
const StatementClient* interestClientOf(const std::vector<StatementClient>& clients,
                                        const QHash<QString, int>& index, const QString& code) {
    const auto it = index.constFind(code.toUpper());
    return it == index.constEnd() ? nullptr : &clients[*it];
}

QHash<QString, int> interestClientIndex(const std::vector<StatementClient>& clients) {
    QHash<QString, int> index;
    for (int i = 0; i < int(clients.size()); ++i)
        index.insert(clients[i].code.toUpper(), i);
    return index;
}

// Must run inside the transaction and before lastInterestNumber. Otherwise two workstations could
// read the same last number and give out the same next one. A dialect that returns no lock
// statement needs nothing here.
void lockInterestNumbers(Connection& company, Writes how) {
    // Deferred, the lock is still taken before the reads that follow it: they go after it in
    // the same round trip.
    if (const QString lock = company.dialect().transactionLock(); !lock.isEmpty())
        company.execWrite(how, lock, {InterestNumberLockClass, 0});
}

// What both passes open: the clients by code, the open-item writer (balances with the sales
// totals, without waiting for lock rows) and the journal writer, then their transaction, which
// holds the interest numbers until it ends. In a transaction of their own, the writes whose
// answers no decision reads go without waiting: no QSqlQuery of the driver lives across them.
struct InterestRun {
    InterestRun(Connection& company, const std::vector<StatementClient>& clients,
                const QString& user, int language)
        : index(interestClientIndex(clients)), items(company, user, language),
          journal(company, language) {
        prepareRemoteQueue(company); // outside the transaction
        items.setMovesSalesTotals(true);
        const Writes how = company.writesOfNewTransaction();
        items.setWrites(how);
        journal.setWrites(how);
        // The transaction is an optional so that it can start here, after the remote queue is
        // prepared and the writers are told how to write, rather than during member
        // initialisation.
        transaction.emplace(company, how);
        lockInterestNumbers(company, how);
    }
    // The journal entries of the run, after its open items, then the commit. The entries go
    // together (postEach: their accounts read once, the lines of several entries a statement),
    // so the ledger's balance rows are taken once a statement and not once an entry: a run
    // names the same few accounts thousands of times.
    void commit() {
        // If posting the entries throws, the commit below is not reached, so the open items are
        // not committed without their entries.
        journal.postEach(entries);
        transaction->commit();
    }
    QHash<QString, int> index;
    OpenItemWriter items;
    ledger::JournalWriter journal;
    std::vector<ledger::JournalEntry> entries;
    // Declared last so that it is destroyed first: when a pass is left by an exception, the
    // transaction ends while the writers still exist.
    std::optional<Transaction> transaction;
};

} // namespace

// Credits each invoice group that holds an interest item and still has a positive balance, for
// exactly that balance. A charge partly paid is therefore reversed only for the rest.
InterestOutcome InterestPasses::reverse(const std::vector<StatementClient>& clients,
                                        const QDate& printDate) {
    InterestOutcome outcome;
    if (clients.empty())
        return outcome;
    const Settings s = settings(printDate);
    InterestRun run(m_company, clients, m_user, m_language);
    InterestOpenItems open = readInterestItems(m_company, clients, true);
    // Read after the run has taken its lock; the pass then counts up from here in memory.
    qint64 number = lastInterestNumber(m_company, QLatin1Char('r'));
    for (const StatementItem& row : open.rows) {
        if (!row.interest)
            continue;
        // A reference into the map, because the group's balance is set to zero once it is
        // reversed. With two interest rows in a group owing 12.86, the first row reverses 12.86
        // and the second finds nothing left.
        Currency& balance = open.invoiceBalance[interestGroupKey(row.client, row.invoice)];
        if (balance <= Currency())
            continue;
        // Not null here: readInterestItems keeps only rows whose client is in this same list,
        // matched by the same uppercase code.
        const StatementClient* client = interestClientOf(clients, run.index, row.client);
        const Currency b = balance;
        OpenItem item;
        item.client = client->code;
        // Keeping the charge's invoice number puts the credit in the same group, which brings the
        // group's balance to zero.
        item.invoice = row.invoice;
        item.ref = interestNumber(QLatin1Char('r'), ++number);
        item.date = printDate;
        item.dueDate = printDate;
        item.type = QString::fromLatin1(CarType::CreditNote);
        item.amount = -b;
        item.interest = true;
        run.items.post({item});
        run.entries.push_back(
            interestJournalEntry(s.period, client->currency, item.ref, printDate,
                                 msg("receivables.interestReversalMemo", m_language) + row.invoice +
                                     QLatin1Char('\r') + client->name,
                                 m_user, s.receivable[std::clamp(client->currency, 0, 4)],
                                 s.revenueAccount, b, false, s.descriptions));
        balance = Currency();
        ++outcome.reversals;
        outcome.reversed += b;
    }
    run.commit();
    return outcome;
}

// Posts at most one charge per client, the sum of its invoices' interest, as a new item under its
// own number. An empty client list, or a rate that is zero or not finite, returns before the
// settings are read, so it raises no error about them.
InterestOutcome InterestPasses::charge(const std::vector<StatementClient>& clients,
                                       const QDate& printDate, double ratePercent) {
    InterestOutcome outcome;
    if (clients.empty() || !(ratePercent != 0) || !std::isfinite(ratePercent))
        return outcome;
    const Settings s = settings(printDate);
    InterestRun run(m_company, clients, m_user, m_language);
    // All items are needed here, not just groups with interest, because new interest arises from
    // ordinary invoices.
    const InterestOpenItems open = readInterestItems(m_company, clients, false);
    qint64 number = lastInterestNumber(m_company, QLatin1Char('i'));

    auto post = [&](const StatementClient& client, Currency interest) {
        OpenItem item;
        item.client = client.code;
        item.invoice = interestNumber(QLatin1Char('i'), ++number);
        item.date = printDate;
        item.dueDate = printDate;
        item.type = QString::fromLatin1(CarType::Invoice);
        item.amount = interest;
        item.memo = msg("receivables.interestChargeMemo", m_language) + client.name;
        item.interest = true;
        run.items.post({item});
        // The charge and its journal entry are committed together: a charge never stands
        // without its entry.
        run.entries.push_back(
            interestJournalEntry(s.period, client.currency, item.invoice, printDate, item.memo,
                                 m_user, s.receivable[std::clamp(client.currency, 0, 4)],
                                 s.revenueAccount, interest, true, s.descriptions));
        ++outcome.charges;
        outcome.charged += interest;
    };

    // The rows come grouped by client: each client's interest as its statement prints it.
    const StatementClient* current = nullptr;
    std::vector<StatementItem> clientRows;
    // Closes the client collected so far. The first call comes before any client is set and finds
    // no rows, so it posts nothing. The total can be zero or below once earlier interest is
    // deducted, and then no charge is made.
    auto flush = [&] {
        Currency total;
        // No conversion is passed, so the interest stays in the client's own currency, as the item
        // and its journal need it.
        for (const Currency& c : itemInterest(clientRows, printDate, ratePercent))
            total += c;
        if (current && total > Currency())
            post(*current, total);
        clientRows.clear();
    };
    for (const StatementItem& row : open.rows) {
        const StatementClient* client = interestClientOf(clients, run.index, row.client);
        // Comparing pointers is enough, as the index gives the same element for every row of a
        // client. It relies on the rows being grouped; a client split in two would be charged
        // twice.
        if (client != current) {
            flush();
            current = client;
        }
        clientRows.push_back(row);
    }
    // The last client has no following row to trigger its flush, so it is closed here, before the
    // commit.
    flush();
    run.commit();
    return outcome;
}

} // namespace orvel::receivables
