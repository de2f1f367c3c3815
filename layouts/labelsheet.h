#pragma once

// The label kit, its printed side: a sheet of labels as a report of the report engine.
//
// Usage (a label screen's report):
//   LabelSheet sheet(QStringLiteral("Tiv11_qrfrm"), 10 / 25.4);   // name, bottom margin
//   sheet.addText("Label1", "product");                           // one per design text
//   sheet.addText("Label5", [](const report::RowSource& r) { return r.value("price"); },
//                 "###,##0.00");
//   sheet.setBarcode("Image1", [](const report::RowSource& r) { return r.value("upc").toString();
//   }); sheet.prepare(format, rows, start, perRow);   // at every print, preview or export
//   ReportEngine().generate(sheet.report());
// `format` is the designer's format (LabelDesigner::format()); `rows` the records; `perRow`
// the labels of a record (none: one each).

#include "layouts/barcode.h"
#include "layouts/labelformat.h"
#include "report/reportmodel.h"

#include <QList>
#include <functional>
#include <memory>

namespace orvel::layouts {

// The places of a sheet: `start` - 1 blank places, then every record of `rows` as many times
// as `count` says (none: once; 0 or less: no label). No record: no place at all.
class LabelPlaces : public report::RowSource {
public:
    using Count = std::function<int(const report::RowSource&)>;
    LabelPlaces(report::RowSource& rows, int start, Count count = {});

    void first() override;
    void next() override;
    bool eof() const override;
    // A blank place has no value.
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override { return m_rows.fieldNames(); }
    bool blank() const { return m_blanks > 0; }
    const report::RowSource& record() const { return m_rows; }

private:
    void skipEmptyRecords();
    report::RowSource& m_rows;
    int m_start;
    Count m_count;
    int m_blanks = 0;
    int m_repeat = 0;
};

class LabelSheet {
public:
    using Value = std::function<QVariant(const report::RowSource&)>;
    using Upc = std::function<QString(const report::RowSource&)>;

    // Letter, portrait; `bottomMargin` in inches stays whatever the format says.
    explicit LabelSheet(const QString& name, double bottomMargin = 0);

    report::Report& report() { return m_report; }
    report::Band& label() { return *m_label; }

    // A text of the label, named as its design element, printing a field of the record or a
    // value computed from it (the record, not a blank place, is passed).
    report::ReportControl& addText(const QString& name, const QString& field,
                                   const QString& mask = {}, Qt::Alignment align = Qt::AlignLeft);
    report::ReportControl& addText(const QString& name, Value value, const QString& mask = {},
                                   Qt::Alignment align = Qt::AlignLeft);
    // The barcode picture: the EAN-13 barcode of the record's UPC code; none when the code is
    // empty or no valid EAN-13 (the function returns an empty code for a product not found).
    // `product` names the record in the list of labels printed without a barcode (none: the
    // code names it).
    void setBarcode(const QString& name, Upc upc, Value product = {});
    // A label printed without its barcode because its code is no valid EAN-13.
    struct WithoutBarcode {
        QString product;
        QString code;
    };
    // The labels of the run since the last prepare whose code is set but no valid EAN-13, each
    // product and code once, in the order printed (never a wrong barcode in their place).
    const QList<WithoutBarcode>& withoutBarcode() const { return m_withoutBarcode; }

    // Sets the sheet up for a run: page geometry from the format's settings; every text takes
    // the top, left, size and font of the design element of its name, or is off when that
    // element is red; the barcode prints when its design picture does. Then the places.
    void prepare(const LabelFormat& format, report::RowSource& rows, int start,
                 LabelPlaces::Count count = {});
    LabelPlaces* places() const { return m_places.get(); }

private:
    report::ReportControl& dress(report::ReportControl& c);
    report::Report m_report;
    report::Band* m_label;
    report::ReportControl* m_picture = nullptr;
    Upc m_upc;
    Value m_product;
    QList<WithoutBarcode> m_withoutBarcode;
    BarcodeCache m_barcodes;
    std::unique_ptr<LabelPlaces> m_places;
};

} // namespace orvel::layouts
