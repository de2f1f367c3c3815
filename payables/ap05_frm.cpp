/*
 * Takes one cash payment from the choice of a supplier, or of none, through to its posting. Both
 * choices lead to startEntry, which loads the data module, closes the supplier controls and opens
 * the rest; resetScreen reverses this. Each payment kept on an invoice goes to the data module,
 * which answers with new amounts for the ledger lines in DBGrid2. On Save, checkPayment must run
 * first, because questions and save work on the m_disbursement it fills. m_filling silences the
 * supplier exit handler while code, not the user, changes the controls.
 */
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

// Initialised by position: many neighbouring entries have the same type, so two swapped texts or
// line numbers would still compile and end up on the wrong control or question. The Ap05Line
// values are cast because the entry base works with plain line numbers.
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

// The base constructor creates the shared controls, so build() can only place and connect them
// afterwards. InitDatePickers is handed the form once it is complete.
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
    invoices->paymentTyped = [this](int row, Currency typed) {
        dm().setPayment(row, typed);
        // The amounts are set from the total of all payments, not raised by the difference.
        // Payments of 100.00 and 50.00 put 150.00 on both lines, and an amount typed by hand on
        // either of them is overwritten by the next payment.
        for (const FollowedLine& moved : dm().followPayments(DBGrid2->rows()))
            DBGrid2->setAmounts(moved.line, moved.debit, moved.credit);
        // Returns the amount as kept, not as typed: 12.344 comes back as 12.34.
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
    page()->addLayout(totalsRow(totalsCaption, debitTotal, creditTotal));
    SpeedButton2 = namedButton("SpeedButton2", "E-Mail to");
    page()->addLayout(buttonRow({SpeedButton2}));

    // clicked is emitted for the user's clicks but not for setChecked, so resetScreen and
    // chkDisbNoSupClick can set the box without starting an entry.
    connect(notPartner, &QCheckBox::clicked, this,
            guardedHandler(this, &Tap05_frm::chkDisbNoSupClick));
    connect(paymentDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap05_frm::TransDateExit));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tap05_frm::SpeedButton2Click));
    // Without a current row the grid gives -1, which becomes the first row.
    connect(SearchAccountBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { pickAccount(std::max(0, DBGrid2->currentRow())); }); });
    setAccountGrid(DBGrid2, DistributionGrid::AccountColumn);
    // An account missing from the chart gives no value, while an inactive one is returned with its
    // flag. The grid can thus tell the two cases apart and use the separate texts resetScreen
    // gives it.
    DBGrid2->lookupAccount = [this](int number) -> std::optional<DistributionGrid::Account> {
        const std::optional<ledger::AccountInfo> info =
            ledger::lookUpAccount(dm().connection(), number);
        if (!info)
            return std::nullopt;
        return DistributionGrid::Account{info->description, info->inactive};
    };
    DBGrid2->refuse = [this](const QString& text) { showInformation(text, this); };
    connect(DBGrid2, &DistributionGrid::totalsChanged, this, [this] {
        debitTotal->setText(DBGrid2->totalDebit().toString(2));
        creditTotal->setText(DBGrid2->totalCredit().toString(2));
    });
}

QString Tap05_frm::message(Ap05Line line) const {
    return memoLine(int(line));
}

// The data module must be open before its settings are used for the period choice. Activation also
// sets the remembered date back to today, so the date of an earlier disbursement carries over only
// while the screen stays active.
void Tap05_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_transactionDate = QDate::currentDate();
    const ledger::PeriodSettings& settings = dm().settings();
    showPeriodChoice(settings.periodType == 0, settings.firstEntryDate(), settings.lastEntryDate());
}

void Tap05_frm::newEntry() {
    resetScreen();
    partnerCode->setFocus();
}

void Tap05_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), dm().settings().apPeriod == 0, dm().posting().postingPeriod(),
        {message(Ap05Line::PeriodCaption), message(Ap05Line::PeriodZeroCaption),
         message(Ap05Line::PeriodZeroMonth)});
    setWindowTitle(caption);
    periodCaption->setText(caption);
}

// The invoice grid is left out because its state depends on more than this flag: startEntry
// enables it only when there is a supplier. The supplier controls are switched the opposite way by
// the callers.
void Tap05_frm::setEntryEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{reference, comments, DBGrid2,
                                                      SearchAccountBtn, SpeedButton2})
        w->setEnabled(enabled);
}

void Tap05_frm::resetScreen() {
    // Clearing and enabling controls can move the focus, and the flag keeps Client_code_editExit
    // from taking that for a choice by the user.
    m_filling = true;
    // Must come before showInvoices below, which lists whatever the data module holds.
    dm().clear();
    partnerCode->clear();
    partnerCode->setEnabled(true);
    partnerListButton->setEnabled(true);
    notPartner->setChecked(false);
    notPartner->setEnabled(true);
    showPartner(std::optional<DisbursementSupplier>());
    paymentDate->setDate(m_transactionDate);
    reference->clear();
    comments->clear();
    DBGrid2->unknownAccountText = message(Ap05Line::AccountNotInChart);
    DBGrid2->inactiveAccountText = msg("ap01.accountInactive");
    DBGrid2->setAccounts({});
    showInvoices();
    invoices->setEnabled(false);
    setEntryEnabled(false);
    m_filling = false;
}

void Tap05_frm::startEntry(const std::optional<DisbursementSupplier>& supplier) {
    dm().start(supplier);
    // Disabling the supplier box while it has the focus makes Qt move the focus on, which can set
    // off the exit handler again. The flag stops that second call, which would otherwise look up
    // the supplier and start the entry once more.
    m_filling = true;
    partnerCode->setText(supplier ? supplier->code : QString());
    partnerCode->setEnabled(false);
    partnerListButton->setEnabled(false);
    notPartner->setEnabled(false);
    m_filling = false;
    showPartner(supplier);
    paymentDate->setDate(m_transactionDate);
    reference->clear();
    setEntryEnabled(true);
    DBGrid2->setAccounts(dm().startingAccounts());
    showInvoices();
    invoices->setEnabled(supplier.has_value());
}

void Tap05_frm::showInvoices() {
    // A discount row shows its prefix; it keeps its own invoice number.
    invoices->showInvoices(
        dm().invoices(), QString::fromLatin1(CapType::Discount), message(Ap05Line::DiscountPrefix),
        [](const QDate& date) { return QLocale().toString(date, QLocale::ShortFormat); });
}

void Tap05_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid2->typeRow(row, account, debit, credit);
}

// The grid is disabled until an entry has started, so a pick asked for before then does nothing.
void Tap05_frm::pickAccount(int row) {
    if (DBGrid2->isEnabled())
        DBGrid2->pickAccountFor(row);
}

void Tap05_frm::Client_code_editExit() {
    // A disabled box means a supplier, or none, has already been settled, and an empty one means
    // nothing has been chosen yet. Neither calls for a lookup or a message.
    if (m_filling || !partnerCode->isEnabled() || partnerCode->text().trimmed().isEmpty())
        return;
    // Leaving for Exit, Cancel or Help decides nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{ExitButton, CancelButton, HelpButton})
        if (w->hasFocus())
            return;
    const std::optional<DisbursementSupplier> supplier = dm().findSupplier(partnerCode->text());
    if (!supplier || supplier->inactive) {
        // An unknown or inactive code is never the disbursement's supplier.
        showInformation(
            supplier ? msg("iv01.supplierInactive") : message(Ap05Line::UnknownSupplier), this);
        // Emptied before the focus returns, so leaving the box again without typing passes the
        // first test quietly instead of repeating the message.
        partnerCode->clear();
        partnerCode->setFocus();
        return;
    }
    startEntry(supplier);
    paymentDate->setFocus();
}

// Unticking starts nothing, and neither does a click once a supplier is set. startEntry disables
// the box, so the tick stays until resetScreen.
void Tap05_frm::chkDisbNoSupClick() {
    if (!notPartner->isChecked() || dm().supplier())
        return;
    startEntry(std::nullopt);
    notPartner->setChecked(true);
    paymentDate->setFocus();
}

void Tap05_frm::TransDateExit() {
    if (ExitButton->hasFocus() || CancelButton->hasFocus() || HelpButton->hasFocus())
        return;
    // The refused date is left in the box for the user to correct; only the focus goes back.
    if (!dm().settings().acceptsEntryDate(paymentDate->date())) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        paymentDate->setFocus();
    }
}

void Tap05_frm::changePeriod() {
    // A negative answer means no period was chosen. Zero is a real choice with captions of its
    // own, so the test must not be widened to include it.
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

// The boxes supply the reference, date, memo and lines; dm().disbursement adds the supplier and
// the invoices with their payments.
Disbursement Tap05_frm::fields() const {
    Disbursement f;
    f.reference = reference->text().trimmed();
    f.date = paymentDate->date();
    f.memo = comments->toPlainText();
    f.lines = DBGrid2->rows();
    return dm().disbursement(f);
}

Refusal Tap05_frm::refusalOf(const Ap05Refusal& refusal) {
    // startEntry disabled these controls, and a disabled control cannot take the focus. Once the
    // box is open again, leaving it with a valid code runs startEntry anew, which drops the
    // payments typed so far.
    if (refusal.focus == Ap05Focus::Supplier) {
        partnerCode->setEnabled(true);
        partnerListButton->setEnabled(true);
    }
    // By Ap05Focus: none, supplier, reference, date, memo, distribution.
    QWidget* const at[] = {nullptr, partnerCode, reference, paymentDate, comments, DBGrid2};
    // A messageLine of 0 or more picks a text of this screen; a negative one means the refusal
    // brings its own text. The array is indexed by the numeric value of Ap05Focus, so its order
    // must follow that enum and a new value needs an entry here.
    Refusal r{refusal.messageLine >= 0 ? message(Ap05Line(refusal.messageLine)) : refusal.text,
              at[int(refusal.focus)]};
    // Only the distribution grid has rows to point at; for other controls the row keeps its
    // default.
    if (r.focus == DBGrid2)
        r.row = refusal.line;
    return r;
}

std::optional<Refusal> Tap05_frm::checkPayment() {
    // Taken once per Save, so the questions and the posting see the same document that was
    // checked.
    m_disbursement = fields();
    if (std::optional<Ap05Refusal> refusal = dm().check(m_disbursement))
        return refusalOf(*refusal);
    // The next disbursement starts on this one's date.
    m_transactionDate = m_disbursement.date;
    return std::nullopt;
}

PaymentQuestions Tap05_frm::questions() {
    // The address of taxPayment is passed so that the answer goes straight into the disbursement
    // that save() posts. m_disbursement must therefore not be filled again between the questions
    // and the posting. The lambda is called later, once it is known whether there are tax lines.
    PaymentQuestions q{dm().connection(), dm().vat(), dm().posting().taxWork(m_disbursement),
                       &m_disbursement.taxPayment, [this](bool hasTaxLines) {
                           return dm().asksTaxPayment(m_disbursement, hasTaxLines);
                       }};
    // Without a date question, dateLine and dateRefused keep their defaults.
    if (const std::optional<ledger::DateQuestion> date = ledger::dateQuestionOf(
            dm().dateWarning(m_disbursement),
            {int(Ap05Line::OutsideFiscalYear), int(Ap05Line::NotCurrentMonth),
             int(Ap05Line::NotCurrentYear), int(Ap05Line::NotScreenMonth)}))
        std::tie(q.dateLine, q.dateRefused) = std::pair{date->line, date->refused};
    return q;
}

// A refusal at this stage is shown like one from checkPayment, with the same focus rules. After
// success the data module is already cleared, but m_disbursement still holds the posted document.
std::optional<Refusal> Tap05_frm::save() {
    std::optional<Ap05Refusal> refusal = dm().post(m_disbursement, m_taxes);
    return refusal ? std::optional(refusalOf(*refusal)) : std::nullopt;
}

} // namespace orvel::payables
