#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel::inventory {

// The numbered message lines of the purge of serial numbers (IntlStrings1).
enum class Iv20Line {
    ProductMissing = 0,
    AskSerial = 2,
    SerialMissing = 3,
    AskDate = 4,
    NoSoldSerials = 5,
};

// "Purge serial numbers": one serial number of a product, or every serial number sold up to a
// date.
class Tiv20_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv20_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv20_frm(QWidget* parent = nullptr);
    ~Tiv20_frm() override;

    void FormActivate();
    void DeleteClick();
    void CancelClick();
    void methodChanged();
    void itemExit();
    void listClick(TVeltranaMaskEdit* box);

    QString message(Iv20Line line) const;

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *LineCode, *ItemCode, *SerialNumber;
    QToolButton *LineBtn, *ItemBtn;
    QDateEdit* DateSold;
    TRadioGroup* RadioGroup1; // "Purge methods"
    QProgressBar* ProgressBar1;
    QPushButton *Delete, *Cancel, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    bool leavingToButton() const;
    void setBusy(bool busy);
    void clearBoxes();
    ProcedureBar m_bar;
    Connection m_company;
    RecordLocks& m_locks;
};

} // namespace orvel::inventory
