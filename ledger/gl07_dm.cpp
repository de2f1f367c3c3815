/*
 * Reads a company's accounts, the ledger lines of the current account and its budgets for the
 * inquiry screen, through three read-only datasets on one connection. open loads the names, signs
 * and period count from ctrl, then queryAccounts runs the account query and, through
 * accountChanged, the two dependent ones. The lines, budgets, totals and graph series all follow
 * the record on which the account dataset stands. A change of year closes the datasets, so
 * queryAccounts has to run again before there is anything to show.
 */
#include "ledger/gl07_dm.h"

#include "foundation/dates.h"
#include "foundation/filterterm.h"
#include "platform/error.h"

#include <QSqlQuery>

namespace orvel::ledger {

namespace {

// The fourteen columns of a block of glm ("Glm_current", "Glm_budget", "Glm_ly").
QStringList blockColumns(const QString& block) {
    QStringList c;
    for (int p = 1; p <= 14; ++p)
        c << block + QString::number(p);
    return c;
}

// The order is a contract: queryAccounts computes an index into this list from the filter's field
// number, and series uses the ChartSeries value as the index.
const QStringList& balanceBlocks() {
    static const QStringList b{QStringLiteral("Glm_current"), QStringLiteral("Glm_budget"),
                               QStringLiteral("Glm_ly")};
    return b;
}

// A column that the dataset lacks counts as zero, just like a null one, so callers can add up
// without testing.
Currency moneyOf(const Dataset& d, const QString& column) {
    const Field* f = d.findField(column);
    return f && !f->isNull() ? f->asCurrency() : Currency();
}

} // namespace

Tgl07_dm::Tgl07_dm(const QString& companyConnection, QObject* parent)
    : QObject(parent), m_connection(companyConnection),
      m_accounts(std::make_unique<Dataset>(m_connection)),
      m_lines(std::make_unique<Dataset>(m_connection)),
      m_budgets(std::make_unique<Dataset>(m_connection)) {
    for (Dataset* d : {m_accounts.get(), m_lines.get(), m_budgets.get()})
        d->setReadOnly(true);
    m_accounts->declareField(QStringLiteral("Glm_inactive"), FieldType::Bool);
    m_accounts->declareField(QStringLiteral("Glm_stamp"), FieldType::Date);
    m_accounts->declareField(QStringLiteral("GlmTotal"), FieldType::Money);
    m_accounts->addCalculatedField(QStringLiteral("curr_name"), FieldType::String);
    // Runs for account rows and turns the stored currency number into a name; a number outside 0
    // to 4 gives an empty name.
    m_accounts->OnCalcFields = [this](Dataset& d) {
        d.field(QStringLiteral("curr_name"))
            .setValue(currencyName(d.field(QStringLiteral("Glm_currency")).asInteger()));
    };
    m_lines->declareField(QStringLiteral("Gla_date"), FieldType::Date);
    m_lines->declareField(QStringLiteral("Gla_TaxPayment"), FieldType::Bool);
    m_lines->addCalculatedField(QStringLiteral("Gla_Memo1Line"), FieldType::String);
    m_lines->addCalculatedField(QStringLiteral("type"), FieldType::String);
    // The description of a line is compared with that of the current account, so the lines must be
    // read while their own account is the current record.
    m_lines->OnCalcFields = [this](Dataset& d) {
        const QString account =
            m_accounts->active() && !m_accounts->isEmpty()
                ? m_accounts->field(QStringLiteral("Glm_description")).asString()
                : QString();
        d.field(QStringLiteral("Gla_Memo1Line"))
            .setValue(memoLine(d.field(QStringLiteral("Gla_desc")).asString(),
                               d.field(QStringLiteral("Gla_desc_det")).asString(), account));
        d.field(QStringLiteral("type"))
            .setValue(journalFamily(d.field(QStringLiteral("Gla_jrnl")).asInteger()));
    };
}

Tgl07_dm::~Tgl07_dm() = default;

void Tgl07_dm::open(const QString& homeCurrency) {
    if (!m_connection.isOpen())
        m_connection.open();
    // Only the first record is used. The columns are read by position: 0 is the period count, 1 to
    // 4 the currency names, 5 to 8 the signs and 9 to 18 the payment names.
    QSqlQuery q = m_connection.exec(QStringLiteral(
        "SELECT Ctrl_periods, Ctrl_curr1_name, Ctrl_curr2_name, Ctrl_curr3_name, Ctrl_curr4_name, "
        "Ctrl_curr1_sign, Ctrl_curr2_sign, Ctrl_curr3_sign, Ctrl_curr4_sign, Ctrl_pmt_name1, "
        "Ctrl_pmt_name2, Ctrl_pmt_name3, Ctrl_pmt_name4, Ctrl_pmt_name5, Ctrl_pmt_name6, "
        "Ctrl_pmt_name7, Ctrl_pmt_name8, Ctrl_pmt_name9, Ctrl_pmt_name10 FROM ctrl "
        "ORDER BY Ctrl_record_no"));
    m_currencyNames[0] = homeCurrency;
    if (q.next()) {
        // Any stored value other than 13, null included, means a year of 12 periods.
        m_periods = q.value(0).toInt() == 13 ? 13 : 12;
        for (int i = 0; i < 4; ++i) {
            // The names move up by one because entry 0 is the home currency; the signs have no
            // such entry and start at 0.
            m_currencyNames[std::size_t(i + 1)] = q.value(1 + i).toString().trimmed();
            m_signs[std::size_t(i)] = q.value(5 + i).toString();
        }
        for (int i = 0; i < 10; ++i)
            m_paymentNames[std::size_t(i)] = q.value(9 + i).toString().trimmed();
    }
    setYear(std::nullopt);
}

void Tgl07_dm::close() {
    closeLines();
    m_accounts->close();
    m_connection.close();
}

QString Tgl07_dm::currencyName(int currency) const {
    return currency >= 0 && currency <= 4 ? m_currencyNames[std::size_t(currency)] : QString();
}

// Only records the choice and closes what was read from the former year. The span of dates is not
// refreshed until queryAccounts runs.
void Tgl07_dm::setYear(std::optional<int> year) {
    closeLines();
    m_accounts->close();
    m_year.archived = year;
}

void Tgl07_dm::closeLines() {
    m_lines->close();
    m_budgets->close();
}

// Everything is closed before the filter is examined, so a refusal leaves no accounts, lines or
// budgets of the previous query behind.
QueryOutcome Tgl07_dm::queryAccounts(const AccountFilter& filter) {
    closeLines();
    m_accounts->close();
    // Kept in a member because queryLines needs the same span each time the lines are read for
    // this list.
    m_span = readYearSpan(m_connection, m_year);
    SqlConditions c;
    if (filter.activity == AccountFilter::Activity::Active)
        c.add(QStringLiteral("NOT Glm_inactive = 1"));
    else if (filter.activity == AccountFilter::Activity::Inactive)
        c.add(QStringLiteral("Glm_inactive = 1"));
    if (!filter.value.trimmed().isEmpty()) {
        // Protects the index arithmetic below. A blank value skips this test, so the field number
        // then does not matter.
        if (filter.field < 0 || filter.field >= AccountFilterFields)
            return QueryOutcome::Refused;
        QString column;
        ValueKind kind = ValueKind::Money;
        if (filter.field >= 46) {
            if (filter.op == FilterOperator::Containing)
                return QueryOutcome::Refused;
            // A balance is compared as the sum of its fourteen columns: field 47 gives index 1 and
            // so (Glm_budget1+...+Glm_budget14).
            column = QLatin1Char('(') + blockColumns(balanceBlocks()[filter.field - 46]).join('+') +
                     QLatin1Char(')');
        } else if (filter.field < 4) {
            static const char* const names[] = {"Glm_account", "Glm_description", "Glm_type",
                                                "Glm_summarize"};
            column = QLatin1String(names[filter.field]);
            kind = filter.field == 0 ? ValueKind::Integer : ValueKind::Text;
        } else {
            const int i = filter.field - 4;
            // The quotient picks the block and the remainder the column. Field 18 gives i = 14,
            // block 1, remainder 0, hence Glm_budget1; field 45 gives i = 41, block 2, remainder
            // 13, hence Glm_ly14.
            column = balanceBlocks()[i / 14] + QString::number(i % 14 + 1);
        }
        const auto term = filterTerm(column, kind, filter.op, filter.value, QString());
        if (!term)
            return QueryOutcome::Refused;
        c.add(term->first, term->second);
    }
    m_accounts->setQuery(QStringLiteral("SELECT *, %1 AS GlmTotal FROM %2%3 ORDER BY Glm_account")
                             .arg(blockColumns(balanceBlocks()[0]).join(QStringLiteral(" + ")),
                                  m_year.table(QStringLiteral("glm")), c.where()),
                         c.params);
    m_accounts->open();
    accountChanged();
    return QueryOutcome::Shown;
}

// Returns -1 when there is no current record; totals, series and the screen use a negative result
// as their test for that.
int Tgl07_dm::currentAccount() const {
    return m_accounts->active() && !m_accounts->isEmpty()
               ? m_accounts->field(QStringLiteral("Glm_account")).asInteger()
               : -1;
}

// The line filter is dropped here, so moving to another account starts again with all its lines of
// the year.
void Tgl07_dm::accountChanged() {
    queryLines(LineFilter{}, QString());
    m_budgets->close();
    m_budgets->setQuery(QStringLiteral("SELECT * FROM budgetd WHERE Budgetd_account = ? "
                                       "ORDER BY Budgetd_name"),
                        {currentAccount()});
    m_budgets->open();
}

QueryOutcome Tgl07_dm::queryLines(const LineFilter& filter, const QString& dateFormat) {
    // Closing first keeps a refused filter from leaving the former lines on display.
    m_lines->close();
    SqlConditions c;
    c.add(QStringLiteral("Gla_accnt = ?"), {currentAccount()});
    c.addYear(QStringLiteral("Gla_date"), m_span, m_year);
    if (!filter.value.trimmed().isEmpty()) {
        // Both arrays are indexed by the value of LineFilter::Field and must keep the order of
        // that enumeration.
        static const char* const columns[] = {"Gla_period", "Gla_jrnl", "Gla_date", "Gla_reference",
                                              "Gla_amount"};
        static const ValueKind kinds[] = {ValueKind::Integer, ValueKind::Integer, ValueKind::Date,
                                          ValueKind::Text, ValueKind::Money};
        const int f = int(filter.field);
        const auto term =
            filterTerm(QLatin1String(columns[f]), kinds[f], filter.op, filter.value, dateFormat);
        if (!term)
            return QueryOutcome::Refused;
        c.add(term->first, term->second);
    }
    m_lines->setQuery(QStringLiteral("SELECT * FROM %1%2 ORDER BY Gla_period, Gla_jrnl, "
                                     "Gla_date, Gla_reference, Gla_seq")
                          .arg(m_year.table(QStringLiteral("gla")), c.where()),
                      c.params);
    m_lines->open();
    return QueryOutcome::Shown;
}

AccountTotals Tgl07_dm::totals() const {
    AccountTotals t;
    if (currentAccount() < 0)
        return t;
    for (int p = 1; p <= 14; ++p) {
        // Column 14 is the opening balance and always counts, so only column 13 is left out in a
        // 12-period year.
        if (p == 13 && m_periods != 13)
            continue;
        t.budget += moneyOf(*m_accounts, QStringLiteral("Glm_budget%1").arg(p));
        t.current += moneyOf(*m_accounts, QStringLiteral("Glm_current%1").arg(p));
        t.lastYear += moneyOf(*m_accounts, QStringLiteral("Glm_ly%1").arg(p));
    }
    return t;
}

QStringList Tgl07_dm::budgetNames() {
    QStringList names;
    if (!m_budgets->active())
        return names;
    for (int r = 0; r < m_budgets->recordCount(); ++r)
        names << m_budgets->valueAt(r, m_budgets->field(QStringLiteral("Budgetd_name")).index())
                     .toString();
    return names;
}

Currency Tgl07_dm::budgetTotal(const QString& name) {
    // Besides finding the budget, locate makes it the current record, and the screen reads the
    // period columns from that record afterwards.
    if (!m_budgets->active() || !m_budgets->locate(QStringLiteral("Budgetd_name"), QVariant(name)))
        return {};
    Currency total;
    for (int p = 1; p <= m_periods; ++p)
        total += moneyOf(*m_budgets, QStringLiteral("Budgetd_period%1").arg(p));
    return total;
}

QList<Currency> Tgl07_dm::series(ChartSeries series) const {
    QList<Currency> out;
    if (currentAccount() < 0)
        return out;
    // Only the first letter counts, in either case. With type "L" a stored -500 is drawn as 500; a
    // blank type is negated too.
    const QString type = m_accounts->field(QStringLiteral("Glm_type")).asString().trimmed();
    const QChar first = type.isEmpty() ? QChar() : type.at(0).toUpper();
    const bool asStored = first == 'A' || first == 'E' || first == 'D';
    for (int p = 1; p <= 12; ++p) {
        const Currency v = moneyOf(*m_accounts, balanceBlocks()[int(series)] + QString::number(p));
        out << (asStored ? v : -v);
    }
    return out;
}

QString Tgl07_dm::memoLine(const QString& desc, const QString& descDet,
                           const QString& accountDescription) {
    // The detail text wins only when it says something that the account's own description does
    // not; otherwise the general text is shown.
    return !descDet.trimmed().isEmpty() && descDet != accountDescription ? descDet : desc;
}

QString Tgl07_dm::journalFamily(int journal) {
    // For family 3 the test accepts 3 and 32 to 35, so journal 33 gives "3" while 31 and 36 give
    // an empty text.
    for (int family = 1; family <= 4; ++family)
        if (journal == family || (journal >= 10 * family + 2 && journal <= 10 * family + 5))
            return QString::number(family);
    return {};
}

} // namespace orvel::ledger
