#pragma once

#include "layouts/labelrecords.h"
#include "layouts/labelscreen.h"
#include "layouts/shippinglabels.h"

namespace orvel::layouts {

// "Shipping labels": for current invoices or orders, one address label per document, or labels
// per document line with the product, its price, average cost and barcode.
class Tfa04_frm : public TLabelScreen {
    Q_OBJECT
public:
    explicit Tfa04_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tfa04_frm(QWidget* parent = nullptr);

    ShippingLabelChoice choice() const;
    // The address sheet when "Product #", "Description 1" and "List price" are all marked not
    // printed, otherwise the line sheet.
    bool addressSheet() const;
    LabelSheet& sheet() { return addressSheet() ? m_addressSheet : m_lineSheet; }
    // The "Print" choice: the range captions and the per-document count's caption.
    void RadioGroup1Click();

    TRadioGroup* RadioGroup1;
    QLabel *Label2, *Label3, *Label4, *Label6;
    TVeltranaMaskEdit *FromInvoice, *ToInvoice, *VeltranaMaskEdit1, *VeltranaMaskEdit2;
    QToolButton *FromInvoiceBtn, *ToInvoiceBtn;
    // Lines 0 to 3: "From invoice", "To invoice", "From order", "To order".
    QPlainTextEdit* IntlStrings2;

protected:
    void labelsActivated() override;
    report::Report& prepare(Use use) override;

private:
    bool invoices() const;
    LabelSheet m_addressSheet, m_lineSheet;
    LabelRecordRows m_rows;
};

} // namespace orvel::layouts
