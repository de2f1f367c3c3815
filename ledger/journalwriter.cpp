/*
 * Checks journal entries and writes them to jglh and jgld (general journal) or tjlh and tjld
 * (other journals). Posting checks the key, then the lines against the accounts, looks among the
 * archived general entries, and inserts header and lines in one transaction; the header insert
 * itself settles whether the key was taken. Accounts can be read once and kept for later checks,
 * and writes may be deferred, so a refusal can surface when the database answers. Lines are read
 * back by identity, so batching has to keep their order. PeriodSettings separately turns a date
 * into a posting period.
 */
#include "ledger/journalwriter.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/rowcolumns.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::ledger {

namespace {

// Compared in checkKey with the untrimmed size, so surrounding spaces count towards the 30. The
// text of the refusal names the same limit and has to change with it.
constexpr int ReferenceLength = 30;
// lineRows cuts the sort text of a line to this length, whether it comes from the line itself or
// from the entry's memo.
constexpr int DescSortLength = 40;
// Accounts read by one statement, each text kept prepared (one per count up to this).
constexpr int AccountsPerStatement = 32;

} // namespace

// Combines a journal and a currency index into the one number stored with an entry. The general
// journal exists only in currency 0, so any other currency with it is refused, as is a journal
// outside 0 to 6 or a currency outside 0 to 4.
int journalNumber(int journal, int currency) {
    if (journal < 0 || journal > 6 || currency < 0 || currency > 4 ||
        (journal == Journal::General && currency != 0))
        throw Error(QStringLiteral("No journal %1 in currency %2.").arg(journal).arg(currency));
    // Currency 0 keeps the bare journal number: journal 2 stays 2. Otherwise journal 2 in currency
    // 1 gives 10 * 2 + 1 + 1 = 22, and journal 6 in currency 4 gives 65, so these numbers never
    // fall among the bare 0 to 6.
    return currency == 0 ? journal : 10 * journal + currency + 1;
}

int currencyOfJournal(int number) {
    return CurrencyIndexOfCode(number, 0, true);
}

// The bare numbers 0 to 6 have to be accepted first: for the rest, a currency index of 0 is taken
// to mean that the number is no journal, so a valid number in currency 0 could not be told apart
// by that test.
bool isValidJournal(int number) {
    if (number >= 0 && number <= 6)
        return true;
    return currencyOfJournal(number) != 0;
}

// Takes the first ctrl row by record number. Without a row the fields keep their defaults, while
// the ranges are still read from the company.
PeriodSettings PeriodSettings::read(Connection& company) {
    PeriodSettings s;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Ctrl_PeriodType, Ctrl_periods, Ctrl_gl_period, Ctrl_ar_period, "
                       "Ctrl_ap_period, Ctrl_fa_period FROM ctrl ORDER BY Ctrl_record_no"));
    if (q.next()) {
        s.periodType = q.value(0).toInt();
        // A null count means 12 periods. The value is taken as stored here, whereas
        // JournalWriter::periodsOfCompany also limits it to 12 or 13.
        s.periods = q.value(1).isNull() ? 12 : q.value(1).toInt();
        readColumns(q, 2, s.glPeriod, s.arPeriod, s.apPeriod, s.faPeriod);
    }
    s.ranges = readPeriodRanges(company);
    return s;
}

// Entry dates reach back one year before the first range: ranges that start on 1 January accept
// dates from 1 January of the year before. Without ranges the result is an invalid date, which
// callers have to test for.
QDate PeriodSettings::firstEntryDate() const {
    return ranges.empty() ? QDate() : ranges.front().from.addYears(-1);
}

QDate PeriodSettings::lastEntryDate() const {
    return ranges.empty() ? QDate() : ranges.back().to;
}

// Without ranges any valid date is accepted, and the test for empty ranges has to come first
// because both limits are then invalid dates. With ranges, the two limit dates themselves are
// accepted.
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
    // Reached only for a value outside the four modules, which falls back to the general ledger's
    // period.
    return glPeriod;
}

// Gives a period to show without failing on a bad date: where periodOf throws an Error, the
// module's current period stands in. The language passed does not matter, since the message is
// dropped with the exception.
int PeriodSettings::screenPeriod(Module module, const QDate& date) const {
    if (periodType != 1)
        return currentPeriod(module);
    try {
        return periodOf(module, date, 1);
    } catch (const Error&) {
        return currentPeriod(module);
    }
}

// Finds the posting period in a fixed order: an invalid date is refused under any period type,
// then a period type other than 1 takes the session's period or the module's current one whatever
// the date. Only for type 1 do the opening balance and the date decide.
int PeriodSettings::periodOf(Module module, const QDate& date, int language, bool openingBalance,
                             std::optional<int> sessionPeriod) const {
    if (!date.isValid())
        throw JournalError(JournalError::Fault::InvalidDate,
                           msg("journalwriter.entryHasNoValidDate", language));
    if (periodType != 1)
        return sessionPeriod.value_or(currentPeriod(module));
    // Opening balances go to period 0, which checkKey accepts, and they skip the fiscal year check
    // because this return comes before it.
    if (openingBalance)
        return 0;
    // Periods repeat every year: a date of a closed or a later year would still find one.
    checkPostingDate(date, language);
    // The year check stays outside this try so that its own message reaches the caller. A failure
    // of the lookup is turned into a JournalError with the same fault, so callers meet one kind of
    // refusal for a date without a period.
    try {
        return postingPeriodOfDate(ranges, date, language);
    } catch (const Error& e) {
        throw JournalError(JournalError::Fault::DateOutsidePeriods, e.message());
    }
}

// Says nothing when there are no ranges or the date is invalid, so validity has to be checked
// elsewhere, as periodOf does before calling it.
void PeriodSettings::checkPostingDate(const QDate& date, int language, bool closedYearOnly) const {
    if (ranges.empty() || !date.isValid())
        return;
    // With closedYearOnly just the lower limit counts: a date after the last range passes, and one
    // before the first range is still refused.
    const bool inside =
        closedYearOnly ? date >= ranges.front().from : IsDateInFiscalRange(1, ranges, date);
    if (!inside)
        throw JournalError(
            JournalError::Fault::DateOutsidePeriods,
            msg("journalwriter.dateOutsideOpenFiscalYear", language).arg(formatDate(date)));
}

// Adds up all lines, those without an account included. The result still equals the total of the
// lines written, because checkLinesAgainst refuses an amount on a line without an account.
EntryTotals entryTotals(const std::vector<JournalLine>& lines) {
    EntryTotals t;
    for (const JournalLine& line : lines) {
        t.debit += line.debit;
        t.credit += line.credit;
    }
    return t;
}

// Builds an entry from distribution rows on top of a header passed by value, so the caller's copy
// is untouched. Rows without an account or without an amount are left out. A null partnerName
// leaves the memo as it is; otherwise the name alone becomes the memo when that was empty. The
// sort text is left unset, so lineRows fills it from the memo.
JournalEntry partnerDocumentEntry(JournalEntry header, const QString* partnerName,
                                  DistributionRows rows, DocumentLines lines) {
    // The partner's name, then the memo on a line of its own: a whole line break (carriage
    // return and line feed), so no reader runs the two together.
    if (partnerName)
        header.memo = header.memo.isEmpty() ? *partnerName
                                            : *partnerName + QStringLiteral("\r\n") + header.memo;
    for (const DistributionRow& row : rows)
        if (row.account != 0 && row.hasAmount())
            header.lines.push_back({row.account, row.debit, row.credit,
                                    row.description.left(lines.descriptionLength), std::nullopt,
                                    lines.taxPayment});
    return header;
}

JournalWriter::JournalWriter(Connection& company, int language)
    : m_company(company), m_language(language) {}

// Turns a fault into text in the writer's language. What a and b hold depends on the fault: for
// Unbalanced they are the two totals, for InvalidPeriod the period and the highest one allowed.
// For DuplicateKey, a is not shown at all but selects the wording through the word "general".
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

// Always throws, so code after a call to it can rely on the refused condition being false.
void JournalWriter::refuse(JournalError::Fault fault, const QString& a, const QString& b) const {
    throw JournalError(fault, message(fault, a, b));
}

// Reads the count on first use and keeps it, so checking many keys costs one query. Null gives 12,
// and other values are brought into 12 to 13: a stored 4 becomes 12 and a stored 20 becomes 13.
int JournalWriter::periodsOfCompany() {
    if (!m_periods) {
        const QVariant v = m_company.scalar(
            QStringLiteral("SELECT Ctrl_periods FROM ctrl ORDER BY Ctrl_record_no"));
        m_periods = v.isNull() ? 12 : std::clamp(v.toInt(), 12, 13);
    }
    return *m_periods;
}

// Tests the form of the key and throws at the first fault. It does not look whether the key is
// already in use; the posting methods find that out when they write.
void JournalWriter::checkKey(const EntryKey& key) {
    // A reference of spaces alone counts as empty, although the reference is otherwise stored
    // untrimmed.
    if (key.reference.trimmed().isEmpty())
        refuse(JournalError::Fault::EmptyReference);
    if (key.reference.size() > ReferenceLength)
        refuse(JournalError::Fault::ReferenceTooLong, key.reference);
    if (!key.date.isValid())
        refuse(JournalError::Fault::InvalidDate);
    if (!isValidJournal(key.journal))
        refuse(JournalError::Fault::InvalidJournal, QString::number(key.journal));
    // Period 0 is valid, being the one periodOf gives for opening balances. The upper limit
    // depends on the company: period 13 passes with 13 periods and is refused with 12.
    const int periods = periodsOfCompany();
    if (key.period < 0 || key.period > periods)
        refuse(JournalError::Fault::InvalidPeriod, QString::number(key.period),
               QString::number(periods));
}

// Checks the lines with the kept accounts when these cover all accounts of the entry, and
// otherwise reads the entry's accounts afresh. One account outside the kept set is enough to cause
// the read. On the kept path, a change made to an account since it was read is not noticed.
std::vector<const JournalLine*> JournalWriter::checkLines(const JournalEntry& entry) {
    QSet<int> accounts;
    for (const JournalLine& line : entry.lines)
        if (line.account != 0)
            accounts.insert(line.account);
    if (!m_keptAccounts.isEmpty() && m_keptAccounts.contains(accounts))
        return checkLinesAgainst(entry, m_keptInactive);
    return checkLinesAgainst(entry, readAccounts(accounts));
}

void JournalWriter::keepAccounts(const QSet<int>& accounts) {
    keepAccounts(accounts, readAccounts(accounts));
}

// Two collections are needed: m_keptAccounts holds the accounts asked for, m_keptInactive those
// found. An account in the first but not the second is known to be missing, so checkLines can
// refuse it without another read.
void JournalWriter::keepAccounts(const QSet<int>& accounts, const QHash<int, bool>& inactive) {
    m_keptAccounts.unite(accounts);
    for (auto it = inactive.constBegin(); it != inactive.constEnd(); ++it)
        m_keptInactive.insert(it.key(), it.value());
}

// Prepares the reads without running them, so callers can send them along with others. The
// callbacks fill the caller's hash by reference, so it has to outlive the run. Accounts that do
// not exist simply get no entry in it.
std::vector<KeptRead> JournalWriter::accountReads(const QSet<int>& accounts,
                                                 QHash<int, bool>& inactive) {
    // A few statements at most.
    QList<int> keys = accounts.values();
    // A QSet has no fixed order; sorting gives equal sets of accounts the same statements with the
    // same values.
    std::sort(keys.begin(), keys.end());
    std::vector<KeptRead> reads;
    // Splits the accounts into groups of at most 32: 70 accounts give statements of 32, 32 and 6.
    // The text depends only on the size of the group, which keeps the number of different prepared
    // statements small.
    for (qsizetype from = 0; from < keys.size(); from += AccountsPerStatement) {
        const qsizetype n = std::min<qsizetype>(AccountsPerStatement, keys.size() - from);
        QString in = QStringLiteral("?");
        for (qsizetype k = 1; k < n; ++k)
            in += QStringLiteral(", ?");
        QVariantList params;
        for (qsizetype k = 0; k < n; ++k)
            params << keys[from + k];
        reads.push_back(
            {QStringLiteral("SELECT Glm_account, Glm_inactive FROM glm WHERE Glm_account IN (%1)")
                 .arg(in),
             params, [&inactive](QSqlQuery& q) {
                 // A null flag converts to 0 and so counts as active.
                 while (q.next())
                     inactive.insert(q.value(0).toInt(), q.value(1).toInt() != 0);
             }});
    }
    return reads;
}

QHash<int, bool> JournalWriter::readAccounts(const QSet<int>& accounts) {
    QHash<int, bool> inactive; // by account found
    m_company.readTogether(accountReads(accounts, inactive));
    return inactive;
}

// Returns the lines to write, in entry order, as pointers into entry.lines: the entry has to stay
// alive and its lines unchanged until they are written. An unusable line is reported before an
// unknown account, and that before an imbalance.
std::vector<const JournalLine*>
JournalWriter::checkLinesAgainst(const JournalEntry& entry,
                                 const QHash<int, bool>& inactive) const {
    std::vector<const JournalLine*> written;
    for (const JournalLine& line : entry.lines) {
        // A line with neither account nor amount is dropped, so blank lines may be passed in. A
        // line with an account but no amount is kept and written.
        if (line.account == 0) {
            if (!line.debit.isZero() || !line.credit.isZero())
                refuse(JournalError::Fault::AmountWithoutAccount);
            continue;
        }
        written.push_back(&line);
    }
    // This also catches an entry made up of blank lines only. The batching in postEach relies on
    // it: each checked entry brings at least one line.
    if (written.empty())
        refuse(JournalError::Fault::NoLines);
    // Faults named in the order of the lines.
    for (const JournalLine* line : written) {
        const auto found = inactive.constFind(line->account);
        if (found == inactive.constEnd())
            refuse(JournalError::Fault::UnknownAccount, QString::number(line->account));
        // Inactive accounts are refused only while m_refuseInactive is set, whereas a missing
        // account is refused either way.
        if (*found && m_refuseInactive)
            refuse(JournalError::Fault::InactiveAccount, QString::number(line->account));
    }
    // Compares the sums as they stand, before the rounding to cents that headerValues applies:
    // debits of 60 and 40 match one credit of 100, while debits of 100 against credits of 60 are
    // refused with both totals in the message.
    const EntryTotals totals = entryTotals(entry.lines);
    if (totals.debit != totals.credit)
        refuse(JournalError::Fault::Unbalanced, totals.debit.toString(2),
               totals.credit.toString(2));
    return written;
}

// Looks in the journal tables only; archived general entries are the business of isArchived.
bool JournalWriter::exists(const EntryKey& key) {
    return findHeader(key, QString());
}

// Finds the header and locks its row for the rest of the transaction. Outside a transaction a lock
// would not last beyond the statement, so the call is then the same as exists.
bool JournalWriter::hold(const EntryKey& key) {
    return findHeader(key, m_company.inTransaction() ? m_company.dialect().forUpdate() : QString());
}

namespace {

// The statement that reads an entry's header (1 when found), with `suffix`, and its values.
std::pair<QString, QVariantList> headerSelect(const EntryKey& key, const QString& suffix) {
    // General entries have no journal column, hence one value fewer. The order of the values has
    // to follow the order of the marks in each statement.
    if (key.journal == Journal::General)
        return {QStringLiteral("SELECT 1 FROM jglh WHERE Jglh_period = ? AND Jglh_reference = ? "
                               "AND Jglh_date = ?") +
                    suffix,
                {key.period, key.reference, key.date}};
    return {QStringLiteral("SELECT 1 FROM tjlh WHERE Tjlh_period = ? AND Tjlh_journal = ? "
                           "AND Tjlh_reference = ? AND Tjlh_date = ?") +
                suffix,
            {key.period, key.journal, key.reference, key.date}};
}

// The statement that deletes the lines (or the header) of one entry, and its values.
std::pair<QString, QVariantList> entryRowsDelete(const EntryKey& key, bool lines) {
    // The table name doubles as the column prefix, so one text serves headers and lines: with Jgld
    // it becomes "DELETE FROM Jgld WHERE Jgld_period = ? ...".
    if (key.journal == Journal::General) {
        const QString table = lines ? QStringLiteral("Jgld") : QStringLiteral("Jglh");
        return {QStringLiteral("DELETE FROM %1 WHERE %1_period = ? AND %1_reference = ? "
                               "AND %1_date = ?")
                    .arg(table),
                {key.period, key.reference, key.date}};
    }
    const QString table = lines ? QStringLiteral("Tjld") : QStringLiteral("Tjlh");
    return {QStringLiteral("DELETE FROM %1 WHERE %1_period = ? AND %1_journal = ? AND "
                           "%1_reference = ? AND %1_date = ?")
                .arg(table),
            {key.period, key.journal, key.reference, key.date}};
}

} // namespace

bool JournalWriter::findHeader(const EntryKey& key, const QString& suffix) {
    const auto [sql, values] = headerSelect(key, suffix);
    return m_company.readPrepared(sql, values, {});
}

// Covers both places where a key may be in use. changePeriod needs this check beforehand because
// it moves rows with UPDATE and so does not pass through the header insert.
void JournalWriter::checkNotTaken(const EntryKey& key) {
    if (exists(key) || isArchived(key))
        refuseTaken(key);
}

// For the other journals the first condition ends the test with false and no query is sent.
bool JournalWriter::isArchived(const EntryKey& key) {
    // A general journal key may not repeat one of the archived entries either.
    return key.journal == Journal::General &&
           m_company
               .scalarPrepared(QStringLiteral("SELECT 1 FROM jglhori WHERE Jglh_period = ? AND "
                                              "Jglh_reference = ? AND Jglh_date = ?"),
                               {key.period, key.reference, key.date})
               .isValid();
}

// Builds the refusal without throwing it, so that a deferred write can carry a finished error and
// needs neither the entry nor the writer when the answer comes.
JournalError JournalWriter::takenError(const EntryKey& key) const {
    const JournalError::Fault fault = JournalError::Fault::DuplicateKey;
    return JournalError(fault, message(fault, key.journal == Journal::General
                                                  ? QStringLiteral("general")
                                                  : QStringLiteral("transaction")));
}

void JournalWriter::refuseTaken(const EntryKey& key) const {
    throw takenError(key);
}

namespace {

// Stops before the values, so that either a VALUES list or the SELECT of arraysInsert can follow.
// The column order is shared with headerValues and headerTypes; a column added here has to be
// added at the same place in both.
QString headerInsert(bool general) {
    return general ? QStringLiteral("INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date, "
                                    "Jglh_type, Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, "
                                    "Jglh_user, Jglh_stamp)")
                   : QStringLiteral("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, "
                                    "Tjlh_date, Tjlh_type, Tjlh_tot_debit, Tjlh_tot_credit, "
                                    "Tjlh_memo, Tjlh_user, Tjlh_stamp)");
}

// The column order here is shared with lineRows and lineTypes, which have to change together with
// it. Only the other journals store a sort text and a tax payment mark.
QString lineInsert(bool general) {
    return general ? QStringLiteral("INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, "
                                    "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description)")
                   : QStringLiteral("INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, "
                                    "Tjld_date, Tjld_account, Tjld_debit, Tjld_credit, "
                                    "Tjld_description, Tjld_DescSort, Tjld_TaxPayment)");
}

// The script types of the columns headerInsert and lineInsert name, in their order.
QStringList headerTypes(bool general) {
    return general ? QStringList{"int", "TEXT", "DATE", "TEXT", "MONEY", "MONEY", "MEMO", "TEXT",
                                 "DATE"}
                   : QStringList{"int",   "int",   "TEXT", "DATE", "TEXT",
                                 "MONEY", "MONEY", "MEMO", "TEXT", "DATE"};
}

QStringList lineTypes(bool general) {
    return general ? QStringList{"int", "TEXT", "DATE", "int", "MONEY", "MONEY", "TEXT"}
                   : QStringList{"int",   "int",   "TEXT", "DATE", "int",
                                 "MONEY", "MONEY", "TEXT", "TEXT", "BIT"};
}

// `insertInto` ("INSERT INTO t (a, b)") of the rows given as one array a column, of the
// columns' script `types`, in the arrays' order: "SELECT ... FROM unnest(...) WITH ORDINALITY
// ... ORDER BY" the place, so the identities follow the rows as a list of VALUES gives them.
QString arraysInsert(const SqlDialect& dialect, const QString& insertInto,
                     const QStringList& types) {
    // Two columns give "SELECT c0, c1 FROM unnest(CAST(? AS ...[]), CAST(? AS ...[])) WITH
    // ORDINALITY AS v(c0, c1, place) ORDER BY place". The casts give each array the type of its
    // column, and a script type for which the dialect returns no name is cast as INTEGER.
    QStringList arrays, names;
    for (qsizetype c = 0; c < types.size(); ++c) {
        const QString type = dialect.columnType(types[c], 0);
        arrays << QStringLiteral("CAST(? AS %1[])")
                      .arg(type.isEmpty() ? QStringLiteral("INTEGER") : type);
        names << QStringLiteral("c%1").arg(c);
    }
    return insertInto + QStringLiteral(" SELECT %1 FROM unnest(%2) WITH ORDINALITY AS v(%1, "
                                       "place) ORDER BY place")
                            .arg(names.join(QStringLiteral(", ")),
                                 arrays.join(QStringLiteral(", ")));
}

// A statement of journal lines wrote every line it carried.
void linesAllWritten(int written, int carried) {
    if (written != carried)
        throw Error(QStringLiteral("Database error: %1 of %2 journal lines written.")
                        .arg(written)
                        .arg(carried));
}

// `n` groups of `columns` marks: "(?, ?), (?, ?)".
QString valueGroups(qsizetype n, qsizetype columns) {
    // Expects at least one column, as the first mark is written before the loop. The callers bind
    // n * columns values, row after row.
    QString group = QStringLiteral("(?");
    for (qsizetype c = 1; c < columns; ++c)
        group += QStringLiteral(", ?");
    group += QLatin1Char(')');
    QStringList groups(n, group);
    return groups.join(QStringLiteral(", "));
}

} // namespace

// Gives the values in the column order of headerInsert, with the journal only for entries outside
// the general one. Totals are rounded to cents here, while lineRows passes the line amounts as
// they are. A missing stamp becomes today's date; replace differs in keeping the stored one.
QVariantList JournalWriter::headerValues(const JournalEntry& e, const EntryTotals& totals) const {
    QVariantList params{e.period};
    if (!e.isGeneral())
        params << e.journal;
    params << e.reference << e.date << e.type << QVariant::fromValue(totals.debit.roundedToCents())
           << QVariant::fromValue(totals.credit.roundedToCents()) << e.memo << e.user
           << (e.stamp.isValid() ? e.stamp : QDate::currentDate());
    return params;
}

void JournalWriter::writeHeader(const JournalEntry& e, const EntryTotals& totals, Writes how) {
    // A key already in the journal writes nothing: the row count is the check, made by the
    // statement that writes (another session's entry of the same key, not yet committed, is
    // waited for, then found). Deferred, the refusal is thrown when the answer comes.
    const QVariantList params = headerValues(e, totals);
    const QString sql = headerInsert(e.isGeneral()) + QStringLiteral(" VALUES ") +
                        valueGroups(1, params.size()) + QStringLiteral(" ON CONFLICT DO NOTHING");
    if (how == Writes::Defer) {
        // The callback holds its own copy of the error, because the entry may be gone by the time
        // the answer is read.
        m_company.execDeferred(sql, params, [refused = takenError(e.key())](int written) {
            if (written != 1)
                throw refused;
        });
    } else if (m_company.execPrepared(sql, params) != 1) {
        refuseTaken(e.key());
    }
}

// Builds one row a line in the column order of lineInsert, repeating the key of the entry in each.
// The order of the rows is that of the lines passed.
QList<QVariantList> JournalWriter::lineRows(const JournalEntry& e,
                                            const std::vector<const JournalLine*>& lines) const {
    const bool general = e.isGeneral();
    const QString memoSort = e.memo.left(DescSortLength);
    QList<QVariantList> rows;
    rows.reserve(qsizetype(lines.size()));
    for (const JournalLine* line : lines) {
        QVariantList row{e.period};
        if (!general)
            row << e.journal;
        row << e.reference << e.date << line->account << QVariant::fromValue(line->debit)
            << QVariant::fromValue(line->credit) << line->description;
        // A sort text that is set wins even when empty; only an unset one is replaced by the start
        // of the memo. A memo of 60 characters supplies its first 40.
        if (!general)
            row << (line->descSort ? line->descSort->left(DescSortLength) : memoSort)
                << (line->taxPayment ? 1 : 0);
        rows << row;
    }
    return rows;
}

void JournalWriter::writeLines(const JournalEntry& e, const std::vector<const JournalLine*>& lines,
                               Writes how) {
    writeLineRows(e.isGeneral(), lineRows(e, lines), how);
}

void JournalWriter::writeLineRows(bool general, const QList<QVariantList>& rows, Writes how) {
    // Several rows a statement, in the caller's order: the database posts the lines in that
    // order.
    m_company.insertRowsWrite(how, lineInsert(general), rows, linesAllWritten);
}

// Returns how many rows went. For the header the caller expects exactly 1; for the lines any
// number is accepted, so deleteLines ignores it.
int JournalWriter::deleteEntryRows(const EntryKey& key, bool lines) {
    const auto [sql, values] = entryRowsDelete(key, lines);
    return m_company.execPrepared(sql, values);
}

void JournalWriter::deleteLines(const EntryKey& key) {
    deleteEntryRows(key, true);
}

// Runs the same checks as post without writing. A key already in the journal passes here and is
// refused only on posting.
void JournalWriter::check(const JournalEntry& entry) {
    checkKey(entry.key());
    checkLines(entry);
}

// Both checks are over before write opens a transaction, so a faulty entry leaves nothing to roll
// back.
void JournalWriter::post(const JournalEntry& entry) {
    checkKey(entry.key());
    write(entry, checkLines(entry));
}

// Posts the entry under its own reference when that is free, otherwise under the first free one
// that the callback proposes. The accounts and the first look at the key share one round trip.
void JournalWriter::postUnderFreeReference(JournalEntry entry,
                                           const std::function<QString(int)>& reference) {
    NewEntryReads read;
    m_company.readTogether(readsOfNewEntry(entry, read));
    postUnderFreeReference(std::move(entry), reference, read);
}

// The returned reads refer to `read`, which has to live until they have run. A caller can add them
// to its own reads and then pass the filled result to the overload of postUnderFreeReference that
// takes it.
std::vector<KeptRead> JournalWriter::readsOfNewEntry(const JournalEntry& entry,
                                                     NewEntryReads& read) {
    QSet<int> accounts;
    for (const JournalLine& line : entry.lines)
        if (line.account != 0)
            accounts.insert(line.account);
    std::vector<KeptRead> reads = accountReads(accounts, read.inactive);
    const auto [sql, values] = headerSelect(entry.key(), QString());
    reads.push_back({sql, values, [&read](QSqlQuery& q) { read.taken = q.next(); }});
    return reads;
}

void JournalWriter::postUnderFreeReference(JournalEntry entry,
                                           const std::function<QString(int)>& reference,
                                           const NewEntryReads& read) {
    bool taken = read.taken;
    // With its own reference taken, reference(1) is tried, then reference(2), and so on; if the
    // second is free the loop ends with it. The callback has to reach a free reference at some
    // point, or the loop does not end. Only the journal is asked: a key among the archived entries
    // is still refused in write.
    for (int n = 1; taken; ++n) {
        entry.reference = reference(n);
        taken = exists(entry.key());
    }
    // The key is checked after the loop because the callback may have supplied the reference,
    // which can be empty or too long like any other.
    checkKey(entry.key());
    write(entry, checkLinesAgainst(entry, read.inactive));
}

// Expects an entry already checked and the lines that check returned. Inside a caller's
// transaction the writes follow m_writes, and a taken key is recognised by the header's row count.
// Otherwise the method runs its own transaction and recognises it from the failed insert.
void JournalWriter::write(const JournalEntry& entry, const std::vector<const JournalLine*>& lines) {
    if (m_company.inTransaction()) {
        Transaction t(m_company, m_writes);
        // A key taken in the journal is refused by the header's insert, which then writes
        // nothing.
        if (isArchived(entry.key()))
            refuseTaken(entry.key());
        writeHeader(entry, entryTotals(entry.lines), m_writes);
        writeLines(entry, lines, m_writes);
        t.commit();
        return;
    }
    // In a transaction of its own the entry's writes go without waiting: the BEGIN leaves no
    // query of the driver read before it current, and nothing between it and the commit reads
    // through the driver. None of them carries a check (the answer of a checked write is
    // waited for before the COMMIT goes), so the BEGIN, the header, the lines and the COMMIT
    // go in one round trip: a key taken in the journal fails the header's insert on its
    // unique key, which rolls the entry back and is refused here once the key is found; an
    // insert of values writes all its rows or fails.
    try {
        Transaction t(m_company, Writes::Defer);
        if (isArchived(entry.key()))
            refuseTaken(entry.key());
        const QVariantList header = headerValues(entry, entryTotals(entry.lines));
        // Unlike writeHeader, this insert has no ON CONFLICT clause: a taken key has to fail here,
        // because no row count is looked at.
        m_company.execDeferred(headerInsert(entry.isGeneral()) + QStringLiteral(" VALUES ") +
                                   valueGroups(1, header.size()),
                               header);
        m_company.insertRowsDeferred(lineInsert(entry.isGeneral()), lineRows(entry, lines));
        t.commit();
    } catch (const JournalError&) {
        // A refusal already carries its fault and message, so it passes on without the lookup
        // below.
        throw;
    } catch (const Error&) {
        // The transaction object is destroyed before this handler runs, so the lookup does not
        // happen inside the failed transaction.
        bool taken = false;
        try {
            // If this lookup fails as well, for example because the connection is lost, its error
            // is dropped and `taken` stays false, so the caller receives the error that stopped
            // the write.
            taken = exists(entry.key());
        } catch (const Error&) {
        }
        if (taken)
            refuseTaken(entry.key());
        throw;
    }
}

namespace {

// The accounts the lines of the entries name.
QSet<int> accountsOf(const std::vector<JournalEntry>& entries) {
    QSet<int> accounts;
    for (const JournalEntry& entry : entries)
        for (const JournalLine& line : entry.lines)
            if (line.account != 0)
                accounts.insert(line.account);
    return accounts;
}

} // namespace

// Answers for many keys at once, in the order of the keys: general ones are looked up in jglh and
// the others in tjlh. Archived entries are not considered.
std::vector<bool> JournalWriter::existing(const std::vector<EntryKey>& keys) {
    return keysIn(keys, QStringLiteral("jglh"));
}

std::vector<bool> JournalWriter::keysIn(const std::vector<EntryKey>& keys,
                                        const QString& generalTable) {
    std::vector<bool> found(keys.size(), false);
    m_company.readTogether(keyReads(keys, generalTable, found));
    return found;
}

// `found` has to hold one place a key, all false, and outlive the reads, since the callbacks only
// ever set places to true. `generalTable` applies to general keys alone; the others are looked up
// in tjlh whatever is passed.
std::vector<KeptRead> JournalWriter::keyReads(const std::vector<EntryKey>& keys,
                                              const QString& generalTable,
                                              std::vector<bool>& found) {
    const SqlDialect& dialect = m_company.dialect();
    // One key outside the general journal sends the whole list through the branches below, because
    // the array statement has no journal column to compare.
    if (dialect.bindsArrays() && !keys.empty() &&
        std::all_of(keys.begin(), keys.end(),
                    [](const EntryKey& key) { return key.journal == Journal::General; })) {
        // General journal keys in one statement, planned once whatever their number: the keys
        // as arrays of the columns' own types, so each is compared as exists compares it.
        QVariantList periods, references, dates;
        for (const EntryKey& key : keys) {
            periods << key.period;
            references << key.reference;
            dates << key.date;
        }
        return {{QStringLiteral("SELECT k.place FROM unnest(CAST(? AS INTEGER[]), CAST(? AS "
                                "%1[]), CAST(? AS DATE[])) WITH ORDINALITY AS k(period, "
                                "reference, date, place) WHERE EXISTS (SELECT 1 FROM %2 WHERE "
                                "Jglh_period = k.period AND Jglh_reference = k.reference AND "
                                "Jglh_date = k.date)")
                     .arg(dialect.columnType(QStringLiteral("TEXT"), 0), generalTable),
                 {dialect.arrayOf(periods), dialect.arrayOf(references), dialect.arrayOf(dates)},
                 [&found](QSqlQuery& q) {
                     while (q.next()) {
                         const qint64 place = q.value(0).toLongLong() - 1; // counted from 1
                         if (place >= 0 && size_t(place) < found.size())
                             found[size_t(place)] = true;
                     }
                 }}};
    }
    // Elsewhere one branch a key, each with the key's place: every key is compared exactly as
    // exists compares it. The statements go in one round trip.
    constexpr size_t KeysPerStatement = 32;
    std::vector<KeptRead> reads;
    // The place in a branch counts within its own statement, so the callback adds `from`: of 40
    // keys, number 35 (counted from 0) is in the second statement with place 3, and 32 + 3 leads
    // back to it.
    for (size_t from = 0; from < keys.size(); from += KeysPerStatement) {
        const size_t n = std::min(KeysPerStatement, keys.size() - from);
        QStringList branches;
        QVariantList params;
        for (size_t k = 0; k < n; ++k) {
            const EntryKey& key = keys[from + k];
            if (key.journal == Journal::General) {
                branches << QStringLiteral("SELECT %1 AS Place FROM %2 WHERE Jglh_period = ? "
                                           "AND Jglh_reference = ? AND Jglh_date = ?")
                                .arg(k)
                                .arg(generalTable);
                params << key.period << key.reference << key.date;
            } else {
                branches << QStringLiteral("SELECT %1 AS Place FROM tjlh WHERE Tjlh_period = ? "
                                           "AND Tjlh_journal = ? AND Tjlh_reference = ? AND "
                                           "Tjlh_date = ?")
                                .arg(k);
                params << key.period << key.journal << key.reference << key.date;
            }
        }
        reads.push_back({branches.join(QLatin1String(" UNION ALL ")), params,
                         [&found, from, n](QSqlQuery& q) {
                             while (q.next()) {
                                 const qsizetype place = q.value(0).toLongLong();
                                 if (place >= 0 && size_t(place) < n)
                                     found[from + size_t(place)] = true;
                             }
                         }});
    }
    return reads;
}

// Reports for each entry the first fault found, or nothing when it passes, so one bad entry does
// not hide the state of the rest. All accounts are read beforehand in one go. Keys already in use
// are not looked for, and only a JournalError is recorded.
std::vector<std::optional<JournalError>>
JournalWriter::checkEach(const std::vector<JournalEntry>& entries) {
    const QHash<int, bool> inactive = readAccounts(accountsOf(entries));
    std::vector<std::optional<JournalError>> refusals(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            checkKey(entries[i].key());
            checkLinesAgainst(entries[i], inactive);
        } catch (const JournalError& e) {
            refusals[i] = e;
        }
    }
    return refusals;
}

// Posts the entries in their order within one transaction, so a refused entry stops them all. All
// reads and checks come before the first write. Headers and lines then go in batches that follow
// the order of the entries.
void JournalWriter::postEach(const std::vector<JournalEntry>& entries) {
    if (entries.empty())
        return;
    // A caller's transaction decides through m_writes whether to wait for the answers. In a
    // transaction of its own the writes are deferred.
    const Writes how = m_company.inTransaction() ? m_writes : Writes::Defer;
    Transaction t(m_company, how);
    // The accounts and the general journal keys among the archived entries in one round trip.
    std::vector<EntryKey> general;
    for (const JournalEntry& entry : entries)
        if (entry.isGeneral())
            general.push_back(entry.key());
    const QSet<int> accounts = accountsOf(entries);
    QHash<int, bool> inactive;
    std::vector<bool> archivedGeneral(general.size(), false);
    std::vector<KeptRead> reads = accountReads(accounts, inactive);
    for (KeptRead& read : keyReads(general, QStringLiteral("jglhori"), archivedGeneral))
        reads.push_back(std::move(read));
    m_company.readTogether(reads);
    // Keeping the accounts lets checkLines below work from memory for all entries. They stay kept
    // after this call.
    keepAccounts(accounts, inactive);
    std::vector<bool> archived(entries.size(), false);
    // archivedGeneral holds places for general entries only, so g moves on only at those: for
    // general, other, general, its places 0 and 1 belong to entries 0 and 2. The rest stay false.
    for (size_t i = 0, g = 0; i < entries.size(); ++i)
        if (entries[i].isGeneral())
            archived[i] = archivedGeneral[g++];
    std::vector<std::vector<const JournalLine*>> lines;
    lines.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        checkKey(entries[i].key());
        lines.push_back(checkLines(entries[i]));
        if (archived[i])
            refuseTaken(entries[i].key());
    }
    // Consecutive entries of one journal share the statement of their lines, their headers
    // written before it in one statement: the database posts a statement's lines together (on
    // PostgreSQL one balance update per account and period, one insert of the ledger lines),
    // so short entries cost a statement a few. Where the dialect binds arrays the values go as
    // one array a column, LinesPerArrayInsert lines a statement (a run's entries in one or a
    // few); elsewhere as VALUES, RowsPerInsert rows at most. A key taken writes no header, so
    // the headers' row count is the check.
    const SqlDialect& dialect = m_company.dialect();
    const bool arrays = dialect.bindsArrays();
    const qsizetype perStatement = arrays ? LinesPerArrayInsert : Connection::RowsPerInsert;
    // A batch ends where the kind of journal changes or the next entry would exceed the line
    // limit. With a limit of 100 and entries of 60, 30 and 20 lines, the first two share a batch
    // of 90 and the third begins the next. The test `to == from` admits the first entry whatever
    // its size; without it an entry over the limit would keep the loop from advancing.
    for (size_t from = 0; from < entries.size();) {
        const bool general = entries[from].isGeneral();
        QList<QVariantList> headers;
        QList<QVariantList> rows;
        size_t to = from;
        while (to < entries.size() && entries[to].isGeneral() == general &&
               (to == from || rows.size() + qsizetype(lines[to].size()) <= perStatement)) {
            headers << headerValues(entries[to], entryTotals(entries[to].lines));
            rows += lineRows(entries[to], lines[to]);
            ++to;
        }
        const int n = int(to - from);
        // Two entries with the same key in one batch also leave the count short and are refused.
        // The message depends only on whether the journal is the general one, which the whole
        // batch shares, so the first key can stand for any of them.
        const auto allWritten = [n, refused = takenError(entries[from].key())](int written) {
            if (written != n)
                throw refused;
        };
        if (arrays) {
            m_company.execWrite(how,
                                arraysInsert(dialect, headerInsert(general), headerTypes(general)) +
                                    QStringLiteral(" ON CONFLICT DO NOTHING"),
                                columnArrays(headers), allWritten);
            m_company.execWrite(how, arraysInsert(dialect, lineInsert(general), lineTypes(general)),
                                columnArrays(rows), [carried = int(rows.size())](int written) {
                                    linesAllWritten(written, carried);
                                });
        } else {
            // The headers are laid end to end to match the groups of marks: two general headers of
            // nine values make 18 values for two groups.
            QVariantList values;
            for (const QVariantList& header : headers)
                values += header;
            m_company.execWrite(how,
                                headerInsert(general) + QStringLiteral(" VALUES ") +
                                    valueGroups(n, headers.front().size()) +
                                    QStringLiteral(" ON CONFLICT DO NOTHING"),
                                values, allWritten);
            writeLineRows(general, rows, how);
        }
        from = to;
    }
    t.commit();
}

// Turns rows into columns for arraysInsert: the rows (1, a) and (2, b) become the arrays (1, 2)
// and (a, b). The width is taken from the first row, so all rows have to be equally wide. Each
// array keeps the row order, on which the place in unnest depends.
QVariantList JournalWriter::columnArrays(const QList<QVariantList>& rows) const {
    QVariantList arrays;
    if (rows.isEmpty())
        return arrays;
    for (qsizetype c = 0; c < rows.front().size(); ++c) {
        QVariantList column;
        column.reserve(rows.size());
        for (const QVariantList& row : rows)
            column << m_company.bindable(row[c]);
        arrays << m_company.dialect().arrayOf(column);
    }
    return arrays;
}

// Writes all headers before any line, and general entries before the others, where postEach goes
// through its batches in the order of the entries. All entries are checked before the transaction
// opens.
void JournalWriter::postAll(const std::vector<JournalEntry>& entries) {
    if (entries.empty())
        return;
    const QHash<int, bool> inactive = readAccounts(accountsOf(entries));
    std::vector<std::vector<const JournalLine*>> lines;
    lines.reserve(entries.size());
    for (const JournalEntry& entry : entries) {
        checkKey(entry.key());
        lines.push_back(checkLinesAgainst(entry, inactive));
    }
    Transaction t(m_company);
    // The headers of each journal (general, transaction) several a statement, in the entries'
    // order; a key taken writes no row, so the count is the check.
    constexpr qsizetype HeadersPerStatement = 32;
    for (const bool general : {true, false}) {
        QList<QVariantList> headers;
        for (const JournalEntry& entry : entries) {
            if (entry.isGeneral() != general)
                continue;
            // Archived keys are looked up one entry at a time, inside the transaction. A hit on a
            // later entry stops the posting before any header of this kind is sent.
            if (isArchived(entry.key()))
                refuseTaken(entry.key());
            headers << headerValues(entry, entryTotals(entry.lines));
        }
        // 70 headers go as statements of 32, 32 and 6. Each statement has to write as many rows as
        // it carries; one fewer means a key was taken, or occurred twice among the entries.
        for (qsizetype from = 0; from < headers.size(); from += HeadersPerStatement) {
            const qsizetype n = std::min(HeadersPerStatement, headers.size() - from);
            QVariantList params;
            for (qsizetype k = 0; k < n; ++k)
                params += headers[from + k];
            if (m_company.execPrepared(headerInsert(general) + QStringLiteral(" VALUES ") +
                                           valueGroups(n, headers[from].size()) +
                                           QStringLiteral(" ON CONFLICT DO NOTHING"),
                                       params) != int(n))
                refuse(JournalError::Fault::DuplicateKey,
                       general ? QStringLiteral("general") : QStringLiteral("transaction"));
        }
    }
    // The lines of each journal entry by entry, in their order.
    for (const bool general : {true, false}) {
        QList<QVariantList> rows;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].isGeneral() == general)
                rows += lineRows(entries[i], lines[i]);
        // When no entry is of this kind the list is empty, and the expected count is 0.
        if (m_company.insertRows(lineInsert(general), rows) != int(rows.size()))
            throw Error(QStringLiteral("Database error: %1 journal lines not all written.")
                            .arg(rows.size()));
    }
    t.commit();
}

// Rewrites an entry under the key it already has; a different period goes through changePeriod
// instead. The old lines are deleted and the new ones inserted, so they get new identities. The
// entry is checked as for a new posting, inactive accounts included.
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
    // An empty user or an invalid stamp is bound as a typed null, so that COALESCE keeps the
    // stored value. An empty string would not be null and would overwrite the user.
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
    // The row was held above, so one header is expected here; any other count ends the call before
    // new lines are written.
    if (updated != 1)
        refuse(JournalError::Fault::NotFound, key.reference);
    writeLines(entry, lines);
    t.commit();
}

// Deletes the lines before the header, after making sure that the header exists. The deferred
// branch sends the same steps without waiting and leaves the checks to callbacks.
void JournalWriter::remove(const EntryKey& key) {
    Transaction t(m_company);
    if (m_company.inTransaction() && m_writes == Writes::Defer) {
        // Held, its lines deleted, then its header, without waiting: the hold and the header's
        // delete each find the one header, or the removal is refused when the answers come.
        const JournalError::Fault fault = JournalError::Fault::NotFound;
        const auto one = [gone = JournalError(fault, message(fault, key.reference))](int rows) {
            if (rows != 1)
                throw gone;
        };
        // Where the dialect has no locking clause the hold is left out, and the count of the
        // header's delete alone shows whether the entry existed.
        if (const QString hold = m_company.dialect().forUpdate(); !hold.isEmpty()) {
            const auto [held, heldValues] = headerSelect(key, hold);
            m_company.execDeferred(held, heldValues, one);
        }
        // The lines are deleted without a check, since an entry may have any number of them. The
        // missing entry is noticed through the header.
        const auto [lines, lineValues] = entryRowsDelete(key, true);
        m_company.execDeferred(lines, lineValues);
        const auto [header, headerValues] = entryRowsDelete(key, false);
        m_company.execDeferred(header, headerValues, one);
        t.commit();
        return;
    }
    if (!hold(key))
        refuse(JournalError::Fault::NotFound, key.reference);
    deleteLines(key);
    if (deleteEntryRows(key, false) != 1)
        refuse(JournalError::Fault::NotFound, key.reference);
    t.commit();
}

// Moves an entry by changing the period in its header and its lines. The checks apply to the key
// as it will be, so a period the company does not have is refused before anything is read from the
// journal.
void JournalWriter::changePeriod(const EntryKey& key, int newPeriod) {
    EntryKey target = key;
    target.period = newPeriod;
    checkKey(target);
    // The same period returns before the entry is looked for, so a missing entry is not reported
    // in that case. Going on would find the entry's own key and refuse it as taken.
    if (newPeriod == key.period)
        return;
    Transaction t(m_company);
    // The old key is held before the new one is tested, so that a concurrent change of this entry
    // waits until the move is done.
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

// Reads one entry back with its lines. `tables` names the header and line tables for general
// entries, so tables with the same columns can be read too; other journals ignore it. The stored
// totals are not read, as entryTotals can work them out from the lines.
JournalEntry JournalWriter::read(const EntryKey& key, GeneralTables tables) {
    const bool general = key.journal == Journal::General;
    // Kept prepared: the undos read every entry they take back.
    QSqlQuery& h =
        general
            ? m_company.queryPrepared(QStringLiteral("SELECT Jglh_type, Jglh_memo, Jglh_user, Jglh_stamp "
                                            "FROM %1 WHERE Jglh_period = ? AND "
                                            "Jglh_reference = ? AND Jglh_date = ?")
                                 .arg(QLatin1String(tables.header)),
                             {key.period, key.reference, key.date})
            : m_company.queryPrepared(QStringLiteral("SELECT Tjlh_type, Tjlh_memo, Tjlh_user, Tjlh_stamp "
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
    readColumns(h, 0, e.type, e.memo, e.user, e.stamp);
    // The query belongs to the connection and stays prepared, so its result is released here
    // before the lines are read.
    h.finish();
    e.lines = readLines(key, tables);
    return e;
}

// The order by identity gives the lines as they were inserted. It does not look for a header: an
// entry without lines, or one that does not exist, gives an empty list.
std::vector<JournalLine> JournalWriter::readLines(const EntryKey& key, GeneralTables tables) {
    const bool general = key.journal == Journal::General;
    QSqlQuery& l =
        general
            ? m_company.queryPrepared(QStringLiteral("SELECT Jgld_account, Jgld_debit, Jgld_credit, "
                                            "Jgld_description FROM %1 WHERE Jgld_period = ? "
                                            "AND Jgld_reference = ? AND Jgld_date = ? "
                                            "ORDER BY Jgld_autoinc")
                                 .arg(QLatin1String(tables.lines)),
                             {key.period, key.reference, key.date})
            : m_company.queryPrepared(QStringLiteral("SELECT Tjld_account, Tjld_debit, Tjld_credit, "
                                            "Tjld_description, Tjld_DescSort, Tjld_TaxPayment "
                                            "FROM tjld WHERE Tjld_period = ? AND Tjld_journal = ? "
                                            "AND Tjld_reference = ? AND Tjld_date = ? "
                                            "ORDER BY Tjld_autoinc"),
                             {key.period, key.journal, key.reference, key.date});
    std::vector<JournalLine> lines;
    while (l.next()) {
        JournalLine line;
        line.account = l.value(0).toInt();
        line.debit = Currency::fromVariant(l.value(1));
        line.credit = Currency::fromVariant(l.value(2));
        line.description = l.value(3).toString();
        if (!general) {
            // The sort text is set even when the stored one is null or empty. An entry that is
            // read and written again therefore keeps the old sort text and does not take a new one
            // from a changed memo.
            line.descSort = l.value(4).toString();
            line.taxPayment = l.value(5).toInt() != 0;
        }
        lines.push_back(line);
    }
    l.finish();
    return lines;
}

} // namespace orvel::ledger
