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

namespace {

const PaymentEntryParts disbursementParts{{{{"Label1", "Supplier code"},
                                            {"Label3", "Transaction date"},
                                            {"Label4", "Reference"},
                                            {"Label5", "Transaction memo"},
                                            {"Label6", "Total"},
                                            {"Label2", "Current balance"},
                                            {"Label7", "Invoices"},
                                            {"Label9", "Period"}}},
                                          {"Client_code_edit", "SearchBtn", "chkDisbNoSup",
                                           "Supplier_Name", "DBText1", "DBText2", "DBText3",
                                           "DebCreRef", "TransMemo", "DBEdit1", "DBEdit2"},
                                          "Cash disbursements current period is ",
                                          "List of suppliers",
                                          "Disbursement not to a supplier",
                                          {56, 120, 0},
                                          {int(Ap05Line::NoReference), int(Ap05Line::NoMemo),
                                           int(Ap05Line::TaxMismatch), int(Ap05Line::TaxPayment)},
                                          "ap05.posted",
                                          &execModal};

} // namespace

Tap05_frm::Tap05_frm(QWidget* parent)
    : Tap05_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tap05_frm::Tap05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(
          QStringLiteral("ap05"),
          std::make_unique<Tap05_dm>(companyConnection, locks, ModuleLink.session_id,
                                     ModuleLink.user, MainLink.language),
          disbursementParts,
          {.save = "Buttonsave", .cancel = "Buttoncancel", .help = "Help_btn", .exit = "Exit_btn"},
          parent) {
    setPartnerPick([this](auto preset) {
        return pickCode(PickKind::Supplier, {.owner = this, .preset = preset, .hideAdd = false});
    });
    build();
    InitDatePickers(this);
}

void Tap05_frm::build() {
    Label8 = namedLabel("Label8", "Distribution");
    SearchAccountBtn = listButton("SearchAccountBtn", "List of accounts");
    // The payables and bank lines follow each payment kept.
    DBGrid1->paymentTyped = [this](int row, Currency typed) {
        dm().setPayment(row, typed);
        for (const FollowedLine& moved : dm().followPayments(DBGrid2->rows()))
            DBGrid2->setAmounts(moved.line, moved.debit, moved.credit);
        return dm().invoices()[size_t(row)].payment;
    };
    DBGrid2 = new DistributionGrid(DisbursementLines, DisbursementLines, central());
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setMinimumHeight(22 * 6 + 30);

    layOut({}, 2, true);
    auto* accounts = new QHBoxLayout;
    accounts->addWidget(Label8);
    accounts->addStretch();
    accounts->addWidget(SearchAccountBtn);
    page()->addLayout(accounts);
    page()->addWidget(DBGrid2, 1);
    page()->addLayout(totalsRow(Label6, DBEdit1, DBEdit2));
    SpeedButton2 = namedButton("SpeedButton2", "E-Mail to");
    page()->addLayout(buttonRow({SpeedButton2}));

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
    m_transactionDate = QDate::currentDate();
    const ledger::PeriodSettings& settings = dm().settings();
    showPeriodChoice(settings.periodType == 0, settings.firstEntryDate(), settings.lastEntryDate());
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
    showPartner(std::optional<DisbursementSupplier>());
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

void Tap05_frm::startEntry(const std::optional<DisbursementSupplier>& supplier) {
    dm().start(supplier);
    m_filling = true;
    Client_code_edit->setText(supplier ? supplier->code : QString());
    Client_code_edit->setEnabled(false);
    SearchBtn->setEnabled(false);
    chkDisbNoSup->setEnabled(false);
    m_filling = false;
    showPartner(supplier);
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

std::optional<Refusal> Tap05_frm::checkPayment() {
    m_disbursement = fields();
    if (std::optional<Ap05Refusal> refusal = dm().check(m_disbursement))
        return refusalOf(*refusal);
    // The next disbursement starts on this one's date.
    m_transactionDate = m_disbursement.date;
    return std::nullopt;
}

PaymentQuestions Tap05_frm::questions() {
    PaymentQuestions q{dm().connection(), dm().vat(), dm().posting().taxWork(m_disbursement),
                       &m_disbursement.taxPayment, [this](bool hasTaxLines) {
                           return dm().asksTaxPayment(m_disbursement, hasTaxLines);
                       }};
    if (const std::optional<ledger::DateQuestion> date = ledger::dateQuestionOf(
            dm().dateWarning(m_disbursement),
            {int(Ap05Line::OutsideFiscalYear), int(Ap05Line::NotCurrentMonth),
             int(Ap05Line::NotCurrentYear), int(Ap05Line::NotScreenMonth)}))
        std::tie(q.dateLine, q.dateRefused) = std::pair{date->line, date->refused};
    return q;
}

std::optional<Refusal> Tap05_frm::save() {
    std::optional<Ap05Refusal> refusal = dm().post(m_disbursement, m_taxes);
    return refusal ? std::optional(refusalOf(*refusal)) : std::nullopt;
}

} // namespace orvel::payables
