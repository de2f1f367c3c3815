#pragma once

#include "forms/documententry.h"
#include "receivables/ar05_dm.h"

#include <QDateTime>

namespace orvel::receivables {

// "Sales and adjustments current period is ": one receivable transaction at a time for one
// client (a sale, a debit or credit note, an adjustment) or a direct/cash sale, distributed
// over ledger accounts on nine lines. Save checks everything and asks every question first,
// then posts in one transaction (Tar05_dm::post).
class Tar05_frm : public TEntryScreenOf<Tar05_dm, TDocumentEntry> {
    Q_OBJECT
public:
    Tar05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar05_frm(QWidget* parent = nullptr);

    // The client code typed accepted (a client on credit hold or inactive refused).
    void ClientExit();
    void InvoiceNumExit() override;

    // The transaction as the controls hold it.
    SaleEntry entry() const;
    void typeLine(int row, int account, const QString& debit, const QString& credit) {
        typeRow(row, account, debit, credit);
    }
    QString message(Ar05Line line) const { return memoLine(int(line)); }

    // The controls the tests reach under their text-table names.
    QLabel *&CliName = addressLabels[0], *&TotalDebit = debitTotal, *&TotalCredit = creditTotal;
    QLineEdit*& Edit1 = partnerCode;
    QDateEdit*& DueDate = documentDueDate;
    QPlainTextEdit*& Memo1 = comments;

protected:
    void activated() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void partnerChosen() override { ClientExit(); }

    std::optional<DistributionGrid::Account> account(int number) override;
    bool isLedgerAccount(int account) override { return dm().isReceivableAccount(account); }
    std::vector<int> defaultAccounts(int currency) override;
    QStringList invoicesOf(const QString& client) override { return dm().invoicesOf(client); }
    QDate dueDateFrom(const QDate& base) const override;
    bool takesDate(const QDate& date) override { return dm().inValidRange(date); }
    QDate documentDay() const override { return m_activation.date(); }
    QDate resetDay() const override { return m_activation.date(); }
    int postingPeriod() override { return dm().postingPeriod(); }
    void setPostingPeriod(int period) override { dm().setPostingPeriod(period); }
    QString periodCaptionText() override;
    void clearOwn() override { m_invoiceDate = QDate(); }
    // A client code typed lets the focus go on, accepted or not.
    bool mayLeavePartner() const override;

private:
    Refusal refusalOf(const Ar05Refusal& refusal);

    // The transaction Save checks, asks about and posts, with its tax lines.
    SaleEntry m_entry;
    std::vector<TaxWorkRow> m_taxes;
    QDateTime m_activation = QDateTime::currentDateTime();
    QDate m_invoiceDate; // the date kept by the last invoice check
};

} // namespace orvel::receivables
