#pragma once

#include "foundation/distribution.h"

#include <QString>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The distribution grid of the module posting screens (sales and adjustments, purchases): a
// fixed number of rows, each an account, its description and a debit or a credit, under the
// titles "Account", "Description", "Debit", "Credit". The grid keeps the rows (more than it shows
// when a document has rows the screen never shows). A typed account is looked up: an unknown or
// inactive one is refused, told and cleared; a known one gives the row its description and the
// focus moves to its debit. A debit other than 0 clears the row's credit and the reverse; the
// screen may refuse an amount (refuseAmount), which puts the cell back to 0. The totals follow
// every change (totalsChanged).
class DistributionGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { AccountColumn = 0, DescriptionColumn = 1, DebitColumn = 2, CreditColumn = 3 };

    // `rows` rows kept, the first `shown` of them on screen.
    DistributionGrid(int rows, int shown, QWidget* parent = nullptr);

    // An account of the chart: its description and whether it is inactive.
    struct Account {
        QString description;
        bool inactive = false;
    };
    // The chart's account, nothing when the chart does not hold it.
    std::function<std::optional<Account>(int account)> lookupAccount;
    // The text refusing an amount typed in a row's debit or credit column (empty: accepted).
    std::function<QString(int row, int column, Currency amount)> refuseAmount;
    // Tells a refusal (an information box).
    std::function<void(const QString&)> refuse;
    QString unknownAccountText;
    QString inactiveAccountText;

    // Starts the rows afresh: the accounts given (0: none) with their descriptions, no amounts;
    // the current cell is the account of the first row without one.
    void setAccounts(const std::vector<int>& accounts);
    const std::vector<DistributionRow>& rows() const { return m_rows; }
    Currency totalDebit() const;
    Currency totalCredit() const;
    // Types a row as the user would: account, debit and credit (text), each with its rules.
    void typeRow(int row, int account, const QString& debit, const QString& credit);
    // Puts amounts on a row as the screen computes them (no refusal asked), rounded to cents.
    void setAmounts(int row, Currency debit, Currency credit);
    // The account pick list for a row; false when nothing was taken.
    bool pickAccountFor(int row);

signals:
    void totalsChanged();

private:
    void cellEdited(int row, int column);
    bool setAccount(int row, int account);
    void showRow(int row);

    std::vector<DistributionRow> m_rows;
};

} // namespace orvel
