#include "receivables/ar06_frm.h"

#include "forms/exceptionlog.h"
#include "forms/paymentgrid.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "receivables/openitems.h"
#include "report/reportchoices.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::receivables {

namespace {

enum LineColumn { LineAccount = 0, LineDescription, LineDebit, LineCredit };

void setCell(QTableWidget* grid, int row, int column, const QString& text, bool editable,
             bool right) {
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

} // namespace

TfrmDistribution::TfrmDistribution(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmDistribution"));
    setWindowTitle(QStringLiteral("Enter distribution amount"));
    auto* page = new QVBoxLayout(this);
    Label1 =
        namedLabel("Label1", "This feature distributes the amount entered to the oldest invoices.");
    Label1->setWordWrap(true);
    Label2 = namedLabel("Label2", "Distribution amount");
    Edit1 = withObjectName(new QLineEdit(QStringLiteral("0.00"), this), "Edit1");
    Edit1->setAlignment(Qt::AlignRight);
    OkBtn = withObjectName(new QPushButton(QStringLiteral("OK"), this), "OkBtn");
    CancelBtn = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OkBtn->setDefault(true);
    page->addWidget(Label1);
    auto* amount = new QHBoxLayout;
    amount->addWidget(Label2);
    amount->addWidget(Edit1);
    page->addLayout(amount);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    page->addLayout(buttons);
    setMinimumWidth(380);
    connect(OkBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDistribution::OkBtnClick() {
    if (accept && !accept(Edit1->text())) {
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

Tar06_frm::Tar06_frm(QWidget* parent)
    : Tar06_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tar06_frm::Tar06_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ar06"),
                     std::make_unique<Tar06_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     {}, parent) {
    setWindowTitle(QStringLiteral("Cash receipts current period is "));
    build();
    InitDatePickers(this);
}

void Tar06_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    Label1 = namedLabel("Label1", "Client");
    Label2 = namedLabel("Label2", "Transaction date");
    Label3 = namedLabel("Label3", "Reference");
    Label4 = namedLabel("Label4", "Deposit number");
    Label5 = namedLabel("Label5", "Comments");
    Label6 = namedLabel("Label6", "Total");
    Label7 = namedLabel("Label7", "Current balance");
    Label8 = namedLabel("Label8", "Invoices");
    Label9 = namedLabel("Label9", "Period");
    CliName = namedLabel("CliName", "");
    CliAdr1 = namedLabel("CliAdr1", "");
    CliCity = namedLabel("CliCity", "");
    CliBalance = amountLabel("CliBalance", 110);
    TotalDebit = amountLabel("TotalDebit", 110);
    TotalCredit = amountLabel("TotalCredit", 110);
    const PartnerBox box =
        makePartnerBox("Edit1", "SpeedButton1", "Client list", [this](auto preset) {
            return pickCode(PickKind::Client, {.owner = this, .preset = preset, .hideAdd = false});
        });
    Edit1 = box.code;
    SpeedButton1 = box.list;
    CheckBox3 =
        withObjectName(new QCheckBox(QStringLiteral("Not from a client"), central), "CheckBox3");
    CheckBox1 = withObjectName(new QCheckBox(QStringLiteral("NSF cheque"), central), "CheckBox1");
    TransDate = dateBox("TransDate");
    Edit2 = textBox("Edit2", 10);
    Edit3 = textBox("Edit3", 10);
    Memo1 = memoBox("Memo1", 48);
    SpeedButton4 = makePeriodButton("SpeedButton4");

    DBGrid1 = withObjectName(new PaymentGrid(central), "DBGrid1");
    DBGrid1->paymentTyped = [this](int row, Currency typed) {
        dm().setPayment(row, typed);
        showLines();
        return dm().invoices()[size_t(row)].payment;
    };
    DBGrid2 = withObjectName(new QTableWidget(0, 4, central), "DBGrid2");
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Account"),
                                        QStringLiteral("Account description"),
                                        QStringLiteral("Debit"), QStringLiteral("Credit")});
    DBGrid2->horizontalHeader()->setSectionResizeMode(LineDescription, QHeaderView::Stretch);
    DBGrid2->verticalHeader()->setDefaultSectionSize(22);
    DBGrid2->setMinimumHeight(22 * 6 + 30);
    AddLineBtn = namedButton("AddLineBtn", "Add line");
    DeleteLineBtn = namedButton("DeleteLineBtn", "Delete line");

    auto* top = new QGridLayout;
    auto* client = new QHBoxLayout;
    client->addWidget(Edit1);
    client->addWidget(SpeedButton1);
    client->addWidget(CheckBox3);
    client->addStretch();
    top->addWidget(Label1, 0, 0);
    top->addLayout(client, 0, 1);
    top->addWidget(CliName, 1, 1);
    top->addWidget(CliAdr1, 2, 1);
    top->addWidget(CliCity, 3, 1);
    auto* balance = new QHBoxLayout;
    balance->addWidget(Label7);
    balance->addWidget(CliBalance);
    balance->addStretch();
    top->addLayout(balance, 4, 1);
    addRows(top, 0, 2, {{Label2, TransDate}, {Label3, Edit2}, {Label4, Edit3}});
    top->addWidget(CheckBox1, 3, 3);
    auto* period = new QHBoxLayout;
    period->addWidget(Label9);
    period->addWidget(SpeedButton4);
    top->addLayout(period, 4, 2, 1, 2);
    top->setColumnStretch(1, 1);
    page->addLayout(top);
    page->addWidget(Label5);
    page->addWidget(Memo1);
    page->addWidget(Label8);
    page->addWidget(DBGrid1, 1);
    page->addWidget(DBGrid2, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(AddLineBtn);
    totals->addWidget(DeleteLineBtn);
    totals->addStretch();
    totals->addWidget(Label6);
    totals->addWidget(TotalDebit);
    totals->addWidget(TotalCredit);
    page->addLayout(totals);

    btnOlderInvoices = namedButton("btnOlderInvoices", "Distribute amount");
    // As wide as its text at least: the row squeezes its buttons down to their least widths.
    btnOlderInvoices->setMinimumWidth(0);
    EmailBtn = namedButton("EmailBtn", "E-Mail to");
    page->addLayout(buttonRow({btnOlderInvoices, EmailBtn}));

    connect(Edit1, &QLineEdit::editingFinished, this, guardedHandler(this, &Tar06_frm::ClientExit));
    connect(CheckBox3, &QCheckBox::clicked, this, guardedHandler(this, &Tar06_frm::CheckBox3Click));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tar06_frm::TransDateExit));
    connect(AddLineBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::AddLineClick));
    connect(DeleteLineBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::DeleteLineClick));
    connect(btnOlderInvoices, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::btnOlderInvoicesClick));
    connect(EmailBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar06_frm::EmailBtnClick));
    setAccountGrid(DBGrid2, LineAccount);
    connect(DBGrid2, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { lineChanged(row, column); }); });
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == LineAccount)
            runGuarded([&] { AccountPick(row); });
    });
}

QString Tar06_frm::message(Ar06Line line) const {
    return memoLine(int(line));
}

void Tar06_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        ledger::CompanyCurrencies::read(dm().connection()).signs);
    SpeedButton4->setVisible(dm().settings().periodType == 0);
    Label9->setVisible(dm().settings().periodType == 0);
    const ledger::PeriodSettings& periods = dm().settings();
    if (periods.firstEntryDate().isValid())
        TransDate->setDateRange(periods.firstEntryDate().addYears(-1),
                                periods.lastEntryDate().addYears(1));
    m_lastDate = QDate::currentDate();
    setCaption();
}

void Tar06_frm::newEntry() {
    resetScreen(m_lastDate);
    Edit1->setFocus();
}

void Tar06_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), dm().settings().arPeriod == 0, dm().postingPeriod(),
        {message(Ar06Line::PeriodCaption), message(Ar06Line::PeriodZeroCaption),
         message(Ar06Line::PeriodZeroMonth), QStringLiteral(" : "), true});
    setWindowTitle(caption);
    Label9->setText(caption);
}

void Tar06_frm::setEntryEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(TransDate), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Memo1)})
        w->setEnabled(enabled);
}

void Tar06_frm::resetScreen(const QDate& date) {
    m_filling = true;
    dm().clearReceipt();
    Edit1->clear();
    Edit1->setEnabled(true);
    SpeedButton1->setEnabled(true);
    for (QLabel* l : {CliName, CliAdr1, CliCity})
        l->clear();
    for (QWidget* w : {static_cast<QWidget*>(CliAdr1), static_cast<QWidget*>(CliCity),
                       static_cast<QWidget*>(CliBalance), static_cast<QWidget*>(Label7)})
        w->setVisible(false);
    TransDate->setDate(date);
    Edit2->clear();
    CheckBox1->setChecked(false);
    CheckBox3->setChecked(false);
    Memo1->clear();
    DBGrid1->setEnabled(true);
    m_filling = false;
    setEntryEnabled(false);
    showInvoices();
    showLines();
}

void Tar06_frm::startEntry(const std::optional<ReceiptClient>& client) {
    dm().startReceipt(client);
    m_filling = true;
    Edit1->setText(client ? client->code : QString());
    m_filling = false;
    CliName->setText(client ? client->name : QString());
    CliAdr1->setText(client ? client->address1 : QString());
    CliCity->setText(client ? client->city : QString());
    CliBalance->setText(client ? client->balance.toString(2) : QString());
    for (QWidget* w : {static_cast<QWidget*>(CliAdr1), static_cast<QWidget*>(CliCity),
                       static_cast<QWidget*>(CliBalance), static_cast<QWidget*>(Label7)})
        w->setVisible(client.has_value());
    setEntryEnabled(true);
    Edit1->setEnabled(false);
    SpeedButton1->setEnabled(false);
    DBGrid1->setEnabled(client.has_value());
    TransDate->setDate(m_lastDate);
    Edit2->clear();
    CheckBox1->setChecked(false);
    SelectCurrencySymbol(client ? client->currency : -1);
    showInvoices();
    showLines();
    TransDate->setFocus();
}

void Tar06_frm::showInvoices() {
    // A type "6" item shows its prefix; the item keeps its own number.
    DBGrid1->showInvoices(dm().invoices(), QString::fromLatin1(CarType::Reserved),
                          message(Ar06Line::ReservedItemPrefix),
                          [](const QDate& date) { return formatDate(date); });
}

void Tar06_frm::showLines() {
    const QSignalBlocker block(DBGrid2);
    const std::vector<ReceiptLine>& lines = dm().lines();
    DBGrid2->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const ReceiptLine& l = lines[size_t(row)];
        setCell(DBGrid2, row, LineAccount, l.account == 0 ? QString() : QString::number(l.account),
                true, true);
        setCell(DBGrid2, row, LineDescription, l.description, false, false);
        setCell(DBGrid2, row, LineDebit, l.debit.toString(2), true, true);
        setCell(DBGrid2, row, LineCredit, l.credit.toString(2), true, true);
    }
    showTotals();
}

void Tar06_frm::showTotals() {
    TotalDebit->setText(dm().totalDebit().toString(2));
    TotalCredit->setText(dm().totalCredit().toString(2));
}

void Tar06_frm::lineChanged(int row, int column) {
    if (row < 0 || row >= int(dm().lines().size()))
        return;
    const QString text =
        DBGrid2->item(row, column) ? DBGrid2->item(row, column)->text() : QString();
    if (column == LineAccount) {
        switch (dm().setLineAccount(row, text.trimmed().toInt())) {
        case AccountCheck::NotInChart:
            showLines();
            showInformation(message(Ar06Line::AccountNotInChart), this);
            return;
        case AccountCheck::Inactive:
            showLines();
            showInformation(msg("ar01.accountInactive"), this);
            return;
        case AccountCheck::Accepted:
            break;
        }
        const int account = dm().lines()[size_t(row)].account;
        const ReceiptAccounts& a = dm().posting().accounts();
        if (a.isBank(account))
            SelectCurrencySymbol(
                dm().connection()
                    .scalar(QStringLiteral("SELECT Glm_currency FROM glm WHERE Glm_account = ?"),
                            {account})
                    .toInt());
        showLines();
        DBGrid2->setCurrentCell(row, LineDebit);
        return;
    }
    if (column == LineDebit)
        dm().setLineDebit(row, typedAmount(text));
    else if (column == LineCredit)
        dm().setLineCredit(row, typedAmount(text));
    showLines();
}

void Tar06_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid2->item(row, LineAccount)->setText(account == 0 ? QString() : QString::number(account));
    if (!debit.isEmpty())
        DBGrid2->item(row, LineDebit)->setText(debit);
    if (!credit.isEmpty())
        DBGrid2->item(row, LineCredit)->setText(credit);
}

void Tar06_frm::AddLineClick() {
    if (!dm().client() && !CheckBox3->isChecked())
        return;
    if (!dm().addLine())
        return;
    showLines();
    DBGrid2->setCurrentCell(int(dm().lines().size()) - 1, LineAccount);
}

void Tar06_frm::DeleteLineClick() {
    const int row = DBGrid2->currentRow();
    if (row < 0)
        return;
    dm().removeLine(row);
    showLines();
}

void Tar06_frm::pickAccount(int row) {
    const int account = orvel::pickAccount(this);
    if (account == 0)
        return;
    DBGrid2->item(row, LineAccount)->setText(QString::number(account));
}

void Tar06_frm::ClientExit() {
    if (m_filling || !Edit1->isEnabled() || ExitBtn->hasFocus() || HelpBtn->hasFocus())
        return;
    if (Edit1->text().trimmed().isEmpty())
        return;
    const std::optional<ReceiptClient> client = dm().findClient(Edit1->text());
    if (!client)
        return;
    if (client->inactive) {
        showInformation(msg("ar01.clientInactive"), this);
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    startEntry(client);
}

void Tar06_frm::CheckBox3Click() {
    if (!CheckBox3->isChecked())
        return;
    startEntry(std::nullopt);
    CheckBox3->setChecked(true);
}

void Tar06_frm::TransDateExit() {
    if (ExitBtn->hasFocus() || HelpBtn->hasFocus() || CancelBtn->hasFocus() ||
        SpeedButton1->hasFocus() || EmailBtn->hasFocus())
        return;
    if (!dm().settings().acceptsEntryDate(TransDate->date())) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
        return;
    }
    m_lastDate = TransDate->date();
}

void Tar06_frm::changePeriod() {
    const int period = askPeriod(dm().postingPeriod(), dm().settings().periods);
    if (period < 0)
        return;
    dm().setPostingPeriod(period);
    setCaption();
}

void Tar06_frm::btnOlderInvoicesClick() {
    if (!dm().client()) {
        showInformation(message(Ar06Line::DistributeWithoutClient), this);
        Edit1->setFocus();
        return;
    }
    TfrmDistribution dialog(this);
    TranslateForm(&dialog, QStringLiteral("ar06") + MainLink.LangStr);
    dialog.accept = [&](const QString& text) {
        if (std::optional<Ar06Line> line = dm().distribute(text)) {
            showInformation(message(*line), &dialog);
            return false;
        }
        return true;
    };
    if (execModal(dialog) != QDialog::Accepted)
        return;
    showInvoices();
    showLines();
}

Receipt Tar06_frm::fields() const {
    Receipt f;
    f.reference = Edit2->text().trimmed();
    f.date = TransDate->date();
    f.depositNumber = Edit3->text().trimmed();
    f.nsf = CheckBox1->isChecked();
    f.memo = Memo1->toPlainText();
    return dm().receipt(f);
}

Refusal Tar06_frm::refusalOf(const ReceiptRefusal& refusal) {
    // By ReceiptFocus: none, client, reference, date, memo, distribution.
    QWidget* const at[] = {nullptr, Edit1, Edit2, TransDate, Memo1, DBGrid2};
    QWidget* focus = at[int(refusal.focus)];
    return {refusal.messageLine >= 0 ? message(Ar06Line(refusal.messageLine)) : refusal.text, focus,
            focus == DBGrid2 ? refusal.line : -1};
}

bool Tar06_frm::readyToSave() {
    return dm().client() || CheckBox3->isChecked();
}

std::optional<Refusal> Tar06_frm::check() {
    m_receipt = fields();
    const Receipt& r = m_receipt;
    if (r.reference.isEmpty())
        return refusalOf({int(Ar06Line::NoReference), QString(), ReceiptFocus::Reference, -1});
    if (r.notFromClient && r.memo.trimmed().isEmpty() && askYesNo(message(Ar06Line::NoMemo), this))
        return Refusal{QString(), Memo1};
    if (std::optional<ReceiptRefusal> refusal = dm().check(r))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tar06_frm::confirm() {
    Receipt& r = m_receipt;
    const std::optional<ledger::DateQuestion> q = ledger::dateQuestionOf(
        dm().dateWarning(r.date), {int(Ar06Line::OutsideFiscalYear), int(Ar06Line::NotCurrentMonth),
                                   int(Ar06Line::NotCurrentYear), int(Ar06Line::NotScreenMonth)});
    if (q && !confirmDate(message(Ar06Line(q->line)), q->refused, TransDate))
        return false;
    m_taxes.clear();
    if (!TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                 dm().posting().taxWork(r), message(Ar06Line::TaxMismatch),
                                 &execModal, m_taxes))
        return false;
    if (dm().posting().touchesTaxAccount(r))
        r.taxPayment = askYesNo(message(Ar06Line::TaxPayment), this);
    return true;
}

std::optional<Refusal> Tar06_frm::save() {
    if (std::optional<ReceiptRefusal> refusal = dm().post(m_receipt, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

void Tar06_frm::afterSave() {
    showInformation(msg("ar06.posted").arg(m_receipt.reference), this);
    m_lastDate = m_receipt.date;
    Edit3->clear();
    setCaption();
    newEntry();
}

void Tar06_frm::EmailBtnClick() {
    if (dm().client())
        mailTo(dm().client()->email);
}

bool Tar06_frm::screenKey(QKeyEvent* key) {
    // Enter in the client box accepts the code typed.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !Edit1->hasFocus())
        return false;
    ClientExit();
    return true;
}

} // namespace orvel::receivables
