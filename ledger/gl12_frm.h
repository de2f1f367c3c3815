#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "ledger/gl12_dm.h"
#include "ledger/gl12_report.h"
#include "report/document.h"

#include <array>
#include <memory>

namespace orvel::ledger {

// The message lines of the bank reconciliation (IntlStrings1).
enum class Gl12Line {
    Deposits = 0,
    Cheques = 1,
    PayrollCheques = 2,
    InvalidPeriod = 4,
    DifferenceNotZero = 6
};

// "Bank reconciliation": the items of a bank account tagged as they appear on the statement,
// the statement's own items, the computed balances, the printed reconciliation and "Update",
// which clears the tagged items once the reconciliation was printed or exported.
class Tgl12_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tgl12_frm(QWidget* parent = nullptr); // on the session's company
    explicit Tgl12_frm(const QString& companyConnection, QWidget* parent = nullptr);
    ~Tgl12_frm() override;

    void FormActivate();
    void BankComboChange(int index);
    bool PeriodExit();
    void DateChange();
    // A page is left: the tag being edited is saved and the amounts computed again.
    void PageChange(int page);
    // An entered amount is left: incomes kept negative, the amounts computed again.
    void AmountExit();
    void TagClick(); // toggles the current item's tag
    void TagType(ConcilType type);
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();
    void UpdateBtnClick();

    // Lays the reconciliation out for the current choices and amounts.
    report::RenderedDocument render();
    Tgl12_dm& dm() { return *m_dm; }
    const ReconciliationAmounts& amounts() const { return m_amounts; }

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLabel *BankLabel, *PeriodLabel, *DateLabel, *BalanceLabel;
    QComboBox* BankCombo;
    TVeltranaMaskEdit* Period;
    QDateEdit* DateEdit1;
    TVeltranaDBGrid* DBGrid1;
    QMenu* PopupMenu1;
    QAction *Deposits1, *Cheques1, *PayrollCheques1;
    // Statement, deposits, cheques, the six charges, the three incomes, sub-total, total
    // items, adjusted balance, book balance, difference.
    std::array<QLabel*, 17> AmountLabels;
    std::array<TVeltranaMaskEdit*, 17> Amounts;
    QPushButton *UpdateBtn, *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;
    QCheckBox* CheckBox1;
    QPlainTextEdit* IntlStrings1;

private:
    QString messageLine(Gl12Line line) const;
    void refresh();
    void readAmounts();
    void showAmounts();
    bool printReconciliation(); // false when the print dialog was cancelled
    void prepareReport();
    // Print, Preview and Export (buttons and keys), which run from the second page.
    void setRunsEnabled(bool enabled);
    ListReportSteps steps();

    std::unique_ptr<Tgl12_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    Tgl12_qrfrm m_report;
    ReconciliationAmounts m_amounts;
};

} // namespace orvel::ledger
