/*
 * Closes a company's fiscal year and opens the next one. The run first checks that the closing may
 * go ahead, then backs up the database, and then does the archiving, the roll of the chart, the
 * purges, the resets and the posting of waiting entries inside one transaction. The order matters:
 * tables are archived before they are overwritten or emptied, and waiting entries are posted once
 * the new period ranges stand. The year lists in the company folder are extended after the commit.
 */
#include "ledger/yearend.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/currency.h"
#include "foundation/dialect.h"
#include "foundation/remotequeue.h"
#include "foundation/schemascripts.h"
#include "foundation/yearlists.h"
#include "ledger/journalwriter.h"
#include "system/usersecurity.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace orvel::ledger {

namespace {

// Each name here and in PurchaseStatistics needs a twin table with a leading "p" holding the same
// columns, because closeStatistics copies the closed year there. The same lists tell check which
// archives to look for.
const QStringList SalesStatistics{"svstatc",  "svstatcp", "svstatl",  "svstatp", "svstats",
                                  "svstatsl", "svstatm",  "svstatml", "svstatmp"};
const QStringList PurchaseStatistics{"sastatmp", "sastatp", "sastatsp", "sastats"};
const QString RemoteMarker = QStringLiteral("gl14eoy");

// The income-statement accounts (revenue, expense) close into the retained earnings.
bool closesIntoRetainedEarnings(const QString& type) {
    // Only the first letter counts, in either case. An empty type gives a null character, matches
    // nothing and so is carried forward like a balance account.
    const QChar first = type.isEmpty() ? QChar() : type.at(0).toUpper();
    return first == QLatin1Char('R') || first == QLatin1Char('D') || first == QLatin1Char('E');
}

// Both ends are included: prefix "Glm_current", 1 to 3, with suffix " = 0" gives "Glm_current1 =
// 0, Glm_current2 = 0, Glm_current3 = 0".
QString columns(const QString& prefix, int from, int to, const QString& suffix = QString()) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << prefix + QString::number(i) + suffix;
    return out.join(QStringLiteral(", "));
}

} // namespace

// The last number is the day of the year: company 3 on 1 February 2025 gives
// "Vorn3-EOY-2025-32.bak". Two runs for a company on the same day share one name.
QString yearEndBackupName(int company, const QDate& today) {
    return QStringLiteral("Vorn%1-EOY-%2-%3.bak")
        .arg(company)
        .arg(today.year())
        .arg(today.dayOfYear());
}

// Keeps the end of February at the end of February: 29 February 2024 becomes 28 February 2025, and
// 28 February 2023 becomes 29 February 2024. An invalid date comes back unchanged.
QDate nextFiscalYearDate(const QDate& date) {
    if (!date.isValid())
        return date;
    const int year = date.year() + 1;
    if (date.month() == 2 && date.day() == 29)
        return QDate(year, 2, 28);
    if (date.month() == 2 && date.day() == 28 && QDate::isLeapYear(year))
        return QDate(year, 2, 29);
    return QDate(year, date.month(), date.day());
}

std::vector<PeriodRange> nextFiscalYearRanges(const std::vector<PeriodRange>& ranges) {
    std::vector<PeriodRange> next;
    for (const PeriodRange& r : ranges) {
        PeriodRange n{r.period, nextFiscalYearDate(r.from), nextFiscalYearDate(r.to)};
        // Each period is made to start the day after the one before it ends, because shifting both
        // dates separately can leave a gap or an overlap. If one period ends on 28 February 2024
        // and the next starts on the 29th, both dates shift to 28 February 2025; this moves the
        // second start to 1 March. The ranges must therefore arrive in period order.
        if (!next.empty() && next.back().to.isValid())
            n.from = next.back().to.addDays(1);
        next.push_back(n);
    }
    return next;
}

YearEnd::YearEnd(Connection& company, Connection& system, YearEndPlace place)
    : m_company(company), m_system(system), m_place(std::move(place)) {}

// On an empty table MAX gives null and this returns 0, which check refuses as out of range.
int YearEnd::closedYear() {
    return m_company.scalar(QStringLiteral("SELECT MAX(Fiscal_year) FROM Fiscal_year")).toInt();
}

int YearEnd::retainedEarningsAccount() {
    const QVariant account =
        m_system.scalar(QStringLiteral("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = ?"),
                        {m_place.company});
    // The number set for the company must also exist in the chart; otherwise the final update of
    // rollChartForward would match no row and the year's result would be lost. 0 stands for "no
    // usable account".
    if (account.isNull() ||
        !m_company.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {account})
             .isValid())
        return 0;
    return account.toInt();
}

// Reads without changing data and returns the first obstacle found, so a refusal costs nothing to
// undo.
YearEndRefusal YearEnd::check() {
    if (retainedEarningsAccount() == 0)
        return YearEndRefusal::NoRetainedEarningsAccount;
    const int year = closedYear();
    const std::vector<PeriodRange> ranges = readPeriodRanges(m_company);
    // The upper limit of 9998 keeps the following year at four digits. The first range needs a
    // valid start because the purge dates are reckoned from it.
    if (year < 1000 || year > 9998 || ranges.empty() || !ranges.front().from.isValid())
        return YearEndRefusal::NoPeriodRanges;
    // One archive table left from this year is enough to refuse, so a year that is already closed
    // is not archived over.
    for (const QString& base :
         QStringList{"glm", "gla", "PeriodRanges"} + SalesStatistics + PurchaseStatistics)
        if (m_company.tableExists(yearTable(base, year)))
            return YearEndRefusal::YearAlreadyArchived;
    const QFileInfo folder(m_place.backupFolder);
    if (m_place.backupFolder.trimmed().isEmpty() || !folder.isDir() || !folder.isWritable())
        return YearEndRefusal::BackupFolderUnusable;
    if (anotherSessionLive(m_system, m_place.ownSession))
        return YearEndRefusal::AnotherSessionLive;
    return YearEndRefusal::None;
}

YearEndRefusal YearEnd::run(const std::function<void(int, int)>& progress) {
    // Has to equal the number of next() calls on a full run, so that the last call reports 13 of
    // 13. A step added or removed below changes this number too.
    constexpr int Steps = 13;
    int step = 0;
    auto next = [&] {
        if (progress)
            progress(++step, Steps);
    };
    next();
    if (const YearEndRefusal refusal = check(); refusal != YearEndRefusal::None)
        return refusal;
    const int year = closedYear();
    const int retained = retainedEarningsAccount();
    // Cleared only once check has passed, so a refused run leaves the result of an earlier one in
    // place.
    m_result = YearEndResult{};
    m_result.closedYear = year;

    next();
    // The backup comes before the first change to the books, so the file holds the year as it
    // stood before closing.
    m_result.backupFile =
        QDir(m_place.backupFolder).filePath(yearEndBackupName(m_place.company, m_place.today));
    m_company.dialect().backupCatalog(ConnectionString::parse(m_company.connectionString()),
                                      m_result.backupFile);

    prepareRemoteQueue(m_company);
    {
        // All the table changes down to the commit belong to this transaction, so the closing
        // takes effect as a whole.
        Transaction transaction(m_company);
        next();
        // Must come first: the steps below overwrite glm, delete from gla and move the dates in
        // PeriodRanges.
        for (const char* base : {"glm", "gla", "PeriodRanges"})
            createYearArchive(m_company, m_place.sqlFolder, QString::fromLatin1(base), year);
        next();
        rollChartForward(retained);
        next();
        // Read before moveRanges changes the table, since the purge needs the closed year's start
        // and the new ranges are derived from the closed ones.
        const std::vector<PeriodRange> ranges = readPeriodRanges(m_company);
        // Kept: the closed year and the year before it.
        purgeJournals(ranges.front().from.addYears(-1));
        const std::vector<PeriodRange> nextRanges = nextFiscalYearRanges(ranges);
        moveRanges(nextRanges);
        next();
        resetTotals();
        next();
        closeStatistics(SalesStatistics, year);
        LogRemoteChange(m_company, QStringLiteral("svstatm"), RemoteMarker, RemoteNew);
        next();
        // Both dates count back from the new year's start. If that is 1 January 2026, client and
        // supplier history before 1 January 2025 goes, which keeps the closed year, and archived
        // invoices go up to and including 1 January 2022.
        purgeHistories(nextRanges.front().from.addYears(-1), nextRanges.front().from.addYears(-4));
        next();
        // There is no WHERE, so every item restarts. The call to columns adds Ivinv_qty_hist0 to
        // Ivinv_qty_hist12, thirteen columns in all.
        m_company.exec(
            QStringLiteral(
                "UPDATE ivinv SET Ivinv_ytd_sold = 0, Ivinv_ytd_rec = 0, Ivinv_ytd_adj = 0, "
                "Ivinv_ytd_trans = 0, Ivinv_ytd_defect = 0, Ivinv_ytd_purch = 0, "
                "Ivinv_ytd_core_sold = 0, Ivinv_ytd_core_ret = 0, Ivinv_ytd_dols_sold = 0, "
                "Ivinv_ytd_dols_cost = 0, ") +
            columns(QStringLiteral("Ivinv_qty_hist"), 0, 12, QStringLiteral(" = 0")));
        LogRemoteChange(m_company, QStringLiteral("ivinv"), RemoteMarker, RemoteNew);
        next();
        closeStatistics(PurchaseStatistics, year);
        // From here on closedYear() answers with the new year, which is why the steps use the
        // number kept in a local variable.
        m_company.exec(QStringLiteral("UPDATE Fiscal_year SET Fiscal_year = ?"), {year + 1});
        next();
        // Comes after the chart is rolled and the ranges are moved, so that the entries land in
        // the year now open.
        m_result.waitingEntriesPosted = postWaitingEntries(nextRanges);
        next();
        transaction.commit();
    }
    next();
    // Written after the commit because these lists lie outside the transaction: had it failed,
    // they would name a year without archives.
    for (YearList list : {YearList::Glm, YearList::Svstat, YearList::Sastat})
        appendYear(m_place.companyFolder, list, year);
    return YearEndRefusal::None;
}

// Moves the fourteen current amounts of each account to the last-year columns and puts their sum
// in Glm_current14 as the opening balance. Accounts that close into retained earnings open at
// zero, and their sums are gathered for the retained earnings account. An asset with 100 and 50
// opens at 150; a revenue account summing to -500 and an expense summing to 300 both open at 0,
// and -200 is added to retained earnings.
void YearEnd::rollChartForward(int retainedEarnings) {
    struct Row {
        int account;
        QString type;
        Currency current[14];
    };
    // The chart is read in full, and the query ended with its block, before any row of glm is
    // updated.
    std::vector<Row> rows;
    {
        QSqlQuery q = m_company.exec(QStringLiteral("SELECT Glm_account, Glm_type, %1 FROM glm")
                                         .arg(columns(QStringLiteral("Glm_current"), 1, 14)));
        while (q.next()) {
            Row r{q.value(0).toInt(), q.value(1).toString().trimmed(), {}};
            for (int i = 0; i < 14; ++i)
                r.current[i] = Currency::fromVariant(q.value(2 + i));
            rows.push_back(std::move(r));
        }
    }
    // Takes seventeen values in this order: fourteen last-year amounts, the opening balance, the
    // type and the account. Glm_current14 is left out of the zeroed columns because it receives
    // the opening balance.
    const QString update =
        QStringLiteral("UPDATE glm SET %1, %2, Glm_current14 = ?, Glm_type = ? "
                       "WHERE Glm_account = ?")
            .arg(columns(QStringLiteral("Glm_ly"), 1, 14, QStringLiteral(" = ?")),
                 columns(QStringLiteral("Glm_current"), 1, 13, QStringLiteral(" = 0")));
    Currency result;
    for (const Row& r : rows) {
        QVariantList values;
        Currency closing;
        for (const Currency& c : r.current) {
            values << QVariant::fromValue(c);
            closing += c;
        }
        // The sum joins the year's result before it is cleared; the last-year amounts are already
        // in the values and keep the full figures.
        if (closesIntoRetainedEarnings(r.type)) {
            result += closing;
            closing = Currency();
        }
        // An account without a type is stored as "A" from now on, in line with its having been
        // carried forward above.
        values << QVariant::fromValue(closing) << (r.type.isEmpty() ? QStringLiteral("A") : r.type)
               << r.account;
        // Answered with the next statement that waits: nothing here reads them.
        m_company.execDeferred(update, values);
    }
    // Has to follow the loop, whose updates set Glm_current14 outright and would wipe out an
    // amount added earlier. Adding also keeps the retained earnings account's own balance.
    m_company.exec(QStringLiteral("UPDATE glm SET Glm_current14 = Glm_current14 + ? "
                                  "WHERE Glm_account = ?"),
                   {QVariant::fromValue(result), retainedEarnings});
}

void YearEnd::purgeJournals(const QDate& cutOff) {
    // The ledger lines go themselves; the journal lines leave gla and glm as they are.
    m_company.exec(QStringLiteral("DELETE FROM gla WHERE Gla_date <= ?"), {cutOff});
    m_company.exec(QStringLiteral("DELETE FROM tjlh WHERE Tjlh_date <= ?"), {cutOff});
    m_company.exec(QStringLiteral("DELETE FROM jglh WHERE Jglh_date <= ?"), {cutOff});
    withJournalPurge(m_company, [&] {
        m_company.exec(QStringLiteral("DELETE FROM tjld WHERE Tjld_date <= ?"), {cutOff});
        m_company.exec(QStringLiteral("DELETE FROM jgld WHERE Jgld_date <= ?"), {cutOff});
    });
    // The VAT reports read these two tables, so a date range that reaches back to the cut-off
    // finds no rows there afterwards.
    m_company.exec(QStringLiteral("DELETE FROM TaxRep WHERE TaxRep_Date <= ?"), {cutOff});
    m_company.exec(QStringLiteral("DELETE FROM TaxRepP WHERE TaxRep_Date <= ?"), {cutOff});
}

void YearEnd::moveRanges(const std::vector<PeriodRange>& next) {
    // PeriodRangesP holds a single year: its old content goes, and the closed ranges are copied in
    // before the updates below replace them.
    m_company.exec(QStringLiteral("DELETE FROM PeriodRangesP"));
    m_company.exec(QStringLiteral("INSERT INTO PeriodRangesP (Period, FromDate, ToDate) "
                                  "SELECT Period, FromDate, ToDate FROM PeriodRanges"));
    // Periods are matched by number and only their dates change, so no period is added or dropped.
    for (const PeriodRange& r : next)
        m_company.execDeferred(
            QStringLiteral("UPDATE PeriodRanges SET FromDate = ?, ToDate = ? WHERE Period = ?"),
            {r.from, r.to, r.period});
}

void YearEnd::resetTotals() {
    // The monthly totals restart along with the yearly ones, since the new year also opens a new
    // month.
    m_company.exec(QStringLiteral("UPDATE cli SET Cli_sales_mth = 0, Cli_sales_ytd = 0"));
    m_company.exec(QStringLiteral("UPDATE slsm SET Slsm_vente_mois = 0, Slsm_vente_cumul = 0"));
    m_company.exec(QStringLiteral("UPDATE sup SET Sup_purch_mth = 0, Sup_purch_ytd = 0"));
    for (const char* table : {"cli", "slsm", "sup"})
        LogRemoteChange(m_company, QString::fromLatin1(table), RemoteMarker, RemoteNew);
}

// For each table the rows go to the year's archive, then replace those of the "p" twin, and are
// then deleted. Emptying the table any earlier would lose the year: for "sastats" the copy in
// "psastats" is taken from the live table.
void YearEnd::closeStatistics(const QStringList& tables, int year) {
    for (const QString& table : tables) {
        createYearArchive(m_company, m_place.sqlFolder, table, year);
        const QString previous = QLatin1Char('p') + table;
        QStringList names;
        // The condition is never true, so no rows come back, but the record still describes the
        // columns. Naming them on both sides of the INSERT makes the copy independent of the
        // column order in the two tables.
        const QSqlRecord record =
            m_company.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)).record();
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        const QString list = names.join(QStringLiteral(", "));
        m_company.exec(QStringLiteral("DELETE FROM %1").arg(previous));
        m_company.exec(
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(previous, list, table));
        m_company.exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
}

void YearEnd::purgeHistories(const QDate& cutOff, const QDate& invoiceCutOff) {
    // The source documents of the history rows that go, then the rows.
    struct History {
        // The table and column names that differ between clients and suppliers, so that the same
        // statements serve both. The initialisers below follow this order.
        const char *history, *owner, *date, *invoice, *ref, *sale, *payment, *paymentLines,
            *documentOwner;
    };
    for (const History& h : {History{"carh", "Car_client", "Car_date", "Car_invoice", "Car_ref",
                                     "arori", "crorihdr", "croridet", "Client"},
                             History{"caph", "Cap_supplier", "Cap_date", "Cap_invoice", "Cap_ref",
                                     "apori", "cdorihdr", "cdoridet", "Supplier"}}) {
        // Deletes the documents that match an expiring history row on reference, owner and date
        // together, because a reference alone could belong to another client or supplier. It looks
        // the rows up in the history table, so it has to run before that table is purged.
        auto documentsOf = [&](const char* document, const char* key) {
            m_company.exec(
                QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 WHERE %3 < ? AND "
                               "%4 = %1.Reference AND %5 = %1.%6 AND %3 = %1.Date)")
                    .arg(QLatin1String(document), QLatin1String(h.history), QLatin1String(h.date),
                         QLatin1String(key), QLatin1String(h.owner),
                         QLatin1String(h.documentOwner)),
                {cutOff});
        };
        // Sales documents are found by the invoice number, payments and their lines by the
        // payment's reference.
        documentsOf(h.sale, h.invoice);
        documentsOf(h.paymentLines, h.ref);
        documentsOf(h.payment, h.ref);
        m_company.exec(QStringLiteral("DELETE FROM %1 WHERE %2 < ?")
                           .arg(QLatin1String(h.history), QLatin1String(h.date)),
                       {cutOff});
    }
    // Only fahdra carries the date, so the other two tables reach it through this condition:
    // fadet2 by way of fadeta, and fadeta directly. The deletes must go from fadet2 up to fahdra;
    // with a parent gone first, its children would no longer match and would stay behind.
    const QString archived = QStringLiteral(
        "SELECT 1 FROM fahdra WHERE Fahdra_date <= ? AND Fahdra_doc = fadeta.Fadeta_doc AND "
        "Fahdra_invoice = fadeta.Fadeta_invoice");
    m_company.exec(QStringLiteral("DELETE FROM fadet2 WHERE EXISTS (SELECT 1 FROM fadeta WHERE "
                                  "Fadeta_doc = fadet2.Fadet2_doc AND Fadeta_invoice = "
                                  "fadet2.Fadet2_invoice AND Fadeta_line = fadet2.Fadet2_line "
                                  "AND EXISTS (%1))")
                       .arg(archived),
                   {invoiceCutOff});
    m_company.exec(QStringLiteral("DELETE FROM fadeta WHERE EXISTS (%1)").arg(archived),
                   {invoiceCutOff});
    m_company.exec(QStringLiteral("DELETE FROM fahdra WHERE Fahdra_date <= ?"), {invoiceCutOff});
}

// Posts the waiting entries dated up to the end of the new year and returns how many there were.
// Headers are read first, then the lines of those that are due, then all are posted and removed
// from the waiting tables.
int YearEnd::postWaitingEntries(const std::vector<PeriodRange>& next) {
    struct Waiting {
        int period;
        JournalEntry entry;
    };
    std::vector<Waiting> waiting;
    {
        QSqlQuery q = m_company.exec(QStringLiteral(
            "SELECT Jglh_period, Jglh_reference, Jglh_date, Jglh_type, Jglh_memo, Jglh_user, "
            "Jglh_stamp FROM jglhrv ORDER BY Jglh_date, Jglh_reference"));
        while (q.next()) {
            Waiting w;
            w.period = q.value(0).toInt();
            w.entry.journal = Journal::General;
            w.entry.reference = q.value(1).toString();
            w.entry.date = dateOf(q.value(2));
            w.entry.type = q.value(3).toString();
            w.entry.memo = q.value(4).toString();
            w.entry.user = q.value(5).toString();
            w.entry.stamp = dateOf(q.value(6));
            waiting.push_back(std::move(w));
        }
    }
    // Without ranges this is an invalid date, and the test below then sets no upper limit.
    const QDate lastDay = next.empty() ? QDate() : next.back().to;
    // The lines of the entries brought in, read in one round trip; the entries then posted
    // together (their accounts and archived keys read once, their lines a few a statement),
    // in their order, and taken off the waiting list.
    const QString ofEntry =
        QStringLiteral("Jgld_period = ? AND Jgld_reference = ? AND Jgld_date = ?");
    const QString linesOf =
        QStringLiteral("SELECT Jgld_account, Jgld_debit, Jgld_credit, Jgld_description FROM "
                       "jgldrv WHERE %1 ORDER BY Jgld_autoinc")
            .arg(ofEntry);
    // The reads and the due list refer to elements of the waiting vector, so it must not grow or
    // be reordered until the entries have been copied.
    std::vector<KeptRead> reads;
    std::vector<QVariantList> keys;
    std::vector<const Waiting*> due;
    for (Waiting& w : waiting) {
        // An entry of a later year keeps waiting.
        if (!w.entry.date.isValid() || (lastDay.isValid() && w.entry.date > lastDay))
            continue;
        // The new ranges decide the period; a date outside them all keeps the period it was stored
        // with.
        w.entry.period = PeriodOfDate(next, w.entry.date).value_or(w.period);
        // The key uses the stored period, not the one just worked out. An entry waiting under
        // period 1 whose date falls in period 3 is posted to 3, but its rows are still found and
        // deleted under 1.
        keys.push_back({w.period, w.entry.reference, w.entry.date});
        due.push_back(&w);
        reads.push_back({linesOf, keys.back(), [&w](QSqlQuery& lines) {
                             while (lines.next()) {
                                 JournalLine line;
                                 line.account = lines.value(0).toInt();
                                 line.debit = Currency::fromVariant(lines.value(1));
                                 line.credit = Currency::fromVariant(lines.value(2));
                                 line.description = lines.value(3).toString();
                                 w.entry.lines.push_back(line);
                             }
                         }});
    }
    // The callbacks fill in the lines here, so the entries are copied only afterwards; earlier
    // copies would have none.
    m_company.readTogether(reads);
    std::vector<JournalEntry> entries;
    for (const Waiting* w : due)
        entries.push_back(w->entry);
    JournalWriter(m_company).postEach(entries);
    // Removal comes after posting and reuses the same keys, so entries skipped above stay on the
    // waiting list.
    for (const QVariantList& key : keys) {
        m_company.execDeferred(QStringLiteral("DELETE FROM jgldrv WHERE ") + ofEntry, key);
        m_company.execDeferred(QStringLiteral("DELETE FROM jglhrv WHERE Jglh_period = ? AND "
                                              "Jglh_reference = ? AND Jglh_date = ?"),
                               key);
    }
    return int(keys.size());
}

} // namespace orvel::ledger
