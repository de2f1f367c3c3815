#pragma once

#include "forms/distributiongrid.h"
#include "forms/entryscreen.h"
#include "payables/ap04_dm.h"

#include <QDate>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel::payables {

// "Purchases - current period is ": one payables document at a time for one supplier (a
// purchase, a debit, a credit or an adjustment of one of its invoices) or a direct cash
// purchase, distributed over ledger accounts on eleven rows. Save checks everything and asks
// every question first, then posts in one transaction (PurchasePosting::post).
class Tap04_frm : public TEntryScreenOf<Tap04_dm> {
    Q_OBJECT
public:
    Tap04_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap04_frm(QWidget* parent = nullptr);

    void reset_screen();
    void Veltranadbedit1Exit();
    void SearchBtnClick() { PartnerListClick(); }
    void CheckBox1Click();
    void TransTypeExit();
    void InvoiceNumExit();
    void DebCreRefExit();
    void PO_numberExit();
    void TransDateExit();
    void SpeedButton2Click(); // e-mail to
    void PostBtnClick() { SaveBtnClick(); }

    // The document as the controls hold it.
    PurchaseEntry entry() const;
    // Types a row as the user would: account, debit and credit (text), each with its rules.
    void typeRow(int row, int account, const QString& debit, const QString& credit);
    QString message(Ap04Line line) const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10;
    QLabel *DBText1, *DBText2, *DBText3, *DBText4, *DBText5, *TotalDBEdit, *TotalCDEdit;
    QLineEdit* Veltranadbedit1; // supplier code
    QToolButton* SearchBtn;
    QCheckBox* CheckBox1; // direct/cash purchase
    QComboBox* TransType;
    QDateEdit *TransDate, *TransDueDate;
    QComboBox* InvoiceNum;
    QLineEdit *DebCreRef, *PO_number;
    QPlainTextEdit* TransMemo;
    DistributionGrid* DBGrid1;
    QToolButton *SearchAccountBtn, *SpeedButton4;
    QPushButton *&Buttonsave = SaveButton, *&Buttoncancel = CancelButton;
    QPushButton *&Help_btn = HelpButton, *&Exit_btn = ExitButton;
    QPushButton* SpeedButton2;

protected:
    void activated() override;
    void newEntry() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;
    void partnerChosen() override;
    void pickAccount(int row) override { DBGrid1->pickAccountFor(row); }
    void changePeriod() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setCaption();
    void showSupplier(const std::optional<PurchaseSupplier>& supplier);
    void fillRows(const std::array<int, PurchaseRows>& accounts);
    void calc_due_date_change(const QDate& base);
    Refusal refusalOf(const Ap04Refusal& refusal);
    QString typeCode() const;
    bool leavingForExit() const;

    std::optional<PurchaseSupplier> m_supplier;
    // The document Save checks, asks about and posts, with its tax lines.
    PurchaseEntry m_entry;
    std::vector<TaxWorkRow> m_taxes;
    QDate m_transactionDate = QDate::currentDate(); // the date of the last posting's document
    QDate m_rememberedDue; // set when a debit's, credit's or adjustment's invoice is accepted
    bool m_filling = false;
};

} // namespace orvel::payables
