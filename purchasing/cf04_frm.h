#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "purchasing/cf04_report.h"
#include "purchasing/orderlistscreen.h"

#include <memory>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::purchasing {

// "List of orders received": the receipts of the orders of a number range and of a period, by
// order and packing slip, with their lines, the order totals and the report's; printed,
// previewed or exported.
class Tcf04_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tcf04_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tcf04_frm(QWidget* parent = nullptr);
    ~Tcf04_frm() override;

    report::Report& report() { return m_report.report(); }
    ReceivedOrdersChoice choice() const;
    bool which_storeExit();

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *FromPO, *ToPO, *which_store;
    QToolButton *FromClientBtn, *ToClientBtn, *SpeedButton26;
    QDateEdit *FromDate, *ToDate;
    QComboBox *ComboBox1, *ComboBox2;

protected:
    void activated() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    Tcf04_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    OrderListSetup m_setup;
};

} // namespace orvel::purchasing
