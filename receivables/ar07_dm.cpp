/*
 * Reads the client file and the receivable items, ages each item in days against a reference date
 * and spreads the amounts over five columns. agingOfAccounts() first selects the clients, then
 * walks the items in a single query, and joins the two by client code, so the result keeps the
 * order of the client query. InvoiceAges remembers the invoice it is in from one row to the next,
 * so both item queries must deliver the rows by invoice and entry order. clientAgingBuckets()
 * makes the same walk for one client with its own query. The database is only read.
 */
#include "receivables/ar07_dm.h"

#include "foundation/connection.h"
#include "foundation/rowcolumns.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace orvel::receivables {

namespace {

QDate dateOf(const QVariant& v) {
    return v.isNull() ? QDate() : v.toDate();
}

// A query read once from first to last row, without keeping the rows read.
QSqlQuery forwardQuery(Connection& company, const QString& sql) {
    QSqlQuery q(company.database());
    // Must be set before exec(); the rows can then be visited with next() but not gone back to.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return company.exec(sql); // the connection reports the failure
    return q;
}

// A client with the columns that only the selection and the balance test need; these do not go out
// with the result.
struct ClientRow {
    AgingClient client;
    bool inactive = false;
    QString territory;
    Currency fileBalance;
};

struct ItemRow {
    QString invoice, ref, po, type;
    QDate date, dueDate;
    Currency amount;
};

// Every client row is read and filtered here in code, not in the SQL. The zero balance test is
// left to agingOfAccounts(), because the balance may have to be summed from the items.
std::vector<ClientRow> readClients(Connection& company, const AgingOptions& o) {
    // The column numbers used in the loop follow this list: 0 to 8 are texts, 9 currency, 10
    // inactive, 11 territory, 12 balance. A column added in the middle shifts them all.
    QSqlQuery q = forwardQuery(
        company,
        QStringLiteral("SELECT Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_postal_code, "
                       "Cli_country, Cli_tel, Cli_comments, Cli_currency, Cli_Inactive, Cli_terr, "
                       "Cli_current_bal FROM cli ORDER BY ") +
            (o.bySalesrep ? QStringLiteral("Cli_salesrep, Cli_code") : QStringLiteral("Cli_code")));
    std::vector<ClientRow> out;
    while (q.next()) {
        ClientRow r;
        AgingClient& c = r.client;
        readColumns(q, 0, c.code, c.name, c.adr1, c.adr2, c.city, c.postalCode, c.country,
                    c.telephone, c.comments);
        // Keeps the number within home (0) and currencies 1 to 4: a null gives 0 and a 7 would
        // give 4.
        c.currency = std::clamp(q.value(9).toInt(), 0, 4);
        r.inactive = q.value(10).toInt() != 0;
        r.territory = q.value(11).toString();
        r.fileBalance = Currency::fromVariant(q.value(12));
        if (!report::statusIncludes(o.accounts, r.inactive))
            continue;
        if (!o.territory.trimmed().isEmpty() && r.territory != o.territory)
            continue;
        if (!report::codeInRange(c.code, o.fromClient, o.toClient))
            continue;
        // 0 is a real choice, the home currency, so only a negative value lets every client pass.
        if (o.printCurrency >= 0 && c.currency != o.printCurrency)
            continue;
        out.push_back(std::move(r));
    }
    return out;
}

// The items of the selected clients by client, each client's by invoice number, then entry
// order.
QHash<QString, std::vector<ItemRow>> readItems(Connection& company, const AgingOptions& o,
                                               const QSet<QString>& clients) {
    const QString table = o.history ? QStringLiteral("carh") : QStringLiteral("car");
    // The order by client lets the loop look a client up once per run of rows; the order by
    // invoice and Car_seq is what InvoiceAges relies on.
    QSqlQuery q = forwardQuery(
        company, QStringLiteral("SELECT Car_client, Car_invoice, Car_ref, Car_PO, "
                                "Car_type, Car_date, Car_du_date, Car_amount FROM ") +
                     table + QStringLiteral(" ORDER BY Car_client, Car_invoice, Car_seq"));
    QHash<QString, std::vector<ItemRow>> out;
    QString current;
    std::vector<ItemRow>* rows = nullptr;
    while (q.next()) {
        const QString client = q.value(0).toString();
        if (!rows || client != current) {
            current = client;
            // Points into the hash, which stays valid because the hash only grows here, in the
            // statement that replaces the pointer. Null marks a client that was not selected,
            // whose rows are skipped.
            rows = clients.contains(client) ? &out[client] : nullptr;
            if (!rows)
                continue;
        }
        ItemRow r;
        readColumns(q, 1, r.invoice, r.ref, r.po, r.type);
        r.date = dateOf(q.value(5));
        r.dueDate = dateOf(q.value(6));
        r.amount = Currency::fromVariant(q.value(7));
        rows->push_back(std::move(r));
    }
    return out;
}

} // namespace

// Takes the ctrl record with the lowest number. Without a record the limits keep the defaults of
// the type and the names stay empty.
AgingLimits AgingLimits::read(Connection& company) {
    AgingLimits l;
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_ar_days1, Ctrl_ar_days2, Ctrl_ar_days3, Ctrl_ar_days4, Ctrl_ar_days5, "
        "Ctrl_ar_dname1, Ctrl_ar_dname2, Ctrl_ar_dname3, Ctrl_ar_dname4, Ctrl_ar_dname5 FROM ctrl "
        "ORDER BY Ctrl_record_no"));
    if (!q.next())
        return l;
    for (int k = 0; k < 5; ++k) {
        bool ok = false;
        const int days = q.value(k).toInt(&ok);
        // Only a null or unreadable limit becomes 999; a stored 0 stays 0.
        l.days[k] = q.value(k).isNull() || !ok ? 999 : days;
        l.names[k] = agingColumnTitle(k + 1, q.value(5 + k).toString());
    }
    return l;
}

// With a reference of 31 March, an invoice dated 1 March and its payment dated 20 March both get
// 30 days, since the payment takes the start date of the invoice's first row.
qint64 InvoiceAges::age(const QString& invoice, const QDate& date, const QDate& dueDate) {
    // The optional tells "no row walked yet" from an empty invoice number, so a first row without
    // a number still sets its start date.
    if (!m_invoice || *m_invoice != invoice) {
        m_invoice = invoice;
        m_since = m_useDueDate ? dueDate : date;
    }
    return m_since.isValid() ? m_since.daysTo(m_reference) : 0;
}

std::vector<AgingClient> agingOfAccounts(Connection& company, const AgingOptions& o) {
    std::vector<ClientRow> clients = readClients(company, o);
    QSet<QString> codes;
    for (const ClientRow& c : clients)
        codes.insert(c.client.code);
    const QHash<QString, std::vector<ItemRow>> items = readItems(company, o, codes);
    // The balance on file is the one of now, so it cannot serve for another date or for history;
    // there the items are summed instead.
    const bool fileBalances = o.reportDate == o.today && !o.history;

    std::vector<AgingClient> out;
    out.reserve(clients.size());
    for (ClientRow& row : clients) {
        AgingClient& c = row.client;
        InvoiceAges ages(o.reportDate, o.useDueDate);
        Currency balance;
        const auto found = items.constFind(c.code);
        if (found != items.constEnd()) {
            c.items.reserve(found->size());
            for (const ItemRow& r : *found) {
                // Left out before ages.age() is called, so a later item never sets the start date
                // of its invoice. An undated item is kept.
                if (!o.includeSubsequent && r.date.isValid() && r.date > o.reportDate)
                    continue;
                const qint64 days = ages.age(r.invoice, r.date, r.dueDate);
                // With a second limit of 60, choice 2 drops 59 days and keeps 60. The rows of an
                // invoice share one age, so they are kept or dropped together.
                if (o.olderThan >= 1 && o.olderThan <= 5 && days < o.limits.days[o.olderThan - 1])
                    continue;
                AgingItem item;
                item.invoice = r.invoice;
                item.ref = r.ref;
                item.po = r.po;
                item.type = r.type;
                item.date = r.date;
                item.dueDate = r.dueDate;
                item.amount = o.conversion > 0
                                  ? ConvertCurrency(o.rates, o.conversion, c.currency, r.amount)
                                  : r.amount;
                item.days = days;
                item.column = o.limits.columnOf(days);
                // Summed in the client's own currency, so a conversion has no influence on which
                // clients are left out below.
                balance += r.amount;
                c.totals[0] += item.amount;
                // Columns run from 1 to 5, which leaves index 0 for the sum of them all.
                c.totals[item.column] += item.amount;
                c.items.push_back(std::move(item));
            }
        }
        if (fileBalances)
            balance = row.fileBalance;
        // Comes after the items because the balance may be their sum. When the file balance is
        // used, it decides alone, even for a client that has items.
        if (!o.zeroBalances && !o.history && balance.isZero())
            continue;
        out.push_back(std::move(c));
    }
    return out;
}

std::array<Currency, 5> clientAgingBuckets(Connection& company, const QString& client,
                                           const QDate& asOf, const AgingLimits& limits) {
    std::array<Currency, 5> buckets{};
    QSqlQuery q = company.exec(QStringLiteral("SELECT Car_invoice, Car_date, Car_du_date, "
                                              "Car_amount FROM car WHERE Car_client = ? "
                                              "ORDER BY Car_invoice, Car_seq"),
                               {client});
    // Ages from the invoice date in every case; the due date is passed along but not used.
    InvoiceAges ages(asOf, false);
    while (q.next()) {
        const qint64 days = ages.age(q.value(0).toString(), dateOf(q.value(1)), dateOf(q.value(2)));
        // Column 1 goes to index 0. The amounts are not converted.
        buckets[limits.columnOf(days) - 1] += Currency::fromVariant(q.value(3));
    }
    return buckets;
}

} // namespace orvel::receivables
