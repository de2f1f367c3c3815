#pragma once

#include "forms/distributiongrid.h"
#include "forms/veltmain.h"
#include "payables/ap05_dm.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace orvel::payables {

// "Cash disbursements current period is ": one disbursement at a time, to a supplier (its open
// invoices listed with a payment each, the payables and bank lines following the payments) or
// not to a supplier, distributed over up to 20 ledger lines. Save checks everything and asks
// every question first, then posts in one transaction (DisbursementPosting).
class Tap05_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tap05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap05_frm(QWidget* parent = nullptr);
    ~Tap05_frm() override;

    Tap05_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    Q_INVOKABLE void InitDateFields(const QString& format);

    void Client_code_editExit();
    void SearchBtnClick();
    void chkDisbNoSupClick();
    void TransDateExit();
    void DBGrid1DblClick(int row);
    void AccountPick(int row);
    void SpeedButton4Click(); // change period
    void SpeedButton2Click(); // e-mail to
    void PostBtnClick();
    void CancelBtnClick();

    // Types as the user would: a payment on an invoice row, a distribution line.
    void typePayment(int row, const QString& payment);
    void typeLine(int row, int account, const QString& debit, const QString& credit);
    QString message(Ap05Line line) const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel *Supplier_Name, *DBText1, *DBText2, *DBText3, *DBEdit1, *DBEdit2;
    QLineEdit* Client_code_edit;
    QToolButton* SearchBtn;
    QCheckBox* chkDisbNoSup;
    QDateEdit* TransDate;
    QLineEdit* DebCreRef;
    QPlainTextEdit* TransMemo;
    QTableWidget* DBGrid1; // open invoices
    DistributionGrid* DBGrid2;
    QToolButton *SearchAccountBtn, *SpeedButton4;
    QPushButton *Buttonsave, *Buttoncancel, *SpeedButton2, *Help_btn, *Exit_btn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setCaption();
    void resetScreen();
    void setEntryEnabled(bool enabled);
    void startEntry(const std::optional<DisbursementSupplier>& supplier);
    void showSupplier(const std::optional<DisbursementSupplier>& supplier);
    void showInvoices();
    void invoiceChanged(int row, int column);
    void focusRefusal(const Ap05Refusal& refusal);
    Disbursement fields() const;

    std::unique_ptr<Tap05_dm> m_dm;
    QDate m_transactionDate = QDate::currentDate(); // the date of the last disbursement
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace orvel::payables
