#include "receivables/ar05_frm.h"

#include "forms/distributiongrid.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "receivables/openitems.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::receivables {

namespace {

// The type codes in the order of the type list.
const char* const TypeCodes[] = {CarType::Invoice, CarType::DebitNote, CarType::CreditNote,
                                 CarType::Adjustment};

} // namespace

Tar05_frm::Tar05_frm(QWidget* parent)
    : Tar05_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tar05_frm::Tar05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ar05"),
                     std::make_unique<Tar05_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     {}, parent) {
    setWindowTitle(QStringLiteral("Sales and adjustments current period is "));
    build();
    InitDatePickers(this);
}

void Tar05_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    Label1 = namedLabel("Label1", "Client");
    Label2 = namedLabel("Label2", "Transaction type");
    Label3 = namedLabel("Label3", "Transaction date");
    Label4 = namedLabel("Label4", "Due date");
    Label5 = namedLabel("Label5", "Invoice number");
    Label6 = namedLabel("Label6", "Reference Debit /Credit");
    Label7 = namedLabel("Label7", "Comments");
    Label8 = namedLabel("Label8", "Totals");
    Label9 = namedLabel("Label9", "Period");
    CliName = namedLabel("CliName", "");
    CliAdr1 = namedLabel("CliAdr1", "");
    CliAdr2 = namedLabel("CliAdr2", "");
    CliCity = namedLabel("CliCity", "");
    TotalDebit = amountLabel("TotalDebit");
    TotalCredit = amountLabel("TotalCredit");
    const PartnerBox box =
        makePartnerBox("Edit1", "SpeedButton1", "Client list", [this](auto preset) {
            return pickCode(PickKind::Client, {.owner = this, .preset = preset, .hideAdd = false});
        });
    Edit1 = box.code;
    SpeedButton1 = box.list;
    CheckBox1 = new QCheckBox(QStringLiteral("Direct/cash sale"), central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    TransType = new QComboBox(central);
    TransType->setObjectName(QStringLiteral("TransType"));
    TransType->addItems({QStringLiteral("Sale"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                         QStringLiteral("Adjustment")});
    TransDate = dateBox("TransDate");
    DueDate = dateBox("DueDate");
    InvoiceNum = new QComboBox(central);
    InvoiceNum->setObjectName(QStringLiteral("InvoiceNum"));
    InvoiceNum->setEditable(true);
    InvoiceNum->setInsertPolicy(QComboBox::NoInsert);
    InvoiceNum->lineEdit()->setMaxLength(10);
    DebCreRef = textBox("DebCreRef", 10);
    Memo1 = memoBox("Memo1", 56);
    SpeedButton4 = makePeriodButton("SpeedButton4");

    DBGrid1 = new DistributionGrid(Ar05Lines, Ar05ShownLines, central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* top = new QGridLayout;
    auto* client = new QHBoxLayout;
    client->addWidget(Edit1);
    client->addWidget(SpeedButton1);
    top->addWidget(Label1, 0, 0);
    top->addLayout(client, 0, 1);
    top->addWidget(CheckBox1, 0, 2);
    top->addWidget(CliName, 1, 1, 1, 2);
    top->addWidget(CliAdr1, 2, 1, 1, 2);
    top->addWidget(CliAdr2, 3, 1, 1, 2);
    top->addWidget(CliCity, 4, 1, 1, 2);
    addRows(top, 0, 3,
            {{Label2, TransType},
             {Label3, TransDate},
             {Label4, DueDate},
             {Label5, InvoiceNum},
             {Label6, DebCreRef}});
    auto* period = new QHBoxLayout;
    period->addWidget(Label9);
    period->addWidget(SpeedButton4);
    top->addLayout(period, 5, 3, 1, 2);
    top->setColumnStretch(2, 1);
    page->addLayout(top);
    page->addWidget(Label7);
    page->addWidget(Memo1);
    page->addWidget(DBGrid1, 1);
    page->addLayout(totalsRow(Label8, TotalDebit, TotalCredit));
    EmailBtn = namedButton("EmailBtn", "E-Mail to");
    page->addLayout(buttonRow({EmailBtn}));

    connect(Edit1, &QLineEdit::editingFinished, this, guardedHandler(this, &Tar05_frm::ClientExit));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tar05_frm::CheckBox1Click));
    connect(TransType, &QComboBox::activated, this,
            guardedHandler(this, &Tar05_frm::TransTypeExit));
    connect(InvoiceNum->lineEdit(), &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::InvoiceNumExit));
    connect(DebCreRef, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::DebCreRefExit));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::TransDateExit));
    connect(EmailBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar05_frm::EmailBtnClick));
    setAccountGrid(DBGrid1, DistributionGrid::AccountColumn);
    DBGrid1->lookupAccount = [this](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info = dm().account(number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    DBGrid1->refuseAmount = [this](int row, int column, Currency amount) {
        if (amount <= Currency() ||
            !dm().isReceivableAccount(DBGrid1->rows()[size_t(row)].account))
            return QString();
        if (column == DistributionGrid::DebitColumn &&
            typeCode() == QLatin1String(CarType::CreditNote))
            return message(Ar05Line::CreditNoteDebit);
        if (column == DistributionGrid::CreditColumn &&
            typeCode() == QLatin1String(CarType::DebitNote))
            return message(Ar05Line::DebitNoteCredit);
        return QString();
    };
    DBGrid1->refuse = [this](const QString& text) { showInformation(text, this); };
    connect(DBGrid1, &DistributionGrid::totalsChanged, this, [this] {
        TotalDebit->setText(DBGrid1->totalDebit().toString(2));
        TotalCredit->setText(DBGrid1->totalCredit().toString(2));
    });
    for (QWidget* w : {static_cast<QWidget*>(TransType), static_cast<QWidget*>(Memo1),
                       static_cast<QWidget*>(DueDate), static_cast<QWidget*>(TransDate),
                       static_cast<QWidget*>(InvoiceNum), static_cast<QWidget*>(DebCreRef),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
    DBGrid1->installEventFilter(this);
}

QString Tar05_frm::message(Ar05Line line) const {
    return memoLine(int(line));
}

void Tar05_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_activation = QDateTime::currentDateTime();
    SpeedButton4->setVisible(dm().settings().periodType == 0);
    Label9->setVisible(dm().settings().periodType == 0);
    if (dm().firstValidDate().isValid())
        TransDate->setDateRange(dm().firstValidDate().addYears(-1),
                                dm().lastValidDate().addYears(1));
    setCaption();
}

void Tar05_frm::newEntry() {
    m_client.reset();
    reset_screen();
    Edit1->setFocus();
}

void Tar05_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), false, dm().postingPeriod(),
        {message(Ar05Line::PeriodCaption), QString(), message(Ar05Line::PeriodZero),
         QStringLiteral(": ")});
    setWindowTitle(caption);
    Label9->setText(caption);
}

QString Tar05_frm::typeCode() const {
    return QString::fromLatin1(TypeCodes[std::clamp(TransType->currentIndex(), 0, 3)]);
}

void Tar05_frm::calc_due_date(const QDate& base) {
    DueDate->setDate(dueDate(base, m_client ? m_client->dueDays : 0));
}

void Tar05_frm::reset_screen() {
    m_filling = true;
    Edit1->clear();
    showClient(std::nullopt);
    TransType->setCurrentIndex(0);
    InvoiceNum->clear();
    InvoiceNum->setEditText(QString());
    Memo1->clear();
    DebCreRef->clear();
    TransDate->setDate(m_activation.date());
    calc_due_date(QDate::currentDate());
    CheckBox1->setChecked(false);
    m_invoiceDate = QDate();
    m_filling = false;
    fillLines(dm().defaultAccounts(m_client ? m_client->currency : 0));
}

void Tar05_frm::showClient(const std::optional<SaleClient>& client) {
    CliName->setText(client ? client->name : QString());
    CliAdr1->setText(client ? client->address1 : QString());
    CliAdr2->setText(client ? client->address2 : QString());
    CliCity->setText(client ? QStringList{client->city, client->province}.join(QStringLiteral(", "))
                            : QString());
    for (QLabel* l : {CliName, CliAdr1, CliAdr2, CliCity})
        l->setVisible(client.has_value());
}

void Tar05_frm::fillLines(const std::array<int, Ar05Lines>& accounts) {
    DBGrid1->unknownAccountText = message(Ar05Line::UnknownAccount);
    DBGrid1->inactiveAccountText = msg("ar01.accountInactive");
    DBGrid1->setAccounts(std::vector<int>(accounts.begin(), accounts.end()));
}

void Tar05_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid1->typeRow(row, account, debit, credit);
}

void Tar05_frm::ClientExit() {
    if (m_filling || Edit1->text().trimmed().isEmpty())
        return;
    if (m_client && m_client->code == Edit1->text().trimmed())
        return;
    const std::optional<SaleClient> client = dm().findClient(Edit1->text());
    if (!client)
        return;
    if (client->creditHold || client->inactive) {
        showInformation(
            client->creditHold ? message(Ar05Line::CreditHold) : msg("ar01.clientInactive"), this);
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    m_client = client;
    reset_screen();
    m_filling = true;
    Edit1->setText(client->code);
    m_filling = false;
    showClient(client);
    calc_due_date(TransDate->date());
    std::array<int, Ar05Lines> accounts = dm().defaultAccounts(client->currency);
    for (int i = 0; i < 3; ++i)
        if (client->accounts[size_t(i)] != 0)
            accounts[size_t(i + 1)] = client->accounts[size_t(i)];
    fillLines(accounts);
}

void Tar05_frm::CheckBox1Click() {
    if (!CheckBox1->isChecked())
        return;
    TransDate->setDate(m_activation.date());
    DueDate->setDate(m_activation.date());
    fillLines(dm().defaultAccounts(m_client ? m_client->currency : 0));
}

void Tar05_frm::TransTypeExit() {
    InvoiceNum->clear();
    if (TransType->currentIndex() > 0 && m_client)
        InvoiceNum->addItems(dm().invoicesOf(m_client->code));
    InvoiceNum->setEditText(QString());
}

void Tar05_frm::InvoiceNumExit() {
    if (ExitBtn->hasFocus() || Edit1->hasFocus())
        return;
    const QString invoice = InvoiceNum->currentText().trimmed().toUpper();
    if (invoice.isEmpty())
        return; // Save says it; an empty box never holds the user here.
    InvoiceNum->setEditText(invoice);
    SaleEntry e = entry();
    QDate invoiceDate;
    if (std::optional<Ar05Line> line = dm().checkInvoice(e, &invoiceDate)) {
        showInformation(message(*line), this);
        InvoiceNum->lineEdit()->selectAll();
        InvoiceNum->setFocus();
        return;
    }
    if (invoiceDate.isValid())
        m_invoiceDate = invoiceDate;
}

void Tar05_frm::DebCreRefExit() {
    if (ExitBtn->hasFocus() || Edit1->hasFocus())
        return;
    if (TransType->currentIndex() > 0 && DebCreRef->text().trimmed().isEmpty())
        showInformation(message(Ar05Line::NoReference), this);
}

void Tar05_frm::TransDateExit() {
    const QDate date = TransDate->date();
    if (!dm().inValidRange(date)) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
        return;
    }
    if (m_client)
        calc_due_date(date);
    else
        DueDate->setDate(date);
}

void Tar05_frm::changePeriod() {
    const int period = askPeriod(dm().postingPeriod(), dm().settings().periods);
    if (period < 0)
        return;
    dm().setPostingPeriod(period);
    setCaption();
}

SaleEntry Tar05_frm::entry() const {
    SaleEntry e;
    e.cashSale = CheckBox1->isChecked();
    e.client = Edit1->text().trimmed();
    e.type = typeCode();
    e.date = TransDate->date();
    e.dueDate = DueDate->date();
    e.invoice = InvoiceNum->currentText().trimmed().toUpper();
    e.reference = DebCreRef->text().trimmed();
    e.memo = Memo1->toPlainText();
    std::copy(DBGrid1->rows().begin(), DBGrid1->rows().end(), e.lines.begin());
    return e;
}

Refusal Tar05_frm::refusalOf(const Ar05Refusal& refusal) {
    Refusal r{refusal.messageLine >= 0 ? message(Ar05Line(refusal.messageLine)) : refusal.text};
    switch (refusal.focus) {
    case Ar05Focus::Client:
        r.focus = Edit1;
        break;
    case Ar05Focus::Invoice:
        r.focus = InvoiceNum;
        break;
    case Ar05Focus::Reference:
        r.focus = DebCreRef;
        break;
    case Ar05Focus::Date:
        r.focus = TransDate;
        break;
    case Ar05Focus::Memo:
        r.focus = Memo1;
        break;
    case Ar05Focus::Account:
        r.focus = DBGrid1;
        r.row = refusal.line;
        break;
    case Ar05Focus::None:
        break;
    }
    return r;
}

std::optional<Refusal> Tar05_frm::check() {
    m_entry = entry();
    if (std::optional<Ar05Refusal> refusal = dm().check(m_entry))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tar05_frm::confirm() {
    const SaleEntry& e = m_entry;
    if (e.cashSale && e.memo.trimmed().isEmpty() &&
        askYesNo(message(Ar05Line::CashSaleWithoutMemo), this)) {
        Memo1->setFocus();
        return false;
    }
    const std::optional<ledger::DateQuestion> q = ledger::dateQuestionOf(
        dm().dateWarning(e), {int(Ar05Line::OutsideFiscalYear), int(Ar05Line::NotCurrentMonth),
                              int(Ar05Line::NotCurrentYear), int(Ar05Line::NotScreenMonth)});
    if (q && !confirmDate(message(Ar05Line(q->line)), q->refused, TransDate))
        return false;
    m_taxes.clear();
    return TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                   dm().taxWork(e), message(Ar05Line::TaxMismatch), &execModal,
                                   m_taxes);
}

std::optional<Refusal> Tar05_frm::save() {
    if (std::optional<Ar05Refusal> refusal = dm().post(m_entry, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

void Tar05_frm::EmailBtnClick() {
    if (m_client)
        mailTo(m_client->email);
}

bool Tar05_frm::eventFilter(QObject* watched, QEvent* event) {
    // Nothing is typed before a client is chosen or the cash-sale box is ticked.
    if (event->type() == QEvent::FocusIn && isActivated() && !m_filling && !CheckBox1->isChecked() &&
        Edit1->text().trimmed().isEmpty() && watched != Edit1) {
        QMetaObject::invokeMethod(Edit1, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        return false;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

} // namespace orvel::receivables
