#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace orvel::layouts {

// One record of a label sheet as a label screen selected it: the text each design element
// prints (by the element's name; an element with no text prints nothing), the product code
// whose EAN-13 barcode the picture draws (empty: no barcode) and how many labels it takes.
struct LabelRecord {
    QHash<QString, QString> texts;
    QString upc;
    int count = 1;
};
using LabelRecords = std::vector<LabelRecord>;

// The number of labels a box asks for: a whole number, trimmed; `fallback` when the box holds
// anything else (empty included). A count below 0 gives no label, as 0 does.
int labelCountOfText(const QString& text, int fallback = 1);
// A quantity as a number of labels: rounded to a whole number, halves to even (2.5 gives 2,
// 3.5 gives 4); 0 for a quantity of 0 or less.
int labelCountOfQuantity(double quantity);
// A stored floating value as the sheet prints a plain number: up to 15 significant digits,
// no grouping, no trailing zeros (10 prints "10", 0.1 "0.1"); empty for a null value.
QString plainNumberText(const QVariant& value);

// A document number inside the range of two boxes (trimmed by the caller); numbers and bounds
// compare by character code and an empty bound is open.
bool numberInRange(const QString& number, const QString& from, const QString& to);
// Records read document after document, each with its document number.
using NumberedRecords = std::vector<std::pair<QString, LabelRecord>>;
// The records by document number (character codes), a document's records in the order read.
LabelRecords inNumberOrder(NumberedRecords& records);

} // namespace orvel::layouts
