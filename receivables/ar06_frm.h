#pragma once

#include "forms/paymententry.h"
#include "forms/screenfwd.h"
#include "receivables/ar06_dm.h"

#include <QDate>
#include <QDialog>

// The other controls are declared by the entry base.

namespace orvel::receivables {

// "Enter distribution amount": the amount the cash receipts spread over the oldest invoices.
class TfrmDistribution : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDistribution(QWidget* parent = nullptr);
    QLabel *Label1, *Label2;
    QLineEdit* Edit1;
    QPushButton *OkBtn, *CancelBtn;
    // Asked on OK: true closes the dialog, false keeps it open with the focus on the amount.
    std::function<bool(const QString&)> accept;

private:
    void OkBtnClick();
};

// "Cash receipts current period is ": one receipt at a time, from a client (its open invoices
// with a payment each, the receivable and bank lines following the payments) or not from a
// client, distributed over up to 20 ledger lines. Save checks everything and asks every
// question first, then posts in one transaction (ReceiptPosting).
class Tar06_frm : public TEntryScreenOf<Tar06_dm, TPaymentEntry> {
    Q_OBJECT
public:
    Tar06_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar06_frm(QWidget* parent = nullptr);

    void ClientExit();
    void ClientSearchClick() { PartnerListClick(); }
    void CheckBox3Click(); // not from a client
    void TransDateExit();
    void btnOlderInvoicesClick();
    void AddLineClick();
    void DeleteLineClick();
    void AccountPick(int row) { pickAccount(row); }
    void PostBtnClick() { SaveBtnClick(); }
    void EmailBtnClick();

    // Types as the user would: a payment on an invoice row, a distribution line.
    void typePayment(int row, const QString& payment) { DBGrid1->typePayment(row, payment); }
    void typeLine(int row, int account, const QString& debit, const QString& credit);
    QString message(Ar06Line line) const;

    // The shared controls under the names of the text table.
    QLabel* Label4;
    QLabel*& CliName = partnerName;
    QLabel*& TotalDebit = debitTotal;
    QLineEdit*& Edit1 = partnerCode;       // client code
    QCheckBox*& CheckBox3 = notPartner;    // not from a client
    QCheckBox* CheckBox1;                  // NSF cheque
    QLineEdit *&Edit2 = reference, *Edit3; // reference, deposit number
    PaymentGrid*& DBGrid1 = invoices;      // invoices
    QTableWidget* DBGrid2;                 // distribution
    QPushButton *AddLineBtn, *DeleteLineBtn;
    QPushButton*& PostBtn = SaveButton;
    QPushButton *btnOlderInvoices, *EmailBtn;

protected:
    void activated() override;
    void newEntry() override;
    std::optional<Refusal> checkPayment() override;
    PaymentQuestions questions() override;
    std::optional<Refusal> save() override;
    void partnerChosen() override { ClientExit(); }
    void pickAccount(int row) override;
    void changePeriod() override;
    void setCaption() override;
    bool screenKey(QKeyEvent* key) override;

private:
    void build();
    void resetScreen(const QDate& date);
    void setEntryEnabled(bool enabled);
    void startEntry(const std::optional<ReceiptClient>& client);
    void showInvoices();
    void showLines();
    void showTotals();
    void lineChanged(int row, int column);
    Refusal refusalOf(const ReceiptRefusal& refusal);
    Receipt fields() const;

    // The receipt Save checks, asks about and posts.
    Receipt m_receipt;
    QDate m_lastDate = QDate::currentDate();
    bool m_filling = false;
};

} // namespace orvel::receivables
