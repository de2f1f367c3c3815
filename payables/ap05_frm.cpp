#include "payables/ap05_frm.h"

#include "forms/exceptionlog.h"
#include "forms/paymentgrid.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "ledger/entryscreens.h"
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

Tap05_frm::Tap05_frm(QWidget* parent)
    : Tap05_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tap05_frm::Tap05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(
          QStringLiteral("ap05"),
          std::make_unique<Tap05_dm>(companyConnection, locks, ModuleLink.session_id,
                                     ModuleLink.user, MainLink.language),
          {.save = "Buttonsave", .cancel = "Buttoncancel", .help = "Help_btn", .exit = "Exit_btn"},
          parent) {
    setWindowTitle(QStringLiteral("Cash disbursements current period is "));
    build();
    InitDatePickers(this);
}

void Tap05_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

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
    DBEdit1 = amountLabel("DBEdit1");
    DBEdit2 = amountLabel("DBEdit2");
    const PartnerBox supplier =
        makePartnerBox("Client_code_edit", "SearchBtn", "List of suppliers", [this](auto preset) {
            return pickCode(PickKind::Supplier,
                            {.owner = this, .preset = preset, .hideAdd = false});
        });
    Client_code_edit = supplier.code;
    SearchBtn = supplier.list;
    TransDate = dateBox("TransDate");
    DebCreRef = textBox("DebCreRef", 10);
    TransMemo = memoBox("TransMemo", 56);
    SpeedButton4 = makePeriodButton("SpeedButton4");
    SearchAccountBtn = listButton("SearchAccountBtn", "List of accounts");
    SpeedButton2 = namedButton("SpeedButton2", "E-Mail to");
    chkDisbNoSup = new QCheckBox(QStringLiteral("Disbursement not to a supplier"), central);
    chkDisbNoSup->setObjectName(QStringLiteral("chkDisbNoSup"));

    DBGrid1 = withObjectName(new PaymentGrid(central), "DBGrid1");
    // The payables and bank lines follow each payment kept.
    DBGrid1->paymentTyped = [this](int row, Currency typed) {
        dm().setPayment(row, typed);
        for (const FollowedLine& moved : dm().followPayments(DBGrid2->rows()))
            DBGrid2->setAmounts(moved.line, moved.debit, moved.credit);
        return dm().invoices()[size_t(row)].payment;
    };
    DBGrid2 = new DistributionGrid(DisbursementLines, DisbursementLines, central);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setMinimumHeight(22 * 6 + 30);

    auto* top = new QGridLayout;
    auto* code = new QHBoxLayout;
    code->addWidget(Client_code_edit);
    code->addWidget(SearchBtn);
    code->addWidget(chkDisbNoSup);
    code->addStretch();
    top->addWidget(Label1, 0, 0);
    top->addLayout(code, 0, 1);
    top->addWidget(Supplier_Name, 1, 1);
    top->addWidget(DBText1, 2, 1);
    top->addWidget(DBText2, 3, 1);
    auto* balance = new QHBoxLayout;
    balance->addWidget(Label2);
    balance->addWidget(DBText3);
    balance->addStretch();
    top->addLayout(balance, 4, 1);
    addRows(top, 0, 2, {{Label3, TransDate}, {Label4, DebCreRef}});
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
    page->addLayout(totalsRow(Label6, DBEdit1, DBEdit2));
    page->addLayout(buttonRow({SpeedButton2}));

    connect(Client_code_edit, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap05_frm::Client_code_editExit));
    connect(chkDisbNoSup, &QCheckBox::clicked, this,
            guardedHandler(this, &Tap05_frm::chkDisbNoSupClick));
    connect(TransDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap05_frm::TransDateExit));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tap05_frm::SpeedButton2Click));
    connect(SearchAccountBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { pickAccount(std::max(0, DBGrid2->currentRow())); }); });
    setAccountGrid(DBGrid2, DistributionGrid::AccountColumn);
    DBGrid2->lookupAccount = [this](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info =
            ledger::lookUpAccount(dm().connection(), number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    DBGrid2->refuse = [this](const QString& text) { showInformation(text, this); };
    connect(DBGrid2, &DistributionGrid::totalsChanged, this, [this] {
        DBEdit1->setText(DBGrid2->totalDebit().toString(2));
        DBEdit2->setText(DBGrid2->totalCredit().toString(2));
    });
}

QString Tap05_frm::message(Ap05Line line) const {
    return memoLine(int(line));
}

void Tap05_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    const ledger::PeriodSettings& settings = dm().settings();
    SpeedButton4->setVisible(settings.periodType == 0);
    Label9->setVisible(settings.periodType == 0);
    if (settings.firstEntryDate().isValid())
        TransDate->setDateRange(settings.firstEntryDate().addYears(-1),
                                settings.lastEntryDate().addYears(1));
    m_transactionDate = QDate::currentDate();
    setCaption();
}

void Tap05_frm::newEntry() {
    resetScreen();
    Client_code_edit->setFocus();
}

void Tap05_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), dm().settings().apPeriod == 0, dm().posting().postingPeriod(),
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
    dm().clear();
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
    dm().start(supplier);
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
    DBGrid2->setAccounts(dm().startingAccounts());
    showInvoices();
    DBGrid1->setEnabled(supplier.has_value());
}

void Tap05_frm::showInvoices() {
    // A discount row shows its prefix; it keeps its own invoice number.
    DBGrid1->showInvoices(
        dm().invoices(), QString::fromLatin1(CapType::Discount), message(Ap05Line::DiscountPrefix),
        [](const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); });
}

void Tap05_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid2->typeRow(row, account, debit, credit);
}

void Tap05_frm::pickAccount(int row) {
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
        dm().findSupplier(Client_code_edit->text());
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

void Tap05_frm::chkDisbNoSupClick() {
    if (!chkDisbNoSup->isChecked() || dm().supplier())
        return;
    startEntry(std::nullopt);
    chkDisbNoSup->setChecked(true);
    TransDate->setFocus();
}

void Tap05_frm::TransDateExit() {
    if (Exit_btn->hasFocus() || Buttoncancel->hasFocus() || Help_btn->hasFocus())
        return;
    if (!dm().settings().acceptsEntryDate(TransDate->date())) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        TransDate->setFocus();
    }
}

void Tap05_frm::changePeriod() {
    const int period = askPeriod(dm().posting().postingPeriod(), dm().settings().periods);
    if (period < 0)
        return;
    dm().posting().setPostingPeriod(period);
    setCaption();
}

void Tap05_frm::SpeedButton2Click() {
    if (dm().supplier())
        mailTo(dm().supplier()->email);
}

Disbursement Tap05_frm::fields() const {
    Disbursement f;
    f.reference = DebCreRef->text().trimmed();
    f.date = TransDate->date();
    f.memo = TransMemo->toPlainText();
    f.lines = DBGrid2->rows();
    return dm().disbursement(f);
}

Refusal Tap05_frm::refusalOf(const Ap05Refusal& refusal) {
    if (refusal.focus == Ap05Focus::Supplier) {
        Client_code_edit->setEnabled(true);
        SearchBtn->setEnabled(true);
    }
    // By Ap05Focus: none, supplier, reference, date, memo, distribution.
    QWidget* const at[] = {nullptr, Client_code_edit, DebCreRef, TransDate, TransMemo, DBGrid2};
    Refusal r{refusal.messageLine >= 0 ? message(Ap05Line(refusal.messageLine)) : refusal.text,
              at[int(refusal.focus)]};
    if (r.focus == DBGrid2)
        r.row = refusal.line;
    return r;
}

bool Tap05_frm::readyToSave() {
    // Nothing to save before a supplier is chosen or the no-supplier box ticked.
    return dm().supplier() || chkDisbNoSup->isChecked();
}

std::optional<Refusal> Tap05_frm::check() {
    m_disbursement = fields();
    const Disbursement& d = m_disbursement;
    if (d.reference.isEmpty())
        return refusalOf({int(Ap05Line::NoReference), QString(), Ap05Focus::Reference, -1});
    if (d.notToSupplier && d.memo.trimmed().isEmpty() && askYesNo(message(Ap05Line::NoMemo), this))
        return Refusal{QString(), TransMemo};
    if (std::optional<Ap05Refusal> refusal = dm().check(d))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tap05_frm::confirm() {
    Disbursement& d = m_disbursement;
    // The next disbursement starts on this one's date.
    m_transactionDate = d.date;
    const std::optional<ledger::DateQuestion> q = ledger::dateQuestionOf(
        dm().dateWarning(d), {int(Ap05Line::OutsideFiscalYear), int(Ap05Line::NotCurrentMonth),
                              int(Ap05Line::NotCurrentYear), int(Ap05Line::NotScreenMonth)});
    if (q && !confirmDate(message(Ap05Line(q->line)), q->refused, TransDate))
        return false;
    m_taxes.clear();
    if (!TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                 dm().posting().taxWork(d), message(Ap05Line::TaxMismatch),
                                 &execModal, m_taxes))
        return false;
    if (dm().asksTaxPayment(d, !m_taxes.empty()))
        d.taxPayment = askYesNo(message(Ap05Line::TaxPayment), this);
    return true;
}

std::optional<Refusal> Tap05_frm::save() {
    if (std::optional<Ap05Refusal> refusal = dm().post(m_disbursement, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

void Tap05_frm::afterSave() {
    showInformation(msg("ap05.posted").arg(m_disbursement.reference), this);
    setCaption();
    newEntry();
}

} // namespace orvel::payables
