#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "foundation/filterterm.h"
#include "invoicing/salesstatistics.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvel::invoicing {

// The pages of the sales statistics display, in the order of its tabs. The two client/product
// pages show one table in two orders.
enum class StatisticsPage {
    Clients,
    Products,
    Salesreps,
    Stores,
    ClientsProducts,
    ProductsClients,
    SalesrepLines,
    LineCodes,
    StoresProducts,
    StoresLines
};
constexpr int StatisticsPageCount = 10;

// What a page shows: its table, its key and name columns in the grid's order (the three
// totals follow them) with their English titles, and the order of its rows.
struct StatisticsPageLayout {
    StatisticsTable table;
    QStringList columns;
    QStringList titles;
    QString orderBy;
};
const StatisticsPageLayout& statisticsPageLayout(StatisticsPage page);
// The pages of the client tables, which the client activity limits and which show no
// currency symbol (their rows mix the clients' currencies).
bool isClientPage(StatisticsPage page);

// The name columns a table's rows carry beside their keys (looked up in memory), and the
// three totals of periods 1 to 12 every row carries.
QStringList statisticsNameColumns(StatisticsTable table);
inline const char* const TotalSold = "totdols";
inline const char* const TotalCost = "totcost";
inline const char* const TotalQuantity = "totqty";

// The measures of a row: amount sold, cost and quantity of each period 1 to 12.
enum class StatisticsMeasure { Sold, Cost, Quantity };
// "Svstatc_dols3", "Svstatc_cost3", "Svstatc_Qty3".
QString statisticsBucketColumn(StatisticsTable table, StatisticsMeasure measure, int period);

// The series of the graph: a measure of each period, or the amount sold less the cost.
enum class StatisticsSeries { Sold, Cost, Quantity, NetProfit };
// Twelve figures of a series, period 1 first; nothing where there is no value (a missing
// amount sold leaves no net profit either).
using StatisticsPoints = std::array<std::optional<double>, 12>;
// A series of list totals (every period has a value).
struct StatisticsFigures;
StatisticsPoints statisticsPoints(const StatisticsFigures& figures, StatisticsSeries series);

// Which clients' rows the client pages show. A row whose client is not in the client file
// shows under all three.
enum class ClientActivity { Active, Inactive, All };

// The filter row of a table: position `field` of its field list (its key columns, then the
// amount sold, the cost and the quantity of periods 1 to 12), the operator and the value
// typed. A blank value shows every row.
struct StatisticsFilter {
    int field = 0;
    FilterOperator op = FilterOperator::Equal;
    QString value;
};
// The column and the kind of value of a position of a table's field list; nothing out of it.
std::optional<std::pair<QString, ValueKind>> statisticsFilterColumn(StatisticsTable table,
                                                                    int field);
// The captions of a table's field list: the key captions, then for each measure the
// twelve periods by name ("$ sold January", ...).
QStringList statisticsFilterFields(StatisticsTable table, const QStringList& periodNames,
                                   const QString& homeSign, int language);

// A row as the detail window shows it: its key and name fields by column, the twelve
// periods of each measure and the totals.
struct StatisticsFigures {
    QHash<QString, QString> texts; // lower-cased column name -> text
    std::array<Currency, 12> sold{}, cost{};
    std::array<double, 12> quantity{};
    Currency totalSold, totalCost;
    double totalQuantity = 0;
    QString text(const QString& column) const { return texts.value(column.toLower()); }
};

// Why the row of last year is not shown: the year's table is missing (the message names the
// year), or it holds no row of that key.
enum class LastYearOutcome { Found, NoRow, MissingTable };
struct LastYearFigures {
    LastYearOutcome outcome = LastYearOutcome::NoRow;
    int year = 0;
    StatisticsFigures figures;
};

// The data module of the sales statistics display: the nine tables of the displayed year
// (current or archived) with their filters, the client activity, the names found in memory,
// the year before of a row and the totals of a page's rows. Reads only; every typed value is
// bound, columns come from the fixed lists.
class Tfa14_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "fa14";

    explicit Tfa14_dm(const QString& companyConnection, QObject* parent = nullptr);
    ~Tfa14_dm() override;

    // Opens the connection and reads the periods, currency signs, fiscal year and the lookup
    // tables. `missingProduct` is the description of a product that is not on file.
    void open(const QString& missingProduct);
    void close();
    Connection& connection() { return m_connection; }

    const QStringList& periodNames() const { return m_periodNames; }
    const std::array<QString, 4>& currencySigns() const { return m_signs; }
    // The year being kept now (the current tables' year): the fiscal year of the company.
    int fiscalYear() const { return m_fiscalYear; }

    Dataset& rows(StatisticsTable table) { return *m_rows[std::size_t(table)]; }
    Dataset& rows(StatisticsPage page) { return rows(statisticsPageLayout(page).table); }

    ClientActivity activity() const { return m_activity; }
    void setActivity(ClientActivity activity);

    // The year shown: the current tables (nullopt) or a closed year's archives. Every table
    // is read again without filter; the tables of the year that are missing are returned
    // (their grids stay empty).
    QStringList setYear(std::optional<int> year);
    std::optional<int> year() const { return m_year; }
    // The page's table read again with the filter, in the page's order. False when the
    // filter makes no condition (a value its column cannot hold) or the table cannot be read:
    // the table's rows are then empty.
    bool query(StatisticsPage page, const StatisticsFilter& filter);

    // The current row of a page, as the detail window shows it (nothing on an empty page).
    std::optional<StatisticsFigures> current(StatisticsPage page) const;
    // The same key in the year before the one shown: the fiscal year minus 1 for the current
    // tables, else the archive's year minus 1.
    int lastYear() const { return m_year ? *m_year - 1 : m_fiscalYear - 1; }
    LastYearFigures lastYearFigures(StatisticsPage page);
    // The currency of the page's current row: the client's on the client pages, the home
    // currency (0) otherwise and for a client that is not on file.
    int rowCurrency(StatisticsPage page) const;

    // A series of the page's current row (no value anywhere on an empty page).
    StatisticsPoints rowPoints(StatisticsPage page, StatisticsSeries series) const;
    // Periods 1 to 12 of the amount sold, the cost and the quantity, each summed over the rows
    // the page's table holds with its filter (every client activity) in one pass; `step` is
    // told the count first (row 0), then each row done. Nothing when the page's rows could not
    // be read.
    StatisticsFigures listTotals(StatisticsPage page,
                                 const std::function<void(int row, int rows)>& step = {});

private:
    struct ClientInfo {
        QString name;
        int currency = 0;
        bool inactive = false;
    };
    void loadLookups();
    void calcFields(StatisticsTable table, Dataset& d) const;
    bool accepts(StatisticsTable table, Dataset& d) const;
    QString nameOf(StatisticsTable table, const QString& column, const Dataset& d,
                   bool lastYear) const;
    QString selectList(StatisticsTable table) const;
    bool openRows(StatisticsTable table, const QString& where, const QVariantList& params,
                  const QString& orderBy);
    StatisticsFigures figuresOf(StatisticsTable table, const Dataset& d, bool lastYear) const;

    Connection m_connection;
    std::array<std::unique_ptr<Dataset>, 9> m_rows;
    // The condition each table was last read with (for the totals of its rows).
    std::array<std::pair<QString, QVariantList>, 9> m_conditions;
    std::optional<int> m_year;
    int m_fiscalYear = 0;
    ClientActivity m_activity = ClientActivity::Active;
    QStringList m_periodNames;
    std::array<QString, 4> m_signs;
    QString m_missingProduct;
    QHash<QString, ClientInfo> m_clients;
    QHash<QString, QString> m_salesreps;
    QHash<int, QString> m_stores;
    QHash<QString, QString> m_products; // line + '\x1f' + item -> description
};

} // namespace orvel::invoicing
