/*
 * Reads yearly sales statistics tables into one read-only dataset per table and hands out their
 * rows, names, graph points and totals. open() connects, loads the lookup maps and then calls
 * setYear(), which fills the datasets; query() later reads one of them again under a typed
 * condition. The lookup maps serve both the calculated name fields and the client activity filter,
 * so they have to be filled before rows are read. openRows() remembers the condition of its last
 * read, and listTotals() repeats it to sum the same rows in SQL. The two client/product pages
 * share one dataset, so reading one of them replaces the rows of the other.
 */
#include "invoicing/fa14_dm.h"

#include "foundation/periods.h"
#include "foundation/yearlists.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// Must equal the size of the twelve-element arrays in StatisticsFigures and StatisticsPoints,
// which are indexed with period - 1.
constexpr int Periods = 12;

// The suffixes are part of the table's column names. A value that is neither Sold nor Cost falls
// through to the quantity suffix.
const char* measureSuffix(StatisticsMeasure m) {
    return m == StatisticsMeasure::Sold ? "dols" : m == StatisticsMeasure::Cost ? "cost" : "Qty";
}

// The separator keeps different pairs apart: line "A" with item "BC" and line "AB" with item "C"
// would both give "ABC" without it. Lookups must build their key here too.
QString productKey(const QString& line, const QString& item) {
    return line + QChar(0x1f) + item;
}

// Decides both the declared field type and the kind of value a filter accepts, so the two agree:
// store keys are integers, the other keys text. A name column such as svstatm_store_name does not
// match, because the text must end in "_store".
bool isStoreColumn(const QString& column) {
    return column.endsWith(QLatin1String("_store"), Qt::CaseInsensitive);
}

// The key captions of a table's field list, by message key.
QList<const char*> keyCaptions(StatisticsTable table) {
    // The position of a caption is the field number statisticsFilterColumn() receives, so number
    // and order must follow the table's keyColumns.
    switch (table) {
    case StatisticsTable::Client:
        return {"fa14.keyClient"};
    case StatisticsTable::Product:
        return {"fa14.keyCat", "fa14.keyItem"};
    case StatisticsTable::Salesrep:
        return {"fa14.keySalesrep"};
    case StatisticsTable::ClientProduct:
        return {"fa14.keyClient", "fa14.keyCat", "fa14.keyItem"};
    case StatisticsTable::SalesrepLine:
        return {"fa14.keySalesrep", "fa14.keyCat"};
    case StatisticsTable::Line:
        return {"fa14.keyLine"};
    case StatisticsTable::Store:
        return {"fa14.keyStore"};
    case StatisticsTable::StoreProduct:
        return {"fa14.keyStore", "fa14.keyCat", "fa14.keyItem"};
    case StatisticsTable::StoreLine:
        return {"fa14.keyStore", "fa14.keyCat"};
    }
    return {};
}

} // namespace

// The reference stays valid for the whole run, since the layouts are a local static built on the
// first call.
const StatisticsPageLayout& statisticsPageLayout(StatisticsPage page) {
    using T = StatisticsTable;
    // Indexed by the numeric value of StatisticsPage, so the entries must stay in the order of its
    // enumerators. The two ClientProduct entries differ in column order and ORDER BY, not in their
    // table.
    static const StatisticsPageLayout layouts[StatisticsPageCount] = {
        {T::Client, {"Svstatc_client", "svstatc_cli_name"}, {"Client", "Name"}, "Svstatc_client"},
        {T::Product,
         {"Svstatp_line_code", "Svstatp_item_code", "svstatp_name"},
         {"Line", "Item code", "Description"},
         "Svstatp_line_code, Svstatp_item_code"},
        {T::Salesrep, {"Svstats_salesrep", "svstats_name"}, {"Salesrep", "Name"},
         "Svstats_salesrep"},
        {T::Store, {"Svstatm_store", "svstatm_store_name"}, {"Store", "Name"}, "Svstatm_store"},
        {T::ClientProduct,
         {"Svstatcp_client", "svstatcp_name", "Svstatcp_line_code", "Svstatcp_item_code"},
         {"Client", "Name", "Line", "Item code"},
         "Svstatcp_client, Svstatcp_line_code, Svstatcp_item_code"},
        {T::ClientProduct,
         {"Svstatcp_line_code", "Svstatcp_item_code", "svstatcp_prod_desc", "Svstatcp_client"},
         {"Line", "Item code", "Description", "Client"},
         "Svstatcp_line_code, Svstatcp_item_code, Svstatcp_client"},
        {T::SalesrepLine,
         {"Svstatsl_salesrep", "svstatsl_name", "Svstatsl_line_code"},
         {"Salesrep", "Name", "Line"},
         "Svstatsl_salesrep, Svstatsl_line_code"},
        {T::Line, {"Svstatl_line_code"}, {"Line"}, "Svstatl_line_code"},
        {T::StoreProduct,
         {"Svstatmp_store", "svstatmp_store_name", "svstatmp_line_code", "svstatmp_item_code"},
         {"Store", "Name", "Line", "Item code"},
         "Svstatmp_store, Svstatmp_line_code, Svstatmp_item_code"},
        {T::StoreLine,
         {"Svstatml_store", "svstatml_store_name", "svstatml_line_code"},
         {"Store", "Name", "Line"},
         "Svstatml_store, Svstatml_line_code"},
    };
    // A page number outside 0 to 9 is clamped to the nearest layout instead of reading past the
    // array: 12 gives the layout of page 9.
    return layouts[qBound(0, int(page), StatisticsPageCount - 1)];
}

bool isClientPage(StatisticsPage page) {
    return page == StatisticsPage::Clients || page == StatisticsPage::ClientsProducts ||
           page == StatisticsPage::ProductsClients;
}

// These columns are not selected from the table: the constructor adds them as calculated fields
// and nameOf() finds their text by the spelling of the name. A name added here needs a matching
// branch there, else it is looked up as a product description.
QStringList statisticsNameColumns(StatisticsTable table) {
    switch (table) {
    case StatisticsTable::Client:
        return {"svstatc_cli_name"};
    case StatisticsTable::Product:
        return {"svstatp_name"};
    case StatisticsTable::Salesrep:
        return {"svstats_name"};
    case StatisticsTable::ClientProduct:
        return {"svstatcp_name", "svstatcp_prod_desc"};
    case StatisticsTable::SalesrepLine:
        return {"svstatsl_name"};
    case StatisticsTable::Line:
        return {};
    case StatisticsTable::Store:
        return {"svstatm_store_name"};
    case StatisticsTable::StoreProduct:
        return {"svstatmp_store_name", "svstatmp_prod_name"};
    case StatisticsTable::StoreLine:
        return {"svstatml_store_name"};
    }
    return {};
}

// The first arg() call fills the prefix and suffix together, the second puts the period, counted
// from 1, in the remaining place.
QString statisticsBucketColumn(StatisticsTable table, StatisticsMeasure measure, int period) {
    return QStringLiteral("%1_%2%3")
        .arg(statisticsTableLayout(table).prefix, QLatin1String(measureSuffix(measure)))
        .arg(period);
}

// Turns a position of the field list into a column by arithmetic, so it relies on the order
// statisticsFilterFields() writes: keys, then twelve sold, twelve cost and twelve quantity
// entries.
std::optional<std::pair<QString, ValueKind>> statisticsFilterColumn(StatisticsTable table,
                                                                    int field) {
    const QStringList keys = statisticsTableLayout(table).keyColumns;
    // With one key column the valid positions are 0 to 36; 37 gives nothing.
    if (field < 0 || field >= keys.size() + 3 * Periods)
        return std::nullopt;
    if (field < keys.size())
        return std::pair{keys[field],
                         isStoreColumn(keys[field]) ? ValueKind::Integer : ValueKind::Text};
    const int bucket = field - int(keys.size());
    // The quotient picks the measure and the remainder the period. With one key column, field 15
    // is bucket 14: 14 / 12 = 1 is Cost and 14 % 12 + 1 = 3 is period 3. This needs the
    // enumerators in the order Sold, Cost, Quantity.
    const auto measure = StatisticsMeasure(bucket / Periods);
    return std::pair{statisticsBucketColumn(table, measure, bucket % Periods + 1),
                     measure == StatisticsMeasure::Quantity ? ValueKind::Number
                                                            : ValueKind::Money};
}

QStringList statisticsFilterFields(StatisticsTable table, const QStringList& periodNames,
                                   const QString& homeSign, int language) {
    QStringList fields;
    for (const char* key : keyCaptions(table))
        fields << msg(key, language);
    // Sold comes before cost and quantity last, to match the bucket arithmetic of
    // statisticsFilterColumn(). A period name missing from the list leaves its place in the
    // caption empty.
    for (const char* measure : {"fa14.fieldSold", "fa14.fieldCost"})
        for (int p = 0; p < Periods; ++p)
            fields << msg(measure, language).arg(homeSign, periodNames.value(p));
    for (int p = 0; p < Periods; ++p)
        fields << msg("fa14.fieldQuantity", language).arg(periodNames.value(p));
    return fields;
}

// Each of the twelve points gets a value, zero included, unlike rowPoints(), which leaves missing
// figures without one. Net profit is subtracted as Currency and converted to double afterwards.
StatisticsPoints statisticsPoints(const StatisticsFigures& figures, StatisticsSeries series) {
    StatisticsPoints points;
    for (std::size_t p = 0; p < Periods; ++p)
        points[p] = series == StatisticsSeries::Sold       ? figures.sold[p].toDouble()
                    : series == StatisticsSeries::Cost     ? figures.cost[p].toDouble()
                    : series == StatisticsSeries::Quantity ? figures.quantity[p]
                                                           : (figures.sold[p] - figures.cost[p])
                                                                 .toDouble();
    return points;
}

// Sets up the datasets without reading a row; setYear() gives them their queries. The callbacks
// capture this, which holds because the object owns the datasets.
Tfa14_dm::Tfa14_dm(const QString& companyConnection, QObject* parent)
    : QObject(parent), m_connection(companyConnection) {
    // The enumerator value of StatisticsTable is also the index into m_rows and m_conditions, so
    // the loop bound and both array sizes have to follow that enum.
    for (int t = 0; t < 9; ++t) {
        const auto table = StatisticsTable(t);
        auto d = std::make_unique<Dataset>(m_connection);
        d->setReadOnly(true);
        const StatisticsTableLayout layout = statisticsTableLayout(table);
        for (const QString& key : layout.keyColumns)
            d->declareField(key, isStoreColumn(key) ? FieldType::Integer : FieldType::String);
        for (int p = 1; p <= Periods; ++p) {
            d->declareField(statisticsBucketColumn(table, StatisticsMeasure::Sold, p),
                            FieldType::Money);
            d->declareField(statisticsBucketColumn(table, StatisticsMeasure::Cost, p),
                            FieldType::Money);
            d->declareField(statisticsBucketColumn(table, StatisticsMeasure::Quantity, p),
                            FieldType::Float);
        }
        d->declareField(layout.prefix + QStringLiteral("_date"), FieldType::Date);
        d->declareField(layout.prefix + QStringLiteral("_invoice"), FieldType::Integer);
        d->declareField(layout.prefix + QStringLiteral("_total"), FieldType::Float);
        // Names and totals are worked out by calcFields() for a row, not read from the table.
        for (const QString& name : statisticsNameColumns(table))
            d->addCalculatedField(name, FieldType::String);
        d->addCalculatedField(QLatin1String(TotalSold), FieldType::Money);
        d->addCalculatedField(QLatin1String(TotalCost), FieldType::Money)
            .setDisplayFormat(QStringLiteral("###,##0.00"));
        d->addCalculatedField(QLatin1String(TotalQuantity), FieldType::Float)
            .setDisplayFormat(QStringLiteral("###,##0.00"));
        d->OnCalcFields = [this, table](Dataset& row) { calcFields(table, row); };
        // Client activity is tested in memory rather than in the SQL condition, and just these two
        // tables have a client key to test.
        if (table == StatisticsTable::Client || table == StatisticsTable::ClientProduct) {
            d->setFilter([this, table](Dataset& row) { return accepts(table, row); });
            d->setFiltered(true);
        }
        m_rows[std::size_t(t)] = std::move(d);
    }
}

Tfa14_dm::~Tfa14_dm() = default;

// The order matters: the missing-product text and the lookup maps must be in place before
// setYear() opens the datasets, whose calculated fields and filters read them.
void Tfa14_dm::open(const QString& missingProduct) {
    if (!m_connection.isOpen())
        m_connection.open();
    m_missingProduct = missingProduct;
    m_periodNames.clear();
    QSqlQuery periods =
        m_connection.exec(QStringLiteral("SELECT Period_mth FROM Periods ORDER BY Period_no"));
    while (periods.next() && m_periodNames.size() < Periods)
        m_periodNames << monthNameShown(periods.value(0).toString());
    // Fills up to twelve entries with the period number, so callers can index any period: after
    // ten names read, "11" and "12" are added.
    while (m_periodNames.size() < Periods)
        m_periodNames << QString::number(m_periodNames.size() + 1);
    QSqlQuery ctrl = m_connection.exec(
        QStringLiteral("SELECT Ctrl_curr1_sign, Ctrl_curr2_sign, Ctrl_curr3_sign, "
                       "Ctrl_curr4_sign FROM ctrl ORDER BY Ctrl_record_no"));
    // The first control row counts. Without one, the signs keep the values they had.
    if (ctrl.next())
        for (int i = 0; i < 4; ++i)
            m_signs[std::size_t(i)] = ctrl.value(i).toString();
    m_fiscalYear =
        m_connection.scalar(QStringLiteral("SELECT MAX(Fiscal_year) FROM Fiscal_year")).toInt();
    loadLookups();
    setYear(std::nullopt);
}

// The datasets are closed before the connection they read through.
void Tfa14_dm::close() {
    for (auto& d : m_rows)
        d->close();
    m_connection.close();
}

// The maps are cleared first, so opening again does not keep entries since removed from the
// tables. If a code occurs twice, the row read last wins.
void Tfa14_dm::loadLookups() {
    m_clients.clear();
    m_salesreps.clear();
    m_stores.clear();
    m_products.clear();
    QSqlQuery c = m_connection.exec(
        QStringLiteral("SELECT Cli_code, Cli_name, Cli_currency, Cli_Inactive FROM cli"));
    // A client counts as inactive when the flag is exactly 1; another value leaves it active.
    while (c.next())
        m_clients.insert(c.value(0).toString(),
                         {c.value(1).toString(), c.value(2).toInt(), c.value(3).toInt() == 1});
    QSqlQuery s = m_connection.exec(QStringLiteral("SELECT Slsm_code, Slsm_nom FROM slsm"));
    while (s.next())
        m_salesreps.insert(s.value(0).toString(), s.value(1).toString());
    QSqlQuery m = m_connection.exec(
        QStringLiteral("SELECT Ivmag_store_number, Ivmag_store_name FROM ivmag"));
    while (m.next())
        m_stores.insert(m.value(0).toInt(), m.value(1).toString());
    QSqlQuery p = m_connection.exec(
        QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1 FROM ivprod"));
    while (p.next())
        m_products.insert(productKey(p.value(0).toString(), p.value(1).toString()),
                          p.value(2).toString());
}

// Finds the text of a name column from the key fields of the row, choosing the map by the column's
// name. A client, salesrep or store that is not on file gives an empty text.
QString Tfa14_dm::nameOf(StatisticsTable table, const QString& column, const Dataset& d,
                         bool lastYear) const {
    const QString prefix = statisticsTableLayout(table).prefix;
    const auto text = [&](const char* suffix) {
        return d.field(prefix + QLatin1String(suffix)).asString();
    };
    // Compared in lower case, so the tests below must be written in lower case as well.
    const QString c = column.toLower();
    if (c.endsWith(QLatin1String("cli_name")) || c == QLatin1String("svstatcp_name"))
        return m_clients.value(text("_client")).name;
    if (c == QLatin1String("svstats_name") || c == QLatin1String("svstatsl_name"))
        return m_salesreps.value(text("_salesrep"));
    if (c.endsWith(QLatin1String("store_name")))
        return m_stores.value(d.field(prefix + QStringLiteral("_store")).asInteger());
    // A product description.
    const auto found = m_products.constFind(productKey(text("_line_code"), text("_item_code")));
    if (found != m_products.constEnd())
        return *found;
    // A product not on file shows the text given to open(), except in the figures of last year,
    // where it stays empty.
    return lastYear ? QString() : m_missingProduct;
}

// Runs as the OnCalcFields callback of the datasets set up in the constructor. The totals are
// added from the twelve period columns of the row, so the stored "_total" column plays no part in
// them.
void Tfa14_dm::calcFields(StatisticsTable table, Dataset& d) const {
    for (const QString& name : statisticsNameColumns(table))
        d.field(name).setValue(nameOf(table, name, d, false));
    Currency sold, cost;
    double quantity = 0;
    for (int p = 1; p <= Periods; ++p) {
        sold += d.field(statisticsBucketColumn(table, StatisticsMeasure::Sold, p)).asCurrency();
        cost += d.field(statisticsBucketColumn(table, StatisticsMeasure::Cost, p)).asCurrency();
        quantity +=
            d.field(statisticsBucketColumn(table, StatisticsMeasure::Quantity, p)).asFloat();
    }
    d.field(QLatin1String(TotalSold)).setAsCurrency(sold);
    d.field(QLatin1String(TotalCost)).setAsCurrency(cost);
    d.field(QLatin1String(TotalQuantity)).setAsFloat(quantity);
}

// Returns true to keep the row. With Inactive chosen, an active client gives false == true and the
// row is dropped.
bool Tfa14_dm::accepts(StatisticsTable table, Dataset& d) const {
    if (m_activity == ClientActivity::All)
        return true;
    const auto found = m_clients.constFind(
        d.field(statisticsTableLayout(table).prefix + QStringLiteral("_client")).asString());
    // A client missing from the lookup map has no activity to compare, so its rows stay visible
    // under each choice.
    if (found == m_clients.constEnd())
        return true;
    return found->inactive == (m_activity == ClientActivity::Inactive);
}

// Changes the value accepts() compares with; no table is read here.
void Tfa14_dm::setActivity(ClientActivity activity) {
    m_activity = activity;
}

// Names the columns one by one, matching the fields the constructor declared. The order of keys
// and measures is independent of the one listTotals() uses for its own query.
QString Tfa14_dm::selectList(StatisticsTable table) const {
    const StatisticsTableLayout layout = statisticsTableLayout(table);
    QStringList columns = layout.keyColumns;
    for (auto measure : {StatisticsMeasure::Sold, StatisticsMeasure::Cost,
                         StatisticsMeasure::Quantity})
        for (int p = 1; p <= Periods; ++p)
            columns << statisticsBucketColumn(table, measure, p);
    for (const char* suffix : {"_date", "_invoice", "_total"})
        columns << layout.prefix + QLatin1String(suffix);
    if (table == StatisticsTable::ClientProduct)
        columns << QStringLiteral("Svstatcp_price");
    return columns.join(QStringLiteral(", "));
}

// `where` is either empty or a full " WHERE ..." with its leading space, since it is placed
// directly after the table name. Errors of the read are not caught here: query() turns an Error
// into false, while setYear() passes it on.
bool Tfa14_dm::openRows(StatisticsTable table, const QString& where, const QVariantList& params,
                        const QString& orderBy) {
    Dataset& d = rows(table);
    // Closed before the existence check, so a missing table leaves no rows of the former year or
    // filter behind.
    d.close();
    m_conditions[std::size_t(table)] = {where, params};
    const QString name = ledger::yearTable(statisticsTableLayout(table).name, m_year);
    if (!m_connection.tableExists(name))
        return false;
    d.setQuery(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                   .arg(selectList(table), name, where, orderBy),
               params);
    d.open();
    return true;
}

// Resets the filters as well, because each table is opened with an empty condition. A missing
// table is noted and the loop goes on, so the others are still read.
QStringList Tfa14_dm::setYear(std::optional<int> year) {
    m_year = year;
    QStringList missing;
    for (int p = 0; p < StatisticsPageCount; ++p) {
        const auto page = StatisticsPage(p);
        if (page == StatisticsPage::ProductsClients)
            continue; // one read of the client/product table, in the first page's order
        const StatisticsTable table = statisticsPageLayout(page).table;
        if (!openRows(table, QString(), {}, statisticsPageLayout(page).orderBy))
            missing << ledger::yearTable(statisticsTableLayout(table).name, year);
    }
    return missing;
}

// Affects the table behind the page: querying ProductsClients also changes the rows and order that
// ClientsProducts shows.
bool Tfa14_dm::query(StatisticsPage page, const StatisticsFilter& filter) {
    const StatisticsPageLayout& layout = statisticsPageLayout(page);
    QString where;
    QVariantList params;
    // A value of blanks makes no condition, so all rows of the table are read.
    if (!filter.value.trimmed().isEmpty()) {
        const auto column = statisticsFilterColumn(layout.table, filter.field);
        const auto term =
            column ? filterTerm(column->first, column->second, filter.op, filter.value, QString())
                   : std::nullopt;
        // Either the field position is out of range or the value does not suit the column. The old
        // rows and their condition are dropped, so the page does not show the result of an earlier
        // filter.
        if (!term) {
            rows(layout.table).close();
            m_conditions[std::size_t(layout.table)] = {};
            return false;
        }
        where = QStringLiteral(" WHERE ") + term->first;
        params = term->second;
    }
    try {
        return openRows(layout.table, where, params, layout.orderBy);
    } catch (const Error&) {
        // The condition stays stored, but listTotals() checks for an open dataset first and so
        // does not use it.
        rows(layout.table).close();
        return false;
    }
}

// Works for the displayed datasets and for the bare one of lastYearFigures(), which has no
// calculated fields. That is why names and totals are worked out again here instead of being read
// from the row.
StatisticsFigures Tfa14_dm::figuresOf(StatisticsTable table, const Dataset& d,
                                      bool lastYear) const {
    StatisticsFigures f;
    // Keys are stored in lower case because StatisticsFigures::text() looks them up that way.
    for (const QString& key : statisticsTableLayout(table).keyColumns)
        f.texts.insert(key.toLower(), d.field(key).asString());
    for (const QString& name : statisticsNameColumns(table))
        f.texts.insert(name.toLower(), nameOf(table, name, d, lastYear));
    for (int p = 0; p < Periods; ++p) {
        const Field* sold = d.findField(statisticsBucketColumn(table, StatisticsMeasure::Sold, p + 1));
        const Field* cost = d.findField(statisticsBucketColumn(table, StatisticsMeasure::Cost, p + 1));
        const Field* qty =
            d.findField(statisticsBucketColumn(table, StatisticsMeasure::Quantity, p + 1));
        // A column that is absent or null counts as zero, so the totals below can be added without
        // a test.
        f.sold[std::size_t(p)] = sold && !sold->isNull() ? sold->asCurrency() : Currency();
        f.cost[std::size_t(p)] = cost && !cost->isNull() ? cost->asCurrency() : Currency();
        f.quantity[std::size_t(p)] = qty && !qty->isNull() ? qty->asFloat() : 0;
        f.totalSold += f.sold[std::size_t(p)];
        f.totalCost += f.cost[std::size_t(p)];
        f.totalQuantity += f.quantity[std::size_t(p)];
    }
    return f;
}

std::optional<StatisticsFigures> Tfa14_dm::current(StatisticsPage page) const {
    const StatisticsTable table = statisticsPageLayout(page).table;
    const Dataset& d = *m_rows[std::size_t(table)];
    if (!d.active() || d.isEmpty())
        return std::nullopt;
    return figuresOf(table, d, false);
}

// Looks up the key of the page's current row in the archive of the year before. With 2020 shown
// the 2019 archive is read; with the current tables and fiscal year 2024, that of 2023.
LastYearFigures Tfa14_dm::lastYearFigures(StatisticsPage page) {
    LastYearFigures out;
    out.year = lastYear();
    const StatisticsTable table = statisticsPageLayout(page).table;
    const Dataset& current = rows(table);
    // Without a current row there is no key to search for, and the outcome keeps its default
    // NoRow.
    if (!current.active() || current.isEmpty())
        return out;
    const StatisticsTableLayout layout = statisticsTableLayout(table);
    const QString name = ledger::yearTable(layout.name, out.year);
    if (!m_connection.tableExists(name)) {
        out.outcome = LastYearOutcome::MissingTable;
        return out;
    }
    QStringList where;
    QVariantList params;
    // Each key column adds a "key = ?" term and one parameter in the same step, so both lists stay
    // in the same order. Two keys give "a = ? AND b = ?".
    for (const QString& key : layout.keyColumns) {
        where << key + QStringLiteral(" = ?");
        params << current.field(key).value();
    }
    // A separate dataset keeps the displayed rows and their current position untouched. It has no
    // activity filter, so the row is found whatever clients are shown.
    Dataset d(m_connection);
    d.setReadOnly(true);
    for (const QString& key : layout.keyColumns)
        d.declareField(key, isStoreColumn(key) ? FieldType::Integer : FieldType::String);
    for (int p = 1; p <= Periods; ++p) {
        d.declareField(statisticsBucketColumn(table, StatisticsMeasure::Sold, p),
                       FieldType::Money);
        d.declareField(statisticsBucketColumn(table, StatisticsMeasure::Cost, p),
                       FieldType::Money);
        d.declareField(statisticsBucketColumn(table, StatisticsMeasure::Quantity, p),
                       FieldType::Float);
    }
    d.setQuery(QStringLiteral("SELECT * FROM %1 WHERE %2")
                   .arg(name, where.join(QStringLiteral(" AND "))),
               params);
    d.open();
    if (d.isEmpty())
        return out;
    out.outcome = LastYearOutcome::Found;
    // Passing true leaves the description of an unknown product empty.
    out.figures = figuresOf(table, d, true);
    return out;
}

int Tfa14_dm::rowCurrency(StatisticsPage page) const {
    if (!isClientPage(page))
        return 0;
    const StatisticsTable table = statisticsPageLayout(page).table;
    const Dataset& d = *m_rows[std::size_t(table)];
    if (!d.active() || d.isEmpty())
        return 0;
    const auto found = m_clients.constFind(
        d.field(statisticsTableLayout(table).prefix + QStringLiteral("_client")).asString());
    // The stored currency is held within 0 to 4: 7 becomes 4 and -1 becomes 0.
    return found == m_clients.constEnd() ? 0 : qBound(0, found->currency, 4);
}

// Keeps a null figure as "no value", where figuresOf() would turn it into zero, so a graph can
// tell a missing period from one with zero sales.
StatisticsPoints Tfa14_dm::rowPoints(StatisticsPage page, StatisticsSeries series) const {
    StatisticsPoints points;
    const StatisticsTable table = statisticsPageLayout(page).table;
    const Dataset& d = *m_rows[std::size_t(table)];
    if (!d.active() || d.isEmpty())
        return points;
    for (int p = 1; p <= Periods; ++p) {
        const auto value = [&](StatisticsMeasure m) -> std::optional<double> {
            const Field& f = d.field(statisticsBucketColumn(table, m, p));
            if (f.isNull())
                return std::nullopt;
            return m == StatisticsMeasure::Quantity ? f.asFloat() : f.asCurrency().toDouble();
        };
        std::optional<double>& point = points[std::size_t(p - 1)];
        switch (series) {
        case StatisticsSeries::Sold:
            point = value(StatisticsMeasure::Sold);
            break;
        case StatisticsSeries::Cost:
            point = value(StatisticsMeasure::Cost);
            break;
        case StatisticsSeries::Quantity:
            point = value(StatisticsMeasure::Quantity);
            break;
        case StatisticsSeries::NetProfit: {
            const Field& sold = d.field(statisticsBucketColumn(table, StatisticsMeasure::Sold, p));
            const Field& cost = d.field(statisticsBucketColumn(table, StatisticsMeasure::Cost, p));
            // A missing cost counts as zero, a missing amount sold leaves no point: sold 100
            // without cost gives 100, cost 40 without sold gives nothing.
            if (!sold.isNull())
                point = (sold.asCurrency() - (cost.isNull() ? Currency() : cost.asCurrency()))
                            .toDouble();
            break;
        }
        }
    }
    return points;
}

// Sums in a query of its own, without moving the current row of the displayed dataset. The
// activity filter lives in that dataset, so it does not limit these sums.
StatisticsFigures Tfa14_dm::listTotals(StatisticsPage page,
                                       const std::function<void(int row, int rows)>& step) {
    StatisticsFigures totals;
    const StatisticsTable table = statisticsPageLayout(page).table;
    const QString name = ledger::yearTable(statisticsTableLayout(table).name, m_year);
    if (!rows(table).active() || !m_connection.tableExists(name))
        return totals;
    // The same condition and parameters the rows were read with go into both the count and the sum
    // query.
    const auto& [where, params] = m_conditions[std::size_t(table)];
    // Serves the progress calls alone; the loop below ends when the reader has no more rows, not
    // at this count.
    const int count =
        m_connection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(name, where), params)
            .toInt();
    // The order fixes the positions read below: columns 0 to 11 are sold, 12 to 23 cost and 24 to
    // 35 quantity.
    QStringList columns;
    for (auto measure : {StatisticsMeasure::Sold, StatisticsMeasure::Cost,
                         StatisticsMeasure::Quantity})
        for (int p = 1; p <= Periods; ++p)
            columns << statisticsBucketColumn(table, measure, p);
    const auto reader = m_connection.readRows(
        QStringLiteral("SELECT %1 FROM %2%3").arg(columns.join(QStringLiteral(", ")), name, where),
        params);
    if (step)
        step(0, count);
    int done = 0;
    while (reader->next()) {
        // The offset selects the measure: for period 3, p is 2, so sold is column 2, cost column
        // 14 and quantity column 26.
        for (int p = 0; p < Periods; ++p) {
            totals.sold[std::size_t(p)] += Currency::fromVariant(reader->value(p));
            totals.cost[std::size_t(p)] += Currency::fromVariant(reader->value(Periods + p));
            totals.quantity[std::size_t(p)] += reader->value(2 * Periods + p).toDouble();
        }
        if (step)
            step(++done, count);
    }
    // The grand totals are built from the finished period sums, so they agree with the twelve
    // figures returned beside them.
    for (int p = 0; p < Periods; ++p) {
        totals.totalSold += totals.sold[std::size_t(p)];
        totals.totalCost += totals.cost[std::size_t(p)];
        totals.totalQuantity += totals.quantity[std::size_t(p)];
    }
    return totals;
}

} // namespace orvel::invoicing
