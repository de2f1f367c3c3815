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
#include "invoicing/documentscreen.h"
#include "invoicing/fa020_dialogs.h"
#include "foundation/defaultinfo.h"
#include "invoicing/fa02_linedialogs.h"
#include "invoicing/fa02_output.h"
#include "invoicing/fa02_output_frm.h"
#include "invoicing/documentoutput.h"
#include "invoicing/fa02_recall_frm.h"
#include "invoicing/fa02_recurring_frm.h"
#include "invoicing/fa02_serial_frm.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "report/printersettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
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
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v =
        QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok)
        throw Error(msg("fa02.notANumber"));
    return v;
}

} // namespace

Tfa02_frm::Tfa02_frm(QWidget* parent)
    : Tfa02_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tfa02_frm::Tfa02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_connection(std::make_unique<Connection>(companyConnection)),
      m_locks(locks) {
    setObjectName(QStringLiteral("Tfa02_frm"));
    setWindowTitle(QStringLiteral("Invoice/order/quote entry - current period is "));
    Tfa02_dm::Options o;
    o.session = ModuleLink.session_id;
    o.sqlFolder = ModuleLink.pgmdrive + QStringLiteral("/sql");
    o.companyNumber = ModuleLink.comp.isEmpty() ? QStringLiteral("1") : ModuleLink.comp;
    o.user = ModuleLink.user;
    o.language = MainLink.language;
    m_dm = std::make_unique<Tfa02_dm>(*m_connection, o);
    m_posting = std::make_unique<DocumentPosting>(*m_connection, m_locks, ModuleLink.user,
                                                  MainLink.language);
    build();
    WrongTotalForm = new Tfa020_frm2(this);
    Tfa020payment_frm::Document paid{
        [this] {
            return proposePayments(
                       readPaymentModes(*m_connection),
                       m_dm->header().field(QStringLiteral("Fahdr_g_total")).asCurrency(),
                       m_clientPaymentMode, m_receivablesAccount)
                .amounts;
        },
        [this] { return m_dm->header().field(QStringLiteral("Fahdr_g_total")).asCurrency(); },
        [this](const std::array<Currency, 10>& a) {
            for (int n = 1; n <= 10; ++n)
                m_dm->header()
                    .field(QStringLiteral("Fahdr_pmt%1").arg(n))
                    .setAsCurrency(a[size_t(n - 1)]);
        }};
    PaymentForm = new Tfa020payment_frm(std::move(paid), *WrongTotalForm, this);
    FormatForm = new TfrmFormat(this);
    ReprintForm = new Tfa02_doc_frm(
        *m_connection,
        [this](const ReprintChoice& c) {
            return documentOutput().reprint(c.kind, c.number, c.history, c.formatNumber, c.copies,
                                            msg("fa02.reprintAskMail"));
        },
        this);
    SerialDialogs = new Fa02SerialDialogs(*m_connection, *m_dm, this);
    InitDatePickers(this);
}

Tfa02_frm::~Tfa02_frm() {
    // The grid and its binding go before the data module whose lines they show.
    delete DBGrid3;
    delete m_binding;
    SelectCurrencySymbol(0);
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tfa02_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);

    SpeedButton1 = namedButton("SpeedButton1", "Invoice");
    SpeedButton3 = namedButton("SpeedButton3", "Order");
    SpeedButton4 = namedButton("SpeedButton4", "Quote");
    SpeedButton5 = namedButton("SpeedButton5", "Reprint");
    SpeedButton2 = namedButton("SpeedButton2", "Recurring");
    Start_Panel = documentStartPanel(
        central, {SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton2}, 120);
    page->addWidget(Start_Panel);

    auto* header = new QGridLayout;
    const DocumentClientBox client = addDocumentClientBox(
        header, central, QStringLiteral("List of clients"),
        {Label1, Client_code, Search_btn, DBText1, DBText2, DBText3, DBText4, DBText5});
    display_doc = withObjectName(new QCheckBox(QStringLiteral("Display document number"), central),
                                 "display_doc");
    Doc_type = namedLabel("Doc_type", "");
    client.codeRow->addWidget(Doc_type);
    Recall = new Tfa02_recall(*this, *m_dm, *m_connection, m_locks);
    client.codeRow->addLayout(Recall->controls());
    Recall->OnRecalled = [this](const RecallOutcome& r) {
        m_clientPaymentMode = r.paymentMode;
        m_store = m_dm->header().field(QStringLiteral("Fahdr_store")).asInteger();
        if (m_dm->docType() == DocType::Recurring)
            Schedule->showHeader();
        showTotals();
    };
    client.codeRow->addStretch();
    header->addWidget(display_doc, client.nextRow, 1);

    buildHeaderSide(header, central, client.nextRow + 1);
    page->addLayout(header);
    Schedule = new Fa02RecurringSchedule(*m_dm, central);
    page->addWidget(Schedule->box());

    DBGrid3 = withObjectName(new TVeltranaDBGrid(central), "DBGrid3");
    LineGrid = new Fa02LineGrid(*this, *m_connection, *m_dm);
    page->addWidget(buildPages(central, DBGrid3), 1);

    buildTotals(page, central);

    addDocumentButtonBar(page, central, "SpeedButton6",
                         {SpeedButton6, Print_document_check, Label15, SpinEdit1, Accept_btn,
                          Cancel_btn, Exit_btn, Help_btn});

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
    connect(Accept_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::Accept_btnClick));
    connect(Cancel_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::Cancel_btnClick));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(Help_btn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("fa02_frm")); }); });
    DBGrid3->installEventFilter(this);
    Client_code->installEventFilter(this);
    resize(1080, 720);
}

void Tfa02_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

void Tfa02_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("fa02") + MainLink.LangStr;
    TranslateForm(this, table);
    for (QWidget* dialog : std::initializer_list<QWidget*>{PaymentForm, WrongTotalForm,
                                                           FormatForm, ReprintForm})
        TranslateForm(dialog, table);
    SerialDialogs->translate(table);
    m_dm->open();
    m_posting->readSettings();
    m_receivablesAccount =
        m_connection->scalar(QStringLiteral("SELECT Ctrl_ar_accnt FROM ctrl")).toInt();
    PaymentForm->prepareModes(readPaymentModes(*m_connection));

    // The active salesreps.
    QSqlQuery q = m_connection->exec(
        QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm WHERE Slsm_inactive IS NULL OR "
                       "Slsm_inactive = 0 ORDER BY Slsm_code"));
    DBLookupComboBox2->addItem(QString(), QString());
    while (q.next())
        DBLookupComboBox2->addItem(q.value(0).toString().trimmed() + QStringLiteral("  ") +
                                       q.value(1).toString(),
                                   q.value(0).toString());
    q.finish();

    m_binding = new DatasetBinding(m_dm->lines(), this);
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model())) {
        model->setColumns({"Fadet_line_code", "Fadet_item_code", "Fadet_desc", "Fadet_qty_order",
                           "Fadet_qty_ship", "Fadet_price", "Fadet_discount", "Fadet_bo",
                           "Fadet_total"});
        model->setColumnReadOnly(QStringLiteral("Fadet_total"));
    }
    // A back-ordered line is marked "X", as the bank items mark theirs, in either language.
    m_dm->lines().field(QStringLiteral("Fadet_bo")).setDisplayFormat(QStringLiteral("X;"));
    DBGrid3->SetDataSource(m_binding);
    DBGrid3->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    hookLineFields();
    LineGrid->FormActivate(table);
    connect(&m_dm->lines(), &Dataset::rowChanged, this, [this](int) { showTotals(); });
    if (const auto range = m_dm->documentDateRange())
        Date_field->setDateRange(range->first, range->second);
    Print_document_check->setChecked(true);
    prepareHeaderSide();
    prepareTotals();
    ResetEntryScreen();
}

// The grid's typed cells run the line rules of the document model; the values the rules write
// themselves go to the fields as they are.
void Tfa02_frm::hookLineFields() {
    Dataset& lines = m_dm->lines();
    auto hook = [this, &lines](const char* column, auto rule) {
        lines.field(QString::fromLatin1(column)).OnSetText = [this, rule](Field& f,
                                                                          const QString& text) {
            if (m_inLineRule) {
                f.setValue(text);
                return;
            }
            m_inLineRule = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{m_inLineRule};
            rule(text);
        };
    };
    hook("Fadet_line_code",
         [this](const QString& text) { showLineOutcome(m_dm->enterLineCode(text)); });
    hook("Fadet_item_code", [this](const QString& text) {
        const QString lineCode = m_dm->lines().field(QStringLiteral("Fadet_line_code")).asString();
        showLineOutcome(m_dm->enterProduct(lineCode, text));
    });
    hook("Fadet_desc",
         [this](const QString& text) { showLineOutcome(m_dm->enterDescription(text)); });
    hook("Fadet_qty_order", [this](const QString& text) {
        for (const QString& w : m_dm->setQtyOrder(typedNumber(text)))
            showInformation(w, this);
    });
    hook("Fadet_qty_ship", [this](const QString& text) { m_dm->setQtyShip(typedNumber(text)); });
    hook("Fadet_price", [this](const QString& text) {
        if (!m_dm->setPrice(typedNumber(text)))
            showInformation(fa02Text(Fa02Line::KitPriceRefused), this);
    });
    hook("Fadet_discount", [this](const QString& text) { m_dm->setDiscount(typedNumber(text)); });
}

void Tfa02_frm::showLineOutcome(const Tfa02_dm::LineOutcome& o) {
    using R = Tfa02_dm::LineOutcome::Result;
    for (const QString& w : o.warnings)
        showInformation(w, this);
    if (o.result == R::OfferEquivalent) {
        const bool yes = askYesNo(
            fa02Text(Fa02Line::OfferEquivalent) + o.equivalent + QStringLiteral("?"), this);
        showLineOutcome(m_dm->acceptEquivalent(yes));
        return;
    }
    if (o.result == R::Refused) {
        if (o.inactive)
            showInformation(productInactiveText(), this);
        else if (o.message)
            showInformation(fa02Text(*o.message), this);
    } else if (o.message) {
        showInformation(fa02Text(*o.message), this);
    }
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
    for (QWidget* w : std::initializer_list<QWidget*>{Date_field, Du_date_Field, Fahdr_po, DBGrid3})
        w->setEnabled(enabled);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ShipInfo_box, Terms_combo, DBLookupComboBox2, Comm_edit,
                                         ShipVia_combo, TabSheet2, ship_to, BitBtn2})
        w->setEnabled(enabled);
    setTotalsShown(enabled);
}

void Tfa02_frm::ResetEntryScreen() {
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

void Tfa02_frm::startDocument(DocType type) {
    if (m_open)
        return;
    m_dm->newDocument(type, m_store);
    m_open = true;
    LineGrid->startDocument();
    Start_Panel->hide();
    const QPushButton* button = type == DocType::Invoice ? SpeedButton1
                                : type == DocType::Order ? SpeedButton3
                                                         : SpeedButton4;
    Doc_type->setText(type == DocType::Recurring ? Recall->lblRecurringNo->text()
                                                 : button->text().remove(QLatin1Char('&')));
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
    Tselect_range_frm range(
        *m_connection,
        [this]() -> RecurringInvoicing& {
            m_recurring = std::make_unique<RecurringInvoicing>(
                *m_connection, *m_dm, *m_posting, Recall->service(), MainLink.language);
            return *m_recurring;
        },
        SpinEdit1->value(), this);
    // Each invoice goes out once saved; a failed print or mail is told and the run goes on.
    range.outputInvoice = [this](const QString& invoice, bool print, int copies) {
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
    Cancel_btnClick();
}

void Tfa02_frm::Cancel_btnClick() {
    Recall->clear();
    m_dm->newDocument(DocType::Invoice); // empties the lines
    ResetEntryScreen();
}

// ---- Lines ------------------------------------------------------------------------------------

void Tfa02_frm::appendLine() {
    m_dm->lines().checkBrowseMode();
    m_dm->newLine();
    Client_code->setReadOnly(true);
    ship_to->setReadOnly(true);
    DBGrid3->setCurrentIndex(DBGrid3->model()->index(m_dm->lines().currentRow(), 0));
}

void Tfa02_frm::deleteLine() {
    if (m_dm->lines().isEmpty())
        return;
    m_dm->deleteLine();
    showTotals();
    Client_code->setReadOnly(!m_dm->lines().isEmpty());
    ship_to->setReadOnly(!m_dm->lines().isEmpty());
}

// ---- Accept -----------------------------------------------------------------------------------

void Tfa02_frm::Accept_btnClick() {
    if (!m_open)
        return;
    Dataset& lines = m_dm->lines();
    lines.checkBrowseMode();
    for (QLineEdit* freight : {Freight_field, VatFreight_field}) // F7 while typing the freight
        if (!freightExit(freight))
            return;
    if (m_dm->header().field(QStringLiteral("Fahdr_client")).asString().trimmed().isEmpty()) {
        Client_code->setFocus();
        return;
    }
    m_dm->setDate(Date_field->date());
    PostingDocument doc = documentOf(*m_dm);
    if (const std::optional<AcceptStop> stop = checkAccept(*m_connection, doc)) {
        showInformation(msg(*stop == AcceptStop::PurchaseOrderRequired ? "fa02.poRequired"
                                                                       : "fa02.salesrepMissing"),
                        this);
        return;
    }
    if (!SerialDialogs->checkInvoiceSerials(m_store))
        return;
    if (!m_dm->taxSetup().vat)
        m_dm->reconcileDocumentTaxes();
    showTotals();
    const QString kind = docCode(m_dm->docType());
    const QString client = m_dm->header().field(QStringLiteral("Fahdr_client")).asString().trimmed();
    int invoiceFormat = 0;
    if (m_dm->docType() == DocType::Invoice || m_dm->docType() == DocType::Recurring) {
        // The invoice's print format is chosen with its payments.
        fillFormatList(*PaymentForm->cbxFormat, *m_connection, kind,
                       clientFormat(*m_connection, client, kind));
        PaymentForm->FormatBox->show();
        PaymentForm->FormActivate();
        execModal(*PaymentForm);
        if (!PaymentForm->accepted())
            return;
        invoiceFormat =
            formatNumberNamed(*m_connection, kind, PaymentForm->cbxFormat->currentText());
    }
    SaveRequest request;
    request.clientPaymentMode = m_clientPaymentMode;
    Recall->fillRequest(request);
    const SaveResult r = m_posting->SaveDocument(documentOf(*m_dm), request);
    if (!r.saved) {
        showInformation(r.line ? fa02Text(*r.line) : r.refusal, this);
        return;
    }
    // The document is kept whatever happens to its print or mail.
    try {
        outputSaved(kind, r, client, invoiceFormat);
    } catch (const Error& e) {
        showWarning(e.message(), this);
    } catch (const std::exception& e) {
        showWarning(QString::fromLocal8Bit(e.what()), this);
    }
    // Every saved document says its number, and the number of the back order it made.
    QString saved = msg("fa02.savedNumber").arg(r.number);
    if (!r.backOrder.isEmpty())
        saved += QStringLiteral("\n") + msg("fa02.backOrderNumber").arg(r.backOrder);
    showInformation(saved, this);
    Cancel_btnClick();
}

// ---- Output -----------------------------------------------------------------------------------

SavedDocumentOutput& Tfa02_frm::documentOutput() {
    if (!m_output) {
        m_printing = std::make_unique<DocumentOutput>(*m_connection, sessionOutputPlace(this));
        const QString settings =
            QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
        m_output = std::make_unique<SavedDocumentOutput>(
            *m_connection, *m_printing,
            [settings](int type) {
                const DocumentPrinter p = GetDocumentPrinter(DefaultInfo(settings), type);
                return OutputPrinter{p.printer, p.bin};
            },
            [this](const QString& client, const QString& file, const QString& body,
                   const QString& subject) { m_dm->logDocumentEmail(file, body, subject, client); });
    }
    return *m_output;
}

void Tfa02_frm::outputSaved(const QString& kind, const SaveResult& r, const QString& client,
                            int invoiceFormat) {
    SavedDocumentOutput& out = documentOutput();
    // The back order an invoice made, printed when asked for (batch-update modes 0 and 1).
    if (!r.backOrder.isEmpty() && kind == QLatin1String("1") && out.invoicesOutputAtSave() &&
        askYesNo(msg("fa02.printBackOrder"), this)) {
        FormatForm->prepare(*m_connection, QStringLiteral("2"),
                            clientFormat(*m_connection, client, QStringLiteral("2")));
        execModal(*FormatForm);
        out.printBackOrder(r.backOrder, FormatForm->formatNumber(*m_connection),
                           SpinEdit1->value());
    }
    SavedDocument d{kind, r.number, Print_document_check->isChecked(), invoiceFormat,
                    SpinEdit1->value()};
    const DocumentOutputKind what = out.decide(d);
    const bool chosenAtPayment = kind == QLatin1String("1") || kind == QLatin1String("5");
    if (what == DocumentOutputKind::Nothing) {
        Print_document_check->setChecked(true); // for the next document
        return;
    }
    if (!chosenAtPayment) {
        const QString usual = clientFormat(*m_connection, client, kind);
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

void Tfa02_frm::FormKeyDown(QKeyEvent* key) {
    if (documentCommandKey(
            key, m_open, [this] { Accept_btnClick(); }, QStringLiteral("fa02_frm")))
        return;
    if (key->key() == Qt::Key_F7) {
        key->accept(); // nothing is being entered
        return;
    }
    if (!m_open && key->modifiers() == Qt::NoModifier) {
        const std::optional<DocType> type =
            key->key() == Qt::Key_I   ? std::optional(DocType::Invoice)
            : key->key() == Qt::Key_O ? std::optional(DocType::Order)
            : key->key() == Qt::Key_Q ? std::optional(DocType::Quote)
                                      : std::nullopt;
        if (type) {
            key->accept();
            runGuarded([this, t = *type] { startDocument(t); });
            return;
        }
        if (key->key() == Qt::Key_P) {
            key->accept();
            SpeedButton5->click();
            return;
        }
        if (key->key() == Qt::Key_R) {
            key->accept();
            SpeedButton2->click();
            return;
        }
    }
    TfrmVeltMain::FormKeyDown(key);
}

bool Tfa02_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid3 && event->type() == QEvent::FocusIn) {
        runGuarded([this] {
            if (purchaseOrderMissing())
                return;
            if (m_open && m_dm->lines().isEmpty() &&
                m_dm->lines().state() == Dataset::State::Browse)
                appendLine();
        });
    } else if (watched == DBGrid3 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool lastRow = DBGrid3->currentIndex().row() == m_dm->lines().fetchedCount() - 1;
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && lastRow)) {
            runGuarded([this] { appendLine(); });
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
            runGuarded([this] { deleteLine(); });
            return true;
        }
    } else if (opensPickList(watched, event, Client_code)) {
        runGuarded([this] { Search_btnClick(); });
        return true;
    } else if (opensPickList(watched, event, ship_to)) {
        runGuarded([this] { BitBtn2Click(); });
        return true;
    } else if ((watched == Client_code || watched == ship_to) && event->type() == QEvent::FocusIn) {
        // Once the document has lines its client and ship-to stay.
        static_cast<QLineEdit*>(watched)->setReadOnly(m_open && !m_dm->lines().isEmpty());
        m_clientChanged = m_clientChanged || watched == Client_code;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

} // namespace orvel::invoicing
