#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "statements/gl10_dm.h"
#include "statements/gl10_report.h"

#include <QList>
#include <memory>
#include <optional>

namespace orvel::statements {

// "Financial statements": a report of the layouts printed for a period (or up to a date),
// with the companies to merge, a named budget, a year, a currency, units, fractions,
// percentages and landscape; "Print", "Preview" or "To Clipboard".
class Tgl10_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    // On the session's installation and open company.
    explicit Tgl10_frm(QWidget* parent = nullptr);
    Tgl10_frm(const QString& systemConnection, int company, QWidget* parent = nullptr);
    ~Tgl10_frm() override;

    void FormActivate();
    void Button1Click(); // Print
    void Button2Click(); // Preview
    void Button3Click(); // To Clipboard
    void BitBtn3Click(); // the budget list
    // The period box is left: false (focus back) for a blank or invalid period.
    bool PeriodExit();

    enum Line { BadPeriod = 0, CurrentYear = 1 };
    enum class Output { Print, Preview, Clipboard };
    // The run: the date check, the computed statement with the screen's choices; nothing
    // when the date check refused (its message shown). The buttons are enabled again however
    // it ends.
    std::optional<ComputedStatement> run();
    StatementChoices choices() const;
    QList<int> checkedCompanies() const;
    Tgl10_dm& dm() { return *m_dm; }
    Tgl10_qrfrm_bs& statementReport() { return m_report; }

    TVeltranaDBGrid* DBGrid1;
    QLabel *PresLabel, *PeriodLabel, *DateLabel, *CompanyLabel1, *CompanyLabel2, *BudgetLabel,
        *ConvertLabel, *YearLabel, *UnitsLabel, *ProgressLabel;
    QDateEdit *Pres_date, *dtpDate;
    TVeltranaMaskEdit *Period, *VeltranaMaskEdit1;
    QListWidget* Company_list;
    QToolButton* BitBtn3;
    QCheckBox *percentages_check1, *landscape1, *chkPrintDecimals, *PrintDialog;
    QComboBox *ComboBox2, *ComboBox1, *units_combobox;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *Button2, *Button3, *Exit_btn, *Help_btn;
    QPlainTextEdit* IntlStrings1;

private:
    void output(Output how);
    QString message(Line line) const;
    QList<QWidget*> buttons() const;
    // No run going on (the run buttons are on).
    bool idle() const;
    std::unique_ptr<Tgl10_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QString m_system;
    QList<ledger::CurrencyChoice> m_conversions;
    QList<int> m_years;
    QList<int> m_companyCodes;
    Tgl10_qrfrm_bs m_report;
};

} // namespace orvel::statements
