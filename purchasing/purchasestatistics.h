#pragma once

// The reader of the purchase statistics that receipts accumulate: the four tables of the
// current year (sastats, sastatp, sastatsp, sastatmp) or of a closed year (the same names
// followed by the year), listed with names and twelve-month totals, filtered on one column
// with the typed value bound by the column's kind, and read back row by row by key.

#include "foundation/currency.h"
#include "foundation/filterterm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <variant>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The four lists, numbered as the display's page tags.
enum class PurchaseStatisticsKind {
    Suppliers = 0,
    Products = 1,
    SupplierProducts = 2,
    StoreProducts = 3
};

// "sastats", "sastatp", "sastatsp", "sastatmp".
QString purchaseStatisticsBase(PurchaseStatisticsKind kind);
// The key columns of a list.
QStringList purchaseStatisticsKeyColumns(PurchaseStatisticsKind kind);

// A field of the filter: the list's key columns, then Cost1 .. Cost12 (money) and Qty1 ..
// Qty12 (numbers); its caption in the language (1 English, other French).
struct PurchaseStatisticsField {
    QString column;
    ValueKind kind;
    QString caption;
};
QList<PurchaseStatisticsField> purchaseStatisticsFields(PurchaseStatisticsKind kind, int language);

struct PurchaseStatisticsRow {
    QString supplier, lineCode, itemCode;
    int store = 0;
    std::array<Currency, 12> cost{};
    std::array<double, 12> quantity{};
    Currency totalCost;
    double totalQuantity = 0;
    // Names of the key: empty when the supplier, product or store no longer exists; a non-stock
    // row ("ns" / "non-stock") is named "Non-stock item".
    QString supplierName, productName, storeName;
};

enum class PurchaseStatisticsOrder { ByKey, BySupplier, ByProduct };

struct PurchaseStatisticsFilter {
    int field = 0; // index in purchaseStatisticsFields
    FilterOperator op = FilterOperator::Equal;
    QString value; // blank: no filter
};

// Why nothing was read: the year's table is not there (named by `year`), or the value typed
// cannot be compared with the field.
struct MissingStatisticsYear {
    int year = 0;
};
enum class BadStatisticsFilter { Value };
using PurchaseStatisticsRefusal = std::variant<MissingStatisticsYear, BadStatisticsFilter>;

class PurchaseStatisticsReader {
public:
    // `language`: 1 English, other French (the non-stock name and field captions).
    PurchaseStatisticsReader(Connection& company, int language);

    // The table a list reads for a year (none: the current one).
    static QString table(PurchaseStatisticsKind kind, std::optional<int> year);
    // Whether all four tables of a year are there.
    bool yearExists(std::optional<int> year);

    // The rows of a list, filtered and ordered (by key unless said).
    std::variant<QList<PurchaseStatisticsRow>, PurchaseStatisticsRefusal>
    list(PurchaseStatisticsKind kind, std::optional<int> year, PurchaseStatisticsOrder order,
         const PurchaseStatisticsFilter& filter = {});

    // The row of a list's table with the key of `key` (its supplier, line, item, store as the
    // kind uses them); nothing when there is no such row.
    std::variant<std::optional<PurchaseStatisticsRow>, PurchaseStatisticsRefusal>
    row(PurchaseStatisticsKind kind, std::optional<int> year, const PurchaseStatisticsRow& key);

    // The year "Last year" reads beside the current figures: the last closed year, the
    // company's fiscal year less one (the calendar year less one when none is recorded).
    int lastClosedYear();

private:
    Connection& m_company;
    int m_language;
};

} // namespace orvel::purchasing
