#include "ledger/postedundo.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlQuery>

namespace orvel::ledger {

const UndoLedger PayableUndo{
    PayableItems,    "Cap_",        ConcilType::Cheque,
    "apori",         "Supplier",    "cdorihdr",
    "cdoridet",      "CapUndo",     "aporidel",
    "CdoriHdrDel",   "cdoridetDel", "glundoap",
    "cap",           "sup",         "Sup_purch_mth",
    "Sup_purch_ytd", "Sup_",        {Journal::Purchases, Journal::Disbursements}};
const UndoLedger ReceivableUndo{
    ReceivableItems, "Car_",        ConcilType::Deposit,
    "arori",         "Client",      "crorihdr",
    "croridet",      "CarUndo",     "aroriDel",
    "CroriHdrDel",   "croridetDel", "glundo",
    "car",           "cli",         "Cli_sales_mth",
    "Cli_sales_ytd", "Cli_",        {Journal::Sales, Journal::Receipts}};

namespace {

bool isType(const QString& type, const char* code) {
    return type == QLatin1String(code);
}

// The kind of a journal number (1 to 6), its currency set aside.
int journalKind(int journal) {
    return journal < 10 ? journal : journal / 10;
}

} // namespace

std::optional<int> undoTypeLine(const QString& type) {
    static const char* const codes[] = {"1", "4", "5", "3", "2"};
    for (int line = 0; line < 5; ++line)
        if (type.trimmed() == QLatin1String(codes[line]))
            return line;
    return std::nullopt;
}

PostedTransactionUndo::PostedTransactionUndo(Connection& company, const UndoLedger& ledger,
                                             QString user, int language)
    : m_company(company), m_ledger(ledger), m_user(std::move(user)), m_language(language) {}

PostedTransactionUndo::~PostedTransactionUndo() = default;

namespace {
// An open item's columns as the statement and the audit both list them, from `first` on:
// invoice, reference, date, type, due date, amount, memo.
void readItemColumns(const QSqlQuery& q, int first, UndoItem& item) {
    item.invoice = q.value(first).toString();
    item.ref = q.value(first + 1).toString().trimmed();
    item.date = q.value(first + 2).toDate();
    item.type = q.value(first + 3).toString().trimmed();
    item.dueDate = q.value(first + 4).toDate();
    item.amount = Currency::fromVariant(q.value(first + 5));
    item.memo = q.value(first + 6).toString();
}
} // namespace

QString PostedTransactionUndo::column(const char* name) const {
    return QLatin1String(m_ledger.prefix) + QLatin1String(name);
}

std::vector<UndoItem> PostedTransactionUndo::statement(const QString& owner) {
    std::vector<UndoItem> out;
    m_company.readTogether({statementRead(owner, out)});
    return out;
}

KeptRead PostedTransactionUndo::statementRead(const QString& owner, std::vector<UndoItem>& rows) {
    const QString items = QString::fromLatin1(m_ledger.items.items);
    // Kept prepared: an undo reads its owner's statement, and the screen reads it after it.
    return {QStringLiteral("SELECT %1seq, %2, %1invoice, COALESCE(%1ref, ''), %1date, %1type, "
                           "%1du_date, %1amount, %1memo FROM %3 WHERE %2 = ? "
                           "ORDER BY %1invoice, %1seq")
                .arg(QLatin1String(m_ledger.prefix), QLatin1String(m_ledger.items.ownerColumn),
                     items),
            {owner}, [&rows](QSqlQuery& q) {
                rows.clear();
                while (q.next()) {
                    UndoItem item;
                    item.seq = q.value(0).toInt();
                    item.owner = q.value(1).toString();
                    readItemColumns(q, 2, item);
                    rows.push_back(item);
                }
            }};
}

std::vector<UndoOwner> PostedTransactionUndo::owners() {
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT %1code, %1name, %1tel, %1currency FROM %2 ORDER BY %1code")
            .arg(QLatin1String(m_ledger.ownerPrefix), QLatin1String(m_ledger.items.ownerTable)));
    std::vector<UndoOwner> out;
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toInt()});
    return out;
}

std::vector<UndoneItem> PostedTransactionUndo::undone(const QString& owner) {
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT %1seq, %1invoice, COALESCE(%1ref, ''), %1date, %1type, %1du_date, "
                       "%1amount, %1memo, %1fed_tax, %1pro_tax, %1user, %1Stamp FROM %2 "
                       "WHERE %3 = ? ORDER BY %1seq")
            .arg(QLatin1String(m_ledger.prefix), QLatin1String(m_ledger.itemAudit),
                 // The audit tables name the owner column like the open items.
                 QLatin1String(m_ledger.items.ownerColumn)),
        {owner});
    std::vector<UndoneItem> out;
    while (q.next()) {
        UndoneItem item;
        item.seq = q.value(0).toInt();
        item.owner = owner;
        readItemColumns(q, 1, item);
        item.fedTax = Currency::fromVariant(q.value(8));
        item.proTax = Currency::fromVariant(q.value(9));
        item.user = q.value(10).toString();
        item.stamp = q.value(11).toDate();
        out.push_back(item);
    }
    return out;
}

std::vector<UndoneJournalLine> PostedTransactionUndo::journalOf(const UndoneItem& item) {
    const QString reference = isType(item.type, "2") ? item.ref : item.invoice;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Gla_account, Gla_description, Gla_debit, Gla_credit FROM %1 "
                       "WHERE UPPER(Gla_reference) = UPPER(?) AND Gla_date = ? ORDER BY Gla_inc")
            .arg(QLatin1String(m_ledger.journalAudit)),
        {reference, item.date});
    std::vector<UndoneJournalLine> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), Currency::fromVariant(q.value(2)),
                       Currency::fromVariant(q.value(3))});
    return out;
}

std::optional<UndoItem> PostedTransactionUndo::reread(int seq, QString owner,
                                                      std::vector<UndoItem>& rows,
                                                      std::vector<KeptRead> along) {
    const QString items = QString::fromLatin1(m_ledger.items.items);
    if (owner.isEmpty() &&
        !m_company.readPrepared(QStringLiteral("SELECT %1 FROM %2 WHERE %3seq = ?")
                                    .arg(QLatin1String(m_ledger.items.ownerColumn), items,
                                         QLatin1String(m_ledger.prefix)),
                                {seq}, [&](const QSqlQuery& q) { owner = q.value(0).toString(); }))
        return std::nullopt;
    along.insert(along.begin(), statementRead(owner, rows));
    m_company.readTogether(along);
    for (const UndoItem& item : rows)
        if (item.seq == seq)
            return item;
    return std::nullopt;
}

namespace {

QString lookUpKey(const QStringList& parts, const QDate& date) {
    return parts.join(QChar(0x1f)) + QChar(0x1f) + date.toString(Qt::ISODate);
}

} // namespace

bool PostedTransactionUndo::inHistory(const QString& owner, const QString& ref, const QDate& date) {
    const auto found = m_historyCounts.find(lookUpKey({owner, ref}, date));
    if (found != m_historyCounts.end())
        return found->second > 0;
    int count = 0;
    m_company.readTogether({historyRead(owner, ref, date, count)});
    return count > 0;
}

KeptRead PostedTransactionUndo::historyRead(const QString& owner, const QString& ref,
                                            const QDate& date, int& count) const {
    return {QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3ref = ? AND %3date = ?")
                .arg(QLatin1String(m_ledger.items.history),
                     QLatin1String(m_ledger.items.ownerColumn), QLatin1String(m_ledger.prefix)),
            {owner, ref, date}, [&count](QSqlQuery& q) { count = q.next() ? q.value(0).toInt() : 0; }};
}

std::optional<ConcilItem> PostedTransactionUndo::bankItem(const QString& reference,
                                                          const QString& owner, const QDate& date) {
    const auto found = m_bankItems.find(lookUpKey({reference, owner}, date));
    if (found != m_bankItems.end())
        return found->second;
    return BankReconciliationItems(m_company).find(m_ledger.concilType, reference, owner, date);
}

PostedTransactionUndo::Walk PostedTransactionUndo::walkOf(const UndoItem& item,
                                                          const std::vector<UndoItem>& rows) {
    Walk walk;
    QSet<int> taken;
    auto take = [&](const UndoItem& row, const QString& reference) {
        if (!taken.contains(row.seq)) {
            taken.insert(row.seq);
            walk.emplace_back(&row, reference);
        }
    };
    QStringList payments;
    if (isType(item.type, "1")) {
        for (const UndoItem& row : rows)
            if (row.invoice == item.invoice) {
                const bool payment = isType(row.type, "2");
                take(row, payment ? row.ref : row.invoice);
                if (payment && !row.ref.isEmpty() && !payments.contains(row.ref))
                    payments << row.ref;
            }
    } else {
        payments << item.ref;
    }
    // Every cheque or receipt met is taken back whole: every invoice it paid and the debit or
    // credit it left.
    for (const QString& ref : payments)
        for (const UndoItem& row : rows)
            if (row.ref == ref)
                take(row, ref);
    return walk;
}

void PostedTransactionUndo::readAhead(const UndoItem& item, const std::vector<UndoItem>& rows,
                                      const Walk& walk) {
    m_historyCounts.clear();
    m_bankItems.clear();
    m_entries.clear();
    std::vector<KeptRead> reads;
    auto history = [&](const UndoItem& row) {
        const QString key = lookUpKey({row.owner, row.ref}, row.date);
        if (m_historyCounts.find(key) == m_historyCounts.end())
            reads.push_back(historyRead(row.owner, row.ref, row.date, m_historyCounts[key]));
    };
    auto bank = [&](const QString& reference, const UndoItem& row) {
        const QString key = lookUpKey({reference, row.owner}, row.date);
        if (m_bankItems.find(key) == m_bankItems.end())
            reads.push_back(BankReconciliationItems::findRead(m_ledger.concilType, reference,
                                                              row.owner, row.date,
                                                              m_bankItems[key]));
    };
    // What refusalOf asks.
    if (!item.ref.isEmpty()) {
        history(item);
        if (isType(item.type, "2"))
            bank(item.ref, item);
    }
    const bool ownInvoice = isType(item.type, "1") && item.ref.isEmpty();
    if (ownInvoice)
        for (const UndoItem& row : rows)
            if (row.invoice == item.invoice) {
                if (row.seq != item.seq && !row.ref.isEmpty())
                    history(row);
                if (isType(row.type, "2"))
                    bank(row.ref, row);
            }
    // What the walk takes back.
    for (const auto& [row, reference] : walk) {
        if (isType(row->type, "2") || isType(row->type, "4") || isType(row->type, "5"))
            bank(reference, *row);
        const QString key = lookUpKey({reference.trimmed()}, row->date);
        if (m_entries.find(key) == m_entries.end())
            reads.push_back(entryRead(reference, row->date, m_entries[key]));
    }
    if (ownInvoice)
        for (KeptRead& read : invoiceCheckReads(item))
            reads.push_back(std::move(read));
    m_company.readTogether(reads);
}

std::optional<UndoRefusal>
PostedTransactionUndo::refusalOf(const UndoItem& item, const std::vector<UndoItem>& statement) {
    auto unreconcilable = [&](const UndoItem& payment) {
        const std::optional<ConcilItem> found = bankItem(payment.ref, payment.owner, payment.date);
        return !found || found->tagged;
    };
    if (!item.ref.isEmpty() && inHistory(item.owner, item.ref, item.date))
        return UndoRefusal::InHistory;
    if (!item.ref.isEmpty() && isType(item.type, "2") && unreconcilable(item))
        return UndoRefusal::NotReconcilable;
    if (isType(item.type, "1") && item.ref.isEmpty()) {
        std::vector<const UndoItem*> ofInvoice;
        for (const UndoItem& row : statement)
            if (row.invoice == item.invoice)
                ofInvoice.push_back(&row);
        // A cheque or receipt of the invoice that went to history would leave its other rows
        // there while its journal entry is taken back.
        for (const UndoItem* row : ofInvoice)
            if (row->seq != item.seq && !row->ref.isEmpty() &&
                inHistory(row->owner, row->ref, row->date))
                return UndoRefusal::InHistory;
        if (ofInvoice.size() >= 2)
            for (const UndoItem* row : ofInvoice)
                if (isType(row->type, "2") && unreconcilable(*row))
                    return UndoRefusal::PaymentReconciled;
        return checkInvoice(item);
    }
    // A payment names its cheque or receipt by its reference: without one there is nothing
    // to take back with it.
    if (!isType(item.type, "1") && !(isType(item.type, "2") && !item.ref.isEmpty()))
        return UndoRefusal::NotOnItsOwn;
    return std::nullopt;
}

std::variant<UndoRefusal, UndoResult> PostedTransactionUndo::undo(const UndoItem& selected,
                                                                  RecordLocks* locks) {
    if (selected.seq == 0)
        return UndoRefusal::NoSelection;
    if (locks)
        locks->WaitRecordUnlocked(QString::fromLatin1(m_ledger.items.ownerTable), selected.owner,
                                  m_language);
    prepareRemoteQueue(m_company);

    // No QSqlQuery of the driver lives across a write sent without waiting here.
    m_writes = m_company.writesOfNewTransaction();
    Transaction t(m_company, m_writes);
    // The owner's row is held first: a second undo of the owner's rows (another workstation)
    // waits for this one and then reads the statement as it left it, so one transaction is
    // never taken back twice.
    // The statement read is the selected row's owner's: the row is found in it only while it
    // is still that owner's. The hold then goes without waiting, in the round trip of the
    // statement's read, which the server runs once the hold is taken. Without the owner, the
    // hold names it.
    QString held = selected.owner;
    if (const QString hold = m_company.dialect().forUpdate(); !hold.isEmpty()) {
        const QString holdOwner = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (SELECT %3 FROM "
                                                 "%4 WHERE %5seq = ?)")
                                      .arg(QLatin1String(m_ledger.items.codeColumn),
                                           QLatin1String(m_ledger.items.ownerTable),
                                           QLatin1String(m_ledger.items.ownerColumn),
                                           QLatin1String(m_ledger.items.items),
                                           QLatin1String(m_ledger.prefix)) +
                                  hold;
        if (held.isEmpty())
            m_company.readPrepared(holdOwner, {selected.seq},
                                   [&](const QSqlQuery& q) { held = q.value(0).toString(); });
        else
            m_company.execWrite(m_writes, holdOwner, {selected.seq});
    }
    // The statement with the period ranges, then what the refusals and the walk decide on:
    // two round trips.
    std::vector<UndoItem> rows;
    std::vector<PeriodRange> ranges;
    const std::optional<UndoItem> item =
        reread(selected.seq, held, rows, {periodRangesRead(ranges)});
    if (!item)
        return UndoRefusal::NoSelection;
    m_period = PeriodOfDate(ranges, item->date).value_or(0);
    const Walk walk = walkOf(*item, rows);
    readAhead(*item, rows, walk);
    if (const std::optional<UndoRefusal> refusal = refusalOf(*item, rows))
        return *refusal;

    UndoResult result;
    for (const auto& [row, reference] : walk)
        undoItem(*row, reference, result);
    t.commit();
    return result;
}

void PostedTransactionUndo::undoItem(const UndoItem& item, const QString& reference,
                                     UndoResult& result) {
    if (isType(item.type, "2") || isType(item.type, "4") || isType(item.type, "5")) {
        BankReconciliationItems bank(m_company);
        bank.setWrites(m_writes);
        bank.removeForUndo(bankItem(reference, item.owner, item.date), reference, m_language);
        // Another row of the same cheque or receipt looks again, as the database now stands.
        m_bankItems.erase(lookUpKey({reference, item.owner}, item.date));
    }
    result.journalLines += deleteJournalEntry(reference, item.date);
    if (isType(item.type, "1"))
        reverseInvoice(item);
    deleteSourceDocuments(item);
    updateOwnerTotals(item);
    LogRemoteChange(m_company, QString::fromLatin1(m_ledger.remoteItems),
                    openItemRemoteKey(item.owner, item.invoice, item.ref, item.date),
                    RemoteDeleted, m_writes);
    writeItemAudit(item);
    // Read under the owner's hold: the row is there, or the undo stops with nothing done.
    m_company.execWrite(m_writes,
                        QStringLiteral("DELETE FROM %1 WHERE %2seq = ?")
                            .arg(QLatin1String(m_ledger.items.items),
                                 QLatin1String(m_ledger.prefix)),
                        {item.seq}, [language = m_language](int deleted) {
                            if (deleted != 1)
                                throw Error(msg("undo.itemGone", language));
                        });
    ++result.items;
}

std::optional<EntryKey> PostedTransactionUndo::findJournalEntry(const QString& reference,
                                                                const QDate& date, int* lines) {
    FoundEntry found;
    const auto read = m_entries.find(lookUpKey({reference.trimmed()}, date));
    if (read != m_entries.end())
        found = read->second;
    else
        m_company.readTogether({entryRead(reference, date, found)});
    if (found.key && lines)
        *lines = found.lines;
    return found.key;
}

KeptRead PostedTransactionUndo::entryRead(const QString& reference, const QDate& date,
                                          FoundEntry& found) const {
    // Only the ledger's own journals: a sale and a purchase may share a number and a date.
    // One branch for each journal number of the ledger's kinds in every currency (the only
    // ones the writer accepts), each an equality on all the columns of the index on journal,
    // reference and date (the references compare without regard to case, as the column does):
    // each is read through the index whatever the table's statistics say. A list of the ten
    // numbers was read so once the table had statistics, and before by a scan of every entry
    // of the company that compared each reference.
    QStringList branches;
    QVariantList values;
    for (const int kind : m_ledger.journals)
        for (int currency = 0; currency <= 4; ++currency) {
            // Each entry with the number of its lines: the undo needs no other read of them.
            branches << QStringLiteral(
                            "SELECT h.Tjlh_period, h.Tjlh_journal, h.Tjlh_reference, (SELECT "
                            "COUNT(*) FROM tjld l WHERE l.Tjld_period = h.Tjlh_period AND "
                            "l.Tjld_journal = h.Tjlh_journal AND l.Tjld_reference = "
                            "h.Tjlh_reference AND l.Tjld_date = h.Tjlh_date) AS line_count FROM "
                            "tjlh h WHERE h.Tjlh_journal = %1 AND h.Tjlh_reference = ? AND "
                            "h.Tjlh_date = ?")
                            .arg(journalNumber(kind, currency));
            values << reference.trimmed() << date;
        }
    return {QStringLiteral("SELECT Tjlh_period, Tjlh_journal, Tjlh_reference, line_count FROM (%1) "
                           "e ORDER BY Tjlh_period, Tjlh_journal")
                .arg(branches.join(QStringLiteral(" UNION ALL "))),
            values, [this, &found, date](QSqlQuery& q) {
                found = {};
                while (!found.key && q.next()) {
                    const int journal = q.value(1).toInt();
                    const int kind = journalKind(journal);
                    if (kind == m_ledger.journals[0] || kind == m_ledger.journals[1])
                        found = {EntryKey{q.value(0).toInt(), journal, q.value(2).toString(), date},
                                 q.value(3).toInt()};
                }
            }};
}

int PostedTransactionUndo::deleteJournalEntry(const QString& reference, const QDate& date) {
    int lines = 0;
    const std::optional<EntryKey> key = findJournalEntry(reference, date, &lines);
    // Another row of the same entry looks again, as the database then stands.
    m_entries.erase(lookUpKey({reference.trimmed()}, date));
    if (!key)
        return 0;
    if (!m_writer)
        m_writer = std::make_unique<JournalWriter>(m_company, m_language);
    JournalWriter& writer = *m_writer;
    // The entry's hold and deletes go as the undo's other writes.
    writer.setWrites(m_writes);
    // The audit copy of the lines, in their order, by one statement sent with the undo's other
    // writes before the lines are deleted.
    m_company.execWrite(
        m_writes,
        QStringLiteral("INSERT INTO %1 (Gla_reference, Gla_date, Gla_journal, Gla_account, "
                       "Gla_description, Gla_debit, Gla_credit) SELECT ?, ?, ?, Tjld_account, "
                       "(SELECT MAX(Glm_description) FROM glm WHERE Glm_account = Tjld_account), "
                       "COALESCE(Tjld_debit, 0), COALESCE(Tjld_credit, 0) FROM tjld WHERE "
                       "Tjld_period = ? AND Tjld_journal = ? AND Tjld_reference = ? AND "
                       "Tjld_date = ? ORDER BY Tjld_autoinc")
            .arg(QLatin1String(m_ledger.journalAudit)),
        {key->reference, date, key->journal, key->period, key->journal, key->reference, date});
    writer.remove(*key);
    m_period = key->period;
    return lines;
}

const std::pair<QString, QString>&
PostedTransactionUndo::copiedColumns(const QString& table, const QString& audit,
                                     const QStringList& skipped) {
    const QString key = table + QLatin1Char('>') + audit;
    auto found = m_copies.constFind(key);
    if (found != m_copies.constEnd())
        return *found;
    // Every column of the audit table the source has, but the identity, which the audit table
    // numbers itself; the flag of the disbursement header is named after the other side there.
    // Quoted: the documents have a column named User.
    QHash<QString, QString> source;
    for (const TableColumn& c : m_company.dialect().tableColumns(m_company, table))
        source.insert(c.name.toLower(), c.name);
    QStringList into, from;
    for (const TableColumn& c : m_company.dialect().tableColumns(m_company, audit)) {
        QString name = c.name.toLower();
        if (c.autoIncrement || skipped.contains(name))
            continue;
        if (name == QLatin1String("not_from_sup"))
            name = QStringLiteral("not_to_sup");
        if (source.contains(name)) {
            into << QLatin1Char('"') + c.name + QLatin1Char('"');
            from << QLatin1Char('"') + source.value(name) + QLatin1Char('"');
        }
    }
    return *m_copies.insert(key,
                            {into.join(QStringLiteral(", ")), from.join(QStringLiteral(", "))});
}

void PostedTransactionUndo::moveToAudit(const char* table, const char* audit, const QString& where,
                                        const QVariantList& values) {
    const auto& [into, from] = copiedColumns(QLatin1String(table), QLatin1String(audit), {});
    m_company.execWrite(m_writes,
                        QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5")
                            .arg(QLatin1String(audit), into, from, QLatin1String(table), where),
                        values);
    m_company.execWrite(m_writes,
                        QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), where),
                        values);
}

void PostedTransactionUndo::deleteSourceDocuments(const UndoItem& item) {
    const QString owner = QLatin1String(m_ledger.ownerOfDocument);
    const QString byKey = QStringLiteral("Reference = ? AND %1 = ? AND Date = ?").arg(owner);
    auto documents = [&] {
        moveToAudit(m_ledger.documents, m_ledger.documentAudit, byKey,
                    {item.invoice, item.owner, item.date});
    };
    auto receipts = [&] {
        const QVariantList key{item.ref, item.owner, item.date};
        moveToAudit(m_ledger.lines, m_ledger.lineAudit,
                    byKey + QStringLiteral(" AND Header_seq IN (SELECT Seq FROM %1 WHERE %2)")
                                .arg(QLatin1String(m_ledger.headers), byKey),
                    key + key);
        moveToAudit(m_ledger.headers, m_ledger.headerAudit, byKey, key);
    };
    if (isType(item.type, "1") || isType(item.type, "3"))
        documents();
    else if (isType(item.type, "2"))
        receipts();
    else if (isType(item.type, "4") || isType(item.type, "5")) {
        documents();
        receipts();
    }
}

void PostedTransactionUndo::updateOwnerTotals(const UndoItem& item) {
    moveOwnerBalance(m_company, m_ledger.items, item.owner, -item.amount, m_writes, {});
    if (isType(item.type, "1"))
        m_company.execWrite(
            m_writes,
            QStringLiteral("UPDATE %1 SET %2 = ROUND(COALESCE(%2, 0) - ?, 4), "
                           "%3 = ROUND(COALESCE(%3, 0) - ?, 4) WHERE %4 = ?")
                .arg(QLatin1String(m_ledger.items.ownerTable), QLatin1String(m_ledger.monthColumn),
                     QLatin1String(m_ledger.yearColumn), QLatin1String(m_ledger.items.codeColumn)),
            {QVariant::fromValue(item.amount), QVariant::fromValue(item.amount), item.owner});
    LogRemoteChange(m_company, QString::fromLatin1(m_ledger.remoteOwner), item.owner,
                    RemoteChanged, m_writes);
}

void PostedTransactionUndo::writeItemAudit(const UndoItem& item) {
    // The open item's own columns that the audit table has, then the day and user of the undo.
    const QString items = QString::fromLatin1(m_ledger.items.items);
    const auto& [into, from] = copiedColumns(items, QLatin1String(m_ledger.itemAudit),
                                             {column("stamp").toLower(), column("user").toLower()});
    m_company.execWrite(m_writes,
                        QStringLiteral("INSERT INTO %1 (%2, %3, %4) SELECT %5, ?, ? FROM %6 "
                                       "WHERE %7seq = ?")
                            .arg(QLatin1String(m_ledger.itemAudit), into, column("Stamp"),
                                 column("user"), from, items, QLatin1String(m_ledger.prefix)),
                        {QDate::currentDate(), m_user, item.seq});
}

} // namespace orvel::ledger
