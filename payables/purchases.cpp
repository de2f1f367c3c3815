#include "payables/purchases.h"

#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "foundation/rowcolumns.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::payables {

namespace {

// The class of the transaction lock that keeps two postings of one supplier's invoice apart.
constexpr int PurchaseNumberLockClass = 0x4F415034;

Ap04Refusal purchaseRefusal(Ap04Line line, Ap04Focus focus, int row = -1) {
    return {int(line), QString(), focus, row};
}

Ap04Refusal purchaseTextRefusal(const QString& text, Ap04Focus focus) {
    return {-1, text, focus, -1};
}

} // namespace

PurchasePosting::PurchasePosting(Connection& company, RecordLocks& locks, QString user,
                                 int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language) {}

PurchasePosting::~PurchasePosting() = default;

void PurchasePosting::readSettings() {
    m_settings = ledger::PeriodSettings::read(m_company);
    // The screen opens on the period of the date it shows (today).
    m_period = m_settings.screenPeriod(ledger::Module::Payables, QDate::currentDate());
    m_accounts = ledger::DocumentAccounts::read(m_company, ledger::Module::Payables);
    m_taxRates = readTaxRates(m_company, TaxRepTable::Purchases);
}

int PurchasePosting::payableAccount(int currency) const {
    return m_accounts.controlOf(currency);
}

bool PurchasePosting::isPayableAccount(int account) const {
    return m_accounts.isControl(account);
}

std::array<int, PurchaseRows> PurchasePosting::defaultAccounts(int currency) const {
    return m_accounts.defaultRows<PurchaseRows>(currency);
}

int PurchasePosting::journalOf(const PurchaseEntry& entry, int supplierCurrency) const {
    // A direct cash purchase is journal 3 whatever supplier the screen showed.
    return ledger::documentJournal(ledger::Journal::Purchases, supplierCurrency,
                                   entry.cashPurchase);
}

// What a purchase's checks read, each only when the entry needs it; read in one round trip.
struct PurchasePosting::Reads {
    QHash<int, bool> accounts; // of the rows, found in the chart
    std::optional<PurchaseSupplier> supplier;
    std::optional<QDate> purchaseDate; // of the supplier's purchase of that number
    bool orderFound = true;
};

namespace {

// The read of a supplier by its code, exactly as typed.
KeptRead supplierRead(const QString& code, std::optional<PurchaseSupplier>& found) {
    return {QStringLiteral("SELECT Sup_code, Sup_name, Sup_adr1, Sup_adr2, Sup_city, Sup_prov, "
                           "Sup_email, Sup_currency, Sup_du_days, Sup_inactive, Sup_accnt1, "
                           "Sup_accnt2, Sup_accnt3 FROM sup WHERE Sup_code = ?"),
            {code},
            [code, &found](QSqlQuery& q) {
                while (!found && q.next()) {
                    // The engines may compare without case: the code must be the one typed.
                    if (q.value(0).toString() != code)
                        continue;
                    PurchaseSupplier s;
                    readColumns(q, 0, s.code, s.name, s.address1, s.address2, s.city, s.province);
                    s.email = q.value(6).toString().trimmed();
                    s.currency = q.value(7).toInt();
                    s.dueDays = q.value(8).toInt();
                    s.inactive = q.value(9).toBool();
                    for (int i = 0; i < 3; ++i)
                        s.accounts[size_t(i)] = q.value(10 + i).toInt();
                    found = std::move(s);
                }
            }};
}

// The read of whether the purchase order numbered `po` is on file.
KeptRead orderRead(const QString& po, bool& found) {
    return {QStringLiteral("SELECT COUNT(*) FROM cfhdr WHERE Cfhdr_doc = '2' AND "
                           "Cfhdr_order_number = ?"),
            {po},
            [&found](QSqlQuery& q) { found = q.next() && q.value(0).toInt() > 0; }};
}

// Whether the entry names a supplier's purchase by its number: a debit or credit always (a
// cash one takes its due date from it), a purchase when it is not a cash purchase.
bool readsPurchaseInvoice(const PurchaseEntry& entry) {
    if (entry.type == QLatin1String(CapType::Adjustment))
        return false;
    return !entry.cashPurchase || !entry.isPurchase();
}

} // namespace

std::optional<PurchaseSupplier> PurchasePosting::findSupplier(const QString& code) {
    const QString text = code.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Kept prepared: every purchase posting reads its supplier.
    std::optional<PurchaseSupplier> found;
    m_company.readTogether({supplierRead(text, found)});
    return found;
}

std::optional<Ap04Line> PurchasePosting::invoiceRefusal(const PurchaseEntry& entry,
                                                        const std::optional<QDate>& found,
                                                        QDate* purchaseDate) const {
    if (entry.type == QLatin1String(CapType::Adjustment))
        return std::nullopt;
    if (entry.isPurchase())
        return found ? std::optional(Ap04Line::InvoiceTaken) : std::nullopt;
    if (!found)
        return Ap04Line::NotAPurchaseOfSupplier;
    if (purchaseDate)
        *purchaseDate = *found;
    return std::nullopt;
}

std::optional<Ap04Line> PurchasePosting::checkInvoice(const PurchaseEntry& entry,
                                                      QDate* purchaseDate) {
    if (entry.type == QLatin1String(CapType::Adjustment))
        return std::nullopt;
    std::optional<QDate> found;
    m_company.readTogether(
        {purchaseInvoiceRead(entry.supplier.trimmed(), entry.invoice.trimmed().toUpper(), found)});
    return invoiceRefusal(entry, found, purchaseDate);
}

bool PurchasePosting::orderExists(const QString& po) {
    if (po.trimmed().isEmpty())
        return true;
    bool found = false;
    m_company.readTogether({orderRead(po.trimmed(), found)});
    return found;
}

std::optional<Ap04Refusal> PurchasePosting::checkRows(const PurchaseEntry& entry,
                                                      const QHash<int, bool>& known) const {
    for (int i = 0; i < PurchaseRows; ++i) {
        const PurchaseRow& row = entry.rows[size_t(i)];
        if (!row.hasAmount())
            continue;
        const bool payable = isPayableAccount(row.account);
        if (entry.cashPurchase && payable)
            return purchaseRefusal(Ap04Line::CashPurchasePayable, Ap04Focus::Account, i);
        if (!known.contains(row.account))
            return purchaseRefusal(Ap04Line::UnknownAccount, Ap04Focus::Account, i);
        if (payable && entry.type == QLatin1String(CapType::Debit) && row.debit > Currency())
            return purchaseRefusal(Ap04Line::DebitOnPayable, Ap04Focus::Account, i);
        if (payable && entry.type == QLatin1String(CapType::Credit) && row.credit > Currency())
            return purchaseRefusal(Ap04Line::CreditOnPayable, Ap04Focus::Account, i);
    }
    return std::nullopt;
}

std::optional<Ap04Refusal> PurchasePosting::checkEntry(const PurchaseEntry& entry, Reads& reads) {
    reads = {};
    if (entry.invoice.trimmed().isEmpty())
        return purchaseRefusal(Ap04Line::NoInvoice, Ap04Focus::Invoice);
    if (!entry.isPurchase() && entry.reference.trimmed().isEmpty())
        return purchaseRefusal(Ap04Line::NoReference, Ap04Focus::Reference);
    Currency debit, credit;
    for (const PurchaseRow& row : entry.rows) {
        debit += row.debit;
        credit += row.credit;
    }
    if (debit != credit)
        return purchaseRefusal(Ap04Line::Unbalanced, Ap04Focus::None);
    // The order, the accounts of the rows (with what the journal entry's lines are checked
    // against), the supplier and its purchase of that number, none needing the others' answer:
    // one round trip.
    std::vector<KeptRead> checks;
    if (!entry.po.trimmed().isEmpty())
        checks.push_back(orderRead(entry.po.trimmed(), reads.orderFound));
    QList<int> accounts;
    for (const PurchaseRow& row : entry.rows)
        if (row.hasAmount())
            accounts << row.account;
    if (std::optional<KeptRead> read = chartAccountsRead(accounts, reads.accounts))
        checks.push_back(std::move(*read));
    const QString code = entry.supplier.trimmed();
    if (!entry.cashPurchase && !code.isEmpty())
        checks.push_back(supplierRead(code, reads.supplier));
    if (readsPurchaseInvoice(entry))
        checks.push_back(
            purchaseInvoiceRead(code, entry.invoice.trimmed().toUpper(), reads.purchaseDate));
    m_company.readTogether(checks);
    if (!reads.orderFound)
        return purchaseRefusal(Ap04Line::UnknownOrder, Ap04Focus::Order);
    if (std::optional<Ap04Refusal> refusal = checkRows(entry, reads.accounts))
        return refusal;
    if (!entry.cashPurchase) {
        // Nothing posts against a supplier that was not accepted.
        if (!reads.supplier)
            return purchaseTextRefusal(msg("ap04.unknownSupplier", m_language).arg(code),
                                       Ap04Focus::Supplier);
        if (reads.supplier->inactive)
            return purchaseTextRefusal(msg("iv01.supplierInactive", m_language),
                                       Ap04Focus::Supplier);
        if (std::optional<Ap04Line> line = invoiceRefusal(entry, reads.purchaseDate, nullptr))
            return purchaseRefusal(*line, Ap04Focus::Invoice);
    } else {
        reads.supplier.reset();
    }
    return std::nullopt;
}

std::optional<Ap04Refusal> PurchasePosting::journalRefusal(const ledger::JournalError& e) const {
    using Fault = ledger::JournalError::Fault;
    if (e.fault() == Fault::DuplicateKey)
        return purchaseTextRefusal(msg("ap04.referenceExists", m_language), Ap04Focus::Invoice);
    const bool aboutDate = e.fault() == Fault::InvalidDate ||
                           e.fault() == Fault::DateOutsidePeriods ||
                           e.fault() == Fault::InvalidPeriod;
    return purchaseTextRefusal(e.message(), aboutDate ? Ap04Focus::Date : Ap04Focus::None);
}

std::optional<Ap04Refusal> PurchasePosting::check(const PurchaseEntry& entry) {
    Reads reads;
    if (std::optional<Ap04Refusal> refusal = checkEntry(entry, reads))
        return refusal;
    const std::optional<PurchaseSupplier>& supplier = reads.supplier;
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    try {
        const ledger::JournalEntry journal =
            journalEntry(entry, supplier ? &*supplier : nullptr, periodOfEntry(entry));
        if (m_writer->exists(journal.key()))
            return purchaseTextRefusal(msg("ap04.referenceExists", m_language), Ap04Focus::Invoice);
        m_writer->check(journal);
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

ledger::DateWarning PurchasePosting::dateWarning(const PurchaseEntry& entry, int monthNumber,
                                                 const QDate& today) const {
    return ledger::entryDateWarning(m_settings, entry.date, monthNumber, today);
}

int PurchasePosting::periodOfEntry(const PurchaseEntry& entry) {
    const int period =
        m_settings.periodOf(ledger::Module::Payables, entry.date, m_language, false, m_period);
    if (m_settings.periodType == 1)
        m_period = period;
    return period;
}

TaxWork PurchasePosting::taxWork(const PurchaseEntry& entry) const {
    if (m_accounts.taxSystem == 0)
        return {};
    return taxWorkOf(m_taxRates, entry.rows, entry.type == QLatin1String(CapType::Credit),
                     PurchaseTaxTypes);
}

ledger::JournalEntry PurchasePosting::journalEntry(const PurchaseEntry& entry,
                                                   const PurchaseSupplier* supplier,
                                                   int period) const {
    return ledger::partnerDocumentEntry(
        {.period = period,
         .journal = journalOf(entry, supplier ? supplier->currency : 0),
         .reference = entry.invoice.trimmed().toUpper(),
         .date = entry.date,
         .type = QStringLiteral("3"),
         .memo = entry.memo,
         .user = m_user},
        entry.cashPurchase || !supplier ? nullptr : &supplier->name, entry.rows,
        {.descriptionLength = 60});
}

void PurchasePosting::serializeInvoice(const QString& supplier, const QString& invoice,
                                       Writes how) {
    // Deferred, the lock is still taken before the reads that follow it: they go after it in
    // the same round trip.
    const QString serialize = m_company.dialect().transactionLock();
    if (!serialize.isEmpty())
        m_company.execWrite(
            how, serialize,
            {PurchaseNumberLockClass,
             static_cast<int>(qHash(supplier + QLatin1Char(',') + invoice) & 0x7fffffff)});
}

std::optional<Ap04Refusal> PurchasePosting::post(const PurchaseEntry& typed,
                                                 const std::vector<TaxWorkRow>& taxLines) {
    PurchaseEntry entry = typed;
    entry.invoice = entry.invoice.trimmed().toUpper();
    entry.supplier = entry.cashPurchase ? QString() : entry.supplier.trimmed();
    entry.reference = entry.reference.trimmed();
    entry.po = entry.po.trimmed();

    // The net amounts of the tax dialog must add up to the purchase amount.
    const std::optional<std::vector<TaxWorkRow>> taxes =
        confirmedTaxLines(taxWork(entry), taxLines);
    if (!taxes)
        return purchaseRefusal(Ap04Line::TaxMismatch, Ap04Focus::None);

    PayableItemWriter items(m_company, m_locks, m_user, m_language);
    items.prepare(entry.supplier, m_lockTimeout); // a cash purchase names no supplier
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);

    // The writes whose answers no decision reads go without waiting (execDeferred), in a
    // transaction of the purchase's own: no QSqlQuery of the driver lives across them here.
    const Writes how = m_company.writesOfNewTransaction();
    items.setWrites(how);
    m_writer->setWrites(how);
    Transaction transaction(m_company, how);
    // Every check runs where no other posting can change what it read before the commit: the
    // supplier's invoice under a lock of it (SQLite's write transaction excludes the others).
    serializeInvoice(entry.supplier, entry.invoice, how);
    Reads reads;
    if (std::optional<Ap04Refusal> refusal = checkEntry(entry, reads))
        return refusal;
    const std::optional<PurchaseSupplier>& supplier = reads.supplier;
    QDate dueDate = entry.dueDate;
    if (entry.type == QLatin1String(CapType::Debit) || entry.type == QLatin1String(CapType::Credit))
        invoiceRefusal(entry, reads.purchaseDate, &dueDate); // due with the purchase it applies to

    // A journal key taken refuses the purchase: deferred, the refusal comes with a later answer,
    // at the latest the commit's, and the transaction has then rolled back. The entry's lines
    // are checked against the accounts the checks read (its reference is not read: the
    // header's insert refuses a taken key).
    try {
        m_writer->postUnderFreeReference(
            journalEntry(entry, supplier ? &*supplier : nullptr, periodOfEntry(entry)), {},
            {reads.accounts, false});
        writeRest(entry, supplier, dueDate, *taxes, items, how);
        transaction.commit();
    } catch (const ledger::JournalError& e) {
        return journalRefusal(e);
    }
    return std::nullopt;
}

void PurchasePosting::writeRest(const PurchaseEntry& entry,
                                const std::optional<PurchaseSupplier>& supplier,
                                const QDate& dueDate, const std::vector<TaxWorkRow>& taxes,
                                PayableItemWriter& items, Writes how) {
    if (supplier) {
        // Every payables-control row of the document is netted into its one open item.
        bool payable = false;
        Currency net;
        for (const PurchaseRow& row : entry.rows)
            if (row.account != 0 && row.hasAmount() && isPayableAccount(row.account)) {
                payable = true;
                net += row.credit - row.debit;
            }
        if (payable) {
            PayableItem item;
            item.supplier = supplier->code;
            item.invoice = entry.invoice;
            item.ref = entry.isPurchase() ? QString() : entry.reference;
            item.date = entry.date;
            item.type = entry.type;
            item.dueDate = dueDate;
            item.amount = net;
            item.memo = entry.memo;
            items.post({item});
            updateSupplier(entry, *supplier, net, how);
        }
    }
    postTaxLines(m_company, TaxRepTable::Purchases, m_taxRates, taxes, PurchaseTaxTypes, entry.date,
                 entry.invoice);

    PurchaseDocument document;
    document.reference = entry.invoice;
    document.supplier = entry.supplier;
    document.date = entry.date;
    document.dueDate = dueDate;
    document.directCash = entry.cashPurchase;
    document.type = entry.type;
    document.drCrReference = entry.reference;
    document.comments = entry.memo;
    document.po = entry.po;
    document.rows.assign(entry.rows.begin(), entry.rows.end());
    writePurchaseDocument(m_company, document, m_user, how);
}

void PurchasePosting::updateSupplier(const PurchaseEntry& entry, const PurchaseSupplier& supplier,
                                     Currency net, Writes how) {
    // The balance has moved with the open item; the purchase totals move by the same increment.
    // A purchase's amount is the last purchase (put in its place, not added to it).
    const bool purchase = entry.isPurchase();
    m_company.execWrite(
        how,
        QStringLiteral("UPDATE sup SET Sup_purch_mth = ROUND(COALESCE(Sup_purch_mth, 0) + ?, 4), "
                       "Sup_purch_ytd = ROUND(COALESCE(Sup_purch_ytd, 0) + ?, 4), "
                       "Sup_last_purch = CASE WHEN ? = 1 THEN ? ELSE Sup_last_purch END, "
                       "Sup_date_last_purch = CASE WHEN ? = 1 THEN ? ELSE Sup_date_last_purch END "
                       "WHERE Sup_code = ?"),
        {QVariant::fromValue(net), QVariant::fromValue(net), int(purchase),
         QVariant::fromValue(net), int(purchase), entry.date, supplier.code});
}

} // namespace orvel::payables
