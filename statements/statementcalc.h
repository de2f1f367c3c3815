#pragma once

#include "foundation/money.h"
#include "ledger/glfs_dm.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::statements {

// The amounts of a financial statement: what each field of a layout adds up from the charts
// of accounts (and named budgets) of the companies merged, the running totals of six levels
// the total fields print, and the percentage bases.

// The field types of a layout, by their number (the first two characters of the stored type).
namespace fieldtype {
constexpr int PresentationDate = 13;
constexpr int Period = 14;
constexpr int Percentage = 23;
constexpr int PreviousPeriod = 24;
constexpr int TotalPreviousPeriod = 25;
// True for the types that add the figures of their own accounts (01-06, 15-18, 24).
bool isDetail(int type);
// The detail type a total type prints the running total of (07 <- 01 ... 25 <- 24); 0 for a
// type that is not a total.
int detailOfTotal(int type);
// True for the types whose amount may carry a percentage (01-12, 15-22).
bool hasPercentage(int type);
} // namespace fieldtype

// One account of a chart: its currency and its three families of columns, each of 14 (the
// periods 1 to 13, then the opening column).
struct ChartAccount {
    int account = 0;
    int currency = 0; // 0 home, 1 to 4
    std::array<Currency, 14> current{};
    std::array<Currency, 14> budget{};
    std::array<Currency, 14> lastYear{};
};

// A company's figures for one run: its chart of accounts of the chosen year (glm or a yearly
// copy), ascending, and the lines of the named budget (none when no budget is named).
class CompanyFigures {
public:
    // chartTable: "glm" or a yearly copy ("Glm2025"); budgetName empty for the chart's own
    // budget columns. Throws orvel::Error when a table cannot be read.
    static CompanyFigures read(Connection& company, const QString& chartTable,
                               const QString& budgetName);
    // A chart made in memory (tests, benchmarks).
    void addAccount(const ChartAccount& account);
    void setBudgetLine(int account, const std::array<Currency, 14>& periods);

    const ChartAccount* find(int account) const;
    const std::array<Currency, 14>* budgetLine(int account) const;
    // Account numbers, ascending (the range walk).
    const QList<int>& accounts() const { return m_numbers; }

private:
    std::vector<ChartAccount> m_chart;
    QList<int> m_numbers;
    QHash<int, int> m_index;
    QHash<int, std::array<Currency, 14>> m_budget;
};

// The choices a run computes with.
struct CalcSettings {
    int period = 1;
    bool namedBudget = false; // a budget is named: its lines replace the chart's budget columns
    int conversion = 0;       // 0 no conversion, 1 home, 2 to 5 the currencies 1 to 4
    bool fractions = false;   // totals kept to cents; otherwise to whole units
    CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);
};

// The amount of one account for a detail type at the run's period; nothing when the type adds
// nothing for it (a named budget without a line for types 01 and 15, period 14 for type 24).
// Not converted.
std::optional<Currency> accountAmount(const ChartAccount& account,
                                      const std::array<Currency, 14>* budgetLine, int type,
                                      const CalcSettings& settings);

// The computation of a run: fields are given in the order of their tags in the text. Running
// totals and percentage bases live as long as the calculator.
class StatementCalculator {
public:
    explicit StatementCalculator(CalcSettings settings) : m_settings(settings) {}

    struct Result {
        Currency amount;                  // Glfstag_amount: signed as the ledger keeps it
        std::optional<double> percentage; // unrounded; none for types without one
        int level = 1;                    // the total level as stored (0 becomes 1)
    };
    // The field over the companies (in list order). Detail types and type 23 read every
    // company; a total type takes its running total once. Types 13 and 14 give 0.
    Result compute(const ledger::FieldDefinition& field,
                   const std::vector<const CompanyFigures*>& companies);

    Currency runningTotal(int detailType, int level) const;
    Currency base(int detailType) const;

private:
    static int slot(int detailType);
    Currency converted(const ChartAccount& account, Currency amount) const;
    const CalcSettings m_settings;
    // Eleven detail types (01-06, 15-18, 24) by six levels.
    std::array<std::array<Currency, 6>, 11> m_totals{};
    std::array<Currency, 11> m_bases{};
};

} // namespace orvel::statements
