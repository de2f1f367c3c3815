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

// Appends every row of the source company's table to the same table of the new company,
// column by column (the new company's columns, so the order of the columns in either
// database does not matter), numbers given by the database kept. The columns `reset` sets
// get its values, bound, in place of the source's: each row is written once (an UPDATE of
// every row after the copy wrote the rows and their index entries twice, most of a large
// copy's time on PostgreSQL).
void copyWholeTable(Connection& company, int source, const QString& table,
                    const Reset& reset = {}) {
    const SqlDialect& dialect = company.dialect();
    const QList<TableColumn> columns = dialect.tableColumns(company, checkedTable(table));
    if (columns.isEmpty())
        throw Error(msg("mcomp.copyTableMissing").arg(table));
    QHash<QString, QVariant> resetValues;
    for (const auto& [column, value] : reset.columns())
        resetValues.insert(column.toLower(), value);
    QStringList names, selected;
    QVariantList bound;
    bool numbered = false;
    for (const TableColumn& c : columns) {
        // Quoted: a column may bear a reserved word ("index").
        const QString name = QLatin1Char('"') + checkedTable(c.name) + QLatin1Char('"');
        names << name;
        const auto value = resetValues.constFind(c.name.toLower());
        if (value == resetValues.constEnd()) {
            selected << name;
        } else {
            selected << QStringLiteral("?");
            bound << *value;
        }
        numbered = numbered || c.autoIncrement;
    }
    const QString from = dialect.tableInCatalog(catalogOf(source), table);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                               .arg(table, names.join(QStringLiteral(", ")),
                                    selected.join(QStringLiteral(", ")), from);
    dialect.fillTable(company, table, from, [&](const QStringList& order) {
        company.exec(order.isEmpty()
                         ? insert
                         : insert + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")),
                     bound);
    });
    if (numbered)
        dialect.followIdentity(company, table);
}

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
void copyWhatComesWith(Connection& company, int source, const QString& table) {
    if (table.compare(QLatin1String("ivprod"), Qt::CaseInsensitive) == 0)
        copyWholeTable(company, source, QStringLiteral("ivinv"), stockReset());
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
        copyWholeTable(m_company, m_choice.source, table, resetOf(table));
        if (table == QLatin1String("ctrl"))
            for (const char* t : {"PeriodRanges", "Fiscal_year", "taxratesP", "taxrates", "factrl",
                                  "EMailMessages"})
                copyWholeTable(m_company, m_choice.source, QString::fromLatin1(t));
        copyWhatComesWith(m_company, m_choice.source, table);
    }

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
        dialect.followIdentity(m_company, registry);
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
            copyWholeTable(m_company, m_choice.source, table);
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
    copyWhatComesWith(company, source, table);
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
        for (int i = 0; i < keys.size(); ++i) {
            if (progress)
                progress(i, int(keys.size()), keys.at(i));
            copy.key(keys.at(i));
        }
        transaction.commit();
    }
    copy.copyFiles();
}

} // namespace orvel
