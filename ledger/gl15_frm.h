#pragma once

#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "ledger/gl15_report.h"
#include "report/document.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::ledger {

// "Chart of accounts": prints, previews or exports the chart for a range of accounts.
class Tgl15_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tgl15_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tgl15_frm(QWidget* parent = nullptr);
    ~Tgl15_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();
    void SearchBtn1Click();
    void SearchBtn2Click();

    ChartSelection selection() const;
    // Lays the chart out for the current choices (the report's rows stay set until the next).
    report::RenderedDocument render(bool excel = false);
    // Writes the chart as a PDF file.
    void writePdf(const QString& path);
    Tgl15_qrfrm& report() { return m_report; }

    QLabel *Label1, *Label2, *DefaultLabel;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;
    TRadioGroup* RadioGroup1;
    QCheckBox* CheckBox1;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;

private:
    Connection m_company;
    Tgl15_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    bool m_activated = false;
};

} // namespace orvel::ledger
