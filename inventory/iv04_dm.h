#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "foundation/filterterm.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

namespace orvel::inventory {

struct StockRow;

// The value of a stock row's layers: the average cost (sum of quantity x cost over on hand),
// nothing when nothing is on hand; the value (sum of quantity x cost, to four decimals), 0
// unless something is on hand.
struct LayerValuation {
    std::optional<double> averageCost;
    Currency value;
};
LayerValuation valueLayers(const StockRow& row);

// A column the inquiry's condition row offers: its column and the kind of its values.
struct StockFilterField {
    const char* column;
    ValueKind kind;
};
// The fixed list of the condition row, in the order of its captions: the product's columns,
// then the stock row's.
const QList<StockFilterField>& stockFilterFields();

// The list's condition: the products' status, a field of the fixed list, an operator and the
// value typed (a blank value: no condition).
struct StockFilter {
    enum class Status { Active, Inactive, All };
    Status status = Status::Active;
    int field = 1; // "Item code"
    FilterOperator op = FilterOperator::Containing;
    QString value;
};

// The inventory inquiry's data module: the list of stock rows with their products, and for the
// row under the cursor its product and stock row, kit, history, statistics of this and last
// year, open client and supplier orders and serial numbers, each read by its key. Reads only;
// every typed value is bound.
class Tiv04_dm : public QObject {
    Q_OBJECT
public:
    explicit Tiv04_dm(const QString& companyConnection, QObject* parent = nullptr);
    ~Tiv04_dm() override;

    // Opens the connection and reads the tax system, the price-level names, the tax
    // descriptions and the first twelve period starts.
    void open();
    Connection& connection() { return m_connection; }

    int taxSystem() const { return m_taxSystem; }
    const QStringList& priceLevelNames() const { return m_priceLevels; }
    const QStringList& taxDescriptions() const { return m_taxDescriptions; }
    // The month (1 to 12) each of the twelve sales buckets starts in, from the period ranges.
    const QList<int>& periodMonths() const { return m_periodMonths; }

    // Re-reads the list; false (and the list closed) when the value cannot be one of the
    // column's ("Please enter a valid statement.").
    bool refresh(const StockFilter& filter, const QString& dateFormat);
    // The list: Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, onhand, Ivinv_on_order,
    // Ivinv_cli_order, available.
    Dataset& list() { return *m_list; }
    // Moves the list to the first row whose line code starts with the first three characters
    // typed and whose item code starts with the rest.
    bool search(const QString& typed);

    // Reads every page's rows for the list's current row (nothing when the list is empty).
    void readCurrent();
    // The product and stock row under the cursor (ivinv and ivprod columns).
    Dataset& current() { return *m_current; }
    Dataset& kit() { return *m_kit; }
    Dataset& history() { return *m_history; }
    Dataset& clientOrders() { return *m_clientOrders; }
    Dataset& supplierOrders() { return *m_supplierOrders; }
    Dataset& serialsIn() { return *m_serialsIn; }
    Dataset& serialsOut() { return *m_serialsOut; }
    LayerValuation valuation() const { return m_valuation; }

    // A year of statistics of the current row: twelve buckets of dollars, cost and quantity
    // (purchases: cost and quantity); nothing when the year holds no row for it.
    struct Statistics {
        std::array<Currency, 12> dollars{}, cost{};
        std::array<double, 12> quantity{};
        Currency totalDollars, totalCost;
        double totalQuantity = 0;
    };
    std::optional<Statistics> salesStatistics(bool lastYear);
    std::optional<Statistics> purchaseStatistics(bool lastYear);

private:
    Connection m_connection;
    std::unique_ptr<Dataset> m_list, m_current, m_kit, m_history, m_clientOrders, m_supplierOrders,
        m_serialsIn, m_serialsOut;
    int m_taxSystem = 0;
    QStringList m_priceLevels, m_taxDescriptions;
    QList<int> m_periodMonths;
    LayerValuation m_valuation;
    QString m_line, m_item;
    int m_store = 0;
};

} // namespace orvel::inventory
