/*
 * Opens the rows of one statistics table as a report source, driven by a list that gives each
 * report type its keys, looked-up names and filter tests. The run first works out which monthly
 * buckets the requested fields depend on, then loads the master-file names and the previous year's
 * rows into hashes. A forward-only dataset reads the chosen table; a calculation handler fills in
 * names, converted amounts, profits and totals, and a filter applies the selection. Both share one
 * set of field pointers, which the handler finds on its first row, so the calculation has to run
 * before the filter.
 */
#include "reportwriter/statisticssources.h"

#include "foundation/coderange.h"
#include "foundation/connection.h"
#include "foundation/yearlists.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>

namespace orvel::reportwriter {

namespace {

// The enumerators double as indexes into Columns::key, which has six slots; a new kind needs that
// array enlarged.
enum class Key { Client, Line, Item, Salesrep, Store, Supplier };

// A descriptive field: its name and width, and what it shows.
enum class Name { Client, Salesrep, Store, Supplier, Product1, Product2 };
// The text is looked up by the row's own key, so a source that lists a name needs the matching key
// as well: a Store name reads the row's store number without checking that the field exists.
struct NameField {
    const char* field;
    Name name;
    // The longest text kept, in characters; setText cuts off the rest.
    int width;
};

// The tests of a source's record filter, in their order.
enum class Test { ClientRange, SalesrepRange, SupplierRange, LineEqual, LineFrom, ItemRange,
                  Store, LineThenItems };

// One report type. The keys identify a row: joined in this order they form the text that pairs it
// with its previous-year row, so their order has to be the same on both sides.
struct StatisticsSource {
    const char* type;
    const char* table;
    QList<std::pair<const char*, Key>> keys;
    // Columns::names runs parallel to this list, position by position.
    QList<NameField> names;
    // String fields that a report may name but that nothing here fills; adding them lets a lookup
    // by name find a field.
    QStringList alwaysEmpty;
    QList<Test> tests;
};

// Built on first use and kept until the program ends. The handler and the filter hold references
// to an entry and run after openStatisticsSource has returned, so the list must not become a local
// one.
const QList<StatisticsSource>& sources() {
    static const QList<StatisticsSource> all{
        {"svc", "svstatc", {{"Svstatc_client", Key::Client}}, {{"cli_name", Name::Client, 20}},
         {"svstatc_ytd_dols", "svstatc_ytd_qty", "svstatc_ytd_cost", "Svstatc_cli_name",
          "Svstatc_prod_desc", "Svstatc_sales_name"},
         {Test::ClientRange}},
        {"svcp", "svstatcp",
         {{"Svstatcp_client", Key::Client}, {"Svstatcp_line_code", Key::Line},
          {"Svstatcp_item_code", Key::Item}},
         {{"desc", Name::Product1, 50}, {"desc2", Name::Product2, 50},
          {"cli_name", Name::Client, 20}},
         {"svstatcp_salesrep", "svstatcp_ytd_dols", "svstatcp_ytd_qty", "svstatcp_ytd_cost",
          "Svstatcp_cli_name", "Svstatcp_prod_desc", "Svstatcp_sales_name"},
         {Test::ClientRange, Test::LineEqual, Test::ItemRange}},
        {"svl", "svstatl", {{"Svstatl_line_code", Key::Line}}, {},
         {"svstatl_client", "svstatl_item_code", "svstatl_salesrep", "svstatl_ytd_dols",
          "svstatl_ytd_qty", "svstatl_ytd_cost", "Svstatl_cli_name", "Svstatl_prod_desc",
          "Svstatl_sales_name"},
         {Test::LineEqual}},
        {"svp", "svstatp", {{"Svstatp_line_code", Key::Line}, {"Svstatp_item_code", Key::Item}},
         {{"desc", Name::Product1, 50}, {"desc2", Name::Product2, 50}},
         {"svstatp_client", "svstatp_salesrep", "svstatp_ytd_dols", "svstatp_ytd_qty",
          "svstatp_ytd_cost", "Svstatp_cli_name", "Svstatp_prod_desc", "Svstatp_sales_name"},
         {Test::LineThenItems}},
        {"svs", "svstats", {{"Svstats_salesrep", Key::Salesrep}},
         {{"Svstats_sales_name", Name::Salesrep, 20}},
         {"svstats_client", "svstats_line_code", "svstats_item_code", "svstats_ytd_dols",
          "svstats_ytd_qty", "svstats_ytd_cost", "Svstats_cli_name", "Svstats_prod_desc"},
         {Test::SalesrepRange}},
        {"svsl", "svstatsl", {{"Svstatsl_salesrep", Key::Salesrep}, {"Svstatsl_line_code", Key::Line}},
         {},
         {"svstatsl_client", "svstatsl_item_code", "svstatsl_ytd_dols", "svstatsl_ytd_qty",
          "svstatsl_ytd_cost", "Svstatsl_cli_name", "Svstatsl_prod_desc", "Svstatsl_sales_name"},
         {Test::SalesrepRange, Test::LineEqual}},
        {"svm", "svstatm", {{"Svstatm_store", Key::Store}},
         {{"svstatm_store_name", Name::Store, 20}}, {}, {Test::Store}},
        {"svml", "svstatml", {{"Svstatml_store", Key::Store}, {"Svstatml_line_code", Key::Line}},
         {{"svstatml_store_name", Name::Store, 20}}, {}, {Test::Store, Test::LineEqual}},
        {"svmp", "svstatmp",
         {{"Svstatmp_store", Key::Store}, {"Svstatmp_line_code", Key::Line},
          {"Svstatmp_item_code", Key::Item}},
         {{"svstatmp_store_name", Name::Store, 20}, {"desc", Name::Product1, 50},
          {"desc2", Name::Product2, 50}},
         {"svstatmp_prod_name"}, {Test::Store, Test::LineThenItems}},
        {"sas", "sastats", {{"Supplier", Key::Supplier}}, {{"sup_name", Name::Supplier, 20}},
         {"desc", "Line_code", "Item_code", "Supplier_name", "Prod_desc"},
         {Test::SupplierRange}},
        {"sap", "sastatp", {{"Line_code", Key::Line}, {"Item_code", Key::Item}},
         {{"desc", Name::Product1, 30}}, {"Supplier", "supplier_name", "Prod_desc"},
         {Test::LineFrom, Test::ItemRange}},
        {"sasp", "sastatsp",
         {{"Supplier", Key::Supplier}, {"Line_code", Key::Line}, {"Item_code", Key::Item}},
         {{"sup_name", Name::Supplier, 20}, {"desc", Name::Product1, 30}},
         {"Supplier_name", "Prod_desc"},
         {Test::SupplierRange, Test::LineFrom, Test::ItemRange}},
        {"samp", "sastatmp",
         {{"Store", Key::Store}, {"Line_code", Key::Line}, {"Item_code", Key::Item}},
         {{"Store_name", Name::Store, 20}, {"desc", Name::Product1, 30}}, {"Prod_name"},
         {Test::Store, Test::LineFrom, Test::ItemRange}},
    };
    return all;
}

const StatisticsSource& sourceOf(const QString& type) {
    for (const StatisticsSource& s : sources())
        if (type == QLatin1String(s.type))
            return s;
    // An unknown type gets the first entry, svc, and no error, so the place of that entry in the
    // list matters.
    return sources().front();
}

// The master files' names a run looks up, read once.
struct Names {
    // The currency is the one the client's amounts are converted from.
    QHash<QString, std::pair<QString, int>> clients; // code -> name, currency
    QHash<QString, QString> salesreps, suppliers;
    QHash<int, QString> stores;
    QHash<QString, std::pair<QString, QString>> products; // line + '\t' + item -> descriptions
};

// The tab keeps the two codes apart: without it, line "A" with item "BC" and line "AB" with item
// "C" would share the key "ABC".
QString productKey(const QString& line, const QString& item) {
    return line + QLatin1Char('\t') + item;
}

// A line code as the rules compare it: the trailing blanks the receipts write are not part
// of it ("ns " is "ns").
QString bareCode(QString code) {
    // A code made of blanks alone ends up empty, which also stops the loop.
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

// The buckets a run reads, by month: this year's sales, costs and quantities, and last
// year's. A report that names its fields reads only what they are worked out from.
struct Needs {
    // Index i stands for the column numbered i + 1.
    std::array<bool, 12> sold{}, cost{}, qty{}, lySold{}, lyCost{}, lyQty{};
    bool lasts = false; // the last sale's date, invoice and total
    static bool any(const std::array<bool, 12>& months) {
        return std::find(months.begin(), months.end(), true) != months.end();
    }
    bool lastYear() const { return any(lySold) || any(lyCost) || any(lyQty); }
};

// Works back from the fields a report prints to the buckets they are made of. Asking for
// svstatc_profit3 alone sets sold[2] and cost[2] and nothing else; svstatc_profitytd sets all
// twelve of both. A calculated field added in openStatisticsSource needs its inputs listed here
// too, or its buckets stay unread and count as 0.
Needs needsOf(const QSet<QString>& fields, bool sales, const QString& prefix, const QString& lower) {
    const auto wanted = [&fields](const QString& name) {
        // An empty set means every field. The name is lowered before the test, so the set itself
        // has to hold lower-case names.
        return fields.isEmpty() || fields.contains(name.toLower());
    };
    // This year's totals carry the table's name in a sales report, as in svstatc_costytd, and are
    // plain costytd and qtyytd otherwise; last year's have no prefix in either case.
    const QString ytd = sales ? lower : QString();
    const bool soldYtd = wanted(ytd + QStringLiteral("dolsytd"));
    const bool costYtd = wanted(ytd + QStringLiteral("costytd"));
    const bool profitYtd = wanted(ytd + QStringLiteral("profitytd"));
    const bool qtyYtd = wanted(ytd + QStringLiteral("qtyytd"));
    const bool lySoldYtd = wanted(QStringLiteral("dolsytd_ly"));
    const bool lyCostYtd = wanted(QStringLiteral("costytd_ly"));
    const bool lyProfitYtd = wanted(QStringLiteral("profitytd_ly"));
    const bool lyQtyYtd = wanted(QStringLiteral("qtyytd_ly"));
    Needs n;
    for (int i = 0; i < 12; ++i) {
        const QString m = QString::number(i + 1);
        const QString ly = m + QStringLiteral("ly");
        const bool profit = wanted(lower + QStringLiteral("profit") + m);
        const bool lyProfit = wanted(QStringLiteral("profit") + ly);
        n.sold[i] = sales && (wanted(prefix + QStringLiteral("dols") + m) ||
                              wanted(QStringLiteral("dols") + m) || profit || soldYtd || profitYtd);
        // A table without sales shows this year's cost under two names, its own Cost1 and the
        // calculated cout1, and either one needs the bucket.
        n.cost[i] = sales ? wanted(prefix + QStringLiteral("cost") + m) ||
                                wanted(QStringLiteral("cost") + m) || profit || costYtd || profitYtd
                          : wanted(QStringLiteral("Cost") + m) || wanted(QStringLiteral("cout") + m) ||
                                costYtd;
        n.qty[i] = wanted(prefix + QStringLiteral("Qty") + m) || qtyYtd;
        n.lySold[i] = sales && (wanted(QStringLiteral("dols") + ly) || lyProfit || lySoldYtd ||
                                lyProfitYtd);
        n.lyCost[i] = wanted(QStringLiteral("cost") + ly) || lyProfit || lyCostYtd || lyProfitYtd;
        n.lyQty[i] = wanted(QStringLiteral("Qty") + ly) || lyQtyYtd;
    }
    n.lasts = fields.isEmpty() || wanted(prefix + QStringLiteral("date")) ||
              wanted(prefix + QStringLiteral("invoice")) || wanted(prefix + QStringLiteral("total"));
    return n;
}

// Loads just the master files that the source's name fields call for, each in one query, so that
// filling a row takes a hash lookup and not a statement per row.
Names readNames(Connection& company, const StatisticsSource& s) {
    Names n;
    QSet<Name> wanted;
    for (const NameField& f : s.names)
        wanted << f.name;
    bool clientKey = false;
    for (const auto& k : s.keys)
        clientKey |= k.second == Key::Client;
    // A client key is enough to read the client file, even with no name to print, because its
    // currency decides how the row's amounts are converted.
    if (wanted.contains(Name::Client) || clientKey) {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Cli_code, Cli_name, Cli_currency FROM cli"));
        while (q.next())
            n.clients.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toInt()});
    }
    if (wanted.contains(Name::Salesrep)) {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm"));
        while (q.next())
            n.salesreps.insert(q.value(0).toString(), q.value(1).toString());
    }
    if (wanted.contains(Name::Supplier)) {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Sup_code, Sup_name FROM sup"));
        while (q.next())
            n.suppliers.insert(q.value(0).toString(), q.value(1).toString());
    }
    if (wanted.contains(Name::Store)) {
        QSqlQuery q =
            company.exec(QStringLiteral("SELECT Ivmag_store_number, Ivmag_store_name FROM ivmag"));
        while (q.next())
            n.stores.insert(q.value(0).toInt(), q.value(1).toString());
    }
    // Product1 alone triggers the read, which brings both descriptions; a source that lists
    // Product2 therefore has to list Product1 too.
    if (wanted.contains(Name::Product1)) {
        QSqlQuery q = company.exec(QStringLiteral(
            "SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_desc_2 FROM ivprod"));
        while (q.next())
            n.products.insert(productKey(q.value(0).toString(), q.value(1).toString()),
                              {q.value(2).toString(), q.value(3).toString()});
    }
    return n;
}

// The previous year's buckets of each row (sales, cost, quantity; twelve each), by key.
struct LastYearRow {
    std::array<Currency, 12> sold{}, cost{};
    std::array<double, 12> qty{};
};
struct PreviousYear {
    QHash<QString, LastYearRow> rows;
};

// Reads the year before the reported one into a hash, with only the buckets the run needs. When a
// year is given, this is the table of year - 1, and the result is empty if that table does not
// exist; when none is given, it is the base name with a p in front, svstatc giving psvstatc.
PreviousYear readPreviousYear(Connection& company, const StatisticsSource& s, bool sales,
                              std::optional<int> year, const Needs& needs) {
    PreviousYear py;
    if (!needs.lastYear())
        return py;
    const QString base = QLatin1String(s.table);
    QString table;
    if (year) {
        table = ledger::yearTable(base, *year - 1);
        if (!company.tableExists(table))
            return py;
    } else {
        table = QStringLiteral("p") + base;
    }
    // Turns svstatc into Svstatc_, the start of its bucket columns; outside sales the bucket
    // columns have no prefix.
    const QString prefix = sales ? QString(base.at(0).toUpper() + base.mid(1) + QLatin1Char('_'))
                                 : QString();
    QStringList columns;
    for (const auto& k : s.keys)
        columns << QLatin1String(k.first);
    // The bucket columns follow the keys, so buckets[i] describes result column keyCount + i.
    const int keyCount = int(columns.size());
    enum class Bucket { Sold, Cost, Qty };
    QList<std::pair<Bucket, int>> buckets; // what each column after the keys holds
    // Adds a column and its description together, which keeps the two lists in step. For svcp,
    // with three keys, and last year's sales of months 1 and 3, result columns 3 and 4 are
    // described as {Sold, 0} and {Sold, 2}.
    const auto take = [&](const QString& stem, const std::array<bool, 12>& months, Bucket b) {
        for (int i = 0; i < 12; ++i)
            if (months[i]) {
                columns << prefix + stem + QString::number(i + 1);
                buckets << std::pair{b, i};
            }
    };
    if (sales)
        take(QStringLiteral("dols"), needs.lySold, Bucket::Sold);
    take(sales ? QStringLiteral("cost") : QStringLiteral("Cost"), needs.lyCost, Bucket::Cost);
    take(QStringLiteral("Qty"), needs.lyQty, Bucket::Qty);
    // The whole table is read, since the selection is applied to the reported year's rows and not
    // here.
    QSqlQuery q = company.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + table);
    QStringList key;
    while (q.next()) {
        key.clear();
        // The key must come out exactly as keyText builds it, or the row finds no previous year.
        // The store passes through an integer on both sides, so that two spellings of one number
        // agree; the other codes stay as read.
        for (int i = 0; i < keyCount; ++i)
            key << (s.keys[i].second == Key::Store ? QString::number(q.value(i).toInt())
                                                   : q.value(i).toString());
        // Starts out as zeros, so a month that is not read counts as 0.
        LastYearRow row;
        for (int i = 0; i < buckets.size(); ++i) {
            const QVariant v = q.value(keyCount + i);
            const auto [bucket, month] = buckets[i];
            switch (bucket) {
            case Bucket::Sold:
                row.sold[month] = Currency::fromVariant(v);
                break;
            case Bucket::Cost:
                row.cost[month] = Currency::fromVariant(v);
                break;
            case Bucket::Qty:
                row.qty[month] = v.toDouble();
                break;
            }
        }
        // A later row with the same key replaces the earlier one; their amounts are not added up.
        py.rows.insert(key.join(QLatin1Char('\t')), row);
    }
    return py;
}

// Reads the typed store as a whole number and ignores blanks around it: " 12 " gives 12, while
// "12a" or an empty text throws. The caller has to deal with a blank selection first, as blank
// there means no store test.
int storeNumber(const QString& text) {
    bool ok = false;
    const int store = text.trimmed().toInt(&ok);
    if (!ok)
        throw SelectionRefused{SelectionRefused::Reason::StoreNotANumber};
    return store;
}

// The fields of a source, found once: the keys by kind, the table's buckets and the fields
// calculated from them. A statistics report reads every row, so no name is looked up per row.
struct Columns {
    // A slot stays null when the source has no key of that kind.
    std::array<Field*, 6> key{};        // by Key
    std::array<Field*, 12> sold{}, cost{}, qty{};       // the table's buckets
    // The calculated fields of one year in the report's currency: the months and the totals.
    // This year's months have no quantity field (the report reads the table's own).
    struct Year {
        std::array<Field*, 12> sold{}, cost{}, profit{}, qty{};
        Field *soldYtd = nullptr, *costYtd = nullptr, *profitYtd = nullptr, *qtyYtd = nullptr;
    };
    Year thisYear, lastYear;
    // Nulls are kept in the list, because fillNames pairs it with the source's names by index.
    QList<Field*> names; // in the order of the source's name fields
    // Guards resolve, which appends to names: a second call would double that list.
    bool ready = false;

    // A field the run does not read is missing: its pointer stays null.
    void resolve(Dataset& d, const StatisticsSource& s, bool sales, const QString& prefix,
                 const QString& lower) {
        const auto f = [&d](const QString& name) { return d.findField(name); };
        // Both names do the same lookup; data marks the table's own columns and f the calculated
        // fields.
        const auto data = f;
        for (const auto& k : s.keys)
            key[size_t(k.second)] = data(QLatin1String(k.first));
        for (int i = 0; i < 12; ++i) {
            const QString n = QString::number(i + 1);
            qty[i] = data(prefix + QStringLiteral("Qty") + n);
            lastYear.cost[i] = f(QStringLiteral("cost") + n + QStringLiteral("ly"));
            lastYear.qty[i] = f(QStringLiteral("Qty") + n + QStringLiteral("ly"));
            if (sales) {
                sold[i] = data(prefix + QStringLiteral("dols") + n);
                cost[i] = data(prefix + QStringLiteral("cost") + n);
                thisYear.sold[i] = f(QStringLiteral("dols") + n);
                thisYear.cost[i] = f(QStringLiteral("cost") + n);
                thisYear.profit[i] = f(lower + QStringLiteral("profit") + n);
                lastYear.sold[i] = f(QStringLiteral("dols") + n + QStringLiteral("ly"));
                lastYear.profit[i] = f(QStringLiteral("profit") + n + QStringLiteral("ly"));
            } else {
                // Here Cost1 is the table's amount and cout1 its converted counterpart; the sold
                // and profit months stay null.
                cost[i] = data(QStringLiteral("Cost") + n);
                thisYear.cost[i] = f(QStringLiteral("cout") + n);
            }
        }
        const QString ytd = sales ? lower : QString();
        thisYear.soldYtd = f(ytd + QStringLiteral("dolsytd"));
        thisYear.costYtd = f(ytd + QStringLiteral("costytd"));
        thisYear.profitYtd = f(ytd + QStringLiteral("profitytd"));
        thisYear.qtyYtd = f(ytd + QStringLiteral("qtyytd"));
        lastYear.soldYtd = f(QStringLiteral("dolsytd_ly"));
        lastYear.costYtd = f(QStringLiteral("costytd_ly"));
        lastYear.profitYtd = f(QStringLiteral("profitytd_ly"));
        lastYear.qtyYtd = f(QStringLiteral("qtyytd_ly"));
        for (const NameField& n : s.names)
            names << f(QLatin1String(n.field));
        ready = true;
    }
    // Gives an empty text when the source has no such key or when resolve has not run yet.
    QString code(Key kind) const {
        const Field* k = key[size_t(kind)];
        return k ? k->asString() : QString();
    }
    // Unlike code, this does not test for null: call it only for a source with a store key, and
    // after resolve.
    int store() const { return key[size_t(Key::Store)]->asInteger(); }
};

// The current row's key for PreviousYear::rows: for svml, store 2 and line "A" give "2", a tab and
// "A".
QString keyText(const Columns& c, const StatisticsSource& s) {
    QStringList parts;
    for (const auto& k : s.keys)
        parts << (k.second == Key::Store ? QString::number(c.store()) : c.code(k.second));
    return parts.join(QLatin1Char('\t'));
}

// Tells whether the current row belongs to the selection; the source's tests run in their listed
// order and the first failure rejects the row. Selections without a test in the source have no
// effect, so a client range changes nothing for svl. The values come through the shared field
// pointers, which must be resolved by then.
bool passes(const Columns& c, const StatisticsSource& s, const StatisticsSelection& sel,
            std::optional<int> store) {
    for (Test t : s.tests) {
        switch (t) {
        case Test::ClientRange:
            if (!textInRange(c.code(Key::Client), sel.fromClient, sel.toClient))
                return false;
            break;
        case Test::SalesrepRange:
            if (!textInRange(c.code(Key::Salesrep), sel.fromSalesrep, sel.toSalesrep))
                return false;
            break;
        case Test::SupplierRange:
            if (!textInRange(c.code(Key::Supplier), sel.fromSupplier, sel.toSupplier))
                return false;
            break;
        case Test::LineEqual:
            // A blank line takes every row; otherwise the code has to be equal, not merely start
            // with the selection.
            if (!sel.line.isEmpty() && c.code(Key::Line) != sel.line)
                return false;
            break;
        case Test::LineFrom:
            // The chosen line is passed as the lower bound, with the upper one left empty, where
            // LineEqual asks for that very line.
            if (!textInRange(c.code(Key::Line), sel.line, {}))
                return false;
            break;
        case Test::ItemRange:
            if (!textInRange(c.code(Key::Item), sel.fromItem, sel.toItem))
                return false;
            break;
        // With no line chosen and items A to C, a row of item Z passes, as the whole condition is
        // skipped; with its line chosen, the same row is rejected on the item.
        case Test::LineThenItems:
            // The item range applies only with a line chosen.
            if (!sel.line.isEmpty() &&
                (c.code(Key::Line) != sel.line ||
                 !textInRange(c.code(Key::Item), sel.fromItem, sel.toItem)))
                return false;
            break;
        case Test::Store:
            // store has no value when the selection's text was blank, and then no row is rejected
            // here.
            if (store && c.store() != *store)
                return false;
            break;
        }
    }
    return true;
}

void setText(Field* field, const QString& text, int width) {
    field->setValue(text.left(width));
}

// Fills the name fields from the hashes, using the codes of the current row. A code that is not in
// its master file leaves the field unset, except for a non-stock product, which gets the caller's
// text.
void fillNames(const Columns& c, const StatisticsSource& s, const Names& n,
               const QString& nonStockText) {
    for (qsizetype i = 0; i < s.names.size(); ++i) {
        const NameField& f = s.names[i];
        Field* out = c.names[i];
        if (!out)
            continue;
        switch (f.name) {
        case Name::Client: {
            const auto it = n.clients.constFind(c.code(Key::Client));
            if (it != n.clients.constEnd())
                setText(out, it->first, f.width);
            break;
        }
        case Name::Salesrep: {
            const auto it = n.salesreps.constFind(c.code(Key::Salesrep));
            if (it != n.salesreps.constEnd())
                setText(out, *it, f.width);
            break;
        }
        case Name::Supplier: {
            const auto it = n.suppliers.constFind(c.code(Key::Supplier));
            if (it != n.suppliers.constEnd())
                setText(out, *it, f.width);
            break;
        }
        case Name::Store: {
            const auto it = n.stores.constFind(c.store());
            if (it != n.stores.constEnd())
                setText(out, *it, f.width);
            break;
        }
        case Name::Product1:
        case Name::Product2: {
            const QString line = c.code(Key::Line);
            const QString item = c.code(Key::Item);
            const auto it = n.products.constFind(productKey(line, item));
            // A product on file comes first, whatever its codes. Failing that, line "ns " with
            // item "non-stock" matches once its blank is dropped, and so does line "n" or "N" with
            // an empty item; the text then goes into the first and the second description alike.
            if (it != n.products.constEnd()) {
                setText(out, f.name == Name::Product1 ? it->first : it->second, f.width);
            } else if ((bareCode(line) == QLatin1String("ns") &&
                        item == QLatin1String("non-stock")) ||
                       (bareCode(line).toUpper() == QLatin1String("N") && item.isEmpty())) {
                setText(out, nonStockText, f.width);
            }
            break;
        }
        }
    }
}

} // namespace

// Sets up the whole run and returns it opened. The store is checked before any query is made, and
// the calculated fields, handler and filter are all in place before the dataset opens. A store
// text that is not a number throws SelectionRefused for every type, even one that has no store
// test.
std::unique_ptr<ReportSource> openStatisticsSource(Connection& company, const QString& type,
                                                   std::optional<int> year,
                                                   const StatisticsSelection& sel,
                                                   const ReportCurrency& currency,
                                                   const QString& nonStockText) {
    const StatisticsSource& s = sourceOf(type);
    std::optional<int> store;
    if (!sel.store.trimmed().isEmpty())
        store = storeNumber(sel.store);
    // The sv types have sales, profits and prefixed column names; for the others the code handles
    // cost and quantity alone, under plain names.
    const bool sales = type.startsWith(QLatin1String("sv"));
    const QString base = QLatin1String(s.table);
    const QString table = ledger::yearTable(base, year);
    const QString prefix = sales ? QString(base.at(0).toUpper() + base.mid(1) + QLatin1Char('_'))
                                 : QString();
    // Calculated fields start with this lower-case form, as in svstatc_profit1, and the table's
    // columns with the capitalised one.
    const QString lower = base + QLatin1Char('_');
    const Needs needs = needsOf(sel.fields, sales, prefix, lower);
    QString select = QStringLiteral("SELECT *");
    if (sales) {
        // The keys are read even if the report does not print them, since the filter, the names
        // and the previous-year lookup need them. For svc with only svstatc_dols1 asked for, the
        // statement reads Svstatc_client and Svstatc_dols1.
        QStringList columns;
        for (const auto& k : s.keys)
            columns << QLatin1String(k.first);
        for (const auto& [stem, months] : {std::pair{"dols", needs.sold}, std::pair{"cost", needs.cost},
                                           std::pair{"Qty", needs.qty}})
            for (int i = 0; i < 12; ++i)
                if (months[i])
                    columns << prefix + QLatin1String(stem) + QString::number(i + 1);
        if (needs.lasts)
            for (const char* last : {"date", "invoice", "total"})
                columns << prefix + QLatin1String(last);
        select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    }
    auto d = std::make_unique<Dataset>(company);
    d->setQuery(select + QStringLiteral(" FROM ") + table);
    d->setReadOnly(true);
    // Rows go by once, forwards, so each row is worked out from its own columns and the hashes,
    // with no look back at earlier rows.
    d->setUnidirectional(true);

    const QString thisYear = sales ? QStringLiteral("dols") : QStringLiteral("cout");
    QStringList money, floats, texts;
    for (int i = 1; i <= 12; ++i) {
        const QString n = QString::number(i);
        money << thisYear + n;
        if (sales)
            money << QStringLiteral("cost") + n << lower + QStringLiteral("profit") + n
                  << QStringLiteral("dols") + n + QStringLiteral("ly")
                  << QStringLiteral("profit") + n + QStringLiteral("ly");
        money << QStringLiteral("cost") + n + QStringLiteral("ly");
        floats << QStringLiteral("Qty") + n + QStringLiteral("ly");
    }
    if (sales) {
        money << lower + QStringLiteral("dolsytd") << lower + QStringLiteral("costytd")
              << lower + QStringLiteral("profitytd") << QStringLiteral("dolsytd_ly")
              << QStringLiteral("costytd_ly") << QStringLiteral("profitytd_ly");
        floats << lower + QStringLiteral("qtyytd") << QStringLiteral("qtyytd_ly");
    } else {
        money << QStringLiteral("costytd") << QStringLiteral("costytd_ly");
        floats << QStringLiteral("qtyytd") << QStringLiteral("qtyytd_ly");
    }
    // The calculated fields the report reads (every one when it names none).
    const auto add = [&sel, &d](const QString& name, FieldType type) {
        if (sel.fields.isEmpty() || sel.fields.contains(name.toLower()))
            d->addCalculatedField(name, type);
    };
    for (const QString& f : money)
        add(f, FieldType::Money);
    for (const QString& f : floats)
        add(f, FieldType::Float);
    for (const NameField& f : s.names)
        add(QLatin1String(f.field), FieldType::String);
    for (const QString& f : s.alwaysEmpty)
        add(f, FieldType::String);

    // Shared pointers keep the names and the previous year alive for the handler, which goes on
    // using them after this function returns.
    auto names = std::make_shared<Names>(readNames(company, s));
    auto previous =
        std::make_shared<PreviousYear>(readPreviousYear(company, s, sales, year, needs));
    const bool clientRows = sales && s.keys.front().second == Key::Client;
    // The handler and the filter each hold a copy of this pointer and so reach the same Columns.
    // Capturing the struct by value would leave the filter with a copy that is never resolved.
    auto columns = std::make_shared<Columns>();
    // All but s is captured by copy, the rates and the non-stock text included, because rows are
    // still read after the caller's arguments may be gone. s can be a reference, as it points into
    // the static list.
    d->OnCalcFields = [=, &s](Dataset& row) {
        Columns& c = *columns;
        // Later rows reuse the pointers found on the first one, which relies on the dataset
        // keeping its field objects while it is open.
        if (!c.ready)
            c.resolve(row, s, sales, prefix, lower);
        fillNames(c, s, *names, nonStockText);
        int from = 0; // a client not on file: the home currency
        if (clientRows) {
            const auto it = names->clients.constFind(c.code(Key::Client));
            if (it != names->clients.constEnd())
                from = it->second;
        }
        // A field the report does not read is null and left alone.
        const auto setMoney = [](Field* field, Currency v) {
            if (field)
                field->setValue(QVariant::fromValue(v));
        };
        const auto setFloat = [](Field* field, double v) {
            if (field)
                field->setValue(v);
        };
        // A bucket the run does not read is 0 and converts to nothing.
        const auto converted = [&currency, from](const Field* bucket) {
            return bucket ? currency.convert(from, bucket->asCurrency()) : Currency();
        };
        // One year's months and totals; the conversions run cost first, then sales, month by
        // month.
        const auto fillYear = [&](const Columns::Year& out, const auto& costOf, const auto& soldOf,
                                  const auto& qtyOf) {
            Currency soldTotal, costTotal, profitTotal;
            double quantity = 0;
            for (int i = 0; i < 12; ++i) {
                const Currency cost = costOf(i);
                setMoney(out.cost[i], cost);
                costTotal += cost;
                const double qty = qtyOf(i);
                setFloat(out.qty[i], qty);
                quantity += qty;
                // Outside sales there are no sold or profit fields to fill, so soldOf is not
                // called at all.
                if (sales) {
                    const Currency sold = soldOf(i);
                    setMoney(out.sold[i], sold);
                    setMoney(out.profit[i], sold - cost);
                    soldTotal += sold;
                    profitTotal += sold - cost;
                }
            }
            if (sales) {
                setMoney(out.soldYtd, soldTotal);
                setMoney(out.profitYtd, profitTotal);
            }
            setMoney(out.costYtd, costTotal);
            setFloat(out.qtyYtd, quantity);
        };
        // The quantities passed here reach only the yearly total, since the monthly quantity
        // pointers of thisYear are null.
        fillYear(
            c.thisYear, [&](int i) { return converted(c.cost[i]); },
            [&](int i) { return converted(c.sold[i]); },
            [&](int i) { return c.qty[i] ? c.qty[i]->asFloat() : 0.0; });

        // This year's fields are complete at this point. A row without a previous-year match ends
        // here, and its last-year fields are not set, not even to 0.
        const auto it = previous->rows.constFind(keyText(c, s));
        if (it == previous->rows.constEnd())
            return;
        const LastYearRow& v = *it;
        // The buckets the run did not read are 0 and not converted.
        fillYear(
            c.lastYear,
            [&](int i) { return needs.lyCost[i] ? currency.convert(from, v.cost[i]) : Currency(); },
            [&](int i) { return needs.lySold[i] ? currency.convert(from, v.sold[i]) : Currency(); },
            [&](int i) { return v.qty[i]; });
    };
    // The selection is applied row by row here, as the statement has no WHERE. sel and store are
    // copied because the filter is still called after this function ends.
    d->setFilter([&s, sel, store, columns](Dataset&) { return passes(*columns, s, sel, store); });
    d->setFiltered(true);
    d->open();
    // The report source takes over the dataset and, with it, the handler, the filter and the data
    // they hold.
    return std::make_unique<ReportSource>(std::move(d));
}

} // namespace orvel::reportwriter
