#pragma once

#include "forms/reportscreen.h"
#include "system/userlists.h"

namespace orvel {

// "List of companies": every company of the installation in number order.
class Tut07_frm : public TReportScreen {
    Q_OBJECT
public:
    Tut07_frm(const QString& systemConnection, QWidget* parent = nullptr);
    // On the session's system database (Co_DataModule).
    explicit Tut07_frm(QWidget* parent = nullptr);
    ~Tut07_frm() override;

    report::Report& report() { return m_report.report(); }

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    Tut07_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel
