#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "system/userlists.h"

namespace orvel {

class TVeltranaMaskEdit;

// "List of users": the users of the installation from one code to another.
class Tut06_frm : public TReportScreen {
    Q_OBJECT
public:
    Tut06_frm(const QString& systemConnection, QWidget* parent = nullptr);
    // On the session's system database (Co_DataModule).
    explicit Tut06_frm(QWidget* parent = nullptr);
    ~Tut06_frm() override;

    report::Report& report() { return m_report.report(); }
    Tut06_qrfrm& listReport() { return m_report; }

    // The user pick list for either range box (its button); the code chosen goes into the box.
    void SearchBtn1Click();
    void SearchBtn2Click();

    QLabel *Label1, *Label2;
    TVeltranaMaskEdit *Edit1, *Edit2; // From user, To user
    QToolButton *SearchBtn1, *SearchBtn2;

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    CodeRange m_users;
    Tut06_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel
