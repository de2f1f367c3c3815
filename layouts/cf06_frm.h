#pragma once

#include "layouts/labelrecords.h"
#include "layouts/labelscreen.h"
#include "layouts/receiptlabels.h"

namespace orvel::layouts {

// "Stock receipt labels": product labels for the lines of purchase orders or of packing
// slips, one per line or as many as the line's quantity, on the sheet of the chosen kind.
class Tcf06_frm : public TLabelScreen {
    Q_OBJECT
public:
    explicit Tcf06_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tcf06_frm(QWidget* parent = nullptr);

    ReceiptLabelChoice choice() const;
    // The sheet of the chosen kind: purchase orders or packing slips.
    LabelSheet& sheet();
    // The "Print" choice: captions, list buttons and number element of the kind.
    void RadioGroup1Click();

    TRadioGroup* RadioGroup1;
    QLabel *Label2, *Label3;
    TVeltranaMaskEdit *FromInvoice, *ToInvoice;
    QToolButton *FromClientBtn, *ToClientBtn;
    QCheckBox* CheckBox1;
    // Lines 0 to 3: "From order", "To order", "From packing slip", "To packing slip".
    QPlainTextEdit* IntlStrings2;

protected:
    void labelsActivated() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool orders() const;
    LabelSheet m_orderSheet, m_slipSheet;
    LabelRecordRows m_rows;
};

} // namespace orvel::layouts
