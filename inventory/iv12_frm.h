#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel {
class RecordLocks;
}

namespace orvel::inventory {

// "End of month procedure": purges the movements up to the chosen date and moves every stock
// row into the new month (month counters, opening quantity, sold history).
class Tiv12_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv12_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv12_frm(QWidget* parent = nullptr);
    ~Tiv12_frm() override;

    void FormActivate();
    // "Continue": the whole procedure; refused while an adjustment entry is open anywhere.
    void Button1Click();

    QList<QLabel*> Labels;
    QDateEdit* edtDate;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *HelpBtn, *ExitBtn;

private:
    ProcedureBar m_bar;
    Connection m_company;
    RecordLocks& m_locks;
    // The month ends run when the screen opened: a run refuses when another workstation
    // closed a month since.
    int m_monthsClosed = 0;
};

} // namespace orvel::inventory
