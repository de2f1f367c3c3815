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

    QLabel *Label1, *Label2, *Label3;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3;
    QCheckBox* CheckBox2; // every kit on a new page

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    CodeBox m_line;
    CodeRange m_items;
    Tiv14_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
