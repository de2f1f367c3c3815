#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "report/reportchoices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace orvel::ledger {

// A budget line: an account and its fourteen amounts (the fourteenth stands before period 1,
// as Glm_current14 does for the ledger). Amounts are signed like the ledger's: debit
// positive, credit negative.
struct BudgetLine {
    int account = 0;
    std::array<Currency, 14> periods{};
    Currency total() const;
};

// What the lines of a new budget start from: the chart's own budget, this year's or last
// year's period amounts (each raised by a percentage), a batch spread account by account, or
// nothing.
enum class BudgetBase { Budget, Current, LastYear, Batch, None };

// True for a debit-natured account type: its first letter, upper-cased, is A, E or D
// ("Asset", "Actif", "Expense", "Dépense").
bool isDebitNatured(const QString& type);

// The batch spread of `amount` over the periods from..to of a year of `periods` periods,
// negated for an account that is not debit-natured. Each period gets the amount divided by
// the number of periods, in cents; the last period of the range takes the remainder, so the
// periods add up to the amount. Nothing (nullopt) for a range that ends before it starts or
// leaves 1..periods.
std::optional<std::array<Currency, 14>> spreadBudget(Currency amount, int from, int to, int periods,
                                                     bool debitNatured);

// The stored name of the budget typed as `name`, found without regard to case as every
// budget lookup does; nothing when there is no such budget.
std::optional<QString> findBudget(Connection& company, const QString& name);
// Every budget's name, in stored order.
QStringList budgetNames(Connection& company);
// The lines of a budget (its stored name), in account order.
QList<BudgetLine> budgetLines(Connection& company, const QString& name);

// The budgets of a company (budgeth, budgetd) on a connection of the data module's own.
// Creating and deleting a budget each run in one transaction; a line is written alone.
class Tgl20_dm {
public:
    static constexpr const char* Option = "gl20";

    explicit Tgl20_dm(const QString& companyConnection);
    ~Tgl20_dm();

    Connection& connection() { return m_db; }
    // The company's number of periods (Ctrl_periods: 12 or 13).
    int periods();

    std::optional<QString> find(const QString& name) { return findBudget(m_db, name); }
    QStringList names() { return budgetNames(m_db); }
    // The accounts of the chart within the range, in account order.
    QList<int> accounts(const AccountRange& range);

    // Makes the budget `name` with one line per account of the range. Budget, Current and
    // LastYear copy Glm_budget1..13, Glm_current1..13 or Glm_ly1..13 raised by `percent` per
    // cent, in cents; None sets every period to 0; Batch makes only the budget, its lines
    // coming from allocate(). Period 14 starts at 0. One transaction: a failure leaves no
    // budget and no line. A budget of that name made meanwhile (by another workstation) is
    // refused with orvel::Error and nothing is made.
    void create(const QString& name, const AccountRange& range, BudgetBase base, double percent);

    QList<BudgetLine> lines(const QString& name) { return budgetLines(m_db, name); }
    std::optional<BudgetLine> line(const QString& name, int account);
    // Writes a line: the budget's line of that account when there is one, a new line
    // otherwise (a budget never holds two lines of one account). The budget is held first, so
    // two workstations saving one account write one line; a budget deleted meanwhile refuses
    // (orvel::Error) with nothing written.
    void saveLine(const QString& name, const BudgetLine& line);
    void deleteLine(const QString& name, int account);
    // Deletes the budget's lines and the budget, in one transaction.
    void remove(const QString& name);

    // The chart's facts about an account that the screen shows or the spread needs.
    struct AccountInfo {
        QString description;
        QString type;
        int currency = 0;
    };
    std::optional<AccountInfo> account(int account);

    // The lines of the open budget as the screen edits them: budgetd of that budget in
    // account order, the first line current. A budget without lines shows one new line
    // with every period at 0 and no account, which is never written.
    Dataset& lines() { return *m_lines; }
    const QString& openBudget() const { return m_open; }
    void openLines(const QString& name);
    // Closes the lines; a line in edit is dropped.
    void closeLines();
    // Writes the current line when it was changed; a line without an account is dropped.
    void writeLine();
    // Writes the current line, then makes the budget's line of `account` current, adding it
    // (every period 0) when the budget has none.
    void showAccount(int account);
    // Deletes the current line from the budget; the next line (else the last) becomes current.
    void deleteCurrentLine();

    enum class AllocateOutcome { Allocated, BadRange, NoAccount };
    // The batch spread for one account: its line (made when missing) gets the spread of
    // `amount` over from..to and 0 elsewhere, signed by the account's type.
    AllocateOutcome allocate(const QString& name, int account, Currency amount, int from, int to);

private:
    Connection m_db;
    std::unique_ptr<Dataset> m_lines;
    QString m_open;
};

} // namespace orvel::ledger
