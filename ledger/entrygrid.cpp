/*
 * Turns journal lines into table rows and back, and checks what is typed in between. Each change
 * of a cell's text raises cellChanged, which leads to cellEdited; m_filling mutes that handler
 * while the code itself fills cells. setAccount and setAmount leave the flag down on purpose, so
 * their values pass the same checks as typing. The table cells are the only store of the lines:
 * lines() reads them afresh, and totalsChanged tells listeners when to do so.
 */
#include "ledger/entrygrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace orvel::ledger {

namespace {

enum Column { AccountColumn = 0, DescriptionColumn = 1, DebitColumn = 2, CreditColumn = 3 };
// The three roles sit on the account cell of a row: the sort key, the tax mark and the last
// accepted account number.
constexpr int SortKeyRole = Qt::UserRole + 1;
constexpr int TaxMarkRole = Qt::UserRole + 2;
constexpr int AccountRole = Qt::UserRole + 3;

// Reads an amount as shown or typed, without commas and spaces: "1,250.00" parses as 1250.00. A
// missing cell or text that does not parse counts as zero.
Currency amountOf(const QTableWidgetItem* item) {
    if (!item)
        return Currency();
    return Currency::parse(item->text().trimmed().remove(QLatin1Char(',')).remove(QLatin1Char(' ')))
        .value_or(Currency());
}

} // namespace

TEntryGrid::TEntryGrid(QWidget* parent) : QTableWidget(0, 4, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Account #"), QStringLiteral("Description"),
                               QStringLiteral("Debit"), QStringLiteral("Credit")});
    horizontalHeader()->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    setColumnWidth(AccountColumn, 110);
    setColumnWidth(DebitColumn, 120);
    setColumnWidth(CreditColumn, 120);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::cellChanged, this, &TEntryGrid::cellEdited);
}

void TEntryGrid::setCell(int row, int column, const QString& text) {
    QTableWidgetItem* item = this->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        if (column >= DebitColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, item);
    }
    item->setText(text);
}

// Also called from setLines and cellEdited while they are filling, so the former value of
// m_filling is put back; a plain false would let their later changes run cellEdited.
void TEntryGrid::addEmptyRow() {
    const bool filling = m_filling;
    m_filling = true;
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < 4; ++c)
        setCell(row, c, QString());
    m_filling = filling;
}

void TEntryGrid::setLines(const std::vector<JournalLine>& lines) {
    m_filling = true;
    setRowCount(0);
    for (const JournalLine& line : lines) {
        const int row = rowCount();
        insertRow(row);
        setCell(row, AccountColumn, line.account ? QString::number(line.account) : QString());
        setCell(row, DescriptionColumn, line.description);
        setCell(row, DebitColumn, line.debit.toString(2));
        setCell(row, CreditColumn, line.credit.toString(2));
        QTableWidgetItem* a = item(row, AccountColumn);
        // A loaded account counts as accepted without a lookup, so an existing entry shows
        // whatever it holds, and a later refused edit falls back to this number. Setting a role
        // raises cellChanged too, which is why m_filling is still up.
        a->setData(AccountRole, line.account);
        if (line.descSort)
            a->setData(SortKeyRole, *line.descSort);
        a->setData(TaxMarkRole, line.taxPayment);
    }
    if (m_editing)
        addEmptyRow();
    m_filling = false;
    emit totalsChanged();
}

std::vector<JournalLine> TEntryGrid::lines() const {
    std::vector<JournalLine> out;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* a = item(row, AccountColumn);
        JournalLine line;
        line.account = a ? a->text().trimmed().toInt() : 0;
        line.debit = amountOf(item(row, DebitColumn));
        line.credit = amountOf(item(row, CreditColumn));
        if (const QTableWidgetItem* d = item(row, DescriptionColumn))
            line.description = d->text();
        if (a && a->data(SortKeyRole).isValid())
            line.descSort = a->data(SortKeyRole).toString();
        line.taxPayment = a && a->data(TaxMarkRole).toBool();
        // Drops the empty row kept at the end for typing, and any row with only a description. A
        // row with an amount but no account stays, with account 0, so its amount still counts in
        // the totals.
        if (line.account == 0 && line.debit.isZero() && line.credit.isZero())
            continue;
        out.push_back(line);
    }
    return out;
}

void TEntryGrid::setEditing(bool editing) {
    m_editing = editing;
    setEditTriggers(editing ? QAbstractItemView::AllEditTriggers
                            : QAbstractItemView::NoEditTriggers);
    // The test ignores the description, as lines() does, so the row removed on leaving the edit
    // mode is one that lines() would have left out anyway.
    const bool hasEmptyLast = rowCount() > 0 && item(rowCount() - 1, AccountColumn) &&
                              item(rowCount() - 1, AccountColumn)->text().isEmpty() &&
                              amountOf(item(rowCount() - 1, DebitColumn)).isZero() &&
                              amountOf(item(rowCount() - 1, CreditColumn)).isZero();
    if (editing && !hasEmptyLast)
        addEmptyRow();
    if (!editing && hasEmptyLast) {
        m_filling = true;
        removeRow(rowCount() - 1);
        m_filling = false;
    }
}

bool TEntryGrid::setAccount(int row, int account) {
    if (row >= rowCount())
        addEmptyRow();
    setCell(row, AccountColumn, QString::number(account));
    // setCell has already run cellEdited by now. AccountRole holds the new number if it was
    // accepted and the former one if it was refused, so the comparison gives the outcome.
    return item(row, AccountColumn)->data(AccountRole).toInt() == account;
}

void TEntryGrid::setAmount(int row, int column, const QString& text) {
    if (row >= rowCount())
        addEmptyRow();
    setCell(row, column, text);
}

// Handles one changed cell. The flag goes up before any cell is corrected, so the corrections do
// not call this method again, and every way out has to lower it.
void TEntryGrid::cellEdited(int row, int column) {
    if (m_filling)
        return;
    m_filling = true;
    QTableWidgetItem* a = item(row, AccountColumn);
    if (column == AccountColumn && a) {
        const QString text = a->text().trimmed();
        const int account = text.toInt();
        // The cell text is already the new one; the number held before survives only in the role.
        const int before = a->data(AccountRole).toInt();
        if (text.isEmpty()) {
            a->setData(AccountRole, 0);
        } else {
            const AccountLookup found =
                lookupAccount ? lookupAccount(account) : AccountLookup{true, QString()};
            // Text that is no number reads as 0 and is refused here. With 1200 in the cell and an
            // unknown 9999 typed, the text goes back to 1200 and AccountRole is left as it was.
            if (!found.accepted || account <= 0) {
                a->setText(before ? QString::number(before) : QString());
                // Lowered before the callback, so that edits made while the refusal is shown are
                // handled as usual.
                m_filling = false;
                if (refuse)
                    refuse(found.description);
                return;
            }
            a->setData(AccountRole, account);
            setCell(row, DescriptionColumn, found.description);
            // Only blank amounts become zero; an amount typed before the account is kept.
            for (int c : {DebitColumn, CreditColumn})
                if (!item(row, c) || item(row, c)->text().trimmed().isEmpty())
                    setCell(row, c, Currency().toString(2));
        }
    } else if (column == DebitColumn || column == CreditColumn) {
        // Typing 50.00 as debit beside a credit of 20.00 turns the credit into 0.00. Typing a zero
        // leaves the other side alone.
        const int other = column == DebitColumn ? CreditColumn : DebitColumn;
        if (!amountOf(item(row, column)).isZero())
            setCell(row, other, Currency().toString(2));
    }
    // Keeps an empty row below the last used one: it is added once the last row has an account.
    if (m_editing && row == rowCount() - 1 && a && !a->text().trimmed().isEmpty())
        addEmptyRow();
    m_filling = false;
    emit totalsChanged();
}

void TEntryGrid::deleteLine(int row) {
    if (!m_editing || row < 0 || row >= rowCount())
        return;
    m_filling = true;
    removeRow(row);
    m_filling = false;
    if (rowCount() == 0)
        addEmptyRow();
    emit totalsChanged();
}

void TEntryGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event stops Escape from travelling on to the parent widget.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        deleteLine(currentRow());
        event->accept();
        return;
    }
    // Without a pickAccount callback, or on another column, F2 falls through to the table's own
    // handling.
    if (event->key() == Qt::Key_F2 && m_editing && currentColumn() == AccountColumn &&
        pickAccount) {
        const int row = std::max(0, currentRow());
        if (const int account = pickAccount())
            setAccount(row, account);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

} // namespace orvel::ledger
