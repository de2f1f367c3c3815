#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv16_report.h"

#include <memory>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::inventory {

// "List of stores": prints, previews or exports the stores of a range of numbers.
class Tiv16_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tiv16_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv16_frm(QWidget* parent = nullptr);
    ~Tiv16_frm() override;

    report::Report& report() { return m_report.report(); }

    QLabel *Label1, *Label2;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    Tiv16_qrfrm m_report;
    CodeRange m_stores;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
