#pragma once

#include "forms/veltmain.h"
#include "invoicing/fa16_report.h"
#include "report/document.h"
#include "shell/listreport.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {
class Connection;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// "List of special prices": the clients' special prices of a client range, optionally of one
// product line and an item range, for active, inactive or all clients, with the price each
// formula gives today. Writes nothing.
class Tfa16_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tfa16_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa16_frm(QWidget* parent = nullptr);
    ~Tfa16_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void Button1Click(); // print
    void Button2Click(); // preview
    void ExportButtonClick();

    SpecialPriceSelection selection() const;
    // A reversed client or item range is emptied (focus on its first box): false then.
    bool rangesAccepted();
    // The report laid out for the current choices.
    report::RenderedDocument render();
    Tfa16_qrfrm& report() { return m_report; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    TVeltranaMaskEdit *FromClient, *ToClient, *Line, *From_item, *To_item;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5;
    QComboBox* cbx_Active;
    QCheckBox* PrintDialog;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *ExitBtn, *HelpBtn;

private:
    ListReportSteps steps();
    void loadRows();
    void pick(TVeltranaMaskEdit* box);

    std::unique_ptr<Connection> m_company;
    Tfa16_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    bool m_activated = false;
};

} // namespace orvel::invoicing
