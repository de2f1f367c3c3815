/*
 * Reads, saves, moves and deletes general-ledger journal entries and recurring models, and turns
 * chosen models into posted entries. The mode decides whether the entry methods work on jglh/jgld
 * or on the models in jglhr/jgldr. open() comes first: it loads the period settings, sets the
 * screen's period and creates the session's work table, which close() drops. Models reach the
 * ledger in two steps, addModel() putting them in the work table with a new date and
 * postRecurring() posting that list in one transaction. Refused saves come back as an EntryRefusal
 * with a message line, while postRecurring() lets a JournalError through to its caller.
 */
#include "ledger/gl03_dm.h"

#include "foundation/money.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"

#include <QSqlQuery>

namespace orvel::ledger {

namespace {

// One mapping serves both checkEntry() before a save and refusalOf() for a JournalError thrown
// during it, so the same problem gives the same message line whichever stage finds it.
const RefusalLines Gl03Refusals{int(Gl03Line::UnknownAccount), int(Gl03Line::NoReference),
                                int(Gl03Line::NoDate),         int(Gl03Line::DuplicateEntry),
                                int(Gl03Line::Unbalanced),     int(Gl03Line::AmountWithoutAccount)};

} // namespace

// The same day of the next month, cut to a day that month has: 31 March gives 30 April, 15
// December 2024 gives 15 January 2025. An invalid date comes back unchanged.
QDate reversingDate(const QDate& date) {
    if (!date.isValid())
        return date;
    // Handled apart because month + 1 would be 13, which QDate takes as invalid. January has 31
    // days, so the day needs no cutting.
    if (date.month() == 12)
        return QDate(date.year() + 1, 1, date.day());
    int day = date.day();
    const int month = date.month();
    // These are the 31-day months followed by a 30-day one. July is not among them, as August also
    // has 31 days.
    if (day == 31 && (month == 3 || month == 5 || month == 8 || month == 10))
        day = 30;
    // 29, 30 and 31 January all give 28 February, in leap years too.
    if (month == 1 && day > 28)
        day = 28;
    return QDate(date.year(), month + 1, day);
}

// Stores its arguments; the period settings and the work table's name are not there until open()
// has run.
Tgl03_dm::Tgl03_dm(const QString& companyConnection, int session, QString user, QString sqlFolder,
                   QString companyNumber, int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_session(session), m_user(std::move(user)),
      m_sqlFolder(std::move(sqlFolder)), m_companyNumber(std::move(companyNumber)),
      m_language(language) {}

Tgl03_dm::~Tgl03_dm() {
    // close() runs SQL and may throw, and an exception leaving a destructor would end the program,
    // so a failed clean-up is dropped here.
    try {
        close();
    } catch (...) {
    }
}

// The settings are read before the screen's period because it starts from their glPeriod. The work
// table's name is kept for the update list's methods, which put it straight into their SQL.
void Tgl03_dm::open() {
    m_connection.open();
    m_settings = PeriodSettings::read(m_connection);
    m_screenPeriod = m_settings.glPeriod;
    ScriptRunner runner(m_connection);
    m_updateList = runner.createWorkTable(m_sqlFolder + QStringLiteral("/jglhtmp.txt"),
                                          QStringLiteral("jglhtmp"), QStringLiteral("jglhtmp"),
                                          m_session, m_companyNumber);
}

void Tgl03_dm::close() {
    // Dropped while the connection is still open. The name is empty if open() failed before
    // creating the table or close() has already run, and then there is nothing to drop.
    if (m_connection.isOpen() && !m_updateList.isEmpty() && m_connection.tableExists(m_updateList))
        m_connection.exec(QStringLiteral("DROP TABLE ") + m_updateList);
    m_updateList.clear();
    m_connection.close();
}

QString Tgl03_dm::headerTable() const {
    return m_mode == Mode::General ? QStringLiteral("jglh") : QStringLiteral("jglhr");
}

QString Tgl03_dm::lineTable() const {
    return m_mode == Mode::General ? QStringLiteral("jgld") : QStringLiteral("jgldr");
}

int Tgl03_dm::monthNumber() {
    return monthOfScreenPeriod(m_connection, m_settings, m_screenPeriod);
}

std::vector<EntryListRow> Tgl03_dm::entries() {
    // With period type 1 entries of all periods are listed, since their dates decide the period;
    // otherwise the list is cut down to the period the screen works in.
    std::vector<EntryListRow> rows = readEntryList(m_connection, headerTable());
    if (m_settings.periodType != 1)
        std::erase_if(rows, [&](const EntryListRow& r) { return r.key.period != m_screenPeriod; });
    return rows;
}

JournalEntry Tgl03_dm::load(const EntryKey& key) {
    JournalEntry e = JournalWriter(m_connection, m_language)
                         .read(key, m_mode == Mode::General ? GeneralTables{} : RecurringModels);
    fillLineDescriptions(m_connection, e.lines);
    return e;
}

// With period type 1 the date chooses the period and the screen's period moves along with it;
// otherwise the entry takes the screen's period and the date has no say. Unlike periodOfDate(),
// this changes the module's state.
int Tgl03_dm::periodOfNewEntry(const QDate& date, bool openingBalance) {
    if (m_settings.periodType != 1)
        return m_screenPeriod;
    m_screenPeriod = m_settings.periodOf(Module::GeneralLedger, date, m_language, openingBalance);
    return m_screenPeriod;
}

int Tgl03_dm::periodOfDate(const QDate& date, int keptPeriod) const {
    // Date-sensitive periods: a copy dated elsewhere takes the period of its own date; an
    // opening-balance entry stays in period 0.
    if (m_settings.periodType != 1 || keptPeriod == 0)
        return keptPeriod;
    return m_settings.periodOf(Module::GeneralLedger, date, m_language);
}

// Period, reference and date together identify an entry, so the same reference may recur on
// another date.
bool Tgl03_dm::keyTaken(const EntryKey& key) {
    const QString where =
        QStringLiteral(" WHERE Jglh_period = ? AND Jglh_reference = ? AND Jglh_date = ?");
    const QVariantList values{key.period, key.reference, key.date};
    if (m_connection.scalar(QStringLiteral("SELECT 1 FROM ") + headerTable() + where, values)
            .isValid())
        return true;
    // An entry's key must also be free in jglhori, even when jglh has no such row. Models are
    // looked up in jglhr alone.
    return m_mode == Mode::General &&
           m_connection.scalar(QStringLiteral("SELECT 1 FROM jglhori") + where, values).isValid();
}

std::optional<EntryRefusal> Tgl03_dm::check(const JournalEntry& entry, bool isNew) {
    if (std::optional<EntryRefusal> refusal =
            checkEntry(m_connection, m_language, entry, Gl03Refusals))
        return refusal;
    // An entry being edited finds its own row under its key, so the look-up is left to new ones.
    if (isNew && keyTaken(entry.key()))
        return EntryRefusal{int(Gl03Line::DuplicateEntry), QString()};
    return std::nullopt;
}

// Inserts a header and its lines directly, without JournalWriter, for the recurring models and for
// reversals dated beyond the known periods. It opens no transaction itself: the caller must hold
// one so that header and lines stand or fall together.
void Tgl03_dm::writeCopy(const QString& header, const QString& lines, const JournalEntry& e) {
    const EntryTotals totals = entryTotals(e.lines);
    m_connection.exec(QStringLiteral("INSERT INTO %1 (Jglh_period, Jglh_reference, Jglh_date, "
                                     "Jglh_type, Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, "
                                     "Jglh_user, Jglh_stamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(header),
                      {e.period, e.reference, e.date, e.type,
                       QVariant::fromValue(totals.debit.roundedToCents()),
                       QVariant::fromValue(totals.credit.roundedToCents()), e.memo, e.user,
                       e.stamp.isValid() ? e.stamp : QDate::currentDate()});
    const QString sql = QStringLiteral("INSERT INTO %1 (Jgld_period, Jgld_reference, Jgld_date, "
                                       "Jgld_account, Jgld_debit, Jgld_credit, Jgld_description) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(lines);
    for (const JournalLine& line : e.lines) {
        // Lines with account 0 are blank rows of the entry and are not stored.
        if (line.account == 0)
            continue;
        m_connection.exec(sql, {e.period, e.reference, e.date, line.account,
                                QVariant::fromValue(line.debit), QVariant::fromValue(line.credit),
                                line.description});
    }
}

// Removes both halves of an entry by key; keys without rows delete nothing. The hold on the header
// lasts until the caller's transaction ends, so this belongs inside one.
void Tgl03_dm::deleteCopy(const QString& header, const QString& lines, const EntryKey& key) {
    const QVariantList values{key.period, key.reference, key.date};
    // The header held first: a second save of the same copy waits, then deletes what this one
    // wrote, so a copy never keeps two sets of lines.
    if (const QString hold = m_connection.dialect().forUpdate(); !hold.isEmpty())
        m_connection.exec(QStringLiteral("SELECT 1 FROM %1 WHERE Jglh_period = ? AND "
                                         "Jglh_reference = ? AND Jglh_date = ?")
                                  .arg(header) +
                              hold,
                          values);
    m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE Jgld_period = ? AND Jgld_reference = ? "
                                     "AND Jgld_date = ?")
                          .arg(lines),
                      values);
    m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE Jglh_period = ? AND Jglh_reference = ? "
                                     "AND Jglh_date = ?")
                          .arg(header),
                      values);
}

// Works on its own copy of the entry, so the stamping and rounding do not reach the caller's.
// Returns nothing on success and a refusal otherwise; errors other than JournalError pass through.
// Reversing has an effect in general mode only.
std::optional<EntryRefusal> Tgl03_dm::save(JournalEntry entry, bool isNew, bool reversing) {
    entry.journal = Journal::General;
    entry.user = m_user;
    entry.stamp = QDate::currentDate();
    // Rounded before the check, so that it sees the amounts that will be stored. Three debits of
    // 33.333 become 99.99 together, while a single credit of 99.999 becomes 100.00.
    for (JournalLine& line : entry.lines) {
        line.debit = line.debit.roundedToCents();
        line.credit = line.credit.roundedToCents();
    }
    if (std::optional<EntryRefusal> refusal = check(entry, isNew))
        return refusal;
    JournalWriter writer(m_connection, m_language);
    writer.setRefuseInactiveAccounts(true);
    try {
        Transaction t(m_connection);
        if (m_mode == Mode::Recurring) {
            // A changed model is deleted and written anew under the same key.
            if (!isNew)
                deleteCopy(QStringLiteral("jglhr"), QStringLiteral("jgldr"), entry.key());
            writeCopy(QStringLiteral("jglhr"), QStringLiteral("jgldr"), entry);
        } else {
            if (isNew)
                writer.post(entry);
            else
                writer.replace(entry);
            if (reversing) {
                JournalEntry copy = entry;
                copy.date = reversingDate(entry.date);
                // Passing the entry's own period keeps an opening-balance reversal in period 0,
                // and keeps the period as it is when periods do not follow dates.
                copy.period = periodOfDate(copy.date, entry.period);
                for (JournalLine& line : copy.lines)
                    std::swap(line.debit, line.credit);
                // The last range ends the known periods. If it ends on 31 December 2024, an entry
                // of 15 December reverses on 15 January 2025 and is kept in jglhrv/jgldrv instead
                // of being posted. With no ranges the reversal goes there too.
                const bool inYear =
                    !m_settings.ranges.empty() && copy.date <= m_settings.ranges.back().to;
                if (inYear) {
                    writer.post(copy);
                } else {
                    if (m_connection
                            .scalar(QStringLiteral("SELECT 1 FROM jglhrv WHERE Jglh_period = ? AND "
                                                   "Jglh_reference = ? AND Jglh_date = ?"),
                                    {copy.period, copy.reference, copy.date})
                            .isValid())
                        return EntryRefusal{int(Gl03Line::DuplicateEntry), QString()};
                    writeCopy(QStringLiteral("jglhrv"), QStringLiteral("jgldrv"), copy);
                }
            }
        }
        t.commit();
    } catch (const JournalError& e) {
        return refusalOf(e, Gl03Refusals);
    }
    return std::nullopt;
}

void Tgl03_dm::remove(const EntryKey& key) {
    if (m_mode == Mode::General) {
        JournalWriter(m_connection, m_language).remove(key);
        return;
    }
    Transaction t(m_connection);
    deleteCopy(QStringLiteral("jglhr"), QStringLiteral("jgldr"), key);
    t.commit();
}

bool Tgl03_dm::move(const EntryKey& key, int newPeriod) {
    // Must come before keyTaken(), which would find the entry itself and report the period as
    // taken.
    if (newPeriod == key.period)
        return true;
    EntryKey target = key;
    target.period = newPeriod;
    if (keyTaken(target))
        return false;
    if (m_mode == Mode::General) {
        try {
            JournalWriter(m_connection, m_language).changePeriod(key, newPeriod);
        } catch (const JournalError& e) {
            // The key can be taken between the look-up above and the change; that counts as the
            // same refusal. Other faults go on to the caller.
            if (e.fault() == JournalError::Fault::DuplicateKey)
                return false;
            throw;
        }
        return true;
    }
    Transaction t(m_connection);
    // Header and lines carry the key in columns of different prefixes, and both change in one
    // transaction, since lines are found by their header's key.
    for (const char* table : {"jglhr", "jgldr"}) {
        const QString p = QLatin1String(table) == QLatin1String("jglhr") ? QStringLiteral("Jglh")
                                                                         : QStringLiteral("Jgld");
        m_connection.exec(QStringLiteral("UPDATE %1 SET %2_period = ? WHERE %2_period = ? AND "
                                         "%2_reference = ? AND %2_date = ?")
                              .arg(QLatin1String(table), p),
                          {newPeriod, key.period, key.reference, key.date});
    }
    t.commit();
    return true;
}

namespace {

// The update list's rows as updateList reads them, in their order.
QString updateListSelect(const QString& table) {
    return QStringLiteral("SELECT Jglh_seq, Jglh_period, Jglh_reference, Jglh_modeldate, "
                          "Jglh_date, Jglh_tot_debit, Jglh_tot_credit, Jglh_type, Jglh_memo, "
                          "Jglh_user, Jglh_stamp FROM %1 ORDER BY Jglh_seq")
        .arg(table);
}

std::vector<Tgl03_dm::UpdateRow> updateRowsOf(QSqlQuery& q) {
    std::vector<Tgl03_dm::UpdateRow> rows;
    while (q.next()) {
        Tgl03_dm::UpdateRow r;
        r.seq = q.value(0).toInt();
        // The model's key takes Jglh_modeldate; the date the entry will be posted under is
        // Jglh_date, read separately into r.date. Column positions here follow updateListSelect().
        r.model = {q.value(1).toInt(), Journal::General, q.value(2).toString(),
                   q.value(3).toDate()};
        r.date = q.value(4).toDate();
        r.debit = Currency::fromVariant(q.value(5));
        r.credit = Currency::fromVariant(q.value(6));
        readColumns(q, 7, r.type, r.memo, r.user, r.stamp);
        rows.push_back(r);
    }
    return rows;
}

} // namespace

std::vector<Tgl03_dm::UpdateRow> Tgl03_dm::updateList() {
    QSqlQuery q = m_connection.exec(updateListSelect(m_updateList));
    return updateRowsOf(q);
}

// Lists a model for posting on the given date, or returns false if the ledger already holds it
// there. The model's own date is kept in Jglh_modeldate, because its lines are still stored under
// that date.
bool Tgl03_dm::addModel(const EntryKey& model, const QDate& date) {
    const int period = periodOfDate(date, model.period);
    // Both statements kept prepared: a list is made of many models, one call each.
    QSqlQuery& posted = m_connection.queryPrepared(
        QStringLiteral("SELECT Jglh_reference FROM jglh WHERE Jglh_period = ? AND Jglh_date = ?"),
        {period, date});
    bool taken = false;
    // A posted reference that merely begins with the model's counts as taken: RENT-2 on that date
    // and period blocks the model RENT.
    while (!taken && posted.next())
        taken = posted.value(0).toString().startsWith(model.reference);
    posted.finish();
    if (taken)
        return false;
    m_connection.execPrepared(
        QStringLiteral("INSERT INTO %1 (Jglh_period, Jglh_reference, Jglh_date, Jglh_type, "
                       "Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, Jglh_user, Jglh_stamp, "
                       "Jglh_modeldate) SELECT Jglh_period, Jglh_reference, ?, Jglh_type, "
                       "Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, Jglh_user, Jglh_stamp, "
                       "Jglh_date FROM jglhr WHERE Jglh_period = ? AND Jglh_reference = ? AND "
                       "Jglh_date = ?")
            .arg(m_updateList),
        {date, model.period, model.reference, model.date});
    return true;
}

void Tgl03_dm::removeUpdateRow(int seq) {
    m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE Jglh_seq = ?").arg(m_updateList), {seq});
}

void Tgl03_dm::clearUpdateList() {
    m_connection.truncateTable(m_updateList);
}

// Posts the whole update list and returns the number of entries. A failure leaves before the
// commit. The list itself is not emptied here; clearUpdateList() does that.
int Tgl03_dm::postRecurring() {
    JournalWriter writer(m_connection, m_language);
    // One transaction from the list's read to the last line. In a transaction of its own the
    // entries' headers and lines go without waiting (no QSqlQuery of the driver lives across
    // them); a key taken then throws its JournalError from a later answer, at the latest the
    // commit's, after the rollback.
    const Writes how = m_connection.writesOfNewTransaction();
    // The writer must send its statements the same way as the transaction they run in.
    writer.setWrites(how);
    Transaction t(m_connection, how);
    // The list is made afresh in each session, without the planner's statistics: PostgreSQL
    // took its rows for a handful and joined the models' lines by sorting both on their
    // case-insensitive references (15-40 ms for 4,000 lines), or by an index look-up a list
    // row (9 ms), against 4 ms hashed. Told to plan without them, it hashes whatever the
    // count, with no ANALYZE to wait for; the archived keys' look-ups after it loop as usual.
    const SqlDialect& dialect = m_connection.dialect();
    if (const QString plan = dialect.planWithoutStatistics(); !plan.isEmpty())
        m_connection.execWrite(how, plan, {});
    // The list and the lines of every model of it in one round trip, the lines by the list
    // row that chose them, each model's in the order they were written.
    std::vector<UpdateRow> list;
    QHash<int, std::vector<JournalLine>> lines;
    // Lines join on the model's date, not the posting date: a model of 1 January listed for 1
    // March has its lines under 1 January. Grouping by Jglh_seq keeps one model listed for two
    // dates as two entries.
    m_connection.readTogether(
        {{updateListSelect(m_updateList), {}, [&list](QSqlQuery& q) { list = updateRowsOf(q); }},
         {QStringLiteral("SELECT u.Jglh_seq, l.Jgld_account, l.Jgld_debit, l.Jgld_credit, "
                         "l.Jgld_description FROM %1 u JOIN %2 l ON l.Jgld_period = "
                         "u.Jglh_period AND l.Jgld_reference = u.Jglh_reference AND "
                         "l.Jgld_date = u.Jglh_modeldate ORDER BY u.Jglh_seq, l.Jgld_autoinc")
              .arg(m_updateList, QLatin1String(RecurringModels.lines)),
          {},
          [&lines](QSqlQuery& q) {
              while (q.next()) {
                  JournalLine line;
                  line.account = q.value(1).toInt();
                  line.debit = Currency::fromVariant(q.value(2));
                  line.credit = Currency::fromVariant(q.value(3));
                  line.description = q.value(4).toString();
                  lines[q.value(0).toInt()].push_back(line);
              }
          }}});
    // Sent once the joined read is done, so the planner setting does not carry over to the
    // look-ups of postEach().
    if (const QString joins = dialect.joinsAsConfigured(); !joins.isEmpty())
        m_connection.execWrite(how, joins, {});
    std::vector<JournalEntry> entries;
    for (const UpdateRow& r : list) {
        JournalEntry e;
        e.date = r.date;
        // Worked out from the date as in addModel(), since the list holds the model's period. User
        // and stamp, by contrast, are the model's own.
        e.period = periodOfDate(e.date, r.model.period);
        e.reference = r.model.reference;
        e.type = r.type;
        e.memo = r.memo;
        e.user = r.user;
        e.stamp = r.stamp;
        // A model without lines gets an empty list here, as value() returns a default for a
        // missing key.
        e.lines = lines.value(r.seq);
        entries.push_back(std::move(e));
    }
    // The accounts of every entry and their keys among the archived entries are read together
    // first.
    writer.postEach(entries);
    t.commit();
    return int(entries.size());
}

} // namespace orvel::ledger
