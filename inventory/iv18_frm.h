#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>

namespace orvel::inventory {

// The numbered message lines of the change of product code (IntlStrings1).
enum class Iv18Line { NewExists = 0, OldMissing = 1, EmptyCode = 2, Ask = 3, AskTo = 4 };

// "Change product code": a product's new line and item codes, written into every table that
// keys rows by product; invoiced lines keep theirs.
class Tiv18_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv18_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv18_frm(QWidget* parent = nullptr);
    ~Tiv18_frm() override;

    void FormActivate();
    void Button1Click(); // "Proceed"
    void Cancel_btnClick();
    void oldLineExit();
    void oldItemExit();
    void newCodeExit(TVeltranaMaskEdit* box);
    void listClick(TVeltranaMaskEdit* box);

    QString message(Iv18Line line) const;

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *Old_line_code, *Old_item_code, *New_line_code, *New_item_code;
    QToolButton *OldLineBtn, *OldItemBtn;
    QLabel *DescCaption, *Description;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *Cancel_btn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    bool leavingToButton(bool oldCode) const;
    void setBusy(bool busy);
    void clearBoxes();
    ProcedureBar m_bar;
    Connection m_company;
    RecordLocks& m_locks;
};

} // namespace orvel::inventory
