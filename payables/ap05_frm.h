#pragma once

#include "forms/distributiongrid.h"
#include "forms/paymententry.h"
#include "forms/screenfwd.h"
#include "payables/ap05_dm.h"

#include <QDate>

// The other controls are declared by the entry base.

namespace orvel::payables {

// "Cash disbursements current period is ": one disbursement at a time, to a supplier (its open
// invoices listed with a payment each, the payables and bank lines following the payments) or
// not to a supplier, distributed over up to 20 ledger lines. Save checks everything and asks
// every question first, then posts in one transaction (DisbursementPosting).
class Tap05_frm : public TEntryScreenOf<Tap05_dm, TPaymentEntry> {
    Q_OBJECT
public:
    Tap05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap05_frm(QWidget* parent = nullptr);

    void Client_code_editExit();
    void SearchBtnClick() { PartnerListClick(); }
    void chkDisbNoSupClick();
    void TransDateExit();
    void DBGrid1DblClick(int row) { DBGrid1->payInFull(row); }
    void SpeedButton2Click(); // e-mail to
    void PostBtnClick() { SaveBtnClick(); }

    // Types as the user would: a payment on an invoice row, a distribution line.
    void typePayment(int row, const QString& payment) { DBGrid1->typePayment(row, payment); }
    void typeLine(int row, int account, const QString& debit, const QString& credit);
    QString message(Ap05Line line) const;

    // The shared controls under the names of the text table.
    QLabel* Label8;
    QLabel*& Supplier_Name = partnerName;
    QLabel *&DBText3 = partnerBalance, *&DBEdit1 = debitTotal, *&DBEdit2 = creditTotal;
    QLineEdit*& Client_code_edit = partnerCode;
    QCheckBox*& chkDisbNoSup = notPartner;
    QLineEdit*& DebCreRef = reference;
    QPlainTextEdit*& TransMemo = comments;
    PaymentGrid*& DBGrid1 = invoices; // open invoices
    DistributionGrid* DBGrid2;
    QToolButton* SearchAccountBtn;
    QPushButton*& Buttonsave = SaveButton;
    QPushButton* SpeedButton2;

protected:
    void activated() override;
    void newEntry() override;
    void changePeriod() override;
    void setCaption() override;
    std::optional<Refusal> checkPayment() override;
    PaymentQuestions questions() override;
    std::optional<Refusal> save() override;
    void partnerChosen() override { Client_code_editExit(); }
    void pickAccount(int row) override;

private:
    void build();
    void resetScreen();
    void setEntryEnabled(bool enabled);
    void startEntry(const std::optional<DisbursementSupplier>& supplier);
    void showInvoices();
    Refusal refusalOf(const Ap05Refusal& refusal);
    Disbursement fields() const;

    // The disbursement Save checks, asks about and posts.
    Disbursement m_disbursement;
    QDate m_transactionDate = QDate::currentDate(); // the date of the last disbursement
    bool m_filling = false;
};

} // namespace orvel::payables
