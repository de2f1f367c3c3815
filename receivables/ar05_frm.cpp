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
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tar05_frm"));
    setWindowTitle(QStringLiteral("Sales and adjustments current period is "));
    m_dm = std::make_unique<Tar05_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    build();
    InitDatePickers(this);
}

Tar05_frm::~Tar05_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tar05_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);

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
    TotalDebit = namedLabel("TotalDebit", "");
    TotalCredit = namedLabel("TotalCredit", "");
    for (QLabel* t : {TotalDebit, TotalCredit}) {
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(120);
        t->setFrameShape(QFrame::StyledPanel);
    }
    Edit1 = new QLineEdit(central);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(10);
    Edit1->setMinimumWidth(110);
    SpeedButton1 = new QToolButton(central);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(searchIcon());
    SpeedButton1->setToolTip(QStringLiteral("Client list"));
    CheckBox1 = new QCheckBox(QStringLiteral("Direct/cash sale"), central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    TransType = new QComboBox(central);
    TransType->setObjectName(QStringLiteral("TransType"));
    TransType->addItems({QStringLiteral("Sale"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                         QStringLiteral("Adjustment")});
    TransDate = new QDateEdit(central);
    TransDate->setObjectName(QStringLiteral("TransDate"));
    TransDate->setCalendarPopup(true);
    DueDate = new QDateEdit(central);
    DueDate->setObjectName(QStringLiteral("DueDate"));
    DueDate->setCalendarPopup(true);
    InvoiceNum = new QComboBox(central);
    InvoiceNum->setObjectName(QStringLiteral("InvoiceNum"));
    InvoiceNum->setEditable(true);
    InvoiceNum->setInsertPolicy(QComboBox::NoInsert);
    InvoiceNum->lineEdit()->setMaxLength(10);
    DebCreRef = new QLineEdit(central);
    DebCreRef->setObjectName(QStringLiteral("DebCreRef"));
    DebCreRef->setMaxLength(10);
    Memo1 = new QPlainTextEdit(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(56);
    SpeedButton4 = new QToolButton(central);
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    SpeedButton4->setText(QStringLiteral("P"));
    SpeedButton4->setToolTip(QStringLiteral("Change period"));
    SpeedButton4->setFocusPolicy(Qt::NoFocus);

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
    top->addWidget(Label2, 0, 3);
    top->addWidget(TransType, 0, 4);
    top->addWidget(Label3, 1, 3);
    top->addWidget(TransDate, 1, 4);
    top->addWidget(Label4, 2, 3);
    top->addWidget(DueDate, 2, 4);
    top->addWidget(Label5, 3, 3);
    top->addWidget(InvoiceNum, 3, 4);
    top->addWidget(Label6, 4, 3);
    top->addWidget(DebCreRef, 4, 4);
    auto* period = new QHBoxLayout;
    period->addWidget(Label9);
    period->addWidget(SpeedButton4);
    top->addLayout(period, 5, 3, 1, 2);
    top->setColumnStretch(2, 1);
    page->addLayout(top);
    page->addWidget(Label7);
    page->addWidget(Memo1);
    page->addWidget(DBGrid1, 1);
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(Label8);
    totals->addWidget(TotalDebit);
    totals->addWidget(TotalCredit);
    page->addLayout(totals);

    PostBtn = namedButton("PostBtn", "Save");
    CancelBtn = namedButton("CancelBtn", "Cancel");
    EmailBtn = namedButton("EmailBtn", "E-Mail to");
    HelpBtn = namedButton("HelpBtn", "Help");
    ExitBtn = namedButton("ExitBtn", "Exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PostBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(EmailBtn);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);
    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->hide();

    connect(Edit1, &QLineEdit::editingFinished, this, guardedHandler(this, &Tar05_frm::ClientExit));
    connect(SpeedButton1, &QToolButton::clicked, this,
            guardedHandler(this, &Tar05_frm::ClientSearchClick));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tar05_frm::CheckBox1Click));
    connect(TransType, &QComboBox::activated, this,
            guardedHandler(this, &Tar05_frm::TransTypeExit));
    connect(InvoiceNum->lineEdit(), &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::InvoiceNumExit));
    connect(DebCreRef, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::DebCreRefExit));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::TransDateExit));
    connect(SpeedButton4, &QToolButton::clicked, this,
            guardedHandler(this, &Tar05_frm::SpeedButton4Click));
    connect(PostBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar05_frm::PostBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar05_frm::CancelBtnClick));
    connect(EmailBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar05_frm::EmailBtnClick));
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ar05_frm")); }); });
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    DBGrid1->lookupAccount = [this](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info = m_dm->account(number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    DBGrid1->refuseAmount = [this](int row, int column, Currency amount) {
        if (amount <= Currency() ||
            !m_dm->isReceivableAccount(DBGrid1->rows()[size_t(row)].account))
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

void Tar05_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

QString Tar05_frm::message(Ar05Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

void Tar05_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("ar05") + MainLink.LangStr);
    m_dm->open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_activation = QDateTime::currentDateTime();
    SpeedButton4->setVisible(m_dm->settings().periodType == 0);
    Label9->setVisible(m_dm->settings().periodType == 0);
    if (m_dm->firstValidDate().isValid())
        TransDate->setDateRange(m_dm->firstValidDate().addYears(-1),
                                m_dm->lastValidDate().addYears(1));
    setCaption();
    reset_screen();
    Edit1->setFocus();
}

void Tar05_frm::setCaption() {
    const int period = m_dm->postingPeriod();
    QString caption = message(Ar05Line::PeriodCaption);
    if (period == 0)
        caption += QStringLiteral("0: ") + message(Ar05Line::PeriodZero);
    else
        caption += QString::number(period) + QStringLiteral(" : ") +
                   m_dm->connection()
                       .scalar(QStringLiteral("SELECT Period_mth FROM Periods WHERE Period_no = ?"),
                               {period})
                       .toString()
                       .trimmed();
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
    fillLines(m_dm->defaultAccounts(m_client ? m_client->currency : 0));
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

void Tar05_frm::AccountPick(int row) {
    DBGrid1->pickAccountFor(row);
}

void Tar05_frm::ClientExit() {
    if (m_filling || Edit1->text().trimmed().isEmpty())
        return;
    if (m_client && m_client->code == Edit1->text().trimmed())
        return;
    const std::optional<SaleClient> client = m_dm->findClient(Edit1->text());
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
    std::array<int, Ar05Lines> accounts = m_dm->defaultAccounts(client->currency);
    for (int i = 0; i < 3; ++i)
        if (client->accounts[size_t(i)] != 0)
            accounts[size_t(i + 1)] = client->accounts[size_t(i)];
    fillLines(accounts);
}

void Tar05_frm::ClientSearchClick() {
    const QString code =
        pickCode(PickKind::Client, {.owner = this, .preset = Edit1->text(), .hideAdd = false});
    if (code.trimmed().isEmpty())
        return;
    Edit1->setText(code);
    ClientExit();
}

void Tar05_frm::CheckBox1Click() {
    if (!CheckBox1->isChecked())
        return;
    TransDate->setDate(m_activation.date());
    DueDate->setDate(m_activation.date());
    fillLines(m_dm->defaultAccounts(m_client ? m_client->currency : 0));
}

void Tar05_frm::TransTypeExit() {
    InvoiceNum->clear();
    if (TransType->currentIndex() > 0 && m_client)
        InvoiceNum->addItems(m_dm->invoicesOf(m_client->code));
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
    if (std::optional<Ar05Line> line = m_dm->checkInvoice(e, &invoiceDate)) {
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
    if (!m_dm->inValidRange(date)) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
        return;
    }
    if (m_client)
        calc_due_date(date);
    else
        DueDate->setDate(date);
}

void Tar05_frm::SpeedButton4Click() {
    Tperiod_frm dialog(MainLink.language, this);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    dialog.MaxPeriod = quint8(m_dm->settings().periods);
    dialog.MaskEdit1->setText(QString::number(m_dm->postingPeriod()));
    if (execModal(dialog) != QDialog::Accepted)
        return;
    m_dm->setPostingPeriod(dialog.period());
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

void Tar05_frm::focusRefusal(const Ar05Refusal& refusal) {
    switch (refusal.focus) {
    case Ar05Focus::Client:
        Edit1->setFocus();
        break;
    case Ar05Focus::Invoice:
        InvoiceNum->setFocus();
        break;
    case Ar05Focus::Reference:
        DebCreRef->setFocus();
        break;
    case Ar05Focus::Date:
        TransDate->setFocus();
        break;
    case Ar05Focus::Memo:
        Memo1->setFocus();
        break;
    case Ar05Focus::Account:
        DBGrid1->setFocus();
        if (refusal.line >= 0 && refusal.line < Ar05ShownLines)
            DBGrid1->setCurrentCell(refusal.line, DistributionGrid::AccountColumn);
        break;
    case Ar05Focus::None:
        break;
    }
}

bool Tar05_frm::askDateQuestion(const SaleEntry& e) {
    const std::optional<ledger::DateQuestion> question = ledger::dateQuestionOf(
        m_dm->dateWarning(e), {int(Ar05Line::OutsideFiscalYear), int(Ar05Line::NotCurrentMonth),
                               int(Ar05Line::NotCurrentYear), int(Ar05Line::NotScreenMonth)});
    if (!question)
        return true;
    const QString text = message(Ar05Line(question->line));
    if (question->refused)
        showInformation(text, this);
    else if (askYesNo(text, this))
        return true;
    TransDate->setFocus();
    return false;
}

bool Tar05_frm::confirmTaxes(const SaleEntry& e, std::vector<TaxWorkRow>& rows) {
    return TaxLinesDialog::confirm(MainLink.language, this, m_dm->connection(), m_dm->vat(),
                                   m_dm->taxWork(e), message(Ar05Line::TaxMismatch), &execModal,
                                   rows);
}

void Tar05_frm::PostBtnClick() {
    const SaleEntry e = entry();
    if (std::optional<Ar05Refusal> refusal = m_dm->check(e)) {
        showInformation(refusal->messageLine >= 0 ? message(Ar05Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        focusRefusal(*refusal);
        return;
    }
    if (e.cashSale && e.memo.trimmed().isEmpty() &&
        askYesNo(message(Ar05Line::CashSaleWithoutMemo), this)) {
        Memo1->setFocus();
        return;
    }
    if (!askDateQuestion(e))
        return;
    std::vector<TaxWorkRow> taxes;
    if (!confirmTaxes(e, taxes))
        return;
    if (std::optional<Ar05Refusal> refusal = m_dm->post(e, taxes)) {
        showInformation(refusal->messageLine >= 0 ? message(Ar05Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        focusRefusal(*refusal);
        return;
    }
    setCaption();
    m_client.reset();
    reset_screen();
    Edit1->setFocus();
}

void Tar05_frm::CancelBtnClick() {
    m_client.reset();
    reset_screen();
    Edit1->setFocus();
}

void Tar05_frm::EmailBtnClick() {
    if (m_client && !m_client->email.isEmpty())
        QDesktopServices::openUrl(mailtoUrl(m_client->email));
}

void Tar05_frm::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_F1:
        showScreenHelp(QStringLiteral("ar05_frm"));
        break;
    case Qt::Key_F2:
        if (Edit1->hasFocus())
            ClientSearchClick();
        else if (DBGrid1->hasFocus() && DBGrid1->currentColumn() == DistributionGrid::AccountColumn)
            AccountPick(DBGrid1->currentRow());
        else
            return TfrmVeltMain::FormKeyDown(key);
        break;
    case Qt::Key_F3:
        SpeedButton4Click();
        break;
    case Qt::Key_F7:
        PostBtnClick();
        break;
    case Qt::Key_F8:
        CancelBtnClick();
        break;
    default:
        return TfrmVeltMain::FormKeyDown(key);
    }
    key->accept();
}

bool Tar05_frm::eventFilter(QObject* watched, QEvent* event) {
    // Nothing is typed before a client is chosen or the cash-sale box is ticked.
    if (event->type() == QEvent::FocusIn && m_activated && !m_filling && !CheckBox1->isChecked() &&
        Edit1->text().trimmed().isEmpty() && watched != Edit1) {
        QMetaObject::invokeMethod(Edit1, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
        return false;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

void Tar05_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::receivables
