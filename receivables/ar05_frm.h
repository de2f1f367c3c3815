#pragma once

#include "forms/distributiongrid.h"
#include "forms/veltmain.h"
#include "receivables/ar05_dm.h"

#include <QDateTime>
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

namespace orvel::receivables {

// "Sales and adjustments current period is ": one receivable transaction at a time for one
// client (a sale, a debit or credit note, an adjustment) or a direct/cash sale, distributed
// over ledger accounts on nine lines. Save checks everything and asks every question first,
// then posts in one transaction (Tar05_dm::post).
class Tar05_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tar05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar05_frm(QWidget* parent = nullptr);
    ~Tar05_frm() override;

    Tar05_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    Q_INVOKABLE void InitDateFields(const QString& format);

    void reset_screen();
    void ClientExit();
    void ClientSearchClick();
    void CheckBox1Click();
    void TransTypeExit();
    void InvoiceNumExit();
    void DebCreRefExit();
    void TransDateExit();
    void SpeedButton4Click(); // period
    void AccountPick(int row);
    void PostBtnClick();
    void CancelBtnClick();
    void EmailBtnClick();

    // The transaction as the controls hold it.
    SaleEntry entry() const;
    // Types a line as the user would: account, debit and credit (text), each with its rules.
    void typeLine(int row, int account, const QString& debit, const QString& credit);
    QString message(Ar05Line line) const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel *CliName, *CliAdr1, *CliAdr2, *CliCity, *TotalDebit, *TotalCredit;
    QLineEdit* Edit1; // client code
    QToolButton* SpeedButton1;
    QCheckBox* CheckBox1; // direct/cash sale
    QComboBox* TransType;
    QDateEdit *TransDate, *DueDate;
    QComboBox* InvoiceNum;
    QLineEdit* DebCreRef;
    QPlainTextEdit* Memo1;
    DistributionGrid* DBGrid1;
    QToolButton* SpeedButton4;
    QPushButton *PostBtn, *CancelBtn, *EmailBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setCaption();
    void showClient(const std::optional<SaleClient>& client);
    void fillLines(const std::array<int, Ar05Lines>& accounts);
    void calc_due_date(const QDate& base);
    void focusRefusal(const Ar05Refusal& refusal);
    bool askDateQuestion(const SaleEntry& entry);
    // The tax dialog over the work rows; false when cancelled.
    bool confirmTaxes(const SaleEntry& entry, std::vector<TaxWorkRow>& rows);
    QString typeCode() const;

    std::unique_ptr<Tar05_dm> m_dm;
    std::optional<SaleClient> m_client;
    QDateTime m_activation = QDateTime::currentDateTime();
    QDate m_invoiceDate; // the date kept by the last invoice check
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace orvel::receivables
