#pragma once

#include "forms/documententry.h"
#include "payables/ap04_dm.h"

namespace orvel::payables {

// "Purchases - current period is ": one payables document at a time for one supplier (a
// purchase, a debit, a credit or an adjustment of one of its invoices) or a direct cash
// purchase, distributed over ledger accounts on eleven rows. Save checks everything and asks
// every question first, then posts in one transaction (PurchasePosting::post).
class Tap04_frm : public TEntryScreenOf<Tap04_dm, TDocumentEntry> {
    Q_OBJECT
public:
    Tap04_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap04_frm(QWidget* parent = nullptr);

    // The supplier code typed accepted; an unknown or inactive one keeps the focus.
    void Veltranadbedit1Exit();
    void TransTypeExit() { TypeExit(); }
    void InvoiceNumExit() override;

    // The document as the controls hold it.
    PurchaseEntry entry() const;
    QString message(Ap04Line line) const { return memoLine(int(line)); }

    QLabel* orderCaption;
    QLineEdit* orderNumber;
    QToolButton* accountListButton;
    // The shared controls the tests reach under their text-table names.
    QLabel *&DBText1 = addressLabels[0], *&TotalDBEdit = debitTotal, *&TotalCDEdit = creditTotal;
    QLineEdit*& Veltranadbedit1 = partnerCode;
    QDateEdit*& TransDueDate = documentDueDate;
    QPlainTextEdit*& TransMemo = comments;
    QPushButton*& Buttonsave = SaveButton;

protected:
    void activated() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;
    void partnerChosen() override;
    bool leaving() const override;

    std::optional<DistributionGrid::Account> account(int number) override;
    bool isLedgerAccount(int account) override { return dm().posting().isPayableAccount(account); }
    std::vector<int> defaultAccounts(int currency) override;
    QStringList invoicesOf(const QString& supplier) override { return dm().invoicesOf(supplier); }
    QDate dueDateFrom(const QDate& base) const override;
    bool takesDate(const QDate& date) override { return dm().settings().acceptsEntryDate(date); }
    QDate documentDay() const override { return m_transactionDate; }
    int postingPeriod() override { return dm().posting().postingPeriod(); }
    void setPostingPeriod(int period) override { dm().posting().setPostingPeriod(period); }
    QString periodCaptionText() override;
    void clearOwn() override;

private:
    void PO_numberExit();
    Refusal refusalOf(const Ap04Refusal& refusal);

    // The document Save checks, asks about and posts, with its tax lines.
    PurchaseEntry m_entry;
    std::vector<TaxWorkRow> m_taxes;
    QDate m_transactionDate = QDate::currentDate(); // the date of the last posting's document
    QDate m_rememberedDue; // set when a debit's, credit's or adjustment's invoice is accepted
};

} // namespace orvel::payables
