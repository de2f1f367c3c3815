#pragma once

#include "forms/actionmap.h"
#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>
#include <optional>

namespace orvel::receivables {

// The notices of the month end (IntlStrings1): the year-end notice takes three lines.
enum class Ar11Line { YearEndNotice1 = 0, YearEndNotice2 = 1, YearEndNotice3 = 2 };

// "End of month procedure": removes the invoices settled at the chosen date from the open
// items (into the history when the company keeps it), sets the month's sales of clients and
// salesreps to 0 and moves the receivable period on (runMonthEnd), then shows the finished
// notice and closes.
class Tar11_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tar11_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar11_frm(QWidget* parent = nullptr);
    ~Tar11_frm() override;

    void FormActivate();
    void ProceedBtnClick();

    // Whether the notice says that the year end is due (the last period is reached).
    bool showsYearEndNotice() const { return m_yearEndNotice; }

    QList<QLabel*> Labels; // the notice's five lines, then the date's caption
    QDateEdit* DateEdit1;
    QProgressBar* ProgressBar1;
    QPushButton *ProceedBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

private:
    ProcedureBar m_bar;
    Connection m_company;
    std::optional<int> m_period;
    bool m_yearEndNotice = false;
};

} // namespace orvel::receivables
