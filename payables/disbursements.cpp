/*
 * Posts a disbursement, to a supplier or not, as a journal entry, bank reconciliation items, open
 * items, an archive header with its paid invoices, and tax lines. readSettings loads the periods,
 * control accounts, banks and tax rates that the other methods compare against, so it comes before
 * them. check answers whether a disbursement could be posted; post runs the same field checks
 * again inside its transaction, posts the journal entry and hands the remaining writes to
 * writeRest. User mistakes come back as an Ap05Refusal with the field to focus. The free functions
 * build the open items and write the archive rows, one document at a time or many together.
 */
#include "payables/disbursements.h"

#include "foundation/connection.h"
#include "foundation/remotequeue.h"
#include "ledger/concil.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::payables {

int disbursementJournal(int currency) {
    return ledger::documentJournal(ledger::Journal::Disbursements, currency, false);
}

// The rows always add up to controlCredits minus controlDebits, so the supplier's open items move
// by the same amount as the payables control. Invoice payments enter with the opposite sign, and
// what they do not explain becomes one extra row. Supplier and reference are trimmed here because
// callers may pass them as typed.
QList<PayableItem> disbursementItems(const Disbursement& disbursement, Currency controlDebits,
                                     Currency controlCredits) {
    const QString supplier = disbursement.supplier.trimmed();
    const QString reference = disbursement.reference.trimmed();
    QList<PayableItem> items;
    Currency payments;
    for (const DisbursementInvoice& invoice : disbursement.invoices) {
        // An invoice without a payment leaves no row. A negative payment is kept and gives a
        // positive item.
        if (invoice.payment.isZero())
            continue;
        payments += invoice.payment;
        PayableItem item;
        item.supplier = supplier;
        item.invoice = invoice.invoice;
        item.ref = reference;
        item.date = disbursement.date;
        item.dueDate = invoice.dueDate;
        item.type = QString::fromLatin1(CapType::Payment);
        item.amount = -invoice.payment;
        item.memo = disbursement.memo;
        items << item;
    }
    // Example: control debited 100 with 80 applied to invoices gives 80 + 0 - 100 = -20, a credit
    // of 20 left on the supplier; with the -80 payment row the items total -100. With 100 applied
    // the remainder is 0 and no extra row is made.
    const Currency remainder = payments + controlCredits - controlDebits;
    if (!remainder.isZero()) {
        PayableItem item;
        item.supplier = supplier;
        // The remainder belongs to no invoice, so the disbursement's own reference stands as its
        // invoice number, and its date serves as the due date too.
        item.invoice = reference;
        item.ref = reference;
        item.date = disbursement.date;
        item.dueDate = disbursement.date;
        item.type = QString::fromLatin1(remainder > Currency() ? CapType::Debit : CapType::Credit);
        item.amount = remainder;
        item.memo = disbursement.memo;
        items << item;
    }
    return items;
}

namespace {

// The cdorihdr columns and the values of one document's row.
const QString& disbursementHeaderColumns() {
    // Built once and shared by the single and the grouped insert. The order has to stay that of
    // disbursementHeaderValues: seven fixed columns, then account, debit and credit for each line.
    // A column added here also needs its value there and a change to the 7 in both statements'
    // mark counts.
    static const QString columns = [] {
        QStringList c{QStringLiteral("Reference"), QStringLiteral("Supplier"),
                      QStringLiteral("\"date\""),  QStringLiteral("Not_to_sup"),
                      QStringLiteral("Comments"),  QStringLiteral("Stamp"),
                      QStringLiteral("\"user\"")};
        for (int i = 0; i < DisbursementLines; ++i)
            c << QStringLiteral("Account%1").arg(i + 1) << QStringLiteral("Debit%1").arg(i + 1)
              << QStringLiteral("Credit%1").arg(i + 1);
        return c.join(QLatin1String(", "));
    }();
    return columns;
}

// One row's values in the order of disbursementHeaderColumns, 7 + 3 * DisbursementLines of them
// whatever the number of lines typed; lines past DisbursementLines would be dropped, which
// checkDisbursement prevents by refusing them.
QVariantList disbursementHeaderValues(const Disbursement& disbursement, const QString& user) {
    QVariantList values{disbursement.reference,
                        disbursement.supplier,
                        disbursement.date,
                        int(disbursement.notToSupplier),
                        disbursement.memo,
                        QDate::currentDate(),
                        user};
    // Every line is kept, also one without an amount; the columns beyond hold 0.
    for (int i = 0; i < DisbursementLines; ++i) {
        const DisbursementLine line = size_t(i) < disbursement.lines.size()
                                          ? disbursement.lines[size_t(i)]
                                          : DisbursementLine();
        values << line.account << QVariant::fromValue(line.debit)
               << QVariant::fromValue(line.credit);
    }
    return values;
}

// `n` groups of `columns` marks: "(?, ?), (?, ?)".
QString valueGroups(qsizetype n, qsizetype columns) {
    // The first mark is already in the group, so the loop starts at 1 and `columns` must be at
    // least 1. valueGroups(2, 3) gives "(?, ?, ?), (?, ?, ?)".
    QString group = QStringLiteral("(?");
    for (qsizetype c = 1; c < columns; ++c)
        group += QStringLiteral(", ?");
    group += QLatin1Char(')');
    return QStringList(n, group).join(QStringLiteral(", "));
}

// The values follow the column list of insertDisbursementDetails, so the two change together. The
// supplier is a parameter of its own because writeRest passes the code as the supplier record
// spells it, not as it was typed.
QList<QVariantList> disbursementDetailRows(const Disbursement& disbursement,
                                           const QString& supplier, int headerSeq,
                                           const QList<DisbursementInvoice>& invoices) {
    QList<QVariantList> rows;
    for (const DisbursementInvoice& invoice : invoices)
        rows << QVariantList{disbursement.reference,
                             supplier,
                             disbursement.date,
                             headerSeq,
                             invoice.invoice,
                             invoice.date,
                             invoice.dueDate,
                             QVariant::fromValue(invoice.amount),
                             QVariant::fromValue(invoice.payment)};
    return rows;
}

// The callback compares the rows written with the rows sent, so a partial insert raises an error
// instead of leaving an archive short of invoices. `what` is captured by value: the check does not
// depend on the caller's string still existing when it runs.
void insertDisbursementDetails(Connection& company, const QList<QVariantList>& rows,
                               const QString& what, Writes how = Writes::Wait) {
    company.insertRowsWrite(how,
                            QStringLiteral("INSERT INTO cdoridet (Reference, Supplier, \"date\", "
                                           "Header_seq, Invoice, Invoice_date, Invoice_due_date, "
                                           "Invoice_amount, Invoice_payment)"),
                            rows, [what](int written, int carried) {
                                if (written != carried)
                                    throw Error(QStringLiteral("Database error: the paid invoices "
                                                               "of %1 were not all written.")
                                                    .arg(what));
                            });
}

} // namespace

// Returns the Seq the database gave the row, which the detail rows carry as Header_seq. As that
// number is needed at once, this function takes no Writes mode.
int writeDisbursementHeader(Connection& company, const Disbursement& disbursement,
                            const QString& user) {
    // Kept prepared: a run writes a header for every cheque or disbursement.
    return company
        .scalarPrepared(
            QStringLiteral("INSERT INTO cdorihdr (%1) VALUES %2 RETURNING Seq")
                .arg(disbursementHeaderColumns(), valueGroups(1, 7 + 3 * DisbursementLines)),
            disbursementHeaderValues(disbursement, user))
        .toInt();
}

void writeDisbursementDetails(Connection& company, const Disbursement& disbursement,
                              const QString& supplier, int headerSeq,
                              const QList<DisbursementInvoice>& invoices, Writes how) {
    insertDisbursementDetails(company,
                              disbursementDetailRows(disbursement, supplier, headerSeq, invoices),
                              disbursement.reference, how);
}

// The vectors run in parallel: suppliers[i] and details[i] belong to documents[i], so both need an
// entry for each document, an empty list where nothing was paid. The returned numbers follow the
// order of the documents.
std::vector<int> writeDisbursementArchives(Connection& company,
                                           const std::vector<Disbursement>& documents,
                                           const QStringList& suppliers,
                                           const std::vector<QList<DisbursementInvoice>>& details,
                                           const QString& user) {
    // Bounds the number of marks in one statement, which is this many times 7 + 3 *
    // DisbursementLines.
    constexpr size_t HeadersPerStatement = 32;
    std::vector<int> seqs;
    seqs.reserve(documents.size());
    for (size_t from = 0; from < documents.size(); from += HeadersPerStatement) {
        // The last group takes what is left: 70 documents go as 32, 32 and 6.
        const size_t n = std::min(HeadersPerStatement, documents.size() - from);
        QVariantList params;
        for (size_t k = 0; k < n; ++k)
            params += disbursementHeaderValues(documents[from + k], user);
        // The engines number the rows in the order they are inserted; the order in which
        // RETURNING gives them back is not promised, so they are sorted.
        QSqlQuery& q = company.queryPrepared(
            QStringLiteral("INSERT INTO cdorihdr (%1) VALUES %2 RETURNING Seq")
                .arg(disbursementHeaderColumns(),
                     valueGroups(qsizetype(n), 7 + 3 * DisbursementLines)),
            params);
        std::vector<int> written;
        while (q.next())
            written.push_back(q.value(0).toInt());
        // The query belongs to the connection, which keeps it prepared; finishing it releases its
        // result before the next group uses it.
        q.finish();
        // A missing number would shift the ones after it and attach invoices to the wrong header,
        // so the count is checked before the numbers are added.
        if (written.size() != n)
            throw Error(
                msg("common.databaseErrorStatement")
                    .arg(QStringLiteral("archive rows not written"), QStringLiteral("cdorihdr")));
        // Sorting within the group is enough, as the groups themselves are inserted in document
        // order.
        std::sort(written.begin(), written.end());
        seqs.insert(seqs.end(), written.begin(), written.end());
    }
    // The details wait until the headers are in, since each row needs its header's number; they
    // then go to one insertRowsWrite call for the whole run.
    QList<QVariantList> rows;
    for (size_t i = 0; i < documents.size(); ++i)
        rows += disbursementDetailRows(documents[i], suppliers[qsizetype(i)], seqs[i], details[i]);
    insertDisbursementDetails(company, rows, QStringLiteral("a run"));
    return seqs;
}

} // namespace orvel::payables

namespace orvel::payables {

namespace {

// A refusal with a numbered message line; `at` is the 0-based distribution line at fault, -1 when
// no single line is.
Ap05Refusal disbursementRefusal(Ap05Line line, Ap05Focus focus, int at = -1) {
    return {int(line), QString(), focus, at};
}

// A refusal with its own text; the -1 in place of a message line says that the text is to be
// shown.
Ap05Refusal disbursementTextRefusal(const QString& text, Ap05Focus focus) {
    return {-1, text, focus, -1};
}

} // namespace

DisbursementPosting::DisbursementPosting(Connection& company, RecordLocks& locks, QString user,
                                         int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language) {}

// Defined here, where JournalWriter is a complete type, as deleting it through its smart pointer
// requires.
DisbursementPosting::~DisbursementPosting() = default;

// The values are copies: a change to the control records is seen after the next call, not before.
// m_settings has to be read first, as the screen's period is worked out from it.
void DisbursementPosting::readSettings() {
    m_settings = ledger::PeriodSettings::read(m_company);
    // The screen opens on the period of the date it shows (today).
    m_period = m_settings.screenPeriod(ledger::Module::Payables, QDate::currentDate());
    const ledger::DocumentAccounts accounts =
        ledger::DocumentAccounts::read(m_company, ledger::Module::Payables);
    for (int currency = 0; currency < 5; ++currency)
        m_payables[size_t(currency)] = accounts.controlOf(currency);
    m_taxSystem = accounts.taxSystem;
    m_taxRates = readTaxRates(m_company, TaxRepTable::Purchases);
    QSqlQuery q = m_company.exec(QStringLiteral(
        "SELECT Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, Ctrl_bank_accnt4, "
        "Ctrl_bank_accnt5, Ctrl_fed_tax_accnt, Ctrl_Pro_tax_accnt FROM ctrl ORDER BY "
        "Ctrl_record_no"));
    // Cleared before the read, so that without a ctrl row the accounts are 0, which the account
    // tests treat as not set, rather than left from an earlier call.
    m_banks = {};
    m_fedTax = m_proTax = 0;
    if (q.next()) {
        for (int i = 0; i < 5; ++i)
            m_banks[size_t(i)] = q.value(i).toInt();
        m_fedTax = q.value(5).toInt();
        m_proTax = q.value(6).toInt();
    }
}

// The test for 0 matters because an unused currency may hold 0 in m_payables, and a line without
// an account would otherwise count as a payables line. isBankAccount guards the same way.
bool DisbursementPosting::isPayableAccount(int account) const {
    return account != 0 &&
           std::find(m_payables.begin(), m_payables.end(), account) != m_payables.end();
}

bool DisbursementPosting::isBankAccount(int account) const {
    return account != 0 && std::find(m_banks.begin(), m_banks.end(), account) != m_banks.end();
}

// Applies under tax system 0, where the two tax accounts are compared directly; taxWork covers the
// other systems, so for one disbursement at most one of the two has something to report. Lines
// count here even without an amount.
bool DisbursementPosting::touchesTaxAccount(const Disbursement& disbursement) const {
    if (m_taxSystem != 0)
        return false;
    for (const DisbursementLine& line : disbursement.lines)
        if (line.account != 0 && ((m_fedTax != 0 && line.account == m_fedTax) ||
                                  (m_proTax != 0 && line.account == m_proTax)))
            return true;
    return false;
}

TaxWork DisbursementPosting::taxWork(const Disbursement& disbursement) const {
    if (m_taxSystem == 0)
        return {};
    return taxWorkOf(m_taxRates, disbursement.lines, false, PurchaseTaxTypes);
}

// Made on first use and then kept, so the mode post sets with setWrites is on the same writer that
// posts the entry.
ledger::JournalWriter& DisbursementPosting::writer() {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    return *m_writer;
}

// The read is only described here and runs in readTogether, which lets checkDisbursement join it
// with the accounts' read. `found` is captured by reference and must live until then. It is reset
// first, so an unknown code leaves it empty.
KeptRead DisbursementPosting::supplierRead(const QString& code, std::optional<Supplier>& found) {
    return {
        QStringLiteral("SELECT Sup_code, Sup_name, Sup_currency FROM sup WHERE Sup_code = ?"),
        {code.trimmed()},
        [&found](QSqlQuery& q) {
            found.reset();
            if (q.next())
                found = Supplier{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
        }};
}

std::optional<DisbursementPosting::Supplier>
DisbursementPosting::findSupplier(const QString& code) {
    std::optional<Supplier> found;
    m_company.readTogether({supplierRead(code, found)});
    return found;
}

// Looks the supplier up itself; an unknown code is no error here, the journal then follows the
// bank line as for a disbursement without supplier.
int DisbursementPosting::journalOf(const Disbursement& disbursement) {
    std::optional<Supplier> supplier;
    if (!disbursement.notToSupplier)
        supplier = findSupplier(disbursement.supplier);
    return journalOf(disbursement, supplier ? &*supplier : nullptr);
}

// The supplier's currency decides; without a supplier it is the chart's currency for the first
// line on a bank account, and without such a line currency 0.
int DisbursementPosting::journalOf(const Disbursement& disbursement, const Supplier* supplier) {
    if (supplier)
        return disbursementJournal(supplier->currency);
    for (const DisbursementLine& line : disbursement.lines)
        if (isBankAccount(line.account))
            return disbursementJournal(
                m_company
                    .scalar(QStringLiteral("SELECT Glm_currency FROM glm WHERE Glm_account = ?"),
                            {line.account})
                    .toInt());
    return disbursementJournal(0);
}

// Shared by check and post. Besides the refusal it hands back the supplier, for the entry and the
// later writes, and the accounts found, which post passes on so the journal writer need not read
// them again. The first fault met is the one reported, so the order of the tests decides what the
// user sees.
std::optional<Ap05Refusal> DisbursementPosting::checkDisbursement(const Disbursement& disbursement,
                                                                  std::optional<Supplier>& supplier,
                                                                  QHash<int, bool>& known) {
    supplier.reset();
    known.clear();
    if (disbursement.reference.trimmed().isEmpty())
        return disbursementRefusal(Ap05Line::NoReference, Ap05Focus::Reference);
    // The archive header has columns for DisbursementLines lines and no more. The line reported is
    // the first one too many, whose 0-based index is DisbursementLines itself.
    if (disbursement.lines.size() > size_t(DisbursementLines))
        return Ap05Refusal{-1, msg("ap05.tooManyLines", m_language).arg(DisbursementLines),
                           Ap05Focus::Distribution, DisbursementLines};
    // The accounts of the lines (with what the journal entry's lines are checked against) and
    // the supplier, neither needing the other's answer: one round trip.
    std::vector<KeptRead> reads;
    // A line without an amount is neither read nor checked, so an account left on an empty line
    // does not refuse the disbursement.
    QList<int> accounts;
    for (const DisbursementLine& line : disbursement.lines)
        if (line.hasAmount())
            accounts << line.account;
    if (std::optional<KeptRead> read = chartAccountsRead(accounts, known))
        reads.push_back(std::move(*read));
    // Kept apart from the `supplier` result, which stays empty until the lines have passed their
    // checks.
    std::optional<Supplier> found;
    if (!disbursement.notToSupplier)
        reads.push_back(supplierRead(disbursement.supplier, found));
    m_company.readTogether(reads);
    Currency debits, credits;
    // The totals are gathered in the same pass but compared after it, so an unknown account is
    // reported before an imbalance.
    for (size_t i = 0; i < disbursement.lines.size(); ++i) {
        const DisbursementLine& line = disbursement.lines[i];
        debits += line.debit;
        credits += line.credit;
        if (line.hasAmount() && (line.account == 0 || !known.contains(line.account)))
            return disbursementRefusal(Ap05Line::UnknownAccount, Ap05Focus::Distribution, int(i));
    }
    if (debits != credits)
        return disbursementRefusal(Ap05Line::Unbalanced, Ap05Focus::Distribution);
    // Without a supplier writeRest makes no open items, so an amount on a payables account would
    // move the control with nothing in the supplier ledger to match it.
    if (disbursement.notToSupplier) {
        for (size_t i = 0; i < disbursement.lines.size(); ++i)
            if (disbursement.lines[i].hasAmount() &&
                isPayableAccount(disbursement.lines[i].account))
                return disbursementRefusal(Ap05Line::PayableNotToSupplier, Ap05Focus::Distribution,
                                           int(i));
        return std::nullopt;
    }
    // Nothing posts against a supplier that does not exist.
    supplier = std::move(found);
    if (!supplier)
        return disbursementTextRefusal(
            msg("ap05.unknownSupplier", m_language).arg(disbursement.supplier.trimmed()),
            Ap05Focus::Supplier);
    return std::nullopt;
}

// Turns a journal error into a refusal on the field to correct. A duplicate key gets the same
// message as the test in check, so the user reads the same text whether the reference was taken
// before or during posting.
std::optional<Ap05Refusal>
DisbursementPosting::journalRefusal(const ledger::JournalError& e) const {
    using Fault = ledger::JournalError::Fault;
    if (e.fault() == Fault::DuplicateKey)
        return disbursementTextRefusal(msg("ap04.referenceExists", m_language),
                                       Ap05Focus::Reference);
    const bool aboutDate = e.fault() == Fault::InvalidDate ||
                           e.fault() == Fault::DateOutsidePeriods ||
                           e.fault() == Fault::InvalidPeriod;
    return disbursementTextRefusal(e.message(), aboutDate ? Ap05Focus::Date : Ap05Focus::None);
}

// Changes the object as well as building the entry: with periodType 1 the period found becomes
// m_period, which the next call hands to periodOf. This happens from check too, not just from
// post.
ledger::JournalEntry DisbursementPosting::journalEntry(const Disbursement& disbursement,
                                                       const Supplier* supplier) {
    const int period = m_settings.periodOf(ledger::Module::Payables, disbursement.date, m_language,
                                           false, m_period);
    if (m_settings.periodType == 1)
        m_period = period;
    // The journal marks a tax payment under the Canadian system only.
    return ledger::partnerDocumentEntry(
        {.period = period,
         .journal = journalOf(disbursement, supplier),
         .reference = disbursement.reference.trimmed(),
         .date = disbursement.date,
         .type = QStringLiteral("4"),
         .memo = disbursement.memo,
         .user = m_user},
        supplier ? &supplier->name : nullptr, disbursement.lines,
        {.taxPayment = disbursement.taxPayment && m_taxSystem == 0});
}

ledger::DateWarning DisbursementPosting::dateWarning(const Disbursement& disbursement,
                                                     int monthNumber, const QDate& today) const {
    return ledger::entryDateWarning(m_settings, disbursement.date, monthNumber, today);
}

// Writes nothing to the database. The answer holds for the moment it was asked, which is why post
// does not rely on it and checks again.
std::optional<Ap05Refusal> DisbursementPosting::check(const Disbursement& disbursement) {
    std::optional<Supplier> supplier;
    QHash<int, bool> accounts;
    if (std::optional<Ap05Refusal> refusal = checkDisbursement(disbursement, supplier, accounts))
        return refusal;
    // Building the entry is inside the try along with the checks, so a JournalError raised while
    // finding the period also becomes a refusal.
    try {
        const ledger::JournalEntry entry =
            journalEntry(disbursement, supplier ? &*supplier : nullptr);
        if (writer().exists(entry.key()))
            return disbursementTextRefusal(msg("ap04.referenceExists", m_language),
                                           Ap05Focus::Reference);
        // A disbursement that only applies credits to invoices moves no account.
        if (!entry.lines.empty())
            writer().check(entry);
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

// The order matters: the tax lines are confirmed and the item writer prepared first, then the
// transaction opens, the checks are repeated and the writes follow. Refusals found before the
// writes return without reaching the commit.
std::optional<Ap05Refusal> DisbursementPosting::post(const Disbursement& typed,
                                                     const std::vector<TaxWorkRow>& taxRows) {
    // Works on a trimmed copy, so the journal, open items, bank items, archive and tax lines carry
    // the same spelling of the reference.
    Disbursement disbursement = typed;
    disbursement.reference = disbursement.reference.trimmed();
    disbursement.supplier = disbursement.supplier.trimmed();

    // The net amounts of the tax dialog must add up to the amount it expected.
    const std::optional<std::vector<TaxWorkRow>> taxes =
        confirmedTaxLines(taxWork(disbursement), taxRows);
    if (!taxes)
        return disbursementRefusal(Ap05Line::TaxMismatch, Ap05Focus::None);

    PayableItemWriter items(m_company, m_locks, m_user, m_language);
    // Called before the transaction opens, so time spent here against the lock timeout does not
    // keep it open. Without a supplier an empty code is passed.
    items.prepare(disbursement.notToSupplier ? QString() : disbursement.supplier, m_lockTimeout);

    // The writes whose answers no decision reads go without waiting (execDeferred), in a
    // transaction of the disbursement's own: no QSqlQuery of the driver lives across them here.
    const Writes how = m_company.writesOfNewTransaction();
    // The item writer, the journal writer, the transaction and, in writeRest, the bank items and
    // details share one mode; a writer added to this path needs it too.
    items.setWrites(how);
    writer().setWrites(how);
    Transaction transaction(m_company, how);
    std::optional<Supplier> supplier;
    QHash<int, bool> accounts;
    // Another session may have removed the supplier or an account since the screen's check, so
    // they are read again here.
    if (std::optional<Ap05Refusal> refusal = checkDisbursement(disbursement, supplier, accounts))
        return refusal;
    // A journal key taken refuses the disbursement: deferred, the refusal comes with a later
    // answer, at the latest the commit's, and the transaction has then rolled back. The entry's
    // lines are checked against the accounts the checks read (its reference is not read: the
    // header's insert refuses a taken key).
    try {
        // A disbursement that only applies credits to invoices posts its open items and no
        // journal entry.
        ledger::JournalEntry entry = journalEntry(disbursement, supplier ? &*supplier : nullptr);
        if (!entry.lines.empty())
            writer().postUnderFreeReference(std::move(entry), {}, {accounts, false});
        // Inside the try with the commit because a deferred refusal of the journal key can surface
        // at a later statement or at the commit; outside it the user would get an error instead of
        // the message about the reference.
        writeRest(disbursement, supplier, *taxes, items, how);
        transaction.commit();
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

// Writes what goes with the journal entry, inside post's transaction. It relies on the checks
// having passed and does not repeat them. Without a supplier it writes the bank items, the header
// and the tax lines.
void DisbursementPosting::writeRest(const Disbursement& disbursement,
                                    const std::optional<Supplier>& supplier,
                                    const std::vector<TaxWorkRow>& taxes, PayableItemWriter& items,
                                    Writes how) {
    ledger::BankReconciliationItems bank(m_company);
    bank.setWrites(how);
    Currency controlDebits, controlCredits;
    for (const DisbursementLine& line : disbursement.lines) {
        if (line.account == 0 || !line.hasAmount())
            continue;
        // The amount is signed as debit minus credit: a bank line credited 100 is recorded as
        // -100.
        if (isBankAccount(line.account))
            bank.addDisbursement(line.account, disbursement.reference, disbursement.date,
                                 line.debit - line.credit, supplier ? supplier->code : QString(),
                                 supplier ? supplier->name : QString(), disbursement.memo);
        // Tested apart from the bank, not as an alternative to it, so an account set up as both
        // would count in both places.
        if (isPayableAccount(line.account)) {
            controlDebits += line.debit;
            controlCredits += line.credit;
        }
    }
    // Written before the details, which need its number.
    const int headerSeq = writeDisbursementHeader(m_company, disbursement, m_user);

    if (supplier) {
        const QList<PayableItem> rows =
            disbursementItems(disbursement, controlDebits, controlCredits);
        if (!rows.isEmpty())
            items.post(rows);
        // The archive lists invoices with a payment above 0, while the open items take the
        // negative ones too: payments of 50, 0 and -10 give items for 50 and -10 but one detail
        // row, for 50.
        QList<DisbursementInvoice> paid;
        for (const DisbursementInvoice& invoice : disbursement.invoices)
            if (invoice.payment > Currency())
                paid << invoice;
        writeDisbursementDetails(m_company, disbursement, supplier->code, headerSeq, paid, how);
        m_company.execWrite(
            how, QStringLiteral("UPDATE sup SET Sup_date_last_pmt = ? WHERE Sup_code = ?"),
            {disbursement.date, supplier->code});
        // Reached when the payments and the control amounts leave no open item to post; the
        // supplier's row was still updated just above, so the change is logged here.
        if (rows.isEmpty())
            LogRemoteChange(m_company, QStringLiteral("sup"), supplier->code, RemoteChanged, how);
    }
    // A disbursement marked as a tax payment posts no tax lines, whatever rows were confirmed.
    if (!disbursement.taxPayment)
        postTaxLines(m_company, TaxRepTable::Purchases, m_taxRates, taxes, PurchaseTaxTypes,
                     disbursement.date, disbursement.reference);
}

} // namespace orvel::payables
