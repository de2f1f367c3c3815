#pragma once

#include "forms/actionmap.h"
#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "receivables/clientrange.h"
#include "receivables/creditsuspension.h"

#include <QList>

class QDateTimeEdit;

namespace orvel::receivables {

// "Suspend client credit": puts the selected clients whose balance has been outstanding too
// long on credit hold, and takes those back under the minimum off it (suspendClientCredit),
// then shows the finished notice and closes.
class Tar14_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tar14_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar14_frm(QWidget* parent = nullptr);
    ~Tar14_frm() override;

    void FormActivate();
    void ProceedBtnClick();
    // The options the boxes give: an unreadable minimum counts as 0.
    CreditSuspensionOptions options() const;

    QList<QLabel*> Labels;
    QDateTimeEdit* DateTimePicker1;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4, *CheckBox5;
    TRadioGroup* RadioGroup1;
    QProgressBar* ProgressBar1;
    QPushButton *ProceedBtn, *HelpBtn, *ExitBtn;

private:
    ProcedureBar m_bar;
    Connection m_company;
    CodeRange m_clients;
    CodeBox m_territory, m_minimum;
    ChoicePicks m_picks{this, m_company, [this] { FormActivate(); }};
    QList<int> m_dayLimits; // of the five aging columns
};

} // namespace orvel::receivables
