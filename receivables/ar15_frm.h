#pragma once

#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "receivables/ar15_report.h"
#include "report/document.h"
#include "shell/listreport.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::receivables {

// "List of deposits": prints, previews or exports the deposits of one bank account (the bank
// reconciliation items the cash receipts wrote) for a date range, a range of clients and
// their active state, in one of four orders. Writes nothing.
class Tar15_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tar15_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar15_frm(QWidget* parent = nullptr);
    ~Tar15_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    Q_INVOKABLE void InitDateFields(const QString& format);
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();

    const std::vector<DepositBank>& banks() const { return m_banks; }
    DepositListSelection selection() const;
    // The report laid out for the current choices.
    report::RenderedDocument render();
    Tar15_qrfrm& reportForm() { return m_report; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox* ComboBox1;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;
    TRadioGroup *RadioGroup1, *RadioGroup2;
    QCheckBox* CheckBox1;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;

private:
    ListReportSteps steps();
    void pick(TVeltranaMaskEdit* edit);
    void loadRows();
    DepositBank chosenBank() const;

    Connection m_company;
    Tar15_qrfrm m_report;
    std::vector<DepositBank> m_banks;
    std::unique_ptr<report::ListRowSource> m_rows;
    bool m_activated = false;
};

} // namespace orvel::receivables
