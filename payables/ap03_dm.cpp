/*
 * Answers the questions of a supplier inquiry: searches, the statement with its running balance,
 * monthly purchases, aging with its charts, contacts and mail. Most of it is free functions that
 * take the connection and a supplier code and keep nothing between calls. SupplierStatement is the
 * exception, as it owns a work table that each rebuild empties and fills again. Database writes go
 * to that table alone, and saveMailAttachment writes a file. Table and column names are put into
 * the SQL text, while supplier codes travel as parameters.
 */
#include "payables/ap03_dm.h"

#include "foundation/connectionstring.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "foundation/yearlists.h"
#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cmath>

namespace orvel::payables {

namespace {

// The kind decides how the typed search text is read and compared. A column in none of the lists
// counts as text, so a new date or number column of supplierSearchColumns has to be entered here
// as well.
ValueKind kindOf(const QString& column) {
    static const QStringList dates{"Sup_date_created", "Sup_date_last_purch", "Sup_date_last_pmt",
                                   "Sup_stamp"};
    static const QStringList integers{"Sup_po_req", "Sup_du_days", "Sup_credit_limit",
                                      "Sup_currency"};
    static const QStringList amounts{"Sup_pmt_discount", "Sup_purch_discount", "Sup_current_bal",
                                     "Sup_last_purch",   "Sup_purch_mth",      "Sup_purch_ytd"};
    if (dates.contains(column))
        return ValueKind::Date;
    if (integers.contains(column))
        return ValueKind::Integer;
    if (amounts.contains(column))
        return ValueKind::Number;
    return ValueKind::Text;
}

// Gives a condition for all three choices, even All, so that the caller can put it after WHERE and
// add more with AND.
QString statusCondition(report::AccountStatus status) {
    switch (status) {
    case report::AccountStatus::Active:
        return QStringLiteral("Sup_inactive <> 1");
    case report::AccountStatus::Inactive:
        return QStringLiteral("Sup_inactive = 1");
    case report::AccountStatus::All:
        break;
    }
    return QStringLiteral("Sup_inactive IN (0, 1)");
}

} // namespace

// SupplierSearch::column is an index into this list: 0 searches Sup_code, 23 Sup_current_bal.
// Changing the order changes what a given index searches. The list also limits which names can
// enter the SQL text.
const QStringList& supplierSearchColumns() {
    static const QStringList columns{"Sup_code",
                                     "Sup_name",
                                     "Sup_adr1",
                                     "Sup_adr2",
                                     "Sup_city",
                                     "Sup_prov",
                                     "Sup_country",
                                     "Sup_postal_code",
                                     "Sup_tel",
                                     "Sup_fax",
                                     "Sup_contact",
                                     "Sup_contact_tel",
                                     "Sup_email",
                                     "Sup_terr",
                                     "Sup_language",
                                     "Sup_date_created",
                                     "Sup_date_last_purch",
                                     "Sup_date_last_pmt",
                                     "Sup_po_req",
                                     "Sup_du_days",
                                     "Sup_credit_limit",
                                     "Sup_pmt_discount",
                                     "Sup_purch_discount",
                                     "Sup_current_bal",
                                     "Sup_last_purch",
                                     "Sup_purch_mth",
                                     "Sup_purch_ytd",
                                     "Sup_comments",
                                     "Sup_user",
                                     "Sup_stamp",
                                     "Sup_currency"};
    return columns;
}

// Blank text lists the suppliers of the chosen status by code. Other text becomes one condition on
// the chosen column, with its values kept apart as parameters. No value is returned when the
// column is out of range or the text gives no condition.
std::optional<SearchStatement> supplierSearchStatement(const SupplierSearch& s) {
    const QString status = statusCondition(s.status);
    if (s.text.trimmed().isEmpty())
        return SearchStatement{
            QStringLiteral("SELECT * FROM sup WHERE %1 ORDER BY Sup_code").arg(status), {}};
    const QStringList& columns = supplierSearchColumns();
    // Tested after the blank text, so a search without text works even when no column is chosen.
    if (s.column < 0 || s.column >= columns.size())
        return std::nullopt;
    const QString column = columns[s.column];
    const ValueKind kind = kindOf(column);
    // A date search whose text is not a date searches today.
    QString text = s.text;
    // With "abc" typed for Sup_date_created, the search uses s.today, written in the same date
    // format so that filterTerm can read it back. Containing is left out because it looks for a
    // piece of text, which need not be a whole date.
    if (kind == ValueKind::Date && s.op != FilterOperator::Containing &&
        !typedFilterValue(kind, text, s.dateFormat))
        text = formatDate(s.today, s.dateFormat);
    const auto term = filterTerm(column, kind, s.op, text, s.dateFormat);
    if (!term)
        return std::nullopt;
    // A date search lists the suppliers of that date whatever their status.
    if (kind == ValueKind::Date)
        return SearchStatement{QStringLiteral("SELECT * FROM sup WHERE %1").arg(term->first),
                               term->second};
    // Both texts are filled in by one call of arg, which does not look for place markers inside
    // the inserted texts. Two calls in a row would.
    return SearchStatement{
        QStringLiteral("SELECT * FROM sup WHERE %1 AND %2").arg(status, term->first), term->second};
}

// No value means that the search could not be made or the database refused it; an empty list means
// that no supplier matched. After an error the rows already read are dropped, so a partial list is
// never returned.
std::optional<std::vector<SupplierListRow>> searchSuppliers(Connection& company,
                                                            const SupplierSearch& search) {
    const std::optional<SearchStatement> statement = supplierSearchStatement(search);
    if (!statement)
        return std::nullopt;
    std::vector<SupplierListRow> rows;
    try {
        QSqlQuery q = company.exec(statement->sql, statement->params);
        while (q.next())
            rows.push_back({q.value(QStringLiteral("Sup_code")).toString(),
                            q.value(QStringLiteral("Sup_name")).toString(),
                            q.value(QStringLiteral("Sup_tel")).toString(),
                            Currency::fromVariant(q.value(QStringLiteral("Sup_current_bal")))});
    } catch (const Error&) {
        return std::nullopt;
    }
    return rows;
}

// The stored type is trimmed before it is compared. Type 6 has a label only among the current
// items; in the history it gives an empty text, as an unknown type does.
QString StatementTypeLabels::of(const QString& type, bool history) const {
    const QString t = type.trimmed();
    if (t == QLatin1String("1"))
        return purchase;
    if (t == QLatin1String("2"))
        return disbursement;
    if (t == QLatin1String("3"))
        return adjustment;
    if (t == QLatin1String("4"))
        return debit;
    if (t == QLatin1String("5"))
        return credit;
    if (t == QLatin1String("6") && !history)
        return discount;
    return {};
}

SupplierStatement::SupplierStatement(Connection& company, const QString& sqlFolder, int session,
                                     const QString& companyNumber)
    : m_company(company) {
    // The name returned by createWorkTable is kept, because rebuild builds its SQL around it.
    m_table = ScriptRunner(company).createWorkTable(
        sqlFolder + QStringLiteral("/captmp.txt"), QStringLiteral("Cxptmp"),
        QStringLiteral("Captmp"), session, companyNumber);
}

// Goes through the items in sequence order, adds each amount to a running balance and stores that
// balance beside the item in the work table. Amounts of 100, -40 and 25 give balances of 100, 60
// and 85. The balances are then read back and attached to the lines returned.
std::vector<StatementLine> SupplierStatement::rebuild(const QString& supplier, bool history,
                                                      const StatementTypeLabels& labels) {
    // The history table has the same column names as the current one, so a single query serves
    // both once the table name is filled in.
    const QString items = history ? QStringLiteral("caph") : QStringLiteral("cap");
    std::vector<StatementLine> lines;
    Transaction t(m_company);
    // Removes the rows of whichever supplier was shown before, so the table holds one statement at
    // a time. The delete and the inserts share a transaction, committed after the last line.
    m_company.exec(QStringLiteral("DELETE FROM %1").arg(m_table));
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Cap_invoice, Cap_ref, Cap_PO, Cap_type, Cap_date, Cap_du_date, "
                       "Cap_amount, Cap_seq FROM %1 WHERE Cap_supplier = ? ORDER BY Cap_seq")
            .arg(items),
        {supplier});
    Currency balance;
    const QString insert =
        QStringLiteral("INSERT INTO %1 (Captmp_supplier, Captmp_invoice, captmp_ref, "
                       "Captmp_date, Captmp_type, Captmp_seq, Captmp_balance) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(m_table);
    while (q.next()) {
        StatementLine l;
        // Reads the first four columns in the order of the SELECT; the rest are fetched by number,
        // 4 to 7. A column added to the query belongs at its end.
        readColumns(q, 0, l.invoice, l.reference, l.po, l.type);
        l.typeLabel = labels.of(l.type, history);
        l.date = dateOf(q.value(4));
        l.dueDate = dateOf(q.value(5));
        l.amount = Currency::fromVariant(q.value(6));
        l.seq = q.value(7).toLongLong();
        balance += l.amount;
        m_company.execPrepared(insert, {supplier, l.invoice, l.reference, l.date, l.type, l.seq,
                                        QVariant::fromValue(balance)});
        lines.push_back(std::move(l));
    }
    t.commit();
    // Each line shows the balance its work-table row holds.
    QSqlQuery b = m_company.exec(
        QStringLiteral("SELECT Captmp_seq, Captmp_balance FROM %1 WHERE Captmp_supplier = ?")
            .arg(m_table),
        {supplier});
    // Balances are matched to lines by sequence number, which has to be unique for a supplier: the
    // hash keeps one balance for each number, the last one read.
    QHash<qint64, Currency> balances;
    while (b.next())
        balances.insert(b.value(0).toLongLong(), Currency::fromVariant(b.value(1)));
    for (StatementLine& l : lines)
        l.balance = balances.value(l.seq);
    return lines;
}

// A supplier without a row in the statistics table gets the result with found still false.
// Otherwise one row holds the whole year, and the totals are summed here from its months.
PurchaseStatistics readPurchaseStatistics(Connection& company, const QString& supplier,
                                          std::optional<int> year) {
    PurchaseStatistics s;
    QStringList columns;
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("Cost%1").arg(m);
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("Qty%1").arg(m);
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM %2 WHERE Supplier = ?")
                                   .arg(columns.join(QStringLiteral(", ")),
                                        ledger::yearTable(QStringLiteral("sastats"), year)),
                               {supplier});
    if (!q.next())
        return s;
    s.found = true;
    // The twelve costs come first in the SELECT and the twelve quantities after them. March, m =
    // 2, has its cost in column 2 and its quantity in column 14.
    for (int m = 0; m < 12; ++m) {
        s.cost[std::size_t(m)] = Currency::fromVariant(q.value(m));
        s.quantity[std::size_t(m)] = q.value(12 + m).toDouble();
        s.totalCost += s.cost[std::size_t(m)];
        s.totalQuantity += s.quantity[std::size_t(m)];
    }
    return s;
}

// One walk takes the supplier's items one after another in sequence order and names the aging
// column of each. The amounts are added here, outside the walk.
AgingTotals supplierAgingTotals(Connection& company, const QString& supplier,
                                const AgingLimits& limits, const QDate& today) {
    AgingRules rules;
    rules.agingDate = today;
    rules.limits = limits;
    rules.includeSubsequent = true;
    AgingWalk walk(rules);
    AgingTotals totals;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Cap_invoice, Cap_date, Cap_amount FROM cap "
                                              "WHERE Cap_supplier = ? ORDER BY Cap_seq"),
                               {supplier});
    while (q.next()) {
        const auto aged = walk.take({supplier, q.value(0).toString(), dateOf(q.value(1)), {}});
        // An item for which the walk gives no column is added to column 1 instead of being left
        // out, so the totals still cover all the supplier's items.
        totals.add(aged ? aged->column : 1, Currency::fromVariant(q.value(2)));
    }
    return totals;
}

namespace {

// Makes one series of five values, one for each aging column. For print the label also carries the
// formatted total, because the plotted value has lost its cents.
report::ChartData agingChartOf(const AgingTotals& totals, const std::array<QString, 5>& titles,
                               bool print) {
    report::ChartData c;
    report::ChartData::Series series;
    for (int i = 0; i < 5; ++i) {
        const Currency total = totals.columns[std::size_t(i)];
        c.labels << (print ? titles[std::size_t(i)] + QStringLiteral(": ") + formatAmount(total)
                           : titles[std::size_t(i)]);
        // The chart plots the whole part of each total.
        series.values << std::trunc(total.toDouble());
    }
    c.series << series;
    return c;
}

} // namespace

report::ChartData agingChart(const AgingTotals& totals, const std::array<QString, 5>& titles,
                             const QString& rowLabel) {
    report::ChartData c = agingChartOf(totals, titles, false);
    // Index 0 exists because agingChartOf has just added its one series.
    c.series[0].legend = rowLabel;
    c.title = rowLabel;
    return c;
}

report::ChartData agingChartForPrint(const AgingTotals& totals,
                                     const std::array<QString, 5>& titles, const QString& rowLabel,
                                     const QString& supplierName) {
    report::ChartData c = agingChartOf(totals, titles, true);
    // The title takes two lines, the row label above the supplier's name. The series gets no
    // legend here, unlike in agingChart.
    c.title = rowLabel + QLatin1Char('\n') + supplierName;
    return c;
}

std::vector<SupplierContact> supplierContacts(Connection& company, const QString& supplier) {
    std::vector<SupplierContact> out;
    QSqlQuery q = company.exec(QStringLiteral("SELECT SupCon_Name, SupCon_Tel, SupCon_Email, "
                                              "SupCon_Extension, SupCon_Fax FROM SupCon WHERE "
                                              "SupCon_Supplier = ? ORDER BY SupCon_Inc"),
                               {supplier});
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return out;
}

std::vector<SupplierMail> supplierMailLog(Connection& company, const QString& supplier) {
    return readMailTrace(company, MailTraceOf::Supplier, supplier);
}

// Writes the attachment under a fixed name with the type as its extension, so "PDF" gives
// ap03.pdf, and a later attachment of the same type replaces it. An empty result means that there
// was no type or content, the type is not among those allowed, or the file could not be written in
// full.
QString saveMailAttachment(const SupplierMail& mail, const QString& folder,
                           const QStringList& allowedTypes) {
    const QString type = mail.attachmentType.toLower();
    // Checked before the path is built, because the type comes from the mail record and becomes
    // part of the file name.
    if (type.isEmpty() || mail.attachment.isEmpty() ||
        !allowedTypes.contains(type, Qt::CaseInsensitive))
        return {};
    const QString path = QDir(folder).filePath(QStringLiteral("ap03.") + type);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(mail.attachment) != mail.attachment.size())
        return {};
    // The file object closes as the function returns, so the caller receives the path of a file
    // already written out.
    return path;
}

} // namespace orvel::payables
