/*
 * Runs the entry of one purchase document, from the typed supplier to the posted entry. Activation
 * opens the data module and offers the period's dates; leaving the supplier box loads the partner,
 * and leaving the invoice box ties the document to it. On saving, check() takes a snapshot of the
 * boxes into m_entry, confirm() gathers the tax lines into m_taxes and asks the open questions,
 * and save() posts both. Those steps must run in that order, because the later ones read the
 * snapshot and not the boxes.
 */
#include "payables/ap04_frm.h"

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

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace orvel::payables {

namespace {

// The type texts and type codes run in parallel: position 1 is Debit in both, and the refusal
// rules below name their type by that position. Reordering one list means changing the other and
// those numbers too.
DocumentEntryParts purchaseParts() {
    return {.partnerCaption = "Supplier code",
            .dueDateCaption = "Transaction due date",
            .referenceCaption = "Dr/Cr reference",
            .memoCaption = {.name = "Label10", .text = "Memo"},
            .names = {.partnerBox = "Veltranadbedit1",
                      .partnerList = "SearchBtn",
                      .dueDate = "TransDueDate",
                      .memo = "TransMemo",
                      .totalDebit = "TotalDBEdit",
                      .totalCredit = "TotalCDEdit",
                      .mail = "SpeedButton2"},
            .partnerListHint = "List of suppliers",
            .cashText = "Direct/cash purchase",
            .typeTexts = {"Purchase", "Debit", "Credit", "Adjustment"},
            .typeCodes = {CapType::Purchase, CapType::Debit, CapType::Credit, CapType::Adjustment},
            .addressRows = {{"DBText1"}, {"DBText2"}, {"DBText3"}, {"DBText4", "DBText5"}},
            .rows = PurchaseRows,
            .shownRows = PurchaseRows,
            .periodColumn = 0,
            // A debit document never debits the payables, a credit never credits them.
            .debitRefused = {.type = 1, .line = int(Ap04Line::DebitOnPayable)},
            .creditRefused = {.type = 2, .line = int(Ap04Line::CreditOnPayable)},
            .unknownAccountLine = int(Ap04Line::UnknownAccount),
            .noReferenceLine = int(Ap04Line::NoReference),
            .inactiveAccountText = "ap01.accountInactive"};
}

} // namespace

Tap04_frm::Tap04_frm(QWidget* parent)
    : Tap04_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// Session, user and language are read from the global links once, here, so they must be set before
// the screen is built.
Tap04_frm::Tap04_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ap04"),
                     std::make_unique<Tap04_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     purchaseParts(),
                     EntryButtons{.save = "Buttonsave",
                                  .cancel = "Buttoncancel",
                                  .help = "Help_btn",
                                  .exit = "Exit_btn"},
                     parent) {
    setWindowTitle(QStringLiteral("Purchases - current period is "));
    setPartnerPick([this](auto preset) {
        return pickCode(PickKind::Supplier, {.owner = this, .preset = preset, .hideAdd = false});
    });
    orderCaption = namedLabel("Label7", "P.O. number");
    orderNumber = textBox("PO_number", 10);
    accountListButton = listButton("SearchAccountBtn", "List of accounts");
    auto* accounts = new QHBoxLayout;
    accounts->addStretch();
    accounts->addWidget(accountListButton);
    layOut({{orderCaption, orderNumber}}, accounts);

    connect(partnerCode, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::Veltranadbedit1Exit));
    connect(orderNumber, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap04_frm::PO_numberExit));
    // A negative current row, which means no line is current, becomes 0, so the picked account
    // then goes with the first line.
    connect(accountListButton, &QToolButton::clicked, this,
            [this] { runGuarded([this] { pickAccount(std::max(0, lines->currentRow())); }); });
    InitDatePickers(this);
}

void Tap04_frm::activated() {
    // Opening comes first because it reads the settings from which the entry dates and periods
    // below are taken.
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_transactionDate = QDate::currentDate();
    const ledger::PeriodSettings& settings = dm().settings();
    showPeriodChoice(settings.periodType == 0, settings.firstEntryDate(), settings.lastEntryDate(),
                     settings.periods);
}

QString Tap04_frm::periodCaptionText() {
    return ledger::postingPeriodCaption(
        dm().connection(), dm().settings().apPeriod == 0, dm().posting().postingPeriod(),
        {message(Ap04Line::PeriodCaption), QString(), message(Ap04Line::PeriodZero)});
}

std::optional<DistributionGrid::Account> Tap04_frm::account(int number) {
    // An empty result means the account is unknown; an inactive one is still returned, with its
    // flag set.
    if (std::optional<ledger::AccountInfo> info = ledger::lookUpAccount(dm().connection(), number))
        return DistributionGrid::Account{info->description, info->inactive};
    return std::nullopt;
}

std::vector<int> Tap04_frm::defaultAccounts(int currency) {
    const std::array<int, PurchaseRows> rows = dm().posting().defaultAccounts(currency);
    return std::vector<int>(rows.begin(), rows.end());
}

QDate Tap04_frm::dueDateFrom(const QDate& base) const {
    // Until a supplier is loaded the due date is worked out with zero due days.
    return supplierDueDate(base, partner() ? partner()->dueDays : 0);
}

void Tap04_frm::clearOwn() {
    orderNumber->clear();
    // A date left over from the last document would replace the due date of the next adjustment in
    // entry().
    m_rememberedDue = QDate();
}

// When a box reports that editing is finished, the focus is already on the next widget, so this
// tells where the user is going. Going back to the supplier box counts as leaving too.
bool Tap04_frm::leaving() const {
    return ExitButton->hasFocus() || CancelButton->hasFocus() || HelpButton->hasFocus() ||
           partnerCode->hasFocus();
}

void Tap04_frm::Veltranadbedit1Exit() {
    const QString code = partnerCode->text().trimmed();
    // A code that is already loaded is not started again, so passing through the box leaves the
    // document as it is.
    if (m_filling || code.isEmpty() || (partner() && partner()->code == code))
        return;
    // Leaving for Exit, Cancel or Help decides nothing.
    if (ExitButton->hasFocus() || CancelButton->hasFocus() || HelpButton->hasFocus())
        return;
    const std::optional<PurchaseSupplier> supplier =
        dm().posting().findSupplier(partnerCode->text());
    if (!supplier || supplier->inactive) {
        // An unknown or inactive code is never the document's supplier: the box keeps the focus.
        dropPartner();
        showInformation(
            supplier ? msg("iv01.supplierInactive") : msg("ap04.unknownSupplier").arg(code), this);
        // An inactive code is cleared, so the next exit stops at the empty test above; an unknown
        // one stays in the box to be corrected.
        if (supplier)
            partnerCode->clear();
        partnerCode->setFocus();
        return;
    }
    const PurchaseSupplier& s = *supplier;
    startPartner({.code = s.code,
                  .address = {s.name, s.address1, s.address2, s.city, s.province},
                  .currency = s.currency,
                  .dueDays = s.dueDays,
                  .accounts = s.accounts,
                  .email = s.email});
}

void Tap04_frm::partnerChosen() {
    // Text set by the program raises no editingFinished, so the exit check is called directly.
    // After a refusal there is no partner, and the focus stays where that check put it.
    Veltranadbedit1Exit();
    if (partner())
        documentType->setFocus();
}

void Tap04_frm::InvoiceNumExit() {
    if (typedInvoice().isEmpty())
        return; // Save says it; an empty box never holds the user here.
    const PurchaseEntry e = entry();
    QDate purchaseDate;
    // A cash purchase skips the invoice check, so purchaseDate stays invalid and the supplier is
    // still locked below.
    if (!e.cashPurchase) {
        if (std::optional<Ap04Line> line = dm().posting().checkInvoice(e, &purchaseDate)) {
            showInformation(message(*line), this);
            invoiceNumber->setEditText(QString());
            invoiceNumber->setFocus();
            return;
        }
    }
    // The document now belongs to this supplier.
    partnerCode->setEnabled(false);
    partnerListButton->setEnabled(false);
    // An adjustment keeps the due date shown at this moment, and entry() uses it from then on. If
    // the box says 15 March here and is changed to 20 March later, the entry still carries 15
    // March.
    if (e.type == QLatin1String(CapType::Adjustment))
        m_rememberedDue = documentDueDate->date();
    else if (purchaseDate.isValid())
        m_rememberedDue = purchaseDate;
}

void Tap04_frm::PO_numberExit() {
    if (leaving())
        return;
    // An empty number is passed on as well, so orderExists decides whether the order may be left
    // out.
    if (!dm().posting().orderExists(orderNumber->text())) {
        showInformation(message(Ap04Line::UnknownOrder), this);
        orderNumber->setFocus();
    }
}

PurchaseEntry Tap04_frm::entry() const {
    PurchaseEntry e;
    e.cashPurchase = cashDocument->isChecked();
    // With no partner loaded the typed code is used, which lets check() name it in its message.
    e.supplier = partner() ? partner()->code : partnerCode->text().trimmed();
    e.type = typeCode();
    e.date = documentDate->date();
    e.dueDate = documentDueDate->date();
    if (e.type == QLatin1String(CapType::Adjustment) && m_rememberedDue.isValid())
        e.dueDate = m_rememberedDue;
    // The number is compared and posted in one form: " ab12 " becomes "AB12".
    e.invoice = invoiceNumber->currentText().trimmed().toUpper();
    e.reference = reference->text().trimmed();
    e.memo = comments->toPlainText();
    e.po = orderNumber->text().trimmed();
    // The copy has no bound of its own, so the entry must have room for as many rows as the grid
    // holds.
    std::copy(lines->rows().begin(), lines->rows().end(), e.rows.begin());
    return e;
}

// The numeric value of the focus picks the widget, so 3 gives the reference box and 0 none. A new
// Ap04Focus value needs its place in this table, or the index runs past the end.
Refusal Tap04_frm::refusalOf(const Ap04Refusal& refusal) {
    // By Ap04Focus: none, supplier, invoice, reference, date, memo, order, account.
    QWidget* const at[] = {nullptr,      partnerCode, invoiceNumber, reference,
                           documentDate, comments,    orderNumber,   lines};
    return this->refusal(refusal.messageLine, refusal.text, at[int(refusal.focus)], refusal.row);
}

std::optional<Refusal> Tap04_frm::check() {
    // Taken once per save, so what is confirmed and posted is exactly what was checked here.
    m_entry = entry();
    // Only a cash purchase may go without a loaded supplier. The refusal brings its own text and
    // passes -1 for both message line and row.
    if (!m_entry.cashPurchase && !partner())
        return refusalOf(
            {-1, msg("ap04.unknownSupplier").arg(m_entry.supplier), Ap04Focus::Supplier, -1});
    if (std::optional<Ap04Refusal> refusal = dm().posting().check(m_entry))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tap04_frm::confirm() {
    // Any false from here on stops the save before posting. The date kept below stays even when a
    // later question is refused.
    if (cashWithoutMemo(int(Ap04Line::CashPurchaseWithoutMemo)))
        return false;
    // The next document starts on this one's date.
    m_transactionDate = m_entry.date;
    // Lines from an earlier, abandoned attempt must not reach post() with this entry.
    m_taxes.clear();
    if (!TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                 dm().posting().taxWork(m_entry), message(Ap04Line::TaxMismatch),
                                 &execModal, m_taxes))
        return false;
    // The month passed in is 99 when there is no posting period. The four message lines are told
    // apart by position only, so their order matters.
    const std::optional<ledger::DateQuestion> q =
        ledger::dateQuestionOf(dm().posting().dateWarning(m_entry, dm().monthNumber()),
                               {int(Ap04Line::OutsideFiscalYear), int(Ap04Line::NotCurrentMonth),
                                int(Ap04Line::NotCurrentYear), int(Ap04Line::NotScreenMonth)});
    // No warning means the date is accepted without asking.
    return !q || confirmDate(message(Ap04Line(q->line)), q->refused, documentDate);
}

std::optional<Refusal> Tap04_frm::save() {
    // Posting can still refuse an entry that passed check(); its refusal goes through the same
    // mapping to a message and a box.
    if (std::optional<Ap04Refusal> refusal = dm().posting().post(m_entry, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

void Tap04_frm::afterSave() {
    // The number comes from the snapshot, so the message shows the trimmed, upper-case form that
    // was posted.
    showInformation(msg("ap04.posted").arg(m_entry.invoice), this);
    TDocumentEntry::afterSave();
}

} // namespace orvel::payables
