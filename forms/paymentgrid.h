#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <QTableWidget>
#include <functional>
#include <vector>

namespace orvel {

// The open invoices of a payment screen (cash receipts, disbursements) under "Invoice", "Date",
// "Due date", "Amount" and "Payment": one row an invoice, only its payment typed. A payment
// typed goes to `paymentTyped`, which returns the payment kept (shown back in the cell); a
// double click pays the invoice in full.
class PaymentGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { NumberColumn = 0, DateColumn, DueColumn, AmountColumn, PaymentColumn };

    explicit PaymentGrid(QWidget* parent = nullptr);

    std::function<Currency(int row, Currency typed)> paymentTyped;

    // Shows `invoices` (invoice, type, date, dueDate, amount, payment); an invoice of `marked`
    // type shows `prefix` before its number (ten characters at most), the dates as
    // `dateText` writes them.
    template <class Invoice>
    void showInvoices(const std::vector<Invoice>& invoices, const QString& marked,
                      const QString& prefix, const std::function<QString(const QDate&)>& dateText) {
        const QSignalBlocker block(this);
        setRowCount(int(invoices.size()));
        m_amounts.clear();
        for (int row = 0; row < int(invoices.size()); ++row) {
            const Invoice& i = invoices[size_t(row)];
            showRow(row, {i.type == marked ? (prefix + QLatin1Char(' ') + i.invoice).left(10)
                                           : i.invoice,
                          dateText(i.date), dateText(i.dueDate), i.amount.toString(2),
                          i.payment.toString(2)});
            m_amounts.push_back(i.amount);
        }
    }
    // Types a payment as the user would.
    void typePayment(int row, const QString& payment);
    // The invoice of `row` paid in full (a double click), nothing when the grid is disabled.
    void payInFull(int row);

private:
    void showRow(int row, const QStringList& cells);
    void paymentChanged(int row, int column);

    std::vector<Currency> m_amounts;
};

} // namespace orvel
