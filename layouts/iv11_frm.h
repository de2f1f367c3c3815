#pragma once

#include "forms/screenfwd.h"
#include "layouts/iv11_dm.h"
#include "layouts/labelscreen.h"

#include <memory>

namespace orvel::layouts {

// "Inventory labels": product labels for the stock rows of a range (by item code, bin
// location or supplier), of a store, with a count per product, the price of a price list and
// the product's barcode; the label designed on the screen, printed on label sheets.
class Tiv11_frm : public TLabelScreen {
    Q_OBJECT
public:
    explicit Tiv11_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tiv11_frm(QWidget* parent = nullptr);
    ~Tiv11_frm() override;

    ProductLabelChoice choice() const;
    Tiv11_dm& dm() { return *m_dm; }
    report::Report& report() { return m_sheet.report(); }

    void RadioGroup1Click();

    TRadioGroup* RadioGroup1;
    QLabel *lblRange1, *lblRange2, *lblRange3, *lblStore, *lblCount, *lblPriceList, *lblDecimals,
        *lblActive;
    TVeltranaMaskEdit *VeltranaMaskEdit11, *VeltranaMaskEdit12, *VeltranaMaskEdit13, *Store,
        *NumberOfLabels, *Decimals;
    QToolButton *Search2_btn, *BitBtn1, *BitBtn2, *BitBtn3;
    QComboBox *PriceList, *cbx_Active;
    QCheckBox* OnlyInventory;

protected:
    void labelsActivated() override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("iv11_frm"); }

private:
    std::unique_ptr<Tiv11_dm> m_dm;
    Tiv11_qrfrm m_sheet;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::layouts
