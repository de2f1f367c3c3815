#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "receivables/ar07_report.h"
#include "receivables/clientrange.h"
#include "report/reportchoices.h"

#include <memory>

namespace orvel::receivables {

// The message lines of the screen's memo: the type abbreviations (lines 0 to 5) and the
// word for every age.
enum class Ar07Line : int { FirstAbbreviation = 0, All = 6 };

// "Aging of accounts": prints, previews or exports the aging of the clients' receivables as
// of a date, detailed or summary. Writes nothing.
class Tar07_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tar07_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar07_frm(QWidget* parent = nullptr);
    ~Tar07_frm() override;

    void CheckBox1Click();
    void Detailed_reportClick();

    AgingOptions options() const;
    Tar07_qrfrm& chosenReport();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QDateEdit* DateTimePicker1;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3;
    TRadioGroup *RadioGroup1, *RadioGroup2;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QCheckBox *Address_chk, *DueDate_chk, *Subsequent_chk, *Comments_chk, *ZeroBalance_chk,
        *CheckBox1, *Detailed_report;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    // A client range typed backwards refuses the export.
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("ar07_frm"); }

private:
    QString message(int line) const;

    CodeRange m_clients;
    CodeBox m_territory;
    Tar07_qrfrm m_detailed{false};
    Tar07_qrfrm m_summary{true};
    std::unique_ptr<AgingRowSource> m_rows;
    AgingLimits m_limits;
    ledger::CompanyCurrencies m_currencies;
};

} // namespace orvel::receivables
