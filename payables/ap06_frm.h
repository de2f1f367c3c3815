#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "payables/ap06_dm.h"
#include "payables/ap06_report.h"

#include <memory>

namespace orvel::payables {

// The message lines of the screen's memo.
enum class Ap06Line : int {
    Purchase = 0, // the abbreviations of the types "1" to "6" are lines 0 to 5
    Default = 6,  // the home currency in the currency lists
    NoConversion = 7,
};

// "Aging of accounts": prints, previews or exports the aging of the suppliers' open items (or
// their history) at a date, detailed or summary. Writes nothing.
class Tap06_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tap06_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap06_frm(QWidget* parent = nullptr);
    ~Tap06_frm() override;

    void Detailed_reportClick();
    void CheckBox1Click();

    PayableAgingSelection selection() const;
    Tap06_qrfrm& chosenReport();
    Tap06_dm& dm() { return *m_dm; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *AllLabel;
    QDateEdit* report_date;
    TRadioGroup* cbx_Active;
    TVeltranaMaskEdit *FromSupplier, *ToSupplier;
    QToolButton *BitBtn1, *BitBtn2;
    QComboBox *older_than, *ComboBox1, *ComboBox2;
    QCheckBox *use_du_date, *Include_subsequent, *SupplierComments, *zerobalance, *CheckBox1,
        *Detailed_report;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    // A supplier range typed backwards refuses the export.
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("ap06_frm"); }

private:
    QString message(int line) const;
    QString message(Ap06Line line) const;
    CodeRange m_suppliers;

    std::unique_ptr<Tap06_dm> m_dm;
    Tap06_qrfrm m_detailed{false};
    Tap06_qrfrm m_summary{true};
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::payables
