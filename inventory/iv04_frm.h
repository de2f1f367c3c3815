#pragma once

#include "forms/inquiryscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv04_dm.h"
#include "report/chart.h"

#include <QList>
#include <QPair>
#include <array>
#include <memory>

namespace orvel {
class TChartBox;
} // namespace orvel

namespace orvel::inventory {

// The numbered message lines of the inventory inquiry (IntlStrings1).
enum class Iv04Line {
    Sale = 0,
    Debit = 1,
    Credit = 2,
    Adjustment = 3,
    Receipt = 4,
    NoLastYear = 5,
    InvalidStatement = 6,
    LastYear = 7,
    Current = 8,
    TotalsCurrent = 9,
    TotalsLastYear = 10,
    ChartTitle = 11,
    January = 12, // the twelve month names follow
};

// "Display of inventory": the stock rows with their products, narrowed by status and one
// condition, and for the row under the cursor its product, prices, stock, kit, history,
// layers, statistics, orders, serial numbers, comments and the chart of quantities sold.
// Reads only.
class Tiv04_frm : public TInquiryScreen {
    Q_OBJECT
public:
    explicit Tiv04_frm(QWidget* parent = nullptr); // on the session's company
    explicit Tiv04_frm(const QString& companyConnection, QWidget* parent = nullptr);
    ~Tiv04_frm() override;

    void Button3Click();            // "Refresh": the list with its status and condition
    void RowChanged();              // every page follows the row under the cursor
    void SearchChange();            // "From product code"
    void BitBtn1Click();            // the product pick list
    void LastYearClick(bool sales); // "Last year" / "Current"
    void ChartChange();
    void Button5Click(); // print the chart

    Tiv04_dm& dm() { return *m_dm; }
    QString message(Iv04Line line) const;
    const report::ChartData& chart() const;

    QComboBox *FieldCombo, *OperatorCombo, *cbx_Active;
    TVeltranaMaskEdit *ValueEdit, *VeltranaMaskEdit3;
    QToolButton* BitBtn1;
    QPushButton *Button3, *Button1, *Button2, *Button5, *HelpBtn, *ExitBtn;
    TVeltranaDBGrid *DBGrid1, *KitGrid, *TransGrid, *ClientGrid, *SupplierGrid, *SerialInGrid,
        *SerialOutGrid;
    QLabel *ImageLabel, *AverageCost, *InventoryValue;
    QListWidget* TaxList;
    QTableWidget *SalesTable, *PurchaseTable, *LayerTable;
    QLabel *SalesTotals, *PurchaseTotals;
    TRadioGroup* RadioGroup1;         // "Chart type"
    QCheckBox *CheckBox2, *CheckBox3; // "3D Type", "Display print dialog"
    TChartBox* ChartView;
    QPlainTextEdit* LongDesc;
    QList<QLabel*> Labels;

protected:
    void activated() override; // the lists and captions of the company, the first list
    QString helpPage() const override;

private:
    // Each page written whole, then given its tab.
    QWidget* listPage();
    QWidget* generalPage();
    QWidget* pricingPage();
    QWidget* inventoryPage();
    QWidget* gridPage(const char* name, TVeltranaDBGrid*& grid, DatasetBinding* binding,
                      const QStringList& columns);
    QWidget* layersPage();
    QWidget* statisticsPage(bool sales);
    QWidget* chartPage();
    QWidget* serialsPage();
    QWidget* commentsPage();
    void showStatistics(bool sales);
    void showFlags();
    void drawChart();

    std::unique_ptr<Tiv04_dm> m_dm;
    DatasetBinding *m_list = nullptr, *m_current = nullptr, *m_kit = nullptr, *m_history = nullptr,
                   *m_clientOrders = nullptr, *m_supplierOrders = nullptr, *m_serialsIn = nullptr,
                   *m_serialsOut = nullptr;
    QList<QPair<QCheckBox*, QString>> m_flags;
    QList<QLabel*> m_priceLabels;
    std::array<bool, 2> m_lastYear{}; // sales, purchases
};

} // namespace orvel::inventory
