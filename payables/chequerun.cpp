#include "payables/chequerun.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/openitems.h"
#include "foundation/remotequeue.h"
#include "ledger/concil.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"
#include "payables/disbursements.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace orvel::payables {

namespace {

// Lengths compared to the hundredth of an inch, so sixths of an inch add up exactly.
long hundredths(double inches) {
    return std::lround(inches * 100.0);
}

} // namespace

ChequePageLayout ChequePageLayout::read(Connection& company, const QString& pageTable,
                                        const QString& optionsTable) {
    ChequePageLayout l;
    QSqlQuery p = company.exec(
        QStringLiteral("SELECT Apchqfrm1_page_len, Apchqfrm1_page_width, Apchqfrm1_header_len, "
                       "Apchqfrm1_detail_len, Apchqfrm1_footer_len FROM %1")
            .arg(pageTable));
    if (p.next()) {
        l.pageLength = p.value(0).toDouble();
        l.pageWidth = p.value(1).toDouble();
        l.header = p.value(2).toDouble();
        l.detail = p.value(3).toDouble();
        l.footer = p.value(4).toDouble();
    }
    QSqlQuery o = company.exec(
        QStringLiteral("SELECT ApchqFrm4Band1, ApchqFrm4Band2, ApchqFrm4Band3, ApchqFrm4Lines, "
                       "ApchqFrm4WhichLine FROM %1")
            .arg(optionsTable));
    if (o.next()) {
        for (int i = 0; i < 3; ++i)
            l.kinds[size_t(i)] = o.value(i).toInt();
        l.leadingLines = std::max(0, o.value(3).toInt());
        l.detailsLine = o.value(4).toInt();
    }
    return l;
}

int ChequePageLayout::chequeSection() const {
    for (int i = 0; i < 3; ++i)
        if (kinds[size_t(i)] == 0)
            return i + 1;
    return 0;
}

double ChequePageLayout::usedAtStart() const {
    return chequeSection() == 2 ? detail + footer : header + footer;
}

std::vector<int> ChequePageLayout::pagesOf(int invoices) const {
    const long total = hundredths(header + detail + footer);
    const double start = usedAtStart() + leadingLines / 6.0;
    std::vector<int> pages{0};
    double used = start;
    for (int i = 0; i < invoices; ++i) {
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
    try {
        releaseBank();
    } catch (...) {
        // A lock row left behind is removed as stale when the session ends.
    }
}

int ChequeRun::periodOf(const QDate& date) {
    if (const auto known = m_periods.constFind(date); known != m_periods.constEnd())
        return *known;
    const int period = findPeriod(date);
    m_periods.insert(date, period);
    return period;
}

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
        for (;;) {
            const std::optional<int> answer = m_question(date);
            if (answer && *answer >= 1 && *answer <= 13)
                return *answer;
        }
    }
    // The period of the date's month; the first period when no period names that month.
    const QVariant month = m_company.scalar(
        QStringLiteral("SELECT MIN(Period_no) FROM Periods WHERE MonthNum = ?"), {date.month()});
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
    plan.bankAccount = records.settings().banks[size_t(slot)];
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Apchqh_seq FROM apchqh WHERE Apchqh_accnt2 = ? ORDER BY Apchqh_seq"),
        {plan.bankAccount});
    QList<int> sequences;
    while (q.next())
        sequences << q.value(0).toInt();
    for (int seq : sequences) {
        std::optional<Cheque> cheque = records.load(seq);
        if (!cheque)
            continue;
        const int index = int(plan.cheques.size());
        const std::vector<int> pages = layout.pagesOf(int(cheque->lines.size()));
        int first = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            plan.pages.push_back({index, QString::number(next++), p > 0, first, pages[p]});
            first += pages[p];
        }
        cheque->number = plan.pages[plan.pages.size() - pages.size()].number;
        plan.periods.push_back(periodOf(cheque->date));
        plan.cheques.push_back(std::move(*cheque));
    }
    plan.nextNumber = next;
    return plan;
}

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
        if (account == 0 || amount.isZero())
            continue;
        ledger::JournalLine line;
        line.account = account;
        if (amount > Currency())
            line.debit = amount;
        else
            line.credit = -amount;
        line.taxPayment = cheque.taxPayment;
        e.lines.push_back(line);
    }
    return e;
}

std::optional<QString> ChequeRun::check(const ChequeRunPlan& plan) {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    const int journal = journalOf(plan.bankAccount);
    QSet<QString> keys;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        const Cheque& cheque = plan.cheques[i];
        auto refused = [&](const QString& why) {
            return msg("ap09.chequeRefused", m_language)
                .arg(cheque.number, cheque.name.trimmed(), why);
        };
        ledger::JournalEntry entry = entryOf(plan, i);
        entry.journal = journal;
        const QString key = QStringLiteral("%1|%2|%3")
                                .arg(entry.period)
                                .arg(entry.reference, entry.date.toString(Qt::ISODate));
        try {
            if (keys.contains(key) || m_writer->exists(entry.key()))
                return refused(
                    m_writer->message(ledger::JournalError::Fault::DuplicateKey, entry.reference));
            keys.insert(key);
            m_writer->check(entry);
        } catch (const ledger::JournalError& e) {
            return refused(e.message());
        }
        if (!cheque.supplier.trimmed().isEmpty() &&
            m_company
                    .scalarPrepared(QStringLiteral("SELECT COUNT(*) FROM sup WHERE Sup_code = ?"),
                                    {cheque.supplier.trimmed()})
                    .toInt() == 0)
            return refused(msg("ap04.unknownSupplier", m_language).arg(cheque.supplier.trimmed()));
        if (std::optional<QString> paid = paidInvoice(cheque))
            return refused(*paid);
    }
    return std::nullopt;
}

void ChequeRun::number(const ChequeRunPlan& plan) {
    Transaction transaction(m_company);
    for (const Cheque& cheque : plan.cheques)
        m_company.execPrepared(
            QStringLiteral("UPDATE apchqh SET Apchqh_cheque = ? WHERE Apchqh_seq = ?"),
            {cheque.number, cheque.seq});
    transaction.commit();
}

bool ChequeRun::claimBank(int slot, int session, QString* holder) {
    const QString key = QStringLiteral("%1/%2").arg(m_company.catalog()).arg(slot + 1);
    if (m_claim && m_claim->first == key)
        return true;
    releaseBank();
    if (!m_locks.LockRecord(QStringLiteral("apchqrun"), key, QStringLiteral("ap09"), session,
                            m_user)) {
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
    const auto [key, session] = *m_claim;
    m_claim.reset();
    m_locks.UnlockRecord(QStringLiteral("apchqrun"), key, session);
}

namespace {

bool sameLines(const std::vector<ChequeLine>& a, const std::vector<ChequeLine>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ChequeLine& x, const ChequeLine& y) {
                          return x.invoice == y.invoice && x.date == y.date &&
                                 x.dueDate == y.dueDate && x.amount == y.amount &&
                                 x.discount == y.discount;
                      });
}

} // namespace

std::optional<QString> ChequeRun::staleReason(const Cheque& planned,
                                              const std::optional<Cheque>& stored) {
    if (!stored)
        return msg("ap09.chequeGone", m_language);
    const Cheque& c = *stored;
    if (c.number.trimmed() != planned.number || c.supplier.trimmed() != planned.supplier.trimmed() ||
        c.date != planned.date || c.name != planned.name || c.amount != planned.amount ||
        c.accounts != planned.accounts || c.distribution != planned.distribution ||
        c.taxPayment != planned.taxPayment || !sameLines(c.lines, planned.lines))
        return msg("ap09.chequeChanged", m_language);
    return paidInvoice(c);
}

std::optional<QString> ChequeRun::paidInvoice(const Cheque& cheque) {
    const QString supplier = cheque.supplier.trimmed();
    if (supplier.isEmpty())
        return std::nullopt;
    // The balances of the cheque's invoices read together.
    QStringList invoices;
    for (const ChequeLine& line : cheque.lines)
        invoices << line.invoice;
    const std::vector<Currency> balances = payableInvoiceBalances(m_company, supplier, invoices);
    for (size_t i = 0; i < cheque.lines.size(); ++i) {
        const ChequeLine& line = cheque.lines[i];
        // Nothing left to pay on it (a line paying more than is open is the user's choice and
        // stays allowed).
        const Currency open = balances[i];
        if (!line.amount.isZero() &&
            (isSettled(open) || (line.amount > Currency()) != (open > Currency())))
            return msg("ap09.invoicePaidSince", m_language).arg(line.invoice);
    }
    return std::nullopt;
}

ChequeRunResult ChequeRun::post(const ChequeRunPlan& plan) {
    if (!m_writer)
        m_writer = std::make_unique<ledger::JournalWriter>(m_company, m_language);
    ChequeRunResult result;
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
    suppliers.sort();
    prepareRemoteQueue(m_company);
    for (const QString& supplier : suppliers)
        items.prepare(supplier);
    const int journal = journalOf(plan.bankAccount);

    Transaction transaction(m_company);
    // The suppliers first, in one order: a payment posted meanwhile (its balance moves first)
    // is then in the open items read below, and one posted later waits for this run. A
    // supplier found here stays until the commit (held, or the whole database is).
    const QString forUpdate = m_company.dialect().forUpdate();
    QSet<QString> present;
    for (const QString& supplier : suppliers)
        if (m_company
                .scalarPrepared(QStringLiteral("SELECT Sup_code FROM sup WHERE Sup_code = ?") +
                                    forUpdate,
                                {supplier})
                .isValid())
            present.insert(supplier);
    m_company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_ap_chqno%1 = ?").arg(plan.slot + 1),
                   {plan.nextNumber});
    ledger::BankReconciliationItems bank(m_company);
    QSet<QString> keys;
    for (size_t i = 0; i < plan.cheques.size(); ++i) {
        const Cheque& cheque = plan.cheques[i];
        auto refuse = [&](const QString& why) {
            result.refused << msg("ap09.chequeNotPosted", m_language)
                                  .arg(cheque.number, cheque.name.trimmed(), why);
        };
        // The cheque as the list holds it now, held until the commit.
        if (std::optional<QString> why = staleReason(cheque, records.loadHeld(cheque.seq))) {
            refuse(*why);
            continue;
        }
        const QString supplier = cheque.supplier.trimmed();
        ledger::JournalEntry entry = entryOf(plan, i);
        entry.journal = journal;
        const QString key = QStringLiteral("%1|%2|%3").arg(entry.period).arg(
            entry.reference, entry.date.toString(Qt::ISODate));
        if (keys.contains(key) || m_writer->exists(entry.key())) {
            refuse(m_writer->message(ledger::JournalError::Fault::DuplicateKey, entry.reference));
            continue;
        }
        keys.insert(key);
        try {
            m_writer->check(entry);
        } catch (const ledger::JournalError& e) {
            refuse(e.message());
            continue;
        }
        if (!supplier.isEmpty() && !present.contains(supplier)) {
            refuse(msg("ap04.unknownSupplier", m_language).arg(supplier));
            continue;
        }
        m_writer->post(entry);
        bank.addPrintedCheque(cheque.accounts[1], cheque.number, cheque.date, cheque.amount,
                              supplier, cheque.name);

        Disbursement document;
        document.supplier = supplier;
        document.notToSupplier = supplier.isEmpty();
        document.reference = cheque.number;
        document.date = cheque.date;
        for (const ledger::JournalLine& line : entry.lines)
            document.lines.push_back({line.account, QString(), line.debit, line.credit});
        const int headerSeq = writeDisbursementHeader(m_company, document, m_user);
        if (taxes) {
            std::vector<TaxWorkRow> rows;
            for (const TaxWorkRow& row : records.taxLines(cheque.seq))
                if (row.taxTotal > Currency())
                    rows.push_back(row);
            postTaxLines(m_company, TaxRepTable::Purchases, rates, rows, PurchaseTaxTypes,
                         cheque.date, cheque.number);
        }
        if (!supplier.isEmpty()) {
            QList<PayableItem> paid;
            for (const ChequeLine& line : cheque.lines) {
                PayableItem item;
                item.supplier = supplier;
                item.invoice = line.invoice;
                item.ref = cheque.number;
                item.date = cheque.date;
                item.dueDate = line.dueDate;
                item.type = QString::fromLatin1(CapType::Payment);
                item.amount = -line.amount;
                paid << item;
            }
            m_company.execPrepared(
                QStringLiteral("UPDATE sup SET Sup_date_last_pmt = ? WHERE Sup_code = ?"),
                {cheque.date, supplier});
            if (paid.isEmpty())
                LogRemoteChange(m_company, QStringLiteral("sup"), supplier, RemoteChanged);
            else
                items.post(paid);
            QList<DisbursementInvoice> details;
            for (const ChequeLine& line : cheque.lines)
                details << DisbursementInvoice{line.invoice, QString::fromLatin1(CapType::Purchase),
                                               line.date, line.dueDate, line.amount,
                                               line.payment()};
            writeDisbursementDetails(m_company, document, supplier, headerSeq, details);
        }
        // Held above: the row is there.
        if (!records.remove(cheque.seq))
            throw Error(msg("ap09.chequeGone", m_language));
        ++result.posted;
    }
    transaction.commit();
    return result;
}

} // namespace orvel::payables
