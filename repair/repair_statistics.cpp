#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/money.h"
#include "invoicing/salesstatistics.h"
#include "repair/repair_dm.h"
#include "system/ut02_periods.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orvel::repair {

namespace {

using invoicing::StatisticsTable;

// A month name without its accents and in capitals ("FÉVRIER" and "Fevrier" are "FEVRIER").
QString plainCapitals(const QString& name) {
    QString out;
    for (const QChar c : name.trimmed().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toUpper();
    return out;
}

// The calendar month a period's name names, in English or French, in mixed case or capitals,
// with or without accents; 0 for none.
int monthOfPeriodName(const QString& name) {
    if (const int month = monthNumberOfName(name.trimmed()))
        return month;
    const QString plain = plainCapitals(name);
    for (const QStringList* list : {&EnglishMonths(), &FrenchMonths()})
        for (qsizetype i = 0; i < list->size(); ++i)
            if (plainCapitals(list->at(i)) == plain)
                return static_cast<int>(i) + 1;
    return 0;
}

// The fiscal period of each calendar month: the first row of Periods naming it; 0 for none.
std::array<int, 13> periodsOfMonths(Connection& company) {
    std::array<int, 13> periods{};
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Period_no, Period_mth FROM Periods ORDER BY Period_no"));
    while (q.next()) {
        const int month = monthOfPeriodName(q.value(1).toString());
        if (month > 0 && periods[month] == 0)
            periods[month] = q.value(0).toInt();
    }
    return periods;
}

CurrencyRates companyRates(Connection& company) {
    std::array<double, 4> rate{1, 1, 1, 1};
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_curr1_rate, Ctrl_curr2_rate, Ctrl_curr3_rate, Ctrl_curr4_rate FROM ctrl"));
    if (q.next())
        for (int i = 0; i < 4; ++i) {
            const double r = q.value(i).toDouble();
            rate[i] = r > 0 ? r : 1.0;
        }
    return CurrencyRates::fromCompany(rate[0], rate[1], rate[2], rate[3]);
}

// The figures of one statistics row, bucket by bucket.
struct Row {
    StatisticsTable table;
    QVariantList key;
    std::array<Currency, 12> amount{};
    std::array<Currency, 12> cost{};
    std::array<double, 12> quantity{};
};

class Totals {
public:
    void add(const invoicing::StatisticsLine& line, int bucket) {
        for (StatisticsTable t : invoicing::allStatisticsTables()) {
            const QVariantList key = invoicing::statisticsRowKey(t, line);
            const QString text = invoicing::statisticsRowText(t, key);
            auto found = m_index.constFind(text);
            if (found == m_index.constEnd()) {
                found = m_index.insert(text, m_rows.size());
                m_rows.push_back({t, key});
            }
            Row& r = m_rows[*found];
            const invoicing::StatisticsLineFigures figures = invoicing::statisticsFiguresOf(t, line);
            r.amount[bucket - 1] += figures.amount;
            r.cost[bucket - 1] += figures.cost;
            r.quantity[bucket - 1] += line.quantity;
        }
    }
    const std::vector<Row>& rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
    QHash<QString, size_t> m_index;
};

// The insert of a rebuilt row: its key, the twelve buckets of amount, cost and quantity, and 0
// in every other numeric column (the last invoice's number and total, the buckets beyond 12);
// the last invoice's date stays empty.
QString insertOf(Connection& company, StatisticsTable table, int rowCount) {
    const invoicing::StatisticsTableLayout layout = invoicing::statisticsTableLayout(table);
    QStringList names = layout.keyColumns;
    QStringList values(layout.keyColumns.size(), QStringLiteral("?"));
    for (const char* figure : {"dols", "cost", "Qty"})
        for (int b = 1; b <= 12; ++b) {
            names << QStringLiteral("%1_%2%3").arg(layout.prefix, QLatin1String(figure)).arg(b);
            values << QStringLiteral("?");
        }
    for (const QString& c : invoicing::statisticsNumericColumns(company, layout.name))
        if (!names.contains(c, Qt::CaseInsensitive)) {
            names << c;
            values << QStringLiteral("0");
        }
    const QString tuple = QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList tuples(rowCount, tuple);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(layout.name, names.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", ")));
}

// Rows are written this many to a statement (under both engines' limits of bound values).
constexpr int RowsPerInsert = 100;

// The lines of one source (the archive or the current documents) counted by the rebuild.
struct Source {
    const char* header; // fahdra, fahdr
    const char* lines;  // fadeta, fadet
    const char* h;      // Fahdra, Fahdr
    const char* d;      // Fadeta, Fadet
    bool invoicesOnly;
};

QString selectOf(const Source& s, bool count) {
    const QString h = QLatin1String(s.h);
    const QString d = QLatin1String(s.d);
    const QString columns =
        count ? QStringLiteral("COUNT(*)")
              : QStringLiteral("h.%1_doc, h.%1_invoice, h.%1_date, h.%1_client, h.%1_slsm, "
                               "h.%1_store, d.%2_line_code, d.%2_item_code, d.%2_total, "
                               "d.%2_cost, d.%2_qty_ship, d.%2_core, d.%2_kit, c.Cli_currency")
                    .arg(h, d);
    QString sql = QStringLiteral("SELECT %1 FROM %2 h JOIN %3 d ON d.%4_doc = h.%5_doc AND "
                                 "d.%4_invoice = h.%5_invoice ")
                      .arg(columns, QLatin1String(s.header), QLatin1String(s.lines), d, h);
    if (!count)
        sql += QStringLiteral("LEFT JOIN cli c ON c.Cli_code = h.%1_client ").arg(h);
    sql += QStringLiteral("WHERE h.%1_date >= ?").arg(h);
    if (s.invoicesOnly)
        sql += QStringLiteral(" AND h.%1_doc = '1'").arg(h);
    return sql;
}

bool isSet(const QVariant& v) {
    return !v.isNull() && v.toBool();
}

} // namespace

StatisticsOutcome Trepair_dm::rebuildSalesStatistics(const QDate& firstDate) {
    QStringList targets;
    for (StatisticsTable t : invoicing::allStatisticsTables())
        targets << invoicing::statisticsTableLayout(t).name;
    Transaction held(m_company);
    holdTables(targets);
    // Every line since the date is read: the lines are hashed against their invoices and
    // clients whatever statistics the tables have (PostgreSQL, taking tables filled since their
    // last statistics for a few rows, looked up the invoice and the client of each line through
    // their indexes), and each insert of the rows is planned once.
    const SqlDialect& dialect = m_company.dialect();
    if (const QString plan = dialect.planWithoutStatistics(); !plan.isEmpty())
        m_company.exec(plan);
    static const Source sources[] = {{"fahdra", "fadeta", "Fahdra", "Fadeta", false},
                                     {"fahdr", "fadet", "Fahdr", "Fadet", true}};
    const std::array<int, 13> periodOfMonth = periodsOfMonths(m_company);
    const CurrencyRates rates = companyRates(m_company);

    int total = 0;
    for (const Source& s : sources)
        total += m_company.scalar(selectOf(s, true), {firstDate}).toInt();
    // Reading is half of the work, writing the other half.
    const int steps = 2 * total;

    StatisticsOutcome outcome;
    Totals totals;
    QSet<QString> withoutPeriod;
    int done = 0;
    for (const Source& s : sources) {
        QSqlQuery q = m_company.exec(selectOf(s, false), {firstDate});
        while (q.next()) {
            if (++done % 1024 == 0)
                report(done, steps);
            if (isSet(q.value(11)) || isSet(q.value(12)))
                continue;
            const QDate date = q.value(2).toDate();
            const int period = date.isValid() ? periodOfMonth[date.month()] : 0;
            if (period <= 0) {
                withoutPeriod.insert(QLatin1String(s.header) + QChar(0x1f) + q.value(0).toString() +
                                     QChar(0x1f) + q.value(1).toString());
                continue;
            }
            invoicing::StatisticsLine line;
            line.client = q.value(3).toString();
            line.salesrep = q.value(4).toString();
            line.store = q.value(5).toInt();
            if (line.store == 0)
                line.store = 1;
            line.lineCode = q.value(6).toString();
            line.itemCode = q.value(7).toString();
            line.net = Currency::fromVariant(q.value(8));
            // A client no longer on file: the amounts are taken as home currency.
            const int currency = q.value(13).isNull() ? 0 : q.value(13).toInt();
            line.converted = ConvertCurrency(rates, 0, currency, line.net);
            line.cost = Currency::fromVariant(q.value(9));
            line.quantity = q.value(10).toDouble();
            totals.add(line, invoicing::statisticsBucket(period));
            ++outcome.lines;
        }
    }
    outcome.invoicesWithoutPeriod = static_cast<int>(withoutPeriod.size());
    if (const QString joins = dialect.joinsAsConfigured(); !joins.isEmpty())
        m_company.exec(joins);

    const std::vector<Row>& rows = totals.rows();
    const double perRow = rows.empty() ? 0 : double(total) / double(rows.size());
    int written = 0;
    for (StatisticsTable t : invoicing::allStatisticsTables()) {
        m_company.truncateTable(invoicing::statisticsTableLayout(t).name);
        std::vector<const Row*> ofTable;
        for (const Row& r : rows)
            if (r.table == t)
                ofTable.push_back(&r);
        const QString fullInsert = insertOf(m_company, t, RowsPerInsert);
        for (size_t first = 0; first < ofTable.size(); first += RowsPerInsert) {
            const size_t count = std::min<size_t>(RowsPerInsert, ofTable.size() - first);
            QVariantList values;
            for (size_t k = first; k < first + count; ++k) {
                const Row& r = *ofTable[k];
                values << r.key;
                for (const Currency& a : r.amount)
                    values << QVariant::fromValue(a);
                for (const Currency& c : r.cost)
                    values << QVariant::fromValue(c);
                for (double qty : r.quantity)
                    values << std::round(qty * 1e6) / 1e6;
            }
            m_company.execPrepared(count == RowsPerInsert
                                       ? fullInsert
                                       : insertOf(m_company, t, static_cast<int>(count)),
                                   values);
            written += static_cast<int>(count);
            report(total + static_cast<int>(written * perRow), steps);
        }
    }
    held.commit();
    report(0, 0);
    return outcome;
}

} // namespace orvel::repair
