#pragma once

#include "inventory/iv07_frm.h"
#include "inventory/iv09_report.h"

namespace orvel::inventory {

// "Physical count analysis report": book quantity, count and difference per stock row, by
// item code or by bin location.
class Tiv09_frm : public TCountReport_frm {
    Q_OBJECT
public:
    explicit Tiv09_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv09_frm(QWidget* parent = nullptr);
    ~Tiv09_frm() override;

    report::Report& report();
    CountAnalysisChoice choice() const;

    QCheckBox* CheckBox10; // differences only

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    CodeBox m_fromStore, m_toStore;
    Tiv09_qrfrm m_byItem{false};
    Tiv09_qrfrm m_byBin{true};
    bool m_binTranslated = false;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
