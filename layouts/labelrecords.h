#pragma once

#include "report/rowsource.h"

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

// The records as the rows of a label sheet: each element's text under the element's name,
// the product code as "upc" and the number of labels as "count".
class LabelRecordRows : public report::RowSource {
public:
    LabelRecordRows() = default;
    explicit LabelRecordRows(LabelRecords records);
    void first() override { m_pos = 0; }
    void next() override {
        if (m_pos < m_records.size())
            ++m_pos;
    }
    bool eof() const override { return m_pos >= m_records.size(); }
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override { return m_fields; }
    // The labels of the current record (none past the end).
    int count() const { return eof() ? 0 : m_records[m_pos].count; }
    const LabelRecords& records() const { return m_records; }

private:
    LabelRecords m_records;
    QStringList m_fields;
    std::size_t m_pos = 0;
};

// The labels of the current row of a LabelRecordRows (the sheet's count of a record).
int labelRecordCount(const report::RowSource& rows);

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
