#include "system/companycopy.h"

#include "foundation/companydata.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/defaultinfo.h"
#include "foundation/dialect.h"
#include "foundation/scriptrunner.h"
#include "layouts/namedformats.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <utility>
#include <vector>

namespace orvel {

namespace {

QString catalogOf(int company) {
    return QStringLiteral("Vorn") + QString::number(company);
}

// A table of our own catalogue, checked before it is written into a statement.
const QString& checkedTable(const QString& table) {
    if (!isSafeIdentifier(table))
        throw Error(msg("common.invalidTableName").arg(table));
    return table;
}

// What a reset writes in the rows of a table: columns set to 0, to NULL and to other values.
struct Reset {
    QStringList zero;
    QStringList null;
    QList<QPair<QString, int>> values;

    bool isEmpty() const { return zero.isEmpty() && null.isEmpty() && values.isEmpty(); }
    // Every column it sets (checked) with its value, in the order above.
    QList<QPair<QString, QVariant>> columns() const {
        QList<QPair<QString, QVariant>> columns;
        for (const QString& c : zero)
            columns.append({checkedTable(c), 0});
        for (const QString& c : null)
            columns.append({checkedTable(c), QVariant()});
        for (const auto& [c, value] : values)
            columns.append({checkedTable(c), value});
        return columns;
    }
};

void addNumbered(QStringList& columns, const QString& prefix, int from, int to) {
    for (int i = from; i <= to; ++i)
        columns << prefix + QString::number(i);
}

// An UPDATE of every row of a table, the reset's values bound.
void runReset(Connection& company, const QString& table, const Reset& reset) {
    QStringList sets;
    QVariantList bound;
    for (const auto& [column, value] : reset.columns()) {
        sets << column + QStringLiteral(" = ?");
        bound << value;
    }
    company.exec(QStringLiteral("UPDATE %1 SET %2")
                     .arg(checkedTable(table), sets.join(QStringLiteral(", "))),
                 bound);
}

// A reset's value as a literal of the statement: a copy's statements run together as one text
// with no values bound (the values are the program's own numbers or NULL).
QString literalOf(const QVariant& value) {
    return value.isNull() ? QStringLiteral("NULL") : QString::number(value.toInt());
}

// Copies of whole tables of company `source` into the same tables of the company of
// `company`, each appending every row of its table column by column (the new company's
// columns, so the order of the columns in either database does not matter), numbers given
// by the database kept. The columns a reset sets get its values in place of the source's:
// each row is written once (an UPDATE of every row after the copy wrote the rows and their
// index entries twice, most of a large copy's time on PostgreSQL). The statements wait in a
// text sent by flush(), in their order, with what the tables' columns and fills need read
// beforehand for many tables together (prepare): a company's forty small tables otherwise
// waited on a server five times a table.
class TableCopies {
public:
    TableCopies(Connection& company, int source) : m_company(company), m_source(source) {}

    // Reads the columns of `tables` and how each is filled, those not read yet: a statement
    // for all the columns and one for all the fills.
    void prepare(const QStringList& tables) {
        const SqlDialect& dialect = m_company.dialect();
        QStringList names;
        QList<QPair<QString, QString>> fills;
        for (const QString& table : tables) {
            const QString key = checkedTable(table).toLower();
            if (m_columns.contains(key) || names.contains(key))
                continue;
            names << key;
            fills.append({key, dialect.tableInCatalog(catalogOf(m_source), key)});
        }
        if (names.isEmpty())
            return;
        m_columns.insert(dialect.tablesColumns(m_company, names));
        m_fills.insert(dialect.tableFills(m_company, fills));
    }

    void copy(const QString& table, const Reset& reset = {}) {
        const QList<TableColumn>& columns = columnsOf(table);
        if (columns.isEmpty())
            throw Error(msg("mcomp.copyTableMissing").arg(table));
        QHash<QString, QVariant> resetValues;
        for (const auto& [column, value] : reset.columns())
            resetValues.insert(column.toLower(), value);
        QStringList names, selected;
        bool numbered = false;
        for (const TableColumn& c : columns) {
            // Quoted: a column may bear a reserved word ("index").
            const QString name = QLatin1Char('"') + checkedTable(c.name) + QLatin1Char('"');
            names << name;
            const auto value = resetValues.constFind(c.name.toLower());
            selected << (value == resetValues.constEnd() ? name : literalOf(*value));
            numbered = numbered || c.autoIncrement;
        }
        const QString from =
            m_company.dialect().tableInCatalog(catalogOf(m_source), checkedTable(table));
        QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                             .arg(table, names.join(QStringLiteral(", ")),
                                  selected.join(QStringLiteral(", ")), from);
        // Filled as SqlDialect::fillTable fills it: a large table's indexes made after its rows.
        const TableFill fill = m_fills.value(table.toLower());
        if (!fill.order.isEmpty())
            insert += QStringLiteral(" ORDER BY ") + fill.order.join(QStringLiteral(", "));
        if (!fill.before.isEmpty())
            m_texts << fill.before;
        m_texts << insert;
        if (!fill.after.isEmpty())
            m_texts << fill.after;
        m_largeWaiting = m_largeWaiting || !fill.before.isEmpty();
        if (numbered)
            followIdentity(table);
    }

    // The next number the database gives in `table` follows the highest there (see
    // SqlDialect::followIdentity), once the statements before it have run.
    void followIdentity(const QString& table) {
        if (const QString text = m_company.dialect().followIdentityText(table, columnsOf(table));
            !text.isEmpty())
            m_texts << text;
    }

    // Runs the statements waiting, as one text.
    void flush() {
        if (m_texts.isEmpty())
            return;
        const QStringList texts = std::exchange(m_texts, {});
        m_largeWaiting = false;
        m_company.executeBatches(texts);
    }
    // Whether a large table's copy waits (flushed with its key, so that the progress shown
    // names the key whose rows are being copied).
    bool largeWaiting() const { return m_largeWaiting; }

private:
    const QList<TableColumn>& columnsOf(const QString& table) {
        prepare({table});
        return *m_columns.constFind(table.toLower());
    }

    Connection& m_company;
    int m_source;
    QHash<QString, QList<TableColumn>> m_columns;
    QHash<QString, TableFill> m_fills;
    QStringList m_texts;
    bool m_largeWaiting = false;
};

Reset chartReset() {
    Reset r;
    addNumbered(r.zero, QStringLiteral("Glm_current"), 1, 14);
    addNumbered(r.zero, QStringLiteral("Glm_budget"), 1, 14);
    addNumbered(r.zero, QStringLiteral("Glm_ly"), 1, 14);
    return r;
}

Reset stockReset() {
    Reset r;
    r.zero = QStringList{"Ivinv_on_order",      "Ivinv_backorder", "Ivinv_defect",
                         "Ivinv_mth_start_qty", "Ivinv_core",      "Ivinv_core_sold"};
    addNumbered(r.zero, QStringLiteral("Ivinv_cost"), 1, 5);
    addNumbered(r.zero, QStringLiteral("Ivinv_qty"), 1, 5);
    r.zero << "Ivinv_on_hand"
           << "Ivinv_cli_order";
    for (const char* period : {"mth", "ytd"})
        for (const char* figure : {"sold", "rec", "adj", "trans", "defect", "purch", "core_sold",
                                   "core_ret", "dols_sold", "dols_cost"})
            r.zero
                << QStringLiteral("Ivinv_%1_%2").arg(QLatin1String(period), QLatin1String(figure));
    addNumbered(r.zero, QStringLiteral("Ivinv_qty_hist"), 0, 12);
    r.zero << "Ivinv_CylindersOnHand"
           << "Ivinv_TempQty";
    r.null = QStringList{"Ivinv_date_lst_sale", "Ivinv_date_lst_rc"};
    addNumbered(r.null, QStringLiteral("Ivinv_date_cost"), 1, 5);
    return r;
}

// What a table copied whole from another company carries of that company's running
// figures, to clear: the chart's balances and budgets, the document counters of ctrl, the
// balances and totals of clients, salesreps and suppliers (nothing for other tables; the name
// in any case).
Reset resetOf(const QString& table) {
    const QString t = table.toUpper();
    Reset r;
    if (t == QLatin1String("GLM")) {
        r = chartReset();
    } else if (t == QLatin1String("CTRL")) {
        r.values = {{"Ctrl_fa_invoice", 60000},
                    {"Ctrl_fa_order", 20000},
                    {"Ctrl_fa_quote", 10000},
                    {"Ctrl_fa_backorder", 100000},
                    {"Ctrl_recuring_doc", 1000000}};
    } else if (t == QLatin1String("CLI")) {
        r.zero =
            QStringList{"Cli_current_bal", "Cli_sales_mth",      "Cli_sales_ytd", "Cli_last_sale",
                        "Cli_AvgDaysPay",  "Cli_AvgNumInvoices", "Cli_MaxCredit"};
        r.null = QStringList{"Cli_date_last_sale", "Cli_date_last_pmt", "Cli_nsf_date",
                             "Cli_credit_hold",    "Cli_block_orders",  "Cli_DateMaxCredit"};
    } else if (t == QLatin1String("SLSM")) {
        r.zero = QStringList{"Slsm_vente_cumul", "Slsm_vente_mois", "Slsm_dern_vente"};
    } else if (t == QLatin1String("SUP")) {
        r.zero = QStringList{"Sup_current_bal", "Sup_last_purch", "Sup_purch_mth", "Sup_purch_ytd"};
        r.null = QStringList{"Sup_date_last_purch", "Sup_date_last_pmt"};
    }
    return r;
}

// What comes with a table copied whole: after the products, the source's stock rows, their
// quantities, costs and history cleared (the copied products keep their stores, with no
// stock).
void copyWhatComesWith(TableCopies& copies, const QString& table) {
    if (table.compare(QLatin1String("ivprod"), Qt::CaseInsensitive) == 0)
        copies.copy(QStringLiteral("ivinv"), stockReset());
}

// The tables copied whole with a table of the company copy's list: with ctrl, the periods,
// fiscal years, taxes, invoicing parameters and mail texts.
QStringList copiedWith(const QString& table) {
    if (table != QLatin1String("ctrl"))
        return {};
    return {"PeriodRanges", "Fiscal_year", "taxratesP", "taxrates", "factrl", "EMailMessages"};
}

// The tables of a layout family for the default data and the copy.
struct LayoutKey {
    const char* key;
    layouts::FormatDocument document;
};

const std::vector<LayoutKey>& layoutKeys() {
    static const std::vector<LayoutKey> keys = {
        {"stmtformat", layouts::statementFormats()},   {"chqformat", layouts::chequeFormats()},
        {"faformat", layouts::invoiceFormats(1)},      {"orformat", layouts::invoiceFormats(2)},
        {"quformat", layouts::invoiceFormats(3)},      {"scformat", layouts::invoiceFormats(4)},
        {"cfformat", layouts::purchaseOrderFormats()},
    };
    return keys;
}

const layouts::FormatDocument* layoutOf(const QString& key) {
    for (const LayoutKey& k : layoutKeys())
        if (key == QLatin1String(k.key))
            return &k.document;
    return nullptr;
}

// A picture list to copy between the company folders once the copy has committed.
struct FileCopy {
    QString from;
    QString to;
};

class CompanyCopy {
public:
    CompanyCopy(Connection& company, int target, const CompanyCopyChoice& choice,
                const CompanyCopyPlace& place)
        : m_company(company), m_target(target), m_choice(choice), m_place(place),
          m_sql(QDir(place.programFolder).filePath(QStringLiteral("sql"))),
          m_sourceFolder(companyFolder(place.dataFolder, QString::number(choice.source))),
          m_targetFolder(companyFolder(place.dataFolder, QString::number(target))) {}

    void key(const QString& key) {
        const bool ticked = copyKeyTicked(m_choice, key);
        if (const layouts::FormatDocument* layout = layoutOf(key)) {
            if (ticked)
                copyLayouts(*layout);
            else if (key != QLatin1String("cfformat"))
                loadLayoutDefaults(*layout);
            return;
        }
        const QString table = key.toLower();
        if (!ticked) {
            static const QStringList leftEmpty = {"sup",    "cli",     "slsm",   "faps",
                                                  "ivprod", "budgetd", "budgeth"};
            if (!leftEmpty.contains(table))
                loadDefault(table);
            return;
        }
        m_copies.copy(table, resetOf(table));
        for (const QString& with : copiedWith(table))
            m_copies.copy(with);
        copyWhatComesWith(m_copies, table);
        if (m_copies.largeWaiting())
            m_copies.flush();
    }

    // Reads beforehand what the copies of the ticked keys' tables need (the tables of named
    // formats, made during the copy, are read as they come).
    void prepare(const QStringList& keys) {
        QStringList tables;
        for (const QString& key : keys) {
            if (!copyKeyTicked(m_choice, key))
                continue;
            if (const layouts::FormatDocument* layout = layoutOf(key)) {
                tables << layout->family.registry << layouts::formatTableNames(*layout, 1);
                continue;
            }
            const QString table = key.toLower();
            tables << table << copiedWith(table);
            if (table == QLatin1String("ivprod"))
                tables << QStringLiteral("ivinv");
        }
        m_copies.prepare(tables);
    }

    // Runs the copies' statements still waiting.
    void flush() { m_copies.flush(); }

    void copyFiles() {
        for (const FileCopy& f : m_files) {
            const QString to = layouts::existingFileIgnoringCase(f.to);
            if (QFileInfo::exists(to) || !QFileInfo::exists(f.from))
                continue;
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(f.from, to);
        }
    }

private:
    // The default data of a table, from the data file spelled as the installation's list
    // spells it.
    void loadDefault(const QString& table) {
        QString file = table;
        for (const QString& t : companyDataTables())
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                file = t;
        bulkLoadTable(m_company, m_sql, checkedTable(file),
                      defaultDataFolder(m_place.programFolder, m_place.language) + file,
                      catalogOf(m_target));
    }

    void loadLayoutDefaults(const layouts::FormatDocument& document) {
        loadDefault(document.family.registry);
        for (const layouts::FormatTable& t : document.tables)
            loadDefault(t.base);
    }

    // Every format of the source registry under its own number: the default format (1) in
    // the base tables, a named format in tables made from the family's scripts and filled
    // from the source's tables of that number (service formats all live in the base tables).
    void copyLayouts(const layouts::FormatDocument& document) {
        const QString registry = checkedTable(document.family.registry);
        const SqlDialect& dialect = m_company.dialect();
        QSqlQuery rows =
            m_company.exec(QStringLiteral("SELECT Number, Name FROM %1 ORDER BY Number")
                               .arg(dialect.tableInCatalog(catalogOf(m_choice.source), registry)));
        std::vector<std::pair<int, QVariant>> formats;
        while (rows.next())
            formats.emplace_back(rows.value(0).toInt(), rows.value(1));
        bool baseCopied = false;
        for (const auto& [number, name] : formats) {
            m_company.exec(
                QStringLiteral("INSERT INTO %1 (Number, Name) VALUES (?, ?)").arg(registry),
                {number, name});
            const bool base = number <= 1 || document.invoiceType == 4;
            if (base && number != 1)
                continue; // a service format other than the default: the base tables hold it
            copyFormat(document, number);
            baseCopied = baseCopied || base;
        }
        // The base tables hold the default format before its registry row exists (the format
        // screens add it when they first open; a new company ships a cheque layout there).
        if (!baseCopied)
            copyFormat(document, 1);
        m_copies.followIdentity(registry);
    }

    // The tables and picture list of one format of the source.
    void copyFormat(const layouts::FormatDocument& document, int number) {
        const bool base = number <= 1 || document.invoiceType == 4;
        const QStringList tables = layouts::formatTableNames(document, number);
        for (std::size_t i = 0; i < document.tables.size(); ++i) {
            const layouts::FormatTable& t = document.tables[i];
            const QString& table = checkedTable(tables.at(int(i)));
            if (!base)
                ScriptRunner(m_company).run(QDir(m_sql).filePath(t.script),
                                            {catalogSubstitution(catalogOf(m_target)),
                                             {t.word, table, Qt::CaseInsensitive}});
            m_copies.copy(table);
        }
        const QString from = layouts::formatPictureList(document, number, m_sourceFolder);
        m_files.push_back({from, QDir(m_targetFolder).filePath(QFileInfo(from).fileName())});
    }

    Connection& m_company;
    int m_target;
    const CompanyCopyChoice& m_choice;
    const CompanyCopyPlace& m_place;
    QString m_sql;
    QString m_sourceFolder;
    QString m_targetFolder;
    std::vector<FileCopy> m_files;
    TableCopies m_copies{m_company, m_choice.source};
};

} // namespace

const QStringList& companyCopyKeys() {
    static const QStringList keys = {
        "glm",           "Cli",          "Sup",           "Faps",          "Ivprod",
        "slsm",          "stmtformat",   "chqformat",     "faformat",      "orformat",
        "quformat",      "scformat",     "cfformat",      "ctrl",          "glfs",
        "glfstag",       "Periods",      "arterms",       "ivmag",         "ivctrl",
        "falabs",        "arlabs",       "aplabs",        "cflabs",        "ivlabs",
        "budgetd",       "budgeth",      "faLabelFormat", "arLabelFormat", "apLabelFormat",
        "cfLabelFormat", "ivLabelFormat"};
    return keys;
}

bool copyKeyTicked(const CompanyCopyChoice& c, const QString& key) {
    const QString k = key.toLower();
    const QList<QPair<const char*, bool>> boxes = {
        {"glm", c.accounts},
        {"cli", c.clients},
        {"sup", c.suppliers},
        {"faps", c.specialPrices},
        {"ivprod", c.products},
        {"slsm", c.salesreps},
        {"stmtformat", c.statementFormat},
        {"chqformat", c.chequeFormat},
        {"faformat", c.invoiceFormat},
        {"orformat", c.orderFormat},
        {"quformat", c.quoteFormat},
        {"scformat", c.serviceFormat},
        {"cfformat", c.purchaseOrderFormat},
        {"glfs", c.financialStatements},
        {"glfstag", c.financialStatements},
        {"budgetd", c.budgets},
        {"budgeth", c.budgets},
    };
    for (const auto& [name, ticked] : boxes)
        if (k == QLatin1String(name))
            return ticked;
    return true; // parameters, periods, terms, stores, labels
}

void ResetCopiedBalances(Connection& company, int source, const QString& table) {
    if (const Reset reset = resetOf(table); !reset.isEmpty())
        runReset(company, table.toLower(), reset);
    TableCopies copies(company, source);
    copyWhatComesWith(copies, table);
    copies.flush();
}

void copyCompanyData(Connection& company, int target, const CompanyCopyChoice& choice,
                     const CompanyCopyPlace& place, const CompanyCopyProgress& progress) {
    if (choice.source <= 0 || choice.source == target)
        throw Error(msg("mcomp.copySourceInvalid"));
    const QString source = catalogOf(choice.source);
    const SqlDialect& dialect = company.dialect();
    ConnectionString sourceString = company.parsed();
    sourceString.set(QStringLiteral("Initial Catalog"), source);
    if (!Connection::catalogExists(company, sourceString.toString()))
        throw Error(msg("mcomp.copySourceMissing").arg(choice.source));
    if (!dialect.reachesCatalog(company, source))
        dialect.attachCatalog(company, source);
    CompanyCopy copy(company, target, choice, place);
    const QStringList& keys = companyCopyKeys();
    {
        Transaction transaction(company);
        copy.prepare(keys);
        for (int i = 0; i < keys.size(); ++i) {
            if (progress)
                progress(i, int(keys.size()), keys.at(i));
            copy.key(keys.at(i));
        }
        copy.flush();
        transaction.commit();
    }
    copy.copyFiles();
}

} // namespace orvel
