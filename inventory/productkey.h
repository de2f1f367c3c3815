#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QSqlQuery;

namespace orvel {
class Connection;
struct KeptRead;
}

namespace orvel::inventory {

// A product's key is its line code (exactly three characters, padded with blanks) followed by
// its item code. Both engines compare trailing blanks, so every lookup of a line code goes
// through padLineCode: "AB" is stored and found as "AB ".
QString padLineCode(const QString& lineCode);
// The key in text form: the padded line code followed by the item code.
QString productKey(const QString& lineCode, const QString& itemCode);
struct ProductCode {
    QString line; // padded to three characters
    QString item;
};
// Splits a key after its third character (the form pick lists return).
ProductCode splitProductKey(const QString& key);
// The key of a stock row in the remote-copy queue: the store number with leading zeros to
// three digits (a longer number in full), then the product key: store 5 of ABC/100 is
// "005ABC100".
QString stockRowKey(int store, const QString& lineCode, const QString& itemCode);
// stockRowKey case-folded: one key for the spellings the database takes for one row (it
// compares codes without case). Postings hold and look up the rows they read under it.
QString foldedStockRowKey(int store, const QString& lineCode, const QString& itemCode);
// Whether the product file holds the product (line code padded).
bool productExists(Connection& company, const QString& lineCode, const QString& itemCode);
// Runs `select` (a SELECT from ivprod without its WHERE) for the products `codes` (line codes
// padded), a few hundred a statement, each statement kept prepared, and gives `read` each row.
void selectProducts(Connection& company, const QString& select, const QList<ProductCode>& codes,
                    const std::function<void(const QSqlQuery&)>& read);
// The statements of selectProducts, to run with other reads (Connection::readTogether).
std::vector<KeptRead> productReads(const QString& select, const QList<ProductCode>& codes,
                                   const std::function<void(const QSqlQuery&)>& read);
// Range of product keys, by character code, bounds included; an empty "from" is no lower
// bound, an empty "to" admits only an empty key (so it deletes nothing).
bool keyInRange(const QString& key, const QString& from, const QString& to);

// The provinces of the flexible federal tax lists, in list order.
const QStringList& flexProvinces();
// Whether a stored list ("_PE_QC_...") holds the province.
bool flexListHolds(const QString& list, const QString& province);
// The two flexible lists of a product.
struct FlexTaxLists {
    QString gst; // Ivprod_gst_flex_rate
    QString hst; // Ivprod_hst_flex_rate
};
// The lists of a new product.
FlexTaxLists defaultFlexTaxLists();
// Ticks or unticks a province in one of the two lists: that list is rebuilt in list order
// from its ticks, the province leaves the other list, which is rebuilt in list order too.
FlexTaxLists tickFlexProvince(const FlexTaxLists& lists, const QString& province, bool inGst,
                              bool ticked);

} // namespace orvel::inventory
