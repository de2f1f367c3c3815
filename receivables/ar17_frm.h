#pragma once

#include "forms/actionmap.h"
#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel::receivables {

// The message lines of the screen (IntlStrings1).
enum class Ar17Line {
    OldCodeMissing = 0,
    NewCodeTaken = 1,
    Confirm = 2, // Confirm + old code + ConfirmTo + new code + ConfirmEnd
    ConfirmTo = 3,
    ConfirmEnd = 4,
    Done = 5,
    NewCodeEmpty = 6,
};

// "Change client code": gives an existing client a new code in every table that names it
// (changeClientCode), after the checks and the user's confirmation. The screen stays open
// for another change.
class Tar17_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tar17_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar17_frm(QWidget* parent = nullptr);
    ~Tar17_frm() override;

    void FormActivate();
    void ProceedBtnClick();
    void OldCodeExit(); // shows the old client's name
    void SearchBtn1Click();

    QString message(Ar17Line line) const;

    QList<QLabel*> Labels; // the notice's three lines, then the captions
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton* SearchBtn1;
    QLabel* CliName;
    QProgressBar* ProgressBar1;
    QPushButton *ProceedBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    ProcedureBar m_bar;
    Connection m_company;
};

} // namespace orvel::receivables
