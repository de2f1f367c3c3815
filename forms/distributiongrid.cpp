/*
 * Keeps the rows of an account distribution in m_rows and draws the table from them, so a cell's
 * text is input only until it has been read. An edit reaches cellEdited, which changes the kept
 * row under the account and amount rules, redraws it through showRow and then announces the
 * totals. Starting accounts, computed amounts and picked accounts enter by their own methods and
 * skip some of those rules. The callbacks are plain members that the owner sets before it fills or
 * edits the grid.
 */
#include "forms/distributiongrid.h"

#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace orvel {

// `shown` must not exceed `rows`: showRow indexes m_rows by table row without a check.
DistributionGrid::DistributionGrid(int rows, int shown, QWidget* parent)
    : QTableWidget(shown, 4, parent), m_rows(size_t(rows)) {
    setHorizontalHeaderLabels({QStringLiteral("Account"), QStringLiteral("Description"),
                               QStringLiteral("Debit"), QStringLiteral("Credit")});
    horizontalHeader()->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(22);
    setMinimumHeight(22 * shown + 30);
    for (int row = 0; row < shown; ++row)
        showRow(row);
    connect(this, &QTableWidget::cellChanged, this, &DistributionGrid::cellEdited);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == AccountColumn)
            pickAccountFor(row);
    });
}

void DistributionGrid::setAccounts(const std::vector<int>& accounts) {
    // Runs over the kept rows, not just the shown ones, so no amount of an earlier document stays
    // in a hidden row and in the totals.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        DistributionRow& row = m_rows[i];
        row = DistributionRow();
        row.account = i < accounts.size() ? accounts[i] : 0;
        if (row.account != 0 && lookupAccount) {
            const std::optional<Account> account = lookupAccount(row.account);
            // Starting accounts are not refused as in setAccount: an unknown number stays with an
            // empty description, and the inactive flag is not looked at.
            row.description = account ? account->description : QString();
        }
    }
    for (int row = 0; row < rowCount(); ++row)
        showRow(row);
    emit totalsChanged();
    // Stays at the first row when the shown rows all have an account.
    int current = 0;
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[size_t(i)].account == 0) {
            current = i;
            break;
        }
    setCurrentCell(current, AccountColumn);
}

Currency DistributionGrid::totalDebit() const {
    Currency total;
    for (const DistributionRow& row : m_rows)
        total += row.debit;
    return total;
}

Currency DistributionGrid::totalCredit() const {
    Currency total;
    for (const DistributionRow& row : m_rows)
        total += row.credit;
    return total;
}

void DistributionGrid::showRow(int row) {
    // setItem would emit cellChanged and run cellEdited again. The block also silences
    // totalsChanged, so callers emit that after showRow has returned.
    const QSignalBlocker block(this);
    const DistributionRow& line = m_rows[size_t(row)];
    auto set = [&](int column, const QString& text, bool editable) {
        auto* cell = new QTableWidgetItem(text);
        if (!editable)
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        if (column != DescriptionColumn)
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the new item and deletes the one it replaces; no item pointer of this row
        // may be kept across showRow.
        setItem(row, column, cell);
    };
    set(AccountColumn, line.account == 0 ? QString() : QString::number(line.account), true);
    set(DescriptionColumn, line.description, false);
    set(DebitColumn, line.debit.toString(2), true);
    set(CreditColumn, line.credit.toString(2), true);
}

bool DistributionGrid::setAccount(int row, int account) {
    DistributionRow& line = m_rows[size_t(row)];
    // Cleared before the lookup, so a refusal leaves the row without an account. The amounts stay,
    // and on success drawing the row is left to the caller.
    line.account = 0;
    line.description.clear();
    if (account == 0)
        return true;
    const std::optional<Account> found = lookupAccount ? lookupAccount(account) : std::nullopt;
    if (!found || found->inactive) {
        showRow(row);
        if (refuse)
            refuse(found ? inactiveAccountText : unknownAccountText);
        return false;
    }
    line.account = account;
    line.description = found->description;
    return true;
}

void DistributionGrid::cellEdited(int row, int column) {
    if (row < 0 || row >= rowCount())
        return;
    DistributionRow& line = m_rows[size_t(row)];
    const QString text = item(row, column) ? item(row, column)->text() : QString();
    if (column == AccountColumn) {
        // Text that is no whole number becomes 0, which empties the account without a refusal and
        // still moves on to the debit.
        if (setAccount(row, text.trimmed().toInt()))
            setCurrentCell(row, DebitColumn);
    } else if (column == DebitColumn || column == CreditColumn) {
        const Currency amount = typedAmount(text);
        // Asked before the row changes, so the screen still sees the former amounts through
        // rows().
        const QString refusal = refuseAmount ? refuseAmount(row, column, amount) : QString();
        Currency& cell = column == DebitColumn ? line.debit : line.credit;
        Currency& other = column == DebitColumn ? line.credit : line.debit;
        if (!refusal.isEmpty()) {
            cell = Currency();
            showRow(row);
            emit totalsChanged();
            if (refuse)
                refuse(refusal);
            return;
        }
        cell = amount;
        // With a credit of 50.00, typing 20 as debit leaves 20.00 and 0.00; typing 0 as debit
        // keeps the credit of 50.00.
        if (!amount.isZero())
            other = Currency();
    }
    showRow(row);
    emit totalsChanged();
}

// Each setText fires cellChanged and so runs cellEdited. The item is fetched anew each time
// because showRow has replaced it. Given two amounts other than 0, the credit, typed last, wins.
void DistributionGrid::typeRow(int row, int account, const QString& debit, const QString& credit) {
    item(row, AccountColumn)->setText(account == 0 ? QString() : QString::number(account));
    item(row, DebitColumn)->setText(debit);
    item(row, CreditColumn)->setText(credit);
}

// Takes hidden rows too, and leaves both amounts standing even when neither is 0.
void DistributionGrid::setAmounts(int row, Currency debit, Currency credit) {
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_rows[size_t(row)].debit = debit.roundedToCents();
    m_rows[size_t(row)].credit = credit.roundedToCents();
    if (row < rowCount())
        showRow(row);
    emit totalsChanged();
}

bool DistributionGrid::pickAccountFor(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    const int account = pickAccount(this);
    // A refused account has already been redrawn as empty and told by setAccount.
    if (account == 0 || !setAccount(row, account))
        return false;
    showRow(row);
    setCurrentCell(row, DebitColumn);
    return true;
}

} // namespace orvel
