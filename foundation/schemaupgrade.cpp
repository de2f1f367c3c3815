#include "foundation/schemaupgrade.h"

#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/dialect.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace orvel {

namespace {

// What a step works on: the database, the program's scripts and default data.
struct StepContext {
    Connection& db;
    const UpgradeSources& sources;
    QStringList& notes;

    QString sqlFolder() const { return sources.sqlFolder; }
    QString script(const QString& name) const { return QDir(sqlFolder()).filePath(name); }
    QString langData(const QString& table) const {
        return QDir(sources.defaultData).filePath(QStringLiteral("LangData/") + table);
    }
    // The company's default data in its language, ending with "/".
    QString companyData() const {
        return sources.defaultData +
               (sources.language == 2 ? QStringLiteral("/frdata/") : QStringLiteral("/"));
    }
    // The catalog named as the scripts that made the database named it (in lower case).
    QList<ScriptSubstitution> inCatalog() const {
        return {catalogSubstitution(db.catalog().toLower())};
    }
};

bool hasColumn(Connection& db, const QString& table, const QString& column) {
    for (const TableColumn& c : db.dialect().tableColumns(db, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isEmpty(Connection& db, const QString& table) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong() == 0;
}

// Adds a column (type a script token: "{{BIT}}", "int") unless the table has it; true when
// it was added.
bool addColumn(Connection& db, const QString& table, const QString& column, const QString& type) {
    if (!db.tableExists(table) || hasColumn(db, table, column))
        return false;
    db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                .arg(table, column, db.dialect().expandTokens(type)));
    return true;
}

// Copies every row of one table into another of the same columns.
void copyRows(Connection& db, const QString& from, const QString& to) {
    QStringList names;
    for (const TableColumn& c : db.dialect().tableColumns(db, from))
        names << QLatin1Char('"') + c.name.toLower() + QLatin1Char('"');
    const QString list = names.join(QStringLiteral(", "));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(to, list, from));
    db.dialect().followIdentity(db, to);
}

// ---- The steps of a company database ------------------------------------------------------

void recurringLayouts(StepContext& c) {
    addRecurringLayouts(c.db, c.sqlFolder());
}

void inventoryMonthEndCount(StepContext& c) {
    addColumn(c.db, QStringLiteral("ivctrl"), QStringLiteral("Ivctrl_eom_count"),
              QStringLiteral("int"));
}

// The journal lines' insert triggers run once per statement on PostgreSQL; a company made
// before has the ones that ran once per row. The scripts drop the old trigger first.
void statementJournalTriggers(StepContext& c) {
    const QString query = c.db.dialect().statementTriggerQuery();
    if (query.isEmpty())
        return;
    static const char* const triggers[][3] = {
        {"tjldafterinsert", "tjld", "TjldAfterInsert.txt"},
        {"jgldafterinsert", "jgld", "JgldAfterInsert.txt"},
    };
    ScriptRunner runner(c.db);
    for (const auto& t : triggers)
        if (c.db.tableExists(QString::fromLatin1(t[1])) &&
            !c.db.scalar(query, {QString::fromLatin1(t[0])}).isValid())
            runner.run(c.script(QString::fromLatin1(t[2])), c.inCatalog());
}

// The PostgreSQL insert triggers of the journal lines as their scripts write them now (the
// scripts replace the functions and triggers): they take each account's glm row in account
// order (two postings naming accounts in opposite orders no longer deadlock), then find it
// through the account's index (a posting of many entries on a small chart no longer slows
// as it goes).
void orderedJournalTriggers(StepContext& c) {
    if (c.db.dialect().statementTriggerQuery().isEmpty())
        return;
    ScriptRunner runner(c.db);
    for (const char* script : {"TjldAfterInsert.txt", "JgldAfterInsert.txt"})
        runner.run(c.script(QString::fromLatin1(script)), c.inCatalog());
}

// A company set up before the setting charged QST and the PST of Prince Edward Island on the
// amount plus GST: it keeps doing so (1) until the user changes it; new companies get 0.
void pstOnTax1(StepContext& c) {
    if (addColumn(c.db, QStringLiteral("ctrl"), QStringLiteral("Ctrl_PstOnTax1"),
                  QStringLiteral("{{BIT}}")))
        c.db.exec(QStringLiteral("UPDATE ctrl SET Ctrl_PstOnTax1 = 1"));
}

void documentOrderIndexes(StepContext& c) {
    c.db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS fahdr_k2 ON fahdr "
                             "(Fahdr_doc, Fahdr_Sort DESC, Fahdr_invoice DESC)"));
    c.db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS fahdra_k2 ON fahdra "
                             "(Fahdra_doc, Fahdra_Sort DESC, Fahdra_invoice DESC)"));
}

// The shipped layouts of invoices, orders, quotes, service invoices, purchase orders and
// cheques, for a company whose layout of that kind is empty (all its tables): a layout the
// user made is left alone. The recurring documents' layout follows the invoice's.
void defaultLayouts(StepContext& c) {
    static const char* const families[][4] = {
        {"fa1frm", "Fa1frm1", "Fa1frm2", nullptr},
        {"fa2frm", "Fa2frm1", "Fa2frm2", nullptr},
        {"fa3frm", "Fa3frm1", "Fa3frm2", nullptr},
        {"fa4frm", "Fa4frm1", "FA4frm2", nullptr},
        {"cf1frm", "cf1frm1", "cf1frm2", nullptr},
        {"apchqfrm", "apchqfrm1", "apchqfrm2", "apchqfrm4"},
    };
    const QString data = c.companyData();
    for (const auto& family : families) {
        bool empty = true;
        for (const char* t : family)
            if (t && empty)
                empty = c.db.tableExists(QString::fromLatin1(t)) &&
                        isEmpty(c.db, QString::fromLatin1(t));
        if (!empty)
            continue;
        for (const char* t : family)
            if (t && QFileInfo::exists(data + QString::fromLatin1(t)))
                loadTableFromFile(c.db, QString::fromLatin1(t), data + QString::fromLatin1(t));
    }
    addRecurringLayouts(c.db, c.sqlFolder());
}

// The code of a code table names one row. A table that already holds a code on two rows
// keeps them all, and its plain index: nothing is renamed or removed behind the user's back.
// The upgrade's notes name the table and the codes, for the user to settle.
struct CodeKey {
    const char* table;
    const char* column;
    const char* index;
};
const CodeKey CodeKeys[] = {
    {"arterms", "Arterms_code", "arterms_k1"},
    {"arterr", "Arterr_code", "arterr_k1"},
    {"apterr", "Apterr_code", "apterr_k1"},
    {"ShipVias", "Name", "ShipVias_k1"},
};

QStringList duplicateCodes(Connection& db, const CodeKey& k) {
    QStringList codes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 "
                                         "HAVING COUNT(*) > 1 ORDER BY %1")
                              .arg(QLatin1String(k.column), QLatin1String(k.table)));
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

void uniqueCodeKeys(StepContext& c) {
    for (const CodeKey& k : CodeKeys) {
        const QString table = QString::fromLatin1(k.table);
        if (!c.db.tableExists(table))
            continue;
        const QStringList duplicates = duplicateCodes(c.db, k);
        if (!duplicates.isEmpty()) {
            c.notes << msg("schemaupgrade.duplicateCodes", c.sources.language)
                           .arg(table, duplicates.join(QStringLiteral(", ")));
            continue;
        }
        c.db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(k.index)));
        c.db.exec(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                      .arg(QLatin1String(k.index), table, QLatin1String(k.column)));
    }
}

// The payables history is read by supplier and by invoice, never by reference alone: its
// index on (Cap_ref, Cap_date) only cost the month end's copy into it.
void payableHistoryWithoutReferenceIndex(StepContext& c) {
    c.db.exec(QStringLiteral("DROP INDEX IF EXISTS caph_k2"));
}

// An index read by equality on one column: its name, table, that column and the columns it
// was keyed by before.
struct LookupIndex {
    const char* index;
    const char* table;
    const char* column;
    const char* columns;
};

// Keys each index as the scripts key it now (foundation/dialect.h, lookupIndexKey), a hash on
// PostgreSQL. An engine that keys them by all their columns, as before (SQLite), keeps them.
template <size_t N> void keyForLookUps(StepContext& c, const LookupIndex (&indexes)[N]) {
    for (const LookupIndex& i : indexes) {
        const QString table = QString::fromLatin1(i.table);
        const QString columns = QString::fromLatin1(i.columns);
        const QString key = c.db.dialect().lookupIndexKey(QString::fromLatin1(i.column), columns);
        if (key == columns || !c.db.tableExists(table))
            continue;
        c.db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(i.index)));
        c.db.exec(
            QStringLiteral("CREATE INDEX %1 ON %2 %3").arg(QLatin1String(i.index), table, key));
    }
}

// The history tables the month ends copy into are read by equality on one column of each
// index (an invoice, a supplier, a product).
void historyLookupIndexes(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"caph_k1", "caph", "Cap_invoice", "(Cap_invoice, Cap_date)"},
        {"caph_k3", "caph", "Cap_supplier", "(Cap_supplier, Cap_ref, Cap_date)"},
        {"fadeta_k1", "fadeta", "Fadeta_invoice", "(Fadeta_doc, Fadeta_invoice)"},
        {"fadeta_k2", "fadeta", "Fadeta_item_code", "(Fadeta_line_code, Fadeta_item_code)"},
    };
    keyForLookUps(c, indexes);
}

// The general journal's lines are read by their entry's whole key (period, reference, date),
// and a ledger line from its journal line by the line's identity (Gla_Sort, with the journal's
// Gla_type): each line posted wrote an entry of both indexes.
void journalLineLookupIndexes(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"jgld_k1", "jgld", "Jgld_reference", "(Jgld_period, Jgld_reference, Jgld_date)"},
        {"gla_k2", "gla", "Gla_Sort", "(Gla_Sort, Gla_type)"},
    };
    keyForLookUps(c, indexes);
}

// The recurring models are copied into the posting list by their key (period, reference,
// date): without an index each copy read every model of the company.
void recurringModelIndex(StepContext& c) {
    c.db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS jglhr_k1 ON jglhr "
                             "(Jglh_period, Jglh_reference, Jglh_date)"));
}

// A stock receipt checks that its packing slip is new (and the receipt screen asks the same)
// by the slip: without an index each check read every receipt of the company.
void packingSlipIndex(StepContext& c) {
    c.db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS cfrhd_k1 ON cfrhd (Cfrhd_packing_slip)"));
}

// The installation's tmpcom1 is the commissions work table of session 1 (tmpcom followed by
// the session number) with its columns, which the commissions screen empties and fills: a
// company made before held a table of one numbering column under that name, unused, which
// the screen replaced at its first opening in session 1. A table already of the screen's
// columns is left as it is.
void sessionOneCommissionTable(StepContext& c) {
    const QString table = QStringLiteral("tmpcom1");
    if (c.db.tableExists(table)) {
        if (hasColumn(c.db, table, QStringLiteral("Tmpcom_salesrep")))
            return;
        c.db.exec(QStringLiteral("DROP TABLE ") + table);
    }
    ScriptRunner(c.db).run(c.script(QStringLiteral("tmpcom1.txt")), c.inCatalog());
}

// The purchase order lines are read by order (cfdet_k2) and by product (cfdet_k3, also for a
// report's range of products within a type of document): their index by type and product
// (cfdet_k1) served no query and cost every line written an entry of three case-insensitive
// texts.
void orderLinesWithoutTypeProductIndex(StepContext& c) {
    c.db.exec(QStringLiteral("DROP INDEX IF EXISTS cfdet_k1"));
}

// A budget's lines are read by its name (all of them, or one account's), and a budget's
// creation writes a line for every account: on PostgreSQL each line inserted into an index
// that began with the name compared the same `citext` name a dozen times or more, lower-casing
// both sides each time, most of the creation's time.
void budgetLineLookupIndex(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"budgetd_k1", "budgetd", "Budgetd_name", "(Budgetd_name, Budgetd_account)"},
    };
    keyForLookUps(c, indexes);
}

// The open-order keys are read by equality only: an order's keys (a posting's, a purge's), a
// product's in a store (a receipt's, the stock screen's), and each order line wrote an entry
// of two case-insensitive B-trees.
void openOrderKeyLookupIndexes(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"cfpkey_k1", "cfpkey", "Cfpkey_order", "(Cfpkey_order)"},
        {"cfpkey_k2", "cfpkey", "Cfpkey_item_code",
         "(Cfpkey_line_code, Cfpkey_item_code, Cfpkey_store)"},
    };
    keyForLookUps(c, indexes);
}

// The purchase order lines are read by their order by equality only (an order's lines, a
// header's lines joined to it); each line wrote an entry of two case-insensitive texts.
void orderLineLookupIndex(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"cfdet_k2", "cfdet", "Cfdet_order_number", "(Cfdet_doc, Cfdet_order_number)"},
    };
    keyForLookUps(c, indexes);
}

// The cheque list's lines are read by their cheque (apchqd_k1) and, by supplier and invoice,
// only to learn whether an invoice is in the list (the undo's check): each of the 20 lines or
// so a cheque has wrote an entry of a B-tree of two case-insensitive texts.
void chequeLineLookupIndex(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"apchqd_k2", "apchqd", "Apchqd_invoice", "(Apchqd_fou, Apchqd_invoice)"},
    };
    keyForLookUps(c, indexes);
}

// The stock history's lines are read by their movement's reference and date by equality only
// (an invoice's movement undone, the transaction list's lines joined to their headers), never
// in that key's order nor by a range of it: each line posted wrote an entry of a B-tree of a
// case-insensitive text and a date.
void stockHistoryLineLookupIndex(StepContext& c) {
    static const LookupIndex indexes[] = {
        {"ivtrxdh_k1", "ivtrxdh", "Ivtrxd_reference", "(Ivtrxd_reference, Ivtrxd_date)"},
    };
    keyForLookUps(c, indexes);
}

// ---- The steps of the language database ---------------------------------------------------

// The screen texts shipped with this version that the database lacks: a screen's table made
// when missing, its rows added by form and control name (a text already there, perhaps
// changed by the user, is kept). The program's own texts (Messages) are the program's: they
// are replaced by the shipped ones.
void shippedTexts(StepContext& c) {
    const QString tableScript = c.script(QStringLiteral("languagedbtable.txt"));
    ScriptRunner runner(c.db);
    for (const QString& table : languageTables()) {
        if (!c.db.tableExists(table))
            runner.run(tableScript, {{QStringLiteral("atable"), table, Qt::CaseInsensitive}});
        const QString file = c.langData(table);
        if (!QFileInfo::exists(file))
            continue;
        DataFile data = readDataFile(file);
        const auto key = [](const QVariant& form, const QVariant& control) {
            return form.toString().trimmed().toLower() + QChar(0x1f) +
                   control.toString().trimmed().toLower();
        };
        QSet<QString> present;
        QSqlQuery q = c.db.exec(QStringLiteral("SELECT FormName, ControlName FROM %1").arg(table));
        while (q.next())
            present.insert(key(q.value(0), q.value(1)));
        const qsizetype form = data.columns.indexOf(QStringLiteral("FormName"));
        const qsizetype control = data.columns.indexOf(QStringLiteral("ControlName"));
        if (form < 0 || control < 0)
            continue;
        data.rows.removeIf([&](const QList<QVariant>& row) {
            return present.contains(key(row[form], row[control]));
        });
        loadTableRows(c.db, table, data);
    }
    runner.run(c.script(QStringLiteral("Messages.txt")));
    loadTableFromFile(c.db, QStringLiteral("Messages"), c.langData(QStringLiteral("Messages")));
}

// ---- The list -----------------------------------------------------------------------------

// Every change of a database's schema, or of data each database must hold, since the first
// databases were made: one line here, at the end of its kind, in the commit of the change.
// A step is small and safe to run again: it looks before it adds. Its name is what an
// administrator reads when it fails.
struct Step {
    SchemaDatabase database;
    const char* name;
    void (*run)(StepContext&);
};

const Step Steps[] = {
    {SchemaDatabase::Company, "recurring document layout tables (fa5frm)", recurringLayouts},
    {SchemaDatabase::Company, "inventory month-end count (ivctrl.Ivctrl_eom_count)",
     inventoryMonthEndCount},
    {SchemaDatabase::Company, "journal line triggers once per statement", statementJournalTriggers},
    {SchemaDatabase::Company, "provincial tax on the GST (ctrl.Ctrl_PstOnTax1)", pstOnTax1},
    {SchemaDatabase::Company, "document order indexes (fahdr_k2, fahdra_k2)", documentOrderIndexes},
    {SchemaDatabase::Company, "default document and cheque layouts", defaultLayouts},
    {SchemaDatabase::Company, "unique codes of the code tables", uniqueCodeKeys},
    {SchemaDatabase::Company, "journal line triggers in account order", orderedJournalTriggers},
    {SchemaDatabase::Company, "payables history without its reference index (caph_k2)",
     payableHistoryWithoutReferenceIndex},
    {SchemaDatabase::Company,
     "history indexes for look-ups (caph_k1, caph_k3, fadeta_k1, fadeta_k2)", historyLookupIndexes},
    {SchemaDatabase::Company, "recurring model index (jglhr_k1)", recurringModelIndex},
    {SchemaDatabase::Company, "packing slip index of the stock receipts (cfrhd_k1)",
     packingSlipIndex},
    {SchemaDatabase::Company, "journal line indexes for look-ups (jgld_k1, gla_k2)",
     journalLineLookupIndexes},
    {SchemaDatabase::Company, "journal line triggers find balances by the account index",
     orderedJournalTriggers},
    {SchemaDatabase::Company, "commissions work table of session 1 (tmpcom1)",
     sessionOneCommissionTable},
    {SchemaDatabase::Company,
     "purchase order lines without their type and product index (cfdet_k1)",
     orderLinesWithoutTypeProductIndex},
    {SchemaDatabase::Company, "budget lines looked up by their budget's name (budgetd_k1)",
     budgetLineLookupIndex},
    {SchemaDatabase::Company, "open-order key indexes for look-ups (cfpkey_k1, cfpkey_k2)",
     openOrderKeyLookupIndexes},
    {SchemaDatabase::Company, "purchase order line index for look-ups (cfdet_k2)",
     orderLineLookupIndex},
    {SchemaDatabase::Company, "cheque list line index for look-ups (apchqd_k2)",
     chequeLineLookupIndex},
    {SchemaDatabase::Company, "stock history line index for look-ups (ivtrxdh_k1)",
     stockHistoryLineLookupIndex},
    {SchemaDatabase::Language, "screen and program texts, statistics graph texts", shippedTexts},
};

SchemaDatabase kindOf(SchemaDatabase kind) {
    return kind == SchemaDatabase::AddedCompany ? SchemaDatabase::Company : kind;
}

// The lock every upgrade of the installation takes (PostgreSQL; on SQLite the write
// transaction itself excludes every other writer of the file).
constexpr int UpgradeLockClass = 0x4F52;
constexpr int UpgradeLockNumber = 5;

const QString VersionTable = QStringLiteral("SchemaVersion");

// The version a database records: 1 without the table, or with the table and no row.
int readVersion(Connection& db, bool* hasTable = nullptr) {
    // Kept prepared: on a server the check is then one round trip.
    const bool table = db.scalarPrepared(db.dialect().tableExistsQuery(), {VersionTable}).isValid();
    if (hasTable)
        *hasTable = table;
    if (!table)
        return 1;
    const QVariant v =
        db.scalarPrepared(QStringLiteral("SELECT MAX(Schema_version) FROM SchemaVersion"), {});
    return v.isValid() && !v.isNull() ? v.toInt() : 1;
}

void writeVersion(Connection& db, const QString& sqlFolder, int version) {
    if (!db.tableExists(VersionTable))
        ScriptRunner(db).run(QDir(sqlFolder).filePath(QStringLiteral("SchemaVersion.txt")));
    db.exec(QStringLiteral("DELETE FROM SchemaVersion"));
    db.exec(QStringLiteral("INSERT INTO SchemaVersion (Schema_version) VALUES (?)"), {version});
}

QString kindName(SchemaDatabase kind) {
    switch (kindOf(kind)) {
    case SchemaDatabase::System:
        return QStringLiteral("Torvanik");
    case SchemaDatabase::Language:
        return QStringLiteral("Languages");
    default:
        return QString();
    }
}

} // namespace

UpgradeSources installedUpgradeSources(const QString& programFolder, int language) {
    const QDir folder(programFolder);
    return {folder.filePath(QStringLiteral("sql")), folder.filePath(QStringLiteral("DefaultData")),
            language == 2 ? 2 : 1};
}

int programSchemaVersion(SchemaDatabase kind) {
    int version = 1;
    for (const Step& s : Steps)
        if (s.database == kindOf(kind))
            ++version;
    return version;
}

QStringList upgradeStepNames(SchemaDatabase kind) {
    QStringList names;
    for (const Step& s : Steps)
        if (s.database == kindOf(kind))
            names << QString::fromUtf8(s.name);
    return names;
}

int databaseSchemaVersion(Connection& db) {
    return readVersion(db);
}

void stampSchemaVersion(Connection& db, SchemaDatabase kind, const QString& sqlFolder) {
    writeVersion(db, sqlFolder, programSchemaVersion(kind));
}

UpgradeOutcome upgradeSchema(Connection& db, SchemaDatabase kind, const UpgradeSources& sources,
                             const BeforeUpgrade& beforeUpgrade) {
    kind = kindOf(kind);
    const int current = programSchemaVersion(kind);
    const QString name = kindName(kind).isEmpty() ? db.catalog() : kindName(kind);
    UpgradeOutcome outcome;
    bool hasTable = false;
    outcome.from = readVersion(db, &hasTable);
    outcome.to = outcome.from;
    const auto refuseNewer = [&](int version) {
        throw Error(msg("schemaupgrade.newerDatabase", sources.language)
                        .arg(name)
                        .arg(version)
                        .arg(current));
    };
    if (outcome.from > current)
        refuseNewer(outcome.from);
    if (hasTable && outcome.from == current)
        return outcome;

    if (beforeUpgrade && outcome.from < current)
        beforeUpgrade(outcome.from, current);

    const QString sqlFolder = sources.sqlFolder;
    Transaction transaction(db);
    if (const QString lock = db.dialect().transactionLock(); !lock.isEmpty())
        db.exec(lock, {UpgradeLockClass, UpgradeLockNumber});
    // Another program may have upgraded it while this one waited for the lock.
    outcome.from = readVersion(db, &hasTable);
    if (outcome.from > current)
        refuseNewer(outcome.from);
    if (hasTable && outcome.from == current) {
        transaction.commit();
        outcome.to = current;
        return outcome;
    }
    const ConnectionString cs = db.parsed();
    if (kind == SchemaDatabase::Company && outcome.from < current &&
        !db.dialect().localFolder(cs).isEmpty()) {
        // A company kept in a file of its own (SQLite) is copied under the write lock, before
        // the first step: the copy holds what was committed.
        outcome.backupFile =
            QStringLiteral("%1.before-upgrade-%2-%3.bak")
                .arg(sqliteFileOf(cs))
                .arg(outcome.from)
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        db.dialect().backupCatalog(cs, outcome.backupFile);
    }
    int version = 1;
    for (const Step& step : Steps) {
        if (step.database != kind)
            continue;
        ++version;
        if (version <= outcome.from)
            continue;
        StepContext context{db, sources, outcome.notes};
        try {
            step.run(context);
        } catch (const Error& e) {
            throw Error(msg("schemaupgrade.stepFailed", sources.language)
                            .arg(name, QString::fromUtf8(step.name))
                            .arg(version)
                            .arg(e.message()));
        }
    }
    writeVersion(db, sqlFolder, current);
    transaction.commit();
    outcome.to = current;
    outcome.upgraded = true;
    return outcome;
}

void addRecurringLayouts(Connection& company, const QString& sqlFolder) {
    static const char* const tables[][4] = {
        {"fa5frm", "fa1frmx.txt", "fa1frmx", "fa1frm"},
        {"Fa5frm1", "Fa1frm1x.txt", "fa1frm1x", "Fa1frm1"},
        {"fa5frm2", "fa1frm2x.txt", "fa1frm2x", "fa1frm2"},
    };
    ScriptRunner runner(company);
    const QDir folder(sqlFolder);
    for (const auto& t : tables) {
        const QString table = QString::fromLatin1(t[0]);
        const QString source = QString::fromLatin1(t[3]);
        if (!company.tableExists(table))
            runner.run(folder.filePath(QString::fromLatin1(t[1])),
                       {{QString::fromLatin1(t[2]), table, Qt::CaseInsensitive}});
        if (company.tableExists(source) && isEmpty(company, table))
            copyRows(company, source, table);
    }
}

} // namespace orvel
