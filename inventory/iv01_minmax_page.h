#pragma once

#include "forms/screenfwd.h"
#include "inventory/iv01_minmax.h"

#include <QWidget>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::inventory {

class Tiv01_frm;

// The page "New min/max values" of the product screen: the reorder minimum and maximum of the
// store rows of the products of a line code, of a supplier or of a store, from their monthly
// sold history.
class Tiv01MinMax_page : public QWidget {
    Q_OBJECT
public:
    explicit Tiv01MinMax_page(Tiv01_frm& screen);

    // The page is shown: "By item code" is chosen.
    void pageShown();
    void selectionClick();
    void LineCodeBtnClick();
    void SupplierBtnClick();
    void StoreBtnClick();
    void LineCodeExit();
    void SupplierExit();
    void StoreExit();
    void PercentExit();
    void MonthExit(TVeltranaMaskEdit* edit);
    // "Go": the recalculation with the values of the boxes.
    void BitBtn5Click();
    // The run the boxes describe.
    MinMaxRun run() const;

    QRadioButton *MinMaxByItem, *MinMaxBySupplier, *MinMaxByStore;
    TVeltranaMaskEdit *MinMaxLineEdit, *MinMaxSupplierEdit, *MinMaxStoreEdit, *MinMaxPercentEdit,
        *MinMaxStartEdit, *MinMaxEndEdit, *MinMaxFactorEdit;
    QToolButton *MinMaxLineBtn, *MinMaxSupplierBtn, *MinMaxStoreBtn;
    QLabel *MinMaxLine, *MinMaxItem, *MinMaxDescription;
    QPushButton* BitBtn5;

private:
    bool leavingTowardsList() const;
    Tiv01_frm& m_screen;
    bool m_percentTyped = false;
};

} // namespace orvel::inventory
