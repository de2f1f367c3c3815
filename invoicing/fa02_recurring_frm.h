#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "invoicing/recurringinvoices.h"

#include <functional>

namespace orvel::invoicing {

class Tfa02_dm;

// The schedule of a recurring template on the entry screen ("Recurrence", shown for a
// recurring document only): every N days, months or years, the start, end and next invoice
// dates, and the last invoice date shown. Each change is written to the document's header at
// once; the save refuses a recurrence below 1.
class Fa02RecurringSchedule : public QObject {
    Q_OBJECT
public:
    Fa02RecurringSchedule(Tfa02_dm& dm, QWidget* parent);
    QGroupBox* box() const { return Recurrence_box; }
    // A document of the type was started: a recurring one shows the box with its defaults
    // (recurrence 0 in days, every date today, as a new template starts).
    void documentStarted(bool recurring);
    // The header's schedule shown again (a template recalled).
    void showHeader();
    void hide();

    QGroupBox* Recurrence_box;
    QLabel *Every_label, *Start_label, *End_label, *Next_label, *Last_label, *LastDate;
    QSpinBox* Duration_edit;
    QComboBox* Unit_combo;
    QDateEdit *StartDate_field, *EndDate_field, *NextDate_field;

private:
    void write();
    Tfa02_dm& m_dm;
    bool m_showing = false;
};

// "Recurring transactions": work on a recurring template (0) or invoice the templates due (1);
// Cancel answers -1.
class Trecurring_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Trecurring_frm(QWidget* parent = nullptr);
    void Button2Click(); // Ok
    void Button1Click(); // Cancel
    int choice() const { return m_choice; }

    TRadioGroup* RadioGroup1;
    QPushButton *Button2, *Button1;

private:
    int m_choice = -1;
};

// "Creating invoices": the client and the number of the invoice being made, with n of m. Its
// language rows are under "Tcreating_invoices_f", the form name as the tables keep it.
class Tcreating_invoices_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tcreating_invoices_frm(QWidget* parent = nullptr);
    void show(const RecurringProgress& progress);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit1, *Edit2;
};

// "Invoice recurring transactions": the client and date ranges, the invoice date, and the run.
// Ok checks the ranges (message and focus on the box at fault, nothing made), then runs
// `RecurringInvoicing` with "Creating invoices" shown, each skipped template's message shown as
// it comes, and a summary (or the error that stopped the run) at the end.
class Tselect_range_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    // `makeRun` gives the run over the entry screen's document model; `copies` is the entry
    // screen's number of copies.
    Tselect_range_frm(Connection& company, std::function<RecurringInvoicing&()> makeRun, int copies,
                      QWidget* parent = nullptr);
    void FormActivate();
    void Search_btnClick(); // "From client " list
    void BitBtn1Click();    // "To client" list
    void Button1Click();    // Ok: the run
    void Button2Click();    // Cancel

    RecurringRunRequest request() const;
    const RecurringRunResult& runResult() const { return m_result; }
    // Prints or mails an invoice the run made, as the entry screen does after a save:
    // "Print invoices" and "# of copies" given.
    std::function<void(const QString& invoice, bool print, int copies)> outputInvoice;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit *Edit1, *Edit2;
    QToolButton *Search_btn, *BitBtn1;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3;
    QCheckBox *CheckBox1, *CheckBox2;
    QSpinBox* SpinEdit1;
    QPushButton *Button1, *Button2;
    Tcreating_invoices_frm* Creating;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pickClient(QLineEdit* box);

    Connection& m_company;
    std::function<RecurringInvoicing&()> m_makeRun;
    int m_copies;
    RecurringRunResult m_result;
};

} // namespace orvel::invoicing
