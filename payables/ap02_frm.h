#pragma once

#include "forms/reportscreen.h"
#include "payables/ap02_report.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::payables {

// "List of suppliers": prints, previews or exports the supplier file, detailed or summary,
// for a range of codes, one territory or all, active, inactive or all suppliers. Writes
// nothing.
class Tap02_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tap02_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap02_frm(QWidget* parent = nullptr);
    ~Tap02_frm() override;

    SupplierListSelection selection() const;
    // The report chosen (detailed or summary).
    Tap02_qrfrm& chosenReport();

    QLabel *Label1, *Label2, *Label3;
    TVeltranaMaskEdit *FromSupplier, *ToSupplier, *Terr;
    QToolButton *Search_btn1, *Search_btn2, *BitBtn3;
    TRadioGroup *cbx_Active, *Detail_Summary;

protected:
    void activated() override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("ap02_frm"); }
    bool screenKey(QKeyEvent* key) override;

private:
    void pick(TVeltranaMaskEdit* edit, bool territory);

    Tap02_qrfrm m_detailed{false};
    Tap02_qrfrm m_summary{true};
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::payables
