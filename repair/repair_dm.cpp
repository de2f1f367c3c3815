/*
 * Recomputes the stored account balances, open-order quantities and order key tables from their
 * detail rows. Each rebuild opens a transaction, holds the table it will rewrite, gathers the
 * figures in memory, and only then writes and commits, reporting progress on the way. Money is
 * summed by the database and read back as raw integers, while quantities are added as doubles and
 * rounded on writing. Client and supplier balances share one routine driven by an OpenItemLedger.
 * The two order key tables share another, which turns rows into OrderKey values and merges them
 * through OrderKeys.
 */
#include "repair/repair_dm.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dialect.h"
#include "foundation/openitems.h"
#include "inventory/productkey.h"

#include <QHash>
#include <array>
#include <cmath>
#include <vector>

namespace orvel::repair {

namespace {

// How often a long walk reports its progress (every so many rows).
constexpr int ProgressEvery = 256;

// A quantity summed in floating point, kept to six decimals as the postings keep them.
double sixDecimals(double value) {
    // Repeated additions leave a binary residue: 0.1 + 0.2 comes out slightly above 0.3. Scaled by
    // a million, rounded to 300000 and divided back, it is stored as 0.3.
    return std::round(value * 1e6) / 1e6;
}

// Revenue and expense accounts: a type beginning with R, E or D in either letter case
// ("Revenue", "Revenu", "Expense", "Dépense").
bool isIncomeStatementType(const QString& type) {
    const QString t = type.trimmed();
    // at(0) below needs at least one character. A blank type counts as a balance-sheet account, so
    // its last-year balance stays with the account instead of going to retained earnings.
    if (t.isEmpty())
        return false;
    const QChar first = t.at(0).toUpper();
    return first == QLatin1Char('R') || first == QLatin1Char('E') || first == QLatin1Char('D');
}

// The text of a key of several parts, for grouping in memory.
QString joinedKey(std::initializer_list<QString> parts) {
    QString text;
    // The separator after each part keeps different splits apart: without it, the parts "AB", "C"
    // and "A", "BC" would both give "ABC" and their quantities would be added together.
    for (const QString& p : parts)
        text += p + QChar(0x1f);
    return text;
}

// A null flag counts as no, so an order line whose core flag is null is treated as an ordinary
// stock line.
bool isYes(const QVariant& v) {
    return !v.isNull() && v.toBool();
}

} // namespace

// Blank text is valid and carries no period, so callers must test `valid` before they read an
// absent period as "all of them". "7" gives period 7, while "0", "14" and "3.5" are refused.
// Period 0 cannot be chosen alone, although a rebuild of every period reads its lines.
LedgerPeriod ledgerPeriodOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {true, std::nullopt};
    bool ok = false;
    const int period = t.toInt(&ok);
    if (!ok || period < 1 || period > 13)
        return {false, std::nullopt};
    return {true, period};
}

Trepair_dm::Trepair_dm(Connection& company, int retainedEarnings)
    : m_company(company), m_retainedEarnings(retainedEarnings) {}

// Must be called inside an open transaction and before the sources are read, since figures read
// earlier could already be outdated when they are written. A dialect that answers with an empty
// statement has nothing executed here.
void Trepair_dm::holdTables(const QStringList& tables) {
    const QString hold = m_company.dialect().holdTablesAgainstWriters(tables);
    if (!hold.isEmpty())
        m_company.exec(hold);
}

// Reads from the system connection, not the company's, because the comp table is looked up there.
// A null value converts to 0, which rebuildLedgerBalances treats as having no account.
int Trepair_dm::retainedEarningsOf(Connection& system, int companyNumber) {
    return system
        .scalarPrepared(QStringLiteral("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = ?"),
                        {companyNumber})
        .toInt();
}

// ---- General-ledger balances -----------------------------------------------------------------

Trepair_dm::LedgerOutcome Trepair_dm::rebuildLedgerBalances(const QString& periodText) {
    // Both refusals below return before the first UPDATE, and the commit near the end is the
    // single point where the new columns become permanent. Keep any new check above the update
    // loop.
    Transaction held(m_company);
    holdTables({QStringLiteral("glm")});
    const LedgerPeriod choice = ledgerPeriodOf(periodText);
    if (!choice.valid)
        return LedgerOutcome::InvalidPeriod;

    struct Account {
        int number = 0;
        bool incomeStatement = false;
        Currency lastYear;
        std::array<Currency, 14> columns{}; // Glm_current1 .. Glm_current14
    };
    // `index` maps an account number to its position in `accounts`. Positions stay valid while the
    // vector grows, which pointers to its elements would not.
    std::vector<Account> accounts;
    QHash<int, size_t> index;
    {
        QStringList ly;
        for (int i = 1; i <= 14; ++i)
            ly << QStringLiteral("Glm_ly%1").arg(i);
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT Glm_account, Glm_type, %1 FROM glm ORDER BY Glm_account")
                .arg(ly.join(QStringLiteral(", "))));
        while (q.next()) {
            Account a;
            a.number = q.value(0).toInt();
            a.incomeStatement = isIncomeStatementType(q.value(1).toString());
            // The fourteen last-year columns follow the account and its type in the select, hence
            // the offset of 2.
            for (int i = 0; i < 14; ++i)
                a.lastYear += Currency::fromVariant(q.value(2 + i));
            index.insert(a.number, accounts.size());
            accounts.push_back(a);
        }
    }
    // The ledger lines by account and period, summed exactly in the database.
    const int from = choice.period ? *choice.period : 0;
    // Without a chosen period the range is 0 to 13, which brings in the period-0 lines. With
    // period 5 it is 5 to 5, and a single column is filled.
    const int to = choice.period ? *choice.period : 13;
    {
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT Gla_accnt, Gla_period, %1 FROM gla WHERE Gla_period >= ? AND "
                           "Gla_period <= ? GROUP BY Gla_accnt, Gla_period")
                .arg(m_company.dialect().exactMoneySum(QStringLiteral("Gla_amount"))),
            {from, to});
        while (q.next()) {
            auto found = index.constFind(q.value(0).toInt());
            // Ledger lines on an account number that glm does not hold have no row to go to and
            // are passed over.
            if (found == index.constEnd())
                continue;
            const int period = q.value(1).toInt();
            // Period 1 goes to index 0 (Glm_current1), period 13 to index 12 and period 0 to index
            // 13 (Glm_current14). The WHERE clause limits the period to 0 to 13, which keeps the
            // index inside the array.
            accounts[*found].columns[period == 0 ? 13 : period - 1] +=
                Currency::fromRaw(q.value(2).toLongLong());
        }
    }

    if (!choice.period) {
        // Last year's revenue and expense balances are netted into one amount: balances of -500
        // and 300 carry -200 to retained earnings. The accounts themselves keep only their
        // period-0 lines in the last column. A one-period rebuild skips this, as that column is
        // not written then.
        Currency closing;
        for (Account& a : accounts) {
            if (a.incomeStatement)
                closing += a.lastYear;
            else
                a.columns[13] += a.lastYear;
        }
        if (!closing.isZero()) {
            // The account is needed only when there is something to carry, so a company whose
            // closing amount is zero is rebuilt without one. The number must be set and must also
            // exist in glm, otherwise the amount would vanish and the ledger would no longer
            // balance.
            auto earnings = index.constFind(m_retainedEarnings);
            if (m_retainedEarnings == 0 || earnings == index.constEnd())
                return LedgerOutcome::NoRetainedEarningsAccount;
            accounts[*earnings].columns[13] += closing;
        }
    }

    QString update;
    // The statement and the values bound in the loop below have to agree: one column and the
    // account for a single period, or fourteen columns in array order and the account for all of
    // them.
    if (choice.period) {
        update = QStringLiteral("UPDATE glm SET Glm_current%1 = ? WHERE Glm_account = ?")
                     .arg(*choice.period);
    } else {
        QStringList sets;
        for (int i = 1; i <= 14; ++i)
            sets << QStringLiteral("Glm_current%1 = ?").arg(i);
        update = QStringLiteral("UPDATE glm SET %1 WHERE Glm_account = ?")
                     .arg(sets.join(QStringLiteral(", ")));
    }
    const int total = static_cast<int>(accounts.size());
    int done = 0;
    // Every account is written, including those without ledger lines, so an old figure is replaced
    // by zero. With 600 accounts, progress is reported at 256 and 512.
    for (const Account& a : accounts) {
        QVariantList values;
        if (choice.period)
            values << QVariant::fromValue(a.columns[*choice.period - 1]);
        else
            for (const Currency& c : a.columns)
                values << QVariant::fromValue(c);
        values << a.number;
        m_company.execPrepared(update, values);
        if (++done % ProgressEvery == 0)
            report(done, total);
    }
    held.commit();
    // The one-period rebuild leaves the bar full, the other empties it.
    if (choice.period)
        report(total, total);
    else
        report(0, 0);
    return LedgerOutcome::Done;
}

// ---- Client and supplier balances ------------------------------------------------------------

void Trepair_dm::rebuildOwnerBalances(const OpenItemLedger& ledger) {
    // The names in `ledger` choose the tables and columns, so one routine serves both sides. They
    // are placed in the SQL text itself and must therefore be fixed identifiers, not user input.
    Transaction held(m_company);
    holdTables({QLatin1String(ledger.ownerTable)});
    QHash<QString, Currency> sums;
    {
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT %1, %2 FROM %3 GROUP BY %1")
                .arg(QLatin1String(ledger.ownerColumn),
                     m_company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                     QLatin1String(ledger.items)));
        while (q.next())
            sums.insert(q.value(0).toString(), Currency::fromRaw(q.value(1).toLongLong()));
    }
    // Owners are read from their own table rather than from the sums, so that those with no open
    // items are visited too.
    QStringList owners;
    {
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT %1 FROM %2")
                .arg(QLatin1String(ledger.codeColumn), QLatin1String(ledger.ownerTable)));
        while (q.next())
            owners << q.value(0).toString();
    }
    const QString update =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
            .arg(QLatin1String(ledger.ownerTable), QLatin1String(ledger.balanceColumn),
                 QLatin1String(ledger.codeColumn));
    const int total = static_cast<int>(owners.size());
    int done = 0;
    for (const QString& owner : owners) {
        // value() gives a default amount for an owner missing from the sums, which resets a
        // balance whose items are all gone.
        m_company.execPrepared(update, {QVariant::fromValue(sums.value(owner)), owner});
        if (++done % ProgressEvery == 0)
            report(done, total);
    }
    held.commit();
    report(0, 0);
}

void Trepair_dm::rebuildClientBalances() {
    rebuildOwnerBalances(ReceivableItems);
}

void Trepair_dm::rebuildSupplierBalances() {
    rebuildOwnerBalances(PayableItems);
}

// ---- Open-order quantities and keys ----------------------------------------------------------

void Trepair_dm::rebuildStockOrderQuantities() {
    Transaction held(m_company);
    holdTables({QStringLiteral("ivinv")});
    struct Figure {
        QString line, item;
        int store = 0;
        double qty = 0;
    };
    // Adds a quantity to the figure of its product and store, or starts a new one. Two lines of 2
    // and 3 for the same product and store end as one figure of 5, and so as one UPDATE.
    auto add = [](std::vector<Figure>& figures, QHash<QString, size_t>& index, const QString& line,
                  const QString& item, int store, double qty) {
        const QString key = joinedKey({line, item, QString::number(store)});
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, figures.size());
            figures.push_back({line, item, store, qty});
        } else {
            figures[*found].qty += qty;
        }
    };
    // The figures of the rows of `select` (line code, item code, store, ...) added up by product
    // and store, each row's quantity as `quantityOf` reads it; a row without a line code, or
    // one it gives no quantity for, is passed over.
    const auto read = [this, &add](const QString& select, const auto& quantityOf) {
        std::vector<Figure> figures;
        QHash<QString, size_t> index;
        QSqlQuery q = m_company.exec(select);
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line.trimmed().isEmpty())
                continue;
            // The line code is padded before it enters the key, so grouping and the later UPDATE
            // both use the padded form.
            if (const std::optional<double> qty = quantityOf(q))
                add(figures, index, inventory::padLineCode(line), q.value(1).toString(),
                    q.value(2).toInt(), *qty);
        }
        return figures;
    };
    const std::vector<Figure> ordered =
        read(QStringLiteral(
                 "SELECT d.Fadet_line_code, d.Fadet_item_code, h.Fahdr_store, d.Fadet_qty_order, "
                 "d.Fadet_core FROM fahdr h JOIN fadet d ON d.Fadet_doc = h.Fahdr_doc AND "
                 "d.Fadet_invoice = h.Fahdr_invoice WHERE d.Fadet_doc = '2'"),
             [](const QSqlQuery& q) -> std::optional<double> {
                 if (isYes(q.value(4)))
                     return std::nullopt; // a core line
                 return q.value(3).toDouble();
             });
    const std::vector<Figure> onOrder =
        read(QStringLiteral(
                 "SELECT d.Cfdet_line_code, d.Cfdet_item_code, h.Cfhdr_store, d.Cfdet_qty_order, "
                 "d.Cfdet_qty_received FROM cfhdr h JOIN cfdet d ON d.Cfdet_doc = h.Cfhdr_doc AND "
                 "d.Cfdet_order_number = h.Cfhdr_order_number WHERE d.Cfdet_doc = '2'"),
             [](const QSqlQuery& q) -> std::optional<double> {
                 // The floor applies to each line before adding. A line with 10 ordered and 4
                 // received gives 6, and one with 5 ordered and 7 received gives 0 rather than
                 // taking 2 off the other lines.
                 return std::max(0.0, q.value(3).toDouble() - q.value(4).toDouble());
             });
    const int total = static_cast<int>(ordered.size() + onOrder.size());
    // Clearing both columns first is what brings products without open orders to zero, since the
    // loops below touch only products that have a figure. It must come after the reads and before
    // those loops.
    m_company.exec(QStringLiteral("UPDATE ivinv SET Ivinv_cli_order = 0, Ivinv_on_order = 0"));
    int done = 0;
    for (const auto& [figures, column] :
         {std::pair{&ordered, "Ivinv_cli_order"}, std::pair{&onOrder, "Ivinv_on_order"}}) {
        const QString update = QStringLiteral("UPDATE ivinv SET %1 = ? WHERE Ivinv_Line_Code = ? "
                                              "AND Ivinv_item_code = ? AND Ivinv_store = ?")
                                   .arg(QLatin1String(column));
        for (const Figure& f : *figures) {
            // An UPDATE that matches no stock row changes nothing, which is how figures for
            // products not kept in that store drop out.
            m_company.execPrepared(update, {sixDecimals(f.qty), f.line, f.item, f.store});
            if (++done % ProgressEvery == 0)
                report(done, total);
        }
    }
    held.commit();
    report(0, 0);
}

// One row of an open-order key table (fapkey, cfpkey): an order's product in its store.
struct OrderKey {
    // The order of the fields matters: the key functions below fill this struct by position, with
    // the four texts first, then store and line number, quantity, price and date. `partner` is the
    // client or the supplier, depending on the table.
    QString line, item, order, partner;
    int store = 0;
    int lineNumber = 0;
    double qty = 0;
    double price = 0;
    QVariant date;
};

// The keys of the order lines read, one per order, store and product: the quantities added,
// the line number of the first line (or of the last, `lastLine`) and the price of the last.
class OrderKeys {
public:
    explicit OrderKeys(bool lastLine) : m_lastLine(lastLine) {}
    void add(const OrderKey& k) {
        // The partner and date are not part of the key; they come from the first line of the order
        // and stay as they were.
        const QString text = joinedKey({k.line, k.item, QString::number(k.store), k.order});
        auto found = m_index.constFind(text);
        if (found == m_index.constEnd()) {
            m_index.insert(text, m_keys.size());
            m_keys.push_back(k);
            return;
        }
        OrderKey& kept = m_keys[*found];
        kept.qty += k.qty;
        kept.price = k.price;
        if (m_lastLine)
            kept.lineNumber = k.lineNumber;
    }
    const std::vector<OrderKey>& keys() const { return m_keys; }

private:
    bool m_lastLine;
    std::vector<OrderKey> m_keys;
    QHash<QString, size_t> m_index;
};

// `insert` must take its nine values in the order bound below: line code, item, store, order, line
// number, partner, quantity, price, date.
void Trepair_dm::rebuildOrderKeys(
    const QString& table, bool lastLine, const QString& select, const QString& insert,
    const std::function<std::optional<OrderKey>(const QSqlQuery&)>& keyOf) {
    Transaction held(m_company);
    holdTables({table});
    OrderKeys read(lastLine);
    QSqlQuery q = m_company.exec(select);
    while (q.next())
        if (const std::optional<OrderKey> k = keyOf(q))
            read.add(*k);
    // All keys are complete in memory before the table is emptied, so a failure while reading or
    // converting rows comes before any change to it.
    const std::vector<OrderKey>& keys = read.keys();
    const int total = static_cast<int>(keys.size());
    Transaction transaction(m_company);
    m_company.truncateTable(table);
    int done = 0;
    for (const OrderKey& k : keys) {
        m_company.execPrepared(insert, {k.line, k.item, k.store, k.order, k.lineNumber, k.partner,
                                        sixDecimals(k.qty), k.price, k.date});
        if (++done % ProgressEvery == 0)
            report(done, total);
    }
    transaction.commit();
    report(0, 0);
    held.commit();
}

// The positions read by the key function follow the select list, where the store (2) comes before
// the order number (3) and the core flag is last (9). Changing the select means changing these
// positions too.
void Trepair_dm::rebuildClientOrderKeys() {
    rebuildOrderKeys(
        QStringLiteral("fapkey"), true,
        QStringLiteral(
            "SELECT d.Fadet_line_code, d.Fadet_item_code, h.Fahdr_store, d.Fadet_invoice, "
            "d.Fadet_line, h.Fahdr_client, d.Fadet_qty_order, d.Fadet_price, h.Fahdr_date, "
            "d.Fadet_core FROM fahdr h JOIN fadet d ON d.Fadet_doc = h.Fahdr_doc AND "
            "d.Fadet_invoice = h.Fahdr_invoice WHERE d.Fadet_doc = '2' ORDER BY h.Fahdr_invoice, "
            "d.Fadet_line"),
        QStringLiteral("INSERT INTO fapkey (Fapkey_line_code, Fapkey_item_code, "
                       "Fapkey_store, Fapkey_invoice, Fapkey_line, Fapkey_client, "
                       "Fapkey_qty, Fapkey_price, Fapkey_date) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)"),
        [](const QSqlQuery& q) -> std::optional<OrderKey> {
            const QString line = q.value(0).toString();
            if (line.trimmed().isEmpty() || isYes(q.value(9)))
                return std::nullopt;
            return OrderKey{
                inventory::padLineCode(line), q.value(1).toString(), q.value(3).toString(),
                q.value(5).toString(),        q.value(2).toInt(),    q.value(4).toInt(),
                q.value(6).toDouble(),        q.value(7).toDouble(), q.value(8)};
        });
}

void Trepair_dm::rebuildPurchaseOrderKeys() {
    rebuildOrderKeys(
        QStringLiteral("cfpkey"), false,
        QStringLiteral(
            "SELECT d.Cfdet_line_code, d.Cfdet_item_code, h.Cfhdr_store, d.Cfdet_order_number, "
            "d.Cfdet_line, h.Cfhdr_supplier, d.Cfdet_qty_order, d.Cfdet_qty_received, "
            "d.Cfdet_price, h.Cfhdr_date FROM cfhdr h JOIN cfdet d ON d.Cfdet_doc = h.Cfhdr_doc "
            "AND d.Cfdet_order_number = h.Cfhdr_order_number WHERE d.Cfdet_doc = '2' ORDER BY "
            "h.Cfhdr_order_number, d.Cfdet_line"),
        QStringLiteral("INSERT INTO cfpkey (Cfpkey_line_code, Cfpkey_item_code, "
                       "Cfpkey_store, Cfpkey_order, Cfpkey_line, Cfpkey_supplier, "
                       "Cfpkey_qty, Cfpkey_cost, Cfpkey_date) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, ?)"),
        [](const QSqlQuery& q) -> std::optional<OrderKey> {
            // Lines fully received, or received beyond what was ordered, give no key. An order
            // with 10 ordered and 10 received on one line and 8 ordered and 3 received on another
            // line is therefore listed for the second alone, with 5.
            const double outstanding = q.value(6).toDouble() - q.value(7).toDouble();
            if (outstanding <= 0)
                return std::nullopt;
            return OrderKey{inventory::padLineCode(q.value(0).toString()),
                            q.value(1).toString(),
                            q.value(3).toString(),
                            q.value(5).toString().trimmed(),
                            q.value(2).toInt(),
                            q.value(4).toInt(),
                            outstanding,
                            q.value(8).toDouble(),
                            q.value(9)};
        });
}

} // namespace orvel::repair
