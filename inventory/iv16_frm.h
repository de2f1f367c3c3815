#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv16_report.h"

#include <memory>
#include <tuple>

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
    void SearchBtn1Click();
    void SearchBtn2Click();

    QLabel *Label1, *Label2;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;
    bool screenKey(QKeyEvent* key) override;

private:
    Tiv16_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

// The range boxes of the inventory lists: a label, a masked edit and a search button on one
// row of a list screen's choices, for the screen's members (std::tie).
std::tuple<QLabel*, TVeltranaMaskEdit*, QToolButton*>
addRangeBox(QGridLayout* grid, int row, const char* labelName, const QString& caption,
            const char* editName, const char* buttonName, int maxLength);

} // namespace orvel::inventory
