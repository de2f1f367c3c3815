#include "ledger/journalwriter.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace orvel::ledger {

namespace {

constexpr int ReferenceLength = 30;
constexpr int DescSortLength = 40;

} // namespace

int journalNumber(int journal, int currency) {
    if (journal < 0 || journal > 6 || currency < 0 || currency > 4 ||
        (journal == Journal::General && currency != 0))
        throw Error(QStringLiteral("No journal %1 in currency %2.").arg(journal).arg(currency));
    return currency == 0 ? journal : 10 * journal + currency + 1;
}

int currencyOfJournal(int number) {
    return CurrencyIndexOfCode(number, 0, true);
}

bool isValidJournal(int number) {
    if (number >= 0 && number <= 6)
        return true;
    return currencyOfJournal(number) != 0;
}

PeriodSettings PeriodSettings::read(Connection& company) {
    PeriodSettings s;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Ctrl_PeriodType, Ctrl_periods, Ctrl_gl_period, Ctrl_ar_period, "
                       "Ctrl_ap_period, Ctrl_fa_period FROM ctrl ORDER BY Ctrl_record_no"));
    if (q.next()) {
        s.periodType = q.value(0).toInt();
        s.periods = q.value(1).isNull() ? 12 : q.value(1).toInt();
        s.glPeriod = q.value(2).toInt();
        s.arPeriod = q.value(3).toInt();
        s.apPeriod = q.value(4).toInt();
        s.faPeriod = q.value(5).toInt();
    }
    s.ranges = readPeriodRanges(company);
    return s;
}

QDate PeriodSettings::firstEntryDate() const {
    return ranges.empty() ? QDate() : ranges.front().from.addYears(-1);
}

QDate PeriodSettings::lastEntryDate() const {
    return ranges.empty() ? QDate() : ranges.back().to;
}

bool PeriodSettings::acceptsEntryDate(const QDate& date) const {
    if (!date.isValid())
        return false;
    return ranges.empty() || (date >= firstEntryDate() && date <= lastEntryDate());
}

int PeriodSettings::currentPeriod(Module module) const {
    switch (module) {
    case Module::GeneralLedger:
        return glPeriod;
    case Module::Receivables:
        return arPeriod;
    case Module::Payables:
        return apPeriod;
    case Module::Invoicing:
        return faPeriod;
    }
    return glPeriod;
}

int PeriodSettings::screenPeriod(Module module, const QDate& date) const {
    if (periodType != 1)
        return currentPeriod(module);
    try {
        return periodOf(module, date, 1);
    } catch (const Error&) {
        return currentPeriod(module);
    }
}

int PeriodSettings::periodOf(Module module, const QDate& date, int language, bool openingBalance,
                             std::optional<int> sessionPeriod) const {
    if (!date.isValid())
        throw JournalError(JournalError::Fault::InvalidDate,
                           msg("journalwriter.entryHasNoValidDate", language));
    if (periodType != 1)
        return sessionPeriod.value_or(currentPeriod(module));
    if (openingBalance)
        return 0;
    // Periods repeat every year: a date of a closed or a later year would still find one.
    checkPostingDate(date, language);
    try {
        return postingPeriodOfDate(ranges, date, language);
    } catch (const Error& e) {
        throw JournalError(JournalError::Fault::DateOutsidePeriods, e.message());
    }
}

void PeriodSettings::checkPostingDate(const QDate& date, int language,
                                      bool closedYearOnly) const {
    if (ranges.empty() || !date.isValid())
        return;
    const bool inside = closedYearOnly ? date >= ranges.front().from
                                       : IsDateInFiscalRange(1, ranges, date);
    if (!inside)
        throw JournalError(JournalError::Fault::DateOutsidePeriods,
                           msg("journalwriter.dateOutsideOpenFiscalYear", language)
                               .arg(formatDate(date)));
}

EntryTotals entryTotals(const std::vector<JournalLine>& lines) {
    EntryTotals t;
    for (const JournalLine& line : lines) {
        t.debit += line.debit;
        t.credit += line.credit;
    }
    return t;
}

JournalWriter::JournalWriter(Connection& company, int language)
    : m_company(company), m_language(language) {}

QString JournalWriter::message(JournalError::Fault fault, const QString& a,
                               const QString& b) const {
    using F = JournalError::Fault;
    const int l = m_language;
    switch (fault) {
    case F::EmptyReference:
        return msg("journalwriter.referenceEntryMayNotEmpty", l);
    case F::ReferenceTooLong:
        return msg("journalwriter.referenceLongerThan30Characters", l).arg(a);
    case F::InvalidDate:
        return msg("journalwriter.entryHasNoValidDate", l);
    case F::DateOutsidePeriods:
        return msg("journalwriter.noPeriodFiscalYearHolds", l).arg(a);
    case F::InvalidPeriod:
        return msg("journalwriter.notPeriodCompany0", l).arg(a, b);
    case F::InvalidJournal:
        return msg("journalwriter.notJournalNumber", l).arg(a);
    case F::NoLines:
        return msg("journalwriter.entryHasNoLines", l);
    case F::AmountWithoutAccount:
        return msg("journalwriter.lineAmountHasNoAccount", l);
    case F::UnknownAccount:
        return msg("journalwriter.accountDoesNotExist", l).arg(a);
    case F::InactiveAccount:
        return msg("journalwriter.accountInactive", l);
    case F::Unbalanced:
        return msg("journalwriter.debitsCreditsEntryDoNot", l).arg(a, b);
    case F::DuplicateKey:
        return a == QLatin1String("general")
                   ? msg("journalwriter.entryPeriodReferenceDateAlready", l)
                   : msg("journalwriter.entryPeriodJournalReferenceDate", l);
    case F::NotFound:
        return msg("journalwriter.entryDoesNotExist", l).arg(a);
    }
    return QString();
}

void JournalWriter::refuse(JournalError::Fault fault, const QString& a, const QString& b) const {
    throw JournalError(fault, message(fault, a, b));
}

QSqlQuery& JournalWriter::statement(const QString& sql) {
    // Statements are prepared on the connection's handle of the moment: once the connection
    // was closed and opened again (a new handle), they are prepared anew.
    const QSqlDatabase db = m_company.database();
    if (!m_statements.isEmpty() && m_statements.begin()->driver() != db.driver())
        m_statements.clear();
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(db);
        if (!q.prepare(sql))
            throw Error(
                QStringLiteral("Database error: %1\nStatement: %2").arg(q.lastError().text(), sql));
        it = m_statements.insert(sql, q);
    }
    return *it;
}

void JournalWriter::run(QSqlQuery& q, const QString& sql) {
    if (!q.exec())
        throw Error(QStringLiteral("Database error: %1\nStatement: %2")
                        .arg(q.lastError().databaseText().trimmed(), sql.simplified()));
}

int JournalWriter::periodsOfCompany() {
    if (!m_periods) {
        const QVariant v = m_company.scalar(
            QStringLiteral("SELECT Ctrl_periods FROM ctrl ORDER BY Ctrl_record_no"));
        m_periods = v.isNull() ? 12 : std::clamp(v.toInt(), 12, 13);
    }
    return *m_periods;
}

void JournalWriter::checkKey(const EntryKey& key) {
    if (key.reference.trimmed().isEmpty())
        refuse(JournalError::Fault::EmptyReference);
    if (key.reference.size() > ReferenceLength)
        refuse(JournalError::Fault::ReferenceTooLong, key.reference);
    if (!key.date.isValid())
        refuse(JournalError::Fault::InvalidDate);
    if (!isValidJournal(key.journal))
        refuse(JournalError::Fault::InvalidJournal, QString::number(key.journal));
    const int periods = periodsOfCompany();
    if (key.period < 0 || key.period > periods)
        refuse(JournalError::Fault::InvalidPeriod, QString::number(key.period),
               QString::number(periods));
}

std::vector<const JournalLine*> JournalWriter::checkLines(const JournalEntry& entry) {
    std::vector<const JournalLine*> written;
    QSet<int> accounts;
    for (const JournalLine& line : entry.lines) {
        if (line.account == 0) {
            if (!line.debit.isZero() || !line.credit.isZero())
                refuse(JournalError::Fault::AmountWithoutAccount);
            continue;
        }
        written.push_back(&line);
        accounts.insert(line.account);
    }
    if (written.empty())
        refuse(JournalError::Fault::NoLines);
    const QString sql = QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?");
    for (int account : accounts) {
        QSqlQuery& q = statement(sql);
        q.addBindValue(account);
        run(q, sql);
        if (!q.next())
            refuse(JournalError::Fault::UnknownAccount, QString::number(account));
        const bool inactive = q.value(0).toInt() != 0;
        q.finish();
        if (inactive && m_refuseInactive)
            refuse(JournalError::Fault::InactiveAccount, QString::number(account));
    }
    const EntryTotals totals = entryTotals(entry.lines);
    if (totals.debit != totals.credit)
        refuse(JournalError::Fault::Unbalanced, totals.debit.toString(2),
               totals.credit.toString(2));
    return written;
}

bool JournalWriter::exists(const EntryKey& key) {
    return findHeader(key, QString());
}

bool JournalWriter::hold(const EntryKey& key) {
    return findHeader(key, m_company.inTransaction() ? m_company.dialect().forUpdate() : QString());
}

bool JournalWriter::findHeader(const EntryKey& key, const QString& suffix) {
    const bool general = key.journal == Journal::General;
    const QString sql =
        (general ? QStringLiteral("SELECT 1 FROM jglh WHERE Jglh_period = ? AND Jglh_reference = ? "
                                  "AND Jglh_date = ?")
                 : QStringLiteral("SELECT 1 FROM tjlh WHERE Tjlh_period = ? AND Tjlh_journal = ? "
                                  "AND Tjlh_reference = ? AND Tjlh_date = ?")) +
        suffix;
    QSqlQuery& q = statement(sql);
    q.addBindValue(key.period);
    if (!general)
        q.addBindValue(key.journal);
    q.addBindValue(key.reference);
    q.addBindValue(key.date);
    run(q, sql);
    const bool found = q.next();
    q.finish();
    return found;
}

void JournalWriter::checkNotTaken(const EntryKey& key) {
    const bool general = key.journal == Journal::General;
    bool taken = exists(key);
    // A general journal key may not repeat one of the archived entries either.
    if (!taken && general)
        taken = m_company
                    .scalar(QStringLiteral("SELECT 1 FROM jglhori WHERE Jglh_period = ? AND "
                                           "Jglh_reference = ? AND Jglh_date = ?"),
                            {key.period, key.reference, key.date})
                    .isValid();
    if (taken)
        refuse(JournalError::Fault::DuplicateKey,
               general ? QStringLiteral("general") : QStringLiteral("transaction"));
}

void JournalWriter::writeHeader(const JournalEntry& e, const EntryTotals& totals) {
    const bool general = e.isGeneral();
    const QString sql =
        general ? QStringLiteral("INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date, "
                                 "Jglh_type, Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, "
                                 "Jglh_user, Jglh_stamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, "
                                 "Tjlh_date, Tjlh_type, Tjlh_tot_debit, Tjlh_tot_credit, "
                                 "Tjlh_memo, Tjlh_user, Tjlh_stamp) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery& q = statement(sql);
    q.addBindValue(e.period);
    if (!general)
        q.addBindValue(e.journal);
    q.addBindValue(e.reference);
    q.addBindValue(e.date);
    q.addBindValue(e.type);
    q.addBindValue(m_company.bindable(QVariant::fromValue(totals.debit.roundedToCents())));
    q.addBindValue(m_company.bindable(QVariant::fromValue(totals.credit.roundedToCents())));
    q.addBindValue(e.memo);
    q.addBindValue(e.user);
    q.addBindValue(e.stamp.isValid() ? e.stamp : QDate::currentDate());
    if (!q.exec()) {
        // Another session took the key between the test and the insert.
        if (m_company.dialect().isUniqueViolation(q.lastError()))
            refuse(JournalError::Fault::DuplicateKey,
                   general ? QStringLiteral("general") : QStringLiteral("transaction"));
        run(q, sql);
    }
}

void JournalWriter::writeLines(const JournalEntry& e,
                               const std::vector<const JournalLine*>& lines) {
    const bool general = e.isGeneral();
    const QString sql =
        general ? QStringLiteral("INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, "
                                 "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, "
                                 "Tjld_date, Tjld_account, Tjld_debit, Tjld_credit, "
                                 "Tjld_description, Tjld_DescSort, Tjld_TaxPayment) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString memoSort = e.memo.left(DescSortLength);
    // One row at a time, in the caller's order: the database posts each line as it lands.
    for (const JournalLine* line : lines) {
        QSqlQuery& q = statement(sql);
        q.addBindValue(e.period);
        if (!general)
            q.addBindValue(e.journal);
        q.addBindValue(e.reference);
        q.addBindValue(e.date);
        q.addBindValue(line->account);
        q.addBindValue(m_company.bindable(QVariant::fromValue(line->debit)));
        q.addBindValue(m_company.bindable(QVariant::fromValue(line->credit)));
        q.addBindValue(line->description);
        if (!general) {
            q.addBindValue(line->descSort ? line->descSort->left(DescSortLength) : memoSort);
            q.addBindValue(line->taxPayment ? 1 : 0);
        }
        run(q, sql);
    }
}

int JournalWriter::deleteEntryRows(const EntryKey& key, bool lines) {
    if (key.journal == Journal::General) {
        const QString table = lines ? QStringLiteral("Jgld") : QStringLiteral("Jglh");
        return m_company.execPrepared(QStringLiteral("DELETE FROM %1 WHERE %1_period = ? AND %1_reference = ? "
                                      "AND %1_date = ?")
                           .arg(table),
                       {key.period, key.reference, key.date});
    } else {
        const QString table = lines ? QStringLiteral("Tjld") : QStringLiteral("Tjlh");
        return m_company.execPrepared(QStringLiteral("DELETE FROM %1 WHERE %1_period = ? AND %1_journal = ? AND "
                                      "%1_reference = ? AND %1_date = ?")
                           .arg(table),
                       {key.period, key.journal, key.reference, key.date});
    }
}

void JournalWriter::deleteLines(const EntryKey& key) {
    deleteEntryRows(key, true);
}

void JournalWriter::check(const JournalEntry& entry) {
    checkKey(entry.key());
    checkLines(entry);
}

void JournalWriter::post(const JournalEntry& entry) {
    checkKey(entry.key());
    const std::vector<const JournalLine*> lines = checkLines(entry);
    Transaction t(m_company);
    checkNotTaken(entry.key());
    writeHeader(entry, entryTotals(entry.lines));
    writeLines(entry, lines);
    t.commit();
}

void JournalWriter::replace(const JournalEntry& entry) {
    const EntryKey key = entry.key();
    checkKey(key);
    const std::vector<const JournalLine*> lines = checkLines(entry);
    Transaction t(m_company);
    // The header is held first: a second save or a removal of the entry waits for this one and
    // then finds its lines (or no entry), so one entry never gets two sets of lines.
    if (!hold(key))
        refuse(JournalError::Fault::NotFound, key.reference);
    deleteLines(key);
    // The header first: the database copies its memo into each new ledger line.
    const EntryTotals totals = entryTotals(entry.lines);
    const QVariant debit = QVariant::fromValue(totals.debit.roundedToCents());
    const QVariant credit = QVariant::fromValue(totals.credit.roundedToCents());
    int updated = 0;
    if (entry.isGeneral())
        updated = m_company.execPrepared(
            QStringLiteral("UPDATE jglh SET Jglh_type = ?, Jglh_tot_debit = ?, "
                           "Jglh_tot_credit = ?, Jglh_memo = ?, "
                           "Jglh_user = COALESCE(?, Jglh_user), "
                           "Jglh_stamp = COALESCE(?, Jglh_stamp) "
                           "WHERE Jglh_period = ? AND Jglh_reference = ? AND Jglh_date = ?"),
            {entry.type, debit, credit, entry.memo,
             entry.user.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : entry.user,
             entry.stamp.isValid() ? QVariant(entry.stamp) : QVariant(QMetaType::fromType<QDate>()),
             key.period, key.reference, key.date});
    else
        updated = m_company.execPrepared(
            QStringLiteral("UPDATE tjlh SET Tjlh_type = ?, Tjlh_tot_debit = ?, "
                           "Tjlh_tot_credit = ?, Tjlh_memo = ?, "
                           "Tjlh_user = COALESCE(?, Tjlh_user), "
                           "Tjlh_stamp = COALESCE(?, Tjlh_stamp) "
                           "WHERE Tjlh_period = ? AND Tjlh_journal = ? AND Tjlh_reference = ? "
                           "AND Tjlh_date = ?"),
            {entry.type, debit, credit, entry.memo,
             entry.user.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : entry.user,
             entry.stamp.isValid() ? QVariant(entry.stamp) : QVariant(QMetaType::fromType<QDate>()),
             key.period, key.journal, key.reference, key.date});
    if (updated != 1)
        refuse(JournalError::Fault::NotFound, key.reference);
    writeLines(entry, lines);
    t.commit();
}

void JournalWriter::remove(const EntryKey& key) {
    Transaction t(m_company);
    if (!hold(key))
        refuse(JournalError::Fault::NotFound, key.reference);
    deleteLines(key);
    if (deleteEntryRows(key, false) != 1)
        refuse(JournalError::Fault::NotFound, key.reference);
    t.commit();
}

void JournalWriter::changePeriod(const EntryKey& key, int newPeriod) {
    EntryKey target = key;
    target.period = newPeriod;
    checkKey(target);
    if (newPeriod == key.period)
        return;
    Transaction t(m_company);
    if (!hold(key))
        refuse(JournalError::Fault::NotFound, key.reference);
    checkNotTaken(target);
    // The header moves first so that the ledger lines reposted by the database keep its memo.
    if (key.journal == Journal::General) {
        m_company.exec(QStringLiteral("UPDATE jglh SET Jglh_period = ? WHERE Jglh_period = ? AND "
                                      "Jglh_reference = ? AND Jglh_date = ?"),
                       {newPeriod, key.period, key.reference, key.date});
        m_company.exec(QStringLiteral("UPDATE jgld SET Jgld_period = ? WHERE Jgld_period = ? AND "
                                      "Jgld_reference = ? AND Jgld_date = ?"),
                       {newPeriod, key.period, key.reference, key.date});
    } else {
        m_company.exec(QStringLiteral("UPDATE tjlh SET Tjlh_period = ? WHERE Tjlh_period = ? AND "
                                      "Tjlh_journal = ? AND Tjlh_reference = ? AND Tjlh_date = ?"),
                       {newPeriod, key.period, key.journal, key.reference, key.date});
        m_company.exec(QStringLiteral("UPDATE tjld SET Tjld_period = ? WHERE Tjld_period = ? AND "
                                      "Tjld_journal = ? AND Tjld_reference = ? AND Tjld_date = ?"),
                       {newPeriod, key.period, key.journal, key.reference, key.date});
    }
    t.commit();
}

JournalEntry JournalWriter::read(const EntryKey& key) {
    const bool general = key.journal == Journal::General;
    QSqlQuery h =
        general
            ? m_company.exec(QStringLiteral("SELECT Jglh_type, Jglh_memo, Jglh_user, Jglh_stamp "
                                            "FROM jglh WHERE Jglh_period = ? AND "
                                            "Jglh_reference = ? AND Jglh_date = ?"),
                             {key.period, key.reference, key.date})
            : m_company.exec(QStringLiteral("SELECT Tjlh_type, Tjlh_memo, Tjlh_user, Tjlh_stamp "
                                            "FROM tjlh WHERE Tjlh_period = ? AND "
                                            "Tjlh_journal = ? AND Tjlh_reference = ? AND "
                                            "Tjlh_date = ?"),
                             {key.period, key.journal, key.reference, key.date});
    if (!h.next())
        refuse(JournalError::Fault::NotFound, key.reference);
    JournalEntry e;
    e.period = key.period;
    e.journal = key.journal;
    e.reference = key.reference;
    e.date = key.date;
    e.type = h.value(0).toString();
    e.memo = h.value(1).toString();
    e.user = h.value(2).toString();
    e.stamp = h.value(3).toDate();
    QSqlQuery l =
        general
            ? m_company.exec(QStringLiteral("SELECT Jgld_account, Jgld_debit, Jgld_credit, "
                                            "Jgld_description FROM jgld WHERE Jgld_period = ? "
                                            "AND Jgld_reference = ? AND Jgld_date = ? "
                                            "ORDER BY Jgld_autoinc"),
                             {key.period, key.reference, key.date})
            : m_company.exec(QStringLiteral("SELECT Tjld_account, Tjld_debit, Tjld_credit, "
                                            "Tjld_description, Tjld_DescSort, Tjld_TaxPayment "
                                            "FROM tjld WHERE Tjld_period = ? AND Tjld_journal = ? "
                                            "AND Tjld_reference = ? AND Tjld_date = ? "
                                            "ORDER BY Tjld_autoinc"),
                             {key.period, key.journal, key.reference, key.date});
    while (l.next()) {
        JournalLine line;
        line.account = l.value(0).toInt();
        line.debit = Currency::fromVariant(l.value(1));
        line.credit = Currency::fromVariant(l.value(2));
        line.description = l.value(3).toString();
        if (!general) {
            line.descSort = l.value(4).toString();
            line.taxPayment = l.value(5).toInt() != 0;
        }
        e.lines.push_back(line);
    }
    return e;
}

} // namespace orvel::ledger
