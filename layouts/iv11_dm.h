#pragma once

#include "layouts/labelsheet.h"
#include "report/rowsource.h"

#include <QList>
#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// What the product labels print: the stock rows chosen on the screen.
struct ProductLabelChoice {
    enum class Order { ItemCode, BinLocation, Supplier };
    Order order = Order::ItemCode;
    // "Item code": line code, from item, to item; "Bin location": from and to bin;
    // "Supplier": from and to supplier.
    QString box1, box2, box3;
    QString store;      // "Which store": blank every store
    QString perProduct; // "Number of labels per product"
    int priceList = 0;  // 1 to 9; 0 none chosen
    QString decimals;   // "Price with decimals (2-3)"
    int activity = 0;   // 0 active, 1 inactive, 2 all
    bool onlyWithInventory = true;
};

// A named price list of the company.
struct PriceListEntry {
    QString name;
    int number = 0;
};

class Tiv11_dm {
public:
    explicit Tiv11_dm(Connection& company) : m_db(company) {}

    // The non-empty names of price lists 1 to 5 (ctrl), then 6 to 9 (ivctrl), each with its
    // number.
    QList<PriceListEntry> priceLists();
    // The session's work table "iv11cftmp<session>", made from the script cftmp.txt.
    QString createWorkTable(const QString& sqlFolder, int session, const QString& company);
    const QString& workTable() const { return m_workTable; }

    // Empties the work table and writes the labels of the accepted stock rows, each as many
    // times as the count per product says, in one transaction. Returns the rows written.
    int fillLabelTable(const ProductLabelChoice& choice);
    // The labels in the chosen order with their product's texts, price and UPC code; rows
    // whose product's activity is not the chosen one are left out (a product not found
    // passes, without texts, price or barcode).
    std::unique_ptr<report::ListRowSource> labelRows(const ProductLabelChoice& choice);

    // "Number of labels per product": its whole number, 1 when it is none.
    static int labelsPerProduct(const QString& text);
    // The price mask: three decimals exactly when the box holds "3".
    static QString priceMask(const QString& decimals);

private:
    Connection& m_db;
    QString m_workTable;
};

// The sheet of product labels: Label1 product code, Label2 and Label3 the descriptions,
// Label4 the unit of measure, Label5 the price, Label6 the bin location, Image1 the barcode.
class Tiv11_qrfrm {
public:
    Tiv11_qrfrm();
    LabelSheet& sheet() { return m_sheet; }
    report::Report& report() { return m_sheet.report(); }
    // The price mask of a run.
    void setPriceMask(const QString& mask);

private:
    LabelSheet m_sheet;
    report::ReportControl* m_price;
};

} // namespace orvel::layouts
