#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "foundation/filterterm.h"
#include "report/reportchoices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace orvel::ledger {

// The account list's filter: the activity, a field of the fixed list (0 to 45 the columns
// Glm_account, Glm_description, Glm_type, Glm_summarize, Glm_current1..14, Glm_budget1..14,
// Glm_ly1..14; 46 to 48 the current, budget and last-year balances), an operator and the
// value typed. A blank value lists every account of the activity.
struct AccountFilter {
    enum class Activity { Active, Inactive, All };
    Activity activity = Activity::Active;
    int field = 0;
    FilterOperator op = FilterOperator::Equal;
    QString value;
};
constexpr int AccountFilterFields = 49;

// The ledger lines' filter: a field of the fixed list (period, journal, date, reference,
// amount), an operator and the value typed; a blank value shows every line of the account.
struct LineFilter {
    enum class Field { Period, Journal, Date, Reference, Amount };
    Field field = Field::Period;
    FilterOperator op = FilterOperator::Equal;
    QString value;
};

// A query of the inquiry ran, or was refused: the containing operator on a balance or a date,
// or a value that the column cannot hold (not a number, not a date). The screen shows its
// message line 0 for a refusal and leaves the grid empty.
enum class QueryOutcome { Shown, Refused };

// The series of the graph.
enum class ChartSeries { Current, Budget, LastYear };

// The inquiry's three totals of an account.
struct AccountTotals {
    Currency budget, current, lastYear;
};

// The account inquiry's data module: the chart of the chosen year with its filter, the
// ledger lines of the current account with theirs, the account's budgets, its totals and the
// series of the graph. Reads only. Every typed value is bound, never part of the statement;
// the columns come from the fixed lists.
class Tgl07_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl07";

    explicit Tgl07_dm(const QString& companyConnection, QObject* parent = nullptr);
    ~Tgl07_dm() override;

    // Opens the connection and reads ctrl; the current year is chosen. `homeCurrency` is
    // the name of the home currency (entry 0 of the currency names).
    void open(const QString& homeCurrency);
    void close();
    Connection& connection() { return m_connection; }

    int periods() const { return m_periods; }
    const std::array<QString, 4>& currencySigns() const { return m_signs; }
    const std::array<QString, 10>& paymentNames() const { return m_paymentNames; }
    QString currencyName(int currency) const;

    // The year read: the current one (nullopt) or a closed year's archives.
    void setYear(std::optional<int> year);
    const ReportYear& year() const { return m_year; }

    Dataset& accounts() { return *m_accounts; }
    Dataset& lines() { return *m_lines; }
    Dataset& budgets() { return *m_budgets; }

    // The account list of the year with the filter; the first account is current and its
    // lines and budgets are read.
    QueryOutcome queryAccounts(const AccountFilter& filter);
    // The ledger lines of the current account with the filter, sorted by period, journal,
    // date and reference; only the lines of the chosen year.
    QueryOutcome queryLines(const LineFilter& filter, const QString& dateFormat);
    // Reads the lines (without filter) and the budgets of the current account; the screen
    // calls it when the current account changes.
    void accountChanged();

    int currentAccount() const;
    // Budget, current and last-year totals of the current account: the opening column and
    // periods 1 to 12, and 13 with a 13-period year; a null column counts 0.
    AccountTotals totals() const;
    // The budget names of the current account, and the total of one (periods 1 to 12, and 13
    // with a 13-period year); 0 when it has none.
    QStringList budgetNames();
    Currency budgetTotal(const QString& name);
    // Periods 1 to 12 of a series of the current account, in the sign the graph draws:
    // assets, expenses and debit accounts as stored, the others negated.
    QList<Currency> series(ChartSeries series) const;

    // The derived fields of a ledger line: its description and its journal family ("1" for
    // 1, 12..15, "2" for 2, 22..25, "3", "4"; empty otherwise).
    static QString memoLine(const QString& desc, const QString& descDet,
                            const QString& accountDescription);
    static QString journalFamily(int journal);

private:
    void closeLines();

    Connection m_connection;
    std::unique_ptr<Dataset> m_accounts, m_lines, m_budgets;
    ReportYear m_year;
    YearSpan m_span;
    int m_periods = 12;
    std::array<QString, 4> m_signs;
    std::array<QString, 5> m_currencyNames;
    std::array<QString, 10> m_paymentNames;
};

} // namespace orvel::ledger
