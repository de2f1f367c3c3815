/*
 * Takes a bank account's cheque list from plan to ledger. plan() reads the cheques, finds their
 * periods and hands out page numbers; leaveOut() drops a cheque and numbers the rest again;
 * number() stores the numbers; check() reports the first cheque that cannot be posted; post()
 * repeats the checks under locks and books what passes in one transaction. post() compares each
 * stored cheque, its number included, with the plan, so number() must have run on that same plan
 * before. Cheques and periods of a plan match by index. Settings and periods are kept until the
 * next plan().
 */
#include "payables/chequerun.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/openitems.h"
#include "foundation/remotequeue.h"
#include "foundation/rowcolumns.h"
#include "ledger/concil.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"
#include "payables/disbursements.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace orvel::payables {

namespace {

// Lengths compared to the hundredth of an inch, so sixths of an inch add up exactly.
long hundredths(double inches) {
    // Example: 8.5 plus fifteen separate sixths may come out a hair under 11, and both still
    // compare as 1100.
    return std::lround(inches * 100.0);
}

} // namespace

ChequePageLayout ChequePageLayout::read(Connection& company, const QString& pageTable,
                                        const QString& optionsTable) {
    // A table without a row leaves the structure's defaults in place; when there are several rows,
    // only the first one is read.
    ChequePageLayout l;
    QSqlQuery p = company.exec(
        QStringLiteral("SELECT Apchqfrm1_page_len, Apchqfrm1_page_width, Apchqfrm1_header_len, "
                       "Apchqfrm1_detail_len, Apchqfrm1_footer_len FROM %1")
            .arg(pageTable));
    if (p.next()) {
        readColumns(p, 0, l.pageLength, l.pageWidth, l.header, l.detail, l.footer);
    }
    QSqlQuery o = company.exec(
        QStringLiteral("SELECT ApchqFrm4Band1, ApchqFrm4Band2, ApchqFrm4Band3, ApchqFrm4Lines, "
                       "ApchqFrm4WhichLine FROM %1")
            .arg(optionsTable));
    if (o.next()) {
        for (int i = 0; i < 3; ++i)
            l.kinds[size_t(i)] = o.value(i).toInt();
        // A negative count would make a page look emptier than it is in pagesOf(), so it is taken
        // as 0.
        l.leadingLines = std::max(0, o.value(3).toInt());
        l.detailsLine = o.value(4).toInt();
    }
    return l;
}

// Gives the position, 1 to 3, of the first section of kind 0, or 0 when there is none. Callers
// compare it with a section index plus one.
int ChequePageLayout::chequeSection() const {
    for (int i = 0; i < 3; ++i)
        if (kinds[size_t(i)] == 0)
            return i + 1;
    return 0;
}

// The length counted as used before the first stub line, chosen so that exactly one stub remains
// to be filled: the header when the cheque is in the middle, otherwise the detail.
double ChequePageLayout::usedAtStart() const {
    return chequeSection() == 2 ? detail + footer : header + footer;
}

// Gives the number of invoices on each page. Example: sections of 3.5, 3.5 and 4 inches with the
// cheque in the footer and 2 leading lines start at 7.5 + 2/6 inches; after 19 invoices 11 inches
// are used, so 20 invoices give pages of 19 and 1. A cheque without invoices still gets one page,
// holding 0.
std::vector<int> ChequePageLayout::pagesOf(int invoices) const {
    const long total = hundredths(header + detail + footer);
    const double start = usedAtStart() + leadingLines / 6.0;
    std::vector<int> pages{0};
    double used = start;
    for (int i = 0; i < invoices; ++i) {
        // Counted before the space is tested, so each page takes at least one invoice even when
        // the leading lines already fill it, and the loop always moves on.
        ++pages.back();
        used += 1.0 / 6.0;
        // A layout without lengths (none designed yet) keeps a cheque on one page.
        if (i + 1 < invoices && total > 0 && total <= hundredths(used)) {
            pages.push_back(0);
            used = start;
        }
    }
    return pages;
}

ChequeRun::ChequeRun(Connection& company, RecordLocks& locks, QString user, int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language) {}

ChequeRun::~ChequeRun() {
    // An exception leaving a destructor would end the program, so a failed unlock is swallowed
    // here.
    try {
        releaseBank();
    } catch (...) {
        // A lock row left behind is removed as stale when the session ends.
    }
}

// Remembers the period by date, so cheques of the same date cost one search and, with 13 periods,
// one question to the user. plan() empties the memory.
int ChequeRun::periodOf(const QDate& date) {
    if (const auto known = m_periods.constFind(date); known != m_periods.constEnd())
        return *known;
    const int period = findPeriod(date);
    m_periods.insert(date, period);
    return period;
}

// Tries three ways in turn: the settings' own calculation for period type 1, the user's answer
// when there are 13 periods, and otherwise the month of the date. The settings are read at first
// use and kept for the run.
int ChequeRun::findPeriod(const QDate& date) {
    if (!m_settings)
        m_settings =
            std::make_unique<ledger::PeriodSettings>(ledger::PeriodSettings::read(m_company));
    const ledger::PeriodSettings& settings = *m_settings;
    // A cheque is never dated in a year the year end has closed.
    settings.checkPostingDate(date, m_language, true);
    if (settings.periodType == 1)
        return settings.periodOf(ledger::Module::Payables, date, m_language);
    if (settings.periods == 13) {
        if (!m_question)
            throw Error(msg("ap09.periodNeeded", m_language));
        // There is no way out without a period: a missing answer, or one outside 1 to 13, puts the
        // question again.
        for (;;) {
            const std::optional<int> answer = m_question(date);
            if (answer && *answer >= 1 && *answer <= 13)
                return *answer;
        }
    }
    // The period of the date's month; the first period when no period names that month.
    const QVariant month = m_company.scalar(
        QStringLiteral("SELECT MIN(Period_no) FROM Periods WHERE MonthNum = ?"), {date.month()});
    // MIN gives a null value when no period has the month, so null here means no match rather than
    // period 0.
    if (!month.isNull())
        return month.toInt();
    return m_company.scalar(QStringLiteral("SELECT Period_no FROM Periods ORDER BY Period_no"))
        .toInt();
}

int ChequeRun::journalOf(int bankAccount) {
    return disbursementJournal(
        m_company
            .scalar(QStringLiteral("SELECT Glm_currency FROM glm WHERE Glm_account = ?"),
                    {bankAccount})
            .toInt());
}

ChequeRunPlan ChequeRun::plan(int slot, const QString& firstNumber,
                              const ChequePageLayout& layout) {
    bool ok = false;
    // Blanks around the number are accepted and leading zeros are lost: 00120 starts the run at
    // 120. Zero passes, a negative number does not.
    qint64 next = firstNumber.trimmed().toLongLong(&ok);
    if (!ok || next < 0)
        throw Error(msg("ap09.firstNumberNotWhole", m_language));
    // The settings and the periods found (or answered) hold for one run.
    m_settings.reset();
    m_periods.clear();
    ChequeRunPlan plan;
    plan.slot = slot;
    ChequeRecords records(m_company, m_language);
    records.readSettings();
    // slot counts from 0 here, whereas the control column written by post() and the lock key of
    // claimBank() use slot + 1.
    plan.bankAccount = records.settings().banks[size_t(slot)];
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Apchqh_seq FROM apchqh WHERE Apchqh_accnt2 = ? ORDER BY Apchqh_seq"),
        {plan.bankAccount});
    QList<int> sequences;
    while (q.next())
        sequences << q.value(0).toInt();
    // The cheques read together, in the order of their numbers.
    for (std::optional<Cheque> cheque : records.loadAll(sequences)) {
        // Added together with the cheque below, so that both lists keep the same index; entryOf()
        // relies on this.
        plan.periods.push_back(periodOf(cheque->date));
        plan.cheques.push_back(std::move(*cheque));
    }
    paginate(plan, next, layout);
    return plan;
}

// Each page uses up a number, continuation pages too, and a cheque goes by the number of its first
// page. Example: starting at 500, a cheque of two pages and one of a single page give pages 500,
// 501 and 502, cheque numbers 500 and 502, and 503 as the next number.
void ChequeRun::paginate(ChequeRunPlan& plan, qint64 next, const ChequePageLayout& layout) {
    plan.pages.clear();
    for (size_t index = 0; index < plan.cheques.size(); ++index) {
        Cheque& cheque = plan.cheques[index];
        const std::vector<int> pages = layout.pagesOf(int(cheque.lines.size()));
        int first = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            plan.pages.push_back({int(index), QString::number(next++), p > 0, first, pages[p]});
            first += pages[p];
        }
        // pagesOf() gives at least one page, so stepping back by its count lands on the first page
        // just added for this cheque.
        cheque.number = plan.pages[plan.pages.size() - pages.size()].number;
    }
    plan.nextNumber = next;
}

// Returns a new plan without the cheque and leaves the given one as it was. The numbering restarts
// from the same first number, so cheques after the gap move down; their new numbers must be stored
// with number() before post(), which would otherwise refuse them as changed. An unknown seq drops
// nothing.
ChequeRunPlan ChequeRun::leaveOut(const ChequeRunPlan& plan, int seq,
                                  const ChequePageLayout& layout) {
    ChequeRunPlan rest = plan;
    rest.cheques.clear();
    rest.periods.clear();
    for (size_t i = 0; i < plan.cheques.size(); ++i)
        if (plan.cheques[i].seq != seq) {
            rest.cheques.push_back(plan.cheques[i]);
            rest.periods.push_back(plan.periods[i]);
        }
    // A plan without pages has used no number yet, so its next number is also its first.
    const qint64 first = plan.pages.empty() ? plan.nextNumber
                                            : plan.pages.front().number.toLongLong();
    paginate(rest, first, layout);
    return rest;
}

// Builds the journal entry from the cheque's distribution. The journal is not set here;
// entriesOf() looks it up once for the bank account and fills it in.
ledger::JournalEntry ChequeRun::entryOf(const ChequeRunPlan& plan, size_t index) const {
    const Cheque& cheque = plan.cheques[index];
    ledger::JournalEntry e;
    e.period = plan.periods[index];
    e.reference = cheque.number;
    e.date = cheque.date;
    e.type = QStringLiteral("4");
    e.memo = cheque.name;
    e.user = m_user;
    for (int i = 0; i < ChequeDistributionLines; ++i) {
        const Currency amount = cheque.distribution[size_t(i)];
        const int account = cheque.accounts[size_t(i)];
        // Slots without an account or an amount give no journal line.
        if (account == 0 || amount.isZero())
            continue;
        ledger::JournalLine line;
        line.account = account;
        // The sign picks the side, and the ledger line holds a positive figure: 250.00 becomes a
        // debit of 250.00, -250.00 a credit of 250.00.
        if (amount > Currency())
            line.debit = amount;
        else
            line.credit = -amount;
        line.taxPayment = cheque.taxPayment;
        e.lines.push_back(line);
    }
    return e;
}

// The result has one entry per cheque in the plan's order, which lets check() and post() use one
// index for both.
std::vector<ledger::JournalEntry> ChequeRun::entriesOf(const ChequeRunPlan& plan) {
    const int journal = journalOf(plan.bankAccount);
    std::vector<ledger::JournalEntry> entries;
    entries.reserve(plan.cheques.size());
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        entries.push_back(entryOf(plan, i));
        entries.back().journal = journal;
    }
    return entries;
}

// Joins period, reference and date with bars to spot two entries of one run with the same key. The
// journal is left out because a run has just one.
QString ChequeRun::entryKeyText(const ledger::JournalEntry& entry) {
    return QStringLiteral("%1|%2|%3")
        .arg(entry.period)
        .arg(entry.reference, entry.date.toString(Qt::ISODate));
}

QSet<QString> ChequeRun::presentSuppliers(const QStringList& suppliers, bool hold) {
    // Several codes a statement, in the order given (sorted by the caller when held); a code is
    // known by its case-folded form, as the database compares codes without case.
    constexpr qsizetype CodesPerStatement = 100;
    QSet<QString> present;
    // Example: 250 codes go out as statements of 100, 100 and 50. An empty list sends no statement
    // and gives an empty set.
    for (qsizetype from = 0; from < suppliers.size(); from += CodesPerStatement) {
        const qsizetype n = std::min(CodesPerStatement, suppliers.size() - from);
        QString in = QStringLiteral("?");
        for (qsizetype k = 1; k < n; ++k)
            in += QStringLiteral(", ?");
        const QVariantList codes(suppliers.begin() + from, suppliers.begin() + from + n);
        // With hold the rows are read for update, which only has a lasting effect inside the
        // caller's transaction.
        QSqlQuery& q = m_company.queryPrepared(
            QStringLiteral("SELECT Sup_code FROM sup WHERE Sup_code IN (%1) ORDER BY Sup_code")
                    .arg(in) +
                (hold ? m_company.dialect().forUpdate() : QString()),
            codes);
        while (q.next())
            present.insert(q.value(0).toString().toCaseFolded());
        // Closes the result before the next statement is run.
        q.finish();
    }
    return present;
}

std::vector<std::vector<Currency>>
ChequeRun::invoiceBalances(const std::vector<const Cheque*>& cheques) {
    // The balances of every cheque's invoices read together.
    std::vector<std::pair<QString, QString>> groups;
    // Cheques that are null or have no supplier add nothing here. The loop that deals the balances
    // out again must skip exactly the same ones, or every later balance would land on the wrong
    // invoice.
    for (const Cheque* cheque : cheques)
        if (cheque && !cheque->supplier.trimmed().isEmpty())
            for (const ChequeLine& line : cheque->lines)
                groups.emplace_back(cheque->supplier.trimmed(), line.invoice);
    const std::vector<Currency> all = invoiceBalancesOf(m_company, PayableItems, groups);
    std::vector<std::vector<Currency>> balances(cheques.size());
    // Runs through the flat list across all cheques, relying on one balance per group in the order
    // asked. Skipped cheques keep an empty list.
    size_t at = 0;
    for (size_t i = 0; i < cheques.size(); ++i)
        if (cheques[i] && !cheques[i]->supplier.trimmed().isEmpty())
            for (size_t k = 0; k < cheques[i]->lines.size(); ++k)
                balances[i].push_back(all[at++]);
    return balances;
}

// Writes nothing to the ledger and stops at the first cheque that fails, in the plan's order; no
// value means that every cheque passed. The balances are taken as stored, while post() also counts
// what earlier cheques of the run pay.
std::optional<ChequeRunRefusal> ChequeRun::check(const ChequeRunPlan& plan) {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    // Everything the checks read is read together first, then each cheque is checked in turn.
    const std::vector<ledger::JournalEntry> entries = entriesOf(plan);
    std::vector<ledger::EntryKey> entryKeys;
    QStringList suppliers;
    std::vector<const Cheque*> cheques;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        entryKeys.push_back(entries[i].key());
        cheques.push_back(&plan.cheques[i]);
        const QString supplier = plan.cheques[i].supplier.trimmed();
        if (!supplier.isEmpty())
            suppliers << supplier;
    }
    // These results are matched to the cheques by index, except the suppliers, which are looked up
    // by case-folded code.
    const std::vector<bool> taken = m_writer->existing(entryKeys);
    const std::vector<std::optional<ledger::JournalError>> faults = m_writer->checkEach(entries);
    const QSet<QString> present = presentSuppliers(suppliers, false);
    const std::vector<std::vector<Currency>> balances = invoiceBalances(cheques);
    QSet<QString> keys;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        const Cheque& cheque = plan.cheques[i];
        auto refused = [&](const QString& why) {
            return ChequeRunRefusal{msg("ap09.chequeRefused", m_language)
                                        .arg(cheque.number, cheque.name.trimmed(), why),
                                    cheque.seq, false};
        };
        const QString key = entryKeyText(entries[i]);
        // The set finds a repeat within the run, taken finds an entry already in the journal; both
        // give the same message.
        if (keys.contains(key) || taken[i])
            return refused(
                m_writer->message(ledger::JournalError::Fault::DuplicateKey, entries[i].reference));
        keys.insert(key);
        if (faults[i])
            return refused(faults[i]->message());
        const QString supplier = cheque.supplier.trimmed();
        if (!supplier.isEmpty() && !present.contains(supplier.toCaseFolded()))
            return refused(msg("ap04.unknownSupplier", m_language).arg(supplier));
        // The last value is true for this refusal alone, so the caller can tell a cheque whose
        // invoice has been paid from the other cases.
        if (std::optional<QString> paid = paidInvoice(cheque, balances[i]))
            return ChequeRunRefusal{msg("ap09.chequePaidSince", m_language)
                                        .arg(cheque.number, cheque.name.trimmed(), *paid),
                                    cheque.seq, true};
    }
    return std::nullopt;
}

void ChequeRun::number(const ChequeRunPlan& plan) {
    // Several cheques a statement, each given its number by its sequence number.
    constexpr size_t ChequesPerStatement = 100;
    // One transaction around all the statements, so that the list never shows a run numbered in
    // part.
    Transaction transaction(m_company);
    for (size_t from = 0; from < plan.cheques.size(); from += ChequesPerStatement) {
        const size_t n = std::min(ChequesPerStatement, plan.cheques.size() - from);
        QString pick = QStringLiteral("CASE Apchqh_seq");
        QString in = QStringLiteral("?");
        QVariantList params;
        for (size_t k = 0; k < n; ++k) {
            // Two cheques give CASE Apchqh_seq WHEN ? THEN ? WHEN ? THEN ?, filled with sequence
            // number and cheque number in turn.
            pick += QStringLiteral(" WHEN ? THEN ?");
            params << plan.cheques[from + k].seq << plan.cheques[from + k].number;
        }
        for (size_t k = 1; k < n; ++k)
            in += QStringLiteral(", ?");
        // The sequence numbers go in a second time for the IN list. They must follow all the WHEN
        // pairs, because the values are bound in the order of the question marks.
        for (size_t k = 0; k < n; ++k)
            params << plan.cheques[from + k].seq;
        m_company.execPrepared(
            QStringLiteral("UPDATE apchqh SET Apchqh_cheque = %1 ELSE Apchqh_cheque END "
                           "WHERE Apchqh_seq IN (%2)")
                .arg(pick, in),
            params);
    }
    transaction.commit();
}

// Reserves a bank account of this company for one run. The key is made of the catalog and slot +
// 1, so the same slot in another company does not collide.
bool ChequeRun::claimBank(int slot, int session, QString* holder) {
    const QString key = QStringLiteral("%1/%2").arg(m_company.catalog()).arg(slot + 1);
    // Asking again for the bank already held succeeds without a second lock.
    if (m_claim && m_claim->first == key)
        return true;
    // At most one bank is held at a time. The old one is given up before the new one is tried, so
    // after a failure none is held.
    releaseBank();
    if (!m_locks.LockRecord(QStringLiteral("apchqrun"), key, QStringLiteral("ap09"), session,
                            m_user)) {
        // The caller may pass null when it does not need to know who holds the bank.
        if (holder)
            *holder = m_locks.current().user;
        return false;
    }
    m_claim = std::pair{key, session};
    return true;
}

void ChequeRun::releaseBank() {
    if (!m_claim)
        return;
    // Copied, because the reset below destroys the stored claim. Forgetting it before the unlock
    // means that a failing unlock is not tried again by the destructor.
    const auto [key, session] = *m_claim;
    m_claim.reset();
    m_locks.UnlockRecord(QStringLiteral("apchqrun"), key, session);
}

namespace {

bool sameLines(const std::vector<ChequeLine>& a, const std::vector<ChequeLine>& b) {
    // The form with both end positions also gives false when the lists differ in length. The order
    // of the lines counts too.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const ChequeLine& x, const ChequeLine& y) {
            return x.invoice == y.invoice && x.date == y.date && x.dueDate == y.dueDate &&
                   x.amount == y.amount && x.discount == y.discount;
        });
}

} // namespace

// Compares what gets booked with the cheque as stored now. The stored number must equal the
// planned one, so a cheque never passed through number(), or numbered since by another plan,
// counts as changed. The address and the amount in words are not compared.
bool ChequeRun::changedSince(const Cheque& planned, const Cheque& c) {
    return c.number.trimmed() != planned.number ||
           c.supplier.trimmed() != planned.supplier.trimmed() || c.date != planned.date ||
           c.name != planned.name || c.amount != planned.amount || c.accounts != planned.accounts ||
           c.distribution != planned.distribution || c.taxPayment != planned.taxPayment ||
           !sameLines(c.lines, planned.lines);
}

// Returns the message for the first invoice that can no longer be paid, or nothing when the cheque
// may go on. The balances must be in the order of the cheque's lines. A cheque without supplier
// has no open items and passes.
std::optional<QString> ChequeRun::paidInvoice(const Cheque& cheque,
                                              const std::vector<Currency>& balances) {
    if (cheque.supplier.trimmed().isEmpty())
        return std::nullopt;
    for (size_t i = 0; i < cheque.lines.size() && i < balances.size(); ++i) {
        const ChequeLine& line = cheque.lines[i];
        // Nothing left to pay on it (a line paying more than is open is the user's choice and
        // stays allowed).
        const Currency open = balances[i];
        // Examples for a line of 100.00: an open balance of 40.00 passes, a settled one is
        // refused, and so is -20.00, because the sign has turned. A credit line of -30.00 against
        // -30.00 passes. Lines at 0 are not tested.
        if (!line.amount.isZero() &&
            (isSettled(open) || (line.amount > Currency()) != (open > Currency())))
            return msg("ap09.invoicePaidSince", m_language).arg(line.invoice);
    }
    return std::nullopt;
}

// Books the cheques that pass and gives a reason for each one that does not; a refusal skips that
// cheque only, while an exception leaves before the commit. The order matters: suppliers are held
// first, then the cheques, and only then are balances, journal keys and accounts read, so the
// decisions rest on values read after the holds.
ChequeRunResult ChequeRun::post(const ChequeRunPlan& plan) {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    ChequeRunResult result;
    // An empty plan leaves both numbers of the result empty.
    if (!plan.pages.empty()) {
        result.firstNumber = plan.pages.front().number;
        result.lastNumber = plan.pages.back().number;
    }
    ChequeRecords records(m_company, m_language);
    records.readSettings();
    const bool taxes = records.settings().taxSystem != 0;
    const std::vector<TaxRate> rates =
        taxes ? readTaxRates(m_company, TaxRepTable::Purchases) : std::vector<TaxRate>();
    PayableItemWriter items(m_company, m_locks, m_user, m_language);
    QStringList suppliers;
    for (const Cheque& cheque : plan.cheques)
        if (!cheque.supplier.trimmed().isEmpty() && !suppliers.contains(cheque.supplier.trimmed()))
            suppliers << cheque.supplier.trimmed();
    // Sorted because presentSuppliers() holds the rows in the order given, and runs that share
    // suppliers should meet them in the same order.
    suppliers.sort();
    prepareRemoteQueue(m_company);
    items.prepareAll(suppliers);
    // Built from the plan, not from the stored cheques. This holds because a cheque that differs
    // from its plan is refused by changedSince() below.
    const std::vector<ledger::JournalEntry> entries = entriesOf(plan);

    Transaction transaction(m_company);
    // The suppliers first, in one order: a payment posted meanwhile (its balance moves first)
    // is then in the open items read below, and one posted later waits for this run. A
    // supplier found here stays until the commit (held, or the whole database is).
    const QSet<QString> present = presentSuppliers(suppliers, true);
    // Written whatever the checks decide: the numbers of refused cheques stay used and are not
    // handed out again.
    m_company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_ap_chqno%1 = ?").arg(plan.slot + 1),
                   {plan.nextNumber});

    // The cheques as the list holds them now, held until the commit (in the order of their
    // numbers), then everything the checks read: the invoices' balances, the journal keys and
    // the accounts.
    QList<int> seqs;
    for (const Cheque& cheque : plan.cheques)
        seqs << cheque.seq;
    std::vector<Cheque> held = records.loadHeldAll(seqs);
    // The pointers lead into held, which must not grow or shrink from here on.
    QHash<int, const Cheque*> stored;
    for (const Cheque& cheque : held)
        stored.insert(cheque.seq, &cheque);
    std::vector<const Cheque*> now;
    std::vector<ledger::EntryKey> entryKeys;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        // Null marks a cheque that is no longer in the list. It keeps its place so that the
        // indexes still match, and invoiceBalances() accepts it.
        now.push_back(stored.value(plan.cheques[i].seq, nullptr));
        entryKeys.push_back(entries[i].key());
    }
    const std::vector<std::vector<Currency>> balances = invoiceBalances(now);
    const std::vector<bool> taken = m_writer->existing(entryKeys);
    const std::vector<std::optional<ledger::JournalError>> faults = m_writer->checkEach(entries);

    // Each cheque decided in turn; what the cheques posted before it pay counts against the
    // balances read above.
    QHash<QString, Currency> paidInRun; // by supplier and invoice, case-folded
    auto invoiceKey = [](const QString& supplier, const QString& invoice) {
        // The control character between the two parts keeps pairs apart that would read alike when
        // joined, such as A with BC and AB with C.
        return supplier.toCaseFolded() + QChar(0x1F) + invoice.toCaseFolded();
    };
    QSet<QString> keys;
    std::vector<size_t> posted;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        const Cheque& cheque = plan.cheques[i];
        auto refuse = [&](const QString& why) {
            result.refused << msg("ap09.chequeNotPosted", m_language)
                                  .arg(cheque.number, cheque.name.trimmed(), why);
        };
        const QString supplier = cheque.supplier.trimmed();
        if (!now[i]) {
            refuse(msg("ap09.chequeGone", m_language));
            continue;
        }
        // Once this test is passed, the planned and the stored cheque agree in lines and amounts,
        // so the code below may use either.
        if (changedSince(cheque, *now[i])) {
            refuse(msg("ap09.chequeChanged", m_language));
            continue;
        }
        std::vector<Currency> open = balances[i];
        // The amounts in paidInRun are negative, so adding them lowers the balance. Example: with
        // 100.00 open and a first cheque paying 60.00, a second one sees 40.00 and passes; had the
        // first paid 100.00, the second would see 0 and be refused.
        for (size_t k = 0; k < open.size() && k < now[i]->lines.size(); ++k)
            open[k] += paidInRun.value(invoiceKey(supplier, now[i]->lines[k].invoice));
        if (std::optional<QString> why = paidInvoice(*now[i], open)) {
            refuse(*why);
            continue;
        }
        const QString key = entryKeyText(entries[i]);
        if (keys.contains(key) || taken[i]) {
            refuse(
                m_writer->message(ledger::JournalError::Fault::DuplicateKey, entries[i].reference));
            continue;
        }
        keys.insert(key);
        if (faults[i]) {
            refuse(faults[i]->message());
            continue;
        }
        if (!supplier.isEmpty() && !present.contains(supplier.toCaseFolded())) {
            refuse(msg("ap04.unknownSupplier", m_language).arg(supplier));
            continue;
        }
        // Done only after the last check, so a refused cheque does not lower the balances seen by
        // those after it.
        if (!supplier.isEmpty())
            for (const ChequeLine& line : cheque.lines)
                paidInRun[invoiceKey(supplier, line.invoice)] -= line.amount;
        posted.push_back(i);
    }

    // The cheques posted, table by table, each table's rows in the order of the cheques.
    std::vector<ledger::JournalEntry> postedEntries;
    std::vector<ledger::BankReconciliationItems::PrintedCheque> printed;
    std::vector<Disbursement> documents;
    QStringList payees;
    std::vector<QList<DisbursementInvoice>> details;
    QList<PayableItem> paid;
    QStringList withoutItems;
    QHash<QString, std::pair<QString, QDate>> lastPayment; // by case-folded supplier
    QStringList lastPaymentOrder;
    QList<int> postedSeqs;
    // This loop only collects, and nothing is written until it ends. documents, payees and details
    // get one element per cheque and must stay in step.
    for (const size_t i : posted) {
        const Cheque& cheque = plan.cheques[i];
        const QString supplier = cheque.supplier.trimmed();
        const ledger::JournalEntry& entry = entries[i];
        postedEntries.push_back(entry);
        printed.push_back(
            {cheque.accounts[1], cheque.number, cheque.date, cheque.amount, supplier, cheque.name});
        Disbursement document;
        document.supplier = supplier;
        // A cheque without supplier is still booked and archived, but gets no open items and no
        // last payment date.
        document.notToSupplier = supplier.isEmpty();
        document.reference = cheque.number;
        document.date = cheque.date;
        for (const ledger::JournalLine& line : entry.lines)
            document.lines.push_back({line.account, QString(), line.debit, line.credit});
        documents.push_back(document);
        payees << supplier;
        // Added even when there is no supplier, as an empty list, to keep the index in step with
        // documents.
        details.emplace_back();
        if (!supplier.isEmpty()) {
            for (const ChequeLine& line : cheque.lines) {
                PayableItem item;
                item.supplier = supplier;
                item.invoice = line.invoice;
                item.ref = cheque.number;
                item.date = cheque.date;
                item.dueDate = line.dueDate;
                item.type = QString::fromLatin1(CapType::Payment);
                // The payment takes off the whole line amount, not payment(): a line of 100.00
                // gives an item of -100.00 whatever its discount. payment() goes only into the
                // archive, beside the amount.
                item.amount = -line.amount;
                paid << item;
                details.back() << DisbursementInvoice{
                    line.invoice, QString::fromLatin1(CapType::Purchase),
                    line.date,    line.dueDate,
                    line.amount,  line.payment()};
            }
            // Such a cheque adds no open item, so the change of its supplier is logged separately
            // further down.
            if (cheque.lines.empty())
                withoutItems << supplier;
            const QString folded = supplier.toCaseFolded();
            // The order list takes each supplier once, at its first cheque, while the entry below
            // is overwritten, so the last cheque in the run's order gives the date.
            if (!lastPayment.contains(folded))
                lastPaymentOrder << folded;
            lastPayment[folded] = {supplier, cheque.date};
        }
        postedSeqs << cheque.seq;
    }
    m_writer->postAll(postedEntries);
    ledger::BankReconciliationItems(m_company).addPrintedCheques(printed);
    writeDisbursementArchives(m_company, documents, payees, details, m_user);
    if (taxes)
        for (const size_t i : posted) {
            const Cheque& cheque = plan.cheques[i];
            std::vector<TaxWorkRow> rows;
            // Rows whose tax total is 0 or negative are left out. They are read by sequence
            // number, so this has to come before the cheques are removed.
            for (const TaxWorkRow& row : records.taxLines(cheque.seq))
                if (row.taxTotal > Currency())
                    rows.push_back(row);
            postTaxLines(m_company, TaxRepTable::Purchases, rates, rows, PurchaseTaxTypes,
                         cheque.date, cheque.number);
        }
    setLastPayments(lastPaymentOrder, lastPayment);
    items.postAll(paid);
    for (const QString& supplier : withoutItems)
        LogRemoteChange(m_company, QStringLiteral("sup"), supplier, RemoteChanged);
    // Held above: every row is there.
    if (!records.removeAll(postedSeqs))
        throw Error(msg("ap09.chequeGone", m_language));
    result.posted = int(posted.size());
    transaction.commit();
    return result;
}

// Writes the date of the last payment to the suppliers. order has the case-folded codes and last
// gives for each the code as spelled on the cheque, which is the one sent to the database.
void ChequeRun::setLastPayments(const QStringList& order,
                                const QHash<QString, std::pair<QString, QDate>>& last) {
    // The suppliers of one date several a statement (a run usually has one date).
    constexpr qsizetype CodesPerStatement = 100;
    // A statement can set just one date, hence the grouping: 150 suppliers paid on one date take
    // two statements, and two dates take at least two.
    QMap<QDate, QStringList> byDate;
    for (const QString& folded : order) {
        const auto& [code, date] = last.value(folded);
        byDate[date] << code;
    }
    for (auto d = byDate.constBegin(); d != byDate.constEnd(); ++d) {
        const QStringList& codes = d.value();
        for (qsizetype from = 0; from < codes.size(); from += CodesPerStatement) {
            const qsizetype n = std::min(CodesPerStatement, codes.size() - from);
            QString in = QStringLiteral("?");
            for (qsizetype k = 1; k < n; ++k)
                in += QStringLiteral(", ?");
            // The date comes first because its question mark stands before the IN list.
            QVariantList params{d.key()};
            for (qsizetype k = 0; k < n; ++k)
                params << codes[from + k];
            m_company.execPrepared(
                QStringLiteral("UPDATE sup SET Sup_date_last_pmt = ? WHERE Sup_code IN (%1)")
                    .arg(in),
                params);
        }
    }
}

} // namespace orvel::payables
