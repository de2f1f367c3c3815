#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "receivables/ar15_report.h"

#include <vector>

namespace orvel::receivables {

// "List of deposits": prints, previews or exports the deposits of one bank account (the bank
// reconciliation items the cash receipts wrote) for a date range, a range of clients and
// their active state, in one of four orders. Writes nothing.
class Tar15_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tar15_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar15_frm(QWidget* parent = nullptr);
    ~Tar15_frm() override;

    Q_INVOKABLE void InitDateFields(const QString& format);

    const std::vector<DepositBank>& banks() const { return m_banks; }
    DepositListSelection selection() const;
    Tar15_qrfrm& reportForm() { return m_report; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox* ComboBox1;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;
    TRadioGroup *RadioGroup1, *RadioGroup2;

protected:
    void activated() override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("ar15_frm"); }

private:
    CodeRange m_clients;
    DepositBank chosenBank() const;

    Tar15_qrfrm m_report;
    std::vector<DepositBank> m_banks;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::receivables
