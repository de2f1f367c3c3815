#include "payables/ap05_frm.h"

#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "payables/entryscreen.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

namespace {

enum InvoiceColumn { InvoiceNumber = 0, InvoiceDate, InvoiceDue, InvoiceAmount, InvoicePayment };

void setInvoiceCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    if (column != InvoicePayment)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (column >= InvoiceAmount)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

} // namespace

Tap05_frm::Tap05_frm(QWidget* parent)
    : Tap05_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tap05_frm::Tap05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tap05_frm"));
    setWindowTitle(QStringLiteral("Cash disbursements current period is "));
    m_dm = std::make_unique<Tap05_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    build();
    InitDatePickers(this);
}

Tap05_frm::~Tap05_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tap05_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);

    Label1 = namedLabel("Label1", "Supplier code");
    Label2 = namedLabel("Label2", "Current balance");
    Label3 = namedLabel("Label3", "Transaction date");
    Label4 = namedLabel("Label4", "Reference");
    Label5 = namedLabel("Label5", "Transaction memo");
    Label6 = namedLabel("Label6", "Total");
    Label7 = namedLabel("Label7", "Invoices");
    Label8 = namedLabel("Label8", "Distribution");
    Label9 = namedLabel("Label9", "Period");
    Supplier_Name = namedLabel("Supplier_Name", "");
    DBText1 = namedLabel("DBText1", "");
    DBText2 = namedLabel("DBText2", "");
    DBText3 = namedLabel("DBText3", "");
    DBEdit1 = namedLabel("DBEdit1", "");
    DBEdit2 = namedLabel("DBEdit2", "");
    for (QLabel* t : {DBEdit1, DBEdit2}) {
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(120);
        t->setFrameShape(QFrame::StyledPanel);
    }
    const EntryControls c = makeEntryControls(this, central, "Client_code_edit");
    Client_code_edit = c.supplier;
    SearchBtn = c.supplierList;
    TransDate = c.date;
    DebCreRef = c.reference;
    TransMemo = c.memo;
    SpeedButton4 = c.period;
    SearchAccountBtn = c.accountList;
    Buttonsave = c.save;
    Buttoncancel = c.cancel;
    SpeedButton2 = c.email;
    Help_btn = c.help;
    Exit_btn = c.exit;
    IntlStrings1 = c.messages;
    chkDisbNoSup = new QCheckBox(QStringLiteral("Disbursement not to a supplier"), central);
    chkDisbNoSup->setObjectName(QStringLiteral("chkDisbNoSup"));

    DBGrid1 = new QTableWidget(0, 5, central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Invoice"), QStringLiteral("Date"),
                                        QStringLiteral("Due date"), QStringLiteral("Amount"),
                                        QStringLiteral("Payment")});
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setMinimumHeight(22 * 5 + 30);
    DBGrid2 = new DistributionGrid(DisbursementLines, DisbursementLines, central);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setMinimumHeight(22 * 6 + 30);

    auto* top = new QGridLayout;
    auto* supplier = new QHBoxLayout;
    supplier->addWidget(Client_code_edit);
    supplier->addWidget(SearchBtn);
    supplier->addWidget(chkDisbNoSup);
    supplier->addStretch();
    top->addWidget(Label1, 0, 0);
    top->addLayout(supplier, 0, 1);
    top->addWidget(Supplier_Name, 1, 1);
    top->addWidget(DBText1, 2, 1);
    top->addWidget(DBText2, 3, 1);
    auto* balance = new QHBoxLayout;
    balance->addWidget(Label2);
    balance->addWidget(DBText3);
    balance->addStretch();
    top->addLayout(balance, 4, 1);
    top->addWidget(Label3, 0, 2);
    top->addWidget(TransDate, 0, 3);
    top->addWidget(Label4, 1, 2);
    top->addWidget(DebCreRef, 1, 3);
    auto* period = new QHBoxLayout;
    period->addWidget(Label9);
    period->addWidget(SpeedButton4);
    period->addStretch();
    top->addLayout(period, 2, 2, 1, 2);
    top->setColumnStretch(1, 1);
    page->addLayout(top);
    page->addWidget(Label5);
    page->addWidget(TransMemo);
    page->addWidget(Label7);
    page->addWidget(DBGrid1, 1);
    auto* accounts = new QHBoxLayout;
    accounts->addWidget(Label8);
    accounts->addStretch();
    accounts->addWidget(SearchAccountBtn);
    page->addLayout(accounts);
    page->addWidget(DBGrid2, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(Label6);
    totals->addWidget(DBEdit1);
    totals->addWidget(DBEdit2);
    page->addLayout(totals);

    page->addLayout(c.buttons);

    connect(Client_code_edit, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap05_frm::Client_code_editExit));
    connect(chkDisbNoSup, &QCheckBox::clicked, this,
            guardedHandler(this, &Tap05_frm::chkDisbNoSupClick));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap05_frm::TransDateExit));
    connectEntryControls(this, c, DBGrid2, QStringLiteral("ap05_frm"));
    connect(DBGrid1, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { invoiceChanged(row, column); }); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { runGuarded([&] { DBGrid1DblClick(row); }); });
    useChartOf(DBGrid2, m_dm->connection(), this);
    connect(DBGrid2, &DistributionGrid::totalsChanged, this, [this] {
        DBEdit1->setText(DBGrid2->totalDebit().toString(2));
        DBEdit2->setText(DBGrid2->totalCredit().toString(2));
    });
}

void Tap05_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

QString Tap05_frm::message(Ap05Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

void Tap05_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("ap05") + MainLink.LangStr);
    m_dm->open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    const ledger::PeriodSettings& settings = m_dm->settings();
    SpeedButton4->setVisible(settings.periodType == 0);
    Label9->setVisible(settings.periodType == 0);
    if (settings.firstEntryDate().isValid())
        TransDate->setDateRange(settings.firstEntryDate().addYears(-1),
                                settings.lastEntryDate().addYears(1));
    m_transactionDate = QDate::currentDate();
    setCaption();
    resetScreen();
    Client_code_edit->setFocus();
}

void Tap05_frm::setCaption() {
    const QString caption = postingPeriodCaption(
        m_dm->connection(), m_dm->settings(), m_dm->posting().postingPeriod(),
        {message(Ap05Line::PeriodCaption), message(Ap05Line::PeriodZeroCaption),
         message(Ap05Line::PeriodZeroMonth)});
    setWindowTitle(caption);
    Label9->setText(caption);
}

void Tap05_frm::setEntryEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{DebCreRef, TransMemo, DBGrid2,
                                                      SearchAccountBtn, SpeedButton2})
        w->setEnabled(enabled);
}

void Tap05_frm::resetScreen() {
    m_filling = true;
    m_dm->clear();
    Client_code_edit->clear();
    Client_code_edit->setEnabled(true);
    SearchBtn->setEnabled(true);
    chkDisbNoSup->setChecked(false);
    chkDisbNoSup->setEnabled(true);
    showSupplier(std::nullopt);
    TransDate->setDate(m_transactionDate);
    DebCreRef->clear();
    TransMemo->clear();
    DBGrid2->unknownAccountText = message(Ap05Line::AccountNotInChart);
    DBGrid2->inactiveAccountText = msg("ap01.accountInactive");
    DBGrid2->setAccounts({});
    showInvoices();
    DBGrid1->setEnabled(false);
    setEntryEnabled(false);
    m_filling = false;
}

void Tap05_frm::showSupplier(const std::optional<DisbursementSupplier>& supplier) {
    Supplier_Name->setText(supplier ? supplier->name : QString());
    DBText1->setText(supplier ? supplier->address1 : QString());
    DBText2->setText(supplier ? supplier->city : QString());
    DBText3->setText(supplier ? supplier->balance.toString(2) : QString());
    for (QWidget* w : std::initializer_list<QWidget*>{DBText1, DBText2, DBText3, Label2})
        w->setVisible(supplier.has_value());
}

void Tap05_frm::startEntry(const std::optional<DisbursementSupplier>& supplier) {
    m_dm->start(supplier);
    m_filling = true;
    Client_code_edit->setText(supplier ? supplier->code : QString());
    Client_code_edit->setEnabled(false);
    SearchBtn->setEnabled(false);
    chkDisbNoSup->setEnabled(false);
    m_filling = false;
    showSupplier(supplier);
    TransDate->setDate(m_transactionDate);
    DebCreRef->clear();
    setEntryEnabled(true);
    DBGrid2->setAccounts(m_dm->startingAccounts());
    showInvoices();
    DBGrid1->setEnabled(supplier.has_value());
}

void Tap05_frm::showInvoices() {
    const QSignalBlocker block(DBGrid1);
    const std::vector<DisbursementInvoice>& invoices = m_dm->invoices();
    DBGrid1->setRowCount(int(invoices.size()));
    const QString prefix = message(Ap05Line::DiscountPrefix);
    for (int row = 0; row < int(invoices.size()); ++row) {
        const DisbursementInvoice& i = invoices[size_t(row)];
        // A discount row shows its prefix; it keeps its own invoice number.
        const QString number = i.type == QLatin1String(CapType::Discount)
                                   ? (prefix + QLatin1Char(' ') + i.invoice).left(10)
                                   : i.invoice;
        setInvoiceCell(DBGrid1, row, InvoiceNumber, number);
        setInvoiceCell(DBGrid1, row, InvoiceDate, QLocale().toString(i.date, QLocale::ShortFormat));
        setInvoiceCell(DBGrid1, row, InvoiceDue,
                       QLocale().toString(i.dueDate, QLocale::ShortFormat));
        setInvoiceCell(DBGrid1, row, InvoiceAmount, i.amount.toString(2));
        setInvoiceCell(DBGrid1, row, InvoicePayment, i.payment.toString(2));
    }
}

void Tap05_frm::invoiceChanged(int row, int column) {
    if (column != InvoicePayment || row < 0 || row >= int(m_dm->invoices().size()))
        return;
    m_dm->setPayment(row, typedAmount(DBGrid1->item(row, column)->text()));
    {
        const QSignalBlocker block(DBGrid1);
        DBGrid1->item(row, column)->setText(m_dm->invoices()[size_t(row)].payment.toString(2));
    }
    for (const FollowedLine& moved : m_dm->followPayments(DBGrid2->rows()))
        DBGrid2->setAmounts(moved.line, moved.debit, moved.credit);
}

void Tap05_frm::DBGrid1DblClick(int row) {
    if (row < 0 || row >= int(m_dm->invoices().size()) || !DBGrid1->isEnabled())
        return;
    const DisbursementInvoice& invoice = m_dm->invoices()[size_t(row)];
    if (invoice.payment != invoice.amount)
        typePayment(row, invoice.amount.toString(2));
}

void Tap05_frm::typePayment(int row, const QString& payment) {
    DBGrid1->item(row, InvoicePayment)->setText(payment);
}

void Tap05_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid2->typeRow(row, account, debit, credit);
}

void Tap05_frm::AccountPick(int row) {
    if (DBGrid2->isEnabled())
        DBGrid2->pickAccountFor(row);
}

void Tap05_frm::Client_code_editExit() {
    if (m_filling || !Client_code_edit->isEnabled() || Client_code_edit->text().trimmed().isEmpty())
        return;
    // Leaving for Exit, Cancel or Help decides nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{Exit_btn, Buttoncancel, Help_btn})
        if (w->hasFocus())
            return;
    const std::optional<DisbursementSupplier> supplier =
        m_dm->findSupplier(Client_code_edit->text());
    if (!supplier || supplier->inactive) {
        // An unknown or inactive code is never the disbursement's supplier.
        showInformation(
            supplier ? msg("iv01.supplierInactive") : message(Ap05Line::UnknownSupplier), this);
        Client_code_edit->clear();
        Client_code_edit->setFocus();
        return;
    }
    startEntry(supplier);
    TransDate->setFocus();
}

void Tap05_frm::SearchBtnClick() {
    const QString code = pickCode(
        PickKind::Supplier, {.owner = this, .preset = Client_code_edit->text(), .hideAdd = false});
    if (code.trimmed().isEmpty()) {
        Client_code_edit->setFocus();
        return;
    }
    Client_code_edit->setText(code);
    Client_code_editExit();
}

void Tap05_frm::chkDisbNoSupClick() {
    if (!chkDisbNoSup->isChecked() || m_dm->supplier())
        return;
    startEntry(std::nullopt);
    chkDisbNoSup->setChecked(true);
    TransDate->setFocus();
}

void Tap05_frm::TransDateExit() {
    if (Exit_btn->hasFocus() || Buttoncancel->hasFocus() || Help_btn->hasFocus())
        return;
    if (!m_dm->settings().acceptsEntryDate(TransDate->date())) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
    }
}

void Tap05_frm::SpeedButton4Click() {
    const int period =
        askPostingPeriod(this, m_dm->posting().postingPeriod(), m_dm->settings().periods);
    if (period < 0)
        return;
    m_dm->posting().setPostingPeriod(period);
    setCaption();
}

void Tap05_frm::SpeedButton2Click() {
    if (m_dm->supplier())
        mailTo(m_dm->supplier()->email);
}

Disbursement Tap05_frm::fields() const {
    Disbursement f;
    f.reference = DebCreRef->text().trimmed();
    f.date = TransDate->date();
    f.memo = TransMemo->toPlainText();
    f.lines = DBGrid2->rows();
    return m_dm->disbursement(f);
}

void Tap05_frm::focusRefusal(const Ap05Refusal& refusal) {
    switch (refusal.focus) {
    case Ap05Focus::Supplier:
        Client_code_edit->setEnabled(true);
        SearchBtn->setEnabled(true);
        Client_code_edit->setFocus();
        break;
    case Ap05Focus::Reference:
        DebCreRef->setFocus();
        break;
    case Ap05Focus::Date:
        TransDate->setFocus();
        break;
    case Ap05Focus::Memo:
        TransMemo->setFocus();
        break;
    case Ap05Focus::Distribution:
        DBGrid2->setFocus();
        if (refusal.line >= 0 && refusal.line < DBGrid2->rowCount())
            DBGrid2->setCurrentCell(refusal.line, DistributionGrid::AccountColumn);
        break;
    case Ap05Focus::None:
        break;
    }
}

void Tap05_frm::PostBtnClick() {
    // Nothing to save before a supplier is chosen or the no-supplier box ticked.
    if (!m_dm->supplier() && !chkDisbNoSup->isChecked())
        return;
    Disbursement d = fields();
    auto refuse = [this](const Ap05Refusal& refusal) {
        showInformation(
            refusal.messageLine >= 0 ? message(Ap05Line(refusal.messageLine)) : refusal.text, this);
        focusRefusal(refusal);
    };
    if (d.reference.isEmpty()) {
        refuse({int(Ap05Line::NoReference), QString(), Ap05Focus::Reference, -1});
        return;
    }
    if (d.notToSupplier && d.memo.trimmed().isEmpty() &&
        askYesNo(message(Ap05Line::NoMemo), this)) {
        TransMemo->setFocus();
        return;
    }
    if (std::optional<Ap05Refusal> refusal = m_dm->check(d)) {
        refuse(*refusal);
        return;
    }
    // The next disbursement starts on this one's date.
    m_transactionDate = d.date;
    if (!confirmEntryDate(this, m_dm->dateWarning(d),
                          {int(Ap05Line::OutsideFiscalYear), int(Ap05Line::NotCurrentMonth),
                           int(Ap05Line::NotCurrentYear), int(Ap05Line::NotScreenMonth)},
                          [this](int line) { return message(Ap05Line(line)); })) {
        TransDate->setFocus();
        return;
    }
    std::vector<TaxWorkRow> taxes;
    if (!TaxLinesDialog::confirm(MainLink.language, this, m_dm->connection(), m_dm->vat(),
                                 m_dm->posting().taxWork(d), message(Ap05Line::TaxMismatch),
                                 &execModal, taxes))
        return;
    if (m_dm->asksTaxPayment(d, !taxes.empty()))
        d.taxPayment = askYesNo(message(Ap05Line::TaxPayment), this);
    if (std::optional<Ap05Refusal> refusal = m_dm->post(d, taxes)) {
        refuse(*refusal);
        return;
    }
    showInformation(msg("ap05.posted").arg(d.reference), this);
    setCaption();
    resetScreen();
    Client_code_edit->setFocus();
}

void Tap05_frm::CancelBtnClick() {
    resetScreen();
    Client_code_edit->setFocus();
}

void Tap05_frm::FormKeyDown(QKeyEvent* key) {
    if (!handleEntryKey(key, Client_code_edit, DBGrid2,
                        {[] { showScreenHelp(QStringLiteral("ap05_frm")); },
                         [this] { SearchBtnClick(); }, [this] { SpeedButton4Click(); },
                         [this] { PostBtnClick(); }, [this] { CancelBtnClick(); },
                         [this](int line) { AccountPick(line); }}))
        TfrmVeltMain::FormKeyDown(key);
}

void Tap05_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::payables
