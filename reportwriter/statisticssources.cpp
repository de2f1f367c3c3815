#include "reportwriter/statisticssources.h"

#include "foundation/coderange.h"
#include "foundation/connection.h"
#include "foundation/yearlists.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::reportwriter {

namespace {

enum class Key { Client, Line, Item, Salesrep, Store, Supplier };

// A descriptive field: its name and width, and what it shows.
enum class Name { Client, Salesrep, Store, Supplier, Product1, Product2 };
struct NameField {
    const char* field;
    Name name;
    int width;
};

// The tests of a source's record filter, in their order.
enum class Test { ClientRange, SalesrepRange, SupplierRange, LineEqual, LineFrom, ItemRange,
                  Store, LineThenItems };

struct StatisticsSource {
    const char* type;
    const char* table;
    QList<std::pair<const char*, Key>> keys;
    QList<NameField> names;
    QStringList alwaysEmpty;
    QList<Test> tests;
};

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
    return sources().front();
}

// The master files' names a run looks up, read once.
struct Names {
    QHash<QString, std::pair<QString, int>> clients; // code -> name, currency
    QHash<QString, QString> salesreps, suppliers;
    QHash<int, QString> stores;
    QHash<QString, std::pair<QString, QString>> products; // line + '\t' + item -> descriptions
};

QString productKey(const QString& line, const QString& item) {
    return line + QLatin1Char('\t') + item;
}

// A line code as the rules compare it: the trailing blanks the receipts write are not part
// of it ("ns " is "ns").
QString bareCode(QString code) {
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code;
}

Names readNames(Connection& company, const StatisticsSource& s) {
    Names n;
    QSet<Name> wanted;
    for (const NameField& f : s.names)
        wanted << f.name;
    bool clientKey = false;
    for (const auto& k : s.keys)
        clientKey |= k.second == Key::Client;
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
    if (wanted.contains(Name::Product1)) {
        QSqlQuery q = company.exec(QStringLiteral(
            "SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_desc_2 FROM ivprod"));
        while (q.next())
            n.products.insert(productKey(q.value(0).toString(), q.value(1).toString()),
                              {q.value(2).toString(), q.value(3).toString()});
    }
    return n;
}

QString keyText(const Dataset& row, const StatisticsSource& s) {
    QStringList parts;
    for (const auto& k : s.keys)
        parts << (k.second == Key::Store ? QString::number(row.field(QLatin1String(k.first)).asInteger())
                                         : row.field(QLatin1String(k.first)).asString());
    return parts.join(QLatin1Char('\t'));
}

// The previous year's buckets of each row (sales, cost, quantity; twelve each), by key.
struct PreviousYear {
    QHash<QString, QVariantList> rows;
};

PreviousYear readPreviousYear(Connection& company, const StatisticsSource& s, bool sales,
                              std::optional<int> year) {
    PreviousYear py;
    const QString base = QLatin1String(s.table);
    QString table;
    if (year) {
        table = ledger::yearTable(base, *year - 1);
        if (!company.tableExists(table))
            return py;
    } else {
        table = QStringLiteral("p") + base;
    }
    const QString prefix = sales ? QString(base.at(0).toUpper() + base.mid(1) + QLatin1Char('_'))
                                 : QString();
    QStringList columns;
    for (const auto& k : s.keys)
        columns << QLatin1String(k.first);
    const int keyCount = int(columns.size());
    static const QStringList salesStems{QStringLiteral("dols"), QStringLiteral("cost"),
                                        QStringLiteral("Qty")};
    static const QStringList purchaseStems{QStringLiteral("Cost"), QStringLiteral("Qty")};
    for (const QString& stem : sales ? salesStems : purchaseStems)
        for (int i = 1; i <= 12; ++i)
            columns << prefix + stem + QString::number(i);
    QSqlQuery q = company.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + table);
    while (q.next()) {
        QStringList key;
        for (int i = 0; i < keyCount; ++i)
            key << (s.keys[i].second == Key::Store ? QString::number(q.value(i).toInt())
                                                   : q.value(i).toString());
        QVariantList values;
        for (int i = keyCount; i < columns.size(); ++i)
            values << q.value(i);
        py.rows.insert(key.join(QLatin1Char('\t')), values);
    }
    return py;
}

int storeNumber(const QString& text) {
    bool ok = false;
    const int store = text.trimmed().toInt(&ok);
    if (!ok)
        throw SelectionRefused{SelectionRefused::Reason::StoreNotANumber};
    return store;
}

// The codes of a record by kind.
QString codeOf(const Dataset& row, const StatisticsSource& s, Key kind) {
    for (const auto& k : s.keys)
        if (k.second == kind)
            return row.field(QLatin1String(k.first)).asString();
    return {};
}

bool passes(const Dataset& row, const StatisticsSource& s, const StatisticsSelection& sel,
            std::optional<int> store) {
    for (Test t : s.tests) {
        switch (t) {
        case Test::ClientRange:
            if (!textInRange(codeOf(row, s, Key::Client), sel.fromClient, sel.toClient))
                return false;
            break;
        case Test::SalesrepRange:
            if (!textInRange(codeOf(row, s, Key::Salesrep), sel.fromSalesrep, sel.toSalesrep))
                return false;
            break;
        case Test::SupplierRange:
            if (!textInRange(codeOf(row, s, Key::Supplier), sel.fromSupplier, sel.toSupplier))
                return false;
            break;
        case Test::LineEqual:
            if (!sel.line.isEmpty() && codeOf(row, s, Key::Line) != sel.line)
                return false;
            break;
        case Test::LineFrom:
            if (!textInRange(codeOf(row, s, Key::Line), sel.line, {}))
                return false;
            break;
        case Test::ItemRange:
            if (!textInRange(codeOf(row, s, Key::Item), sel.fromItem, sel.toItem))
                return false;
            break;
        case Test::LineThenItems:
            // The item range applies only with a line chosen.
            if (!sel.line.isEmpty() &&
                (codeOf(row, s, Key::Line) != sel.line ||
                 !textInRange(codeOf(row, s, Key::Item), sel.fromItem, sel.toItem)))
                return false;
            break;
        case Test::Store:
            if (store && row.field(QLatin1String(s.keys.front().first)).asInteger() != *store)
                return false;
            break;
        }
    }
    return true;
}

void setText(Dataset& row, const char* field, const QString& text, int width) {
    row.field(QLatin1String(field)).setValue(text.left(width));
}

void fillNames(Dataset& row, const StatisticsSource& s, const Names& n,
               const QString& nonStockText) {
    for (const NameField& f : s.names) {
        switch (f.name) {
        case Name::Client: {
            const auto it = n.clients.constFind(codeOf(row, s, Key::Client));
            if (it != n.clients.constEnd())
                setText(row, f.field, it->first, f.width);
            break;
        }
        case Name::Salesrep: {
            const auto it = n.salesreps.constFind(codeOf(row, s, Key::Salesrep));
            if (it != n.salesreps.constEnd())
                setText(row, f.field, *it, f.width);
            break;
        }
        case Name::Supplier: {
            const auto it = n.suppliers.constFind(codeOf(row, s, Key::Supplier));
            if (it != n.suppliers.constEnd())
                setText(row, f.field, *it, f.width);
            break;
        }
        case Name::Store: {
            const auto it = n.stores.constFind(
                row.field(QLatin1String(s.keys.front().first)).asInteger());
            if (it != n.stores.constEnd())
                setText(row, f.field, *it, f.width);
            break;
        }
        case Name::Product1:
        case Name::Product2: {
            const QString line = codeOf(row, s, Key::Line);
            const QString item = codeOf(row, s, Key::Item);
            const auto it = n.products.constFind(productKey(line, item));
            if (it != n.products.constEnd()) {
                setText(row, f.field, f.name == Name::Product1 ? it->first : it->second, f.width);
            } else if ((bareCode(line) == QLatin1String("ns") &&
                        item == QLatin1String("non-stock")) ||
                       (bareCode(line).toUpper() == QLatin1String("N") && item.isEmpty())) {
                setText(row, f.field, nonStockText, f.width);
            }
            break;
        }
        }
    }
}

} // namespace

std::unique_ptr<ReportSource> openStatisticsSource(Connection& company, const QString& type,
                                                   std::optional<int> year,
                                                   const StatisticsSelection& sel,
                                                   const ReportCurrency& currency,
                                                   const QString& nonStockText) {
    const StatisticsSource& s = sourceOf(type);
    std::optional<int> store;
    if (!sel.store.trimmed().isEmpty())
        store = storeNumber(sel.store);
    const bool sales = type.startsWith(QLatin1String("sv"));
    const QString base = QLatin1String(s.table);
    const QString table = ledger::yearTable(base, year);
    const QString prefix = sales ? QString(base.at(0).toUpper() + base.mid(1) + QLatin1Char('_'))
                                 : QString();
    QString select = QStringLiteral("SELECT *");
    if (sales) {
        QStringList columns;
        for (const auto& k : s.keys)
            columns << QLatin1String(k.first);
        for (const char* stem : {"dols", "cost", "Qty"})
            for (int i = 1; i <= 12; ++i)
                columns << prefix + QLatin1String(stem) + QString::number(i);
        for (const char* last : {"date", "invoice", "total"})
            columns << prefix + QLatin1String(last);
        select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    }
    auto d = std::make_unique<Dataset>(company);
    d->setQuery(select + QStringLiteral(" FROM ") + table);
    d->setReadOnly(true);

    const QString lower = base + QLatin1Char('_');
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
    for (const QString& f : money)
        d->addCalculatedField(f, FieldType::Money);
    for (const QString& f : floats)
        d->addCalculatedField(f, FieldType::Float);
    for (const NameField& f : s.names)
        d->addCalculatedField(QLatin1String(f.field), FieldType::String);
    for (const QString& f : s.alwaysEmpty)
        d->addCalculatedField(f, FieldType::String);

    auto names = std::make_shared<Names>(readNames(company, s));
    auto previous = std::make_shared<PreviousYear>(readPreviousYear(company, s, sales, year));
    const bool clientRows = sales && s.keys.front().second == Key::Client;
    const QString costStem = sales ? QStringLiteral("cost") : QStringLiteral("Cost");
    d->OnCalcFields = [=, &s](Dataset& row) {
        fillNames(row, s, *names, nonStockText);
        int from = 0; // a client not on file: the home currency
        if (clientRows) {
            const auto it = names->clients.constFind(codeOf(row, s, Key::Client));
            if (it != names->clients.constEnd())
                from = it->second;
        }
        const auto setMoney = [&row](const QString& field, Currency v) {
            row.field(field).setValue(QVariant::fromValue(v));
        };
        Currency salesTotal, costTotal, profitTotal;
        double quantity = 0;
        for (int i = 1; i <= 12; ++i) {
            const QString n = QString::number(i);
            quantity += row.field(prefix + QStringLiteral("Qty") + n).asFloat();
            const Currency cost = currency.convert(
                from, Currency::fromVariant(row.value(prefix + costStem + n)));
            costTotal += cost;
            if (sales) {
                const Currency sold = currency.convert(
                    from, Currency::fromVariant(row.value(prefix + QStringLiteral("dols") + n)));
                setMoney(QStringLiteral("dols") + n, sold);
                setMoney(QStringLiteral("cost") + n, cost);
                setMoney(lower + QStringLiteral("profit") + n, sold - cost);
                salesTotal += sold;
                profitTotal += sold - cost;
            } else {
                setMoney(QStringLiteral("cout") + n, cost);
            }
        }
        if (sales) {
            setMoney(lower + QStringLiteral("dolsytd"), salesTotal);
            setMoney(lower + QStringLiteral("costytd"), costTotal);
            setMoney(lower + QStringLiteral("profitytd"), profitTotal);
            row.field(lower + QStringLiteral("qtyytd")).setValue(quantity);
        } else {
            setMoney(QStringLiteral("costytd"), costTotal);
            row.field(QStringLiteral("qtyytd")).setValue(quantity);
        }

        const auto it = previous->rows.constFind(keyText(row, s));
        if (it == previous->rows.constEnd())
            return;
        const QVariantList& v = *it;
        Currency lySales, lyCost, lyProfit;
        double lyQuantity = 0;
        const int costAt = sales ? 12 : 0;
        const int qtyAt = sales ? 24 : 12;
        for (int i = 1; i <= 12; ++i) {
            const QString n = QString::number(i);
            const Currency cost = currency.convert(from, Currency::fromVariant(v[costAt + i - 1]));
            const double qty = v[qtyAt + i - 1].toDouble();
            setMoney(QStringLiteral("cost") + n + QStringLiteral("ly"), cost);
            row.field(QStringLiteral("Qty") + n + QStringLiteral("ly")).setValue(qty);
            lyCost += cost;
            lyQuantity += qty;
            if (sales) {
                const Currency sold = currency.convert(from, Currency::fromVariant(v[i - 1]));
                setMoney(QStringLiteral("dols") + n + QStringLiteral("ly"), sold);
                setMoney(QStringLiteral("profit") + n + QStringLiteral("ly"), sold - cost);
                lySales += sold;
                lyProfit += sold - cost;
            }
        }
        if (sales) {
            setMoney(QStringLiteral("dolsytd_ly"), lySales);
            setMoney(QStringLiteral("profitytd_ly"), lyProfit);
        }
        setMoney(QStringLiteral("costytd_ly"), lyCost);
        row.field(QStringLiteral("qtyytd_ly")).setValue(lyQuantity);
    };
    d->setFilter([&s, sel, store](Dataset& row) { return passes(row, s, sel, store); });
    d->setFiltered(true);
    d->open();
    return std::make_unique<ReportSource>(std::move(d));
}

} // namespace orvel::reportwriter
