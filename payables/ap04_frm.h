#pragma once

#include "forms/distributiongrid.h"
#include "forms/veltmain.h"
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
class Tap04_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tap04_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap04_frm(QWidget* parent = nullptr);
    ~Tap04_frm() override;

    Tap04_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    Q_INVOKABLE void InitDateFields(const QString& format);

    void reset_screen();
    void Veltranadbedit1Exit();
    void SearchBtnClick();
    void CheckBox1Click();
    void TransTypeExit();
    void InvoiceNumExit();
    void DebCreRefExit();
    void PO_numberExit();
    void TransDateExit();
    void SpeedButton4Click(); // change period
    void SpeedButton2Click(); // e-mail to
    void AccountPick(int row);
    void PostBtnClick();
    void CancelBtnClick();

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
    QPushButton *Buttonsave, *Buttoncancel, *SpeedButton2, *Help_btn, *Exit_btn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setCaption();
    void showSupplier(const std::optional<PurchaseSupplier>& supplier);
    void fillRows(const std::array<int, PurchaseRows>& accounts);
    void calc_due_date_change(const QDate& base);
    void focusRefusal(const Ap04Refusal& refusal);
    bool askDateQuestion(const PurchaseEntry& entry);
    // The tax dialog over the work lines; false when cancelled.
    bool confirmTaxes(const PurchaseEntry& entry, std::vector<TaxWorkRow>& rows);
    QString typeCode() const;
    bool leavingForExit() const;

    std::unique_ptr<Tap04_dm> m_dm;
    std::optional<PurchaseSupplier> m_supplier;
    QDate m_transactionDate = QDate::currentDate(); // the date of the last posting's document
    QDate m_rememberedDue; // set when a debit's, credit's or adjustment's invoice is accepted
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace orvel::payables
