#pragma once

#include "forms/distributiongrid.h"
#include "forms/entryscreen.h"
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
class Tar05_frm : public TEntryScreenOf<Tar05_dm> {
    Q_OBJECT
public:
    Tar05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar05_frm(QWidget* parent = nullptr);

    void reset_screen();
    void ClientExit();
    void ClientSearchClick() { PartnerListClick(); }
    void CheckBox1Click();
    void TransTypeExit();
    void InvoiceNumExit();
    void DebCreRefExit();
    void TransDateExit();
    void PostBtnClick() { SaveBtnClick(); }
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
    QPushButton *&PostBtn = SaveButton, *&CancelBtn = CancelButton;
    QPushButton *&HelpBtn = HelpButton, *&ExitBtn = ExitButton;
    QPushButton* EmailBtn;

protected:
    void activated() override;
    void newEntry() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override { setCaption(); newEntry(); }
    void partnerChosen() override { ClientExit(); }
    void pickAccount(int row) override { DBGrid1->pickAccountFor(row); }
    void changePeriod() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setCaption();
    void showClient(const std::optional<SaleClient>& client);
    void fillLines(const std::array<int, Ar05Lines>& accounts);
    void calc_due_date(const QDate& base);
    Refusal refusalOf(const Ar05Refusal& refusal);
    QString typeCode() const;

    // The transaction Save checks, asks about and posts, with its tax lines.
    SaleEntry m_entry;
    std::vector<TaxWorkRow> m_taxes;
    std::optional<SaleClient> m_client;
    QDateTime m_activation = QDateTime::currentDateTime();
    QDate m_invoiceDate; // the date kept by the last invoice check
    bool m_filling = false;
};

} // namespace orvel::receivables
