#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "purchasing/cf05_report.h"
#include "purchasing/orderlistscreen.h"

#include <array>
#include <memory>

namespace orvel::purchasing {

// "List of orders to receive": what is still to be received on the purchase orders, by
// product, by supplier or by order; printed, previewed or exported.
class Tcf05_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tcf05_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tcf05_frm(QWidget* parent = nullptr);
    ~Tcf05_frm() override;

    // The layout of the chosen order ("Print in the order of").
    report::Report& report();
    ToReceiveChoice choice() const;
    bool which_storeExit();

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *FromClient, *ToClient, *FromLineCode, *ToLineCode, *FromItemCode,
        *ToItemCode, *FromOrder, *ToOrder, *which_store;
    QToolButton *FromClientBtn, *ToClientBtn, *BitBtn1, *BitBtn2, *BitBtn5, *BitBtn6, *BitBtn3,
        *BitBtn4, *SpeedButton26;
    TRadioGroup* RadioGroup1;
    QComboBox *ComboBox1, *ComboBox2;

protected:
    void activated() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    Tcf05_qrfrm& layout();
    std::array<std::unique_ptr<Tcf05_qrfrm>, 3> m_reports;
    std::unique_ptr<report::ListRowSource> m_rows;
    OrderListSetup m_setup;
};

} // namespace orvel::purchasing
