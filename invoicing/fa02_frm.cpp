/*
 * Runs the entry screen on which invoices, orders, quotes and recurring templates are typed,
 * saved, printed or mailed. A start button or key leads to startDocument, which opens a document
 * in the Tfa02_dm model; text typed in the grid then passes through handlers on the line fields
 * into the model's rules, and the totals are redrawn. m_open tells whether a document is in
 * progress and decides what the keys and start buttons may do. Accepting is split into check,
 * confirm, save and afterSave, where confirm leaves the kind, client and format and save leaves
 * its result in members that afterSave reads. The constructor only builds the widgets; activated
 * has to open the model and bind the grid before lines can be entered.
 */
#include "invoicing/fa02_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/documentoutput.h"
#include "invoicing/documentscreen.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_linedialogs.h"
#include "invoicing/fa02_output.h"
#include "invoicing/fa02_output_frm.h"
#include "invoicing/fa02_recall_frm.h"
#include "invoicing/fa02_recurring_frm.h"
#include "invoicing/fa02_serial_frm.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

// A typed quantity or price: blank is 0; a text that is not a number is refused.
double typedNumber(const QString& text) {
    // Comma and point both count as the decimal sign, so "12,5" and "12.5" give 12.5. A comma is
    // never a thousands separator: "1,234" reads as 1.234, and "1,234.50" becomes "1.234.50" and
    // is refused.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v =
        QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // The callers convert the text before they call the model's setter, so a refused text leaves
    // the line's value as it was.
    if (!ok)
        throw Error(msg("fa02.notANumber"));
    return v;
}

} // namespace

Tfa02_frm::Tfa02_frm(QWidget* parent)
    : Tfa02_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

namespace {

// The document model of the session's company and user.
std::unique_ptr<Tfa02_dm> fa02DocumentModel(Connection& company) {
    auto o = sessionDocumentOptions<Tfa02_dm::Options>();
    return std::make_unique<Tfa02_dm>(company, o);
}

} // namespace

// Makes a connection of its own from the string; the shared pointer keeps it open as long as a
// copy of the DocumentConnection is held.
Tfa02_frm::Tfa02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : Tfa02_frm(DocumentConnection{std::make_shared<Connection>(companyConnection)}, locks,
                parent) {}

// The other two constructors end here. The model is made from the connection inside company and
// company itself goes to the base, so screen and model work on one connection.
Tfa02_frm::Tfa02_frm(const DocumentConnection& company, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("fa02"), fa02DocumentModel(*company.connection), company,
                     AcceptEntryButtons, parent),
      m_locks(locks) {
    setWindowTitle(QStringLiteral("Invoice/order/quote entry - current period is "));
    m_posting = std::make_unique<DocumentPosting>(*m_connection, m_locks, ModuleLink.user,
                                                  MainLink.language);
    build();
    WrongTotalForm = new Tfa020_frm2(this);
    // The payment dialog reaches the document only through these three callbacks: propose the
    // amounts, read the total, write the amounts back. They read the header and members when
    // called, so one dialog serves each document in turn.
    Tfa020payment_frm::Document paid{
        [this] {
            return proposePayments(
                       readPaymentModes(*m_connection),
                       dm().header().field(QStringLiteral("Fahdr_g_total")).asCurrency(),
                       m_clientPaymentMode, m_receivablesAccount)
                .amounts;
        },
        [this] { return dm().header().field(QStringLiteral("Fahdr_g_total")).asCurrency(); },
        [this](const std::array<Currency, 10>& a) {
            // The array counts from 0 and the fields from 1: a[0] goes to Fahdr_pmt1 and a[9] to
            // Fahdr_pmt10.
            for (int n = 1; n <= 10; ++n)
                dm().header()
                    .field(QStringLiteral("Fahdr_pmt%1").arg(n))
                    .setAsCurrency(a[size_t(n - 1)]);
        }};
    PaymentForm = new Tfa020payment_frm(std::move(paid), *WrongTotalForm, this);
    FormatForm = new TfrmFormat(this);
    ReprintForm = new Tfa02_doc_frm(
        *m_connection,
        [this](const ReprintChoice& c) {
            // documentOutput() is called when a reprint is asked for, not here, so building the
            // screen does not yet create the printing objects.
            return documentOutput().reprint(c.kind, c.number, c.history, c.formatNumber, c.copies,
                                            msg("fa02.reprintAskMail"));
        },
        this);
    SerialDialogs = new Fa02SerialDialogs(*m_connection, dm(), this);
    InitDatePickers(this);
}

Tfa02_frm::~Tfa02_frm() {
    // The grid and its binding go before the data module whose lines they show.
    delete DBGrid3;
    // The grid shows the model this binding supplies, hence the order. Deleting both by hand also
    // takes them off Qt's list of children, so the widget's own destructor does not delete them a
    // second time.
    delete m_binding;
    SelectCurrencySymbol(0);
}

// Creates and connects the widgets without reading lines; the grid gets its data source in
// activated.
void Tfa02_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    SpeedButton1 = namedButton("SpeedButton1", "Invoice");
    SpeedButton3 = namedButton("SpeedButton3", "Order");
    SpeedButton4 = namedButton("SpeedButton4", "Quote");
    SpeedButton5 = namedButton("SpeedButton5", "Reprint");
    SpeedButton2 = namedButton("SpeedButton2", "Recurring");
    Start_Panel = documentStartPanel(
        central, {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton2}, 120);
    page->addWidget(Start_Panel);

    auto* header = new QGridLayout;
    // The members in braces are set by this call, and the returned box tells where further
    // controls may go. Recall's controls and the connections to Client_code and Search_btn below
    // depend on it.
    const DocumentClientBox client = addDocumentClientBox(
        header, central, QStringLiteral("List of clients"),
        {Label1, Client_code, Search_btn, DBText1, DBText2, DBText3, DBText4, DBText5});
    display_doc = withObjectName(new QCheckBox(QStringLiteral("Display document number"), central),
                                 "display_doc");
    Doc_type = namedLabel("Doc_type", "");
    client.codeRow->addWidget(Doc_type);
    Recall = new Tfa02_recall(*this, dm(), *m_connection, m_locks);
    client.codeRow->addLayout(Recall->controls());
    // A recalled document brings its own payment mode and store, which the payment proposal and
    // the serial dialogs read from these members. Schedule is created further down; that works
    // because the lambda reads the member only when a recall happens.
    Recall->OnRecalled = [this](const RecallOutcome& r) {
        m_clientPaymentMode = r.paymentMode;
        m_store = dm().header().field(QStringLiteral("Fahdr_store")).asInteger();
        if (dm().docType() == DocType::Recurring)
            Schedule->showHeader();
        showTotals();
    };
    client.codeRow->addStretch();
    header->addWidget(display_doc, client.nextRow, 1);

    buildHeaderSide(header, central, client.nextRow + 1);
    page->addLayout(header);
    Schedule = new Fa02RecurringSchedule(dm(), central);
    page->addWidget(Schedule->box());

    DBGrid3 = withObjectName(new TVeltranaDBGrid(central), "DBGrid3");
    LineGrid = new Fa02LineGrid(*this, *m_connection, dm());
    page->addWidget(buildPages(central, DBGrid3), 1);

    buildTotals(page, central);

    addDocumentButtonBar(page, central, "SpeedButton6",
                         {SpeedButton6, Print_document_check, Label15, SpinEdit1, SaveButton,
                          CancelButton, ExitButton, HelpButton});

    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { startDocument(DocType::Invoice); }); });
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { runGuarded([this] { startDocument(DocType::Order); }); });
    connect(SpeedButton4, &QPushButton::clicked, this,
            [this] { runGuarded([this] { startDocument(DocType::Quote); }); });
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::SpeedButton2Click));
    connect(SpeedButton5, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::SpeedButton5Click));
    connect(Client_code, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tfa02_frm::Client_codeExit));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::Search_btnClick));
    connect(Date_field, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tfa02_frm::Date_fieldExit));
    // From here on this screen's eventFilter sees the events of the grid and the client box before
    // they do, which is how focus adds the first line and keys open the pick list.
    DBGrid3->installEventFilter(this);
    Client_code->installEventFilter(this);
    resize(1080, 720);
}

void Tfa02_frm::activated() {
    const QString table = QStringLiteral("fa02") + MainLink.LangStr;
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{PaymentForm, WrongTotalForm, FormatForm, ReprintForm})
        TranslateForm(dialog, table);
    SerialDialogs->translate(table);
    dm().open();
    m_posting->readSettings();
    // Kept in a member because the payment dialog's callback passes it to proposePayments at each
    // proposal.
    m_receivablesAccount =
        m_connection->scalar(QStringLiteral("SELECT Ctrl_ar_accnt FROM ctrl")).toInt();
    PaymentForm->prepareModes(readPaymentModes(*m_connection));

    // The active salesreps.
    QSqlQuery q = m_connection->exec(
        QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm WHERE Slsm_inactive IS NULL OR "
                       "Slsm_inactive = 0 ORDER BY Slsm_code"));
    // The blank entry at index 0 stands for no salesrep, and ResetEntryScreen goes back to it by
    // that index. In the others the visible text has the code trimmed, while the item data keep it
    // as read.
    DBLookupComboBox2->addItem(QString(), QString());
    while (q.next())
        DBLookupComboBox2->addItem(q.value(0).toString().trimmed() + QStringLiteral("  ") +
                                       q.value(1).toString(),
                                   q.value(0).toString());
    q.finish();

    m_binding = new DatasetBinding(dm().lines(), this);
    // Other methods use these columns by number: 0, the line code, is where appendLine puts the
    // cursor; 1, the item code, is where a refused code sends it back; 2, the description, is
    // stretched. Changing the order means changing those numbers too.
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model())) {
        model->setColumns({"Fadet_line_code", "Fadet_item_code", "Fadet_desc", "Fadet_qty_order",
                           "Fadet_qty_ship", "Fadet_price", "Fadet_discount", "Fadet_bo",
                           "Fadet_total"});
        // The line total has no handler in hookLineFields, so it must not be typed over.
        model->setColumnReadOnly(QStringLiteral("Fadet_total"));
    }
    // A back-ordered line is marked "X", as the bank items mark theirs, in either language.
    dm().lines().field(QStringLiteral("Fadet_bo")).setDisplayFormat(QStringLiteral("X;"));
    DBGrid3->SetDataSource(m_binding);
    DBGrid3->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    hookLineFields();
    LineGrid->FormActivate(table);
    // Moving between lines redraws the totals too, but showTotals ignores the signal while no
    // document is open.
    connect(&dm().lines(), &Dataset::rowChanged, this, [this](int) { showTotals(); });
    // Without a range from the model the date box keeps its own limits. With one, the box also
    // holds the current date that startDocument sets within that range.
    if (const auto range = dm().documentDateRange())
        Date_field->setDateRange(range->first, range->second);
    Print_document_check->setChecked(true);
    prepareHeaderSide();
    prepareTotals();
}

void Tfa02_frm::newEntry() {
    ResetEntryScreen();
}

// The grid's typed cells run the line rules of the document model; the values the rules write
// themselves go to the fields as they are.
void Tfa02_frm::hookLineFields() {
    Dataset& lines = dm().lines();
    // Puts a handler on one column that runs the given rule on the typed text. The rule is copied
    // into the handler, since both it and this helper end with the method while the handler stays
    // on the field.
    auto hook = [this, &lines](const char* column, auto rule) {
        lines.field(QString::fromLatin1(column)).OnSetText = [this, rule](Field& f,
                                                                          const QString& text) {
            // A rule may write other fields of the same line. If entering an item code sets the
            // price as text, the price handler finds the flag up and stores the value directly
            // instead of running the price rule inside the item rule.
            if (m_inLineRule) {
                f.setValue(text);
                return;
            }
            m_inLineRule = true;
            // The destructor lowers the flag even when the rule throws, as typedNumber does on a
            // text like "abc". Were it left up, whatever is typed later would go into the fields
            // without their rules.
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{m_inLineRule};
            rule(text);
        };
    };
    hook("Fadet_line_code",
         [this](const QString& text) { showLineOutcome(dm().enterLineCode(text)); });
    // A product is looked up by line code and item code together, so the line code is read from
    // the current line first.
    hook("Fadet_item_code", [this](const QString& text) {
        const QString lineCode = dm().lines().field(QStringLiteral("Fadet_line_code")).asString();
        const Tfa02_dm::LineOutcome o = dm().enterProduct(lineCode, text);
        showLineOutcome(o);
        // A refused item code: the cursor goes back to the item cell of the line (once the
        // grid is done with the key that left it), where the next code typed belongs.
        if (o.result == Tfa02_dm::LineOutcome::Result::Refused)
            QMetaObject::invokeMethod(
                DBGrid3,
                [this] {
                    // The row is looked up when the queued call runs, not when the code was
                    // refused. With the grid as its context, Qt drops the call if the grid is
                    // deleted before then.
                    DBGrid3->setCurrentIndex(DBGrid3->model()->index(dm().lines().currentRow(), 1));
                },
                Qt::QueuedConnection);
    });
    hook("Fadet_desc",
         [this](const QString& text) { showLineOutcome(dm().enterDescription(text)); });
    hook("Fadet_qty_order", [this](const QString& text) {
        for (const QString& w : dm().setQtyOrder(typedNumber(text)))
            showInformation(w, this);
    });
    hook("Fadet_qty_ship", [this](const QString& text) { dm().setQtyShip(typedNumber(text)); });
    // The model answers false when it does not take the price, and the user is then told that a
    // kit's price cannot be set this way.
    hook("Fadet_price", [this](const QString& text) {
        if (!dm().setPrice(typedNumber(text)))
            showInformation(fa02Text(Fa02Line::KitPriceRefused), this);
    });
    hook("Fadet_discount", [this](const QString& text) { dm().setDiscount(typedNumber(text)); });
}

void Tfa02_frm::showLineOutcome(const Tfa02_dm::LineOutcome& o) {
    using R = Tfa02_dm::LineOutcome::Result;
    // Warnings come before any question or refusal, so the user has read them when asked to
    // decide.
    for (const QString& w : o.warnings)
        showInformation(w, this);
    // The answer goes back to the model, which gives a new outcome that runs through this same
    // method. The return matters: the outcome that only asked the question never reaches the
    // serial dialogs, only the one that follows the answer does.
    if (o.result == R::OfferEquivalent) {
        const bool yes = askYesNo(
            fa02Text(Fa02Line::OfferEquivalent) + o.equivalent + QStringLiteral("?"), this);
        showLineOutcome(dm().acceptEquivalent(yes));
        return;
    }
    // For a refused entry the inactive product text takes precedence over the message. An entry
    // that was taken can carry a message as well, shown by the branch below.
    if (o.result == R::Refused) {
        if (o.inactive)
            showInformation(productInactiveText(), this);
        else if (o.message)
            showInformation(fa02Text(*o.message), this);
    } else if (o.message) {
        showInformation(fa02Text(*o.message), this);
    }
    // Refused entries get here too, so lineEntered receives the whole outcome and not just the
    // news of a new line.
    SerialDialogs->lineEntered(o, m_store);
    showTotals();
}

void Tfa02_frm::showTotals() {
    if (!m_open)
        return;
    showTotalsPanels();
}

// ---- States -----------------------------------------------------------------------------------

void Tfa02_frm::SetEntryPanelsEnabled(bool enabled) {
    // startDocument calls this with false while it opens the client box, so a new document begins
    // with the client and the rest stays closed until this is called with true.
    for (QWidget* w : std::initializer_list<QWidget*>{Date_field, Du_date_Field, Fahdr_po, DBGrid3})
        w->setEnabled(enabled);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ShipInfo_box, Terms_combo, DBLookupComboBox2, Comm_edit,
                                         ShipVia_combo, TabSheet2, ship_to, BitBtn2})
        w->setEnabled(enabled);
    setTotalsShown(enabled);
}

void Tfa02_frm::ResetEntryScreen() {
    // Cleared first, so that a signal raised by the resetting below finds no open document and
    // showTotals does nothing.
    m_open = false;
    m_clientPaymentMode.clear();
    for (QLabel* l : {DBText1, DBText2, DBText3, DBText4, DBText5, Doc_type}) {
        l->clear();
        l->hide();
    }
    clearTotals();
    Client_code->clear();
    Client_code->setReadOnly(false);
    Client_code->setEnabled(false);
    Search_btn->setEnabled(false);
    Fahdr_po->clear();
    DBLookupComboBox2->setCurrentIndex(0);
    Date_field->setDate(QDate::currentDate());
    Du_date_Field->setDate(QDate::currentDate());
    SpinEdit1->setValue(1);
    clearHeaderSide();
    Schedule->hide();
    Start_Panel->show();
    Accept_btn->setEnabled(false);
    Cancel_btn->setEnabled(false);
    SetEntryPanelsEnabled(false);
}

// A second start while a document is open is ignored, so lines already typed are not replaced.
void Tfa02_frm::startDocument(DocType type) {
    if (m_open)
        return;
    // The model is filled before m_open is set; row signals sent meanwhile find the screen closed
    // and draw no totals.
    dm().newDocument(type, m_store);
    m_open = true;
    LineGrid->startDocument();
    Start_Panel->hide();
    // The kind of document by the start button that makes it; the number box beside has its
    // own caption ("Recurring doc" for a template).
    const QPushButton* button = type == DocType::Invoice     ? SpeedButton1
                                : type == DocType::Order     ? SpeedButton3
                                : type == DocType::Recurring ? SpeedButton2
                                                             : SpeedButton4;
    // Button captions can hold an ampersand marking the shortcut letter; "&Order" would be shown
    // as "Order".
    Doc_type->setText(button->text().remove(QLatin1Char('&')));
    Doc_type->show();
    Client_code->setEnabled(true);
    Search_btn->setEnabled(true);
    Recall->documentStarted(type);
    Accept_btn->setEnabled(true);
    Cancel_btn->setEnabled(true);
    Date_field->setDate(QDate::currentDate());
    SetEntryPanelsEnabled(false);
    startHeaderSide();
    Schedule->documentStarted(type == DocType::Recurring);
    Client_code->setFocus();
}

// Choice 0 starts a template to be typed, 1 goes on to the run that makes invoices from templates,
// and any other answer leaves the screen as it was.
void Tfa02_frm::SpeedButton2Click() {
    if (m_open)
        return;
    const QString table = QStringLiteral("fa02") + MainLink.LangStr;
    Trecurring_frm choice(this);
    TranslateForm(&choice, table);
    execModal(choice);
    if (choice.choice() == 0) {
        startDocument(DocType::Recurring);
        return;
    }
    if (choice.choice() != 1)
        return;
    // The run recalls each template into this screen's document model as an invoice.
    Recall->recurringRun = true;
    // The dialog gets the run object from this callback only when it asks for it and works through
    // a reference. m_recurring owns the object, so it is released only after the dialog has
    // closed.
    Tselect_range_frm range(
        *m_connection,
        [this]() -> RecurringInvoicing& {
            m_recurring = std::make_unique<RecurringInvoicing>(
                *m_connection, dm(), *m_posting, Recall->service(), MainLink.language);
            return *m_recurring;
        },
        SpinEdit1->value(), this);
    // Each invoice goes out once saved; a failed print or mail is told and the run goes on.
    range.outputInvoice = [this](const QString& invoice, bool print, int copies) {
        // Caught here, inside the callback, because an Error passing through would end the run at
        // the first invoice that cannot be printed or mailed.
        try {
            documentOutput().output({QStringLiteral("1"), invoice, print, 0, copies, true});
        } catch (const Error& e) {
            showWarning(e.message(), this);
        }
    };
    TranslateForm(&range, table);
    TranslateForm(range.Creating, table);
    execModal(range);
    Recall->recurringRun = false;
    m_recurring.reset();
    // The run worked in this screen's document model, so a cancel follows although no document was
    // started by hand.
    Cancel_btnClick();
}

// Ends a saved document as well as an abandoned one, since afterSave calls it last.
void Tfa02_frm::cancelEntry() {
    Recall->clear();
    dm().newDocument(DocType::Invoice); // empties the lines
    ResetEntryScreen();
}

// ---- Lines ------------------------------------------------------------------------------------

void Tfa02_frm::appendLine() {
    dm().lines().checkBrowseMode();
    dm().newLine();
    // From the first line on the client and ship-to are locked. deleteLine opens them again once
    // no line is left.
    Client_code->setReadOnly(true);
    ship_to->setReadOnly(true);
    DBGrid3->setCurrentIndex(DBGrid3->model()->index(dm().lines().currentRow(), 0));
}

void Tfa02_frm::deleteLine() {
    if (dm().lines().isEmpty())
        return;
    dm().deleteLine();
    showTotals();
    // With two lines, deleting one keeps both boxes locked; deleting the second makes them
    // editable.
    Client_code->setReadOnly(!dm().lines().isEmpty());
    ship_to->setReadOnly(!dm().lines().isEmpty());
}

// ---- Accept -----------------------------------------------------------------------------------

std::optional<Refusal> Tfa02_frm::check() {
    dm().lines().checkBrowseMode();
    // F7 while typing the freight; only the box of the company's tax system is the user's.
    for (QLineEdit* freight : {Freight_field, VatFreight_field})
        if (freight->isVisibleTo(this) && !freightExit(freight))
            return Refusal{}; // told, the focus on the freight
    // A blank client stops the accept without a text; the refusal carries only the box to go to.
    if (dm().header().field(QStringLiteral("Fahdr_client")).asString().trimmed().isEmpty())
        return Refusal{{}, Client_code};
    // The date box is copied to the model first, because checkAccept and later SaveDocument work
    // from the model's document and not from the widgets.
    dm().setDate(Date_field->date());
    // Two texts cover the stops: the purchase order has its own, and any other stop is told as a
    // missing salesrep.
    if (const std::optional<AcceptStop> stop = checkAccept(*m_connection, documentOf(dm())))
        return Refusal{msg(*stop == AcceptStop::PurchaseOrderRequired ? "fa02.poRequired"
                                                                      : "fa02.salesrepMissing")};
    // Serial numbers are asked about last, once the simpler refusals are ruled out. A false result
    // gives an empty refusal, which adds no message.
    if (!SerialDialogs->checkInvoiceSerials(m_store))
        return Refusal{};
    return std::nullopt;
}

bool Tfa02_frm::confirm() {
    // Has to precede the payment dialog, which proposes its amounts from the header's grand total.
    if (!dm().taxSetup().vat)
        dm().reconcileDocumentTaxes();
    showTotals();
    // Kind, client and format are noted before posting, so that afterSave can output the document
    // without asking the model again.
    m_acceptKind = docCode(dm().docType());
    m_acceptClient = dm().header().field(QStringLiteral("Fahdr_client")).asString().trimmed();
    m_acceptFormat = 0;
    if (dm().docType() == DocType::Invoice || dm().docType() == DocType::Recurring) {
        // The invoice's print format is chosen with its payments.
        fillFormatList(*PaymentForm->cbxFormat, *m_connection, m_acceptKind,
                       clientFormat(*m_connection, m_acceptClient, m_acceptKind));
        PaymentForm->FormatBox->show();
        PaymentForm->FormActivate();
        execModal(*PaymentForm);
        // Leaving the payment dialog without accepting stops here, before anything is posted, and
        // the document stays open.
        if (!PaymentForm->accepted())
            return false;
        // The list shows formats by name while the output takes a number, so the chosen name is
        // turned back into one.
        m_acceptFormat =
            formatNumberNamed(*m_connection, m_acceptKind, PaymentForm->cbxFormat->currentText());
    }
    return true;
}

std::optional<Refusal> Tfa02_frm::save() {
    SaveRequest request;
    request.clientPaymentMode = m_clientPaymentMode;
    Recall->fillRequest(request);
    // The result is kept in m_saved on failure too. When it names a line text, that text is shown
    // in preference to the plain refusal.
    m_saved = m_posting->SaveDocument(documentOf(dm()), request);
    if (!m_saved.saved)
        return Refusal{m_saved.line ? fa02Text(*m_saved.line) : m_saved.refusal};
    return std::nullopt;
}

void Tfa02_frm::afterSave() {
    // The document is kept whatever happens to its print or mail.
    try {
        outputSaved(m_acceptKind, m_saved, m_acceptClient, m_acceptFormat);
    } catch (const Error& e) {
        showWarning(e.message(), this);
    } catch (const std::exception& e) {
        showWarning(QString::fromLocal8Bit(e.what()), this);
    }
    // Every saved document says its number, and the number of the back order it made.
    QString saved = msg("fa02.savedNumber").arg(m_saved.number);
    if (!m_saved.backOrder.isEmpty())
        saved += QStringLiteral("\n") + msg("fa02.backOrderNumber").arg(m_saved.backOrder);
    showInformation(saved, this);
    // Must stay last: outputSaved reads the number of copies from SpinEdit1, and the reset behind
    // this call sets it back to 1. Three copies asked for would otherwise print as one.
    cancelEntry();
}

// ---- Output -----------------------------------------------------------------------------------

SavedDocumentOutput& Tfa02_frm::documentOutput() {
    // Built at the first print, mail or reprint and then reused. m_printing is made first because
    // m_output is given a reference to it.
    if (!m_output) {
        m_printing = std::make_unique<DocumentOutput>(*m_connection, sessionOutputPlace(this));
        m_output = std::make_unique<SavedDocumentOutput>(
            *m_connection, *m_printing, sessionDocumentPrinters(),
            [this](const QString& client, const QString& file, const QString& body,
                   const QString& subject) { dm().logDocumentEmail(file, body, subject, client); });
    }
    return *m_output;
}

void Tfa02_frm::outputSaved(const QString& kind, const SaveResult& r, const QString& client,
                            int invoiceFormat) {
    SavedDocumentOutput& out = documentOutput();
    // The back order an invoice made, printed when asked for (batch-update modes 0 and 1).
    if (!r.backOrder.isEmpty() && kind == QLatin1String("1") && out.invoicesOutputAtSave() &&
        askYesNo(msg("fa02.printBackOrder"), this)) {
        // The back order is printed as kind 2, with the client's usual format of that kind
        // offered, whatever format the invoice itself uses.
        FormatForm->prepare(*m_connection, QStringLiteral("2"),
                            clientFormat(*m_connection, client, QStringLiteral("2")));
        execModal(*FormatForm);
        out.printBackOrder(r.backOrder, FormatForm->formatNumber(*m_connection),
                           SpinEdit1->value());
    }
    SavedDocument d{kind, r.number, Print_document_check->isChecked(), invoiceFormat,
                    SpinEdit1->value()};
    // The decision is made from the kind, the print check box and the copies before any format is
    // asked, so a document with no output raises no format dialog.
    const DocumentOutputKind what = out.decide(d);
    // These kinds must match the types for which confirm shows the payment dialog. Their format
    // was chosen there and is already in d; asking again would overwrite it.
    const bool chosenAtPayment = kind == QLatin1String("1") || kind == QLatin1String("5");
    if (what == DocumentOutputKind::Nothing) {
        Print_document_check->setChecked(true); // for the next document
        return;
    }
    if (!chosenAtPayment) {
        const QString usual = clientFormat(*m_connection, client, kind);
        // Printing lets the user change the client's usual format. Otherwise that format is used
        // without a question.
        if (what == DocumentOutputKind::Print) {
            FormatForm->prepare(*m_connection, kind, usual);
            execModal(*FormatForm);
            d.formatNumber = FormatForm->formatNumber(*m_connection);
        } else {
            d.formatNumber = formatNumberNamed(*m_connection, kind, usual);
        }
    }
    out.output(d);
}

void Tfa02_frm::SpeedButton5Click() {
    if (m_open)
        return;
    execModal(*ReprintForm);
}

// ---- Keys -------------------------------------------------------------------------------------

bool Tfa02_frm::screenKey(QKeyEvent* key) {
    // Single letters start documents only while none is open; later they are ordinary typing in
    // the boxes and the grid. Returning false leaves the key to others.
    if (m_open || key->modifiers() != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_I:
        startDocument(DocType::Invoice);
        return true;
    case Qt::Key_O:
        startDocument(DocType::Order);
        return true;
    case Qt::Key_Q:
        startDocument(DocType::Quote);
        return true;
    case Qt::Key_P:
        // Goes through the button's click, so the key does nothing while the button is disabled
        // and runs the same guarded handler as the mouse.
        SpeedButton5->click();
        return true;
    case Qt::Key_R:
        SpeedButton2->click();
        return true;
    default:
        return false;
    }
}

// Returning true keeps the event from its widget. The focus branches only do their extra work and
// fall through to the base, so the widget still gets its focus event.
bool Tfa02_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid3 && event->type() == QEvent::FocusIn) {
        runGuarded([this] {
            // No first line is added while a required purchase order number is absent.
            if (purchaseOrderMissing())
                return;
            // Focus enters the grid many times, so the first line is added only if there is none
            // yet and no line is being edited.
            if (m_open && dm().lines().isEmpty() && dm().lines().state() == Dataset::State::Browse)
                appendLine();
        });
    } else if (watched == DBGrid3 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With three lines fetched, row 2 is the last. With none, an invalid index gives row -1,
        // which equals 0 - 1, so an empty grid counts as being on its last row.
        const bool lastRow = DBGrid3->currentIndex().row() == dm().lines().fetchedCount() - 1;
        if (lineGridKey(key, lastRow))
            return true;
    } else if (opensPickList(watched, event, Client_code)) {
        runGuarded([this] { Search_btnClick(); });
        return true;
    } else if (opensPickList(watched, event, ship_to)) {
        runGuarded([this] { BitBtn2Click(); });
        return true;
    } else if ((watched == Client_code || watched == ship_to) && event->type() == QEvent::FocusIn) {
        // Once the document has lines its client and ship-to stay.
        static_cast<QLineEdit*>(watched)->setReadOnly(m_open && !dm().lines().isEmpty());
        // Entering the client box raises the flag; entering the ship-to leaves it as it was, so it
        // does not undo an earlier visit to the client.
        m_clientChanged = m_clientChanged || watched == Client_code;
    }
    return TEntryScreenOf::eventFilter(watched, event);
}

} // namespace orvel::invoicing
