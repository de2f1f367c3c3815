#pragma once

#include "forms/actionmap.h"
#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>
#include <optional>

namespace orvel::invoicing {

// "End of month procedure" of invoicing: moves the current invoices dated up to the chosen day
// into the invoice history and moves the invoicing period on (runInvoicingMonthEnd), then
// shows the finished notice and closes.
class Tfa11_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tfa11_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa11_frm(QWidget* parent = nullptr);
    ~Tfa11_frm() override;

    void FormActivate();
    void Button1Click(); // InvoicingEndOfMonth

    QList<QLabel*> Labels; // the notice's three lines, then the date's caption
    QDateEdit* Date_field;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *HelpBtn, *ExitBtn;

private:
    ProcedureBar m_bar;
    Connection m_company;
    std::optional<int> m_period;
};

} // namespace orvel::invoicing
