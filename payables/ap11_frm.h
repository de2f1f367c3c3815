#pragma once

#include "forms/actionmap.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "payables/ap11_dm.h"

#include <memory>

class QFrame;

namespace orvel::payables {

// "End of month procedure" of the payables: the explanation, the date of the end of the month
// and "Proceed with update", which closes the month in one transaction (PayableMonthEnd), tells
// that it has finished and closes the screen.
class Tap11_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tap11_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap11_frm(QWidget* parent = nullptr);
    ~Tap11_frm() override;

    Tap11_dm& dm() { return *m_dm; }

    void FormActivate();
    Q_INVOKABLE void InitDateFields(const QString& format);

    void Button1Click();
    void SetButtonsEnabled(bool enabled);

    QLabel *Label1, *LabelMsg;
    QFrame* Shape1;
    QDateEdit* date_field;
    QPushButton *Button1, *Help_btn, *Exit_btn;
    QProgressBar* ProgressBar1;
    QPlainTextEdit *Memo1, *memDate, *Memo3;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();

    std::unique_ptr<Tap11_dm> m_dm;
};

} // namespace orvel::payables
