/*
 * Keeps one cash receipt in memory while it is entered and passes it to ReceiptPosting to be
 * checked and posted. Starting a receipt fills the client, the open invoices and the first
 * distribution lines. A typed payment or a distributed amount changes the invoices first and then
 * carries their total to the receivable and bank lines, while the line setters touch one line
 * only. The receipt that is checked and posted is this state joined with the fields of the screen.
 * The settings must have been read before a receipt is started, since accounts and period come
 * from them.
 */
#include "receivables/ar06_dm.h"

#include "foundation/locks.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::receivables {

Tar06_dm::Tar06_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : DocumentDataModule(companyConnection, session, parent), m_locks(locks),
      m_user(std::move(user)), m_language(language),
      m_posting(std::make_unique<ReceiptPosting>(m_connection, m_locks, m_user, m_language)) {}

void Tar06_dm::readSettings() {
    // The reload comes first because settings(), used for the period below, returns what m_posting
    // holds.
    m_posting->reload();
    // The screen opens on the period of the date it shows (today).
    m_period = settings().screenPeriod(ledger::Module::Receivables, QDate::currentDate());
}

// A fresh object takes the place of the old one, so m_posting is not null afterwards and
// settings() and accounts() still have something to refer to.
void Tar06_dm::closing() {
    // The posting's prepared statements go before their connection does.
    m_posting = std::make_unique<ReceiptPosting>(m_connection, m_locks, m_user, m_language);
}

int Tar06_dm::monthNumber() {
    return ledger::monthOfScreenPeriod(m_connection, settings(), m_period);
}

std::optional<ReceiptClient> Tar06_dm::findClient(const QString& codeOrAlphaKey) {
    return findReceiptClient(m_connection, codeOrAlphaKey);
}

void Tar06_dm::startReceipt(const std::optional<ReceiptClient>& client) {
    m_client = client;
    m_invoices =
        client ? openInvoiceGroups(m_connection, client->code) : std::vector<ReceiptInvoice>{};
    const ReceiptAccounts& a = m_posting->accounts();
    const int currency = client ? client->currency : 0;
    // The receivable account goes in first, then the defaults in their order. With defaults 0,
    // 1010 and 4000, where 1010 is a bank and the currency's bank is 1015, the list becomes
    // receivable, 1015, 4000. A currency without a bank of its own keeps the default bank.
    std::vector<int> accounts{a.receivableOf(currency)};
    for (int account : a.defaults) {
        if (account == 0)
            continue;
        if (a.isBank(account) && a.bankOf(currency) != 0)
            account = a.bankOf(currency);
        accounts.push_back(account);
    }
    m_lines.clear();
    for (int account : accounts) {
        const std::optional<ledger::AccountInfo> info =
            ledger::lookUpAccount(m_connection, account);
        // A default receipt account that is not in the chart is left out; the receivable
        // account always starts the distribution.
        if (!info && !m_lines.empty())
            continue;
        m_lines.push_back({account, info ? info->description : QString(), {}, {}});
    }
    // Counts the lines really started, not the defaults tried, so defaults left out take nothing
    // from the limit in addLine.
    m_linesAdded = int(m_lines.size());
}

void Tar06_dm::clearReceipt() {
    m_client.reset();
    m_invoices.clear();
    m_lines.clear();
    m_linesAdded = 0;
}

Currency Tar06_dm::totalDebit() const {
    Currency total;
    for (const ReceiptLine& line : m_lines)
        total += line.debit;
    return total;
}

Currency Tar06_dm::totalCredit() const {
    Currency total;
    for (const ReceiptLine& line : m_lines)
        total += line.credit;
    return total;
}

Currency Tar06_dm::paymentTotal() const {
    Currency total;
    for (const ReceiptInvoice& invoice : m_invoices)
        total += invoice.payment;
    return total;
}

// Overwrites both sides of the two lines it finds, including amounts typed there. Payments of
// 150.00 credit the receivable and debit the bank with 150.00; a total of -20.00 debits the
// receivable and credits the bank with 20.00; a total of 0 empties both lines.
void Tar06_dm::followPayments() {
    const Currency p = paymentTotal();
    const ReceiptAccounts& a = m_posting->accounts();
    // Points into m_lines, so no line may be added or removed while the result is in use. Null
    // means no such line, and that half of the entry is skipped.
    auto first = [&](auto isKind) -> ReceiptLine* {
        for (ReceiptLine& line : m_lines)
            if (isKind(line.account))
                return &line;
        return nullptr;
    };
    const bool positive = p > Currency();
    if (ReceiptLine* r = first([&](int account) { return a.isReceivable(account); })) {
        r->credit = positive ? p : Currency();
        r->debit = positive ? Currency() : -p;
    }
    if (ReceiptLine* b = first([&](int account) { return a.isBank(account); })) {
        b->debit = positive ? p : Currency();
        b->credit = positive ? Currency() : -p;
    }
}

void Tar06_dm::setPayment(int row, Currency payment) {
    if (row < 0 || row >= int(m_invoices.size()))
        return;
    m_invoices[size_t(row)].payment = payment.roundedToCents();
    followPayments();
}

bool Tar06_dm::addLine() {
    // The count is not lowered by removeLine. After three default lines, 17 more can be added,
    // however many are deleted meanwhile.
    if (m_linesAdded >= ReceiptLines)
        return false;
    ++m_linesAdded;
    m_lines.push_back({});
    return true;
}

void Tar06_dm::removeLine(int row) {
    if (row >= 0 && row < int(m_lines.size()))
        m_lines.erase(m_lines.begin() + row);
}

AccountCheck Tar06_dm::setLineAccount(int row, int account) {
    if (row < 0 || row >= int(m_lines.size()))
        return AccountCheck::NotInChart;
    // Account 0 blanks the account and its description but keeps the amounts of the line.
    if (account == 0) {
        m_lines[size_t(row)].account = 0;
        m_lines[size_t(row)].description.clear();
        return AccountCheck::Accepted;
    }
    const std::optional<ledger::AccountInfo> info = ledger::lookUpAccount(m_connection, account);
    if (!info)
        return AccountCheck::NotInChart;
    if (info->inactive)
        return AccountCheck::Inactive;
    m_lines[size_t(row)].account = account;
    m_lines[size_t(row)].description = info->description;
    return AccountCheck::Accepted;
}

void Tar06_dm::setLineDebit(int row, Currency debit) {
    if (row < 0 || row >= int(m_lines.size()))
        return;
    ReceiptLine& line = m_lines[size_t(row)];
    line.debit = debit.roundedToCents();
    // A zero leaves the other side alone, so clearing an empty debit does not wipe the credit.
    if (!line.debit.isZero())
        line.credit = Currency();
}

void Tar06_dm::setLineCredit(int row, Currency credit) {
    if (row < 0 || row >= int(m_lines.size()))
        return;
    ReceiptLine& line = m_lines[size_t(row)];
    line.credit = credit.roundedToCents();
    if (!line.credit.isZero())
        line.debit = Currency();
}

std::optional<Ar06Line> Tar06_dm::distribute(const QString& amountText) {
    // Text that cannot be read counts as 0 and is refused by the same test as an amount of 0 or
    // less, before a payment is touched.
    const std::optional<Currency> parsed = parseTypedAmount(amountText);
    Currency rest = parsed.value_or(Currency());
    if (rest <= Currency())
        return Ar06Line::BadDistributionAmount;
    // Oldest first; invoices of one date in the order they are listed.
    std::vector<size_t> order(m_invoices.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes, not the invoices, because row numbers in the grid and in setPayment refer to
    // the listed order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t l, size_t r) { return m_invoices[l].date < m_invoices[r].date; });
    for (size_t i : order) {
        if (rest.isZero())
            break;
        ReceiptInvoice& invoice = m_invoices[i];
        if (invoice.amount <= Currency())
            continue;
        // From payments of 0, with invoices of 100, -30 and 80 by date, an amount of 150 pays 100,
        // passes over the second and pays 50.
        if (invoice.amount >= rest) {
            invoice.payment = rest;
            rest = Currency();
        } else {
            invoice.payment = invoice.amount;
            rest -= invoice.amount;
        }
    }
    followPayments();
    // Must follow followPayments, which would overwrite the addition. With 250 on the same
    // invoices, the lines first get 180 and then the remaining 70.
    if (!rest.isZero()) {
        const ReceiptAccounts& a = m_posting->accounts();
        for (ReceiptLine& line : m_lines) {
            if (a.isBank(line.account)) {
                line.debit += rest;
                line.credit = Currency();
            } else if (a.isReceivable(line.account)) {
                line.credit += rest;
                line.debit = Currency();
            }
        }
    }
    return std::nullopt;
}

// Client, invoices and lines in `fields` are replaced by the module's own; the other fields pass
// through.
Receipt Tar06_dm::receipt(const Receipt& fields) const {
    Receipt r = fields;
    r.client = m_client ? m_client->code : QString();
    r.notFromClient = !m_client;
    r.invoices = m_invoices;
    r.lines = m_lines;
    return r;
}

ledger::DateWarning Tar06_dm::dateWarning(const QDate& date, const QDate& today) {
    return ledger::entryDateWarning(settings(), date, monthNumber(), today);
}

std::optional<ReceiptRefusal> Tar06_dm::check(const Receipt& receipt) {
    return m_posting->check(receipt, m_period);
}

std::optional<ReceiptRefusal> Tar06_dm::post(const Receipt& receipt,
                                             const std::vector<TaxWorkRow>& taxRows) {
    if (settings().periodType == 1) {
        // A date outside the periods is the posting's refusal.
        try {
            m_period = m_posting->periodOf(receipt, m_period);
        } catch (const ledger::JournalError&) {
        }
    }
    if (std::optional<ReceiptRefusal> refusal = m_posting->post(receipt, m_period, taxRows))
        return refusal;
    // Reached only after a successful posting; a refused receipt stays as entered, to be
    // corrected.
    clearReceipt();
    return std::nullopt;
}

} // namespace orvel::receivables
