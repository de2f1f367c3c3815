#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel::ledger {

// The message lines of the screen (IntlStrings1), one per refusal of the year end.
enum class Gl14Line {
    NoRetainedEarningsAccount = 0,
    YearAlreadyArchived = 1, // %1: the year
    NoPeriodRanges = 2,
    BackupFolderUnusable = 3, // %1: the folder
    AnotherSessionLive = 4,
};

// "End of year procedure": closes the fiscal year of the open company (YearEnd) at once when
// Proceed is clicked, shows the finished notice and closes. A refusal is explained and
// nothing is done; without a retained-earnings account the window closes after the message.
class Tgl14_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tgl14_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl14_frm(QWidget* parent = nullptr);
    ~Tgl14_frm() override;

    void FormActivate();
    void ProceedBtnClick();

    QString message(Gl14Line line) const;

    QPlainTextEdit* Memo1; // what the procedure does
    QList<QLabel*> Labels;
    QProgressBar* ProgressBar1;
    QPushButton *ProceedBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    ProcedureBar m_bar;
    Connection m_company;
};

} // namespace orvel::ledger
