#pragma once

#include "ledger/gl25_report.h"
#include "ledger/ledgerreport_frm.h"

namespace orvel::ledger {

// "Budgets": one budget's amounts per account for a period and from the start of the year to
// it, over an optional account range, converted or not; printed, previewed or exported.
class Tgl25_frm : public TLedgerReport_frm {
    Q_OBJECT
public:
    explicit Tgl25_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tgl25_frm(QWidget* parent = nullptr);
    ~Tgl25_frm() override;

    BudgetReportOptions options() const;
    Tgl25_qrfrm& budgetReport() { return m_report; }
    // "Which budget" is left: false (a message, the focus back) for a name of no budget.
    bool which_budgetExit();

    QLabel *which_budgetLabel, *Zero_accounts;
    TVeltranaMaskEdit* which_budget;
    QToolButton* BitBtn2;
    QCheckBox* Zero_accounts0;

    enum Line { NoBudget = 0, BadPeriod = 1, CurrentYear = 2 };

protected:
    int currentYearLine() const override { return CurrentYear; }
    int periodMessageLine() const override { return BadPeriod; }
    void settingsRead() override;
    // A run needs a budget that exists.
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    Tgl25_qrfrm m_report;
};

} // namespace orvel::ledger
