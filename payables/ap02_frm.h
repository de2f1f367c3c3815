#pragma once

#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "payables/ap02_report.h"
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

namespace orvel::payables {

// "List of suppliers": prints, previews or exports the supplier file, detailed or summary,
// for a range of codes, one territory or all, active, inactive or all suppliers. Writes
// nothing.
class Tap02_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tap02_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap02_frm(QWidget* parent = nullptr);
    ~Tap02_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void Button1Click(); // print
    void Button2Click(); // preview
    void ExportButtonClick();

    SupplierListSelection selection() const;
    // The report chosen (detailed or summary), laid out for the current choices.
    report::RenderedDocument render();
    Tap02_qrfrm& chosenReport();

    QLabel *Label1, *Label2, *Label3;
    TVeltranaMaskEdit *FromSupplier, *ToSupplier, *Terr;
    QToolButton *Search_btn1, *Search_btn2, *BitBtn3;
    TRadioGroup *cbx_Active, *Detail_Summary;
    QCheckBox* PrintDialog;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;

private:
    ListReportSteps steps();
    void pick(TVeltranaMaskEdit* edit, bool territory);
    void loadRows();

    Connection m_company;
    Tap02_qrfrm m_detailed{false};
    Tap02_qrfrm m_summary{true};
    std::unique_ptr<report::ListRowSource> m_rows;
    bool m_activated = false;
};

} // namespace orvel::payables
