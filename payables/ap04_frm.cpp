#include "payables/ap04_frm.h"

#include "forms/distributiongrid.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "ledger/entryscreens.h"
#include "payables/openitems.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

namespace {

// The type codes in the order of the type list.
const char* const PurchaseTypeCodes[] = {CapType::Purchase, CapType::Debit, CapType::Credit,
                                         CapType::Adjustment};

} // namespace

Tap04_frm::Tap04_frm(QWidget* parent)
    : Tap04_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tap04_frm::Tap04_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ap04"),
                     std::make_unique<Tap04_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     {.save = "Buttonsave",
                      .cancel = "Buttoncancel",
                      .help = "Help_btn",
                      .exit = "Exit_btn"},
                     parent) {
    setWindowTitle(QStringLiteral("Purchases - current period is "));
    build();
    InitDatePickers(this);
}

void Tap04_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    Label1 = namedLabel("Label1", "Supplier code");
    Label2 = namedLabel("Label2", "Transaction type");
    Label3 = namedLabel("Label3", "Transaction date");
    Label4 = namedLabel("Label4", "Transaction due date");
    Label5 = namedLabel("Label5", "Invoice number");
    Label6 = namedLabel("Label6", "Dr/Cr reference");
    Label7 = namedLabel("Label7", "P.O. number");
    Label8 = namedLabel("Label8", "Totals");
    Label9 = namedLabel("Label9", "Period");
    Label10 = namedLabel("Label10", "Memo");
    DBText1 = namedLabel("DBText1", "");
    DBText2 = namedLabel("DBText2", "");
    DBText3 = namedLabel("DBText3", "");
    DBText4 = namedLabel("DBText4", "");
    DBText5 = namedLabel("DBText5", "");
    TotalDBEdit = amountLabel("TotalDBEdit");
    TotalCDEdit = amountLabel("TotalCDEdit");
    const PartnerBox supplier =
        makePartnerBox("Veltranadbedit1", "SearchBtn", "List of suppliers", [this](auto preset) {
            return pickCode(PickKind::Supplier, {.owner = this, .preset = preset, .hideAdd = false});
        });
    Veltranadbedit1 = supplier.code;
    SearchBtn = supplier.list;
    TransDate = dateBox("TransDate");
    DebCreRef = textBox("DebCreRef", 10);
    TransMemo = memoBox("TransMemo", 56);
    SpeedButton4 = makePeriodButton("SpeedButton4");
    SearchAccountBtn = listButton("SearchAccountBtn", "List of accounts");
    SpeedButton2 = namedButton("SpeedButton2", "E-Mail to");
    CheckBox1 = new QCheckBox(QStringLiteral("Direct/cash purchase"), central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    TransType = new QComboBox(central);
    TransType->setObjectName(QStringLiteral("TransType"));
    TransType->addItems({QStringLiteral("Purchase"), QStringLiteral("Debit"),
                         QStringLiteral("Credit"), QStringLiteral("Adjustment")});
    TransDueDate = new QDateEdit(central);
    TransDueDate->setObjectName(QStringLiteral("TransDueDate"));
    TransDueDate->setCalendarPopup(true);
    InvoiceNum = new QComboBox(central);
    InvoiceNum->setObjectName(QStringLiteral("InvoiceNum"));
    InvoiceNum->setEditable(true);
    InvoiceNum->setInsertPolicy(QComboBox::NoInsert);
    InvoiceNum->lineEdit()->setMaxLength(10);
    PO_number = new QLineEdit(central);
    PO_number->setObjectName(QStringLiteral("PO_number"));
    PO_number->setMaxLength(10);

    DBGrid1 = new DistributionGrid(PurchaseRows, PurchaseRows, central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* top = new QGridLayout;
    auto* code = new QHBoxLayout;
    code->addWidget(Veltranadbedit1);
    code->addWidget(SearchBtn);
    top->addWidget(Label1, 0, 0);
    top->addLayout(code, 0, 1);
    top->addWidget(CheckBox1, 0, 2);
    top->addWidget(DBText1, 1, 1, 1, 2);
    top->addWidget(DBText2, 2, 1, 1, 2);
    top->addWidget(DBText3, 3, 1, 1, 2);
    auto* city = new QHBoxLayout;
    city->addWidget(DBText4);
    city->addWidget(DBText5);
    city->addStretch();
    top->addLayout(city, 4, 1, 1, 2);
    addRows(top, 0, 3,
            {{Label2, TransType},
             {Label3, TransDate},
             {Label4, TransDueDate},
             {Label5, InvoiceNum},
             {Label6, DebCreRef},
             {Label7, PO_number}});
    auto* period = new QHBoxLayout;
    period->addWidget(Label9);
    period->addWidget(SpeedButton4);
    top->addLayout(period, 5, 0, 1, 3);
    top->setColumnStretch(2, 1);
    page->addLayout(top);
    page->addWidget(Label10);
    page->addWidget(TransMemo);
    auto* accounts = new QHBoxLayout;
    accounts->addStretch();
    accounts->addWidget(SearchAccountBtn);
    page->addLayout(accounts);
    page->addWidget(DBGrid1, 1);
    page->addLayout(totalsRow(Label8, TotalDBEdit, TotalCDEdit));
    page->addLayout(buttonRow({SpeedButton2}));

    connect(Veltranadbedit1, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::Veltranadbedit1Exit));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tap04_frm::CheckBox1Click));
    connect(TransType, &QComboBox::activated, this,
            guardedHandler(this, &Tap04_frm::TransTypeExit));
    connect(InvoiceNum->lineEdit(), &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::InvoiceNumExit));
    connect(DebCreRef, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::DebCreRefExit));
    connect(PO_number, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::PO_numberExit));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::TransDateExit));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tap04_frm::SpeedButton2Click));
    connect(SearchAccountBtn, &QToolButton::clicked, this, [this] {
        runGuarded([this] { pickAccount(std::max(0, DBGrid1->currentRow())); });
    });
    setAccountGrid(DBGrid1, DistributionGrid::AccountColumn);
    DBGrid1->lookupAccount = [this](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info = ledger::lookUpAccount(dm().connection(), number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    DBGrid1->refuse = [this](const QString& text) { showInformation(text, this); };
    // A debit document never debits the payables, a credit never credits them.
    DBGrid1->refuseAmount = [this](int row, int column, Currency amount) {
        if (amount <= Currency() ||
            !dm().posting().isPayableAccount(DBGrid1->rows()[size_t(row)].account))
            return QString();
        if (column == DistributionGrid::DebitColumn && typeCode() == QLatin1String(CapType::Debit))
            return message(Ap04Line::DebitOnPayable);
        if (column == DistributionGrid::CreditColumn &&
            typeCode() == QLatin1String(CapType::Credit))
            return message(Ap04Line::CreditOnPayable);
        return QString();
    };
    connect(DBGrid1, &DistributionGrid::totalsChanged, this, [this] {
        TotalDBEdit->setText(DBGrid1->totalDebit().toString(2));
        TotalCDEdit->setText(DBGrid1->totalCredit().toString(2));
    });
    for (QWidget* w : std::initializer_list<QWidget*>{TransType, TransMemo, TransDueDate, TransDate,
                                                      InvoiceNum, DebCreRef, PO_number, DBGrid1})
        w->installEventFilter(this);
}

QString Tap04_frm::message(Ap04Line line) const {
    return memoLine(int(line));
}

void Tap04_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_transactionDate = QDate::currentDate();
    const ledger::PeriodSettings& settings = dm().settings();
    SpeedButton4->setVisible(settings.periodType == 0);
    Label9->setVisible(settings.periodType == 0);
    if (settings.firstEntryDate().isValid())
        TransDate->setDateRange(settings.firstEntryDate().addYears(-1),
                                settings.lastEntryDate().addYears(1));
    setCaption();
}

void Tap04_frm::newEntry() {
    m_supplier.reset();
    reset_screen();
    Veltranadbedit1->setFocus();
}

void Tap04_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), dm().settings().apPeriod == 0, dm().posting().postingPeriod(),
        {message(Ap04Line::PeriodCaption), QString(), message(Ap04Line::PeriodZero)});
    setWindowTitle(caption);
    Label9->setText(caption);
}

QString Tap04_frm::typeCode() const {
    return QString::fromLatin1(PurchaseTypeCodes[std::clamp(TransType->currentIndex(), 0, 3)]);
}

bool Tap04_frm::leavingForExit() const {
    return Exit_btn->hasFocus() || Buttoncancel->hasFocus() || Help_btn->hasFocus() ||
           Veltranadbedit1->hasFocus();
}

void Tap04_frm::calc_due_date_change(const QDate& base) {
    TransDueDate->setDate(supplierDueDate(base, m_supplier ? m_supplier->dueDays : 0));
}

void Tap04_frm::reset_screen() {
    m_filling = true;
    Veltranadbedit1->clear();
    Veltranadbedit1->setEnabled(true);
    SearchBtn->setEnabled(true);
    showSupplier(std::nullopt);
    TransType->setCurrentIndex(0);
    InvoiceNum->clear();
    InvoiceNum->setEditText(QString());
    TransMemo->clear();
    DebCreRef->clear();
    PO_number->clear();
    TransDate->setDate(QDate::currentDate());
    calc_due_date_change(QDate::currentDate());
    CheckBox1->setChecked(false);
    m_rememberedDue = QDate();
    m_filling = false;
    fillRows(dm().posting().defaultAccounts(m_supplier ? m_supplier->currency : 0));
}

void Tap04_frm::showSupplier(const std::optional<PurchaseSupplier>& supplier) {
    DBText1->setText(supplier ? supplier->name : QString());
    DBText2->setText(supplier ? supplier->address1 : QString());
    DBText3->setText(supplier ? supplier->address2 : QString());
    DBText4->setText(supplier ? supplier->city : QString());
    DBText5->setText(supplier ? supplier->province : QString());
    for (QLabel* l : {DBText1, DBText2, DBText3, DBText4, DBText5})
        l->setVisible(supplier.has_value());
}

void Tap04_frm::fillRows(const std::array<int, PurchaseRows>& accounts) {
    DBGrid1->unknownAccountText = message(Ap04Line::UnknownAccount);
    DBGrid1->inactiveAccountText = msg("ap01.accountInactive");
    DBGrid1->setAccounts(std::vector<int>(accounts.begin(), accounts.end()));
}

void Tap04_frm::typeRow(int row, int account, const QString& debit, const QString& credit) {
    DBGrid1->typeRow(row, account, debit, credit);
}

void Tap04_frm::Veltranadbedit1Exit() {
    if (m_filling || Veltranadbedit1->text().trimmed().isEmpty())
        return;
    if (m_supplier && m_supplier->code == Veltranadbedit1->text().trimmed())
        return;
    // Leaving for Exit, Cancel or Help decides nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{Exit_btn, Buttoncancel, Help_btn})
        if (w->hasFocus())
            return;
    const std::optional<PurchaseSupplier> supplier =
        dm().posting().findSupplier(Veltranadbedit1->text());
    if (!supplier || supplier->inactive) {
        // An unknown or inactive code is never the document's supplier: the box keeps the focus.
        m_supplier.reset();
        showSupplier(std::nullopt);
        showInformation(supplier
                            ? msg("iv01.supplierInactive")
                            : msg("ap04.unknownSupplier").arg(Veltranadbedit1->text().trimmed()),
                        this);
        if (supplier)
            Veltranadbedit1->clear();
        Veltranadbedit1->setFocus();
        return;
    }
    m_supplier = supplier;
    reset_screen();
    m_filling = true;
    Veltranadbedit1->setText(supplier->code);
    m_filling = false;
    showSupplier(supplier);
    TransDate->setDate(m_transactionDate);
    calc_due_date_change(m_transactionDate);
    std::array<int, PurchaseRows> accounts = dm().posting().defaultAccounts(supplier->currency);
    for (int i = 0; i < 3; ++i)
        if (supplier->accounts[size_t(i)] != 0)
            accounts[size_t(i + 1)] = supplier->accounts[size_t(i)];
    fillRows(accounts);
}

void Tap04_frm::partnerChosen() {
    Veltranadbedit1Exit();
    if (m_supplier)
        TransType->setFocus();
}

void Tap04_frm::CheckBox1Click() {
    if (!CheckBox1->isChecked())
        return;
    TransDate->setDate(m_transactionDate);
    TransDueDate->setDate(m_transactionDate);
    fillRows(dm().posting().defaultAccounts(m_supplier ? m_supplier->currency : 0));
}

void Tap04_frm::TransTypeExit() {
    InvoiceNum->clear();
    if (TransType->currentIndex() > 0 && m_supplier)
        InvoiceNum->addItems(dm().invoicesOf(m_supplier->code));
    InvoiceNum->setEditText(QString());
}

void Tap04_frm::InvoiceNumExit() {
    if (leavingForExit())
        return;
    const QString invoice = InvoiceNum->currentText().trimmed().toUpper();
    if (invoice.isEmpty())
        return; // Save says it; an empty box never holds the user here.
    InvoiceNum->setEditText(invoice);
    const PurchaseEntry e = entry();
    QDate purchaseDate;
    if (!e.cashPurchase) {
        if (std::optional<Ap04Line> line = dm().posting().checkInvoice(e, &purchaseDate)) {
            showInformation(message(*line), this);
            InvoiceNum->setEditText(QString());
            InvoiceNum->setFocus();
            return;
        }
    }
    // The document now belongs to this supplier.
    Veltranadbedit1->setEnabled(false);
    SearchBtn->setEnabled(false);
    if (e.type == QLatin1String(CapType::Adjustment))
        m_rememberedDue = TransDueDate->date();
    else if (purchaseDate.isValid())
        m_rememberedDue = purchaseDate;
}

void Tap04_frm::DebCreRefExit() {
    if (leavingForExit())
        return;
    if (TransType->currentIndex() > 0 && DebCreRef->text().trimmed().isEmpty())
        showInformation(message(Ap04Line::NoReference), this);
}

void Tap04_frm::PO_numberExit() {
    if (leavingForExit())
        return;
    if (!dm().posting().orderExists(PO_number->text())) {
        showInformation(message(Ap04Line::UnknownOrder), this);
        PO_number->setFocus();
    }
}

void Tap04_frm::TransDateExit() {
    const QDate date = TransDate->date();
    if (!dm().settings().acceptsEntryDate(date)) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
        return;
    }
    if (m_supplier)
        calc_due_date_change(date);
    else
        TransDueDate->setDate(date);
}

void Tap04_frm::changePeriod() {
    const int period = askPeriod(dm().posting().postingPeriod(), dm().settings().periods);
    if (period < 0)
        return;
    dm().posting().setPostingPeriod(period);
    setCaption();
}

void Tap04_frm::SpeedButton2Click() {
    if (m_supplier)
        mailTo(m_supplier->email);
}

PurchaseEntry Tap04_frm::entry() const {
    PurchaseEntry e;
    e.cashPurchase = CheckBox1->isChecked();
    e.supplier = m_supplier ? m_supplier->code : Veltranadbedit1->text().trimmed();
    e.type = typeCode();
    e.date = TransDate->date();
    e.dueDate = TransDueDate->date();
    if (e.type == QLatin1String(CapType::Adjustment) && m_rememberedDue.isValid())
        e.dueDate = m_rememberedDue;
    e.invoice = InvoiceNum->currentText().trimmed().toUpper();
    e.reference = DebCreRef->text().trimmed();
    e.memo = TransMemo->toPlainText();
    e.po = PO_number->text().trimmed();
    std::copy(DBGrid1->rows().begin(), DBGrid1->rows().end(), e.rows.begin());
    return e;
}

Refusal Tap04_frm::refusalOf(const Ap04Refusal& refusal) {
    Refusal r{refusal.messageLine >= 0 ? message(Ap04Line(refusal.messageLine)) : refusal.text};
    switch (refusal.focus) {
    case Ap04Focus::Supplier:
        Veltranadbedit1->setEnabled(true);
        SearchBtn->setEnabled(true);
        r.focus = Veltranadbedit1;
        break;
    case Ap04Focus::Invoice:
        r.focus = InvoiceNum;
        break;
    case Ap04Focus::Reference:
        r.focus = DebCreRef;
        break;
    case Ap04Focus::Date:
        r.focus = TransDate;
        break;
    case Ap04Focus::Memo:
        r.focus = TransMemo;
        break;
    case Ap04Focus::Order:
        r.focus = PO_number;
        break;
    case Ap04Focus::Account:
        r.focus = DBGrid1;
        r.row = refusal.row;
        break;
    case Ap04Focus::None:
        break;
    }
    return r;
}

std::optional<Refusal> Tap04_frm::check() {
    m_entry = entry();
    if (!m_entry.cashPurchase && !m_supplier)
        return refusalOf(
            {-1, msg("ap04.unknownSupplier").arg(m_entry.supplier), Ap04Focus::Supplier, -1});
    if (std::optional<Ap04Refusal> refusal = dm().posting().check(m_entry))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tap04_frm::confirm() {
    const PurchaseEntry& e = m_entry;
    if (e.cashPurchase && e.memo.trimmed().isEmpty() &&
        askYesNo(message(Ap04Line::CashPurchaseWithoutMemo), this)) {
        TransMemo->setFocus();
        return false;
    }
    // The next document starts on this one's date.
    m_transactionDate = e.date;
    m_taxes.clear();
    if (!TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                 dm().posting().taxWork(e), message(Ap04Line::TaxMismatch),
                                 &execModal, m_taxes))
        return false;
    const std::optional<ledger::DateQuestion> q = ledger::dateQuestionOf(
        dm().posting().dateWarning(e, dm().monthNumber()),
        {int(Ap04Line::OutsideFiscalYear), int(Ap04Line::NotCurrentMonth),
         int(Ap04Line::NotCurrentYear), int(Ap04Line::NotScreenMonth)});
    return !q || confirmDate(message(Ap04Line(q->line)), q->refused, TransDate);
}

std::optional<Refusal> Tap04_frm::save() {
    if (std::optional<Ap04Refusal> refusal = dm().posting().post(m_entry, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

void Tap04_frm::afterSave() {
    showInformation(msg("ap04.posted").arg(m_entry.invoice), this);
    setCaption();
    newEntry();
}

bool Tap04_frm::eventFilter(QObject* watched, QEvent* event) {
    // Nothing is typed before a supplier is accepted or the cash purchase box is ticked.
    if (event->type() == QEvent::FocusIn && isActivated() && !m_filling && !CheckBox1->isChecked() &&
        !m_supplier && watched != Veltranadbedit1) {
        QMetaObject::invokeMethod(Veltranadbedit1, qOverload<>(&QWidget::setFocus),
                                  Qt::QueuedConnection);
        return false;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

} // namespace orvel::payables
