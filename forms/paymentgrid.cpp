/*
 * Shows invoices in a table and passes payment edits to the owner's callback. User typing,
 * typePayment and a double click all end in the same cell change, which paymentChanged parses,
 * hands to paymentTyped and overwrites with the amount returned. The invoice amounts stored by
 * showInvoices serve both as the full payment and as the bound for valid rows.
 */
#include "forms/paymentgrid.h"

#include "forms/exceptionlog.h"
#include "foundation/money.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace orvel {

PaymentGrid::PaymentGrid(QWidget* parent) : QTableWidget(0, 5, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Invoice"), QStringLiteral("Date"),
                               QStringLiteral("Due date"), QStringLiteral("Amount"),
                               QStringLiteral("Payment")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(22);
    setMinimumHeight(22 * 5 + 30);
    connect(this, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { paymentChanged(row, column); }); });
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { runGuarded([&] { payInFull(row); }); });
}

void PaymentGrid::showRow(int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        if (column != PaymentColumn)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (column >= AmountColumn)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setItem(row, column, item);
    }
}

void PaymentGrid::payInFull(int row) {
    if (row < 0 || row >= int(m_amounts.size()) || !isEnabled())
        return;
    // Amounts are compared, not texts, so a cell already holding the full payment does not trigger
    // the callback again.
    if (typedAmount(item(row, PaymentColumn)->text()) != m_amounts[size_t(row)])
        typePayment(row, m_amounts[size_t(row)].toString(2));
}

void PaymentGrid::typePayment(int row, const QString& payment) {
    // Setting the text raises cellChanged, which is how the payment reaches paymentChanged.
    item(row, PaymentColumn)->setText(payment);
}

void PaymentGrid::paymentChanged(int row, int column) {
    if (column != PaymentColumn || row < 0 || row >= int(m_amounts.size()) || !paymentTyped)
        return;
    const Currency kept = paymentTyped(row, typedAmount(item(row, column)->text()));
    // Without the block, writing the kept amount back would raise cellChanged and enter this
    // method again.
    const QSignalBlocker block(this);
    item(row, column)->setText(kept.toString(2));
}

} // namespace orvel
