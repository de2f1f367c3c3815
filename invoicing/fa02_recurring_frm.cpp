/*
 * Runs the screens for recurring documents: the schedule of a template, the choice between editing
 * templates and invoicing them, and the range dialog that makes the invoices. The schedule keeps
 * controls and model header in step: showHeader() copies header to controls, write() copies back
 * at a change, and m_showing keeps the first from setting off the second. The range dialog builds
 * a request, has it checked and only then obtains the run, whose callbacks feed the progress
 * window, the invoice output and the notices. It stays hidden during the run and keeps the outcome
 * in m_result.
 */
#include "invoicing/fa02_recurring_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "invoicing/fa02_dm.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvel::invoicing {

// ---- The schedule of a template ----------------------------------------------------------------

Fa02RecurringSchedule::Fa02RecurringSchedule(Tfa02_dm& dm, QWidget* parent)
    : QObject(parent), m_dm(dm) {
    Recurrence_box =
        withObjectName(new QGroupBox(QStringLiteral("Recurrence"), parent), "Recurrence_box");
    auto* grid = new QGridLayout(Recurrence_box);
    Every_label = namedLabel("Every_label", "Every");
    Start_label = namedLabel("Start_label", "Start date");
    End_label = namedLabel("End_label", "End date");
    Next_label = namedLabel("Next_label", "Next invoice date");
    Last_label = namedLabel("Last_label", "Last invoice date");
    LastDate = namedLabel("LastDate", "");
    Duration_edit = withObjectName(new QSpinBox(Recurrence_box), "Duration_edit");
    Duration_edit->setRange(0, 999);
    Unit_combo = withObjectName(new QComboBox(Recurrence_box), "Unit_combo");
    // The order of the entries is the stored code: index 0 is days, 1 months and 2 years, written
    // to Fahdr_dys_mths_yrs as it stands.
    Unit_combo->addItems(
        {QStringLiteral("Days"), QStringLiteral("Months"), QStringLiteral("Years")});
    StartDate_field = withObjectName(new TDateEdit(Recurrence_box), "StartDate_field");
    EndDate_field = withObjectName(new TDateEdit(Recurrence_box), "EndDate_field");
    NextDate_field = withObjectName(new TDateEdit(Recurrence_box), "NextDate_field");
    grid->addWidget(Every_label, 0, 0);
    grid->addWidget(Duration_edit, 0, 1);
    grid->addWidget(Unit_combo, 0, 2);
    grid->addWidget(Next_label, 0, 3);
    grid->addWidget(NextDate_field, 0, 4);
    grid->addWidget(Last_label, 0, 5);
    grid->addWidget(LastDate, 0, 6);
    grid->addWidget(Start_label, 1, 0);
    grid->addWidget(StartDate_field, 1, 1, 1, 2);
    grid->addWidget(End_label, 1, 3);
    grid->addWidget(EndDate_field, 1, 4);
    connect(Duration_edit, &QSpinBox::valueChanged, this, [this] { write(); });
    connect(Unit_combo, &QComboBox::currentIndexChanged, this, [this] { write(); });
    for (QDateEdit* d : {StartDate_field, EndDate_field, NextDate_field})
        connect(d, &QDateEdit::dateChanged, this, [this] { write(); });
    // Hidden from the start, which also keeps write() away from the header until a recurring
    // document is shown.
    Recurrence_box->hide();
}

// A new template gets a period of 0 days and today for all four dates, including the last invoice
// date, which has no control to edit it. For another kind of document the box is hidden and the
// header left untouched.
void Fa02RecurringSchedule::documentStarted(bool recurring) {
    if (!recurring) {
        hide();
        return;
    }
    Dataset& h = m_dm.header();
    h.field(QStringLiteral("Fahdr_duration")).setAsInteger(0);
    h.field(QStringLiteral("Fahdr_dys_mths_yrs")).setAsInteger(0);
    h.field(QStringLiteral("Fahdr_type")).setAsInteger(0);
    for (const char* d : {"Fahdr_start_date", "Fahdr_end_date", "Fahdr_last_invoice_date",
                          "Fahdr_next_invoice_date"})
        h.field(QString::fromLatin1(d)).setAsDate(QDate::currentDate());
    showHeader();
    Recurrence_box->show();
}

void Fa02RecurringSchedule::showHeader() {
    const Dataset& h = m_dm.header();
    // The setters below emit change signals. Without the flag the first of them would call
    // write(), which would put the dates still on the screen from the previous template over the
    // header's dates before they were read.
    m_showing = true;
    Duration_edit->setValue(h.field(QStringLiteral("Fahdr_duration")).asInteger());
    // A stored code outside 0 to 2 would leave the combo with nothing selected; 7 is shown as
    // years, -1 as days.
    Unit_combo->setCurrentIndex(
        std::clamp(h.field(QStringLiteral("Fahdr_dys_mths_yrs")).asInteger(), 0, 2));
    auto date = [&h](const char* column) {
        const QDate d = h.field(QString::fromLatin1(column)).asDate();
        // An invalid date is shown as today. The header keeps the invalid one until something in
        // the box changes, when write() stores all the dates shown.
        return d.isValid() ? d : QDate::currentDate();
    };
    StartDate_field->setDate(date("Fahdr_start_date"));
    EndDate_field->setDate(date("Fahdr_end_date"));
    NextDate_field->setDate(date("Fahdr_next_invoice_date"));
    // The last invoice date is display only: write() leaves it alone, and an invalid one shows as
    // blank instead of today.
    const QDate last = h.field(QStringLiteral("Fahdr_last_invoice_date")).asDate();
    LastDate->setText(last.isValid() ? formatDate(last) : QString());
    m_showing = false;
    Recurrence_box->show();
}

void Fa02RecurringSchedule::hide() {
    Recurrence_box->hide();
}

void Fa02RecurringSchedule::write() {
    // isHidden() asks about the box itself. isVisible() would also be false while the form around
    // it is not shown, and changes made then would be lost.
    if (m_showing || Recurrence_box->isHidden())
        return;
    Dataset& h = m_dm.header();
    h.field(QStringLiteral("Fahdr_duration")).setAsInteger(Duration_edit->value());
    h.field(QStringLiteral("Fahdr_dys_mths_yrs")).setAsInteger(Unit_combo->currentIndex());
    h.field(QStringLiteral("Fahdr_start_date")).setAsDate(StartDate_field->date());
    h.field(QStringLiteral("Fahdr_end_date")).setAsDate(EndDate_field->date());
    h.field(QStringLiteral("Fahdr_next_invoice_date")).setAsDate(NextDate_field->date());
}

// ---- Recurring transactions --------------------------------------------------------------------

Trecurring_frm::Trecurring_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Trecurring_frm"));
    setWindowTitle(QStringLiteral("Recurring transactions"));
    auto* page = new QVBoxLayout(this);
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Recurring Transactions"));
    RadioGroup1->setItems({QStringLiteral("Create/Edit recurring transaction"),
                           QStringLiteral("Invoice recurring transaction")});
    RadioGroup1->setItemIndex(0);
    page->addWidget(RadioGroup1);
    Button2 = namedButton("Button2", "Ok");
    Button1 = namedButton("Button1", "Cancel");
    Button2->setDefault(true);
    page->addLayout(rowOf({}, {Button2, Button1}));
    connect(Button2, &QPushButton::clicked, this, &Trecurring_frm::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &Trecurring_frm::Button1Click);
}

void Trecurring_frm::Button2Click() {
    m_choice = RadioGroup1->itemIndex();
    accept();
}

void Trecurring_frm::Button1Click() {
    // -1 matches neither item of the group, so a cancel cannot be taken for the first choice.
    m_choice = -1;
    reject();
}

// ---- Creating invoices -------------------------------------------------------------------------

Tcreating_invoices_frm::Tcreating_invoices_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcreating_invoices_frm"));
    setWindowTitle(QStringLiteral("Creating invoices"));
    auto* grid = new QGridLayout(this);
    Label1 = namedLabel("Label1", "Client");
    Label2 = namedLabel("Label2", "Invoice #");
    Label3 = namedLabel("Label3", "");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit2 = withObjectName(new QLineEdit(this), "Edit2");
    for (QLineEdit* e : {Edit1, Edit2})
        e->setReadOnly(true);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0, 1, 2);
}

// Shows the position as, for example, 3 / 12. The window opens at the first call and is reused by
// the later ones; this method hides the inherited show(), hence the qualified call.
void Tcreating_invoices_frm::show(const RecurringProgress& p) {
    Edit1->setText(p.client);
    Edit2->setText(p.invoice);
    Label3->setText(QStringLiteral("%1 / %2").arg(p.index).arg(p.count));
    if (!isVisible())
        QDialog::show();
    // The run is called straight from a button's handler, so the event loop does not get its turn
    // by itself and the new texts would not be painted. Clicks and keys are left in the queue, so
    // none of them acts on a screen in the middle of an invoice.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Invoice recurring transactions ------------------------------------------------------------

Tselect_range_frm::Tselect_range_frm(Connection& company,
                                     std::function<RecurringInvoicing&()> makeRun, int copies,
                                     QWidget* parent)
    : TfrmSubVeltMain(parent), m_company(company), m_makeRun(std::move(makeRun)), m_copies(copies) {
    setObjectName(QStringLiteral("Tselect_range_frm"));
    setWindowTitle(QStringLiteral("Invoice recurring transactions"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = namedLabel("Label1", "From client ");
    Label2 = namedLabel("Label2", "To client");
    Label3 = namedLabel("Label3", "From date");
    Label4 = namedLabel("Label4", "To date");
    Label5 = namedLabel("Label5", "Invoice date");
    Label6 = namedLabel("Label6", "# of copies");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit2 = withObjectName(new QLineEdit(this), "Edit2");
    for (QLineEdit* e : {Edit1, Edit2})
        e->setMaxLength(10);
    Search_btn = withObjectName(new QToolButton(this), "Search_btn");
    BitBtn1 = withObjectName(new QToolButton(this), "BitBtn1");
    for (QToolButton* b : {Search_btn, BitBtn1}) {
        b->setIcon(searchIcon());
        b->setToolTip(QStringLiteral("List of clients"));
        b->setFocusPolicy(Qt::NoFocus);
    }
    DateTimePicker1 = withObjectName(new TDateEdit(this), "DateTimePicker1");
    DateTimePicker2 = withObjectName(new TDateEdit(this), "DateTimePicker2");
    DateTimePicker3 = withObjectName(new TDateEdit(this), "DateTimePicker3");
    CheckBox1 =
        withObjectName(new QCheckBox(QStringLiteral("Use Next invoice date"), this), "CheckBox1");
    CheckBox2 = withObjectName(new QCheckBox(QStringLiteral("Print invoices"), this), "CheckBox2");
    CheckBox2->setChecked(true);
    SpinEdit1 = withObjectName(new QSpinBox(this), "SpinEdit1");
    SpinEdit1->setRange(1, 10);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Search_btn, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(DateTimePicker1, 2, 1);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(DateTimePicker2, 3, 1);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(DateTimePicker3, 4, 1);
    grid->addWidget(CheckBox1, 5, 1);
    grid->addWidget(CheckBox2, 6, 1);
    grid->addWidget(Label6, 7, 0);
    grid->addWidget(SpinEdit1, 7, 1);
    page->addLayout(grid);
    Button1 = namedButton("Button1", "Ok");
    Button2 = namedButton("Button2", "Cancel");
    page->addLayout(rowOf({}, {Button1, Button2}));
    // Made once and shown only when the run reports progress. Being a window of its own, it can be
    // visible while this one is hidden.
    Creating = new Tcreating_invoices_frm(this);
    // The window is at least as wide as its title in either language, with room for the title
    // bar's icon and buttons, so the title is never cut short.
    auto fitTitle = [this](const QString& title) {
        // A title 200 pixels wide gives 200 * 6 / 5 + 140 = 380. Multiplying first matters in
        // integers: 6 / 5 alone would be 1 and the extra fifth would be gone.
        setMinimumWidth(fontMetrics().horizontalAdvance(title) * 6 / 5 + 140);
    };
    connect(this, &QWidget::windowTitleChanged, this, fitTitle);
    fitTitle(windowTitle());
    InitDatePickers(this);
    FormActivate();
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tselect_range_frm::Search_btnClick));
    connect(BitBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tselect_range_frm::BitBtn1Click));
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tselect_range_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            guardedHandler(this, &Tselect_range_frm::Button2Click));
}

void Tselect_range_frm::showEvent(QShowEvent* e) {
    TfrmSubVeltMain::showEvent(e);
    FormActivate();
}

// Runs at construction and again at each showing: the dates go back to today and the copies to the
// default passed in, while client codes and check boxes stay as the user left them.
void Tselect_range_frm::FormActivate() {
    const QDate today = QDate::currentDate();
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2, DateTimePicker3})
        d->setDate(today);
    SpinEdit1->setValue(m_copies);
    Edit1->setFocus();
}

// ModuleLink.field carries the code both ways: the text of the box goes in and the chosen code
// comes out. A blank answer leaves the box as it was.
void Tselect_range_frm::pickClient(QLineEdit* box) {
    ModuleLink.field = box->text();
    {
        Tclient_lookfrm list(m_company, ModuleLink);
        execModal(list);
    }
    const QString code = ModuleLink.field.trimmed();
    if (!code.isEmpty())
        box->setText(code);
    box->setFocus();
}

void Tselect_range_frm::Search_btnClick() {
    pickClient(Edit1);
}

void Tselect_range_frm::BitBtn1Click() {
    pickClient(Edit2);
}

// Printing and copies are not part of the request; they are read from the controls as each invoice
// is saved.
RecurringRunRequest Tselect_range_frm::request() const {
    RecurringRunRequest r;
    r.fromClient = Edit1->text();
    r.toClient = Edit2->text();
    r.fromDate = DateTimePicker1->date();
    r.toDate = DateTimePicker2->date();
    r.invoiceDate = DateTimePicker3->date();
    r.useNextInvoiceDate = CheckBox1->isChecked();
    return r;
}

void Tselect_range_frm::Button1Click() {
    const RecurringRunRequest r = request();
    if (const std::optional<RecurringRunStop> stop = checkRecurringRun(r)) {
        showInformation(recurringRunStopText(*stop), this);
        (*stop == RecurringRunStop::ClientRange ? static_cast<QWidget*>(Edit1)
         : *stop == RecurringRunStop::DateRange ? DateTimePicker1
                                                : DateTimePicker3)
            ->setFocus();
        return;
    }
    RecurringInvoicing& run = m_makeRun();
    run.onProgress = [this](const RecurringProgress& p) { Creating->show(p); };
    // Without outputInvoice the invoices are saved and nothing is output. With it, the call is
    // made even when printing is off, and the state of the check box is passed along.
    run.onSaved = [this](const QString& invoice) {
        if (outputInvoice)
            outputInvoice(invoice, CheckBox2->isChecked(), SpinEdit1->value());
    };
    run.onNotice = [this](const RecurringProgress& p, const QString& text) {
        showInformation(p.client + QStringLiteral(": ") + text, this);
    };
    // Hidden, the dialog cannot be used to start a second run, and its controls keep the values
    // the callbacks read.
    hide();
    m_result = run.run(r);
    Creating->hide();
    // After a stop halfway the reason comes first and the count below it: with 4 invoices already
    // made, the message still reports the 4.
    QString summary = msg("fa02.recurringDone").arg(m_result.invoices.size());
    if (!m_result.stopped.isEmpty())
        summary = m_result.stopped + QStringLiteral("\n\n") + summary;
    showInformation(summary, parentWidget());
    // Accepted even when the run stopped early, so acceptance does not mean that everything was
    // invoiced; m_result tells that.
    accept();
}

void Tselect_range_frm::Button2Click() {
    reject();
}

} // namespace orvel::invoicing
