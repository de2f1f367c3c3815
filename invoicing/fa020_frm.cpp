/*
 * Runs the entry of a service invoice: the user starts from the start panel, names a client, types
 * lines in the grid and accepts. Edits go to the data module's header and line datasets, and
 * showHeader and showTotals fill the controls back from there. Two shared flags steer the
 * handlers: m_invoiceOpen says an invoice is being entered, and m_filling mutes the handlers that
 * would otherwise write back what the screen itself puts into a control. activated() must run
 * before an entry, since it opens the data module and fills the lists. On accepting, confirm()
 * leaves the typed number and the disabled buttons to save() and afterSave().
 */
#include "invoicing/fa020_frm.h"

#include "foundation/periods.h"
#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dateedit.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "foundation/messagechannel.h"
#include "invoicing/documentscreen.h"
#include "invoicing/documentoutput.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_output.h"
#include "invoicing/fa02_output_frm.h"
#include "invoicing/settaxable_frm.h"
#include "invoicing/taxes_frm.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::invoicing {

Tfa020_frm::Tfa020_frm(QWidget* parent)
    : Tfa020_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

namespace {

// The service invoice model of the session's company and user; `lineText` gives the screen's
// message lines.
std::unique_ptr<Tfa020_dm> fa020InvoiceModel(Connection& company,
                                             std::function<QString(Fa020Line)> lineText) {
    auto o = sessionDocumentOptions<Tfa020_dm::Options>();
    o.lineText = std::move(lineText);
    return std::make_unique<Tfa020_dm>(company, o);
}

} // namespace

// The data module holds the connection by reference, so the shared pointer made here has to keep
// it alive for as long as the module is in use.
Tfa020_frm::Tfa020_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : Tfa020_frm(DocumentConnection{std::make_shared<Connection>(companyConnection)}, locks,
                 parent) {}

// The lambda captures this while the base class is still being constructed. It may be stored at
// that point but not called: message() is a member function and must not run before the bases
// exist.
Tfa020_frm::Tfa020_frm(const DocumentConnection& company, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("fa020"),
                     fa020InvoiceModel(*company.connection,
                                       [this](Fa020Line line) { return message(line); }),
                     company, AcceptEntryButtons, parent),
      m_locks(locks) {
    setWindowTitle(QStringLiteral("Service invoice entry - current period is "));
    build();
    // Made before the payment form, which takes it by reference.
    WrongTotalForm = new Tfa020_frm2(this);
    PaymentForm = new Tfa020payment_frm(dm(), *WrongTotalForm, this);
    // The first lambda reads the ChangeAccountForm member when it is called, not when it is made,
    // so it finds the finished dialog as the parent of its message although the pointer is
    // assigned only after the constructor returns.
    ChangeAccountForm = new Tfa020Change_account(
        dm(), [this](const QString& text) { showInformation(text, ChangeAccountForm); },
        [this] { return message(Fa020Line::UnknownAccount); }, this);
    ReprintForm = new Tfa020_doc_frm(
        *m_connection,
        [this](const ReprintChoice& c) {
            // A client offered the mail who answers No gets one copy; others "# Copies".
            return documentOutput().reprintService(c.number, SpinEdit1->value(),
                                                   msg("fa02.reprintAskMail"));
        },
        this);
    InitDatePickers(this);
}

// The focus handler is disconnected first because deleting a grid that has the focus can move the
// focus, and the handler would then touch the grid and the lines during their destruction.
Tfa020_frm::~Tfa020_frm() {
    // The grid and its binding go before the data module whose lines they show.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    delete DBGrid3;
    delete m_binding;
}

// Creates the controls and connects their handlers. The salesrep and terms lists stay empty and
// the grid has no data source until activated() has opened the data module.
void Tfa020_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    SpeedButton1 = namedButton("SpeedButton1", "Invoice");
    SpeedButton4 = namedButton("SpeedButton4", "Reprint");
    Start_Panel = documentStartPanel(central, {SpeedButton1, SpeedButton4}, 140);
    page->addWidget(Start_Panel);

    auto* header = new QGridLayout;
    const DocumentClientBox client = addDocumentClientBox(
        header, central, QStringLiteral("Client list"),
        {Label1, Client_code, Search_btn, DBText1, DBText2, DBText3, DBText4, DBText5});
    client.codeRow->addStretch();
    show_num = withObjectName(new QCheckBox(QStringLiteral("Display document number"), central),
                              "show_num");
    Label2 = namedLabel("Label2", "Comments");
    DBMemo1 = withObjectName(new QPlainTextEdit(central), "DBMemo1");
    DBMemo1->setFixedHeight(50);
    header->addWidget(show_num, client.nextRow, 1);

    Panel3 = withObjectName(new QWidget(central), "Panel3");
    auto* dates = new QGridLayout(Panel3);
    dates->setContentsMargins(0, 0, 0, 0);
    Label3 = namedLabel("Label3", "Invoice date");
    Label4 = namedLabel("Label4", "Due date");
    Label5 = namedLabel("Label5", "Salesrep");
    Label6 = namedLabel("Label6", "Terms");
    Date_field = withObjectName(new TDateEdit(central), "Date_field");
    Date_field->setCalendarPopup(true);
    Du_date_Field = withObjectName(new TDateEdit(Panel3), "Du_date_Field");
    Du_date_Field->setCalendarPopup(true);
    DBLookupComboBox2 = withObjectName(new QComboBox(Panel3), "DBLookupComboBox2");
    DBLookupComboBox3 = withObjectName(new QComboBox(Panel3), "DBLookupComboBox3");
    for (QComboBox* c : {DBLookupComboBox2, DBLookupComboBox3})
        c->setMinimumWidth(190);
    dates->addWidget(Label4, 0, 0);
    dates->addWidget(Du_date_Field, 0, 1);
    dates->addWidget(Label5, 1, 0);
    dates->addWidget(DBLookupComboBox2, 1, 1);
    dates->addWidget(Label6, 2, 0);
    dates->addWidget(DBLookupComboBox3, 2, 1);
    header->addWidget(Label3, 0, 2);
    header->addWidget(Date_field, 0, 3);
    header->addWidget(Panel3, 1, 2, 3, 2);
    header->addWidget(Label2, 4, 2);
    header->addWidget(DBMemo1, 5, 2, 2, 2);
    Label2->setEnabled(false);
    header->setColumnStretch(1, 1);
    page->addLayout(header);

    DBGrid3 = withObjectName(new TVeltranaDBGrid(central), "DBGrid3");
    DBGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
    page->addWidget(DBGrid3, 1);
    PopupMenu1 = withObjectName(new QMenu(this), "PopupMenu1");
    Changecost1 = PopupMenu1->addAction(QStringLiteral("Change sales account"));
    Changecost1->setObjectName(QStringLiteral("Changecost1"));
    Settaxcode1 = PopupMenu1->addAction(QStringLiteral("Set tax code"));
    Settaxcode1->setObjectName(QStringLiteral("Settaxcode1"));

    // The totals: Canadian taxes, or the VAT system's one amount with its details.
    Panel6 = withObjectName(new QFrame(central), "Panel6");
    auto* canadian = new QGridLayout(Panel6);
    addDocumentTotals(canadian, {Label8, Label9, Label10, Label11, SubTotal, Gst, Pst, Total});
    addDocumentVatTotals(central, {pnlVat, Label12, Label13, Label14, VatSubTotal, VatTaxes,
                                   VatTotal, btnVATDetails});
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(Panel6);
    totals->addWidget(pnlVat);
    page->addLayout(totals);

    addDocumentButtonBar(page, central, "SpeedButton2",
                         {SpeedButton2, Print_document_check, Label15, SpinEdit1, SaveButton,
                          CancelButton, ExitButton, HelpButton});

    connect(SpeedButton1, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa020_frm::SpeedButton1Click));
    connect(SpeedButton4, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa020_frm::SpeedButton4Click));
    connect(Client_code, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tfa020_frm::Client_codeExit));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa020_frm::Search_btnClick));
    connect(Date_field, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tfa020_frm::Date_fieldExit));
    // dateChanged also fires when the program sets the date. Without the two tests, showHeader and
    // ResetToStartPanel would write their own value into the header as if the user had typed it.
    connect(Du_date_Field, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_filling && m_invoiceOpen)
            runGuarded([&] { dm().header().field(QStringLiteral("Fahdr_du_date")).setAsDate(d); });
    });
    // activated comes only from a choice by the user, not from setCurrentIndex, so this handler
    // and the next need no m_filling test. The code is taken from the item's data, because the
    // visible text also holds the name.
    connect(DBLookupComboBox2, &QComboBox::activated, this, [this] {
        runGuarded([this] {
            const QString code = DBLookupComboBox2->currentData().toString();
            Dataset& h = dm().header();
            h.field(QStringLiteral("Fahdr_slsm")).setAsString(code);
        });
    });
    // The terms go through setTerms rather than straight into the field, and the header is shown
    // again so that the controls follow whatever that rule changed.
    connect(DBLookupComboBox3, &QComboBox::activated, this, [this] {
        runGuarded([this] {
            dm().setTerms(DBLookupComboBox3->currentData().toInt());
            showHeader();
        });
    });
    // ResetToStartPanel clears the memo while m_invoiceOpen is still true, so it is m_filling that
    // keeps that clearing from emptying the header's memo.
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling && m_invoiceOpen)
            runGuarded([this] {
                dm().header()
                    .field(QStringLiteral("Fahdr_memo"))
                    .setAsString(DBMemo1->toPlainText());
            });
    });
    // A scroll area reports this position in its viewport's coordinates. Mapping from the grid
    // itself would shift the menu by the size of the headers.
    connect(DBGrid3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid3->viewport()->mapToGlobal(p)); });
    connect(Changecost1, &QAction::triggered, this,
            guardedHandler(this, &Tfa020_frm::Changecost1Click));
    connect(Settaxcode1, &QAction::triggered, this,
            guardedHandler(this, &Tfa020_frm::Settaxcode1Click));
    connect(btnVATDetails, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa020_frm::btnVATDetailsClick));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa020_frm::SpeedButton2Click));
    DBGrid3->installEventFilter(this);
    // Leaving the grid (from the grid or from a cell's editor) for another control of the
    // window posts the line, and a refused post is said. The focus going into a cell's editor,
    // to a menu or to a dialog leaves nothing: the line is still being typed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // A cell's editor is a descendant of the grid, so it counts as inside.
        const auto inGrid = [this](QWidget* w) {
            return w == DBGrid3 || DBGrid3->isAncestorOf(w);
        };
        // The new focus widget is null when the application loses the focus, and a menu or dialog
        // is a window of its own. Both cases fail this test and leave the line in edit.
        if (from && to && inGrid(from) && !inGrid(to) && to->window() == window() &&
            dm().lines().active())
            runGuarded([this] { dm().lines().checkBrowseMode(); });
    });
    Client_code->installEventFilter(this);
    resize(900, 620);
}

// The enumerator's numeric value picks the line of the memo, so the order of Fa020Line and the
// order of the memo's text have to be changed together.
QString Tfa020_frm::message(Fa020Line line) const {
    return memoLine(int(line));
}

void Tfa020_frm::activated() {
    const QString table = QStringLiteral("fa020") + MainLink.LangStr;
    for (QWidget* dialog : std::initializer_list<QWidget*>{PaymentForm, WrongTotalForm,
                                                           ChangeAccountForm, ReprintForm})
        TranslateForm(dialog, table);
    // The calls below depend on this one: the tax setup, period type, payment modes and date range
    // are read from the settings here, and the line dataset must be open before the grid is bound
    // to it.
    dm().open();
    Panel6->setVisible(!dm().vat());
    pnlVat->setVisible(dm().vat());
    // A VAT company without a rate gets a message only; the entry can still go on.
    if (dm().vat() && dm().taxSetup().vatCount == 0)
        showInformation(msg("fa020.noTaxRates"), this);

    // The salesrep and terms lists.
    QSqlQuery q = dm().connection().exec(
        QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm ORDER BY Slsm_code"));
    // The blank first item makes index 0 mean no salesrep. ResetToStartPanel selects it, and
    // showHeader falls back to it for a code that is not in the list. The codes below are trimmed
    // only in the visible text; the item data keeps them as read, for comparison with the header's
    // field.
    DBLookupComboBox2->addItem(QString(), QString());
    while (q.next())
        DBLookupComboBox2->addItem(q.value(0).toString().trimmed() + QStringLiteral("  ") +
                                       q.value(1).toString(),
                                   q.value(0).toString());
    q = dm().connection().exec(
        QStringLiteral("SELECT Arterms_code, Arterms_desc FROM arterms ORDER BY Arterms_code"));
    // The blank item carries 0, so a header whose terms are 0 finds it by its data.
    DBLookupComboBox3->addItem(QString(), 0);
    while (q.next())
        DBLookupComboBox3->addItem(q.value(1).toString(), q.value(0).toInt());
    q.finish();

    m_binding = new DatasetBinding(dm().lines(), this);
    // The order matters elsewhere: column 0 is the one stretched below, and eventFilter opens the
    // account list on F2 in column 2, which is Fadet_sales_accnt here. Moving a column means
    // changing those numbers too.
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model()))
        model->setColumns({"Fadet_desc", "Fadet_perc_comm", "Fadet_sales_accnt"});
    DBGrid3->SetDataSource(m_binding);
    DBGrid3->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The line rules move the header's totals inside the data module without touching the labels,
    // so the labels are redrawn on each change of a row or of the dataset's state.
    connect(&dm().lines(), &Dataset::rowChanged, this, [this](int) { showTotals(); });
    connect(&dm().lines(), &Dataset::stateChanged, this, [this] { showTotals(); });
    dm().onCreditLimit = [this](Currency balance) {
        showInformation(message(Fa020Line::CreditLimit) + QStringLiteral("\r") +
                            message(Fa020Line::CurrentBalance) + balance.toString(2),
                        this);
    };

    PaymentForm->prepareModes(dm().paymentModes());
    // Read before showTaxNames, which uses the company's province while no client is chosen.
    m_companyProvince = sessionCompanyProvince();
    showTaxNames();
    setCaption();
    // Without periods there is no range: the picker stays unrestricted here, and Date_fieldExit
    // skips its range test as well.
    if (const auto range = dm().dateRange())
        Date_field->setDateRange(range->first, range->second);
    Print_document_check->setChecked(true);
}

void Tfa020_frm::newEntry() {
    ResetToStartPanel();
    SetEntryAreaEnabled(false);
}

// With period type 0 the title is built from the caption line, the period's number and its month
// name: for period 3, the caption text, then "3 : ", then the month. If the other branch yields an
// empty text, the title already set is kept.
void Tfa020_frm::setCaption() {
    QString caption = windowTitle();
    if (dm().periodType() == 0) {
        const int period = dm().invoicingPeriod();
        caption = message(Fa020Line::PeriodCaption) + QString::number(period) +
                  QStringLiteral(" : ") + periodMonthName(dm().connection(), period);
    } else {
        // Invoices dated freely: the screen's name alone.
        caption = msg("fa020.caption");
    }
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

// ---- Start panel and resets -----------------------------------------------------------------

void Tfa020_frm::SpeedButton1Click() {
    // StartNewInvoice switches the entry area off, so at first the client code is the field to
    // fill. It is enabled before it gets the focus, because ResetToStartPanel left it disabled and
    // a disabled widget does not take the focus.
    Start_Panel->hide();
    PaymentForm->Pmt_box->setEnabled(true);
    StartNewInvoice();
    Cancel_btn->setEnabled(true);
    Accept_btn->setEnabled(true);
    Client_code->setEnabled(true);
    Client_code->setFocus();
}

void Tfa020_frm::SpeedButton4Click() {
    // Ignored during an entry, since the reset at the end would close the invoice on screen. The
    // payment box disabled after the dialog is enabled again when the next invoice is started.
    if (m_invoiceOpen)
        return;
    execModal(*ReprintForm);
    PaymentForm->Pmt_box->setEnabled(false);
    ResetToStartPanel();
}

// Empties the data module and shows the blank invoice. m_invoiceOpen has to be set before
// showHeader and showTotals, which return early while it is false. Saving and cancelling also call
// this to drop the lines before they go back to the start panel.
void Tfa020_frm::StartNewInvoice() {
    dm().newInvoice();
    m_invoiceOpen = true;
    m_companyProvince = sessionCompanyProvince();
    Client_code->setReadOnly(false);
    SpinEdit1->setValue(1);
    showClient(std::nullopt);
    showHeader();
    showTotals();
    SetEntryAreaEnabled(false);
}

// Resets the controls alone and leaves the data module untouched, so a caller that has lines to
// drop runs StartNewInvoice first. The controls are emptied under m_filling because the invoice
// still counts as open until the flag is cleared near the end.
void Tfa020_frm::ResetToStartPanel() {
    m_filling = true;
    showClient(std::nullopt);
    Client_code->clear();
    DBMemo1->clear();
    for (QLabel* l : {SubTotal, Gst, Pst, Total, VatSubTotal, VatTaxes, VatTotal})
        l->clear();
    Date_field->setDate(QDate::currentDate());
    Du_date_Field->setDate(QDate::currentDate());
    DBLookupComboBox2->setCurrentIndex(0);
    DBLookupComboBox3->setCurrentIndex(0);
    m_filling = false;
    Client_code->setEnabled(false);
    SetEntryAreaEnabled(false);
    Start_Panel->show();
    Cancel_btn->setEnabled(false);
    Accept_btn->setEnabled(false);
    show_num->setChecked(false);
    m_invoiceOpen = false;
    SpeedButton1->setFocus();
}

// The client code is left out on purpose of use: it must stay editable while the rest waits for an
// accepted client. The date field is not a child of Panel3 and so needs a call of its own. The
// totals are hidden rather than greyed.
void Tfa020_frm::SetEntryAreaEnabled(bool enabled) {
    Panel3->setEnabled(enabled);
    DBGrid3->setEnabled(enabled);
    DBMemo1->setEnabled(enabled);
    Label2->setEnabled(enabled);
    Date_field->setEnabled(enabled);
    for (QLabel* l : {SubTotal, Gst, Pst, Total, VatSubTotal, VatTaxes, VatTotal})
        l->setVisible(enabled);
    btnVATDetails->setVisible(enabled);
}

// Used around accepting: confirm() switches these off, and a refusal, an exception or the end of
// afterSave() switches them on again.
void Tfa020_frm::SetButtonsEnabled(bool enabled) {
    for (QWidget* b : std::initializer_list<QWidget*>{Search_btn, Accept_btn, Cancel_btn, Exit_btn,
                                                      Help_btn, btnVATDetails})
        b->setEnabled(enabled);
}

void Tfa020_frm::showClient(const std::optional<ServiceClient>& client) {
    DBText1->setText(client ? client->name : QString());
    DBText2->setText(client ? client->address1 : QString());
    DBText3->setText(client ? client->address2 : QString());
    DBText4->setText(client ? client->city : QString());
    DBText5->setText(client ? client->postalCode : QString());
    for (QLabel* l : {DBText1, DBText2, DBText3, DBText4, DBText5})
        l->setVisible(client.has_value());
}

// Fills the controls from the header under m_filling, so that the due date is not written back.
// findData gives -1 for a code missing from a list, which max turns into 0, the blank item. The
// header keeps its unlisted code, because setting the index does not fire the activated handlers.
void Tfa020_frm::showHeader() {
    if (!m_invoiceOpen)
        return;
    m_filling = true;
    const Dataset& h = dm().header();
    Date_field->setDate(h.field(QStringLiteral("Fahdr_date")).asDate());
    Du_date_Field->setDate(h.field(QStringLiteral("Fahdr_du_date")).asDate());
    DBLookupComboBox2->setCurrentIndex(
        std::max(0, DBLookupComboBox2->findData(h.field(QStringLiteral("Fahdr_slsm")).asString())));
    DBLookupComboBox3->setCurrentIndex(std::max(
        0, DBLookupComboBox3->findData(int(h.field(QStringLiteral("Fahdr_terms")).asInteger()))));
    m_filling = false;
    showTaxNames(); // the client's province names them now
}

void Tfa020_frm::showTaxNames() {
    // The taxes named as the ship-to province charges them (QST in Québec, HST where
    // harmonized); until a client is chosen, as the company's own province does.
    const bool client = m_invoiceOpen && !dm().lastClientCode().trimmed().isEmpty();
    const int province =
        client ? ProvinceFromPostalCode(
                     dm().header().field(QStringLiteral("Fahdr_shp_cp")).asString())
               : m_companyProvince;
    const TaxNames names = taxNames(dm().taxSetup(), province);
    Label9->setText(names.tax1);
    Label10->setText(names.tax2);
}

// The tax names come before the test because they are also needed with no invoice open. Both sets
// of totals are filled, whichever panel activated() left visible.
void Tfa020_frm::showTotals() {
    showTaxNames();
    if (!m_invoiceOpen)
        return;
    const Dataset& h = dm().header();
    showDocumentTotals(h, SubTotal, Gst, Pst, Total);
    showDocumentVatTotals(h, dm().taxTotal(), VatSubTotal, VatTaxes, VatTotal);
}

// ---- The client ------------------------------------------------------------------------------

bool Tfa020_frm::emailSenderSet() {
    // The namespace is spelled out because the plain name would find this member function, which
    // takes no argument.
    if (invoicing::emailSenderSet(dm().connection()))
        return true;
    showInformation(message(Fa020Line::NoEmailSender), this);
    return false;
}

// At most one message is shown, for the first test that fails: inactive, then credit hold, then a
// client invoiced by e-mail when no sender is set. The third test reports its own refusal, hence
// the empty branch. A refusal sends the focus back to the client code.
bool Tfa020_frm::clientAccepted(const ServiceClient& c, bool checkCreditHold) {
    if (c.inactive) {
        showInformation(msg("fa020.clientInactive"), this);
    } else if (checkCreditHold && c.creditHold) {
        showInformation(message(Fa020Line::CreditHold), this);
    } else if (c.emailInvoice && !emailSenderSet()) {
        // the message was shown
    } else {
        return true;
    }
    Client_code->setFocus();
    return false;
}

void Tfa020_frm::Client_codeExit() {
    if (m_filling || !m_invoiceOpen)
        return;
    // Leaving for one of these buttons is not a choice of client, so no lookup is made.
    if (focusGoesTo({Search_btn, Cancel_btn, Exit_btn}))
        return;
    // An unknown or empty result gives no message: the entry area is switched off, which keeps
    // lines from being typed without a client.
    std::optional<ServiceClient> c = dm().findClient(Client_code->text());
    if (!c) {
        SetEntryAreaEnabled(false);
        return;
    }
    // takeClient refills dates, salesrep and terms, so it runs only when the code differs from the
    // last client's; otherwise passing through the field again would undo changes typed in the
    // header. The copies are held to 1 to 10: 0 becomes 1 and 25 becomes 10.
    if (c->code != dm().lastClientCode()) {
        dm().takeClient(*c);
        SpinEdit1->setValue(std::clamp(c->copies, 1, 10));
    }
    // The invoice is charged to the charge-to client when there is one.
    if (!c->chargeTo.trimmed().isEmpty())
        if (std::optional<ServiceClient> billTo = dm().findClient(c->chargeTo)) {
            // From here on c is the client charged, so the acceptance tests and the name and
            // address shown are those of that client. If the charge-to code is not found, the
            // client itself stays in c.
            dm().chargeTo(*billTo);
            c = billTo;
        }
    m_filling = true;
    Client_code->setText(dm().header().field(QStringLiteral("Fahdr_client")).asString());
    m_filling = false;
    showHeader();
    if (!clientAccepted(*c, true))
        return;
    showClient(c);
    SetEntryAreaEnabled(true);
}

// Refused once there are lines, so the client cannot be replaced under them.
void Tfa020_frm::Search_btnClick() {
    if (!m_invoiceOpen || !dm().lines().isEmpty())
        return;
    const QString preset = Client_code->text();
    // ModuleLink.field works both ways: it hands the typed code to the pick list and is read
    // afterwards for the choice.
    ModuleLink.field = preset;
    {
        Tclient_lookfrm list(dm().connection(), ModuleLink);
        execModal(list);
    }
    const QString code = ModuleLink.field.trimmed();
    // An empty or unchanged code is taken as no choice, and the header stays as it is.
    if (code.isEmpty() || code == preset.trimmed()) {
        Client_code->setFocus();
        return;
    }
    // Choosing the last client again only switches the entry area on; taking it anew would refill
    // the header.
    if (code == dm().lastClientCode()) {
        SetEntryAreaEnabled(true);
        Client_code->setFocus();
        return;
    }
    // Here the client is tested before takeClient, so a refused one leaves the header unchanged.
    const std::optional<ServiceClient> c = dm().findClient(code);
    if (!c || !clientAccepted(*c, true))
        return;
    dm().takeClient(*c);
    m_filling = true;
    Client_code->setText(c->code);
    m_filling = false;
    showHeader();
    showClient(c);
    SetEntryAreaEnabled(true);
    Client_code->setFocus();
}

// ---- Dates ------------------------------------------------------------------------------------

void Tfa020_frm::Date_fieldExit() {
    if (!m_invoiceOpen || m_filling)
        return;
    // Help, Exit and Cancel must stay reachable even with an invalid date in the field.
    if (focusGoesTo({Help_btn, Exit_btn, Cancel_btn}))
        return;
    const QDate date = Date_field->date();
    // Both ends of the range are valid dates. A date outside it never reaches the header at this
    // point: the former one is kept and the focus returns to the field.
    if (const auto range = dm().dateRange();
        range && (date < range->first || date > range->second)) {
        showInformation(msg("fa020.dateOutsideRange"), this);
        Date_field->setFocus();
        return;
    }
    // The order matters, because the due date is counted from the invoice date already in the
    // header. showHeader then brings the new due date to the screen.
    dm().setDate(date);
    dm().setDueDateFromClient();
    showHeader();
}

// ---- Lines ------------------------------------------------------------------------------------

void Tfa020_frm::DBGrid3Enter() {
    // Entering an empty grid starts the first line. The Browse test prevents a second one when a
    // line is already being inserted but not yet posted.
    if (m_invoiceOpen && dm().lines().isEmpty() && dm().lines().state() == Dataset::State::Browse)
        dm().newLine();
    // The client is fixed once the grid is entered, since new lines take its tax flags. deleteLine
    // lifts this when no line is left.
    Client_code->setReadOnly(true);
}

// newLine makes the new line the dataset's current row, and the grid's cursor is then put on its
// first column.
void Tfa020_frm::appendLine() {
    dm().newLine();
    Client_code->setReadOnly(true);
    DBGrid3->setCurrentIndex(DBGrid3->model()->index(dm().lines().currentRow(), 0));
}

void Tfa020_frm::deleteLine() {
    dm().deleteLine();
    showTotals();
    Client_code->setReadOnly(!dm().lines().isEmpty());
}

void Tfa020_frm::Changecost1Click() {
    Dataset& lines = dm().lines();
    if (lines.isEmpty())
        return;
    // Posts a line still being typed, so that the dialog works on a settled record. The same is
    // done before the tax code dialog.
    lines.checkBrowseMode();
    ChangeAccountForm->FormShow();
    execModal(*ChangeAccountForm);
}

// Flags changed in the dialog go through setTaxFlag, whose rule recomputes the line's taxes and
// moves the header's totals; the labels are therefore redrawn after it closes.
void Tfa020_frm::Settaxcode1Click() {
    Dataset& lines = dm().lines();
    if (lines.isEmpty())
        return;
    lines.checkBrowseMode();
    TfrmSetTaxable dialog(
        lines, dm().taxSetup(), message(Fa020Line::CaptionTax1), message(Fa020Line::CaptionTax2),
        [this](int tax, bool on) { dm().setTaxFlag(tax, on); }, QStringLiteral("fa020"), this);
    dialog.FormShow();
    execModal(dialog);
    showTotals();
}

void Tfa020_frm::btnVATDetailsClick() {
    TfrmTaxes dialog(dm().header(), dm().taxSetup(), QStringLiteral("fa020"), this);
    dialog.FormShow();
    execModal(dialog);
}

void Tfa020_frm::SpeedButton2Click() {
    if (const std::optional<ServiceClient>& c = dm().client(); c && !c->email.isEmpty())
        QDesktopServices::openUrl(mailtoUrl(c->email));
}

// ---- Accept and Cancel ----------------------------------------------------------------------

std::optional<QString> Tfa020_frm::askNumber() {
    Tfa020_number_frm box(this);
    TranslateForm(&box, QStringLiteral("fa020") + MainLink.LangStr);
    box.setWindowTitle(msg("fa020.numberCaption"));
    box.Label1->setText(msg("fa020.numberPrompt"));
    // The same box is shown again after a refused number, so the typed text is still there to
    // correct. The loop ends with a number that CheckManualNumber does not refuse, or with nothing
    // when the user cancels.
    for (;;) {
        if (execModal(box) != QDialog::Accepted)
            return std::nullopt;
        const QString text = box.Edit1->text();
        const std::optional<Fa020Line> refusal = CheckManualNumber(dm().connection(), text);
        if (!refusal)
            return text;
        showInformation(message(*refusal), this);
    }
}

// Posts the line being typed and takes the date from the picker, since Date_fieldExit may have
// been passed over. Only period type 1 is tested against the fiscal periods; the refusal carries
// the date field as the control concerned.
std::optional<Refusal> Tfa020_frm::check() {
    dm().lines().checkBrowseMode();
    dm().setDate(Date_field->date());
    if (dm().periodType() == 1 &&
        !IsDateInFiscalRange(1, dm().periodRanges(), Date_field->date()))
        return Refusal{message(Fa020Line::OutsideFiscalRange), Date_field};
    return std::nullopt;
}

// Gives true only when save() may follow: payments accepted and, with manual numbering, a number
// obtained. A date in another year is questioned unless the period type is 1, which check() has
// already tested against the periods. For example, an invoice dated 31 December and accepted on 2
// January asks first.
bool Tfa020_frm::confirm() {
    const QDate date = Date_field->date();
    if (dm().periodType() != 1 && date.year() != QDate::currentDate().year() &&
        !askYesNo(message(Fa020Line::NotCurrentYear), this)) {
        Date_field->setFocus();
        return false;
    }
    dm().header().field(QStringLiteral("Fahdr_date_shp")).setAsDate(date);
    // The buttons stay off from here until the invoice is saved or left on screen.
    SetButtonsEnabled(false);
    bool asked = false;
    try {
        // Done before the payment form starts, because the payments proposed there rest on the
        // grand total, which this can change. The VAT system has no such step.
        if (!dm().vat())
            dm().reconcileTaxes();
        showTotals();
        PaymentForm->FormActivate();
        execModal(*PaymentForm);
        // Cleared each time so that a number typed for an earlier attempt is not passed on; with
        // automatic numbering save() receives an empty text.
        m_typedNumber.clear();
        if (PaymentForm->accepted()) {
            if (!dm().manualNumbering()) {
                asked = true;
            } else if (const std::optional<QString> number = askNumber()) {
                m_typedNumber = *number;
                asked = true;
            } // else the invoice stays on screen
        }
    } catch (...) {
        SetButtonsEnabled(true);
        throw;
    }
    // On true the buttons stay off, and save() or afterSave() has to switch them on.
    if (!asked)
        SetButtonsEnabled(true);
    return asked;
}

// A refusal or an exception switches the buttons back on and leaves the invoice on screen to
// correct. On success they stay off for afterSave(). A refusal is either a line of the screen's
// memo or a ready text.
std::optional<Refusal> Tfa020_frm::save() {
    std::optional<ServiceRefusal> refusal;
    try {
        refusal = dm().save(m_typedNumber, &m_locks);
    } catch (...) {
        SetButtonsEnabled(true);
        throw;
    }
    if (!refusal)
        return std::nullopt;
    SetButtonsEnabled(true);
    return Refusal{refusal->line ? message(*refusal->line) : refusal->text};
}

void Tfa020_frm::afterSave() {
    // The invoice is kept whatever happens to its print or mail.
    try {
        PrintOrEmailSavedInvoice();
    } catch (const Error& e) {
        showWarning(e.message(), this);
    } catch (const std::exception& e) {
        showWarning(QString::fromLocal8Bit(e.what()), this);
    }
    // A destructor does this so that the buttons come back even if a step below throws. It is
    // declared after the output, so they remain off while the invoice prints or is mailed.
    struct Enable {
        Tfa020_frm* f;
        ~Enable() { f->SetButtonsEnabled(true); }
    } enable{this};
    // Comes before the reset, which clears this check box.
    if (show_num->isChecked())
        showInformation(message(Fa020Line::SavedNumber) + dm().savedNumber(), this);
    // Empties the saved lines from the work table first; the reset then closes the invoice and
    // shows the start panel.
    StartNewInvoice();
    ResetToStartPanel();
}

// ---- Output ---------------------------------------------------------------------------------

SavedDocumentOutput& Tfa020_frm::documentOutput() {
    // Made at the first print or reprint and kept for later ones. m_printing comes first because
    // the output object is given a reference to it.
    if (!m_output) {
        m_printing = std::make_unique<DocumentOutput>(*m_connection, sessionOutputPlace(this));
        m_output = std::make_unique<SavedDocumentOutput>(*m_connection, *m_printing,
                                                         sessionDocumentPrinters(),
                                                         documentMailTrace(*m_connection));
    }
    return *m_output;
}

// Has to run before StartNewInvoice, which puts the number of copies back to 1.
void Tfa020_frm::PrintOrEmailSavedInvoice() {
    SavedDocument d{QStringLiteral("1"), dm().savedNumber(), Print_document_check->isChecked(),
                    0, SpinEdit1->value()};
    d.service = true;
    documentOutput().output(d);
}

// Nothing has reached the books before save(), so cancelling only discards the entry. The order is
// fixed: the other way round, StartNewInvoice would leave m_invoiceOpen true behind the start
// panel.
void Tfa020_frm::cancelEntry() {
    StartNewInvoice();
    ResetToStartPanel();
}

// ---- Keys -------------------------------------------------------------------------------------

bool Tfa020_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid3 && event->type() == QEvent::FocusIn) {
        runGuarded([this] { DBGrid3Enter(); });
    } else if (watched == DBGrid3 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Rows count from 0, so with 3 lines fetched the last one is row 2. lineGridKey needs to
        // know this for its handling of the key.
        const bool lastRow = DBGrid3->currentIndex().row() == dm().lines().fetchedCount() - 1;
        if (lineGridKey(key, lastRow))
            return true;
        // Swallowed, so that Escape pressed in the grid goes no further.
        if (key->key() == Qt::Key_Escape)
            return true;
        // Column 2 is the sales account, by the order set in activated(). An account of 0 means
        // nothing was picked and leaves the line alone; another goes through setSalesAccount so
        // that the account's rule runs.
        if (key->key() == Qt::Key_F2 && DBGrid3->currentIndex().column() == 2) {
            runGuarded([this] {
                const int account = orvel::pickAccount(this);
                if (account != 0)
                    dm().setSalesAccount(account);
            });
            return true;
        }
    } else if (opensPickList(watched, event, Client_code)) {
        runGuarded([this] { Search_btnClick(); });
        return true;
    }
    return TEntryScreenOf::eventFilter(watched, event);
}

} // namespace orvel::invoicing
