#pragma once

#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "receivables/ar03_report.h"
#include "report/document.h"
#include "shell/listreport.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::receivables {

// "List of clients": prints, previews or exports the client file, detailed or summary, for
// a choice of clients in client or salesrep order. Writes nothing.
class Tar03_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tar03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar03_frm(QWidget* parent = nullptr);
    ~Tar03_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();

    ClientListSelection selection() const;
    // The report chosen (detailed or summary), laid out for the current choices.
    report::RenderedDocument render();
    Tar03_qrfrm& chosenReport();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3, *SearchBtn4, *SearchBtn5;
    TRadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3;
    QCheckBox* CheckBox1;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;

private:
    ListReportSteps steps();
    void pick(TVeltranaMaskEdit* edit, int kind);
    void loadRows();

    Connection m_company;
    Tar03_qrfrm m_detailed{false};
    Tar03_qrfrm m_summary{true};
    std::unique_ptr<report::ListRowSource> m_rows;
    bool m_activated = false;
};

} // namespace orvel::receivables
