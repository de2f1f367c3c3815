/*
 * Checks a receivables document, either a sale, a note or an adjustment, and posts it to the
 * journal, the open items, the client's totals, the tax lines and the document table in one
 * transaction. The reads that the decisions need are gathered into a SaleReads by checkEntry,
 * which both check() and post() run: the first as a dry run, the second again under the lock of
 * the sale number. Settings, control accounts and tax rates come from readSettings(), which has to
 * run before the checks and the posting. The current period is shared state: periodOfEntry can
 * move it, and monthNumber and dateWarning then answer for the new one.
 */
#include "receivables/ar05_dm.h"

#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"

#include <QSet>
#include <QSqlQuery>

namespace orvel::receivables {

namespace {

// The class of the transaction lock that keeps two postings of one sale number apart.
constexpr int SaleNumberLockClass = 0x4F524135;

// Refuses with a numbered message line and leaves the text empty. atLine is the zero-based entry
// line at fault, or -1 when the refusal concerns the whole document.
Ar05Refusal lineRefusal(Ar05Line line, Ar05Focus focus, int atLine = -1) {
    return {int(line), QString(), focus, atLine};
}

// Refuses with a ready text. The line number -1 tells the receiver that the message is in the
// text.
Ar05Refusal textRefusal(const QString& text, Ar05Focus focus) {
    return {-1, text, focus, -1};
}

} // namespace

// No settings are read here, so the module answers from default values until readSettings() has
// run.
Tar05_dm::Tar05_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : DocumentDataModule(companyConnection, session, parent), m_locks(locks),
      m_user(std::move(user)), m_language(language) {}

// The period settings come first because the opening period is derived from them. Accounts and
// rates are kept as copies: a change made to them in the database shows here after the next call.
void Tar05_dm::readSettings() {
    m_settings = ledger::PeriodSettings::read(m_connection);
    // The screen opens on the period of the date it shows (today).
    m_period = m_settings.screenPeriod(ledger::Module::Receivables, QDate::currentDate());
    m_accounts = ledger::DocumentAccounts::read(m_connection, ledger::Module::Receivables);
    m_taxRates = readTaxRates(m_connection, TaxRepTable::Sales);
}

// Gives 99 when there is no month to name: periods not in use, no current period, no row for it,
// or a null month.
int Tar05_dm::monthNumber() {
    if (m_settings.arPeriod == 0 || m_period == 0)
        return 99;
    const QVariant month = m_connection.scalar(
        QStringLiteral("SELECT MonthNum FROM Periods WHERE Period_no = ?"), {m_period});
    return month.isValid() && !month.isNull() ? month.toInt() : 99;
}

QDate Tar05_dm::firstValidDate() const {
    return m_settings.firstEntryDate();
}

QDate Tar05_dm::lastValidDate() const {
    return m_settings.lastEntryDate();
}

bool Tar05_dm::inValidRange(const QDate& date) const {
    return m_settings.acceptsEntryDate(date);
}

namespace {

// The client's columns as the screen shows them and the posting uses them.
QString clientSelect(const char* where) {
    // clientOf reads these columns by position, so a column added or moved here must be matched
    // there. The condition is appended as it stands and carries its values as placeholders.
    return QStringLiteral(
               "SELECT Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_prov, Cli_email, "
               "Cli_salesrep, Cli_currency, Cli_du_days, Cli_credit_hold, Cli_Inactive, "
               "Cli_accnt1, Cli_accnt2, Cli_accnt3 FROM cli WHERE ") +
           QLatin1String(where);
}

// Expects the column order of clientSelect: 0 to 5 are the code, name and address, 6 to 11 the
// single fields, 12 to 14 the three accounts.
SaleClient clientOf(const QSqlQuery& q) {
    SaleClient c;
    readColumns(q, 0, c.code, c.name, c.address1, c.address2, c.city, c.province);
    c.email = q.value(6).toString().trimmed();
    c.salesrep = q.value(7).toString();
    c.currency = q.value(8).toInt();
    c.dueDays = q.value(9).toInt();
    c.creditHold = q.value(10).toBool();
    c.inactive = q.value(11).toBool();
    // A null account column becomes 0, as toInt() gives 0 for a null value.
    for (int i = 0; i < 3; ++i)
        c.accounts[size_t(i)] = q.value(12 + i).toInt();
    return c;
}

} // namespace

// Tries the text as a client code first and as an alpha key second, so a code wins over another
// client's equal key. Blank text finds nobody and costs no query.
std::optional<SaleClient> Tar05_dm::findClient(const QString& codeOrAlphaKey) {
    const QString text = codeOrAlphaKey.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Kept prepared: every sale reads its client.
    std::optional<SaleClient> c;
    if (!m_connection.readPrepared(clientSelect("Cli_code = ?"), {text},
                                   [&c](const QSqlQuery& q) { c = clientOf(q); }))
        return clientByAlphaKey(text);
    return c;
}

// Clients can share an alpha key; the order by code keeps the choice among them the same from one
// call to the next.
std::optional<SaleClient> Tar05_dm::clientByAlphaKey(const QString& text) {
    std::optional<SaleClient> c;
    if (!text.isEmpty())
        m_connection.readPrepared(clientSelect("Cli_AphaKey = ? ORDER BY Cli_code"), {text},
                                  [&c](const QSqlQuery& q) { c = clientOf(q); });
    return c;
}

int Tar05_dm::receivableAccount(int currency) const {
    return m_accounts.controlOf(currency);
}

bool Tar05_dm::isReceivableAccount(int account) const {
    return m_accounts.isControl(account);
}

std::array<int, Ar05Lines> Tar05_dm::defaultAccounts(int currency) const {
    return m_accounts.defaultRows<Ar05Lines>(currency);
}

// The currency and the cash flag together select the journal. Without a client the caller passes
// currency 0.
int Tar05_dm::journalOf(const SaleEntry& entry, int clientCurrency) const {
    return ledger::documentJournal(ledger::Journal::Sales, clientCurrency, entry.cashSale);
}

std::optional<ledger::AccountInfo> Tar05_dm::account(int number) {
    return ledger::lookUpAccount(m_connection, number);
}

QStringList Tar05_dm::invoicesOf(const QString& client) {
    return invoicesOfClient(m_connection, client);
}

// Only builds the query; the caller runs it, alone or together with others. Its handler writes
// into reads through a reference, so reads must still exist when the query runs.
std::optional<KeptRead> Tar05_dm::invoiceRead(const SaleEntry& entry, SaleReads& reads) {
    const QString invoice = entry.invoice.trimmed().toUpper();
    if (entry.isSale()) {
        // Taken when any client has an invoice of exactly this number, open or in history.
        // Kept prepared, both tables in one statement: every sale looks its number up.
        return KeptRead{
            QStringLiteral("SELECT Car_invoice FROM car WHERE Car_invoice = ? AND Car_type = '1' "
                           "UNION ALL "
                           "SELECT Car_invoice FROM carh WHERE Car_invoice = ? AND Car_type = '1'"),
            {invoice, invoice}, [&reads, invoice](QSqlQuery& q) {
                // The number is compared again here because a database may match text loosely. For
                // a typed "ab12" the search is for "AB12", and a stored "ab12" that the database
                // returns does not count as taken.
                while (!reads.invoiceTaken && q.next())
                    reads.invoiceTaken = q.value(0).toString() == invoice;
            }};
    }
    // An adjustment is tied to no invoice, so there is nothing to look up and invoiceRefusal
    // accepts it.
    if (entry.type == QLatin1String(CarType::Adjustment))
        return std::nullopt;
    // A note refers to an open invoice of this very client with exactly this number.
    const QString client = entry.client.trimmed();
    return KeptRead{
        QStringLiteral("SELECT Car_invoice, Car_client, Car_date FROM car WHERE Car_client = ? "
                       "AND Car_invoice = ? AND Car_type = '1' ORDER BY Car_seq"),
        {client, invoice}, [&reads, invoice, client](QSqlQuery& q) {
            // The first matching row in Car_seq order gives the date. The invoice number must
            // match exactly, while the client code may differ in case.
            while (!reads.noteInvoiceDate && q.next())
                if (q.value(0).toString() == invoice &&
                    q.value(1).toString().compare(client, Qt::CaseInsensitive) == 0)
                    reads.noteInvoiceDate = dateOf(q.value(2));
        }};
}

// Decides from reads alone, without touching the database, so the query of invoiceRead must have
// run before. invoiceDate is written just for an accepted note; in the other cases the caller's
// value stays as it was.
std::optional<Ar05Line> Tar05_dm::invoiceRefusal(const SaleEntry& entry, const SaleReads& reads,
                                                 QDate* invoiceDate) const {
    if (entry.isSale())
        return reads.invoiceTaken ? std::optional(Ar05Line::InvoiceTaken) : std::nullopt;
    if (entry.type == QLatin1String(CarType::Adjustment))
        return std::nullopt;
    if (!reads.noteInvoiceDate)
        return Ar05Line::NotAnInvoiceOfClient;
    if (invoiceDate)
        *invoiceDate = *reads.noteInvoiceDate;
    return std::nullopt;
}

// Checks the number alone, with at most one query. For an adjustment no query runs.
std::optional<Ar05Line> Tar05_dm::checkInvoice(const SaleEntry& entry, QDate* invoiceDate) {
    SaleReads reads;
    if (std::optional<KeptRead> read = invoiceRead(entry, reads))
        m_connection.readTogether({*read});
    return invoiceRefusal(entry, reads, invoiceDate);
}

// Stops at the first line that fails and returns its index, so the screen can go to it. The
// accounts in reads must already be filled.
std::optional<Ar05Refusal> Tar05_dm::checkLines(const SaleEntry& entry,
                                                const SaleReads& reads) const {
    for (int i = 0; i < Ar05Lines; ++i) {
        const SaleLine& line = entry.lines[size_t(i)];
        // A line without an amount is skipped whatever account it names, which is why checkEntry
        // does not read such accounts either.
        if (!line.hasAmount())
            continue;
        // A cash sale has no client, so writeRest would post no open item to go with an amount on
        // a receivable control account.
        if (entry.cashSale && isReceivableAccount(line.account))
            return lineRefusal(Ar05Line::CashSaleReceivable, Ar05Focus::Account, i);
        if (!reads.accounts.contains(line.account))
            return lineRefusal(Ar05Line::UnknownAccount, Ar05Focus::Account, i);
        // On a control account a credit note may only credit and a debit note only debit. A credit
        // note with 115.00 in debit there is refused; the same debit on another known account
        // passes.
        if (isReceivableAccount(line.account)) {
            if (entry.type == QLatin1String(CarType::CreditNote) && line.debit > Currency())
                return lineRefusal(Ar05Line::CreditNoteDebit, Ar05Focus::Account, i);
            if (entry.type == QLatin1String(CarType::DebitNote) && line.credit > Currency())
                return lineRefusal(Ar05Line::DebitNoteCredit, Ar05Focus::Account, i);
        }
    }
    return std::nullopt;
}

// Tests that need no database come first, so an incomplete or unbalanced entry costs no round
// trip. On success reads holds the client, accounts and invoice found, which the caller goes on
// using.
std::optional<Ar05Refusal> Tar05_dm::checkEntry(const SaleEntry& entry, SaleReads& reads) {
    reads = {};
    if (entry.invoice.trimmed().isEmpty())
        return lineRefusal(Ar05Line::NoInvoice, Ar05Focus::Invoice);
    // Totals cover the whole entry: 115.00 in debit against 100.00 and 15.00 in credit balances,
    // while 115.00 against 100.00 is refused.
    Currency debit, credit;
    for (const SaleLine& line : entry.lines) {
        debit += line.debit;
        credit += line.credit;
    }
    if (debit != credit)
        return lineRefusal(Ar05Line::Unbalanced, Ar05Focus::None);
    if (!entry.isSale() && entry.reference.trimmed().isEmpty())
        return lineRefusal(Ar05Line::NoReference, Ar05Focus::Reference);
    // The client by its code, the accounts of the lines (with what the journal entry's lines
    // are checked against) and the invoice, none needing the others' answer: one round trip.
    const QString client = entry.client.trimmed();
    // The handlers collected here fill reads, so no decision on the client, accounts or invoice
    // may come before readTogether has run.
    std::vector<KeptRead> checks;
    // A blank client on a credit sale adds no read. The alpha key lookup then finds nothing as
    // well, and the entry is refused as having an unknown client.
    if (!entry.cashSale && !client.isEmpty())
        checks.push_back({clientSelect("Cli_code = ?"), {client},
                          [&reads](QSqlQuery& q) {
                              if (q.next())
                                  reads.client = clientOf(q);
                          }});
    QList<int> accounts;
    for (const SaleLine& line : entry.lines)
        if (line.hasAmount())
            accounts << line.account;
    if (std::optional<KeptRead> read = chartAccountsRead(accounts, reads.accounts))
        checks.push_back(std::move(*read));
    if (std::optional<KeptRead> read = invoiceRead(entry, reads))
        checks.push_back(std::move(*read));
    m_connection.readTogether(checks);
    if (!entry.cashSale) {
        if (!reads.client)
            reads.client = clientByAlphaKey(client);
        const std::optional<SaleClient>& found = reads.client;
        // The entry must carry the client's code itself, in either case. If "SMI" is the alpha key
        // of client "C100", the client is found but its code differs, and the entry is refused.
        if (!found || found->code.compare(client, Qt::CaseInsensitive) != 0)
            return textRefusal(msg("receivables.unknownClient", m_language).arg(entry.client),
                               Ar05Focus::Client);
        if (found->creditHold)
            return lineRefusal(Ar05Line::CreditHold, Ar05Focus::Client);
        if (found->inactive)
            return textRefusal(msg("ar01.clientInactive", m_language), Ar05Focus::Client);
    } else {
        reads.client.reset();
    }
    // Lines are judged before the invoice number, so an entry with both faults reports the line
    // first.
    if (std::optional<Ar05Refusal> refusal = checkLines(entry, reads))
        return refusal;
    if (std::optional<Ar05Line> line = invoiceRefusal(entry, reads, nullptr))
        return lineRefusal(*line, Ar05Focus::Invoice);
    return std::nullopt;
}

// The invoice number is the reference of the journal entry, so a duplicate key is shown as a fault
// of the invoice field. Faults of date or period lead to the date field, and others to no field.
std::optional<Ar05Refusal> Tar05_dm::journalRefusal(const ledger::JournalError& e) const {
    using Fault = ledger::JournalError::Fault;
    if (e.fault() == Fault::DuplicateKey)
        return textRefusal(msg("ar05.referenceExists", m_language), Ar05Focus::Invoice);
    const bool aboutDate = e.fault() == Fault::InvalidDate ||
                           e.fault() == Fault::DateOutsidePeriods ||
                           e.fault() == Fault::InvalidPeriod;
    return textRefusal(e.message(), aboutDate ? Ar05Focus::Date : Ar05Focus::None);
}

// Writes nothing and holds no lock, so another posting may overtake its answer; post() therefore
// repeats the checks inside its transaction.
std::optional<Ar05Refusal> Tar05_dm::check(const SaleEntry& entry) {
    SaleReads reads;
    if (std::optional<Ar05Refusal> refusal = checkEntry(entry, reads))
        return refusal;
    const std::optional<SaleClient>& client = reads.client;
    // The period is worked out inside the try as well, so a JournalError raised there also becomes
    // a refusal.
    try {
        const ledger::JournalEntry journal =
            journalEntry(entry, client ? &*client : nullptr, periodOfEntry(entry));
        if (writer().exists(journal.key()))
            return textRefusal(msg("ar05.referenceExists", m_language), Ar05Focus::Invoice);
        writer().check(journal);
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

// Created on first use and then shared by check() and post().
ledger::JournalWriter& Tar05_dm::writer() {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_connection, m_language);
    return *m_writer;
}

ledger::DateWarning Tar05_dm::dateWarning(const SaleEntry& entry, const QDate& today) {
    return ledger::entryDateWarning(m_settings, entry.date, monthNumber(), today);
}

// With period type 1 the entry's date decides the current period, so this call changes m_period
// even when it comes from check(). With other types m_period stays as it is.
int Tar05_dm::periodOfEntry(const SaleEntry& entry) {
    const int period =
        m_settings.periodOf(ledger::Module::Receivables, entry.date, m_language, false, m_period);
    if (m_settings.periodType == 1)
        m_period = period;
    return period;
}

// Tax systems other than 1 and 2 give empty work. Credit notes are flagged to the calculation.
TaxWork Tar05_dm::taxWork(const SaleEntry& entry) const {
    if (m_accounts.taxSystem != 1 && m_accounts.taxSystem != 2)
        return {};
    return taxWorkOf(m_taxRates, entry.lines, entry.type == QLatin1String(CarType::CreditNote),
                     SalesTaxTypes);
}

// The number is trimmed and put in upper case as in invoiceRead, so the journal key and the lookup
// agree on the spelling. A cash sale passes no client name.
ledger::JournalEntry Tar05_dm::journalEntry(const SaleEntry& entry, const SaleClient* client,
                                            int period) const {
    return ledger::partnerDocumentEntry({.period = period,
                                         .journal = journalOf(entry, client ? client->currency : 0),
                                         .reference = entry.invoice.trimmed().toUpper(),
                                         .date = entry.date,
                                         .type = QStringLiteral("1"),
                                         .memo = entry.memo,
                                         .user = m_user},
                                        entry.cashSale || !client ? nullptr : &client->name,
                                        entry.lines);
}

// The lock key is the class plus a hash of the number. The mask clears the top bit so the value
// fits a non-negative int: 0x9A000001 becomes 0x1A000001. Two numbers with the same hash merely
// wait for each other. A dialect without a lock statement skips this.
void Tar05_dm::serializeInvoice(const QString& invoice, Writes how) {
    // Deferred, the lock is still taken before the reads that follow it: they go after it in
    // the same round trip.
    const QString serialize = m_connection.dialect().transactionLock();
    if (!serialize.isEmpty())
        m_connection.execWrite(
            how, serialize,
            {SaleNumberLockClass, static_cast<int>(qHash(invoice.toUpper()) & 0x7fffffff)});
}

// Returns nothing once the commit has gone through, otherwise the reason for the refusal. The tax
// rows are compared before the transaction opens, so a mismatch takes no lock.
std::optional<Ar05Refusal> Tar05_dm::post(const SaleEntry& typed,
                                          const std::vector<TaxWorkRow>& taxRows) {
    // Works on a normalised copy, so the lock, the checks and the stored rows all use the same
    // spelling of the number and client.
    SaleEntry entry = typed;
    entry.invoice = entry.invoice.trimmed().toUpper();
    entry.client = entry.cashSale ? QString() : entry.client.trimmed();

    // The net amounts of the tax dialog must add up to what it expected.
    const std::optional<std::vector<TaxWorkRow>> taxes = confirmedTaxLines(taxWork(entry), taxRows);
    if (!taxes)
        return lineRefusal(Ar05Line::TaxMismatch, Ar05Focus::None);

    // Declared before the transaction, so it is destroyed after it and outlives it on each way
    // out.
    OpenItemWriter items(m_connection, m_locks, m_user, m_language);
    items.prepare(entry.client); // a cash sale names no client

    // The writes whose answers no decision reads go without waiting (execDeferred), in a
    // transaction of the sale's own: no QSqlQuery of the driver lives across them here.
    const Writes how = m_connection.writesOfNewTransaction();
    // Both writers must use the same mode as the transaction, or their statements would not follow
    // its way of writing.
    items.setWrites(how);
    writer().setWrites(how);
    Transaction transaction(m_connection, how);
    // Every check runs where no other posting can change what it read before the commit: the
    // sale number under a lock of the number (SQLite's write transaction excludes the others).
    serializeInvoice(entry.invoice, how);
    SaleReads reads;
    if (std::optional<Ar05Refusal> refusal = checkEntry(entry, reads))
        return refusal;
    const std::optional<SaleClient>& client = reads.client;
    // A sale keeps the typed due date, an adjustment takes its own date, and a note takes the date
    // that invoiceRefusal hands out. That call cannot refuse here, as checkEntry has just accepted
    // the same reads.
    QDate dueDate = entry.dueDate;
    if (entry.type == QLatin1String(CarType::Adjustment)) {
        dueDate = entry.date;
    } else if (!entry.isSale()) {
        // The note is due with the invoice it refers to.
        invoiceRefusal(entry, reads, &dueDate);
    }

    // A journal key taken refuses the sale: deferred, the refusal comes with a later answer, at
    // the latest the commit's, and the transaction has then rolled back. The entry's lines are
    // checked against the accounts the checks read (its reference is not read: the header's
    // insert refuses a taken key).
    try {
        const ledger::JournalWriter::NewEntryReads accounts{reads.accounts, false};
        writer().postUnderFreeReference(
            journalEntry(entry, client ? &*client : nullptr, periodOfEntry(entry)), {}, accounts);
        // Stays in the try together with the commit, because a taken journal key may be reported
        // by one of these later statements.
        writeRest(entry, client, dueDate, *taxes, items, how);
        transaction.commit();
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

void Tar05_dm::writeRest(const SaleEntry& entry, const std::optional<SaleClient>& client,
                         const QDate& dueDate, const std::vector<TaxWorkRow>& taxes,
                         OpenItemWriter& items, Writes how) {
    // A cash sale has no client and skips the open item and the client's totals, but its tax lines
    // and document are still written.
    if (client) {
        // The receivable amount is the net of every line on a receivable control account.
        bool receivable = false;
        Currency amount;
        for (const SaleLine& line : entry.lines)
            if (line.hasAmount() && isReceivableAccount(line.account)) {
                // Kept apart from the amount because a net of zero still counts: 100.00 in debit
                // and 100.00 in credit on control accounts post an open item of 0.
                receivable = true;
                // Debit counts as positive: a sale with 115.00 in debit gives 115.00, a credit
                // note with 40.00 in credit gives -40.00.
                amount += line.debit - line.credit;
            }
        if (receivable) {
            OpenItem item;
            item.client = client->code;
            item.invoice = entry.invoice;
            item.ref = entry.isSale() ? QString() : entry.reference.trimmed();
            item.date = entry.date;
            item.type = entry.type;
            item.dueDate = dueDate;
            item.amount = amount;
            item.memo = entry.memo;
            item.salesrep = client->salesrep;
            // Must come before updateClient, which compares the client's balance, already moved by
            // this item, with the highest one so far.
            items.post({item});
            updateClient(entry, *client, amount, how);
        }
    }
    postTaxLines(m_connection, TaxRepTable::Sales, m_taxRates, taxes, SalesTaxTypes, entry.date,
                 entry.invoice);
    writeDocument(entry, dueDate, how);
}

void Tar05_dm::updateClient(const SaleEntry& entry, const SaleClient& client, Currency amount,
                            Writes how) {
    // The balance has moved with the open item; the sales totals move by the same increment,
    // and the highest balance the client reached is kept with its date.
    const bool sale = entry.isSale();
    // With a highest balance of 500 and a current one of 615, the maximum becomes 615 and takes
    // the entry's date; an equal balance changes neither. The date is set ahead of the maximum, so
    // both compare with the old maximum even where assignments take effect from left to right.
    // Null totals count as 0, and the last sale moves for sales alone.
    m_connection.execWrite(
        how,
        QStringLiteral(
            "UPDATE cli SET Cli_sales_mth = ROUND(COALESCE(Cli_sales_mth, 0) + ?, 4), "
            "Cli_sales_ytd = ROUND(COALESCE(Cli_sales_ytd, 0) + ?, 4), "
            "Cli_last_sale = CASE WHEN ? = 1 THEN ? ELSE Cli_last_sale END, "
            "Cli_date_last_sale = CASE WHEN ? = 1 THEN ? ELSE Cli_date_last_sale END, "
            "Cli_DateMaxCredit = CASE WHEN COALESCE(Cli_MaxCredit, 0) < Cli_current_bal THEN ? "
            "ELSE Cli_DateMaxCredit END, "
            "Cli_MaxCredit = CASE WHEN COALESCE(Cli_MaxCredit, 0) < Cli_current_bal "
            "THEN Cli_current_bal ELSE Cli_MaxCredit END WHERE Cli_code = ?"),
        {QVariant::fromValue(amount), QVariant::fromValue(amount), int(sale),
         QVariant::fromValue(amount), int(sale), entry.date, entry.date, client.code});
}

// Columns and values pair up by position, so both lists must change together. An invalid due date
// is stored as a null of date type. The stamp is the day of posting, not the entry's date, and
// DebitCredit is true for anything but a sale.
void Tar05_dm::writeDocument(const SaleEntry& entry, const QDate& dueDate, Writes how) {
    insertSourceDocument(
        m_connection, QStringLiteral("arori"),
        {QStringLiteral("Reference"), QStringLiteral("Client"), QStringLiteral("\"date\""),
         QStringLiteral("Due_date"), QStringLiteral("Direct_cash_sale"), QStringLiteral("Trx_type"),
         QStringLiteral("Dr_cr_reference"), QStringLiteral("Comments"), QStringLiteral("Stamp"),
         QStringLiteral("\"user\""), QStringLiteral("DebitCredit")},
        {entry.invoice, entry.cashSale ? QString() : entry.client, entry.date,
         dueDate.isValid() ? QVariant(dueDate) : QVariant(QMetaType::fromType<QDate>()),
         entry.cashSale, entry.type, entry.reference.trimmed(), entry.memo, QDate::currentDate(),
         m_user, !entry.isSale()},
        entry.lines, how);
}

} // namespace orvel::receivables
