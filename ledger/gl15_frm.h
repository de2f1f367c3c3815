#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "ledger/accountbox.h"
#include "ledger/gl15_report.h"

namespace orvel::ledger {

// "Chart of accounts": prints, previews or exports the chart for a range of accounts.
class Tgl15_frm : public TReportScreen, public AccountRangeBoxes {
    Q_OBJECT
public:
    explicit Tgl15_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tgl15_frm(QWidget* parent = nullptr);
    ~Tgl15_frm() override;

    ChartSelection selection() const;
    Tgl15_qrfrm& report() { return m_report; }

    QLabel* DefaultLabel;
    TRadioGroup* RadioGroup1;

protected:
    void activated() override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("gl15_frm"); }

private:
    Tgl15_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::ledger
