#pragma once

#include "forms/reportscreen.h"
#include "invoicing/fa13_report.h"

#include <array>
#include <memory>

namespace orvel::invoicing {

// "Commissions report": the sales and commissions of the invoices (current or history) of a
// date range per salesrep, by salesrep only, client, item code or invoice, in a chosen
// currency. The first three print the session's work table, rebuilt in one transaction for
// each run; the screen writes nothing else.
class Tfa13_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tfa13_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa13_frm(QWidget* parent = nullptr);
    ~Tfa13_frm() override;

    CommissionSelection selection() const;
    Tfa13_report& report(CommissionOrder order) { return *m_reports[std::size_t(order)]; }
    // The session's work table.
    const QString& workTable() const { return m_workTable; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10, *Label11;
    QComboBox *cbx_Active, *ComboBox1;
    TVeltranaMaskEdit *FromClient, *ToClient, *Line, *From_item, *To_item, *Fromcli, *Tocli;
    QToolButton *FromClientBtn, *ToClientBtn, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5;
    QDateEdit *FromDate, *ToDate;
    TRadioGroup *RadioGroup3, *RadioGroup2;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    // A reversed salesrep, item or client range is emptied with a message (focus on its first
    // box): false then.
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("fa13_frm"); }

private:
    std::array<std::unique_ptr<Tfa13_report>, 4> m_reports;
    CommissionSettings m_settings;
    QString m_workTable;
    // A list opens once the screen is activated.
};

} // namespace orvel::invoicing
