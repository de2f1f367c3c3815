#pragma once

#include "ledger/journalwriter.h"

#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

namespace orvel::ledger {

// The line grid of the ledger entry screens: "Account #", "Description", "Debit", "Credit".
// Each row keeps what the grid does not show of the line it was filled from (its sort key
// and tax mark), so a save writes them back. A typed account is looked up: an unknown or
// inactive account is refused and the cell goes back to what it held; a known one gives
// the line its description. A debit other than 0 clears the credit, and the reverse.
// Ctrl+Delete removes the current line; Escape is ignored.
class TEntryGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TEntryGrid(QWidget* parent = nullptr);

    // What an account number gives: its description, or the refusal text.
    struct AccountLookup {
        bool accepted = false;
        QString description; // or the refusal
    };
    std::function<AccountLookup(int account)> lookupAccount;
    // Asks the account pick list (F2 or the ellipsis on the account column); 0 for none.
    std::function<int()> pickAccount;
    // A refusal to show (information box).
    std::function<void(const QString&)> refuse;

    void setLines(const std::vector<JournalLine>& lines);
    // The lines as typed; rows with neither account nor amount are left out.
    std::vector<JournalLine> lines() const;
    EntryTotals totals() const { return entryTotals(lines()); }
    void setEditing(bool editing);
    bool editing() const { return m_editing; }
    // Sets the account of a row (as if typed), adding a row when `row` is the last + 1.
    bool setAccount(int row, int account);
    void setAmount(int row, int column, const QString& text);
    // Removes a line while editing (Ctrl+Delete on the current line).
    void deleteLine(int row);

signals:
    void totalsChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addEmptyRow();
    void cellEdited(int row, int column);
    void setCell(int row, int column, const QString& text);

    bool m_editing = false;
    bool m_filling = false;
};

} // namespace orvel::ledger
