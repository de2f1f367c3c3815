#pragma once

#include "forms/screenfwd.h"
#include "inventory/iv01_pricechange.h"

#include <QWidget>
#include <array>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::inventory {

class Tiv01_frm;

// The page "Automatic price change" of the product screen: the formula row of a line code or
// a supplier, the test result of the formula being typed, the run with its progress, and the
// manual entry that pauses it until "Continue".
class Tiv01PriceChange_page : public QWidget {
    Q_OBJECT
public:
    explicit Tiv01PriceChange_page(Tiv01_frm& screen);

    Tiv01_priceChange& change() { return m_change; }

    // The page is shown: the formula rows are read and the mode follows the first row.
    void pageShown();
    // The screen closes: a paused product's changes are abandoned.
    void pageClosed();

    void RadioButton1Click(); // By item code
    void RadioButton2Click(); // By supplier
    void LineCodeBtnClick();
    void SupplierBtnClick();
    void LineCodeExit();
    void SupplierExit();
    void Button1Click(); // Start
    void Button2Click(); // Continue

    QRadioButton *RadioButton1, *RadioButton2;
    TVeltranaMaskEdit *LineCodeEdit, *SupplierEdit;
    QToolButton *LineCodeBtn, *SupplierBtn;
    std::array<QLabel*, 10> SlotLabels{};              // SlotLabel0 (Cost) .. SlotLabel9
    std::array<TVeltranaMaskEdit*, 10> FormulaEdits{}; // FormulaEdit0 .. FormulaEdit9
    std::array<TVeltranaMaskEdit*, 10> ValueEdits{};   // ValueEdit0 .. ValueEdit9
    QLabel *ProductLabel, *LegendLabel;
    TVeltranaMaskEdit* TestResult;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showRow();
    // Saves the current formula row and leaves it: the page then holds formulas of no row.
    void detachRow();
    void showProduct();
    void formulaChanged(int slot);
    void setRunning(bool running);
    void afterStep(const Tiv01_priceChange::Step& step);
    bool leavingTowardsList() const;

    Tiv01_frm& m_screen;
    Tiv01_priceChange m_change;
    bool m_showing = false;
};

} // namespace orvel::inventory
