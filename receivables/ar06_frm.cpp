/*
 * Runs the cash receipts screen on top of Tar06_dm, which holds the receipt; the grids are redrawn
 * from it after each change. A client code or the box for a receipt not from a client leads to
 * startEntry, which starts the receipt and opens the fields. On saving, checkPayment takes the
 * receipt into m_receipt, and questions and save work on that same copy, so it has to run before
 * them. m_filling keeps ClientExit quiet while code fills the client box, and m_lastDate carries
 * the last accepted date to the next receipt.
 */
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

// Column positions in DBGrid2; they must follow the order of the header labels set in build.
enum LineColumn { LineAccount = 0, LineDescription, LineDebit, LineCredit };

// The table owns the new item and deletes the one it replaces, so pointers to earlier items of the
// cell become invalid. Setting an item also fires cellChanged, which is why showLines blocks the
// signals around its calls.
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
    // Makes Enter in the amount box press OK.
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
    // OK goes through OkBtnClick and not straight to the dialog's accept, so that a refused amount
    // can keep the dialog open.
    connect(OkBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { OkBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// `accept` is the callback set by the caller and hides the method of QDialog, hence the qualified
// call at the end. Without a callback the dialog closes as accepted. When the callback returns
// false, the text is selected so that the next typing replaces it.
void TfrmDistribution::OkBtnClick() {
    if (accept && !accept(Edit1->text())) {
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

namespace {

// Filled by position, so the entries must stay in the order of the members of PaymentEntryParts.
// The Ar06Line values are passed as plain ints.
const PaymentEntryParts receiptParts{{{{"Label1", "Client"},
                                       {"Label2", "Transaction date"},
                                       {"Label3", "Reference"},
                                       {"Label5", "Comments"},
                                       {"Label6", "Total"},
                                       {"Label7", "Current balance"},
                                       {"Label8", "Invoices"},
                                       {"Label9", "Period"}}},
                                     {"Edit1", "SpeedButton1", "CheckBox3", "CliName", "CliAdr1",
                                      "CliCity", "CliBalance", "Edit2", "Memo1", "TotalDebit",
                                      "TotalCredit"},
                                     "Cash receipts current period is ",
                                     "Client list",
                                     "Not from a client",
                                     {48, 110, 110},
                                     {int(Ar06Line::NoReference), int(Ar06Line::NoMemo),
                                      int(Ar06Line::TaxMismatch), int(Ar06Line::TaxPayment)},
                                     "ar06.posted",
                                     &execModal};

} // namespace

// Uses the connection of the open company and the record locks of the session; the other
// constructor does the work.
Tar06_frm::Tar06_frm(QWidget* parent)
    : Tar06_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The data module is created here and handed over to the base class as a unique_ptr, so the base
// owns it and dm() reaches it from there.
Tar06_frm::Tar06_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ar06"),
                     std::make_unique<Tar06_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     receiptParts, EntryButtons{}, parent) {
    setPartnerPick([this](auto preset) {
        return pickCode(PickKind::Client, {.owner = this, .preset = preset, .hideAdd = false});
    });
    build();
    // Comes after build, when the controls of the screen are in place.
    InitDatePickers(this);
}

void Tar06_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    Label4 = namedLabel("Label4", "Deposit number");
    CheckBox1 = withObjectName(new QCheckBox(QStringLiteral("NSF cheque"), central), "CheckBox1");
    Edit3 = textBox("Edit3", 10);
    // The tab order follows the page: the NSF box after the client's, the deposit number
    // after the reference.
    setTabOrder(notPartner, CheckBox1);
    setTabOrder(reference, Edit3);
    setTabOrder(Edit3, comments);
    // Returns the payment as stored, not as typed, so the grid can show the rounded amount: 12.344
    // comes back as 12.34. The lines are redrawn because the payment also moves the receivable and
    // bank lines. `row` indexes the invoice list and must be one of its rows.
    invoices->paymentTyped = [this](int row, Currency typed) {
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
    // Room for six rows of the height set above, plus 30: 162 pixels.
    DBGrid2->setMinimumHeight(22 * 6 + 30);
    AddLineBtn = namedButton("AddLineBtn", "Add line");
    DeleteLineBtn = namedButton("DeleteLineBtn", "Delete line");

    QGridLayout* top = layOut({{Label4, Edit3}}, 4, false);
    top->addWidget(CheckBox1, 3, 3);
    page->addWidget(DBGrid2, 1);
    auto* totals = new QHBoxLayout;
    totals->addWidget(AddLineBtn);
    totals->addWidget(DeleteLineBtn);
    totals->addStretch();
    totals->addWidget(totalsCaption);
    totals->addWidget(debitTotal);
    totals->addWidget(creditTotal);
    page->addLayout(totals);

    btnOlderInvoices = namedButton("btnOlderInvoices", "Distribute amount");
    // As wide as its text at least: the row squeezes its buttons down to their least widths.
    btnOlderInvoices->setMinimumWidth(0);
    EmailBtn = namedButton("EmailBtn", "E-Mail to");
    page->addLayout(buttonRow({btnOlderInvoices, EmailBtn}));

    // Connected to clicked, not toggled: clicked is not sent by setChecked, so resetScreen and
    // CheckBox3Click can set the box without starting a receipt again.
    connect(notPartner, &QCheckBox::clicked, this,
            guardedHandler(this, &Tar06_frm::CheckBox3Click));
    connect(paymentDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tar06_frm::TransDateExit));
    connect(AddLineBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::AddLineClick));
    connect(DeleteLineBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::DeleteLineClick));
    connect(btnOlderInvoices, &QPushButton::clicked, this,
            guardedHandler(this, &Tar06_frm::btnOlderInvoicesClick));
    connect(EmailBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar06_frm::EmailBtnClick));
    setAccountGrid(DBGrid2, LineAccount);
    // Also fires when code sets the text of a cell. typeLine and pickAccount depend on this to
    // have their values checked and stored like typed ones.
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

// The module is opened first, as the currency signs need its connection and the period choice its
// settings. The date starts at today and is replaced once a date is accepted or a receipt posted.
void Tar06_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        ledger::CompanyCurrencies::read(dm().connection()).signs);
    m_lastDate = QDate::currentDate();
    const ledger::PeriodSettings& periods = dm().settings();
    showPeriodChoice(periods.periodType == 0, periods.firstEntryDate(), periods.lastEntryDate());
}

void Tar06_frm::newEntry() {
    resetScreen(m_lastDate);
    partnerCode->setFocus();
}

// Built from the module's current period, so it has to be called again whenever that period
// changes, as changePeriod does.
void Tar06_frm::setCaption() {
    const QString caption = ledger::postingPeriodCaption(
        dm().connection(), dm().settings().arPeriod == 0, dm().postingPeriod(),
        {message(Ar06Line::PeriodCaption), message(Ar06Line::PeriodZeroCaption),
         message(Ar06Line::PeriodZeroMonth), QStringLiteral(" : "), true});
    setWindowTitle(caption);
    periodCaption->setText(caption);
}

// These fields are closed until startEntry has a receipt for them to belong to. The casts give the
// list one element type, without which the loop does not compile.
void Tar06_frm::setEntryEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(paymentDate), static_cast<QWidget*>(reference),
                       static_cast<QWidget*>(Edit3), static_cast<QWidget*>(comments)})
        w->setEnabled(enabled);
}

// Empties the module before the grids are drawn, so both come up empty. The client box and its
// list button are opened again here, after startEntry closed them. The deposit number is left
// alone; save clears it after a posting.
void Tar06_frm::resetScreen(const QDate& date) {
    m_filling = true;
    dm().clearReceipt();
    partnerCode->clear();
    partnerCode->setEnabled(true);
    partnerListButton->setEnabled(true);
    showPartner(std::optional<ReceiptClient>());
    paymentDate->setDate(date);
    reference->clear();
    CheckBox1->setChecked(false);
    notPartner->setChecked(false);
    comments->clear();
    invoices->setEnabled(true);
    m_filling = false;
    setEntryEnabled(false);
    showInvoices();
    showLines();
}

// Closes the client box once the receipt exists, so the code shown cannot drift from the client in
// the module; resetScreen opens it again. The disabled box also makes a further ClientExit return
// at once. For a receipt not from a client the invoice grid is disabled, as it has no invoices to
// pay.
void Tar06_frm::startEntry(const std::optional<ReceiptClient>& client) {
    dm().startReceipt(client);
    m_filling = true;
    partnerCode->setText(client ? client->code : QString());
    // Ends right after the client box is filled; the steps below need no guard, since the box is
    // disabled before the focus moves to the date.
    m_filling = false;
    showPartner(client);
    setEntryEnabled(true);
    partnerCode->setEnabled(false);
    partnerListButton->setEnabled(false);
    invoices->setEnabled(client.has_value());
    paymentDate->setDate(m_lastDate);
    reference->clear();
    CheckBox1->setChecked(false);
    SelectCurrencySymbol(client ? client->currency : -1);
    showInvoices();
    showLines();
    paymentDate->setFocus();
}

void Tar06_frm::showInvoices() {
    // A type "6" item shows its prefix; the item keeps its own number.
    invoices->showInvoices(dm().invoices(), QString::fromLatin1(CarType::Reserved),
                           message(Ar06Line::ReservedItemPrefix),
                           [](const QDate& date) { return formatDate(date); });
}

void Tar06_frm::showLines() {
    // Without the block, each cell set below would come back through lineChanged, which calls
    // showLines again.
    const QSignalBlocker block(DBGrid2);
    const std::vector<ReceiptLine>& lines = dm().lines();
    // The whole grid is rebuilt because one entry can change other cells: a payment moves two
    // lines, and an amount clears the opposite side.
    DBGrid2->setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        const ReceiptLine& l = lines[size_t(row)];
        // Account 0 is shown as an empty cell, and lineChanged reads an empty cell back as 0.
        setCell(DBGrid2, row, LineAccount, l.account == 0 ? QString() : QString::number(l.account),
                true, true);
        setCell(DBGrid2, row, LineDescription, l.description, false, false);
        setCell(DBGrid2, row, LineDebit, l.debit.toString(2), true, true);
        setCell(DBGrid2, row, LineCredit, l.credit.toString(2), true, true);
    }
    showTotals();
}

void Tar06_frm::showTotals() {
    debitTotal->setText(dm().totalDebit().toString(2));
    creditTotal->setText(dm().totalCredit().toString(2));
}

// Passes a changed cell to the module and then redraws from it, so the grid shows what was stored
// and not what was typed.
void Tar06_frm::lineChanged(int row, int column) {
    if (row < 0 || row >= int(dm().lines().size()))
        return;
    const QString text =
        DBGrid2->item(row, column) ? DBGrid2->item(row, column)->text() : QString();
    if (column == LineAccount) {
        // Empty text becomes 0, which the module accepts as a line without an account. A refused
        // account leaves the module unchanged, so showLines puts the former one back before the
        // message appears.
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
        // A bank account switches the currency symbol to the currency of that account in glm;
        // other accounts leave the symbol as it is.
        if (a.isBank(account))
            SelectCurrencySymbol(
                dm().connection()
                    .scalar(QStringLiteral("SELECT Glm_currency FROM glm WHERE Glm_account = ?"),
                            {account})
                    .toInt());
        showLines();
        // Comes after showLines has replaced the items, and moves on to the debit, the next cell
        // to fill.
        DBGrid2->setCurrentCell(row, LineDebit);
        return;
    }
    if (column == LineDebit)
        dm().setLineDebit(row, typedAmount(text));
    else if (column == LineCredit)
        dm().setLineCredit(row, typedAmount(text));
    // Typing 50 as debit on a line with a credit of 20 redraws it as 50.00 and 0.00.
    showLines();
}

// Each text set here runs through lineChanged, and showLines then replaces the items of the grid.
// The item is therefore fetched anew for each column; a pointer kept from the account cell would
// no longer be valid. An empty debit or credit leaves that side untouched.
void Tar06_frm::typeLine(int row, int account, const QString& debit, const QString& credit) {
    DBGrid2->item(row, LineAccount)->setText(account == 0 ? QString() : QString::number(account));
    if (!debit.isEmpty())
        DBGrid2->item(row, LineDebit)->setText(debit);
    if (!credit.isEmpty())
        DBGrid2->item(row, LineCredit)->setText(credit);
}

void Tar06_frm::AddLineClick() {
    // Lines belong to a started receipt, which means a client in the module or the box checked.
    if (!dm().client() && !notPartner->isChecked())
        return;
    if (!dm().addLine())
        return;
    showLines();
    // The new line is the last one; its account cell becomes current, ready for typing.
    DBGrid2->setCurrentCell(int(dm().lines().size()) - 1, LineAccount);
}

void Tar06_frm::DeleteLineClick() {
    const int row = DBGrid2->currentRow();
    // The current row is -1 when no cell is selected.
    if (row < 0)
        return;
    dm().removeLine(row);
    showLines();
}

void Tar06_frm::pickAccount(int row) {
    // Qualified because this method hides the function of the same name. It returns 0 when no
    // account was chosen; otherwise the text set below sends the account through the checks of
    // lineChanged.
    const int account = orvel::pickAccount(this);
    if (account == 0)
        return;
    DBGrid2->item(row, LineAccount)->setText(QString::number(account));
}

void Tar06_frm::ClientExit() {
    // Skips the calls that are not an entered code: the box being filled by code, a receipt
    // already started (box disabled), or the user leaving for Exit or Help.
    if (m_filling || !partnerCode->isEnabled() || ExitButton->hasFocus() || HelpButton->hasFocus())
        return;
    if (partnerCode->text().trimmed().isEmpty())
        return;
    const std::optional<ReceiptClient> client = dm().findClient(partnerCode->text());
    // An unknown code starts nothing and stays in the box, where it can be corrected.
    if (!client)
        return;
    if (client->inactive) {
        showInformation(msg("ar01.clientInactive"), this);
        partnerCode->clear();
        partnerCode->setFocus();
        return;
    }
    startEntry(client);
}

void Tar06_frm::CheckBox3Click() {
    // Unchecking the box starts nothing; only checking it does.
    if (!notPartner->isChecked())
        return;
    startEntry(std::nullopt);
    // Set once more after startEntry has filled the screen, because AddLineClick takes the checked
    // box as the sign of a receipt without a client.
    notPartner->setChecked(true);
}

void Tar06_frm::TransDateExit() {
    // When the focus has gone to one of these buttons the date is not checked, so a refused date
    // does not pull the user back from leaving, cancelling or choosing another client.
    if (ExitButton->hasFocus() || HelpButton->hasFocus() || CancelButton->hasFocus() ||
        partnerListButton->hasFocus() || EmailBtn->hasFocus())
        return;
    if (!dm().settings().acceptsEntryDate(paymentDate->date())) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        paymentDate->setFocus();
        return;
    }
    // Only an accepted date is kept; a refused one returns above and cannot become the starting
    // date of the next receipt.
    m_lastDate = paymentDate->date();
}

void Tar06_frm::changePeriod() {
    const int period = askPeriod(dm().postingPeriod(), dm().settings().periods);
    // Only a negative answer leaves the period as it was; 0 is set like other periods.
    if (period < 0)
        return;
    dm().setPostingPeriod(period);
    setCaption();
}

void Tar06_frm::btnOlderInvoicesClick() {
    // The amount is spread over the invoices of a client, so without one there is nothing to
    // distribute to.
    if (!dm().client()) {
        showInformation(message(Ar06Line::DistributeWithoutClient), this);
        partnerCode->setFocus();
        return;
    }
    TfrmDistribution dialog(this);
    TranslateForm(&dialog, QStringLiteral("ar06") + MainLink.LangStr);
    // Runs while the dialog is still open: a refused amount shows its message over the dialog and
    // returns false, which keeps it open for another try. The module changes only when the amount
    // is taken.
    dialog.accept = [&](const QString& text) {
        if (std::optional<Ar06Line> line = dm().distribute(text)) {
            showInformation(message(*line), &dialog);
            return false;
        }
        return true;
    };
    if (execModal(dialog) != QDialog::Accepted)
        return;
    // Both grids are redrawn, as the distribution sets payments and also moves the bank and
    // receivable lines.
    showInvoices();
    showLines();
}

// Reads only what the controls hold; dm().receipt adds client, invoices and lines from the module.
Receipt Tar06_frm::fields() const {
    Receipt f;
    f.reference = reference->text().trimmed();
    f.date = paymentDate->date();
    f.depositNumber = Edit3->text().trimmed();
    f.nsf = CheckBox1->isChecked();
    f.memo = comments->toPlainText();
    return dm().receipt(f);
}

Refusal Tar06_frm::refusalOf(const ReceiptRefusal& refusal) {
    // By ReceiptFocus: none, client, reference, date, memo, distribution.
    QWidget* const at[] = {nullptr, partnerCode, reference, paymentDate, comments, DBGrid2};
    // The focus value is the index, so the array needs an entry for each value of ReceiptFocus in
    // the order of the enum. A messageLine of 0 or more picks that line of the message text, and a
    // negative one uses the refusal's own text. The line number is passed on only when the
    // distribution grid gets the focus; otherwise it is -1.
    QWidget* focus = at[int(refusal.focus)];
    return {refusal.messageLine >= 0 ? message(Ar06Line(refusal.messageLine)) : refusal.text, focus,
            focus == DBGrid2 ? refusal.line : -1};
}

std::optional<Refusal> Tar06_frm::checkPayment() {
    // Kept in the member so that the questions and the posting see the same receipt that was
    // checked.
    m_receipt = fields();
    if (std::optional<ReceiptRefusal> refusal = dm().check(m_receipt))
        return refusalOf(*refusal);
    return std::nullopt;
}

PaymentQuestions Tar06_frm::questions() {
    // Empty when the date raises no question; the result then carries -1 as the line and false for
    // refused. The result also holds a pointer into m_receipt and a callback on this screen, so
    // m_receipt must stay in place while the questions are being asked.
    const std::optional<ledger::DateQuestion> q =
        ledger::dateQuestionOf(dm().dateWarning(m_receipt.date),
                               {int(Ar06Line::OutsideFiscalYear), int(Ar06Line::NotCurrentMonth),
                                int(Ar06Line::NotCurrentYear), int(Ar06Line::NotScreenMonth)});
    // The tax payment is asked when a line is on a tax account.
    return {dm().connection(),
            dm().vat(),
            dm().posting().taxWork(m_receipt),
            &m_receipt.taxPayment,
            [this](bool) { return dm().posting().touchesTaxAccount(m_receipt); },
            q ? q->line : -1,
            q && q->refused};
}

std::optional<Refusal> Tar06_frm::save() {
    // Posts the copy taken by checkPayment. The module clears its own receipt on success, but
    // m_receipt keeps the date that is read below. A refusal returns before the date and the
    // deposit number are touched.
    if (std::optional<ReceiptRefusal> refusal = dm().post(m_receipt, m_taxes))
        return refusalOf(*refusal);
    // The next receipt starts on this one's date, with a new deposit number.
    m_lastDate = m_receipt.date;
    Edit3->clear();
    return std::nullopt;
}

// Does nothing when there is no client, as with a receipt not from one.
void Tar06_frm::EmailBtnClick() {
    if (dm().client())
        mailTo(dm().client()->email);
}

// Returns true for a handled Enter even when ClientExit did not accept the code. Other keys, and
// Enter in other controls, return false.
bool Tar06_frm::screenKey(QKeyEvent* key) {
    // Enter in the client box accepts the code typed.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !partnerCode->hasFocus())
        return false;
    ClientExit();
    return true;
}

} // namespace orvel::receivables
