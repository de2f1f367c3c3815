/*
 * Turns ledger columns into the amounts of a statement. Each company's chart, with the lines of a
 * named budget if there is one, is read into memory; compute() then takes the figure of each
 * account a field lists, converts it and adds it up over the companies. Detail fields feed running
 * totals that total fields print and clear, and type-23 fields feed the percentage bases. Fields
 * must therefore come in text order, since each one sees what those before it have added.
 */
#include "statements/statementcalc.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "ledger/tagutils.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace orvel::statements {

namespace fieldtype {

// compute() uses the slot() of each type accepted here as an array index without a check, so a
// type added here must be added to DetailTypes too; otherwise the index would be -1.
bool isDetail(int type) {
    return (type >= 1 && type <= 6) || (type >= 15 && type <= 18) || type == PreviousPeriod;
}

// Total types lie 6 above their detail type in the first group and 4 above it in the second: 9
// gives 3, 21 gives 17.
int detailOfTotal(int type) {
    if (type >= 7 && type <= 12)
        return type - 6;
    if (type >= 19 && type <= 22)
        return type - 4;
    if (type == TotalPreviousPeriod)
        return PreviousPeriod;
    return 0;
}

bool hasPercentage(int type) {
    return (type >= 1 && type <= 12) || (type >= 15 && type <= 22);
}

} // namespace fieldtype

namespace {

// The columns of one family for a run's period: the month column is the period's own (1 to
// 13), the opening column for 0 and for 14 or more; the year to date is the opening column
// plus the periods 1 to the period (the opening column alone for 0 and 14 or more).
Currency monthColumn(const std::array<Currency, 14>& family, int period) {
    return period >= 1 && period <= 13 ? family[static_cast<std::size_t>(period - 1)] : family[13];
}

// With an opening amount of 1000 and 100, 200 and 300 in periods 1 to 3, period 3 gives 1600.
Currency yearToDate(const std::array<Currency, 14>& family, int period) {
    Currency sum = family[13];
    if (period >= 1 && period <= 13)
        for (int p = 0; p < period; ++p)
            sum += family[static_cast<std::size_t>(p)];
    return sum;
}

// A named budget's line has no opening amount: its year to date is periods 1 to the period,
// 0 for 0 and for 14 or more.
Currency budgetLineToDate(const std::array<Currency, 14>& line, int period) {
    Currency sum;
    if (period >= 1 && period <= 13)
        for (int p = 0; p < period; ++p)
            sum += line[static_cast<std::size_t>(p)];
    return sum;
}

// CompanyFigures::read() finds the amounts by position, so the order of the families and of their
// 14 columns must match its offsets 2, 16 and 30.
const QString FamilyColumns = [] {
    QStringList columns;
    for (const char* family : {"Glm_current", "Glm_budget", "Glm_ly"})
        for (int p = 1; p <= 14; ++p)
            columns << QString::fromLatin1(family) + QString::number(p);
    return columns.join(QStringLiteral(", "));
}();

const QString BudgetColumns = [] {
    QStringList columns;
    for (int p = 1; p <= 14; ++p)
        columns << QStringLiteral("Budgetd_period") + QString::number(p);
    return columns.join(QStringLiteral(", "));
}();

// The position in this list is the slot in m_totals and m_bases. The first ten entries must stay
// equal to BaseTypes, in the same order, because compute() fills the bases by BaseTypes index and
// base() reads them by slot.
constexpr std::array<int, 11> DetailTypes{1, 2, 3, 4, 5, 6, 15, 16, 17, 18, 24};
// The types whose amounts a type-23 field adds to the percentage bases.
constexpr std::array<int, 10> BaseTypes{1, 2, 3, 4, 5, 6, 15, 16, 17, 18};

} // namespace

CompanyFigures CompanyFigures::read(Connection& company, const QString& chartTable,
                                    const QString& budgetName) {
    // A table name cannot be bound as a parameter, so it becomes part of the SQL text and is
    // checked before a query is sent.
    if (!isSafeIdentifier(chartTable))
        throw Error(QStringLiteral("Invalid table name \"%1\".").arg(chartTable));
    CompanyFigures figures;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Glm_account, Glm_currency, %1 FROM %2 "
                                              "ORDER BY Glm_account")
                                   .arg(FamilyColumns, chartTable));
    while (q.next()) {
        ChartAccount a;
        a.account = q.value(0).toInt();
        a.currency = q.value(1).toInt();
        for (std::size_t p = 0; p < 14; ++p) {
            a.current[p] = Currency::fromVariant(q.value(2 + static_cast<int>(p)));
            a.budget[p] = Currency::fromVariant(q.value(16 + static_cast<int>(p)));
            a.lastYear[p] = Currency::fromVariant(q.value(30 + static_cast<int>(p)));
        }
        figures.addAccount(a);
    }
    if (!budgetName.isEmpty()) {
        QSqlQuery b = company.exec(QStringLiteral("SELECT Budgetd_account, %1 FROM budgetd WHERE "
                                                  "Budgetd_name = ?")
                                       .arg(BudgetColumns),
                                   {budgetName});
        while (b.next()) {
            const int account = b.value(0).toInt();
            if (figures.m_budget.contains(account))
                continue; // the first line of an account is the budget's
            std::array<Currency, 14> periods{};
            for (std::size_t p = 0; p < 14; ++p)
                periods[p] = Currency::fromVariant(b.value(1 + static_cast<int>(p)));
            figures.m_budget.insert(account, periods);
        }
    }
    return figures;
}

// m_chart keeps the rows as they came, m_index gives the position of an account's row and
// m_numbers holds the numbers in ascending order; the three must grow together.
void CompanyFigures::addAccount(const ChartAccount& account) {
    // The chart is read in ascending order; an account met twice keeps its first row.
    if (m_index.contains(account.account))
        return;
    m_index.insert(account.account, static_cast<int>(m_chart.size()));
    m_chart.push_back(account);
    // Rows in ascending order go to the end without a search. A late one is put in its place, 1500
    // between 1000 and 2000; lower_bound relies on the list being sorted already.
    if (!m_numbers.isEmpty() && m_numbers.last() > account.account) {
        m_numbers.insert(std::lower_bound(m_numbers.begin(), m_numbers.end(), account.account),
                         account.account);
    } else {
        m_numbers << account.account;
    }
}

void CompanyFigures::setBudgetLine(int account, const std::array<Currency, 14>& periods) {
    m_budget.insert(account, periods);
}

// The pointer leads into m_chart, whose rows can move when addAccount() makes it grow.
const ChartAccount* CompanyFigures::find(int account) const {
    const auto it = m_index.constFind(account);
    return it == m_index.constEnd() ? nullptr : &m_chart[static_cast<std::size_t>(*it)];
}

const std::array<Currency, 14>* CompanyFigures::budgetLine(int account) const {
    const auto it = m_budget.constFind(account);
    return it == m_budget.constEnd() ? nullptr : &*it;
}

// An empty result means that the account takes no part, while 0 is an amount like another;
// compute() skips the former.
std::optional<Currency> accountAmount(const ChartAccount& a,
                                      const std::array<Currency, 14>* budgetLine, int type,
                                      const CalcSettings& s) {
    const int p = s.period;
    // The budget of the account: the named budget's line when a budget is named.
    auto budgetMonth = [&]() -> std::optional<Currency> {
        if (!s.namedBudget)
            return monthColumn(a.budget, p);
        if (!budgetLine)
            return std::nullopt;
        return monthColumn(*budgetLine, p);
    };
    // Unlike in budgetMonth, a missing line counts as 0 here, so type 16 still brings in the
    // account's current figures where type 15 drops the account.
    auto budgetToDate = [&]() -> Currency {
        if (!s.namedBudget)
            return yearToDate(a.budget, p);
        return budgetLine ? budgetLineToDate(*budgetLine, p) : Currency();
    };
    switch (type) {
    case 1:
        return budgetMonth();
    case 2:
        return budgetToDate();
    case 3:
        return monthColumn(a.current, p);
    case 4:
        return yearToDate(a.current, p);
    case 5:
        return monthColumn(a.lastYear, p);
    case 6:
        return yearToDate(a.lastYear, p);
    case 15: {
        const std::optional<Currency> budget = budgetMonth();
        if (!budget)
            return std::nullopt;
        return monthColumn(a.current, p) - *budget;
    }
    case 16:
        return yearToDate(a.current, p) - budgetToDate();
    case 17:
        return monthColumn(a.current, p) - monthColumn(a.lastYear, p);
    case 18:
        return yearToDate(a.current, p) - yearToDate(a.lastYear, p);
    case fieldtype::PreviousPeriod:
        // Before period 1 comes period 12 of last year. Period 3 reads current[1], the second
        // period, and 13 reads current[11]; period 0 is treated like 1.
        if (p <= 1)
            return a.lastYear[11];
        if (p <= 13)
            return a.current[static_cast<std::size_t>(p - 2)];
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

int StatementCalculator::slot(int detailType) {
    for (std::size_t i = 0; i < DetailTypes.size(); ++i)
        if (DetailTypes[i] == detailType)
            return static_cast<int>(i);
    return -1;
}

Currency StatementCalculator::converted(const ChartAccount& account, Currency amount) const {
    if (m_settings.conversion == 0)
        return amount;
    return ConvertCurrencyRounded(m_settings.rates, m_settings.conversion, account.currency,
                                  amount);
}

Currency StatementCalculator::runningTotal(int detailType, int level) const {
    const int i = slot(detailType);
    if (i < 0 || level < 1 || level > 6)
        return {};
    return m_totals[static_cast<std::size_t>(i)][static_cast<std::size_t>(level - 1)];
}

Currency StatementCalculator::base(int detailType) const {
    const int i = slot(detailType);
    return i < 0 ? Currency() : m_bases[static_cast<std::size_t>(i)];
}

StatementCalculator::Result
StatementCalculator::compute(const ledger::FieldDefinition& field,
                             const std::vector<const CompanyFigures*>& companies) {
    Result r;
    // Level 0 is stored as 1; the running totals hold six levels, so 7 to 9 count as 6.
    r.level = field.totalLevel <= 0 ? 1 : field.totalLevel;
    // r.level keeps the stored value for the caller, and the clamped one indexes the totals: a
    // total of level 8 takes and clears level 6 but reports 8.
    const int level = std::min(r.level, 6);
    const int type = ledger::tags::fieldTypeNumber(field.fieldType);

    // A zero base gives 0 and avoids the division. Signs are dropped on both sides: -50 against a
    // base of 200 gives 25.
    auto percentageOf = [this](Currency amount, int detailType) {
        const Currency b = base(detailType);
        if (b.isZero())
            return 0.0;
        return std::fabs(amount.toDouble()) / std::fabs(b.toDouble()) * 100.0;
    };

    if (fieldtype::isDetail(type) || type == fieldtype::Percentage) {
        for (const CompanyFigures* company : companies) {
            // The list is resolved against each company's own accounts, so one range can take in
            // different accounts in each company.
            const QList<int> accounts =
                ledger::tags::accountListAccounts(field.accountList, company->accounts());
            for (int number : accounts) {
                const ChartAccount* account = company->find(number);
                if (!account)
                    continue;
                const auto* line = company->budgetLine(number);
                if (type == fieldtype::Percentage) {
                    // One account feeds all ten bases, each with its own figure. These sums are
                    // converted but not rounded, and the field's own amount stays 0.
                    for (std::size_t i = 0; i < BaseTypes.size(); ++i)
                        if (const auto v = accountAmount(*account, line, BaseTypes[i], m_settings))
                            m_bases[i] += converted(*account, *v);
                    continue;
                }
                if (const auto v = accountAmount(*account, line, type, m_settings))
                    r.amount += converted(*account, *v);
            }
        }
        if (type == fieldtype::Percentage)
            return r;
        if (!companies.empty()) {
            // What a field prints is what it adds to the totals: one rounding, halves away
            // from zero, to whole units or to cents.
            r.amount = r.amount.rounded(m_settings.fractions ? 2 : 0, Rounding::HalfAwayFromZero);
            auto& totals = m_totals[static_cast<std::size_t>(slot(type))];
            // All six levels receive the amount whatever the field's own level, since each total
            // later clears just its own level and those below.
            for (Currency& t : totals)
                t += r.amount;
        }
        if (fieldtype::hasPercentage(type))
            r.percentage = percentageOf(r.amount, type);
        return r;
    }

    const int detail = fieldtype::detailOfTotal(type);
    if (detail == 0)
        return r; // texts (13, 14) and unknown types add nothing
    // No company is read here: the running total already holds the rounded details of all the
    // companies.
    auto& totals = m_totals[static_cast<std::size_t>(slot(detail))];
    r.amount = totals[static_cast<std::size_t>(level - 1)];
    if (fieldtype::hasPercentage(type))
        r.percentage = percentageOf(r.amount, detail);
    // Levels up to this one start again and higher ones go on adding. If two level 1 totals print
    // 100 and 40, a level 2 total after them prints 140 and clears levels 1 and 2.
    for (int l = 0; l < level; ++l)
        totals[static_cast<std::size_t>(l)] = Currency();
    return r;
}

} // namespace orvel::statements
