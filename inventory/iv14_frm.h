#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv14_report.h"

#include <memory>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::inventory {

// "List of kits": prints, previews or exports the kits of a line and range of item codes with
// their components and totals.
class Tiv14_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tiv14_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv14_frm(QWidget* parent = nullptr);
    ~Tiv14_frm() override;

    report::Report& report() { return m_report.report(); }
    KitSelection selection() const;
    void SearchBtn1Click();
    void SearchBtn2Click();
    void SearchBtn3Click();

    QLabel *Label1, *Label2, *Label3;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3;
    QCheckBox* CheckBox2; // every kit on a new page

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;
    bool screenKey(QKeyEvent* key) override;

private:
    void pickItem(TVeltranaMaskEdit* box);
    Tiv14_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
