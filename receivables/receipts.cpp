/*
 * Checks cash receipts and posts them to the journal, the bank reconciliation, the document tables
 * crorihdr and croridet, and the client's open items and statistics. The accounts, period settings
 * and tax rates come from reload, which has to run before a check or a posting. post repeats the
 * checks inside its transaction and then writes the journal entry, deposits, document, open items
 * and client statistics in that order, so that a failure on the way undoes them together. What the
 * user can correct comes back as a ReceiptRefusal with the field to focus; a database error is
 * thrown.
 */
#include "receivables/receipts.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/distribution.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "foundation/rowcolumns.h"
#include "ledger/concil.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/openitems.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::receivables {

namespace {

// A refusal built here carries a line number of the screen's texts and no message of its own;
// those built by hand with -1 carry a message instead. atLine is the zero-based distribution line,
// or -1 when no single line is at fault.
ReceiptRefusal receiptRefusal(Ar06Line line, ReceiptFocus focus, int atLine = -1) {
    return {int(line), QString(), focus, atLine};
}

// Account 0 means no account. Unset entries of the arrays are 0 too, so without the first test an
// empty distribution line would count as a receivable or bank line.
bool holds(const auto& accounts, int account) {
    return account != 0 && std::find(accounts.begin(), accounts.end(), account) != accounts.end();
}

} // namespace

ReceiptAccounts ReceiptAccounts::read(Connection& company) {
    ReceiptAccounts a;
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_ar_accnt, Ctrl_ar_curr2, Ctrl_ar_curr3, Ctrl_ar_curr4, Ctrl_ar_curr5, "
        "Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, Ctrl_bank_accnt4, "
        "Ctrl_bank_accnt5, Ctrl_cr_accnt1, Ctrl_cr_accnt2, Ctrl_cr_accnt3, Ctrl_cr_accnt4, "
        "Ctrl_cr_accnt5, Ctrl_cr_accnt6, Ctrl_cr_accnt7, Ctrl_cr_accnt8, Ctrl_fed_tax_accnt, "
        "Ctrl_Pro_tax_accnt, Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"));
    // The row with the lowest record number is used; without one the accounts stay as the struct
    // initialises them.
    if (!q.next())
        return a;
    // Values are read by position: 0 to 4 are the receivable accounts, 5 to 9 the banks, 10 to 17
    // the defaults and 18 to 20 the tax settings. A column added inside the SELECT shifts every
    // offset after it.
    for (int i = 0; i < 5; ++i) {
        a.receivable[size_t(i)] = q.value(i).toInt();
        a.bank[size_t(i)] = q.value(5 + i).toInt();
    }
    for (int i = 0; i < 8; ++i)
        a.defaults[size_t(i)] = q.value(10 + i).toInt();
    a.fedTax = q.value(18).toInt();
    a.proTax = q.value(19).toInt();
    a.taxSystem = q.value(20).toInt();
    return a;
}

bool ReceiptAccounts::isReceivable(int account) const {
    return holds(receivable, account);
}

bool ReceiptAccounts::isBank(int account) const {
    return holds(bank, account);
}

// The currency number is the index into the array, so currency 0 gives Ctrl_ar_accnt and currency
// 4 gives Ctrl_ar_curr5. A number outside 0 to 4 gives 0, which isReceivable does not accept.
int ReceiptAccounts::receivableOf(int currency) const {
    return currency >= 0 && currency <= 4 ? receivable[size_t(currency)] : 0;
}

int ReceiptAccounts::bankOf(int currency) const {
    return currency >= 0 && currency <= 4 ? bank[size_t(currency)] : 0;
}

namespace {

// The client as a receipt shows and posts it.
const QString ClientColumns =
    QStringLiteral("SELECT Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_email, "
                   "Cli_current_bal, Cli_currency, Cli_Inactive FROM cli WHERE ");

// Reads by position in the order of ClientColumns, so the two have to change together.
ReceiptClient clientOfRow(const QSqlQuery& q) {
    ReceiptClient c;
    readColumns(q, 0, c.code, c.name, c.address1, c.city);
    c.email = q.value(4).toString().trimmed();
    c.balance = Currency::fromVariant(q.value(5));
    c.currency = q.value(6).toInt();
    c.inactive = q.value(7).toBool();
    return c;
}

} // namespace

// An exact code wins over an alpha key. When several clients share the alpha key, the one with the
// lowest code is returned.
std::optional<ReceiptClient> findReceiptClient(Connection& company, const QString& codeOrAlphaKey) {
    const QString text = codeOrAlphaKey.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QSqlQuery q = company.exec(ClientColumns + QStringLiteral("Cli_code = ?"), {text});
    if (!q.next()) {
        q = company.exec(ClientColumns + QStringLiteral("Cli_AphaKey = ? ORDER BY Cli_code"),
                         {text});
        if (!q.next())
            return std::nullopt;
    }
    return clientOfRow(q);
}

// Folds the client's rows into one group per invoice, in the order the invoices first appear. The
// first row gives the type, dates, memo and salesrep, and later rows only add their amount: an
// invoice of 100.00 and a payment of -40.00 become one group of 60.00. Groups that add up to zero
// are returned as well.
std::vector<ReceiptInvoice> openInvoiceGroups(Connection& company, const QString& client) {
    std::vector<ReceiptInvoice> groups;
    // Holds positions rather than pointers, because push_back may move the groups in memory.
    QHash<QString, size_t> byInvoice;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Car_invoice, Car_type, Car_date, Car_du_date, Car_amount, "
                       "Car_memo, Car_slsm FROM car WHERE Car_client = ? ORDER BY Car_seq"),
        {client});
    while (q.next()) {
        const QString invoice = q.value(0).toString();
        const QString type = q.value(1).toString().trimmed();
        const Currency amount = Currency::fromVariant(q.value(4));
        const bool reserved = type == QLatin1String(CarType::Reserved);
        if (!reserved) {
            const auto found = byInvoice.constFind(invoice);
            if (found != byInvoice.constEnd()) {
                groups[*found].amount += amount;
                continue;
            }
        }
        ReceiptInvoice g;
        g.invoice = invoice;
        g.type = type;
        g.date = dateOf(q.value(2));
        g.dueDate = dateOf(q.value(3));
        g.amount = amount;
        g.memo = q.value(5).toString();
        g.salesrep = q.value(6).toString();
        // A reserved item is left out of the index, so it keeps a group of its own and no later
        // row of the same invoice is added to it.
        if (!reserved)
            byInvoice.insert(invoice, groups.size());
        groups.push_back(g);
    }
    return groups;
}

ReceiptPosting::ReceiptPosting(Connection& company, RecordLocks& locks, QString user, int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language) {}

void ReceiptPosting::reload() {
    m_settings = ledger::PeriodSettings::read(m_company);
    m_accounts = ReceiptAccounts::read(m_company);
    m_taxRates = readTaxRates(m_company, TaxRepTable::Sales);
}

// Kept prepared as the connection's statements: every receipt reads its client and accounts.
std::optional<ReceiptClient> ReceiptPosting::clientByCode(const QString& code) {
    std::optional<ReceiptClient> client;
    m_company.readPrepared(ClientColumns + QStringLiteral("Cli_code = ?"), {code},
                           [&client](const QSqlQuery& q) { client = clientOfRow(q); });
    return client;
}

// Created on first use and kept for later receipts, which is why post sets the write mode on it
// each time.
ledger::JournalWriter& ReceiptPosting::writer() {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    return *m_writer;
}

int ReceiptPosting::periodOf(const Receipt& receipt, int postingPeriod) {
    return m_settings.periodOf(ledger::Module::Receivables, receipt.date, m_language, false,
                               postingPeriod);
}

// This overload looks the client up by code or alpha key. The posting path calls the other one
// with the client it has already read.
int ReceiptPosting::journalOf(const Receipt& receipt) {
    std::optional<ReceiptClient> client;
    if (!receipt.notFromClient)
        client = findReceiptClient(m_company, receipt.client);
    return journalOf(receipt, client ? &*client : nullptr);
}

// The client's currency decides the journal. Without a client it is the currency of the first line
// on a bank account, whether or not that line has an amount, and 0 when there is no such line.
// Currency 0 stays in the plain receipts journal.
int ReceiptPosting::journalOf(const Receipt& receipt, const ReceiptClient* client) {
    int currency = 0;
    if (client) {
        currency = client->currency;
    } else {
        for (const ReceiptLine& line : receipt.lines)
            if (m_accounts.isBank(line.account)) {
                currency = m_company
                               .scalar(QStringLiteral(
                                           "SELECT Glm_currency FROM glm WHERE Glm_account = ?"),
                                       {line.account})
                               .toInt();
                break;
            }
    }
    return currency == 0 ? ledger::Journal::Receipts
                         : ledger::journalNumber(ledger::Journal::Receipts, currency);
}

// Applies to tax system 0 only; systems 1 and 2 are handled by taxWork. Amounts play no part, so a
// line that merely names a tax account is enough.
bool ReceiptPosting::touchesTaxAccount(const Receipt& receipt) const {
    if (m_accounts.taxSystem != 0)
        return false;
    for (const ReceiptLine& line : receipt.lines)
        if (line.account != 0 && (line.account == m_accounts.fedTax ||
                                  (m_accounts.proTax != 0 && line.account == m_accounts.proTax)))
            return true;
    return false;
}

// For a tax system other than 1 or 2 the work is empty, and post passes that empty work to
// confirmedTaxLines all the same.
TaxWork ReceiptPosting::taxWork(const Receipt& receipt) {
    if (m_accounts.taxSystem != 1 && m_accounts.taxSystem != 2)
        return {};
    return taxWorkOf(m_taxRates, receipt.lines, false, SalesTaxTypes);
}

// Returns the first refusal found, going through reference, line count, accounts, balance, date
// and client. When it returns none, client holds the row read here, or stays empty for a receipt
// not from a client; writeRest relies on that to decide whether open items are written.
std::optional<ReceiptRefusal> ReceiptPosting::checkReceipt(const Receipt& receipt,
                                                           std::optional<ReceiptClient>& client) {
    client.reset();
    if (receipt.reference.trimmed().isEmpty())
        return receiptRefusal(Ar06Line::NoReference, ReceiptFocus::Reference);
    if (receipt.lines.size() > size_t(ReceiptLines))
        return ReceiptRefusal{-1, msg("ar06.tooManyLines", m_language).arg(ReceiptLines),
                              ReceiptFocus::Distribution, ReceiptLines};
    QList<int> wanted;
    for (const ReceiptLine& line : receipt.lines)
        wanted << line.account;
    // One lookup covers the accounts of the whole receipt, so the loop below needs no query per
    // line.
    const QSet<int> known = knownAccountsOf(m_company, wanted);
    Currency debit, credit;
    for (size_t i = 0; i < receipt.lines.size(); ++i) {
        const ReceiptLine& line = receipt.lines[i];
        debit += line.debit;
        credit += line.credit;
        // A line with account 0 and no amount is an empty line and passes. Account 0 with an
        // amount is refused just like an account that is not known.
        if ((line.account != 0 && !known.contains(line.account)) ||
            (line.account == 0 && line.hasAmount()))
            return receiptRefusal(Ar06Line::UnknownAccount, ReceiptFocus::Distribution, int(i));
    }
    // The comparison is exact: a debit of 115.00 against credits of 100.00 and 15.00 passes,
    // against 114.99 in all it does not. A receipt whose lines are all empty balances at zero.
    if (debit != credit)
        return receiptRefusal(Ar06Line::Unbalanced, ReceiptFocus::Distribution);
    // Periods repeat every year: a date far from the fiscal year would still find a period.
    if (m_settings.periodType == 1 && !IsDateInFiscalRange(1, m_settings.ranges, receipt.date))
        return receiptRefusal(Ar06Line::OutsideFiscalYear, ReceiptFocus::Date);
    // Without a client no open item is written, so an amount on a receivable account would move
    // the ledger with nothing in car to match it.
    if (receipt.notFromClient) {
        for (size_t i = 0; i < receipt.lines.size(); ++i)
            if (receipt.lines[i].hasAmount() && m_accounts.isReceivable(receipt.lines[i].account))
                return receiptRefusal(Ar06Line::ReceivableNotFromClient, ReceiptFocus::Distribution,
                                      int(i));
        return std::nullopt;
    }
    client = clientByCode(receipt.client.trimmed());
    // The code read back must equal the one typed apart from case, so a looser match made by the
    // database is refused as an unknown client.
    if (!client || client->code.compare(receipt.client.trimmed(), Qt::CaseInsensitive) != 0)
        return ReceiptRefusal{-1, msg("receivables.unknownClient", m_language).arg(receipt.client),
                              ReceiptFocus::Client, -1};
    return std::nullopt;
}

// Both callers build the entry inside their try block, so a JournalError raised while its period
// or journal is worked out becomes a refusal too.
ledger::JournalEntry ReceiptPosting::journalEntry(const Receipt& receipt,
                                                  const std::optional<ReceiptClient>& client,
                                                  int postingPeriod) {
    return ledger::partnerDocumentEntry({.period = periodOf(receipt, postingPeriod),
                                         .journal = journalOf(receipt, client ? &*client : nullptr),
                                         .reference = receipt.reference.trimmed(),
                                         .date = receipt.date,
                                         .type = QStringLiteral("2"),
                                         .memo = receipt.memo,
                                         .user = m_user},
                                        client ? &client->name : nullptr, receipt.lines,
                                        {.taxPayment = receipt.taxPayment});
}

// Turns a journal fault into a refusal on the field that can cure it. A duplicate key and a date
// outside the periods get the receipt's own texts; the others keep the journal's message, and a
// fault about neither date nor reference points to the distribution.
std::optional<ReceiptRefusal> ReceiptPosting::journalRefusal(const ledger::JournalError& e) const {
    using Fault = ledger::JournalError::Fault;
    if (e.fault() == Fault::DuplicateKey)
        return ReceiptRefusal{-1, msg("ar06.referenceExists", m_language), ReceiptFocus::Reference,
                              -1};
    if (e.fault() == Fault::DateOutsidePeriods)
        return receiptRefusal(Ar06Line::OutsideFiscalYear, ReceiptFocus::Date);
    const bool aboutDate = e.fault() == Fault::InvalidDate || e.fault() == Fault::InvalidPeriod;
    const bool aboutReference =
        e.fault() == Fault::EmptyReference || e.fault() == Fault::ReferenceTooLong;
    return ReceiptRefusal{-1, e.message(),
                          aboutDate        ? ReceiptFocus::Date
                          : aboutReference ? ReceiptFocus::Reference
                                           : ReceiptFocus::Distribution,
                          -1};
}

// Runs the checks of post ahead of time, except for the tax amounts, which post alone compares.
// Passing here reserves nothing: another workstation can still take the reference before post
// runs, so post handles the duplicate key again.
std::optional<ReceiptRefusal> ReceiptPosting::check(const Receipt& receipt, int postingPeriod) {
    std::optional<ReceiptClient> client;
    if (std::optional<ReceiptRefusal> refusal = checkReceipt(receipt, client))
        return refusal;
    try {
        const ledger::JournalEntry entry = journalEntry(receipt, client, postingPeriod);
        // The error object is made by hand so that a key found here gives the same refusal as one
        // met while posting.
        if (writer().exists(entry.key()))
            return journalRefusal(
                ledger::JournalError(ledger::JournalError::Fault::DuplicateKey, QString()));
        // A receipt that only applies credits to invoices moves no account.
        if (!entry.lines.empty())
            writer().check(entry);
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

std::optional<ReceiptRefusal> ReceiptPosting::post(const Receipt& typed, int postingPeriod,
                                                   const std::vector<TaxWorkRow>& taxRows) {
    // Works on a trimmed copy, so the journal, the document and the open items carry the same
    // reference and client code. The invoices of a receipt not from a client are dropped, as no
    // open item will be written for them.
    Receipt receipt = typed;
    receipt.reference = receipt.reference.trimmed();
    receipt.depositNumber = receipt.depositNumber.trimmed();
    receipt.client = receipt.notFromClient ? QString() : receipt.client.trimmed();
    if (receipt.notFromClient)
        receipt.invoices.clear();

    // The net amounts of the tax dialog must add up to what it expected.
    if (!confirmedTaxLines(taxWork(receipt), taxRows))
        return receiptRefusal(Ar06Line::TaxMismatch, ReceiptFocus::None);

    // Only prepare is called on this writer. It has to come before the transaction, since it can
    // wait for the client's lock row; updateClient makes a writer of its own for the rows.
    OpenItemWriter items(m_company, m_locks, m_user, m_language);
    items.prepare(receipt.client); // a receipt not from a client names none

    // The writes whose answers no decision reads go without waiting (execDeferred), in a
    // transaction of the receipt's own: no QSqlQuery of the driver lives across them here.
    const Writes how = m_company.writesOfNewTransaction();
    writer().setWrites(how);
    Transaction transaction(m_company, how);
    std::optional<ReceiptClient> client;
    // The client and the known accounts are read again inside the transaction, because they may
    // have changed since check. A refusal returns before anything is written and without a commit.
    if (std::optional<ReceiptRefusal> refusal = checkReceipt(receipt, client))
        return refusal;
    // A journal key taken refuses the receipt: deferred, the refusal comes with a later answer,
    // at the latest the commit's, and the transaction has then rolled back.
    try {
        // A receipt that only applies credits to invoices posts its open items and no entry.
        const ledger::JournalEntry entry = journalEntry(receipt, client, postingPeriod);
        if (!entry.lines.empty())
            writer().post(entry);
        writeRest(receipt, client, how);
        transaction.commit();
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

// Writes what follows the journal entry. The document has to go before the client's part, because
// the croridet rows carry the Seq that its insert returns.
void ReceiptPosting::writeRest(const Receipt& receipt, const std::optional<ReceiptClient>& client,
                               Writes how) {
    // The deposit rows of the bank lines, and what the receivable lines come to.
    ledger::BankReconciliationItems deposits(m_company);
    deposits.setWrites(how);
    Currency receivableNet;
    bool nsf = receipt.nsf;
    for (const ReceiptLine& line : receipt.lines) {
        if (line.account == 0 || !line.hasAmount())
            continue;
        // A debit to the home receivable is the cheque coming back: the client's NSF date is
        // set only by a receipt that does not debit it.
        if (line.account == m_accounts.receivable[0] && line.debit > Currency())
            nsf = false;
        // The deposit is signed: a bank debit of 115.00 is entered as 115.00, and a credit of
        // 115.00, as for a returned cheque, as -115.00.
        if (m_accounts.isBank(line.account))
            deposits.addReceipt(line.account, receipt.depositNumber, receipt.reference,
                                receipt.date, line.debit - line.credit,
                                client ? client->code : QString(),
                                client ? client->name : QString(), receipt.memo);
        if (m_accounts.isReceivable(line.account))
            receivableNet += line.debit - line.credit;
    }
    const int headerSeq = writeDocument(receipt);
    if (client)
        updateClient(receipt, *client, receivableNet, headerSeq, nsf, how);
}

int ReceiptPosting::writeDocument(const Receipt& receipt) {
    // Built once and reused for later receipts. The question marks are counted off the column
    // list, but the values below must follow its order by hand: nine fixed columns, then account,
    // debit and credit for each line.
    static const QString sql = [] {
        QStringList columns{QStringLiteral("Reference"),    QStringLiteral("Client"),
                            QStringLiteral("\"date\""),     QStringLiteral("Not_from_cli"),
                            QStringLiteral("Nsf_cheque"),   QStringLiteral("Comments"),
                            QStringLiteral("Stamp"),        QStringLiteral("\"user\""),
                            QStringLiteral("DepositNumber")};
        for (int i = 1; i <= ReceiptLines; ++i)
            columns << QStringLiteral("Account%1").arg(i) << QStringLiteral("Debit%1").arg(i)
                    << QStringLiteral("Credit%1").arg(i);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        return QStringLiteral("INSERT INTO crorihdr (%1) VALUES (%2) RETURNING Seq")
            .arg(columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    }();
    // The header keeps the NSF flag as entered; the flag that writeRest may clear affects only the
    // client's NSF date.
    QVariantList values{receipt.reference,          receipt.client,   receipt.date,
                        int(receipt.notFromClient), int(receipt.nsf), receipt.memo,
                        QDate::currentDate(),       m_user,           receipt.depositNumber};
    // Every distribution line is kept, also one without an amount; the columns beyond the last
    // line keep account 0 and no amounts.
    for (int i = 0; i < ReceiptLines; ++i) {
        if (size_t(i) < receipt.lines.size()) {
            const ReceiptLine& line = receipt.lines[size_t(i)];
            values << line.account << QVariant::fromValue(line.debit)
                   << QVariant::fromValue(line.credit);
        } else {
            values << 0 << QVariant(QMetaType::fromType<double>())
                   << QVariant(QMetaType::fromType<double>());
        }
    }
    // Kept prepared as a connection's statement: the writes sent ahead of it go in its round
    // trip.
    const QVariant seq = m_company.scalarPrepared(sql, values);
    // Without a Seq the detail rows would have no header to refer to, so the posting stops here
    // and the transaction is not committed.
    if (!seq.isValid())
        throw Error(msg("common.databaseErrorStatement")
                        .arg(QStringLiteral("no receipt row written"), QStringLiteral("crorihdr")));
    return seq.toInt();
}

void ReceiptPosting::updateClient(const Receipt& receipt, const ReceiptClient& client,
                                  Currency receivableNet, int headerSeq, bool nsf, Writes how) {
    QList<OpenItem> items;
    Currency payments;
    qint64 days = 0;
    int paid = 0;
    // The items of one receipt share its reference, date and memo and fall due on its date.
    auto item = [&](const QString& invoice, const char* type, Currency amount,
                    const QString& salesrep) {
        OpenItem i;
        i.client = client.code;
        i.invoice = invoice;
        i.ref = receipt.reference;
        i.date = receipt.date;
        i.type = QString::fromLatin1(type);
        i.dueDate = receipt.date;
        i.amount = amount;
        i.memo = receipt.memo;
        i.salesrep = salesrep;
        return i;
    };
    for (const ReceiptInvoice& invoice : receipt.invoices) {
        if (invoice.payment.isZero())
            continue;
        // The sign turns around: a payment of 100.00 is filed as -100.00, and one of -20.00 as
        // 20.00.
        items << item(invoice.invoice, CarType::Payment, -invoice.payment, invoice.salesrep);
        payments += invoice.payment;
        // An invoice dated 1 March and paid on 31 March adds 30 days. One without a date adds no
        // days but is still counted in paid.
        if (invoice.date.isValid())
            days += invoice.date.daysTo(receipt.date);
        ++paid;
    }
    // What the receivable lines move and the payments do not explain is filed under the
    // receipt's reference, so the balance moves exactly as the receivable lines do.
    const Currency unapplied = receivableNet + payments;
    if (unapplied > Currency())
        items << item(receipt.reference, CarType::DebitNote, unapplied, QString());
    else if (unapplied < Currency())
        items << item(receipt.reference, CarType::CreditNote, unapplied, QString());
    OpenItemWriter openItems(m_company, m_locks, m_user, m_language);
    openItems.setWrites(how);
    // Has to run before the update of cli below, whose credit hold test reads the balance the
    // items leave. With a limit of 1000.00, a payment of 100.00 on a balance of 1050.00 leaves
    // 950.00 and lifts the hold; a limit of 0 or NULL leaves the hold as it is.
    openItems.post(items);

    for (const ReceiptInvoice& invoice : receipt.invoices) {
        // Only positive payments get a detail row; a negative one is recorded by its open item
        // alone.
        if (invoice.payment <= Currency())
            continue;
        m_company.execWrite(
            how,
            QStringLiteral("INSERT INTO croridet (Reference, Client, \"date\", Header_seq, "
                           "Invoice, Invoice_date, Invoice_due_date, Invoice_amount, "
                           "Invoice_payment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {receipt.reference, receipt.client, receipt.date, headerSeq, invoice.invoice,
             invoice.date.isValid() ? QVariant(invoice.date)
                                    : QVariant(QMetaType::fromType<QDate>()),
             invoice.dueDate.isValid() ? QVariant(invoice.dueDate)
                                       : QVariant(QMetaType::fromType<QDate>()),
             QVariant::fromValue(invoice.amount), QVariant::fromValue(invoice.payment)});
    }

    // The balance has moved with the items; the payment statistics move by increments, and a
    // balance now below the credit limit releases the credit hold.
    m_company.execWrite(
        how,
        QStringLiteral(
            "UPDATE cli SET Cli_date_last_pmt = ?, "
            "Cli_AvgDaysPay = COALESCE(Cli_AvgDaysPay, 0) + ?, "
            "Cli_AvgNumInvoices = COALESCE(Cli_AvgNumInvoices, 0) + ?, "
            "Cli_credit_hold = CASE WHEN COALESCE(Cli_credit_limit, 0) <> 0 AND "
            "COALESCE(Cli_current_bal, 0) < Cli_credit_limit THEN 0 ELSE Cli_credit_hold END, "
            "Cli_nsf_date = CASE WHEN ? = 1 THEN ? ELSE Cli_nsf_date END WHERE Cli_code = ?"),
        {receipt.date, int(days), paid, int(nsf), receipt.date, client.code});
    // With no items, post returned before queueing the client, yet the update above has changed
    // its row, so the change is queued here.
    if (items.isEmpty())
        LogRemoteChange(m_company, QStringLiteral("cli"), client.code, RemoteChanged, how);
}

} // namespace orvel::receivables
