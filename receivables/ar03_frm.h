#pragma once

#include "forms/reportscreen.h"
#include "receivables/ar03_report.h"

class QLabel;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::receivables {

// "List of clients": prints, previews or exports the client file, detailed or summary, for
// a choice of clients in client or salesrep order. Writes nothing.
class Tar03_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tar03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar03_frm(QWidget* parent = nullptr);
    ~Tar03_frm() override;

    ClientListSelection selection() const;
    // The report chosen (detailed or summary).
    Tar03_qrfrm& chosenReport();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3, *SearchBtn4, *SearchBtn5;
    TRadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3;

protected:
    void activated() override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("ar03_frm"); }
    bool screenKey(QKeyEvent* key) override;

private:
    void pick(TVeltranaMaskEdit* edit, int kind);

    Tar03_qrfrm m_detailed{false};
    Tar03_qrfrm m_summary{true};
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::receivables
