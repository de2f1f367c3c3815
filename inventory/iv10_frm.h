#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel::inventory {

// The numbered message lines of the count update (IntlStrings1).
enum class Iv10Line { Finished = 0, StoreNotFound = 1, LineCodeNotFound = 2 };

// "Physical count update": the counted quantities of a store (or of every store) become the
// book quantities of their stock rows.
class Tiv10_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv10_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv10_frm(QWidget* parent = nullptr);
    ~Tiv10_frm() override;

    void FormActivate();
    void btnexecuteupdateClick();
    void storeExit();
    void lineCodeExit(TVeltranaMaskEdit* edit);
    void storeListClick();
    void lineListClick(TVeltranaMaskEdit* edit);
    void CheckBox1oClick();

    QString message(Iv10Line line) const;

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *store, *from_line_code, *to_line_code, *From_bin_location, *To_bin_location;
    QToolButton *StoreBtn, *FromLineBtn, *ToLineBtn;
    QCheckBox* CheckBox1o;
    QDateEdit* dtpFromDate;
    QProgressBar* ProgressBar1;
    QPushButton *btnexecuteupdate, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    bool leavingToButton() const;
    ProcedureBar m_bar;
    Connection m_company;
    RecordLocks& m_locks;
};

} // namespace orvel::inventory
