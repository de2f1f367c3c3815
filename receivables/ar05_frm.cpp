/*
 * Runs the entry screen for receivable transactions: the shared base screen gets its captions and
 * rules from here, and the data module does the look-ups, checks and posting. Leaving the client
 * box loads the client's terms, and leaving the invoice box checks the number at once. A save goes
 * through check(), confirm() and save() in that order: the first stores the typed transaction in
 * m_entry, the second fills m_taxes, and the third posts both.
 */
#include "receivables/ar05_frm.h"

#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "receivables/openitems.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace orvel::receivables {

namespace {

// The `.type` values of debitRefused and creditRefused are positions in typeTexts and typeCodes
// counted from 0, not the stored type codes: 2 is the credit note and 1 the debit note. Reordering
// those two lists means changing these values too.
DocumentEntryParts salesParts() {
    return {.partnerCaption = "Client",
            .dueDateCaption = "Due date",
            .referenceCaption = "Reference Debit /Credit",
            .memoCaption = {.name = "Label7", .text = "Comments"},
            .names = {.partnerBox = "Edit1",
                      .partnerList = "SpeedButton1",
                      .dueDate = "DueDate",
                      .memo = "Memo1",
                      .totalDebit = "TotalDebit",
                      .totalCredit = "TotalCredit",
                      .mail = "EmailBtn"},
            .partnerListHint = "Client list",
            .cashText = "Direct/cash sale",
            .typeTexts = {"Sale", "Debit", "Credit", "Adjustment"},
            .typeCodes = {CarType::Invoice, CarType::DebitNote, CarType::CreditNote,
                          CarType::Adjustment},
            .addressRows = {{"CliName"}, {"CliAdr1"}, {"CliAdr2"}, {"CliCity"}},
            .rows = Ar05Lines,
            .shownRows = Ar05ShownLines,
            .periodColumn = 3,
            // A credit note never debits the receivables, a debit note never credits them.
            .debitRefused = {.type = 2, .line = int(Ar05Line::CreditNoteDebit)},
            .creditRefused = {.type = 1, .line = int(Ar05Line::DebitNoteCredit)},
            .unknownAccountLine = int(Ar05Line::UnknownAccount),
            .noReferenceLine = int(Ar05Line::NoReference),
            .inactiveAccountText = "ar01.accountInactive"};
}

} // namespace

Tar05_frm::Tar05_frm(QWidget* parent)
    : Tar05_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The session, user and language are handed over once, at construction. The data module is not
// open yet at this point; activated() opens it.
Tar05_frm::Tar05_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("ar05"),
                     std::make_unique<Tar05_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     salesParts(), EntryButtons{}, parent) {
    setWindowTitle(QStringLiteral("Sales and adjustments current period is "));
    setPartnerPick([this](auto preset) {
        return pickCode(PickKind::Client, {.owner = this, .preset = preset, .hideAdd = false});
    });
    connect(partnerCode, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tar05_frm::ClientExit));
    layOut();
    InitDatePickers(this);
}

// The open comes first because the period type, the period list and the valid date range all come
// from the settings it reads.
void Tar05_frm::activated() {
    dm().open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    m_activation = QDateTime::currentDateTime();
    showPeriodChoice(dm().settings().periodType == 0, dm().firstValidDate(), dm().lastValidDate(),
                     dm().settings().periods);
}

QString Tar05_frm::periodCaptionText() {
    return ledger::postingPeriodCaption(dm().connection(), false, dm().postingPeriod(),
                                        {message(Ar05Line::PeriodCaption), QString(),
                                         message(Ar05Line::PeriodZero), QStringLiteral(": ")});
}

// An inactive account is still returned, with its flag set; only a number that is not found gives
// nothing.
std::optional<DistributionGrid::Account> Tar05_frm::account(int number) {
    const std::optional<ledger::AccountInfo> info = dm().account(number);
    if (!info)
        return std::nullopt;
    return DistributionGrid::Account{info->description, info->inactive};
}

std::vector<int> Tar05_frm::defaultAccounts(int currency) {
    const std::array<int, Ar05Lines> accounts = dm().defaultAccounts(currency);
    return {accounts.begin(), accounts.end()};
}

// With no client loaded, the term is 0 days.
QDate Tar05_frm::dueDateFrom(const QDate& base) const {
    return dueDate(base, partner() ? partner()->dueDays : 0);
}

bool Tar05_frm::mayLeavePartner() const {
    return !partnerCode->text().trimmed().isEmpty();
}

void Tar05_frm::ClientExit() {
    if (m_filling || partnerCode->text().trimmed().isEmpty())
        return;
    // Qt sends editingFinished on Enter and again when the box loses focus, so a client that is
    // already loaded must not be started a second time.
    if (partner() && partner()->code == partnerCode->text().trimmed())
        return;
    const std::optional<SaleClient> client = dm().findClient(partnerCode->text());
    if (!client)
        return;
    // A client that is both on hold and inactive gets the credit hold message. Clearing the box
    // makes the next exit stop at the empty-text test instead of refusing the same client again.
    if (client->creditHold || client->inactive) {
        showInformation(
            client->creditHold ? message(Ar05Line::CreditHold) : msg("ar01.clientInactive"), this);
        partnerCode->clear();
        partnerCode->setFocus();
        return;
    }
    // The four address texts fill the four addressRows of salesParts() in order; the last joins
    // city and province, so "Laval" and "QC" show as "Laval, QC".
    startPartner({client->code,
                  {client->name, client->address1, client->address2,
                   QStringList{client->city, client->province}.join(QStringLiteral(", "))},
                  client->currency,
                  client->dueDays,
                  client->accounts,
                  client->email});
}

void Tar05_frm::InvoiceNumExit() {
    // An empty box never holds the user here: Save says it.
    if (typedInvoice().isEmpty())
        return;
    // The whole entry is built because the check depends on the type and the client as well as the
    // number.
    SaleEntry e = entry();
    QDate invoiceDate;
    if (std::optional<Ar05Line> line = dm().checkInvoice(e, &invoiceDate)) {
        showInformation(message(*line), this);
        invoiceNumber->lineEdit()->selectAll();
        invoiceNumber->setFocus();
        return;
    }
    // Only a debit or credit note yields a date, that of the invoice it refers to; otherwise
    // m_invoiceDate keeps its value.
    if (invoiceDate.isValid())
        m_invoiceDate = invoiceDate;
}

SaleEntry Tar05_frm::entry() const {
    SaleEntry e;
    e.cashSale = cashDocument->isChecked();
    e.client = partnerCode->text().trimmed();
    e.type = typeCode();
    e.date = documentDate->date();
    e.dueDate = documentDueDate->date();
    // Upper case here means a number typed as "a12" is checked and posted as "A12".
    e.invoice = invoiceNumber->currentText().trimmed().toUpper();
    e.reference = reference->text().trimmed();
    e.memo = comments->toPlainText();
    // The grid must not hold more than the Ar05Lines rows given in salesParts(), since the copy
    // does not test the size of the array.
    std::copy(lines->rows().begin(), lines->rows().end(), e.lines.begin());
    return e;
}

Refusal Tar05_frm::refusalOf(const Ar05Refusal& refusal) {
    // By Ar05Focus: none, client, invoice, reference, date, memo, account.
    QWidget* const at[] = {nullptr,      partnerCode, invoiceNumber, reference,
                           documentDate, comments,    lines};
    return this->refusal(refusal.messageLine, refusal.text, at[int(refusal.focus)], refusal.line);
}

std::optional<Refusal> Tar05_frm::check() {
    // confirm() and save() work on this copy, so what is posted is what was checked, not a fresh
    // reading of the boxes.
    m_entry = entry();
    if (std::optional<Ar05Refusal> refusal = dm().check(m_entry))
        return refusalOf(*refusal);
    return std::nullopt;
}

bool Tar05_frm::confirm() {
    const SaleEntry& e = m_entry;
    if (cashWithoutMemo(int(Ar05Line::CashSaleWithoutMemo)))
        return false;
    // The message lines go by position, with the month before the year: 23, 25, 24, 26, which is
    // not the numeric order of the enum.
    const std::optional<ledger::DateQuestion> q = ledger::dateQuestionOf(
        dm().dateWarning(e), {int(Ar05Line::OutsideFiscalYear), int(Ar05Line::NotCurrentMonth),
                              int(Ar05Line::NotCurrentYear), int(Ar05Line::NotScreenMonth)});
    if (q && !confirmDate(message(Ar05Line(q->line)), q->refused, documentDate))
        return false;
    // Drops the rows of an earlier save that was broken off, so they cannot be posted with this
    // one.
    m_taxes.clear();
    return TaxLinesDialog::confirm(MainLink.language, this, dm().connection(), dm().vat(),
                                   dm().taxWork(e), message(Ar05Line::TaxMismatch), &execModal,
                                   m_taxes);
}

// post() repeats the checks inside its transaction, because another session may have taken the
// invoice number while the questions were open. A refusal comes back like one from check(); other
// failures propagate to the caller.
std::optional<Refusal> Tar05_frm::save() {
    if (std::optional<Ar05Refusal> refusal = dm().post(m_entry, m_taxes))
        return refusalOf(*refusal);
    return std::nullopt;
}

} // namespace orvel::receivables
